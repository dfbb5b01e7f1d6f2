// Tests of the string manager: lookups by id, the file layout, damaged files and strtool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/BigFileWriter.h"
#include "authoring/InstallListWriter.h"
#include "authoring/StringFileWriter.h"
#include "core/files/FileManager.h"
#include "core/files/StringManager.h"
#include "host/Paths.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

using namespace Vorngen;

namespace {

using authoring::CStringFileWriter;

// Lowest byte first. The cast to unsigned lets a negative number be split by shifts: -3 becomes FD
// FF FF FF.
void PutI32(std::string& out, int32_t v) {
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

struct Record {
  int32_t id, soundLength, textLength, value;
};

// Lays the file out by hand, so that tests can also make broken ones: signature, header value 77,
// entry count, 16 bytes per record, then the texts as given. A negative count argument means the
// table's own size, so a file with a negative count has to be patched afterwards.
std::string RawFile(const std::vector<Record>& table, const std::string& texts,
                    const char* signature = kStringFileSignature, int32_t count = -1) {
  std::string out(signature, kStringSignatureSize);
  PutI32(out, 77);
  PutI32(out, count >= 0 ? count : static_cast<int32_t>(table.size()));
  for (const Record& r : table) {
    PutI32(out, r.id);
    PutI32(out, r.soundLength);
    PutI32(out, r.textLength);
    PutI32(out, r.value);
  }
  return out + texts;
}

bool Load(CStringManager& strings, const std::string& bytes) {
  return strings.LoadFromMemory(bytes.data(), bytes.size());
}

struct Owner : IFileManagerOwner {
  bool dev = false;
  bool IsDevelopmentMode() const override { return dev; }
  void SetGameVersion(int, int, int) override {}
};

bool NoDisc(int, void*) { return false; }

TEST(StringManager, LoadsThroughTheFileManagerAndAnswersLookups) {
  CStringFileWriter writer;
  writer.Add(10, "Bonjour", "Voix\\Dlg010.wav", 5);
  writer.Add(11, "Sans voix");
  writer.Add(12, "");
  writer.Add(-3, "negatif");
  testsupport::TempDir dir;
  // The main string file inside a compressed archive entry, as the game ships it.
  authoring::CBigFileWriter archive;
  archive.AddFile("Txt\\QZ8.bin", writer.Build(), authoring::Compression::Always);
  dir.Write("root/cd1/loc_FR_med.bf", archive.Build());
  authoring::CInstallListWriter list;
  list.AddBigFile("loc_FR_med.bf", 0, true);
  list.AddFile("Txt\\QZ8.bin", 0, true);
  dir.Write("root/CMN/CMN/INS/Install.ins", list.Text());
  host::FlushPathCache();
  Owner owner;
  CFileManager files;
  files.SetOwner(&owner);
  files.SetRoot((dir.Path() / "root").string().c_str());
  files.SetMediaCallback(&NoDisc, nullptr);
  ASSERT_TRUE(files.ReadInstallList("INS\\Install.ins"));

  CStringManager strings(&files);
  ASSERT_TRUE(strings.Load("Txt\\QZ8.bin"));
  EXPECT_STREQ(strings.GetString(10), "Bonjour");
  EXPECT_STREQ(strings.GetString(-3), "negatif");
  std::string text = "old", sound = "old";
  EXPECT_TRUE(strings.GetStrings(10, text, sound));
  EXPECT_EQ(text, "Bonjour");
  EXPECT_EQ(sound, "Voix\\Dlg010.wav");
  EXPECT_TRUE(strings.HasSoundName(10));
  EXPECT_FALSE(strings.HasSoundName(11));
  EXPECT_EQ(strings.Entries().at(10).value, 5);
  // Not loaded and id 0 give the one static empty text; a loaded empty text is another.
  EXPECT_EQ(strings.GetString(0), CStringManager::NotLoadedText());
  // These checks compare pointers, not characters. That is how a caller can tell an id that was
  // not loaded from one whose text is empty, though both read as "".
  EXPECT_EQ(strings.GetString(99), CStringManager::NotLoadedText());
  EXPECT_STREQ(strings.GetString(12), "");
  EXPECT_NE(strings.GetString(12), CStringManager::NotLoadedText());
  text = "kept";
  // A failed lookup leaves the caller's string as it was and does not clear it.
  EXPECT_FALSE(strings.GetStrings(99, text, sound));
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(strings.HasSoundName(99));

  EXPECT_FALSE(strings.Load("Txt\\Missing.bin"));
  EXPECT_FALSE(strings.Load(""));
  EXPECT_FALSE(strings.Load(nullptr));
  // Without a file manager there is nothing to load a named file through; LoadFromMemory, which
  // the other tests use, does not need one.
  CStringManager detached;
  EXPECT_FALSE(detached.Load("Txt\\QZ8.bin"));
  strings.Clear();
  EXPECT_EQ(strings.GetString(10), CStringManager::NotLoadedText());
}

TEST(StringManager, TextsFollowTheTableInAscendingIdOrder) {
  // The table lists 7, 3, 5; the texts come for 3, then 5, then 7.
  std::string texts =
      std::string("s3\0t3\0", 6) + std::string("t5\0", 3) + std::string("t7\0junk", 7);
  CStringManager strings;
  // Bytes are handed out by ascending id, and within an entry the sound name comes before the
  // text. Id 3 takes 3 + 3 bytes, id 5 the next 3 and id 7 the last 7, "t7", a zero and "junk".
  // Handed out in table order, id 7 would start at the front and read "s3".
  ASSERT_TRUE(Load(strings, RawFile({{7, 0, 7, 0}, {3, 3, 3, 0}, {5, 0, 3, 0}}, texts)));
  EXPECT_STREQ(strings.GetString(3), "t3");
  EXPECT_STREQ(strings.GetString(5), "t5");
  EXPECT_STREQ(strings.GetString(7), "t7");  // ends at its first zero byte
  EXPECT_EQ(strings.HeaderValue(), 77);
  std::string text, sound;
  strings.GetStrings(3, text, sound);
  EXPECT_EQ(sound, "s3");
  // A second file adds to and overwrites the first; a zero length is an empty text.
  ASSERT_TRUE(Load(strings, RawFile({{5, 0, 0, 0}, {8, 0, 2, 0}}, "ab")));
  EXPECT_STREQ(strings.GetString(5), "");
  EXPECT_STREQ(strings.GetString(8), "ab");  // or at its length, with no zero byte stored
  EXPECT_STREQ(strings.GetString(3), "t3");
}

TEST(StringManager, DamagedFilesAreRefusedAndChangeNothing) {
  std::string good = RawFile({{1, 0, 4, 0}}, std::string("abc\0", 4));
  std::string badLast = good, badCase = good, negativeCount = RawFile({}, "");
  // The signature is 12 bytes long, so index 11 is its last character.
  badLast[11] = '1';
  badCase[0] = 's';
  // The count sits at offset 16, behind the 12-byte signature and the 4-byte header value.
  negativeCount.replace(16, 4, "\xFF\xFF\xFF\xFF");
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"last signature digit", badLast},
      {"signature letter case", badCase},
      {"text longer than 65535", RawFile({{1, 0, 70000, 0}}, std::string(70000, 'x'))},
      {"negative length", RawFile({{1, -4, 4, 0}}, "abcd")},
      {"negative count", negativeCount},
      {"count beyond the bytes", RawFile({{1, 0, 4, 0}}, "abcd", kStringFileSignature, 1000000)},
      {"texts cut short",
       RawFile({{1, 0, 4, 0}, {2, 0, 60000, 0}}, "abcd" + std::string(100, 'y'))},
  };
  // Each case starts from a manager that already holds a text for id 1, so a partial load would
  // show. In the last case the record for id 1 is intact and only the text of id 2 is cut short,
  // yet "old" must survive: nothing may be taken over until the whole file has been checked.
  for (const Case& c : cases) {
    CStringManager strings;
    ASSERT_TRUE(Load(strings, RawFile({{1, 0, 3, 0}}, "old")));
    testsupport::LogCapture log;
    EXPECT_FALSE(Load(strings, c.bytes)) << c.what;
    EXPECT_STREQ(strings.GetString(1), "old") << c.what;
    EXPECT_EQ(strings.HeaderValue(), 77) << c.what;
    EXPECT_TRUE(log.Contains("Erreur( CStringManager \\ Load )")) << c.what;
  }
  // Every proper prefix of the 40-byte file has to fail, the empty one included. At 39 bytes only
  // the closing zero of "abc" is gone; a text may lack that zero, but the record still promises 4
  // bytes.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    CStringManager strings;
    EXPECT_FALSE(Load(strings, good.substr(0, cut))) << cut;
    EXPECT_TRUE(strings.Entries().empty());
  }
  CStringManager strings;
  EXPECT_TRUE(Load(strings, good));
}

TEST(StringTool, BuildsAndDumpsAStringFile) {
  const char* bin = std::getenv("ENGINE_BIN_DIR");
  // Stops the test here when the variable is not set, because building a std::string from a null
  // pointer below is undefined.
  ASSERT_TRUE(bin);
  testsupport::TempDir dir;
  // The ids are out of order, and there is a comment and a blank line, so the dump must come back
  // sorted as -5, 100, 200 with neither of them. Backslashes are escaped twice, for C++ and for
  // the tool: four here are two in the source file and one in the loaded sound name.
  std::string source =
      "#header 3\n"
      "# dialogue lines\n"
      "200\tVoix\\\\D200.wav\tOu est la clef ?\n"
      "\n"
      "100\t\tLigne un\\nLigne deux\\tfin \\\\ \\x01\n"
      "-5\t\t\xC3\xA9t\xC3\xA9 \\x81\n";
  dir.Write("src.txt", source);
  std::string tool = std::string(bin) + "/strtool";
  std::string in = (dir.Path() / "src.txt").string(), out = (dir.Path() / "QZ8.bin").string();
  ASSERT_EQ(std::system((tool + " build " + in + " " + out).c_str()), 0);
  std::string dumped = (dir.Path() / "dump.txt").string();
  ASSERT_EQ(std::system((tool + " dump " + out + " > " + dumped).c_str()), 0);
  std::string dump = dir.Read("dump.txt");
  EXPECT_EQ(dump,
            "#header 3\n"
            "-5\t\t\xC3\xA9t\xC3\xA9 \\x81\n"
            "100\t\tLigne un\\nLigne deux\\tfin \\\\ \\x01\n"
            "200\tVoix\\\\D200.wav\tOu est la clef ?\n");
  std::string file = dir.Read("QZ8.bin");
  CStringManager strings;
  ASSERT_TRUE(Load(strings, file));
  std::string text, sound;
  ASSERT_TRUE(strings.GetStrings(200, text, sound));
  EXPECT_EQ(text, "Ou est la clef ?");
  EXPECT_EQ(sound, "Voix\\D200.wav");
  EXPECT_STREQ(strings.GetString(100), "Ligne un\nLigne deux\tfin \\ \x01");
  // UTF-8 "été" in code page 1252; 0x81, which it does not map, dumped as its escape.
  EXPECT_STREQ(strings.GetString(-5), "\xE9t\xE9 \x81");
  // The dump builds the same file again.
  dir.Write("again.txt", dump);
  ASSERT_EQ(std::system((tool + " build " + (dir.Path() / "again.txt").string() + " " +
                         (dir.Path() / "again.bin").string())
                            .c_str()),
            0);
  EXPECT_EQ(dir.Read("again.bin"), file);
  // The text source is no string file, so dumping it must fail; its error output is discarded.
  EXPECT_NE(std::system((tool + " dump " + in + " 2>/dev/null").c_str()), 0);
}

TEST(StringTool, RefusesFoldersAndBadSourcesAndWritesNothing) {
  testsupport::TempDir dir;
  const struct {
    const char* source;  // null: a folder
    const char* message;
  } cases[] = {
      {"12 no tabs\n", "line 1: expected ID<TAB>SOUND<TAB>TEXT"},
      {"# texts\n5\t\tone\n\n5\t\tagain\n", "line 4: duplicate id 5 (first on line 2)"},
      {"7\t\tseven\n07\t\tseven again\n", "line 2: duplicate id 07 (first on line 1)"},
      {"1\t\tok\n2\t\tdisque \xC5\x91\n",
       "line 2: '\xC5\x91' (U+0151) has no place in code page 1252"},
      {"1\t\tok\n\n3\tson\xD0\x96\ttexte\n",
       "line 3: '\xD0\x96' (U+0416) has no place in code page 1252"},
      {"1\t\t\xE9t\xE9\n", "line 1: bytes that are not UTF-8"},
      {nullptr, "is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::filesystem::path source = dir.Path() / "src";
    // The same path is a file in most cases and a folder in the last, so whatever the previous
    // case left there is removed first.
    std::filesystem::remove_all(source);
    if (c.source)
      dir.Write("src", c.source);
    else
      std::filesystem::create_directory(source);
    std::filesystem::path out = dir.Path() / "out.bin";
    testsupport::ToolRun r =
        testsupport::RunTool("strtool", "build " + source.string() + " " + out.string());
    // Status 1 stands for a source that cannot be built; an unknown language in the test below
    // gives 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// Each language's texts in its code page, dumped back as the UTF-8 they were built from.
TEST(StringTool, WritesTextsInTheCodePageOfTheirLanguage) {
  testsupport::TempDir dir;
  // The expected bytes differ with the language: 0xF5 is "ő" in the Hungarian code page but
  // another letter in 1252. In the Japanese text the second byte of the first character is 0x5C,
  // which is also the backslash, so the dump must work on whole characters or it would take that
  // byte for one to be escaped.
  const struct {
    const char* language;
    const char* utf8;
    const char* bytes;
  } cases[] = {
      {"FR", "Ins\xC3\xA9rez le disque", "Ins\xE9rez le disque"},
      {"RU", "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\xD1\x82\xD1\x8C",  // "Играть"
       "\xC8\xE3\xF0\xE0\xF2\xFC"},
      {"HU", "L\xC5\x91", "L\xF5"},                            // "Lő"
      {"jp", "\xE8\xA1\xA8\xE7\xA4\xBA", "\x95\x5C\x8E\xA6"},  // "表示": 0x5C a trail byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    dir.Write("src.txt", std::string("7\t\t") + c.utf8 + "\n");
    const std::string src = (dir.Path() / "src.txt").string();
    const std::string out = (dir.Path() / "out.bin").string();
    testsupport::ToolRun built =
        testsupport::RunTool("strtool", "build " + src + " " + out + " --language " + c.language);
    ASSERT_EQ(built.status, 0) << built.output;
    CStringManager strings;
    ASSERT_TRUE(Load(strings, dir.Read("out.bin")));
    EXPECT_STREQ(strings.GetString(7), c.bytes);
    testsupport::ToolRun dump =
        testsupport::RunTool("strtool", "dump " + out + " --language " + c.language);
    // The source has no header line, so the value is 0, and the dump writes that line all the
    // same.
    EXPECT_EQ(dump.output, std::string("#header 0\n7\t\t") + c.utf8 + "\n");
  }
  // Russian has no place in the default code page.
  dir.Write("src.txt", std::string("7\t\t") + cases[1].utf8 + "\n");
  // No language is given here, so the tool falls back to code page 1252 and names the first
  // character it cannot place.
  testsupport::ToolRun refused =
      testsupport::RunTool("strtool", "build " + (dir.Path() / "src.txt").string() + " " +
                                          (dir.Path() / "ru.bin").string());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("line 1: '\xD0\x98' (U+0418) has no place in code page 1252"),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(testsupport::RunTool("strtool", "dump x.bin --language XX").status, 2);
}

}  // namespace
