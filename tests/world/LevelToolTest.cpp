// leveltool dump: every decor, scene, item and payload field of a level file; refused files.
#include <gtest/gtest.h>

#include "authoring/LevelFileWriter.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace {

using testsupport::RunTool;

TEST(LevelTool, DumpShowsEveryDecorSceneItemAndPayloadField) {
  testsupport::TempDir dir;
  const std::string file =
      dir.Write("phare.lvl", authoring::WriteLevelFile(authoring::SampleLevel())).string();
  const testsupport::ToolRun run = RunTool("leveltool", "dump " + file);
  ASSERT_EQ(run.status, 0) << run.output;
  const char* const expected[] = {
      "level \"Phare\": 1 decors",
      "decor \"Cour\": db \"cour\", 2 scenes",
      "  ambience: 1 sounds",
      "    0: \"snd\\\\vent.wav\" volume 100 panning 0 pitch 0 chance 100 period 0",
      "  scene \"Warp_1\": kind 0 script \"scp\\\\cour1.scp\" ambience volume 80, 5 items",
      "      0: \"snd\\\\mouettes.wav\" volume 70 panning -20 pitch 0 chance 30 period 5",
      "    item \"Panorama\" CWarpItem payload 29 bytes",
      "      name \"Panorama\" panorama \"jp6\\\\cour1.jp6\"",
      "      name \"Est\" orientation (0, 0.707107, 0, 0.707107) position (0, 0, 0) fov 1.32645",
      "      corner 2 (2, -2, 10)",
      "      target level \"Phare\" decor \"Cour\" scene \"Warp_2\"",
      "      name \"Gardien\" sprite \"spr\\\\gardien.spw\" interactive 1 behaviour 0 default "
      "\"Attente\"",
      "      animation \"Attente\" idle 1 phases start 0 loop 1 end 0",
      "        start 0-0 loop 0-11 x-1 end 0-0 notify start 0 loop 0 end 0",
      "        sounds volume 100 pitch 0 chance 100 distance 100-1000 period 0: "
      "\"snd\\\\souffle.wav\"",
      "        idle \"Bailler\" percent 20 delay 3000",
      "  scene \"Salle\": kind 2 script \"\" ambience volume 100, 2 items",
      "      name \"Fond\" picture \"jpg\\\\salle.jpg\" third \"\"",
      "      view flag 1 view \"Nord\" video \"video\\\\escalier.hnm\""};
  for (const char* line : expected)
    EXPECT_NE(run.output.find(std::string(line) + "\n"), std::string::npos) << line;
}

// Code-page letters are escaped: a UTF-8 terminal would show them mangled.
TEST(LevelTool, BytesAboveAsciiArePrintedEscaped) {
  testsupport::TempDir dir;
  authoring::LevelContent level = authoring::SampleLevel();
  level.name =
      "Ph\xe9"
      "are\xff";
  const std::string file = dir.Write("phare.lvl", authoring::WriteLevelFile(level)).string();
  const testsupport::ToolRun run = RunTool("leveltool", "dump " + file);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("level \"Ph\\xe9are\\xff\": 1 decors\n"), std::string::npos)
      << run.output;
}

// The engine drops an item whose payload does not read: the dump names it with the reason, in
// its scene, and goes on with the items after it.
TEST(LevelTool, DroppedItemsAreNamedWithTheReason) {
  // The 4-byte length of a string at that offset of the item's payload.
  auto withLength = [](authoring::ItemContent item, size_t at, int32_t length) {
    for (int i = 0; i < 4; ++i)
      item.payload[at + i] = static_cast<char>(static_cast<uint32_t>(length) >> (8 * i));
    return item;
  };
  struct Case {
    const char* what;
    size_t scene, item;
    size_t at;  // of the length in the payload
    int32_t length;
    const char* dropped;
    const char* kept;  // an item after it
  };
  const char* const kUnreadable =
      "its loader cannot read its payload (a field is cut short or out of range)";
  // Zone "Escalier": name (4 + 8), corners (48), level (4 + 5), decor (4 + 4), scene (4 + 6),
  // view flag (1), then the view's name. Fixed view "Fond": name (4 + 4), picture (4 + 13), then
  // the third string. View "Est": its name first.
  const Case cases[] = {
      {"zone's view name", 1, 1, 88, 0x7FFFFFF0,
       "    dropped item \"Escalier\" \"CZoneItem\" payload 118 bytes: ", nullptr},
      {"view's name", 0, 2, 0, 0x7FFFFFF0,
       "    dropped item \"Est\" \"CViewItem\" payload 39 bytes: ", "    item \"Porte\" CZoneItem"},
      {"fixed view's third string", 1, 0, 25, 0x7FFFFFF0,
       "    dropped item \"Fond\" \"CFixedViewItem\" payload 29 bytes: ",
       "    item \"Escalier\" CZoneItem"},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    authoring::LevelContent level = authoring::SampleLevel();
    authoring::ItemContent& item = level.decors[0].scenes[c.scene].items[c.item];
    item = withLength(item, c.at, c.length);
    const std::string file = dir.Write("phare.lvl", authoring::WriteLevelFile(level)).string();
    const testsupport::ToolRun run = RunTool("leveltool", "dump " + file);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(std::string(c.dropped) + kUnreadable + "\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("    item \"" + item.name + "\""), std::string::npos) << run.output;
    if (c.kept) {
      EXPECT_NE(run.output.find(c.kept), std::string::npos) << run.output;
    }
  }

  // A length that stays inside the file reads the view on into the next record.
  authoring::LevelContent level = authoring::SampleLevel();
  authoring::ItemContent& east = level.decors[0].scenes[0].items[2];
  east = withLength(east, 0, 60);
  const std::string file = dir.Write("phare.lvl", authoring::WriteLevelFile(level)).string();
  const testsupport::ToolRun run = RunTool("leveltool", "dump " + file);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("  scene \"Warp_1\": kind 0 script \"scp\\\\cour1.scp\" ambience "
                            "volume 80, 4 items\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("    dropped item \"Est\" \"CViewItem\" payload 39 bytes: its loader "
                            "reads 96 bytes, past the end of its payload\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("    item \"Porte\" CZoneItem"), std::string::npos) << run.output;
}

TEST(LevelTool, DamagedFilesAreRefusedWithTheReason) {
  testsupport::TempDir dir;
  const std::string bytes = authoring::WriteLevelFile(authoring::SampleLevel());
  const std::string cut = dir.Write("cut.lvl", bytes.substr(0, bytes.size() / 2)).string();
  const testsupport::ToolRun run = RunTool("leveltool", "dump " + cut);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("not a readable level file"), std::string::npos);
  EXPECT_NE(run.output.find("before the level is whole"), std::string::npos) << run.output;
  // The engine's own log, in French, stays off the tool's output.
  EXPECT_EQ(run.output.find("Erreur"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("LUA ERROR"), std::string::npos) << run.output;
  EXPECT_EQ(RunTool("leveltool", "dump " + (dir.Path() / "none.lvl").string()).status, 1);
  EXPECT_EQ(RunTool("leveltool", "list x").status, 2);
}

}  // namespace
