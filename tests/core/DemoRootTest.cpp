// demoroot: the configuration names the data root by its absolute path, the sample files it
// writes for the inspection tools read back through them, and the scripts come from the sample
// game's sources (the loose root, which shows its files to the tools).
#include <gtest/gtest.h>

#include <algorithm>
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
  ToolRun made = RunTool("demoroot", "datas/../datas bin --loose --samples samples LOG=1", cd);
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
       {"level \"Demo\": 1 decors\n", "decor \"Phare\": db \"phare\", 7 scenes\n",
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

// The root's scripts are the demo folder's files as they are (the patch's in place of those it
// replaces) and its string file is what strtool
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
  ToolRun made = RunTool("demoroot", "datas bin --loose --demo demo", cd);
  ASSERT_EQ(made.status, 0) << made.output;
  for (const char* script : authoring::kDemoScripts) {
    std::string name = script;
    name = name.substr(name.find('\\') + 1);
    std::replace(name.begin(), name.end(), '\\', '/');  // subfolders of scp/
    // The patch's script where the patch corrects one.
    const bool patched = fs::exists(dir.Path() / "demo/scp/Patch" / name);
    EXPECT_EQ(dir.Read("datas/CMN/CMN/Scp/" + name),
              dir.Read((patched ? "demo/scp/Patch/" : "demo/scp/") + name))
        << name;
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

// A description with an error makes demoroot fail with status 1, naming the file, and the line
// (Lua's errors) or the field of the error; a description runs with no library and is bounded in
// time and memory.
TEST(DemoRoot, RefusesABrokenDescriptionNamingTheFileAndTheField) {
  namespace fs = std::filesystem;
  testsupport::TempDir dir;
  const std::string cd = "cd '" + dir.Path().string() + "' &&";
  struct Case {
    const char* name;
    const char* file;     // in the demo folder
    const char* replace;  // replaced once by `with`; null: the file's text is `with`, or the
    const char* with;     // file is removed when that is null too
    const char* refusal;
  };
  const Case cases[] = {
      {"Lua syntax", "mov/Demo.lua", nullptr, "files = {\n  {file = 'Hnm' kind = 'movie'},\n}\n",
       "demo/mov/Demo.lua:2: '}' expected near 'kind'"},
      {"no library", "mov/Demo.lua", nullptr, "os.exit(3)\n",
       "demo/mov/Demo.lua:1: attempt to index global 'os' (a nil value)"},
      {"endless loop", "mov/Demo.lua", nullptr, "while true do end\n",
       "demo/mov/Demo.lua:1: the description runs too long"},
      {"memory", "mov/Demo.lua", nullptr, "local s = 'x' while true do s = s .. s end\n",
       "demo/mov/Demo.lua: the description takes too much memory"},
      {"function value", "mov/Demo.lua", nullptr, "files = {}\nmake = function() end\n",
       "demo/mov/Demo.lua: make: a function is not a description value"},
      {"unknown global", "mov/Demo.lua", nullptr, "files = {}\nfile = 'Hnm'\n",
       "demo/mov/Demo.lua: file: unknown key"},
      {"list with a gap", "snd/sounds.lua", "ticks = {0, 5512}", "ticks = {[1] = 0, [3] = 5512}",
       "demo/snd/sounds.lua: files[3].ticks[3]: a list runs from 1 without a gap"},
      {"unknown key", "snd/sounds.lua", "seed = 12345,", "seed = 12345, loudness = 3,",
       "demo/snd/sounds.lua: files[1] (Snd\\mer.ogg).loudness: unknown key"},
      {"wrong type", "lvl/panoramas.lua", "size = 512", "size = '512'",
       "demo/lvl/panoramas.lua: files[17] (Pan\\lanterne.jp6).size: expected a whole number, not "
       "a string"},
      {"unknown material", "lvl/panoramas.lua", "material = \"tole\"", "material = \"bois\"",
       "demo/lvl/panoramas.lua: files[15] (Db\\pano_lanterne.db).shapes[1].material: no "
       "material 'bois'"},
      {"panorama of no scene", "lvl/panoramas.lua", "scene = \"Db\\\\pano_quai.db\"",
       "scene = \"Db\\\\absent.db\"",
       "demo/lvl/panoramas.lua: files[18] (Pan\\quai.jp6).scene: expected a common file of the "
       "demo made by another recipe"},
      {"panorama texture missing", "lvl/panoramas.lua", "texture = \"pano_tole.tga\"",
       "texture = \"pano_bois.tga\"",
       "demo/lvl/panoramas.lua: files[17] (Pan\\lanterne.jp6).scene: the scene needs "
       "tga\\pano_bois.tga, which no description makes"},
      {"missing field", "lvl/Demo.lua", "scene = \"Escalier\"", "",
       "demo/lvl/Demo.lua: files[1] (Lvl\\Demo.lvl).decors[1].scenes[1].items[2].scene: missing "
       "(a string)"},
      {"out of range", "gfx/pictures.lua", "{rect = {0, 420, 640, 480}",
       "{rect = {0, 420, 641, 480}",
       "demo/gfx/pictures.lua: files[2] (Jpg\\salle.jpg).rectangles[1].rect: rectangle 1 leaves "
       "the picture"},
      {"number out of range", "lvl/scenes.lua", "fov = 1.3264502", "fov = 1e300",
       "demo/lvl/scenes.lua: files[1] (Db\\phare.db).cameras[1].fov: expected a number from -1e9 "
       "to 1e9"},
      {"colour out of range", "gfx/sprites.lua", "0xFFE0A020", "0x1FFE0A020",
       "demo/gfx/sprites.lua: files[2] (Spr\\lampe.spr).frames[1].colour: expected a whole number "
       "from 0 to 4294967295"},
      {"unknown kind", "snd/sounds.lua", "kind = \"tune\"", "kind = \"song\"",
       "demo/snd/sounds.lua: files[4] (Music\\Theme.ogg).kind: unknown kind 'song' ("},
      {"glyph character", "gfx/glyphs/hand.txt", "X..X", "X..o",
       "demo/gfx/glyphs/hand.txt: line 2: a glyph is drawn with 'X', '.' and spaces"},
      {"listed, not made", "root.lua", "\"Spr\\\\liste.spr\",", "\"Spr\\\\absent.spr\",",
       "demo/root.lua: Spr\\absent.spr is made by no description"},
      {"made, not listed", "root.lua", "\"Spr\\\\liste.spr\",", "",
       "demo/gfx/sprites.lua: files[9] (Spr\\liste.spr): not in the install list"},
      {"made twice in another letter case", "root.lua",
       "{file = \"Scp\\\\Global.scp\", kind = \"copy\", source = \"scp/Global.scp\"},",
       "{file = \"Scp\\\\Global.scp\", kind = \"copy\", source = \"scp/Global.scp\"},\n"
       "{file = \"SCP\\\\GLOBAL.SCP\", kind = \"copy\", source = \"scp/Global.scp\"},",
       "demo/root.lua: files[5] (SCP\\GLOBAL.SCP): made twice"},
      {"unknown language", "root.lua", "languages = {\"UK\", \"US\"}",
       "languages = {\"UK\", \"EN\"}",
       "demo/root.lua: files[2] (Txt\\QZ8.bin).languages: unknown language 'EN'"},
      {"description missing", "snd/sounds.lua", nullptr, nullptr,
       "demo source missing: demo/snd/sounds.lua"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.Path() / "demo");
    fs::copy(authoring::DemoSourceFolder(), dir.Path() / "demo", fs::copy_options::recursive);
    const std::string file = std::string("demo/") + c.file;
    std::string text = dir.Read(file);
    if (c.replace) {
      const size_t at = text.find(c.replace);
      ASSERT_NE(at, std::string::npos) << c.replace;
      text.replace(at, std::string(c.replace).size(), c.with);
      dir.Write(file, text);
    } else if (c.with) {
      dir.Write(file, c.with);
    } else {
      fs::remove(dir.Path() / file);
    }
    ToolRun refused = RunTool("demoroot", "again bin --demo demo --movie", cd);
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find(std::string("demoroot: ") + c.refusal), std::string::npos)
        << refused.output;
  }
}

}  // namespace
