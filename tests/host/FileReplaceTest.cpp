// Replacing a file whole: what a failed write leaves (the old file, no temporary file, the
// reason) on a full disk and in places that cannot be written, even by root; and the removal
// of what interrupted writes left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "host/FileReplace.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(FileReplace, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
  testsupport::TempDir dir;
  const std::string path = (dir.Path() / "options.ini").string();
  ASSERT_TRUE(host::ReplaceFile(path, "first\n"));
  EXPECT_EQ(dir.Read("options.ini"), "first\n");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(host::ReplaceFile(path, std::string(100000, 'x')));
  EXPECT_EQ(fs::file_size(path), 100000u);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0600));
  ASSERT_TRUE(host::ReplaceFile(path, ""));
  EXPECT_EQ(dir.Read("options.ini"), "");
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"options.ini"});
}

// Each failure keeps the file as it was, leaves no temporary file and gives the system's
// reason. None depends on file modes, which root ignores.
TEST(FileReplace, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  testsupport::TempDir dir;
  dir.Write("old.ini", "old\n");
  dir.Write("plain", "a file, not a folder");
  fs::create_directory(dir.Path() / "folder.ini");
  const std::set<std::string> before = Entries(dir.Path());
  struct Case {
    const char* what;
    std::string path;
    int error;
  };
  const Case cases[] = {
      {"under a file", (dir.Path() / "plain" / "x.ini").string(), ENOTDIR},
      {"over a folder", (dir.Path() / "folder.ini").string(), EISDIR},
      {"in a missing folder", (dir.Path() / "none" / "x.ini").string(), ENOENT},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(host::ReplaceFile(c.path, "new\n", &reason)) << c.what;
    EXPECT_EQ(reason, std::strerror(c.error)) << c.what;
  }
  // A full disk: the old file's bytes stay, not an empty or a cut file.
  bool written = true;
  std::string reason;
  {
    testsupport::FileSizeLimit full(16);
    written = host::ReplaceFile((dir.Path() / "old.ini").string(), std::string(4096, 'n'), &reason);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(reason, std::strerror(EFBIG));
  EXPECT_EQ(dir.Read("old.ini"), "old\n");
  EXPECT_EQ(Entries(dir.Path()), before);
}

TEST(FileReplace, StaleTemporaryFilesAreRemovedAndNothingElse) {
  testsupport::TempDir dir;
  const char* stale[] = {"config.ini.partA1b2C3", "Save.001.partzzzzzz", "score.dat.part000000",
                         "config.ini.Qw3rTy"};
  const char* kept[] = {"config.ini",        "Save.001",          "notes.backup",
                        "config.ini.Qw3rT",  "config.ini.part",   "Media.ini.Qw3rTy",
                        "config.ini.Qw3r-y", "x.partA1b2C3.keep", ".partA1b2C3"};
  for (const char* name : stale) dir.Write(name, "x");
  for (const char* name : kept) dir.Write(name, "x");
  fs::create_directory(dir.Path() / "folder.partA1b2C3");
  const std::vector<std::string> removed =
      host::RemoveStaleReplaceFiles(dir.Path().string(), {"config.ini"});
  std::set<std::string> removedNames;
  for (const std::string& path : removed) removedNames.insert(fs::path(path).filename());
  EXPECT_EQ(removedNames, std::set<std::string>(std::begin(stale), std::end(stale)));
  std::set<std::string> left(std::begin(kept), std::end(kept));
  left.insert("folder.partA1b2C3");
  EXPECT_EQ(Entries(dir.Path()), left);
  EXPECT_TRUE(host::RemoveStaleReplaceFiles((dir.Path() / "none").string()).empty());
}

}  // namespace
