// savetool dump: the header, the thumbnail size and the records of a save file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "authoring/SaveFileWriter.h"
#include "support/TempDir.h"

namespace {

using authoring::SaveFileContent;
using authoring::SaveRecordContent;

int RunSaveTool(const std::string& arguments, const testsupport::TempDir& dir) {
  const char* bin = std::getenv("ENGINE_BIN_DIR");
  if (bin == nullptr) return -1;
  const std::string out = (dir.Path() / "out.txt").string();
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
  content.records = {SaveRecordContent::Number("Argent", 12.5f),
                     SaveRecordContent::String("Nom", "Iris"),
                     SaveRecordContent::Boolean("Porte", true), SaveRecordContent::Inventory("Cle"),
                     SaveRecordContent::Raw(6, {1, 2, 3})};
  const std::string path = (dir.Path() / "Save.001").string();
  ASSERT_TRUE(authoring::WriteSaveFile(path, content));
  ASSERT_EQ(RunSaveTool("dump " + path, dir), 0);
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
            "record 5: game record (type 6): not decoded; 3 bytes follow\n");

  // A temporary save has no thumbnail; the game's saves have a user value; a damaged save is
  // refused.
  content.thumbnail = false;
  content.records.pop_back();
  content.userValue = 5;
  const std::string tmp = (dir.Path() / "Save002.tmp").string();
  ASSERT_TRUE(authoring::WriteSaveFile(tmp, content));
  ASSERT_EQ(RunSaveTool("dump " + tmp, dir), 0);
  EXPECT_NE(
      dir.Read("out.txt").find("date: \"05/03/2024 14:07:09\"\nuser value: 5\nthumbnail: none\n"
                               "record 1: number Argent = 12.5\n"),
      std::string::npos)
      << dir.Read("out.txt");
  EXPECT_NE(RunSaveTool("dump " + tmp + " --thumbnail", dir), 0);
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
  content.records = {SaveRecordContent::Inventory("Cle\nrecord 2: inventory Faux"),
                     SaveRecordContent::String("N\x01\\", "\x7f")};
  const std::string path = (dir.Path() / "Save003.tmp").string();
  ASSERT_TRUE(authoring::WriteSaveFile(path, content));
  ASSERT_EQ(RunSaveTool("dump " + path, dir), 0);
  const std::string out = dir.Read("out.txt");
  const std::string records =
      "record 1: inventory Cle\\x0arecord 2: inventory Faux\n"
      "record 2: string N\\x01\\\\ = \"\\x7f\"\n";
  ASSERT_GE(out.size(), records.size());
  EXPECT_EQ(out.substr(out.size() - records.size()), records);
}

}  // namespace
