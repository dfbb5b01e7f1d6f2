// The sample game's start as the game starts it, headless on the generated data root with its
// movie: the two logos, then the main menu screen with its pages, left for the panorama by a new
// game or quit through the message box by a recorded input sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/DemoMovieWriter.h"
#include "core/GameChild.h"
#include "core/HeadlessEngineFixture.h"
#include "display/InputState.h"
#include "display/KeyNames.h"
#include "engine/Core.h"
#include "game/DemoGameState.h"
#include "game/DemoRecording.h"
#include "game/DrawnRects.h"
#include "game/GameCore.h"
#include "game/inventory/Inventory.h"
#include "game/screens/DistributeurScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/MsgBoxScreen.h"
#include "game/stores/CombiHistory.h"
#include "game/stores/DistribCatalogue.h"
#include "game/stores/IdeogramBook.h"
#include "game/stores/Journal.h"
#include "script/ScriptManager.h"
#include "sound/SoundSystem.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"
#include "support/ToolRun.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/InputItems.h"
#include "ui/items/TxtItem.h"
#include "video/VideoItem.h"

namespace {

using namespace Vorngen;
namespace fs = std::filesystem;

class DemoMenu : public demotest::SoundDemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    ASSERT_TRUE(authoring::WriteDemoMovie(root));
  }
  CMenuInterface* Menu() const {
    return dynamic_cast<CMenuInterface*>(CCore::GetInstance()->GetCurInterface());
  }
  // Passes until the logos have played and the menu is shown; the logo files seen playing.
  std::vector<std::string> PlayLogosToTheMenu() {
    CCore* core = CCore::GetInstance();
    std::vector<std::string> logos;
    for (int pass = 0; pass < 600 && !(Menu() && Menu()->IsMenuShown()); ++pass) {
      Pass();
      if (auto* video = dynamic_cast<CVideoItem*>(core->GetVideoItem()))
        if (logos.empty() || logos.back() != video->GetFile()) logos.push_back(video->GetFile());
    }
    return logos;
  }
  // The centre of a cell of the menu in pixels of the game screen.
  static void CellCentre(const CLayoutCell& cell, int& x, int& y) {
    CCore* core = CCore::GetInstance();
    x = static_cast<int>((cell.m_x + cell.m_width / 2) * core->GetGameWidth());
    y = static_cast<int>((cell.m_y + cell.m_height / 2) * core->GetGameHeight());
  }
  void Click(const CLayoutCell& cell) {
    CellCentre(cell, InputState.mouseX, InputState.mouseY);
    Pass();
    display->SetMouseButton(0, true);
    Pass();
    Pass();
    display->SetMouseButton(0, false);
    for (int i = 0; i < 4; ++i) Pass();
  }
  // Passes until the menu screen has been opened again and is shown.
  void WaitForTheMenu() {
    for (int pass = 0; pass < 100; ++pass) {
      Pass();
      if (Menu() && Menu()->IsMenuShown() && CCore::GetInstance()->GetQueuedCommandCount() == 0)
        return;
    }
  }
  // Passes until the opening movie has played and the quay, where a new game starts, is shown.
  void WaitForTheQuay() {
    CCore* core = CCore::GetInstance();
    for (int pass = 0; pass < 300; ++pass) {
      Pass();
      const char* scene = core->GetCurSceneName();
      if (!core->GetVideoItem() && !core->IsTransitionRunning() && scene &&
          std::string(scene) == "Quai")
        break;
    }
    Pass();
  }
  // From the main menu, "Nouvelle partie" then "Jouer": the opening movie, then the quay.
  void StartANewGameToTheQuay() {
    Click(*Menu()->GetMenuCell()->FindCell("NouvellePartie"));
    WaitForTheMenu();
    Click(*Menu()->GetMenuCell()->FindCell("Jouer"));
    WaitForTheQuay();
  }
  // The engine started, its logos played to the main menu, and a new game under way on the quay.
  void StartAGame() {
    ASSERT_TRUE(CreateEngine(exe));
    PlayLogosToTheMenu();
    ASSERT_NE(Menu(), nullptr) << Log();
    StartANewGameToTheQuay();
    ASSERT_EQ(CCore::GetInstance()->GetCurInterface(), CCore::GetInstance()->GetMainInterface());
  }
  // Escape tapped during the game, then passes until the menu over the game is shown.
  void OpenTheMenuByEscape() {
    InputState.keys[KeyCodeOf(1)] = 1;
    Pass();
    InputState.keys[KeyCodeOf(1)] = 0;
    WaitForTheMenu();
  }
  const char* Puzzle() {
    return CCore::GetInstance()->GetActiveModule()
               ? CCore::GetInstance()->GetActiveModule()->GetTypeName().c_str()
               : "";
  }
};

// Both logos play one after the other, the menu comes up with its buttons and no error is
// logged; a new game goes through the avatar page to the panorama.
TEST_F(DemoMenu, LogosThenTheMenuWhoseNewGameLeadsToThePanorama) {
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  const std::vector<std::string> logos = PlayLogosToTheMenu();
  EXPECT_EQ(logos, (std::vector<std::string>{"VID\\EDT.PQZ", "VID\\ORVANE.PQZ"}));
  ASSERT_NE(Menu(), nullptr) << Log();
  ASSERT_TRUE(Menu()->IsMenuShown()) << Log();
  EXPECT_STREQ(Puzzle(), "Menus");
  EXPECT_EQ(core->GetVideoItem(), nullptr);
  EXPECT_STREQ(Menu()->OnCommand("ismenuready", ""), "1");
  // Each button is drawn over the cell that takes its clicks, the buttons lined up on the left.
  for (const char* button : {"NouvellePartie", "Charger", "Options", "Generique", "Quitter"}) {
    CLayoutCell* cell = Menu()->GetMenuCell()->FindCell(button);
    ASSERT_NE(cell, nullptr) << button;
    const int x = static_cast<int>(cell->m_x * 640 + 0.5f), y = static_cast<int>(cell->m_y * 480);
    const int w = static_cast<int>(cell->m_width * 640 + 0.5f);
    const int h = static_cast<int>(cell->m_height * 480 + 0.5f);
    EXPECT_EQ(x, 76) << button;
    EXPECT_EQ(w, 200) << button;
    EXPECT_TRUE(PixelIs(x + 4, y + 4, 0xFFD8C8A0)) << button;
    EXPECT_TRUE(PixelIs(x + w - 5, y + h - 5, 0xFFD8C8A0)) << button;
    EXPECT_FALSE(PixelIs(x - 3, y + h / 2, 0xFFD8C8A0)) << button;
  }

  Click(*Menu()->GetMenuCell()->FindCell("NouvellePartie"));
  WaitForTheMenu();
  ASSERT_NE(Menu(), nullptr);
  EXPECT_EQ(Menu()->GetPage(), 2);
  EXPECT_EQ(Menu()->GetSelectedAvatar(), 1);
  ASSERT_NE(Menu()->GetMenuCell()->FindCell("Avatar2"), nullptr);
  Click(*Menu()->GetMenuCell()->FindCell("Avatar2"));
  EXPECT_EQ(Menu()->GetSelectedAvatar(), 2);
  Click(*Menu()->GetMenuCell()->FindCell("Jouer"));
  WaitForTheQuay();
  EXPECT_EQ(core->GetActiveModule(), nullptr);
  EXPECT_EQ(core->GetCurInterface(), core->GetMainInterface());
  EXPECT_STREQ(core->GetCurSceneName(), "Quai");
  std::string avatar;
  EXPECT_TRUE(CGameCore::Get()->ReadProfileKey("Profile1", "nAvatar", avatar));
  EXPECT_EQ(avatar, "2");
  DestroyEngine();
  const std::string log = Log();
  EXPECT_NE(log.find(authoring::kDemoMenuPlayLog), std::string::npos) << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

// A recorded input sequence clicks "Quitter" and answers yes in the message box that opens over
// the menu: the game ends with status 0.
TEST_F(DemoMenu, ARecordedSequenceQuitsThroughTheMessageBox) {
  // The sequence is listed now and written once the button's place is known.
  demotest::DemoRecording::Declare(root, "Quit.rec");
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  PlayLogosToTheMenu();
  ASSERT_NE(Menu(), nullptr) << Log();
  int quitX, quitY;
  CellCentre(*Menu()->GetMenuCell()->FindCell("Quitter"), quitX, quitY);
  const int yesX = static_cast<int>((0.279296875f + 0.2109375f / 2) * core->GetGameWidth());
  const int yesY = static_cast<int>((0.5950521f + 0.07421875f / 2) * core->GetGameHeight());
  // From the top-left corner: to the button, press, release; to the box's yes, press, release.
  demotest::DemoRecording recording;
  recording.Click(quitX, quitY, 100, 200);
  recording.Click(yesX, yesY, 2000, 200);
  recording.End(2500);
  recording.Write(dir, "Quit.rec");
  InputState.mouseX = InputState.mouseY = 0;
  ASSERT_EQ(demotest::DemoRecording::Play("Quit.rec"), 0);
  bool boxSeen = false;
  {
    coretest::CExitRecorder exit;  // the program's end, recorded in place of ending the process
    for (int pass = 0; pass < 200 && exit.code() == -1; ++pass) {
      Pass();
      if (auto* box = dynamic_cast<CMsgBoxInterface*>(core->GetCurInterface())) {
        if (!boxSeen) ExpectMessageBoxShows("Quitter le phare ?", "Oui", "Non");
        boxSeen = true;
        EXPECT_STREQ(Puzzle(), "MsgBox");
        EXPECT_NE(box->GetTextCell(), nullptr);
        EXPECT_NE(box->GetThirdButtonCell(), nullptr);
      }
    }
    EXPECT_EQ(exit.code(), 0);
  }
  EXPECT_TRUE(boxSeen);
  DestroyEngine();
  const std::string log = Log();
  EXPECT_TRUE(InOrder(log, {"Menu : Quitter", "Menu : Oui", "Moteur détruit"})) << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

}  // namespace

// During a game Escape opens the menu, whose "Sauvegarder" saves the game with the picture of
// the game behind it, and whose load page shows that save's line whole and brings it back; the
// options' volume thumb is drawn on its track.
TEST_F(DemoMenu, EscapeOpensTheMenuThatSavesAndLoadsTheGame) {
  ASSERT_NO_FATAL_FAILURE(StartAGame());
  CCore* core = CCore::GetInstance();
  CGameCore* game = CGameCore::Get();
  game->GetJournal().AddNewsEntry({kNewsText, 3001, "", ""});

  OpenTheMenuByEscape();
  ASSERT_STREQ(Puzzle(), "Menus");
  ASSERT_NE(Menu()->GetMenuCell()->FindCell("Sauvegarder"), nullptr);
  Click(*Menu()->GetMenuCell()->FindCell("Sauvegarder"));
  for (int i = 0; i < 10; ++i) Pass();
  EXPECT_STREQ(Puzzle(), "");
  EXPECT_EQ(core->GetCurInterface(), core->GetMainInterface());
  const std::string save = game->GetSaveManager()->ProfileFolder() + "/Save.001";
  ASSERT_TRUE(fs::is_regular_file(save)) << Log();
  const testsupport::ToolRun dump = testsupport::RunTool("savetool", "dump '" + save + "'");
  EXPECT_EQ(dump.status, 0) << dump.output;
  for (const char* line : {"thumbnail: 280 x 208\n", ": journal, 1 entries", "  text 3001 "})
    EXPECT_NE(dump.output.find(line), std::string::npos) << line << dump.output;

  game->GetJournal().ClearJournal();
  OpenTheMenuByEscape();
  Click(*Menu()->GetMenuCell()->FindCell("Charger"));
  WaitForTheMenu();
  ASSERT_EQ(Menu()->GetPage(), 4);
  ASSERT_EQ(game->GetScriptManager().DoString("SetLstPos(\"LST_Liste\", 0)"), 0);
  Pass();
  // The save's line shows whole on its selection: its text clear of the selection's border.
  auto* list = dynamic_cast<CListBoxItem*>(Menu()->GetMenuCell()->FindCell("Liste")->GetItem());
  ASSERT_NE(list, nullptr);
  auto* selection = dynamic_cast<CSprItem*>(list->GetSelectionSprite());
  ASSERT_NE(selection, nullptr);
  const drawn::Rect line = drawn::Drawn(*selection);
  drawn::Rect text{line.right, line.bottom, line.left, line.top};
  for (int y = line.top; y < line.bottom; ++y)
    for (int x = line.left; x < line.right; ++x)
      if (PixelIs(x, y, 0xFFC4544B))  // the selected line's colour
        text = {std::min(text.left, x), std::min(text.top, y), std::max(text.right, x + 1),
                std::max(text.bottom, y + 1)};
  EXPECT_GT(text.right - text.left, 60) << text;
  EXPECT_TRUE(text.Inside(line.Around(-2))) << text << " in the border of " << line;
  Click(*Menu()->GetMenuCell()->FindCell("ChargerPartie"));
  for (int i = 0; i < 10; ++i) Pass();
  EXPECT_STREQ(Puzzle(), "");
  // The options' volume thumb, at full volume, lies on its track and inside the screen.
  OpenTheMenuByEscape();
  Click(*Menu()->GetMenuCell()->FindCell("Options"));
  WaitForTheMenu();
  CLayoutCell* thumb = Menu()->GetMenuCell()->FindCell("VolumeBT");
  CLayoutCell* track = Menu()->GetMenuCell()->FindCell("PisteVolume");
  ASSERT_NE(thumb, nullptr);
  ASSERT_NE(track, nullptr);
  const drawn::Rect knob = drawn::Drawn(*thumb), rail = drawn::Drawn(*track);
  EXPECT_TRUE(knob.Inside(drawn::kScreen)) << knob;
  EXPECT_TRUE(knob.Inside({rail.left, knob.top, rail.right, knob.bottom})) << knob << rail;
  EXPECT_TRUE(knob.Overlaps(rail)) << knob << rail;
  ASSERT_EQ(game->GetJournal().Entries().size(), 1u) << Log();
  EXPECT_EQ(game->GetJournal().Entries()[0].id, 3001);
  DestroyEngine();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

// "Nouvelle partie" from the menu opened by Escape during a game starts a game with nothing of
// the one left: the money the player had at first, an empty inventory, journal and combination
// history, the rope back in the quay's machine.
TEST_F(DemoMenu, ANewGameFromTheMenuOfAGameKeepsNothingOfIt) {
  ASSERT_NO_FATAL_FAILURE(StartAGame());
  CCore* core = CCore::GetInstance();
  CGameCore* game = CGameCore::Get();
  ASSERT_EQ(game->GetDistribCatalogue().GetDistribObjectStock("Corde"), 1);
  // What the game under way has come to: the rope bought with 30 of the 50 coins, news in the
  // journal, a combination made.
  ASSERT_EQ(game->GetScriptManager().DoString("nArgent = 20"), 0);
  game->GetDistribCatalogue().SetDistribObjectStock("Corde", 0);
  ASSERT_NE(AddObjectToCaph("Corde", -1), nullptr);
  ASSERT_TRUE(IsObjectOwned("Corde", true));
  game->GetJournal().AddNewsEntry({kNewsText, 3001, "", ""});
  CCombi combi;
  combi.operands = {{{"Sangle"}}, {{"Sangle"}}};
  combi.results = {{{"SangleDouble"}}};
  ASSERT_TRUE(game->GetCombiHistory().AddCombiHistoryEntry(combi));

  OpenTheMenuByEscape();
  ASSERT_STREQ(Puzzle(), "Menus");
  Click(*Menu()->GetMenuCell()->FindCell("NouvellePartie"));
  WaitForTheMenu();
  ASSERT_EQ(Menu()->GetPage(), 2);
  Click(*Menu()->GetMenuCell()->FindCell("Jouer"));
  WaitForTheQuay();
  EXPECT_STREQ(core->GetCurSceneName(), "Quai");
  EXPECT_EQ(core->GetCurInterface(), core->GetMainInterface());
  EXPECT_FALSE(IsObjectOwned("Corde", true));
  EXPECT_TRUE(game->GetJournal().Entries().empty());
  EXPECT_TRUE(game->GetCombiHistory().Records().empty());
  EXPECT_EQ(game->GetDistribCatalogue().GetDistribObjectStock("Corde"), 1);
  // The machine counts the player's money from the start again.
  ASSERT_EQ(game->GetScriptManager().DoString("StartPuzzle(\"Distributeur\")"), 0);
  for (int i = 0; i < 5; ++i) Pass();
  auto* machine = dynamic_cast<CDistributeurInterface*>(core->GetCurInterface());
  ASSERT_NE(machine, nullptr) << Log();
  EXPECT_EQ(machine->GetMoney(), 50);
  DestroyEngine();
  const std::string log = Log();
  EXPECT_EQ(log.find("nouvelle partie impossible"), std::string::npos) << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

// A save that cannot be written and a save that cannot be read, from the menu of a game: the menu
// stays and a message box over it tells the player, until its button closes it.
TEST_F(DemoMenu, AFailedSaveOrLoadFromTheMenuIsToldToThePlayer) {
  ASSERT_NO_FATAL_FAILURE(StartAGame());
  CCore* core = CCore::GetInstance();
  CGameCore* game = CGameCore::Get();
  // The message shown, then the menu back once the box's button is clicked.
  auto told = [&](const char* text) {
    for (int i = 0; i < 10 && std::string(Puzzle()) != "MsgBox"; ++i) Pass();
    ASSERT_STREQ(Puzzle(), "MsgBox") << Log();
    auto* box = dynamic_cast<CMsgBoxInterface*>(core->GetCurInterface());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetTextCell(), nullptr);
    auto* shown = dynamic_cast<CTxtItem*>(box->GetTextCell()->GetItem());
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->GetText(), text);
    EXPECT_EQ(box->GetThirdButtonCell(), nullptr);
    ASSERT_NE(box->GetFirstButtonCell(), nullptr);
    Click(*box->GetFirstButtonCell());
    for (int i = 0; i < 10 && std::string(Puzzle()) != "Menus"; ++i) Pass();
    EXPECT_STREQ(Puzzle(), "Menus");
    ASSERT_NE(Menu(), nullptr);
    EXPECT_TRUE(Menu()->IsMenuShown());
  };

  OpenTheMenuByEscape();
  Click(*Menu()->GetMenuCell()->FindCell("Sauvegarder"));
  for (int i = 0; i < 10; ++i) Pass();
  const std::string folder = game->GetSaveManager()->ProfileFolder();
  ASSERT_TRUE(fs::is_regular_file(folder + "/Save.001")) << Log();
  // The next save cannot be written: a file stands where the profile's folder was.
  fs::rename(folder, folder + ".away");
  std::ofstream(folder) << "not a folder";
  OpenTheMenuByEscape();
  Click(*Menu()->GetMenuCell()->FindCell("Sauvegarder"));
  told("La partie n'a pas pu \xEAtre sauvegard\xE9" "e.");
  EXPECT_EQ(Menu()->GetPage(), 1);
  fs::remove(folder);
  fs::rename(folder + ".away", folder);

  // The first save cut short: its header lists it, its records do not read.
  fs::resize_file(folder + "/Save.001", fs::file_size(folder + "/Save.001") - 6);
  Click(*Menu()->GetMenuCell()->FindCell("Charger"));
  WaitForTheMenu();
  ASSERT_EQ(Menu()->GetPage(), 4);
  ASSERT_EQ(game->GetScriptManager().DoString("SetLstPos(\"LST_Liste\", 0)"), 0);
  Click(*Menu()->GetMenuCell()->FindCell("ChargerPartie"));
  told("Cette partie n'a pas pu \xEAtre charg\xE9" "e : sa sauvegarde est illisible.");
  EXPECT_EQ(Menu()->GetPage(), 4);
  DestroyEngine();
  const std::string log = Log();
  EXPECT_TRUE(
      InOrder(log, {"Menu : partie sauvegardee 1", "Menu : message 31", "Menu : message 32"}))
      << log;
  EXPECT_EQ(log.find("Menu : Oui"), std::string::npos) << log;
}

namespace {

// Saves of the sample game made from the menu Escape opens and loaded from the main menu of a
// new game process, each process a child of its own.
class DemoSaves : public DemoMenu {
 protected:
  std::string StateFile() const { return (dir.Path() / "saved-state.txt").string(); }
  std::string SaveFile(int slot) const {
    char name[16];
    std::snprintf(name, sizeof name, "Save.%03d", slot);
    return (dir.Path() / "Users" / "Profile1" / name).string();
  }
  // Passes until the scene is shown and answers the mouse, no screen over it.
  void WaitForScene(const std::string& name) {
    CCore* core = CCore::GetInstance();
    for (int pass = 0; pass < 300; ++pass) {
      const char* scene = core->GetCurSceneName();
      if (scene && scene == name && !core->GetVideoItem() && !core->IsTransitionRunning() &&
          !core->GetActiveModule() && core->GetCurInterface() == core->GetMainInterface())
        break;
      Pass();
    }
    for (int i = 0; i < 5; ++i) Pass();
    ASSERT_STREQ(core->GetCurSceneName(), name.c_str()) << Log();
    ASSERT_EQ(core->GetCurInterface(), core->GetMainInterface()) << Puzzle();
  }
  // A new game taken to the scene with the story as the script sets it, the view turned by the
  // mouse at the screen's right edge when asked, then saved from the menu; what the game then
  // was is written to the state file.
  void SaveIn(const std::string& scene, const std::string& story, bool turn) {
    ASSERT_NO_FATAL_FAILURE(StartAGame());
    CGameCore* game = CGameCore::Get();
    ASSERT_EQ(game->GetScriptManager().DoString(story.c_str()), 0) << story;
    // The counters show the story's money and QI, as in a game that came to it.
    ASSERT_EQ(game->GetScriptManager().DoString(
                  "SendCommandInterface(\"SetArgent\", \"\" .. (nArgent or 0)) "
                  "SendCommandInterface(\"SetQI\", \"\" .. (nQI or 0))"),
              0);
    // The rope bought from the machine, a sign learnt, a note in the journal.
    ASSERT_NE(AddObjectToCaph("Corde", -1), nullptr);
    game->GetDistribCatalogue().SetDistribObjectStock("Corde", 0);
    ASSERT_TRUE(game->GetIdeogramBook().LearnIdeogram(13));
    game->GetJournal().AddNewsEntry({kNewsText, 3001, "", ""});
    const std::string go = "SetStateLevel(\"Demo\", \"Phare\", \"" + scene + "\", \"\")";
    ASSERT_EQ(game->GetScriptManager().DoString(go.c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(WaitForScene(scene));
    if (turn) {
      InputState.mouseX = 636;
      for (int i = 0; i < 15; ++i) Pass();
      InputState.mouseX = 320;
      for (int i = 0; i < 10; ++i) Pass();
    }
    OpenTheMenuByEscape();
    ASSERT_STREQ(Puzzle(), "Menus");
    Click(*Menu()->GetMenuCell()->FindCell("Sauvegarder"));
    ASSERT_NO_FATAL_FAILURE(WaitForScene(scene));
    ASSERT_TRUE(fs::is_regular_file(SaveFile(1))) << Log();
    demotest::WriteText(StateFile(), demotest::GameState());
    EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
  }
  // A new game process, up to its main menu.
  void StartTheGame() {
    ASSERT_TRUE(CreateEngine(exe));
    PlayLogosToTheMenu();
    ASSERT_NE(Menu(), nullptr) << Log();
  }
  // The main menu's load page (opened unless it is shown), the save of that slot chosen in its
  // list and loaded.
  void Load(int slot) {
    ASSERT_NE(Menu(), nullptr);
    if (Menu()->GetPage() != 4) {
      ASSERT_NE(Menu()->GetMenuCell()->FindCell("Charger"), nullptr);
      Click(*Menu()->GetMenuCell()->FindCell("Charger"));
      WaitForTheMenu();
    }
    ASSERT_EQ(Menu()->GetPage(), 4);
    const std::string choose = "SetLstPos(\"LST_Liste\", " + std::to_string(slot - 1) + ")";
    ASSERT_EQ(CGameCore::Get()->GetScriptManager().DoString(choose.c_str()), 0);
    Click(*Menu()->GetMenuCell()->FindCell("ChargerPartie"));
  }
};

// A save taken in each of several places, the story as it stands there, loads in a new process
// in the same place, looking the same way, with the same story, journal, inventory and counters.
TEST_F(DemoSaves, ASaveLoadedInANewProcessIsTheSameGameInTheSamePlace) {
  struct Case {
    const char* scene;
    const char* story;
    bool turn;  // a panorama, its view turned before the save
  } cases[] = {
      {"Entree", "bPorteNezOuverte = 1", false},
      {"Cave", "bPorteNezOuverte = 1 nCarburant = 1 nArgent = 20", false},
      {"Quai", "nArgent = 20", true},
      {"Salle", "bPorteNezOuverte = 1 nCarburant = 1 bCoquillagePris = 1 bPrisCoffre = 1", false},
      {"Lanterne",
       "bPorteNezOuverte = 1 nCarburant = 1 nArgent = 62 nQI = 35 bStationAppelee = 1 "
       "gEnqueteNouvel = 7 bLampeAllumee = 1",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    fs::remove_all(dir.Path() / "Users");
    const auto save = [&] { SaveIn(c.scene, c.story, c.turn); };
    ASSERT_TRUE(demotest::InAProcessOfItsOwn(save));
    const std::string saved = demotest::ReadText(StateFile());
    ASSERT_EQ(saved.rfind("scene " + std::string(c.scene) + "\n", 0), 0u) << saved;
    if (c.turn) {
      EXPECT_EQ(saved.find("CurViewQuaternion3 1.000"), std::string::npos) << saved;
    }
    const auto load = [&] {
      ASSERT_NO_FATAL_FAILURE(StartTheGame());
      EXPECT_NE(demotest::GameState(), saved);
      ASSERT_NO_FATAL_FAILURE(Load(1));
      ASSERT_NO_FATAL_FAILURE(WaitForScene(c.scene));
      EXPECT_EQ(demotest::GameState(), saved);
      EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
    };
    ASSERT_TRUE(demotest::InAProcessOfItsOwn(load));
  }
}

// A copy of the save with one part damaged is refused with a logged error and a message to the
// player, and changes nothing: the game is as it was, and the undamaged save still loads.
TEST_F(DemoSaves, ADamagedSaveIsRefusedAndChangesNothing) {
  const auto save = [&] {
    SaveIn("Entree",
           "bPorteNezOuverte = 1 nCarburant = 1 nArgent = 20 "
           "bCoquillageCree = 1 AddInventoryItem(\"Coquillage\")",
           false);
  };
  ASSERT_TRUE(demotest::InAProcessOfItsOwn(save));
  const std::string saved = demotest::ReadText(StateFile());
  const std::string good = demotest::ReadText(SaveFile(1));
  // The save as savetool shows it: where the player stands, the HUD's object list, the story's
  // block and the game's sections.
  const testsupport::ToolRun dump = testsupport::RunTool("savetool", "dump '" + SaveFile(1) + "'");
  EXPECT_EQ(dump.status, 0) << dump.output;
  for (const char* line :
       {": string CurLevelFile = \"Lvl\\\\Demo.lvl\"\n", ": string CurScene = \"Entree\"\n",
        ": number CurViewFOV = ", ": inventory Coquillage\n", ": script block, ",
        "  text \"bPorteNezOuverte\"\n  number 1\n", "  text \"nArgent\"\n  number 20\n",
        ": journal, ", "  text 3001 ", ": inventory, tab ", "  obtained: \"Corde\"",
        ": interface states\n", "  catalogue \"Corde\": stock 0\n"})
    EXPECT_NE(dump.output.find(line), std::string::npos) << line << "\n" << dump.output;
  // Where the bytes after a piece of the file start.
  auto after = [&](const std::string& piece) {
    const size_t at = good.find(piece);
    EXPECT_NE(at, std::string::npos) << "no such piece in the save";
    return at == std::string::npos ? good.size() : at + piece.size();
  };
  auto int32 = [](int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
  // The journal's section: its type byte, its entry count, then the first entry, the text 3001
  // the game was given first.
  const size_t firstEntry = good.find(int32(0) + int32(3001));
  ASSERT_NE(firstEntry, std::string::npos);
  ASSERT_GE(firstEntry, 5u);
  ASSERT_EQ(good[firstEntry - 5], '\x06');
  struct Damage {
    const char* what;
    size_t at;          // where the damaged bytes go
    std::string bytes;  // what they become
  } damages[] = {
      // The story's script block: its table holds more fields than a save has (1.07e9).
      {"the story's block", after("Histoire") + 2, std::string("\x00\x00\x80\x4e", 4)},
      // The scene the player stands in: a name longer than the file.
      {"the scene's record", after("CurScene"), int32(0x7FFFFFF0)},
      // The journal: more entries than the file holds.
      {"the journal's section", firstEntry - 4, int32(0x00FFFFFF)},
  };
  ASSERT_EQ(good.substr(after("Histoire"), 2), "tn");
  int slot = 2;
  for (const Damage& damage : damages) {
    std::string bad = good;
    bad.replace(damage.at, damage.bytes.size(), damage.bytes);
    demotest::WriteText(SaveFile(slot++), bad);
  }
  const auto load = [&] {
    ASSERT_NO_FATAL_FAILURE(StartTheGame());
    CCore* core = CCore::GetInstance();
    const std::string before = demotest::GameState();
    for (int s = 2; s < slot; ++s) {
      SCOPED_TRACE(damages[s - 2].what);
      const size_t logged = Log().size();
      ASSERT_NO_FATAL_FAILURE(Load(s));
      for (int i = 0; i < 10 && std::string(Puzzle()) != "MsgBox"; ++i) Pass();
      ASSERT_STREQ(Puzzle(), "MsgBox") << Log();
      EXPECT_NE(Log().find("Erreur", logged), std::string::npos) << Log().substr(logged);
      auto* box = dynamic_cast<CMsgBoxInterface*>(core->GetCurInterface());
      ASSERT_TRUE(box && box->GetFirstButtonCell());
      Click(*box->GetFirstButtonCell());
      for (int i = 0; i < 10; ++i) Pass();
      EXPECT_EQ(demotest::GameState(), before);
    }
    ASSERT_NO_FATAL_FAILURE(Load(1));
    ASSERT_NO_FATAL_FAILURE(WaitForScene("Entree"));
    EXPECT_EQ(demotest::GameState(), saved);
  };
  ASSERT_TRUE(demotest::InAProcessOfItsOwn(load));
}

// The options page holds the profile's options and applies each one as it is chosen: the
// display made again at the next frame at the resolution, in the colours and on the path chosen,
// the volume the thumb is dragged to; a new start of the game runs with the options the profile
// kept.
TEST_F(DemoMenu, TheOptionsPageAppliesAndKeepsWhatThePlayerChooses) {
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  CGameCore* game = CGameCore::Get();
  PlayLogosToTheMenu();
  ASSERT_NE(Menu(), nullptr) << Log();
  Click(*Menu()->GetMenuCell()->FindCell("Options"));
  WaitForTheMenu();
  ASSERT_EQ(Menu()->GetPage(), 3) << Log();
  const auto profile = [&](const char* key) {
    std::string value;
    game->ReadProfileKey(game->GetProfileName(), key, value);
    return value;
  };
  const auto option = [&](const char* key) {
    std::string value;
    core->GetOption(key, value);
    return value;
  };
  const auto shown = [&](const char* name) -> std::string {
    CLayoutCell* cell = Menu()->GetMenuCell()->FindCell(name);
    auto* text = cell ? dynamic_cast<CTxtItem*>(cell->GetItem()) : nullptr;
    return text && text->GetText() ? text->GetText() : "(none)";
  };
  const auto choose = [&](const char* button) {
    CLayoutCell* cell = Menu()->GetMenuCell()->FindCell(button);
    ASSERT_NE(cell, nullptr) << button;
    Click(*cell);
    WaitForTheMenu();
  };
  EXPECT_EQ(shown("EtatResolution"), "640x480");
  EXPECT_EQ(shown("EtatCouleurs32"), "Oui");  // the window's own depth, as the engine found it
  EXPECT_EQ(shown("EtatMateriel"), "Non");
  EXPECT_EQ(shown("EtatSousTitres"), "Oui");
  EXPECT_EQ(shown("EtatVitesse"), "2");

  // The resolution goes through the four sizes, each applied to the screen.
  struct Size {
    const char* code;
    int width, height;
    const char* text;
  };
  for (const Size& size : {Size{"1", 800, 600, "800x600"}, Size{"2", 1024, 768, "1024x768"},
                           Size{"3", 1280, 1024, "1280x1024"}, Size{"0", 640, 480, "640x480"},
                           Size{"1", 800, 600, "800x600"}, Size{"2", 1024, 768, "1024x768"}}) {
    choose("Resolution");
    EXPECT_EQ(profile("nResolution"), size.code);
    EXPECT_EQ(option("bScreenResolution"), size.code);
    EXPECT_EQ(core->GetGameWidth(), size.width) << size.text;
    EXPECT_EQ(core->GetGameHeight(), size.height) << size.text;
    EXPECT_EQ(shown("EtatResolution"), size.text);
  }
  // 32-bit colour off and on again: the profile's option and the sprites'; a window keeps the
  // depth of the desktop, 32 bits here, and says so in the engine's option.
  for (const char* flag : {"0", "1"}) {
    choose("Couleurs32");
    EXPECT_EQ(profile("bUse32"), flag);
    EXPECT_EQ(option("bUse32BitsSprites"), flag);
    EXPECT_EQ(option("bUse32BitsScreen"), "1");
    EXPECT_EQ(BackBufferSurface.BytesPerPixel(), 4);
    EXPECT_EQ(shown("EtatCouleurs32"), *flag == '1' ? "Oui" : "Non");
    EXPECT_EQ(core->GetGameWidth(), 1024);
  }
  // The hardware path on and off again (the display is made again on it where the machine
  // has a device for it, in software otherwise).
  for (const char* flag : {"1", "0"}) {
    choose("Materiel");
    EXPECT_EQ(profile("bUseHardware"), flag);
    EXPECT_EQ(option("bUseHardware"), flag);
    EXPECT_EQ(shown("EtatMateriel"), *flag == '1' ? "Oui" : "Non");
    EXPECT_EQ(core->GetGameWidth(), 1024);
  }
  // Subtitles off, the view one speed faster.
  choose("SousTitres");
  EXPECT_EQ(profile("bSubtitle"), "0");
  EXPECT_EQ(shown("EtatSousTitres"), "Non");
  choose("Vitesse");
  EXPECT_EQ(profile("nWarpSpeed"), "3");
  EXPECT_EQ(shown("EtatVitesse"), "3");

  // The volume's thumb dragged to the middle of its run, 420 to 620 pixels of the screen: half
  // the volume, kept by the profile.
  CLayoutCell* thumb = Menu()->GetMenuCell()->FindCell("VolumeBT");
  ASSERT_NE(thumb, nullptr);
  CellCentre(*thumb, InputState.mouseX, InputState.mouseY);
  Pass();
  display->SetMouseButton(0, true);
  Pass();
  InputState.mouseX = 520;
  for (int i = 0; i < 4; ++i) Pass();
  display->SetMouseButton(0, false);
  for (int i = 0; i < 4; ++i) Pass();
  EXPECT_EQ(profile("nVolume"), "50");
  float volume = 0.0f;
  EXPECT_TRUE(GetWaveOutVolume(volume));
  EXPECT_NEAR(volume, 0.5f, 0.01f);
  EXPECT_NEAR(thumb->m_x * 1024, 520.0f, 1.0f);

  // Started again, the game takes the profile's options.
  DestroyEngine();
  SetWaveOutVolume(1.0f);
  ASSERT_TRUE(CreateEngine(exe));
  core = CCore::GetInstance();
  for (int i = 0; i < 4; ++i) Pass();
  EXPECT_EQ(core->GetGameWidth(), 1024);
  EXPECT_EQ(core->GetGameHeight(), 768);
  EXPECT_EQ(BackBufferSurface.BytesPerPixel(), 4);
  ASSERT_TRUE(GetWaveOutVolume(volume));
  EXPECT_NEAR(volume, 0.5f, 0.01f);
  DestroyEngine();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

}  // namespace
