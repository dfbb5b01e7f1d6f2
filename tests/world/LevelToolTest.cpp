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

TEST(LevelTool, DamagedFilesAreRefusedWithTheReason) {
  testsupport::TempDir dir;
  const std::string bytes = authoring::WriteLevelFile(authoring::SampleLevel());
  const std::string cut = dir.Write("cut.lvl", bytes.substr(0, bytes.size() / 2)).string();
  const testsupport::ToolRun run = RunTool("leveltool", "dump " + cut);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("not a readable level file"), std::string::npos);
  EXPECT_NE(run.output.find("Erreur( CLevel \\ Load )"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("LUA ERROR"), std::string::npos) << run.output;
  EXPECT_EQ(RunTool("leveltool", "dump " + (dir.Path() / "none.lvl").string()).status, 1);
  EXPECT_EQ(RunTool("leveltool", "list x").status, 2);
}

}  // namespace
