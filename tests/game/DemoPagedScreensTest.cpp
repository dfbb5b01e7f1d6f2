// The sample game played headless by recorded input sequences: the credits from the main menu,
// then in the radio room the investigation board (a clue looked at) and the combination history
// (its pages turned), then the credits at the end with the score; the game ends with status 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/GameChild.h"
#include "core/HeadlessEngineFixture.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/DemoRecording.h"
#include "game/GameCore.h"
#include "game/screens/CombiHistoryScreen.h"
#include "game/screens/CreditsScreen.h"
#include "game/screens/EnqueteScreen.h"
#include "game/screens/MenuScreen.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/TxtItem.h"

namespace {

using namespace Vorngen;

using demotest::Point;

class DemoPagedScreens : public demotest::DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    for (const char* name : {"Menu", "Radio", "Fin"})
      demotest::DemoRecording::Declare(root, std::string(name) + ".rec");
  }
  // Writes a sequence that, from the top left corner, clicks each point in turn (the button
  // pressed 200 ms after the move and released 200 ms later), one click every `gap` ms after
  // `start`, and plays it; it ends 200 ms after the last release.
  void PlayClicks(const char* name, const std::vector<Point>& points, uint32_t start,
                  uint32_t gap) {
    demotest::DemoRecording recording;
    recording.Clicks(points, start, gap, 200);
    recording.Write(dir, std::string(name) + ".rec");
    InputState.mouseX = InputState.mouseY = 0;
    ASSERT_EQ(demotest::DemoRecording::Play(std::string(name) + ".rec"), 0);
  }
  static Point Centre(const CLayoutCell& cell) {
    CCore* core = CCore::GetInstance();
    return {static_cast<int>((cell.m_x + cell.m_width / 2) * core->GetGameWidth()),
            static_cast<int>((cell.m_y + cell.m_height / 2) * core->GetGameHeight())};
  }
  std::string Scene() const {
    const char* name = CCore::GetInstance()->GetCurSceneName();
    return name ? name : "";
  }
  // Passes until no screen transition runs.
  void Settle() {
    for (int i = 0; i < 200 && CCore::GetInstance()->IsTransitionRunning(); ++i) Pass();
    Pass();
  }
  // Passes until the sequence has played to its end, running the check after each.
  template <typename Check>
  void PlayOut(Check check, int passes = 600) {
    bool started = false;
    for (int pass = 0; pass < passes; ++pass) {
      Pass();
      const bool playing = CCore::GetInstance()->GetInputRecorder()->IsPlaying();
      started = started || playing;
      check();
      if (started && !playing) break;
    }
    EXPECT_TRUE(started);
  }
  CMenuInterface* Menu() const {
    auto* menu = dynamic_cast<CMenuInterface*>(CCore::GetInstance()->GetCurInterface());
    return menu && menu->IsMenuShown() ? menu : nullptr;
  }
};

TEST_F(DemoPagedScreens, RecordedInputOpensTheBoardTheHistoryAndTheCredits) {
  ASSERT_TRUE(CreateEngine(exe));
  CGameCore* game = CGameCore::Get();
  game->SetIntroVideosLeft(-1);
  for (int i = 0; i < 200 && !Menu(); ++i) Pass();
  ASSERT_NE(Menu(), nullptr) << Log();
  Settle();

  // The menu's credits: the first page of names, ended by a click.
  PlayClicks("Menu", {Centre(*Menu()->GetMenuCell()->FindCell("Generique")), {320, 240}}, 100,
             3000);
  bool creditsSeen = false;
  PlayOut([&] {
    if (auto* credits = dynamic_cast<CCreditsInterface*>(game->GetCurInterface())) {
      creditsSeen = true;
      EXPECT_EQ(credits->GetCredits().size(), 5u);
    }
  });
  EXPECT_TRUE(creditsSeen) << Log();
  EXPECT_EQ(Puzzle(), "Menus");

  // The radio room, with six combinations performed: the history opens on its second page.
  game->CloseActiveModule();
  for (int i = 0; i < 5; ++i) Pass();
  ASSERT_EQ(
      game->GetScriptManager().DoString("SetStateLevel(\"Demo\", \"Phare\", \"Radio\", \"\")"), 0);
  for (int i = 0; i < 40 && Scene() != "Radio"; ++i) Pass();
  ASSERT_EQ(Scene(), "Radio") << Log();
  Settle();
  for (int i = 0; i < 6; ++i) {
    CCombi combi;
    combi.operands = {{{"Lentille"}}, {{"Chiffon"}}};
    combi.results = {{{"LentillePropre"}}};
    ASSERT_TRUE(game->GetCombiHistory().AddCombiHistoryEntry(combi));
  }
  const Point board{530, 145}, history{530, 245}, back{616, 425};
  const Point vignette2{142, 58}, previous{305, 434}, next{332, 434};
  PlayClicks("Radio", {board, vignette2, back, history, previous, next, back}, 100, 1000);
  bool boardSeen = false;
  std::vector<int> mainClues, pages;
  PlayOut([&] {
    if (auto* screen = dynamic_cast<CEnqueteInterface*>(game->GetCurInterface())) {
      boardSeen = true;
      EXPECT_TRUE(screen->IsClueShown(4));
      const int frame = screen->GetMainClue() ? screen->GetMainClue()->m_curFrame : -1;
      if (mainClues.empty() || mainClues.back() != frame) mainClues.push_back(frame);
    }
    if (dynamic_cast<CCombiHistoryInterface*>(game->GetCurInterface())) {
      const int page = game->GetCombiHistory().CurrentPage();
      if (pages.empty() || pages.back() != page) pages.push_back(page);
    }
  });
  EXPECT_TRUE(boardSeen) << Log();
  EXPECT_EQ(mainClues, (std::vector<int>{3, 1}));  // the new clue 4, then the clicked clue 2
  EXPECT_EQ(pages, (std::vector<int>{2, 1, 2})) << Log();
  EXPECT_EQ(Puzzle(), "");
  EXPECT_EQ(game->GetCurInterface(), game->GetMainInterface());

  // The end of the game as the lamp room's script ends it: the credits with the score, left
  // by a click once the score page is over.
  CMainInterface::Get()->SetQI(42);
  ASSERT_EQ(game->GetScriptManager().DoString("bDisplayScore = 1 StartPuzzle(\"Credits\")"), 0);
  PlayClicks("Fin", {{320, 240}}, 11000, 1000);
  std::string scoreText;
  PlayOut([&] {
    if (auto* credits = dynamic_cast<CCreditsInterface*>(game->GetCurInterface()))
      if (credits->GetText() && credits->GetText()->GetText() && scoreText.empty())
        scoreText = credits->GetText()->GetText();
  });
  Pass();
  EXPECT_EQ(scoreText, "Votre QI : 42 points. Bravo, gardien !");
  EXPECT_EQ(Puzzle(), "");
  const std::filesystem::path score =
      std::filesystem::path(game->ProfileFolder("Profile1")) / "score.dat";
  ASSERT_TRUE(std::filesystem::exists(score));
  EXPECT_EQ(std::filesystem::file_size(score), 26u);
  {
    coretest::CExitRecorder exit;
    game->Quit();
    Pass();
    EXPECT_EQ(exit.code(), 0);
  }
  DestroyEngine();
  const std::string log = Log();
  EXPECT_TRUE(InOrder(log, {"Generique : debut", "Generique : fin", "Enquete : indices 1 2 3",
                            "Enquete : nouvel indice 4", "Enquete : fermee", "Historique : ouvert",
                            "Historique : ferme", "Generique : score enregistre",
                            "Generique : debut", "Generique : fin"}))
      << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

}  // namespace
