// The ideograms puzzle on the demo data root: three buttons whose ideograms are the required
// ones solve it a second after the third press, in any order; other choices fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameScreenFixture.h"
#include "game/screens/IdeogrammesScreen.h"
#include "ui/JpegItem.h"

namespace {

using namespace Vorngen;

class IdeogrammesScreen : public screentest::GameScreenTest {};

// The board's picture and its buttons; pointing at button 0 shows ideogram 17; three presses
// are checked once a second has passed, the cursor hidden in between; a pressed button pressed
// again takes no slot.
TEST_F(IdeogrammesScreen, ThreeRequiredIdeogramsSolveTheBoard) {
  Start();
  struct Case {
    std::vector<int> presses;
    bool solved;
  };
  for (const Case& c : {Case{{14, 7, 0}, false}, Case{{8, 8, 14, 7}, true}}) {
    SCOPED_TRACE(c.presses[0]);
    auto* board = Open<CIdeogrammesInterface>("Ideogrammes");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(Puzzle(), "Ideogrammes");
    ASSERT_NE(board->GetBackground(), nullptr);
    EXPECT_EQ(board->GetBackground()->GetFileName(), "jpg\\PT_ideogrammes.jpg");
    ASSERT_EQ(board->GetRootCell()->FindCell("IDEOGRAM(0)"), board->GetButtonCell(0));
    board->OnItemEvent(board->GetButtonCell(0), kItemEventEnter, 0);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(),
              (std::pair<std::string, std::string>{"DisplayIdeogram", "17 255 255 255 0"}));
    EXPECT_EQ(board->GetCursorNumber(), 12);
    board->OnItemEvent(board->GetButtonCell(0), kItemEventLeave, 0);
    EXPECT_EQ(board->GetCursorNumber(), 8);
    const int clicks = Count("HUD : son P_ButtonClick 0");
    const int failures = Count("HUD : son P_Echec 0");
    for (int k : c.presses) Click(board, board->GetButtonCell(k));
    EXPECT_EQ(Count("HUD : son P_ButtonClick 0"), clicks + 3);
    EXPECT_EQ(board->GetPick(2), c.presses.back());
    EXPECT_EQ(board->GetPick(3), -1);
    EXPECT_EQ(puzzle::Frame(board->GetButtonCell(14)), 29);
    Pass();
    ASSERT_TRUE(board->IsChecking());
    EXPECT_FALSE(MouseOn());
    const int start = game->GetFrameTime();
    PassUntil(start, 980);
    EXPECT_TRUE(board->IsChecking());
    PassUntil(start, 1000);
    EXPECT_TRUE(MouseOn());
    EXPECT_EQ(Count("Lanterne : fin de Ideogrammes"), c.solved ? 1 : 0);
    EXPECT_EQ(Count("HUD : son P_Echec 0"), failures + (c.solved ? 0 : 1));
    if (!c.solved) {
      for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(board->GetPick(slot), -1);
      for (int k = 0; k < 16; ++k) EXPECT_EQ(puzzle::Frame(board->GetButtonCell(k)), 2 * k);
      game->CloseModule();
    }
    Pass();
    EXPECT_EQ(Puzzle(), "");
  }
}

// The wait begun at the frame time 0 ends a second later, and closing the board during a wait
// gives the cursor back.
TEST_F(IdeogrammesScreen, TheWaitEndsFromTimeZeroAndClosingItGivesTheCursorBack) {
  Start();
  auto* board = Open<CIdeogrammesInterface>("Ideogrammes");
  ASSERT_NE(board, nullptr);
  for (int k : {14, 7, 0}) Click(board, board->GetButtonCell(k));
  board->Update(0);
  EXPECT_TRUE(board->IsChecking());
  board->Update(1000);
  EXPECT_FALSE(board->IsChecking());
  EXPECT_EQ(board->GetPick(0), -1);
  for (int k : {14, 7, 0}) Click(board, board->GetButtonCell(k));
  Pass();
  ASSERT_FALSE(MouseOn());
  game->CloseModule();
  Pass();
  EXPECT_EQ(Puzzle(), "");
  EXPECT_TRUE(MouseOn());
}

}  // namespace
