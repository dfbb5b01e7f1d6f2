// The taps puzzle on the demo data root: its two panels chosen by the script global, the
// ideograms shown when pointing at a tap, the four taps checked a second after the last press
// with the cursor hidden meanwhile, and the cursor given back when the screen closes in the wait.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "authoring/SpriteWriter.h"
#include "game/GameScreenFixture.h"
#include "game/MainInterface.h"
#include "game/screens/RobinetScreen.h"
#include "ui/JpegItem.h"

namespace {

using namespace Vorngen;

class RobinetScreen : public screentest::GameScreenTest {
 protected:
  CRobinetInterface* OpenTaps(const std::string& globals = "") {
    return Open<CRobinetInterface>("Robinet", globals);
  }
  // Whether every tap shows its released frame and every slot is free.
  static bool AllReleased(CRobinetInterface* taps) {
    for (int k = 0; k < 16; ++k)
      if (puzzle::Frame(taps->GetButtonCell(k)) != 2 * k) return false;
    for (int slot = 0; slot < 4; ++slot)
      if (taps->GetPick(slot) != -1) return false;
    return true;
  }
};

// The global picks the panel: only 25 gives the w25 picture, sprites and ideograms. Pointing at
// tap 9 shows its ideogram on the HUD's info line, leaving it clears the line; the cursor slot
// follows.
TEST_F(RobinetScreen, TheGlobalPicksThePanelWhoseIdeogramsPointingShows) {
  Start();
  struct Case {
    const char* globals;
    bool w25;
    const char* background;
    const char* ideogramOfTap9;
  };
  for (const Case& c :
       {Case{"nPuzzleRobinetL = 25", true, "jpg\\E_Puzzle_robinet_w25.jpg", "11"},
        Case{"nPuzzleRobinetL = 26", false, "jpg\\E_Puzzle_robinet_w26.jpg", "7"},
        Case{"nPuzzleRobinetL = 0", false, "jpg\\E_Puzzle_robinet_w26.jpg", "7"},
        Case{"nPuzzleRobinetL = 25.5", false, "jpg\\E_Puzzle_robinet_w26.jpg", "7"},
        Case{"nPuzzleRobinetL = nil", false, "jpg\\E_Puzzle_robinet_w26.jpg", "7"}}) {
    SCOPED_TRACE(c.globals);
    CRobinetInterface* taps = OpenTaps(c.globals);
    ASSERT_NE(taps, nullptr);
    EXPECT_EQ(Puzzle(), "Robinet");
    EXPECT_EQ(taps->IsW25(), c.w25);
    ASSERT_NE(taps->GetBackground(), nullptr);
    EXPECT_EQ(taps->GetBackground()->GetFileName(), c.background);
    CLayoutCell* tap9 = taps->GetRootCell()->FindCell("CASEROBINET(9)");
    ASSERT_EQ(tap9, taps->GetButtonCell(9));
    taps->OnItemEvent(tap9, kItemEventEnter, 0);
    EXPECT_EQ(taps->GetCursorNumber(), 12);
    taps->OnItemEvent(tap9, kItemEventLeave, 0);
    EXPECT_EQ(taps->GetCursorNumber(), 8);
    using Commands = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(commands,
              (Commands{{"DisplayIdeogram", std::string(c.ideogramOfTap9) + " 255 255 255 0"},
                        {"DisplayIdeogram", "-1 255 255 255 0"}}));
    game->CloseModule();
    Pass();
    EXPECT_EQ(Puzzle(), "");
  }
}

// Four different taps are checked a second after the fourth press, in any order; meanwhile the
// cursor is hidden and the mouse off. The right four end the puzzle for the scene's script;
// any other four play the failure sound and release every tap. A second press of a pressed tap
// does nothing.
TEST_F(RobinetScreen, FourTapsAreCheckedOneSecondAfterTheLastPress) {
  Start();
  struct Case {
    const char* globals;
    std::vector<int> presses;
    bool solved;
  };
  for (const Case& c : {Case{"nPuzzleRobinetL = 25", {15, 8, 8, 6, 1}, true},
                        Case{"nPuzzleRobinetL = 25", {1, 6, 8, 14}, false},
                        Case{"nPuzzleRobinetL = 26", {13, 0, 11, 6}, true},
                        Case{"nPuzzleRobinetL = 26", {15, 8, 6, 1}, false}}) {
    SCOPED_TRACE(c.globals + std::string(" ") + std::to_string(c.presses[0]));
    CRobinetInterface* taps = OpenTaps(c.globals);
    ASSERT_NE(taps, nullptr);
    const int clicks = Count("HUD : son P_ButtonClick 0");
    const int failures = Count("HUD : son P_Echec 0");
    const int endings = Count("Lanterne : fin de Robinet");
    for (int k : c.presses) Click(taps, taps->GetButtonCell(k));
    EXPECT_EQ(Count("HUD : son P_ButtonClick 0"), clicks + 4);
    std::array<int, 4> picks{};
    for (int slot = 0; slot < 4; ++slot) picks[slot] = taps->GetPick(slot);
    for (int k : picks) EXPECT_EQ(puzzle::Frame(taps->GetButtonCell(k)), 2 * k + 1);
    Pass();
    EXPECT_TRUE(taps->IsChecking());
    EXPECT_FALSE(MouseOn());
    const int start = game->GetFrameTime();
    PassUntil(start, 980);
    EXPECT_TRUE(taps->IsChecking());
    EXPECT_EQ(Count("Lanterne : fin de Robinet"), endings);
    PassUntil(start, 1000);
    EXPECT_TRUE(MouseOn());
    EXPECT_EQ(Count("Lanterne : fin de Robinet"), endings + (c.solved ? 1 : 0));
    EXPECT_EQ(Count("HUD : son P_Echec 0"), failures + (c.solved ? 0 : 1));
    if (c.solved) {
      Pass();
      EXPECT_EQ(Puzzle(), "");
      continue;
    }
    EXPECT_EQ(Puzzle(), "Robinet");
    EXPECT_TRUE(AllReleased(taps));
    game->CloseModule();
    Pass();
  }
}

// A wait that begins at the frame time 0 still ends a second later.
TEST_F(RobinetScreen, AWaitBegunAtTimeZeroEndsOneSecondLater) {
  Start();
  CRobinetInterface* taps = OpenTaps("nPuzzleRobinetL = 25");
  ASSERT_NE(taps, nullptr);
  for (int k : {1, 6, 8, 14}) Click(taps, taps->GetButtonCell(k));
  taps->Update(0);
  EXPECT_TRUE(taps->IsChecking());
  taps->Update(999);
  EXPECT_TRUE(taps->IsChecking());
  taps->Update(1000);
  EXPECT_FALSE(taps->IsChecking());
  EXPECT_TRUE(AllReleased(taps));
  EXPECT_TRUE(MouseOn());
}

// Leaving during the wait, by the back-to-game button or a script's StopPuzzle, gives the
// cursor and the mouse back and reports no end.
TEST_F(RobinetScreen, LeavingDuringTheWaitGivesTheCursorBack) {
  Start();
  for (const bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "back to game" : "StopPuzzle");
    CRobinetInterface* taps = OpenTaps("nPuzzleRobinetL = 25");
    ASSERT_NE(taps, nullptr);
    for (int k : {15, 8, 6, 1}) Click(taps, taps->GetButtonCell(k));
    Pass();
    ASSERT_FALSE(MouseOn());
    if (byButton) {
      CLayoutCell* back = CMainInterface::Get()->GetHudCell("BackToGame");
      ASSERT_NE(back, nullptr);
      Click(taps, back);
    } else {
      game->GetScriptManager().DoString("StopPuzzle()");
    }
    Pass();
    EXPECT_EQ(Puzzle(), "");
    EXPECT_TRUE(MouseOn());
  }
  EXPECT_EQ(Count("Lanterne : fin de Robinet"), 0);
}

// A sprite file with fewer frames than a tap needs leaves that tap's frame as it is.
TEST_F(RobinetScreen, ATapWithoutItsFramesKeepsItsFrame) {
  authoring::SprFixture sprite;
  for (int f = 0; f < 3; ++f)
    sprite.frames.push_back({{20, 20, std::vector<uint32_t>(400, 0xFF000000u)}});
  PutLooseFile("Spr\\E_Boutons_w26.SPR", authoring::BuildSpr(sprite));
  Start();
  CRobinetInterface* taps = OpenTaps();
  ASSERT_NE(taps, nullptr);
  EXPECT_EQ(puzzle::Frame(taps->GetButtonCell(1)), 2);
  EXPECT_EQ(puzzle::Frame(taps->GetButtonCell(5)), 0);
  Click(taps, taps->GetButtonCell(1));
  Click(taps, taps->GetButtonCell(5));
  EXPECT_EQ(taps->GetPick(0), 1);
  EXPECT_EQ(taps->GetPick(1), 5);
  EXPECT_EQ(puzzle::Frame(taps->GetButtonCell(1)), 2);
  EXPECT_EQ(puzzle::Frame(taps->GetButtonCell(5)), 0);
}

}  // namespace
