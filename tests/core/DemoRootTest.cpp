// demoroot: the configuration names the data root by its absolute path, the sample files it
// writes for the inspection tools read back through them, and the scripts come from the sample
// game's sources (the loose root, which shows its files to the tools).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "authoring/CoreRootWriter.h"
#include "host/Jpeg.h"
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

// The root's scripts are the demo folder's files in code page 1252 (the patch's in place of
// those it replaces) and its string file is what strtool builds from the folder's text; a folder
// without one of them, or with a malformed string line, is refused, naming the file (and the
// line).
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
    std::string source = dir.Read((patched ? "demo/scp/Patch/" : "demo/scp/") + name);
    // The patch's list of places holds the one accented letter of the scripts, in code page 1252.
    const std::string accented =
        "L'entr\xC3\xA9"
        "e";
    if (const size_t at = source.find(accented); at != std::string::npos)
      source.replace(at, accented.size(),
                     "L'entr\xE9"
                     "e");
    EXPECT_EQ(dir.Read("datas/CMN/CMN/Scp/" + name), source) << name;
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
       "demo/lvl/panoramas.lua: files[18] (Pan\\lanterne.jp6).size: expected a whole number, not "
       "a string"},
      {"unknown material", "lvl/panoramas.lua", "material = \"tole\"", "material = \"bois\"",
       "demo/lvl/panoramas.lua: files[15] (Db\\pano_lanterne.db).shapes[1].material: no "
       "material 'bois'"},
      {"panorama of no scene", "lvl/panoramas.lua", "scene = \"Db\\\\pano_quai.db\"",
       "scene = \"Db\\\\absent.db\"",
       "demo/lvl/panoramas.lua: files[19] (Pan\\quai.jp6).scene: expected a common file of the "
       "demo made by another recipe"},
      {"panorama texture missing", "lvl/panoramas.lua", "texture = \"pano_tole.tga\"",
       "texture = \"pano_bois.tga\"",
       "demo/lvl/panoramas.lua: files[18] (Pan\\lanterne.jp6).scene: the scene needs "
       "tga\\pano_bois.tga, which no description makes"},
      {"missing field", "lvl/Demo.lua", "scene = \"Escalier\"", "",
       "demo/lvl/Demo.lua: files[1] (Lvl\\Demo.lvl).decors[1] (Phare).scenes[1] (Salle).items[2] "
       "(Porte).scene: missing (a string)"},
      {"out of range", "gfx/pictures.lua", "{rect = {6, 18, 224, 304}", "{rect = {6, 18, 641, 304}",
       "demo/gfx/pictures.lua: files[3] (Jpg\\menu_sav.jpg).rectangles[1].rect: rectangle 1 "
       "leaves the picture"},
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
       "{file = \"Scp\\\\Global.scp\", kind = \"text\", source = \"scp/Global.scp\"},",
       "{file = \"Scp\\\\Global.scp\", kind = \"text\", source = \"scp/Global.scp\"},\n"
       "{file = \"SCP\\\\GLOBAL.SCP\", kind = \"text\", source = \"scp/Global.scp\"},",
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

// A small demo folder: one script, one picture, a level of one scene, and string tables in French
// and Russian; each case changes one text of it.
class SmallDemo : public ::testing::Test {
 protected:
  struct Case {
    const char* name;
    const char* file;     // in the demo folder
    const char* replace;  // replaced once by `with`
    const char* with;
    const char* refusal;  // after "demoroot: "; null: the root is made
  };

  void SetUp() override {
    dir.Write(
        "demo/root.lua",
        "version = {1, 0, 0}\n"
        "sources = {}\n"
        "install = {'Lvl\\\\Demo.lvl', 'Scp\\\\Salle.scp', 'Jpg\\\\salle.jpg', "
        "'Txt\\\\QZ8.bin'}\n"
        "movie = {}\n"
        "files = {\n"
        "  {file = 'Scp\\\\Salle.scp', kind = 'text', source = 'Salle.scp'},\n"
        "  {file = 'Jpg\\\\salle.jpg', kind = 'picture', size = {8, 8}},\n"
        "  {file = 'Txt\\\\QZ8.bin', kind = 'strings', source = 'fr.txt'},\n"
        "  {file = 'Txt\\\\QZ8.bin', kind = 'strings', source = 'ru.txt', languages = {'RU'}},\n"
        "}\n");
    dir.Write("demo/lvl.lua",
              "files = {{\n"
              "  file = 'Lvl\\\\Demo.lvl', kind = 'level', name = 'Demo',\n"
              "  decors = {{name = 'Phare', scenes = {{\n"
              "    name = 'Salle', kind = 'sprites', script = 'Scp\\\\Salle.scp',\n"
              "    items = {\n"
              "      {kind = 'fixed view', name = 'Fond', picture = 'JPG\\\\Salle.jpg'},\n"
              "      {kind = 'zone', name = 'Porte', rect = {0, 0, 8, 8}, scene = 'Salle'},\n"
              "      {kind = 'text', name = 'Titre', text = 'Le phare'},\n"
              "    },\n"
              "  }}}},\n"
              "}}\n");
    std::string root = dir.Read("demo/root.lua");
    root.replace(root.find("sources = {}"), 12, "sources = {'lvl.lua'}");
    dir.Write("demo/root.lua", root);
    dir.Write("demo/Salle.scp",
              "SALLE = {}\nSALLE.Titre = \"Entr\xC3\xA9"
              "e\"\n");
    dir.Write("demo/fr.txt", "1\t\tIns\xC3\xA9rez le disque\n2\t\t\xC3\x80 vous\n");
    dir.Write("demo/ru.txt",
              "1\t\t\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\xD1\x82\xD1\x8C\n");  // "Играть"
  }

  // Runs demoroot on the small demo with the case's change; its output.
  testsupport::ToolRun Make(const Case& c) {
    if (c.replace) {
      std::string text = dir.Read(std::string("demo/") + c.file);
      const size_t at = text.find(c.replace);
      EXPECT_NE(at, std::string::npos) << c.replace;
      if (at != std::string::npos) text.replace(at, std::string(c.replace).size(), c.with);
      dir.Write(std::string("demo/") + c.file, text);
    }
    return testsupport::RunTool("demoroot", "datas bin --loose --demo demo",
                                "cd '" + dir.Path().string() + "' &&");
  }

  // Adds to the small demo a fixed view of a place scene of one grey wall 4 x 3 m, 5 m ahead (in
  // the middle of the picture, over a black background), and its marks: an opaque panel at the
  // bottom right, a disc at the top left, a white square half transparent over the wall.
  void AddView() {
    std::string root = dir.Read("demo/root.lua");
    root.replace(
        root.find("}\n", root.find("files = {")), 2,
        "  {file = 'Db\\\\piece.db', kind = 'place scene',\n"
        "   materials = {{name = 'mur', colour = 0xFF808080}},\n"
        "   shapes = {{kind = 'box', name = 'Mur', material = 'mur', at = {0, 0, 50},\n"
        "              size = {40, 30, 2}}}},\n"
        "  {file = 'Jpg\\\\vue.jpg', kind = 'rendered view', scene = 'Db\\\\piece.db',\n"
        "   eye = {0, 0, 0}, look = {0, 0, 1}, fov = 70,\n"
        "   marks = {{kind = 'panel', size = {20, 10}, colour = 0xFFC0A080, at = {600, 460}},\n"
        "            {kind = 'disc', size = 40, colour = 0xFF20E040, at = {100, 100}},\n"
        "            {kind = 'solid', size = {40, 40}, colour = 0x80FFFFFF, at = {300, 200}}}},\n"
        "}\n");
    const std::string listed = "'Txt\\\\QZ8.bin'}";
    root.replace(root.find(listed), listed.size(),
                 "'Txt\\\\QZ8.bin', 'Db\\\\piece.db', 'Jpg\\\\vue.jpg'}");
    dir.Write("demo/root.lua", root);
  }

  // A picture of the root written, decoded (blue, green, red a pixel).
  struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;
  };
  Picture Read(const char* file) {
    const std::string jpeg = dir.Read(std::string("datas/CMN/CMN/Jpg/") + file);
    Picture p;
    EXPECT_TRUE(host::DecodeJpegBgr24(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(),
                                      p.width, p.height, p.bgr));
    return p;
  }
  // Each spot of the picture holds its colour, give or take the JPEG's loss.
  struct Spot {
    int x, y;
    uint32_t rgb;
  };
  static void ExpectSpots(const Picture& picture, const std::vector<Spot>& spots) {
    for (const Spot& spot : spots) {
      SCOPED_TRACE(std::to_string(spot.x) + "," + std::to_string(spot.y));
      const uint8_t* p =
          &picture.bgr[(static_cast<size_t>(spot.y) * picture.width + spot.x) * 3];
      EXPECT_NEAR(p[2], spot.rgb >> 16 & 0xFF, 12);
      EXPECT_NEAR(p[1], spot.rgb >> 8 & 0xFF, 12);
      EXPECT_NEAR(p[0], spot.rgb & 0xFF, 12);
    }
  }

  testsupport::TempDir dir;
};

// Texts are UTF-8 in the sources and written in the code page of their language: French in
// 1252, Russian in 1251, the script and the level's text as the common files, in 1252.
TEST_F(SmallDemo, WritesTextsInTheCodePageOfTheirLanguage) {
  testsupport::ToolRun made = Make({"as it is", "", nullptr, nullptr, nullptr});
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_EQ(dir.Read("datas/CMN/CMN/Scp/Salle.scp"),
            "SALLE = {}\nSALLE.Titre = \"Entr\xE9"
            "e\"\n");
  const std::string french = dir.Read("datas/CMN/CMN/Txt/QZ8.bin");
  EXPECT_NE(french.find(std::string("Ins\xE9rez le disque\0\xC0 vous\0", 25)), std::string::npos);
  EXPECT_NE(dir.Read("datas/LOC/RU/CMN/Txt/QZ8.bin").find("\xC8\xE3\xF0\xE0\xF2\xFC"),
            std::string::npos);
}

// What the engine could not read is refused naming the file and the field or line: a character
// its code page lacks, a scene's script, a fixed view's picture that the root does not hold, a
// zone to a scene the level does not have.
TEST_F(SmallDemo, RefusesWhatTheGameCouldNotReadNamingTheFieldAndTheName) {
  const Case cases[] = {
      {"strings", "fr.txt", "disque", "disque \xC5\x91",
       "demo/fr.txt: line 1: '\xC5\x91' (U+0151) has no place in code page 1252"},
      {"Russian in the common strings", "root.lua", "source = 'fr.txt'", "source = 'ru.txt'",
       "demo/ru.txt: line 1: '\xD0\x98' (U+0418) has no place in code page 1252"},
      {"languages of two code pages", "root.lua", "languages = {'RU'}", "languages = {'RU', 'UK'}",
       "demo/root.lua: files[4] (Txt\\QZ8.bin).languages: their texts are in different code "
       "pages (RU 1251, UK 1252): give each its own entry"},
      {"script", "Salle.scp", "SALLE = {}\n", "SALLE = {}\n-- \xD0\x96\n",
       "demo/Salle.scp: line 2: '\xD0\x96' (U+0416) has no place in code page 1252"},
      {"level text", "lvl.lua", "text = 'Le phare'", "text = 'Le phare \xE2\x86\x92'",
       "demo/lvl.lua: files[1] (Lvl\\Demo.lvl).decors[1] (Phare).scenes[1] (Salle).items[3] "
       "(Titre).text: '\xE2\x86\x92' (U+2192) has no place in code page 1252"},
      {"zone to no scene", "lvl.lua", "scene = 'Salle'", "scene = 'Grenier'",
       "demo/lvl.lua: files[1] (Lvl\\Demo.lvl).decors[1] (Phare).scenes[1] (Salle).items[2] "
       "(Porte).scene: no scene 'Grenier' in decor 'Phare' of level 'Demo'"},
      {"zone to another decor", "lvl.lua", "scene = 'Salle'", "decor = 'Tour', scene = 'Salle'",
       "demo/lvl.lua: files[1] (Lvl\\Demo.lvl).decors[1] (Phare).scenes[1] (Salle).items[2] "
       "(Porte).scene: no scene 'Salle' in decor 'Tour' of level 'Demo'"},
      {"script not in the root", "lvl.lua", "script = 'Scp\\\\Salle.scp'",
       "script = 'Scp\\\\Grenier.scp'",
       "demo/lvl.lua: files[1] (Lvl\\Demo.lvl).decors[1] (Phare).scenes[1] (Salle).script: the "
       "script Scp\\Grenier.scp is not a file of the root"},
      {"picture not in the root", "lvl.lua", "picture = 'JPG\\\\Salle.jpg'",
       "picture = 'Jpg\\\\grenier.jpg'",
       "demo/lvl.lua: files[1] (Lvl\\Demo.lvl).decors[1] (Phare).scenes[1] (Salle).items[1] "
       "(Fond).picture: the picture Jpg\\grenier.jpg is not a file of the root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    testsupport::ToolRun refused = Make(c);
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_EQ(refused.output, std::string("demoroot: ") + c.refusal + "\n");
  }
  // A zone into another level is that level's to check.
  SetUp();
  testsupport::ToolRun made = Make({"zone to another level", "lvl.lua", "scene = 'Salle'",
                                    "level = 'Autre', scene = 'Cour'", nullptr});
  EXPECT_EQ(made.status, 0) << made.output;
}

// A view's marks are painted over its picture with their top left at `at`, each pixel blended
// by its alpha: the panel and the disc in their colours, the disc's corners and the picture around
// the marks as drawn (the grey wall, the black around it), the white square half transparent
// over the wall.
TEST_F(SmallDemo, PaintsAViewsMarksOverItsPicture) {
  AddView();
  testsupport::ToolRun made = Make({"as it is", "root.lua", nullptr, nullptr, nullptr});
  ASSERT_EQ(made.status, 0) << made.output;
  const Picture view = Read("vue.jpg");
  ASSERT_EQ(view.width, 640);
  ASSERT_EQ(view.height, 480);
  ExpectSpots(view, {{610, 465, 0xC0A080}, {120, 120, 0x20E040}, {102, 102, 0x000000},
                     {320, 220, 0xC0C0C0}, {200, 300, 0x808080}, {20, 20, 0x000000}});
}

// The pictures are drawn for the screen asked for, their sizes and the marks' places scaled from
// the 640 x 480 screen the descriptions draw on; "config" takes the screen of the configuration's
// bScreenResolution: of the options given for a new one, else of the one kept. A screen the game
// has no mode for is refused.
TEST_F(SmallDemo, DrawsThePicturesForTheScreenAsked) {
  AddView();
  const std::string cd = "cd '" + dir.Path().string() + "' &&";
  const auto size = [&](const char* file) {
    const Picture p = Read(file);
    return std::pair{p.width, p.height};
  };
  testsupport::ToolRun made = testsupport::RunTool(
      "demoroot", "datas bin --loose --demo demo --screen config bScreenResolution=2", cd);
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_NE(dir.Read("bin/config.ini").find("bScreenResolution=2\n"), std::string::npos);
  EXPECT_EQ(size("salle.jpg"), (std::pair{13, 13}));  // 8 x 8 on 640 x 480, 12.8 x 12.8 here
  EXPECT_EQ(size("vue.jpg"), (std::pair{1024, 768}));
  {
    const Picture view = Read("vue.jpg");
    ASSERT_EQ(view.width, 1024);
    // The panel at (600, 460) and the disc at (100, 100) of 640 x 480, here at 1.6 times that.
    ExpectSpots(view, {{976, 744, 0xC0A080}, {192, 192, 0x20E040}, {163, 163, 0x000000}});
  }
  // The configuration kept asks for 800 x 600.
  dir.Write("bin/config.ini", "[OPTION]\nbScreenResolution=1\n");
  made = testsupport::RunTool(
      "demoroot", "datas bin --loose --demo demo --keep-config --screen config bScreenResolution=2",
      cd);
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_EQ(size("salle.jpg"), (std::pair{10, 10}));
  EXPECT_EQ(size("vue.jpg"), (std::pair{800, 600}));
  made = testsupport::RunTool("demoroot", "datas bin --loose --demo demo --screen 640x480", cd);
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_EQ(size("salle.jpg"), (std::pair{8, 8}));
  made = testsupport::RunTool("demoroot", "datas bin --loose --demo demo --screen 1000x700", cd);
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.output, "demoroot: no art for a screen of 1000 x 700 (640 x 480, 800 x 600, "
                         "1024 x 768, 1280 x 1024)\n");
  made = testsupport::RunTool("demoroot", "datas bin --loose --demo demo --screen large", cd);
  EXPECT_NE(made.status, 0);
  EXPECT_NE(made.output.find("--screen: expected WIDTHxHEIGHT or config, not 'large'"),
            std::string::npos)
      << made.output;
}

// A fixed view drawn from a place scene is refused naming its field: a look of no direction, a
// width of angle out of range, a mark of no kind of frame or leaving the picture, a scene that
// no recipe makes.
TEST_F(SmallDemo, RefusesABadRenderedViewNamingTheField) {
  const Case cases[] = {
      {"as it is", "root.lua", nullptr, nullptr, nullptr},
      {"no direction", "root.lua", "look = {0, 0, 1}", "look = {0, 0, 0}",
       "demo/root.lua: files[6] (Jpg\\vue.jpg).look: a zero direction"},
      {"angle", "root.lua", "fov = 70", "fov = 170",
       "demo/root.lua: files[6] (Jpg\\vue.jpg).fov: expected 10 to 150 degrees"},
      {"mark of no kind", "root.lua", "kind = 'panel'", "kind = 'sign'",
       "demo/root.lua: files[6] (Jpg\\vue.jpg).marks[1].kind: unknown picture kind 'sign' (solid, "
       "panel, disc, polygon, moon, glyph)"},
      {"mark leaving the picture", "root.lua", "at = {600, 460}", "at = {621, 460}",
       "demo/root.lua: files[6] (Jpg\\vue.jpg).marks[1].at: the mark leaves the picture"},
      {"no scene", "root.lua", "scene = 'Db\\\\piece.db'", "scene = 'Db\\\\cave.db'",
       "demo/root.lua: files[6] (Jpg\\vue.jpg).scene: expected a common file of the demo made by "
       "another recipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    AddView();
    testsupport::ToolRun made = Make(c);
    if (!c.refusal) {
      EXPECT_EQ(made.status, 0) << made.output;
      continue;
    }
    EXPECT_EQ(made.status, 1) << made.output;
    EXPECT_EQ(made.output, std::string("demoroot: ") + c.refusal + "\n");
  }
}

}  // namespace
