// The investigation board opened in the game: its clue commands, the fade-in of a new clue, the
// vignettes under the mouse, the back-to-game button and the HUD's subtitles it keeps.
#include <gtest/gtest.h>

#include <string>

#include "display/InputState.h"
#include "game/GameScreenFixture.h"
#include "game/MainInterface.h"
#include "game/screens/EnqueteScreen.h"
#include "script/ScriptFunction.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace {

using namespace Vorngen;

class EnqueteScreen : public screentest::GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    AddScript("Scp\\Interface\\Enquete.scp", "ENQUETE",
              "gOutside = SendCommandInterface(\"DisplayIndice\", \"17\")");
    AddScript("Scp\\Interface\\EnqueteInterface.scp", "ENQUETEINTERFACE");
    AddSprite("Spr\\I_IndicesEnquetes_small.spr", 16);
    AddSprite("Spr\\I_IndicesEnquetes.spr", 16);
    AddSprite("Spr\\I_enquete_interrogation.SPR", 16);
    for (int i = 1; i <= 16; ++i) {
      char name[40];
      std::snprintf(name, sizeof name, "Spr\\I_EnqueteCache%02d.SPR", i);
      AddSprite(name, 2);
    }
  }
  CEnqueteInterface* OpenBoard() {
    board = Open<CEnqueteInterface>("Enquete");
    return board;
  }
  std::string Send(const char* command, const char* argument) {
    return Answer(board->OnCommand(command, argument));
  }
  static int Frame(CSprItem* sprite) { return sprite ? sprite->m_curFrame : -1; }
  static int Alpha(CSprItem* sprite) {
    return sprite && sprite->GetSprite() ? sprite->GetSprite()->GetAlpha() : -1;
  }
  // Moves the mouse to the cell's centre, then presses and releases that button over it.
  void Hover(CLayoutCell* cell) {
    InputState.mouseX = static_cast<int>((cell->m_x + cell->m_width / 2) * game->GetGameWidth());
    InputState.mouseY = static_cast<int>((cell->m_y + cell->m_height / 2) * game->GetGameHeight());
    Pass(2);
  }
  void Press(int button) {
    display->SetMouseButton(button, true);
    Pass(2);
    display->SetMouseButton(button, false);
    Pass(2);
  }

  CEnqueteInterface* board = nullptr;
};

// Both names open the board; each command on its numbers; a number outside 1..16 changes nothing.
TEST_F(EnqueteScreen, CommandsShowAndTellTheClues) {
  Start();
  for (const char* name : {"Enquete", "enqueteviainventaire"}) {
    SCOPED_TRACE(name);
    board = Open<CEnqueteInterface>(name);
    ASSERT_NE(board, nullptr) << Log();
    EXPECT_EQ(Puzzle(), "Enquete");
    game->CloseModule();
    Pass();
  }
  ASSERT_NE(OpenBoard(), nullptr);
  std::string outside;
  CScriptFunction::GetGlobalString("gOutside", outside);
  EXPECT_EQ(outside, "0");  // the module script's "DisplayIndice 17"
  struct Case {
    const char* command;
    const char* argument;
    const char* answer;
  };
  for (const Case& c : {Case{"DisplayIndice", "0", "0"}, Case{"DisplayIndice", "17", "0"},
                        Case{"IsIndiceDisplayed", "5", "0"}, Case{"displayindice", "5", "1"},
                        Case{"DisplayIndice", "5", "1"}, Case{"IsIndiceDisplayed", "5", "1"},
                        Case{"IsIndiceDisplayed", "0", "0"}, Case{"IsIndiceDisplayed", "17", "0"},
                        Case{"IsIndiceDisplayed", "x", "0"}, Case{"DisplayNewIndice", "17", "0"},
                        Case{"DisplayNewIndice", "0", "0"}, Case{"DisplayNewIndice", "9", "(null)"},
                        Case{"IsIndiceDisplayed", "9", "1"}, Case{"ShowSubtitles", "1", "(null)"}})
    EXPECT_EQ(Send(c.command, c.argument), c.answer) << c.command << " " << c.argument;
  for (int n = 1; n <= 16; ++n) {
    const bool shown = n == 5 || n == 9;
    EXPECT_EQ(board->IsClueShown(n), shown) << n;
    EXPECT_EQ(board->GetVignetteCell(n)->m_visible, shown) << n;
    EXPECT_EQ(board->GetQuestionMark(n)->IsVisible(), !shown) << n;
    EXPECT_EQ(Frame(board->GetQuestionMark(n)), n - 1);
  }
  ASSERT_NE(board->GetClue(5), nullptr);
  EXPECT_EQ(Frame(board->GetClue(5)), 4);
  CCore* core = CCore::GetInstance();
  EXPECT_FLOAT_EQ(board->GetClue(5)->GetX(), 94.5f / core->GetGameWidth());
  EXPECT_FLOAT_EQ(board->GetClue(5)->GetY(), (97.0f + 132.8f) / core->GetGameHeight());
  EXPECT_EQ(Frame(board->GetMainClue()), 8);  // the new clue shown large
  EXPECT_TRUE(board->IsFading());
}

// A new clue fades in over 200 ms of game time from its first step, on the clue and the large
// picture; a fade that starts at game time 0 counts from there too. Showing it again runs the
// fade again; the end of a dialogue makes both opaque at once.
TEST_F(EnqueteScreen, ANewClueFadesInOverItsTime) {
  Start();
  ASSERT_NE(OpenBoard(), nullptr);
  struct Step {
    int t, alpha;
    bool fading;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  for (const Case& c :
       {Case{"from 1000",
             {{1000, 0, true},
              {1050, 0, true},
              {1100, 7, true},
              {1150, 15, true},
              {1200, 23, true},
              {1250, 31, false}}},
        Case{"from 0", {{0, 0, true}, {100, 0, true}, {200, 15, true}, {300, 31, false}}}}) {
    SCOPED_TRACE(c.name);
    Send("DisplayNewIndice", "3");
    EXPECT_EQ(Alpha(board->GetClue(3)), 0);
    EXPECT_EQ(Alpha(board->GetMainClue()), 0);
    for (const Step& step : c.steps) {
      board->Update(step.t);
      EXPECT_EQ(board->GetFadeAlpha(), step.alpha) << step.t;
      EXPECT_EQ(Alpha(board->GetClue(3)), step.alpha) << step.t;
      EXPECT_EQ(Alpha(board->GetMainClue()), step.alpha) << step.t;
      EXPECT_EQ(board->IsFading(), step.fading) << step.t;
    }
  }
  Send("DisplayNewIndice", "4");
  for (const int t : {5000, 5050, 5100}) board->Update(t);
  EXPECT_EQ(Alpha(board->GetMainClue()), 7);
  board->EndDialog();
  EXPECT_FALSE(board->IsFading());
  EXPECT_EQ(Alpha(board->GetClue(4)), 31);
  EXPECT_EQ(Alpha(board->GetMainClue()), 31);
}

// Only a revealed vignette answers the mouse: hovering shows its second frame, a left click puts
// its clue in the large picture, a right click does nothing.
TEST_F(EnqueteScreen, OnlyRevealedVignettesAnswerTheMouse) {
  Start();
  ASSERT_NE(OpenBoard(), nullptr);
  Send("DisplayIndice", "6");
  auto vignette = [&](int n) {
    return static_cast<CSprItem*>(board->GetVignetteCell(n)->GetItem());
  };
  Hover(board->GetVignetteCell(2));
  EXPECT_EQ(Frame(vignette(2)), 0);
  Press(0);
  EXPECT_EQ(board->GetMainClue(), nullptr);  // not revealed: nothing
  Hover(board->GetVignetteCell(6));
  EXPECT_EQ(Frame(vignette(6)), 1);
  Press(1);
  EXPECT_EQ(board->GetMainClue(), nullptr);  // the right button: nothing
  Press(0);
  ASSERT_NE(board->GetMainClue(), nullptr);
  EXPECT_EQ(Frame(board->GetMainClue()), 5);
  Hover(board->GetVignetteCell(1));
  EXPECT_EQ(Frame(vignette(6)), 0);
  EXPECT_EQ(Puzzle(), "Enquete");
}

// The board turns the HUD's subtitles on while it is up and gives back what was set before; a
// right release on the back-to-game button stays, a left one leaves.
TEST_F(EnqueteScreen, BackToGameLeavesAndTheSubtitlesComeBack) {
  Start();
  CMainInterface* hud = CMainInterface::Get();
  ASSERT_NE(hud, nullptr);
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before);
    hud->SetSubtitles(before);
    ASSERT_NE(OpenBoard(), nullptr);
    EXPECT_TRUE(hud->IsSubtitlesOn());
    CLayoutCell* back = hud->GetHudCell("BackToGame");
    ASSERT_NE(back, nullptr);
    board->OnItemEvent(back, kItemEventClic, 1);
    board->OnItemEvent(back, kItemEventRelease, 2);
    Pass();
    EXPECT_EQ(Puzzle(), "Enquete");
    hud->SetSubtitles(!before);  // changed meanwhile: still given back as it was
    board->OnItemEvent(back, kItemEventRelease, 1);
    Pass();
    EXPECT_EQ(Puzzle(), "");
    EXPECT_EQ(hud->IsSubtitlesOn(), before);
    EXPECT_EQ(game->GetCurInterface(), hud);
  }
}

}  // namespace
