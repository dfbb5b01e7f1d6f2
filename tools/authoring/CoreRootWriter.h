// Minimal data root and engine configuration on which the engine core starts: the install list,
// the main string file and "config.ini" beside the executable; sample files for the tools.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "authoring/SpriteWriter.h"

namespace authoring {

// The sample game's sources in the source tree: root.lua (the data root: its install list and the
// descriptions that make each file), the descriptions of the level and 3D scenes in lvl/, of the
// pictures, sprites and cursors in gfx/ (glyphs in gfx/glyphs/), of the sounds and music in snd/
// and of the movie in mov/, the scripts in scp/, each under the name it has in the root's "Scp"
// folder, and the string tables in txt/, one per language.
std::string DemoSourceFolder();

// The main string file the game names, as the file manager finds it, and its text sources in the
// demo folder (the lines strtool builds): French, the default, in the common folders; English in
// the folders of the languages "UK" and "US" (the loose root's paths; the shipped root holds them
// in those languages' archives).
constexpr const char* kMainStringFile = "Txt\\QZ8.bin";
constexpr const char* kMainStringSource = "txt/QZ8.fr.txt";
constexpr const char* kEnglishStringSource = "txt/QZ8.en.txt";
constexpr const char* kEnglishStringFiles[] = {"LOC/UK/CMN/Txt/QZ8.bin", "LOC/US/CMN/Txt/QZ8.bin"};
// The main script the script manager runs at creation.
constexpr const char* kMainScriptFile = "Scp\\Global.scp";
// Every script of the demo, the main one first, each copied from the demo folder's scp/.
constexpr const char* kDemoScripts[] = {kMainScriptFile,
                                        "Scp\\Salle.scp",
                                        "Scp\\Escalier.scp",
                                        "Scp\\Lanterne.scp",
                                        "Scp\\Interface.scp",
                                        "Scp\\BUILDMENU.scp",
                                        "Scp\\BuildMain.scp",
                                        "Scp\\MainPage.scp",
                                        "Scp\\Quai.scp",
                                        "Scp\\Entree.scp",
                                        "Scp\\Cave.scp",
                                        "Scp\\Radio.scp",
                                        "Scp\\Interface\\Menus.scp",
                                        "Scp\\Interface\\MenusInterface2.scp",
                                        "Scp\\Interface\\MsgBox.scp",
                                        "Scp\\Interface\\MsgboxInterface.scp",
                                        "Scp\\Interface\\Enquete.scp",
                                        "Scp\\Interface\\EnqueteInterface.scp",
                                        "Scp\\Interface\\CombiHistory.scp",
                                        "Scp\\Interface\\CombiHistoryInterface.scp",
                                        "Scp\\Interface\\Credits.scp",
                                        "Scp\\Interface\\CreditsInterface.scp",
                                        "Scp\\Puzzles\\QZ8Zoomer.scp",
                                        "Scp\\Puzzles\\QZ8ZoomerInterface.scp",
                                        "Scp\\Capsule\\ZoomPapierBrule.scp",
                                        "Scp\\Capsule\\ZoomLettreDechiree.scp",
                                        "Scp\\SalleLabo\\ZoomLivresFormules.scp",
                                        "Scp\\Puzzles\\LongueVue.scp",
                                        "Scp\\Puzzles\\LongueVueInterface.scp",
                                        "Scp\\Puzzles\\PorteNez.scp",
                                        "Scp\\Puzzles\\PorteNezInterface.scp",
                                        "Scp\\Capsule\\ZoomLettreChapeau.scp"};
// The names below are those the descriptions of the demo folder give; the tests check what the
// game shows against them.
// The demo's level, which the main script loads and makes current: level "Demo", decor "Phare",
// two sprite scenes "Salle" and "Escalier" over fixed views, joined by zones, and the panorama
// scene "Lanterne", current at start, over the authoring test cube, with an animated panorama
// sprite "Mouette" (a bird crossing every face) and a screen sprite "Lampe" (a flickering lamp
// at the screen's top left).
// The panorama scene "Quai", the quay, over the same cube reached by the window of "Salle" (its
// zone "Retour" leads back), holds the shooter: two buoys, the targets, still in front of the
// camera at their decor frames "t1b" and "t2b" (half a unit square), a bullet "Balle" whose
// animation "Tir" flies it along its key track ("Db\b1bphare.db") straight ahead through the first
// buoy, and the screen sprite "Explosion", hidden until its animation of that name plays over a
// buoy hit. Its script logs kDemoBulletHitLog and kDemoTargetHitLog for the hit.
constexpr const char* kDemoBulletFile = "Spr\\b1_balle.spw";
constexpr const char* kDemoBulletTrackFile = "Db\\b1bphare.db";
constexpr const char* kDemoTargetFiles[] = {"Spr\\t1_bouee.spw", "Spr\\t2_bouee.spw"};
constexpr const char* kDemoExplosionFile = "Spr\\explosion.spr";
constexpr const char* kDemoBulletHitLog = "Tir : balle b1b touche\n";
constexpr const char* kDemoTargetHitLog = "Tir : cible Bouee1 touchee\n";
constexpr const char* kDemoLevelFile = "Lvl\\Demo.lvl";
constexpr const char* kDemoPanoramaFile = "Pan\\lanterne.jp6";
constexpr int kDemoPanoramaSize = 256;
constexpr const char* kDemoBirdFile = "Spr\\mouette.spw";
constexpr const char* kDemoLampFile = "Spr\\lampe.spr";
// The lamp's frames: kDemoLampSide pixels square at (kDemoLampAt, kDemoLampAt), opaque.
constexpr int kDemoLampAt = 16;
constexpr int kDemoLampSide = 24;
// The panorama scene's ambience and the music the game plays from the start (Ogg Vorbis).
constexpr const char* kDemoAmbienceFile = "Snd\\mer.ogg";
constexpr const char* kDemoMusicFile = "Music\\Theme.ogg";
// The decor's wind, named "Snd\vent.wav" in the level and found as its Ogg fallback, and the
// first room's clock.
constexpr const char* kDemoWindFile = "Ogg\\vent.ogg";
constexpr const char* kDemoClockFile = "Snd\\horloge.wav";

// The game's menu, which the core builds at start from "scp\BUILDMENU.scp": its page "Main" over
// a full-screen picture holds the button "Jouer" (its handler logs kDemoMenuPlayLog and leaves the
// menu for the panorama), the list box "Lieux" of the places MAINPAGE.Places names (in
// MainPage.scp), which takes the keys, and the text "Choix" that shows the line chosen in it
// ("Choix : " and the line). The main script's ShowMenu() shows that page; the main interface
// calls it when the start-up movie ends, the menu at once when the root has no movie.
constexpr const char* kDemoMenuScript = "Scp\\BUILDMENU.scp";
constexpr const char* kDemoMenuPicture = "Jpg\\menu.jpg";
constexpr const char* kDemoMenuPlayLog = "Menu : Jouer\n";
// The button's sprite, its label beside it: its frames (normal, under the mouse, disabled,
// pressed) of this size and colour.
constexpr const char* kDemoButtonFile = "Spr\\bouton.spr";
constexpr int kDemoButtonWidth = 32, kDemoButtonHeight = 32;
constexpr uint32_t kDemoButtonColors[] = {0xFF806040u, 0xFFC09050u, 0xFF606060u, 0xFF503010u};
// The message box's picture and its two button sprites, as the game configures the box.
constexpr const char* kDemoBoxFile = "Spr\\I_popup_H.SPR";
constexpr const char* kDemoBoxButtonFiles[] = {"Spr\\I_popup_H_boutonG.SPR",
                                               "Spr\\I_popup_H_boutonD.SPR"};

// The demo's cursors, which the main script puts in their slots at start: the arrow of slot 8,
// the default one (fixed views, interface cells and the panorama's middle select it), the hand
// of slot 9 (zones), an arrow towards each of the panorama's edge regions in slots 0 to 7
// (top-left, top, top-right, right, bottom-right, bottom, bottom-left, left), and the arrow of
// slot 14, the menu's (and the disc prompt's); Global.scp names the same files. Each is one frame:
// a black outline around a fill of its kind's colour, transparent around; its hot spot, the point
// of the arrow or the finger, is at the mouse.
struct DemoCursor {
  int slot;
  const char* file;
};
constexpr DemoCursor kDemoCursors[] = {
    {0, "Spr\\C_Tourne_NO.spr"}, {1, "Spr\\C_Tourne_N.spr"},  {2, "Spr\\C_Tourne_NE.spr"},
    {3, "Spr\\C_Tourne_E.spr"},  {4, "Spr\\C_Tourne_SE.spr"}, {5, "Spr\\C_Tourne_S.spr"},
    {6, "Spr\\C_Tourne_SO.spr"}, {7, "Spr\\C_Tourne_O.spr"},  {8, "Spr\\C_Fleche.spr"},
    {9, "Spr\\C_Main.spr"},      {14, "Spr\\C_Menu.spr"}};
// A slot's cursor frame as the demo folder's description makes it, its offset the hot spot's
// place negated; no pixels for a slot the demo leaves empty (or a description that fails).
SprFrameFixture DemoCursorFrame(int slot, const std::string& demoFolder = DemoSourceFolder());

// How the data root holds the game's files: as the game ships them, in big-file archives, or as
// loose files, the developer's root.
enum class DemoRootLayout { Shipped, Loose };

// The folder below the root of the shipped root's archives (those of the first disc, installed
// on the hard disk), and the patch archive of each language the root holds files of.
constexpr const char* kDemoArchiveFolder = "cd1";
constexpr const char* kDemoPatchArchive = "patch.bf";

// Writes below root (folders created) the data root the demo folder describes: the install list
// CMN\CMN\INS\Install.ins and each file it lists, made by its recipe (the scripts copied, the
// string files built from their text, the level, scenes, pictures, sprites, cursors and sounds
// generated), with the variants of languages and qualities and the patch. Shipped: the files in
// LZSS-compressed big-file archives below kDemoArchiveFolder, one for the common files and one
// for each variant, named from the file manager's tables ("cmn_cmn.bf", "loc_UK_cmn.bf",
// "cmn_hig.bf"), and the patch's files in LOC\<language>\patch.bf, which the install list gives
// them from. Loose: each file below the folders the file manager looks in (CMN\CMN\...,
// LOC\UK\CMN\..., CMN\HIG\...), the patch's over the file it replaces. Fails naming a source
// file that is missing, unreadable or, for the strings, malformed (with its line), or the
// description and field that is wrong.
// The pictures and screen sprites are drawn for the screen given (640 x 480, 800 x 600 or
// 1024 x 768, and 1280 x 1024 stretched from 4:3); another is refused.
struct DemoScreen {
  int width = 640, height = 480;
};
bool WriteCoreDataRoot(const std::string& root, std::string* error = nullptr,
                       const std::string& demoFolder = DemoSourceFolder(),
                       DemoRootLayout layout = DemoRootLayout::Shipped, DemoScreen screen = {});

// The screen of a bScreenResolution value, as the engine reads it: 1 800 x 600, 2 1024 x 768,
// 3 1280 x 1024, anything else 640 x 480.
DemoScreen DemoScreenOfResolution(const std::string& value);

// Writes exeFolder/config.ini: [INSTALL] PATH = installPath, then each [OPTION] key = value.
bool WriteEngineConfig(const std::string& exeFolder, const std::string& installPath,
                       const std::map<std::string, std::string>& options,
                       std::string* error = nullptr);

// Writes into folder (created) a file of each kind the inspection tools read and the data root
// does not hold yet: "scene.db", a small ".db" scene with one record of every kind (dbtool), and
// "Save.001", a save with a 280 x 208 thumbnail and one record of each script type (savetool).
bool WriteToolSamples(const std::string& folder, std::string* error = nullptr);

}  // namespace authoring
