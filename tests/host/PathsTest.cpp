/*
 * Data names written with backslashes, drive letters and any letter case are turned into real
 * paths on a file system that tells case apart. The tests first check which names are refused,
 * then resolve names against a small temporary tree. Folder listings are cached and drive folders
 * are registered for the whole process, so the fixture resets both before each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/Paths.h"
#include "support/TempDir.h"

namespace {

using host::ResolveDataPath;

TEST(DataName, SafetyRules) {
  struct Case {
    const char* name;
    bool safe;
  };
  // Only a whole component of two dots is refused, so "..foo" passes. A leading separator is
  // refused as well, and a drive prefix doesn't hide the dots after it, as "C:..\x" shows.
  const Case cases[] = {
      {"DATA\\Level1\\scene.lvl", true},
      {"data/x.bin", true},
      {"a\\.\\b", true},
      {"", true},
      {"..foo\\bar..", true},
      {"C:\\Jeu\\x.dat", true},
      {"\\etc\\passwd", false},
      {"/etc/passwd", false},
      {"..\\save.dat", false},
      {"data\\..\\..\\x", false},
      {"a/../b", false},
      {"C:..\\x", false},
      {"data\\..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(host::IsSafeDataName(c.name), c.safe) << c.name;
}

class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::FlushPathCache();
    host::ClearDriveFolders();
    // The tree mixes cases on purpose, and the accented name is stored as raw 1252 bytes.
    dir.Write("Data/Levels/Scene01.LVL", "s");
    dir.Write("Data/Sons/\xC9t\xE9.wav", "w");
    root = dir.Path().string();
  }
  void TearDown() override { host::ClearDriveFolders(); }
  std::string Expect(const std::string& relative) { return (dir.Path() / relative).string(); }

  testsupport::TempDir dir;
  std::string root;
};

TEST_F(ResolveTest, MatchesEveryComponentWithoutCase) {
  struct Case {
    const char* name;
    const char* host;
  };
  // Doubled separators and "." components drop out, and a trailing separator leaves the folder
  // itself.
  const Case cases[] = {
      {"DATA\\LEVELS\\SCENE01.LVL", "Data/Levels/Scene01.LVL"},
      {"data/levels/scene01.lvl", "Data/Levels/Scene01.LVL"},
      {"Data\\\\Levels\\.\\Scene01.lvl", "Data/Levels/Scene01.LVL"},
      {"data\\sons\\\xE9T\xC9.WAV", "Data/Sons/\xC9t\xE9.wav"},  // 1252 accented letters
      {"data\\levels\\", "Data/Levels"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(ResolveDataPath(root, c.name, out)) << c.name;
    EXPECT_EQ(out, Expect(c.host)) << c.name;
  }
}

TEST_F(ResolveTest, PrefersTheExactCaseAndRefusesUnsafeOrMissingNames) {
  dir.Write("Data/readme.txt", "lower");
  dir.Write("Data/README.TXT", "upper");
  host::FlushPathCache();
  std::string out;
  ASSERT_TRUE(ResolveDataPath(root, "data\\README.TXT", out));
  EXPECT_EQ(out, Expect("Data/README.TXT"));
  ASSERT_TRUE(ResolveDataPath(root, "data\\readme.txt", out));
  EXPECT_EQ(out, Expect("Data/readme.txt"));

  // A marker value that must survive all the refusals below.
  out = "unchanged";
  EXPECT_FALSE(ResolveDataPath(root, "data\\missing.bin", out));
  EXPECT_FALSE(ResolveDataPath(root, "data\\levels\\scene01.lvl\\deeper", out));
  EXPECT_FALSE(ResolveDataPath(root, "..\\Data\\Levels\\Scene01.LVL", out));
  // Allowing missing files does not lift the rule against a leading separator.
  EXPECT_FALSE(ResolveDataPath(root, "\\Data", out, false));
  EXPECT_FALSE(ResolveDataPath(root, "Q:\\Data", out));  // no folder for Q:
  EXPECT_EQ(out, "unchanged");
}

TEST_F(ResolveTest, NewFilesAreFoundAfterTheListingWasCached) {
  std::string out;
  ASSERT_TRUE(ResolveDataPath(root, "data\\levels\\scene01.lvl", out));  // listings now cached
  // There is no flush after these writes, so a name missing from a cached listing must not be
  // taken as absent. The Saves folder is new too, which makes the listing of Data out of date as
  // well.
  dir.Write("Data/Levels/Scene02.lvl", "new");
  dir.Write("Data/Saves/Slot1.sav", "new");
  ASSERT_TRUE(ResolveDataPath(root, "DATA\\LEVELS\\SCENE02.LVL", out));
  EXPECT_EQ(out, Expect("Data/Levels/Scene02.lvl"));
  ASSERT_TRUE(ResolveDataPath(root, "data\\saves\\slot1.sav", out));
  EXPECT_EQ(out, Expect("Data/Saves/Slot1.sav"));
}

TEST_F(ResolveTest, MissingTailIsAppendedAsGivenForNewFiles) {
  std::string out;
  // The last argument allows a missing end. The folders that exist take their case from the disk,
  // giving Data/Levels, and the rest keeps the case of the request. With the default, the same
  // name fails.
  ASSERT_TRUE(ResolveDataPath(root, "DATA\\levels\\Save\\Slot1.SAV", out, false));
  EXPECT_EQ(out, Expect("Data/Levels/Save/Slot1.SAV"));
  EXPECT_FALSE(ResolveDataPath(root, "DATA\\levels\\Save\\Slot1.SAV", out));
}

TEST_F(ResolveTest, DriveLettersMapToConfiguredFoldersAndIgnoreRoot) {
  host::SetDriveFolder('d', (dir.Path() / "Data").string());
  std::string out;
  // A root that doesn't exist proves that only the drive's folder is used. The letter was
  // registered in lower case and is found in either.
  ASSERT_TRUE(ResolveDataPath("/nonexistent", "D:\\LEVELS\\scene01.lvl", out));
  EXPECT_EQ(out, Expect("Data/Levels/Scene01.LVL"));
  // Without a separator after the colon, the name still starts at the drive's folder.
  ASSERT_TRUE(ResolveDataPath("", "d:levels/scene01.lvl", out));
  EXPECT_EQ(out, Expect("Data/Levels/Scene01.LVL"));
  host::ClearDriveFolders();
  EXPECT_FALSE(ResolveDataPath(root, "D:\\LEVELS\\scene01.lvl", out));
}

TEST(PathHelpers, JoinAndExecutableDir) {
  // Exactly one separator joins the parts however many they bring, and an empty part adds none.
  EXPECT_EQ(host::JoinPath("a", "b"), "a/b");
  EXPECT_EQ(host::JoinPath("a/", "b"), "a/b");
  EXPECT_EQ(host::JoinPath("a/", "/b"), "a/b");
  EXPECT_EQ(host::JoinPath("", "b"), "b");
  EXPECT_EQ(host::JoinPath("a", ""), "a");
  std::string exe = host::ExecutableDir();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.back(), '/');
  EXPECT_TRUE(
      std::filesystem::equivalent(exe, std::filesystem::canonical("/proc/self/exe").parent_path()));
}

}  // namespace
