// savetool dump: the header, the thumbnail size and the records of a save file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/SaveFileWriter.h"
#include "support/TempDir.h"

namespace {

using authoring::SaveFileContent;
using authoring::SaveRecordContent;

// Record type number handed to SaveRecordContent::Raw for a script block; the dump prints such a
// record as "script block" with its size in bytes.
constexpr uint8_t kBlockType = 5;

// Runs savetool through the shell and leaves its output in out.txt inside dir. Each run overwrites
// that file, so a test must read it before the next call. The result of std::system is a
// platform-defined status, which is why callers compare it only with 0.
int RunSaveTool(const std::string& arguments, const testsupport::TempDir& dir) {
  const char* bin = std::getenv("ENGINE_BIN_DIR");
  // Without ENGINE_BIN_DIR there is no tool to run; -1 fails the checks that expect 0.
  if (bin == nullptr) return -1;
  const std::string out = (dir.Path() / "out.txt").string();
  // The order of the redirections matters: stdout goes to the file first, then stderr joins it, so
  // error messages can be checked in out.txt too.
  return std::system((std::string(bin) + "/savetool " + arguments + " > " + out + " 2>&1").c_str());
}

TEST(SaveTool, DumpPrintsHeaderThumbnailAndRecords) {
  testsupport::TempDir dir;
  SaveFileContent content;
  content.description = "Le \"phare\"";
  content.date = "05/03/2024 14:07:09";
  content.thumbnail = true;
  content.thumbnailWidth = 2;
  content.thumbnailHeight = 1;
  // The journal's numbers are little-endian: the first four bytes give 1 entry, 0xB9 0x0B is
  // 0x0BB9 = 3001, the text's number, and the last eight bytes give page 1 and page count 2.
  content.records = {SaveRecordContent::Number("Argent", 12.5f),
                     SaveRecordContent::String("Nom", "Iris"),
                     SaveRecordContent::Boolean("Porte", true), SaveRecordContent::Inventory("Cle"),
                     // The game's journal: one text entry, page 1 of 2.
                     SaveRecordContent::Raw(6, {1, 0, 0, 0, 0, 0, 0, 0, 0xB9, 0x0B, 0, 0, 0, 0,
                                                0, 0, 0, 0, 0, 0, 1, 0, 0,    0,    2, 0, 0, 0})};
  const std::string path = (dir.Path() / "Save.001").string();
  ASSERT_TRUE(authoring::WriteSaveFile(path, content));
  ASSERT_EQ(RunSaveTool("dump " + path, dir), 0);
  // The whole output is compared, so a changed label, order or extra line fails here.
  EXPECT_EQ(dir.Read("out.txt"),
            "signature: SAV\n"
            "version: 1\n"
            "records: 5\n"
            "description: \"Le \\\"phare\\\"\"\n"
            "date: \"05/03/2024 14:07:09\"\n"
            "thumbnail: 2 x 1\n"
            "record 1: number Argent = 12.5\n"
            "record 2: string Nom = \"Iris\"\n"
            "record 3: boolean Porte = true\n"
            "record 4: inventory Cle\n"
            "record 5: journal, 1 entries, page 1 of 2\n"
            "  text 3001 \"\" \"\"\n");

  // A game section cut short is refused with the reason.
  content.records.back() = SaveRecordContent::Raw(6, {1, 0, 0, 0, 7, 0});
  // The section still announces one entry in its first four bytes, but only two bytes follow. It
  // stays the fifth record, hence "record 5" in the message.
  ASSERT_TRUE(authoring::WriteSaveFile(path, content));
  EXPECT_NE(RunSaveTool("dump " + path, dir), 0);
  EXPECT_NE(dir.Read("out.txt").find("savetool: record 5: damaged journal section"),
            std::string::npos)
      << dir.Read("out.txt");
  // The damaged journal has to go, or the next dump, which must succeed, would be refused.
  content.records.pop_back();

  // A temporary save has no thumbnail; the game's saves have a user value; a damaged save is
  // refused.
  content.thumbnail = false;
  content.userValue = 5;
  const std::string tmp = (dir.Path() / "Save002.tmp").string();
  ASSERT_TRUE(authoring::WriteSaveFile(tmp, content));
  ASSERT_EQ(RunSaveTool("dump " + tmp, dir), 0);
  // The user value is printed between the date and the thumbnail line, and the records follow
  // directly.
  EXPECT_NE(
      dir.Read("out.txt").find("date: \"05/03/2024 14:07:09\"\nuser value: 5\nthumbnail: none\n"
                               "record 1: number Argent = 12.5\n"),
      std::string::npos)
      << dir.Read("out.txt");
  // The same file was just read without an option, so forcing a thumbnail on it is what makes this
  // run fail.
  EXPECT_NE(RunSaveTool("dump " + tmp + " --thumbnail", dir), 0);
  // The length written no longer matches the ten-character description.
  content.descriptionLength = 1000;
  ASSERT_TRUE(authoring::WriteSaveFile(tmp, content));
  EXPECT_NE(RunSaveTool("dump " + tmp, dir), 0);
  EXPECT_NE(dir.Read("out.txt").find("savetool:"), std::string::npos);
}

TEST(SaveTool, DumpEscapesNamesAsItEscapesValues) {
  testsupport::TempDir dir;
  SaveFileContent content;
  content.description = "x";
  content.date = "05/03/2024 14:07:09";
  // Printed raw, the newline in this name would start a line that looks like a genuine record 2.
  // The other names and the value cover a control byte, a backslash, 0x7f and bytes above it. The
  // backslash is doubled so that a name containing the text \x01 differs from one containing that
  // byte.
  content.records = {SaveRecordContent::Inventory("Cle\nrecord 2: inventory Faux"),
                     SaveRecordContent::String("N\x01\\", "\x7f"),
                     SaveRecordContent::Boolean("Cl\xe9\xff", true)};
  const std::string path = (dir.Path() / "Save003.tmp").string();
  ASSERT_TRUE(authoring::WriteSaveFile(path, content));
  ASSERT_EQ(RunSaveTool("dump " + path, dir), 0);
  const std::string out = dir.Read("out.txt");
  const std::string records =
      "record 1: inventory Cle\\x0arecord 2: inventory Faux\n"
      "record 2: string N\\x01\\\\ = \"\\x7f\"\n"
      "record 3: boolean Cl\\xe9\\xff = true\n";
  // If the output were shorter than the expected text, the subtraction below would wrap and substr
  // would throw.
  ASSERT_GE(out.size(), records.size());
  // Comparing the tail leaves the header out but still allows nothing after the last record.
  EXPECT_EQ(out.substr(out.size() - records.size()), records);
}

// The tool reads records as the engine does: a script block's tagged values in order (a table
// mark, a text, a number), and a save the engine refuses is refused with its reason.
TEST(SaveTool, DumpRefusesWhatTheEngineRefusesWithTheReason) {
  testsupport::TempDir dir;
  // 't' stands alone, 's' is followed by a four-byte length 3 and "abc", and 'n' by the float
  // 0x3F800000, which is 1. That makes 1 + 8 + 5 = 14 bytes.
  const std::vector<uint8_t> block = {'t', 's', 3, 0, 0, 0, 'a', 'b', 'c', 'n', 0, 0, 0x80, 0x3F};
  SaveFileContent content;
  content.records = {SaveRecordContent::Number("Argent", 2.0f),
                     SaveRecordContent::Raw(kBlockType, block),
                     SaveRecordContent::Inventory("Cle")};
  const std::string path = (dir.Path() / "Save004.tmp").string();
  ASSERT_TRUE(authoring::WriteSaveFile(path, content));
  ASSERT_EQ(RunSaveTool("dump " + path, dir), 0);
  EXPECT_NE(dir.Read("out.txt").find("record 2: script block, 14 bytes\n"
                                     "  table\n"
                                     "  text \"abc\"\n"
                                     "  number 1\n"
                                     "record 3: inventory Cle\n"),
            std::string::npos)
      << dir.Read("out.txt");

  // One refused save: cut is the number of bytes dropped from the end of the built file, reason
  // the text expected after "savetool: ".
  struct Case {
    const char* what;
    SaveFileContent content;
    size_t cut;
    const char* reason;
  };
  // Changes a copy, so every case starts from the same three sound records and differs only in its
  // own fault.
  auto with = [&content](auto change) {
    SaveFileContent changed = content;
    change(changed);
    return changed;
  };
  const Case cases[] = {
      {"type 9", with([](SaveFileContent& c) {
         // Inserted at index 1, so the dump, which counts from 1, names record 2; sound records
         // still follow it.
         c.records.insert(c.records.begin() + 1, SaveRecordContent::Raw(9, {9, 9}));
       }),
       0, "record 2: undefined record type 9"},
      {"type 0",
       with([](SaveFileContent& c) { c.records.push_back(SaveRecordContent::Raw(0, {})); }), 0,
       "record 4: undefined record type 0"},
      {"count beyond the records", with([](SaveFileContent& c) { c.recordCount = 5; }), 0,
       "the record count is 5 but the file holds 3 records"},
      {"cut inside the user block's tag", with([](SaveFileContent& c) {
         // With no records left, the user block ends the file and the five bytes cut come out of
         // it.
         c.records.clear();
         c.userValue = 1;
       }),
       5, "truncated user block"},
      {"thumbnail bytes wrapping in 32 bits", with([](SaveFileContent& c) {
         // 0x40000001 x 4 is 4294967300, which wraps to 4 in 32 bits and would agree with the
         // pixel count of 4. Only a wider product shows the size to be wrong.
         c.thumbnail = true;
         c.thumbnailWidth = 0x40000001;
         c.thumbnailHeight = 4;
         c.pixelCount = 4;
       }),
       0, "bad thumbnail size 1073741825 x 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = authoring::BuildSaveFile(c.content);
    bytes.resize(bytes.size() - c.cut);
    const std::string file = (dir.Path() / "Save.005").string();
    {
      // The inner scope closes the stream, so the bytes are on disk before the tool opens the
      // file.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    // Cases without a thumbnail say so explicitly; otherwise this file name could get them refused
    // for the thumbnail instead of the fault under test.
    EXPECT_NE(RunSaveTool("dump " + file + (c.content.thumbnail ? "" : " --no-thumbnail"), dir), 0);
    // A nonzero status alone could come from another failure, so the reason is checked as well.
    EXPECT_NE(dir.Read("out.txt").find(std::string("savetool: ") + c.reason), std::string::npos)
        << dir.Read("out.txt");
  }
}

// Read with the wrong choice of thumbnail, a save reads out of step: the tool says so.
TEST(SaveTool, DumpSaysWhenTheThumbnailChoiceIsWrong) {
  testsupport::TempDir dir;
  SaveFileContent content;
  content.thumbnail = true;
  content.thumbnailWidth = 24;
  content.thumbnailHeight = 2;
  content.records = {SaveRecordContent::Number("Chapitre", 2.0f)};
  const std::string slot = (dir.Path() / "Save.001").string();
  ASSERT_TRUE(authoring::WriteSaveFile(slot, content));
  // Shows that the file is sound, so the refusal below comes from the option alone.
  ASSERT_EQ(RunSaveTool("dump " + slot, dir), 0);
  EXPECT_NE(RunSaveTool("dump " + slot + " --no-thumbnail", dir), 0);
  EXPECT_NE(dir.Read("out.txt").find("with a thumbnail (--thumbnail) the file reads whole"),
            std::string::npos)
      << dir.Read("out.txt");

  content.thumbnail = false;
  const std::string temporary = (dir.Path() / "Save002.tmp").string();
  // The reverse case: the same record saved without a thumbnail and read as if it had one, so the
  // hint must name the opposite option.
  ASSERT_TRUE(authoring::WriteSaveFile(temporary, content));
  EXPECT_NE(RunSaveTool("dump " + temporary + " --thumbnail", dir), 0);
  EXPECT_NE(dir.Read("out.txt").find("without a thumbnail (--no-thumbnail) the file reads whole"),
            std::string::npos)
      << dir.Read("out.txt");
}

}  // namespace
