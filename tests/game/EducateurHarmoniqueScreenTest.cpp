// The harmonic educator opened in the game's world: the pairing drawn at a reset, pairs found
// and missed, the lock after a miss, the win with its level and reward, the loss and its
// failure display, the back-to-game button and the stop command.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "game/GameScreenFixture.h"
#include "game/MainInterface.h"
#include "game/screens/EducateurHarmoniqueScreen.h"
#include "host/Random.h"
#include "script/ScriptFunction.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace {

using namespace Vorngen;
using Screen = CEducateurHarmoniqueInterface;

// The board's waits: the lock after a wrong pair, the close after a win, the failure text.
constexpr int kMismatchMs = 300;
constexpr int kWonMs = 1000;
constexpr int kLostMs = 3000;

class EducateurScreen : public screentest::GameScreenTest {
 protected:
  void Open(int level, uint32_t seed = 5) {
    AddScript("Scp\\Puzzles\\EducateurHarmonique.scp", "EDUCATEURHARMONIQUE");
    AddScript("Scp\\Puzzles\\EducateurHarmoniqueInterface.scp", "EDUCATEURHARMONIQUEINTERFACE");
    for (const char* sprite : {"Spr\\SV_boutons_lunaires.SPR", "Spr\\SV_boutons_ideogrammes.SPR"})
      AddSprite(sprite, 48);
    AddSprite("Spr\\SV_bouton_cancel.SPR", 2);
    AddSprite("Spr\\SV_barre_etat.SPR", 1);
    AddSprite("Spr\\SV_diode_blanche.SPR", 2);
    AddSprite("Spr\\SV_diode_bleue.SPR", 4);
    AddSprite("Spr\\SV_diode_rouge.SPR", 1);
    AddSprite("Spr\\SV_diode_verte.SPR", 1);
    LogPuzzleEnds();
    Start();
    ASSERT_NO_FATAL_FAILURE(Reopen(level, seed));
  }
  void Reopen(int level, uint32_t seed) {
    CScriptFunction::SetGlobalFloat(Screen::kLevelGlobal, static_cast<float>(level));
    host::Srand(seed);
    ASSERT_NE(game->CreateModule("EducateurHarmonique"), nullptr);
    Pass();
    auto* module = dynamic_cast<CEducateurHarmoniqueModule*>(game->GetActiveModule());
    ASSERT_NE(module, nullptr);
    screen = module->GetScreen();
    ASSERT_NE(screen, nullptr);
  }
  void Click(CLayoutCell* cell) {
    screen->OnItemEvent(cell, kItemEventClic, 1);
    screen->OnItemEvent(cell, kItemEventRelease, 1);
  }
  void Pair(int lunar, int ideogram) {
    Click(screen->GetLunarCell(lunar));
    Click(screen->GetIdeogramCell(ideogram));
  }
  // The ideogram key that is not lunar key's pair.
  int WrongFor(int lunar) const { return (screen->GetPairing(lunar) + 1) % Screen::kKeys; }
  // Frames past the lock after a miss.
  void PastTheLock() { Pass(kMismatchMs / 17 + 2); }
  float Level() const {
    float level = -1.0f;
    CScriptFunction::GetGlobalFloat(Screen::kLevelGlobal, level);
    return level;
  }

  Screen* screen = nullptr;
};

// The new level and the reward of a win, by the old level and the errors made; the errors
// each level allows.
TEST_F(EducateurScreen, AWinRaisesTheLevelByTheErrorsMade) {
  struct Case {
    int level, errors, newLevel, reward;
  };
  for (const Case& c :
       {Case{0, 31, 1, 0}, Case{0, 30, 2, 10}, Case{0, 18, 2, 10}, Case{0, 17, 3, 20},
        Case{0, 2, 3, 20}, Case{0, 1, 4, 40}, Case{0, 0, 4, 40}, Case{1, 18, 2, 10},
        Case{1, 17, 3, 20}, Case{1, 2, 3, 20}, Case{1, 1, 4, 30}, Case{2, 1, 4, 30},
        Case{2, 2, 3, 10}, Case{3, 0, 4, 20}, Case{3, 9, 4, 20}, Case{4, 0, 4, 0}, Case{5, 0, 5, 0},
        Case{-1, 0, -1, 0}}) {
    int level = 99, reward = 99;
    Screen::LevelAfterWin(c.level, c.errors, level, reward);
    EXPECT_EQ(level, c.newLevel) << c.level << " " << c.errors;
    EXPECT_EQ(reward, c.reward) << c.level << " " << c.errors;
  }
  EXPECT_EQ(Screen::ErrorsAllowed(0), -1);
  EXPECT_EQ(Screen::ErrorsAllowed(1), 30);
  EXPECT_EQ(Screen::ErrorsAllowed(2), 15);
  EXPECT_EQ(Screen::ErrorsAllowed(3), 0);
  EXPECT_EQ(Screen::ErrorsAllowed(7), 0);
}

// The pairing is the C library generator's shuffle of the sixteen tones: the same seed gives
// the same pairing. Seed 1 draws 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962,
// 24464, 5705, 28145, 23281, 16827, 9961, each taken modulo 2 to 16 for the swaps.
TEST_F(EducateurScreen, TheResetShufflesThePairingFromTheSeed) {
  const struct {
    uint32_t seed;
    std::array<int, 16> pairing;
  } cases[] = {{1, {12, 1, 9, 2, 0, 11, 7, 3, 4, 15, 8, 5, 14, 13, 10, 6}},
               {5, {8, 14, 11, 10, 4, 1, 5, 12, 6, 13, 15, 9, 7, 0, 2, 3}},
               {12345, {4, 0, 9, 13, 8, 7, 12, 11, 6, 5, 1, 10, 14, 3, 15, 2}}};
  for (const auto& [seed, expected] : cases) {
    host::Srand(seed);
    const std::array<int, 16> pairing = Screen::ShufflePairing();
    EXPECT_EQ(pairing, expected) << seed;
    std::array<int, 16> sorted = pairing;
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < 16; ++k) EXPECT_EQ(sorted[k], k);
  }
}

// Level 0 with no error: every pair stays lit, the sixteenth reports "EndPuzzle" at once,
// raises the level to 4, rewards 40 and closes one second later with the cursor back.
TEST_F(EducateurScreen, SixteenPairsWithoutErrorSolveLevelZero) {
  ASSERT_NO_FATAL_FAILURE(Open(0));
  for (int k = 0; k < 16; ++k) {
    Pair(k, screen->GetPairing(k));
    EXPECT_EQ(screen->GetLunarState(k), Screen::kMatched);
    EXPECT_EQ(screen->GetIdeogramState(screen->GetPairing(k)), Screen::kMatched);
    EXPECT_EQ(screen->GetMatches(), k + 1);
  }
  EXPECT_TRUE(screen->IsWon());
  EXPECT_EQ(Count("Fin EducateurHarmonique 1"), 1);
  EXPECT_EQ(Level(), 4.0f);
  EXPECT_EQ(screen->GetErrors(), 0);
  EXPECT_FALSE(MouseOn());
  Pass();
  EXPECT_EQ(Count("HUD : QI + 40"), 1);
  Pass(kWonMs / 17 - 4);
  EXPECT_EQ(Puzzle(), "EducateurHarmonique");
  Pass(6);
  EXPECT_EQ(Puzzle(), "");
  EXPECT_TRUE(MouseOn());
  EXPECT_EQ(Count("Fin EducateurHarmonique 1"), 1);
}

// At levels 3 and 4 the first miss loses; the failure text shows for three seconds, during
// which the reset key is refused; then the board is reset and plays again.
TEST_F(EducateurScreen, AtTheHighLevelsTheFirstMissLoses) {
  ASSERT_NO_FATAL_FAILURE(Open(3));
  Pair(0, screen->GetPairing(0));
  Pair(1, WrongFor(1));
  EXPECT_EQ(screen->GetErrors(), 1);
  EXPECT_TRUE(screen->IsLost());
  Pass(10);
  Click(screen->GetResetCell());  // refused during the failure display
  EXPECT_EQ(screen->GetLunarState(0), Screen::kMatched);
  EXPECT_TRUE(screen->IsLost());
  Pass(kLostMs / 17);
  EXPECT_FALSE(screen->IsLost());
  EXPECT_EQ(screen->GetErrors(), 0);
  EXPECT_EQ(screen->GetMatches(), 0);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(screen->GetLunarState(k), Screen::kIdle);
  EXPECT_EQ(Count("Fin EducateurHarmonique"), 0);
  Pass();
  Pair(2, screen->GetPairing(2));
  EXPECT_EQ(screen->GetMatches(), 1);
  Click(screen->GetResetCell());  // works again
  EXPECT_EQ(screen->GetMatches(), 0);
  EXPECT_EQ(screen->GetLunarState(2), Screen::kIdle);
  EXPECT_EQ(Count("HUD : son P_ButtonClick 0"), 1);
}

// At level 1 a miss counts an error and both keys go dark after 300 ms, presses being refused
// meanwhile; an ideogram key alone plays, counts nothing and goes dark the same way.
TEST_F(EducateurScreen, AMissLocksTheBoardFor300Ms) {
  ASSERT_NO_FATAL_FAILURE(Open(1));
  const int wrong = WrongFor(0);
  Pair(0, wrong);
  EXPECT_EQ(screen->GetErrors(), 1);
  EXPECT_FALSE(screen->IsLost());
  EXPECT_EQ(screen->GetLunarState(0), Screen::kSelected);
  EXPECT_EQ(screen->GetIdeogramState(wrong), Screen::kSelected);
  EXPECT_TRUE(screen->IsMismatchWaiting());
  Click(screen->GetLunarCell(1));  // refused
  EXPECT_EQ(screen->GetLunarState(1), Screen::kIdle);
  PastTheLock();
  EXPECT_EQ(screen->GetLunarState(0), Screen::kIdle);
  EXPECT_EQ(screen->GetIdeogramState(wrong), Screen::kIdle);

  Click(screen->GetIdeogramCell(4));
  EXPECT_EQ(screen->GetIdeogramState(4), Screen::kSelected);
  EXPECT_EQ(screen->GetErrors(), 1);
  EXPECT_EQ(screen->GetWhiteDiodeFrame(), 0);
  PastTheLock();
  EXPECT_EQ(screen->GetIdeogramState(4), Screen::kIdle);
}

// A second lunar key while one is selected: the first goes dark at once, the second lights and
// is selected, and presses are refused for 300 ms; a matched key presses nothing.
TEST_F(EducateurScreen, ASecondLunarKeyTakesOverTheSelection) {
  ASSERT_NO_FATAL_FAILURE(Open(0));
  Click(screen->GetLunarCell(3));
  EXPECT_EQ(screen->GetWhiteDiodeFrame(), 1);
  Click(screen->GetLunarCell(5));
  EXPECT_EQ(screen->GetLunarState(3), Screen::kIdle);
  EXPECT_EQ(screen->GetLunarState(5), Screen::kSelected);
  EXPECT_EQ(screen->GetSelectedLunar(), 5);
  EXPECT_TRUE(screen->IsMismatchWaiting());
  Click(screen->GetIdeogramCell(screen->GetPairing(5)));  // refused
  EXPECT_EQ(screen->GetMatches(), 0);
  PastTheLock();
  EXPECT_EQ(screen->GetLunarState(5), Screen::kSelected);  // still the selection
  Click(screen->GetIdeogramCell(screen->GetPairing(5)));
  EXPECT_EQ(screen->GetMatches(), 1);
  Click(screen->GetLunarCell(5));  // matched: nothing
  EXPECT_EQ(screen->GetSelectedLunar(), -1);
  EXPECT_FALSE(screen->IsMismatchWaiting());
  Click(screen->GetIdeogramCell(screen->GetPairing(5)));
  EXPECT_EQ(screen->GetErrors(), 0);
  EXPECT_FALSE(screen->IsMismatchWaiting());
}

// The cursor number follows the keys that can be pressed and the reset key.
TEST_F(EducateurScreen, TheCursorMarksWhatCanBePressed) {
  ASSERT_NO_FATAL_FAILURE(Open(0));
  Pair(0, screen->GetPairing(0));
  struct Case {
    CLayoutCell* cell;
    int cursor;
  };
  for (const Case& c : {Case{screen->GetLunarCell(1), 12}, Case{screen->GetLunarCell(0), 8},
                        Case{screen->GetIdeogramCell(screen->GetPairing(0)), 8},
                        Case{screen->GetResetCell(), 12}}) {
    SCOPED_TRACE(c.cell->m_name);
    screen->OnItemEvent(c.cell, kItemEventEnter, 0);
    EXPECT_EQ(screen->GetCursorNumber(), c.cursor);
    screen->OnItemEvent(c.cell, kItemEventLeave, 0);
    EXPECT_EQ(screen->GetCursorNumber(), 8);
  }
}

// Before any pair the back-to-game button closes the screen; after one it opens the
// confirmation box over it instead. The stop command closes only when spelt exactly.
TEST_F(EducateurScreen, BackToGameAsksOnceAPairWasFound) {
  ASSERT_NO_FATAL_FAILURE(Open(0));
  CLayoutCell* back = CMainInterface::Get()->GetHudCell("BackToGame");
  ASSERT_NE(back, nullptr);
  screen->OnItemEvent(back, kItemEventRelease, 1);
  Pass();
  EXPECT_EQ(Puzzle(), "");
  EXPECT_EQ(Count("Fin EducateurHarmonique"), 0);

  ASSERT_NO_FATAL_FAILURE(Reopen(0, 6));
  Pair(0, screen->GetPairing(0));
  screen->OnItemEvent(back, kItemEventRelease, 1);
  Pass();
  EXPECT_EQ(Puzzle(), "MsgBox");
  game->CloseModule();
  Pass();
  ASSERT_EQ(Puzzle(), "EducateurHarmonique");
  screen->OnCommand("stopeducateurharmoniquepuzzle", "");
  Pass();
  EXPECT_EQ(Puzzle(), "EducateurHarmonique");
  screen->OnCommand("StopEducateurHarmoniquePuzzle", "");
  Pass();
  EXPECT_EQ(Puzzle(), "");
}

// A lock that starts at frame time 0 is still a lock, and ends 300 ms later.
TEST_F(EducateurScreen, ALockStartingAtTimeZeroRunsAndEnds) {
  ASSERT_NO_FATAL_FAILURE(Open(0));
  screen->Update(0);
  Click(screen->GetIdeogramCell(2));
  EXPECT_TRUE(screen->IsMismatchWaiting());
  Click(screen->GetLunarCell(0));  // refused
  EXPECT_EQ(screen->GetSelectedLunar(), -1);
  screen->Update(301);
  EXPECT_FALSE(screen->IsMismatchWaiting());
  EXPECT_EQ(screen->GetIdeogramState(2), Screen::kIdle);
}

// A screen stopped during the closing wait of a win gives the cursor back.
TEST_F(EducateurScreen, StoppingDuringTheClosingWaitGivesTheCursorBack) {
  ASSERT_NO_FATAL_FAILURE(Open(4));
  for (int k = 0; k < 16; ++k) Pair(k, screen->GetPairing(k));
  ASSERT_TRUE(screen->IsWon());
  EXPECT_EQ(Level(), 4.0f);
  EXPECT_EQ(Count("HUD : QI +"), 0);
  ASSERT_FALSE(MouseOn());
  screen->OnCommand("StopEducateurHarmoniquePuzzle", "");
  Pass();
  EXPECT_EQ(Puzzle(), "");
  EXPECT_TRUE(MouseOn());
}

}  // namespace
