// demoroot: the configuration names the data root by its absolute path, and the sample files it
// writes for the inspection tools read back through them.
#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace {

using testsupport::RunTool;
using testsupport::ToolRun;

TEST(DemoRoot, WritesAnAbsoluteRootAndSamplesTheToolsRead) {
  testsupport::TempDir dir;
  const std::string cd = "cd '" + dir.Path().string() + "' &&";
  ToolRun made = RunTool("demoroot", "datas/../datas bin --samples samples LOG=1", cd);
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string config = dir.Read("bin/config.ini");
  EXPECT_NE(config.find("[INSTALL]\nPATH=" + (dir.Path() / "datas").string() + "/\n"),
            std::string::npos)
      << config;
  EXPECT_NE(config.find("LOG=1\n"), std::string::npos) << config;
  EXPECT_FALSE(dir.Read("datas/CMN/CMN/INS/Install.ins").empty());

  // The demo level, with its decor, two scenes joined by zones and the panorama scene with its
  // title.
  ToolRun level = RunTool("leveltool", "dump datas/CMN/CMN/Lvl/Demo.lvl", cd);
  EXPECT_EQ(level.status, 0) << level.output;
  for (const char* line :
       {"level \"Demo\": 1 decors\n", "decor \"Phare\": db \"phare\", 3 scenes\n",
        "    item \"Panorama\" CWarpItem payload ", "    item \"Porte\" CZoneItem payload ",
        "      name \"Titre\" text \"Ombra\" font 6 ",
        "target level \"Demo\" decor "
        "\"Phare\" scene \"Escalier\"\n"})
    EXPECT_NE(level.output.find(line), std::string::npos) << line << " in " << level.output;
  ToolRun scene = RunTool("dbtool", "dump samples/scene.db", cd);
  EXPECT_EQ(scene.status, 0) << scene.output;
  EXPECT_NE(scene.output.find("atelier"), std::string::npos) << scene.output;
  ToolRun save = RunTool("savetool", "dump samples/Save.001", cd);
  EXPECT_EQ(save.status, 0) << save.output;
  for (const char* line :
       {"thumbnail: 280 x 208\n", "record 1: number Chapitre = 2\n", "record 4: inventory Cle\n"})
    EXPECT_NE(save.output.find(line), std::string::npos) << line << " in " << save.output;
}

}  // namespace
