/*
 * Checks how INI files are read and written, and how a file that cannot serve as text is explained
 * to the user. The tests work on real files in a temporary folder: lookups share one sample text,
 * while writes are compared byte by byte with the expected file. Failures are provoked with a file
 * size limit, a folder in place of a file and paths that cannot exist. After a failed write the
 * old contents must still be there and no extra file may remain.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "host/FileCheck.h"
#include "host/Profile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace {

// Holds a line for each rule the two reading tests check: blanks around names and values, paired
// and unpaired quotes, a comment, a second equals sign, numbers with trailing text or too large
// for an int, and accented names in single-byte form.
const char kIni[] =
    "; configuration\r\n"
    "[Video]\r\n"
    "  Width = 800 \r\n"
    "Title=\"  Ombra  \"\r\n"
    "Single='x'\r\n"
    "Odd=\"half\r\n"
    "Empty=\r\n"
    ";Height=600\r\n"
    "Path = C:\\Jeu=1\r\n"
    "[ Sound ]\r\n"
    "Volume=-12abc\r\n"
    "Big=99999999999\r\n"
    "Plus=+7\r\n"
    "Word=abc\r\n"
    "[\xE9t\xE9]\r\n"
    "Cl\xE9=1\r\n";

TEST(Profile, ReadsWithTheWindowsRules) {
  testsupport::TempDir dir;
  std::string path = dir.Write("game.ini", kIni).string();
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // Names match without regard to case, accented letters included: C9 finds E9. One matching pair
  // of quotes is removed and the blanks inside it stay, but a lone quote is kept. The first equals
  // sign ends the key. An empty value is returned as empty, while a commented key, or one present
  // just in another section, gives the default.
  const Case cases[] = {
      {"video", "WIDTH", "800"},      {"VIDEO", "title", "  Ombra  "}, {"Video", "Single", "x"},
      {"Video", "Odd", "\"half"},     {"Video", "Empty", ""},          {"Video", "Height", "def"},
      {"Video", "Path", "C:\\Jeu=1"}, {"sound", "volume", "-12abc"},   {"Sound", "Width", "def"},
      {"Missing", "Width", "def"},    {"\xC9T\xC9", "CL\xC9", "1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetProfileString(c.section, c.key, "def", path), c.expected)
        << c.section << "/" << c.key;
  EXPECT_EQ(GetProfileString("Video", "Width", "x", (dir.Path() / "none.ini").string()), "x");
  // Trailing blanks are cut from the default as well when it is returned.
  EXPECT_EQ(GetProfileString("Video", "Nope", "trail  ", path), "trail");
}

TEST(Profile, IntegersTakeSignAndLeadingDigits) {
  testsupport::TempDir dir;
  std::string path = dir.Write("game.ini", kIni).string();
  struct Case {
    const char* key;
    int expected;
  };
  // Digits are read up to the first other character, so "-12abc" gives -12. A key without digits
  // gives 0 and not the default, which is kept for missing keys. 99999999999 stops at the largest
  // int.
  const Case cases[] = {
      {"Volume", -12}, {"Plus", 7}, {"Word", 0}, {"Big", 2147483647}, {"Missing", 55}};
  for (const Case& c : cases)
    EXPECT_EQ(GetProfileInt("Sound", c.key, 55, path), c.expected) << c.key;
  // An empty value counts as missing for integers, unlike for strings.
  EXPECT_EQ(GetProfileInt("Video", "Empty", 9, path), 9);
}

TEST(Profile, WritingCreatesReplacesAndKeepsTheRest) {
  testsupport::TempDir dir;
  std::string path = (dir.Path() / "new.ini").string();
  ASSERT_TRUE(WriteProfileString("Game", "Slot", "3", path));
  EXPECT_EQ(dir.Read("new.ini"), "[Game]\nSlot=3\n");
  ASSERT_TRUE(WriteProfileString("game", "SLOT", "4", path));
  ASSERT_TRUE(WriteProfileString("Game", "Name", "Anna", path));
  ASSERT_TRUE(WriteProfileString("Other", "A", "1", path));
  // Replacing a key keeps its place but takes the new spelling, SLOT for Slot, while the section
  // header stays as first written.
  EXPECT_EQ(dir.Read("new.ini"), "[Game]\nSLOT=4\nName=Anna\n[Other]\nA=1\n");

  dir.Write("keep.ini", "; top\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  std::string keep = (dir.Path() / "keep.ini").string();
  ASSERT_TRUE(WriteProfileString("a", "z", "9", keep));
  ASSERT_TRUE(WriteProfileString("B", "Y", "\"quoted\"", keep));
  // The file's CR LF endings are used for new lines too, and the added key goes before the blank
  // line that closes its section. Quotes are stored as given and come off on reading.
  EXPECT_EQ(dir.Read("keep.ini"), "; top\r\n[A]\r\nx=1\r\nz=9\r\n\r\n[B]\r\nY=\"quoted\"\r\n");
  EXPECT_EQ(GetProfileString("b", "y", "", keep), "quoted");

  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);  // no temporary file left behind
  EXPECT_FALSE(WriteProfileString("A", "k", "v", (dir.Path() / "no/such/dir.ini").string()));
}

// The keys of one call reach the file in one replacement; a write that fails leaves the file
// as it was and says why.
TEST(Profile, SeveralKeysGoInOneWriteAndAFailedWriteKeepsTheFile) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("game.ini", "[A]\nx=1\n").string();
  // "x" and "X" are the same key, so the last entry wins in the old position: x=1 becomes X=4, and
  // y follows.
  const host::ProfileEntry entries[] = {{"x", "2"}, {"y", "3"}, {"X", "4"}};
  ASSERT_TRUE(WriteProfileStrings("a", entries, path));
  EXPECT_EQ(dir.Read("game.ini"), "[A]\nX=4\ny=3\n");

  std::string reason;
  bool written = true;
  {
    // The file already holds 12 bytes, so any longer version must exceed the limit of 8. The inner
    // block ends the limit object's life before the results are checked.
    testsupport::FileSizeLimit full(8);
    written = WriteProfileString("A", "Long", std::string(64, 'v'), path, &reason);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(reason, std::strerror(EFBIG));
  EXPECT_EQ(dir.Read("game.ini"), "[A]\nX=4\ny=3\n");

  // A folder in the file's place and a path that runs through an ordinary file fail with different
  // system errors, and the reason has to carry the matching text.
  std::filesystem::create_directory(dir.Path() / "folder.ini");
  EXPECT_FALSE(WriteProfileString("A", "k", "v", (dir.Path() / "folder.ini").string(), &reason));
  EXPECT_EQ(reason, std::strerror(EISDIR));
  EXPECT_FALSE(WriteProfileString("A", "k", "v", (dir.Path() / "game.ini/x").string(), &reason));
  EXPECT_EQ(reason, std::strerror(ENOTDIR));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            2);
}

TEST(Profile, AByteOrderMarkIsSkippedAndKept) {
  testsupport::TempDir dir;
  std::string path = dir.Write("bom.ini", "\xEF\xBB\xBF[INSTALL]\nPATH=/data\n").string();
  // The three bytes of the mark stand before the bracket. Unless they are skipped, the first
  // section would not be recognised.
  EXPECT_EQ(GetProfileString("INSTALL", "PATH", "", path), "/data");
  ASSERT_TRUE(WriteProfileString("INSTALL", "LANGUAGE", "FR", path));
  EXPECT_EQ(dir.Read("bom.ini"), "\xEF\xBB\xBF[INSTALL]\nPATH=/data\nLANGUAGE=FR\n");
}

TEST(TextFileCheck, SaysWhyAFileCannotBeReadAsText) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.Path() / "folder.ini");
  struct Case {
    const char* name;
    std::string bytes;
    host::TextFileState state;
    const char* reason;
  };
  // A mark followed by blanks alone counts as empty. Tabs, form feeds and bytes such as E9 are
  // text, but a zero or an escape byte makes the file binary. The explicit length 9 is needed
  // because a string built from the bare pointer would stop at the zero byte.
  const Case cases[] = {
      {"good.ini", "\xEF\xBB\xBF[A]\r\nx=\xE9\t1\f\n", host::TextFileState::Ok, ""},
      {"missing", "", host::TextFileState::Missing, "fichier introuvable"},
      {"folder.ini", "", host::TextFileState::Unreadable, "lecture impossible (Is a directory)"},
      {"empty.ini", "", host::TextFileState::Empty, "fichier vide"},
      {"blank.ini", "\xEF\xBB\xBF \r\n\t\n", host::TextFileState::Empty, "fichier vide"},
      {"nul.ini", std::string("[A]\nx=1\0", 9), host::TextFileState::Binary,
       "fichier binaire, texte attendu"},
      {"control.ini", "[A]\x1b\n", host::TextFileState::Binary, "fichier binaire, texte attendu"},
  };
  for (const Case& c : cases) {
    const std::string name = c.name;
    // The first name must stay absent, and the second already exists as a folder.
    if (name != "missing" && name != "folder.ini") dir.Write(name, c.bytes);
    const host::TextFileCheck check = host::CheckTextFile((dir.Path() / name).string());
    EXPECT_EQ(check.state, c.state) << name;
    EXPECT_EQ(host::DescribeTextFileProblem(check), c.reason) << name;
  }
}

}  // namespace
