// demoroot: the configuration names the data root by its absolute path, the sample files it
// writes for the inspection tools read back through them, and the scripts come from the sample
// game's sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "authoring/CoreRootWriter.h"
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

  // The demo level, with its decor, two scenes joined by zones, the panorama scene with its
  // title and the quay's panorama with the shooter's sprites.
  ToolRun level = RunTool("leveltool", "dump datas/CMN/CMN/Lvl/Demo.lvl", cd);
  EXPECT_EQ(level.status, 0) << level.output;
  for (const char* line :
       {"level \"Demo\": 1 decors\n", "decor \"Phare\": db \"phare\", 4 scenes\n",
        "    item \"Panorama\" CWarpItem payload ", "    item \"Porte\" CZoneItem payload ",
        "      name \"Titre\" text \"Ombra\" font 6 ", "    item \"Mouette\" CSpwItem payload ",
        "    item \"Lampe\" CSpwItem payload ", "    item \"Explosion\" CSpwItem payload ",
        "target level \"Demo\" decor "
        "\"Phare\" scene \"Escalier\"\n"})
    EXPECT_NE(level.output.find(line), std::string::npos) << line << " in " << level.output;
  // The panorama's sprites: a bird on every face, a lamp over the screen.
  ToolRun bird = RunTool("sprtool", "info datas/CMN/CMN/Spr/mouette.spw", cd);
  EXPECT_EQ(bird.status, 0) << bird.output;
  for (const char* line : {"SPW, direct colour, 4 frames\n", "  face 5: zone 132,84 24x10\n"})
    EXPECT_NE(bird.output.find(line), std::string::npos) << line << " in " << bird.output;
  ToolRun lamp = RunTool("sprtool", "info datas/CMN/CMN/Spr/lampe.spr", cd);
  EXPECT_EQ(lamp.status, 0) << lamp.output;
  EXPECT_NE(lamp.output.find("SPR, direct colour, 2 frames\n"), std::string::npos) << lamp.output;
  ToolRun scene = RunTool("dbtool", "dump samples/scene.db", cd);
  EXPECT_EQ(scene.status, 0) << scene.output;
  EXPECT_NE(scene.output.find("atelier"), std::string::npos) << scene.output;
  ToolRun save = RunTool("savetool", "dump samples/Save.001", cd);
  EXPECT_EQ(save.status, 0) << save.output;
  for (const char* line :
       {"thumbnail: 280 x 208\n", "record 1: number Chapitre = 2\n", "record 4: inventory Cle\n"})
    EXPECT_NE(save.output.find(line), std::string::npos) << line << " in " << save.output;
}

// The root's scripts are the demo folder's files as they are and its string file is what strtool
// builds from the folder's text; a folder without one of them, or with a malformed string line,
// is refused, naming the file (and the line).
TEST(DemoRoot, BuildsTheScriptsAndStringsOfTheDemoFolderAndRefusesOneMissing) {
  namespace fs = std::filesystem;
  testsupport::TempDir dir;
  const std::string cd = "cd '" + dir.Path().string() + "' &&";
  fs::copy(authoring::DemoSourceFolder(), dir.Path() / "demo", fs::copy_options::recursive);
  dir.Write("demo/scp/Salle.scp", "SALLE = {}\nfunction SALLE.UnInitialize() end\n");
  dir.Write("demo/txt/QZ8.fr.txt",
            "# strings\n#header 7\n1\t\tOmbra\n3\tSnd\\\\clic.wav\tJou\\xE9\n");
  ToolRun made = RunTool("demoroot", "datas bin --demo demo", cd);
  ASSERT_EQ(made.status, 0) << made.output;
  for (const char* script : authoring::kDemoScripts) {
    std::string name = script;
    name = name.substr(name.find('\\') + 1);
    EXPECT_EQ(dir.Read("datas/CMN/CMN/Scp/" + name), dir.Read("demo/scp/" + name)) << name;
  }
  ToolRun built = RunTool("strtool", "build demo/txt/QZ8.fr.txt QZ8.bin", cd);
  ASSERT_EQ(built.status, 0) << built.output;
  EXPECT_EQ(dir.Read("datas/CMN/CMN/Txt/QZ8.bin"), dir.Read("QZ8.bin"));

  struct Case {
    const char* name;
    const char* file;
    const char* bytes;  // null: the file removed
    const char* refusal;
  };
  const Case cases[] = {
      {"script missing", "demo/scp/Lanterne.scp", nullptr,
       "demo source missing: demo/scp/Lanterne.scp"},
      {"strings missing", "demo/txt/QZ8.fr.txt", nullptr,
       "demo source missing: demo/txt/QZ8.fr.txt"},
      {"string line without its sound", "demo/txt/QZ8.fr.txt", "1\t\tOmbra\n3\tJouer\n",
       "demo/txt/QZ8.fr.txt: line 2: expected ID<TAB>SOUND<TAB>TEXT"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir.Path() / "demo");
    fs::copy(authoring::DemoSourceFolder(), dir.Path() / "demo", fs::copy_options::recursive);
    if (c.bytes)
      dir.Write(c.file, c.bytes);
    else
      fs::remove(dir.Path() / c.file);
    ToolRun refused = RunTool("demoroot", "again bin --demo demo", cd);
    EXPECT_EQ(refused.status, 1) << c.name << "\n" << refused.output;
    EXPECT_NE(refused.output.find(std::string("demoroot: ") + c.refusal + "\n"), std::string::npos)
        << c.name << "\n"
        << refused.output;
  }
}

}  // namespace
