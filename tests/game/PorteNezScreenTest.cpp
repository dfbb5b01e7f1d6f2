// The lever door over the demo's panorama: the sequence of pulls that opens it, the wrong pulls
// that bring the bar back, the levers' animation and the bar's motion on the system clock.
#include <gtest/gtest.h>

#include <string>

#include "game/DrawnRects.h"
#include "game/GameScreenFixture.h"
#include "game/screens/PorteNezScreen.h"
#include "ui/SprItem.h"

namespace {

using namespace Vorngen;

class PorteNezTest : public screentest::GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    CPorteNezInterface::ResetSharedState();
  }
  void OpenLock() {
    StartInScene();
    door = Open<CPorteNezInterface>("PorteNez");
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(Puzzle(), "PorteNez");
  }
  // Pulls the levers named by the letters ('G' the left one, 'D' the right one); after each pull
  // the frames run until the lever and the bar are still, unless settle is false.
  void Pull(const std::string& pulls, bool settle = true) {
    for (char c : pulls) {
      if (Puzzle() != "PorteNez") return;
      door->OnItemEvent(door->GetLeverCell(c == 'G' ? 0 : 1), kItemEventClic, 1);
      if (!settle) continue;
      for (int i = 0; i < 40 && Puzzle() == "PorteNez" &&
                      (door->GetBarTarget() != -1 || door->GetAnimatedLever() != -1);
           ++i)
        Pass(1, 70);
    }
  }
  size_t Sounds(const char* name) const {
    return Count(Log(), std::string("HUD : son ") + name + " 0\n");
  }

  CPorteNezInterface* door = nullptr;
};

// The seven right pulls slide the bar five frames each; once it settles on frame 35 the scene is
// told "EndPuzzle" and the screen closes.
TEST_F(PorteNezTest, TheSequenceOpensTheLockOnceTheBarSettles) {
  OpenLock();
  Pull("GGDDGD");
  EXPECT_EQ(door->GetStep(), 6);
  EXPECT_EQ(door->GetBarFrame(), 30);
  EXPECT_EQ(FrameOf(door->GetBarCell()), 30);
  Pull("D", false);
  EXPECT_EQ(door->GetStep(), 7);
  // Five frames of motion and a sixth step that settles on the target.
  for (int i = 0; i < 5; ++i) Pass(1, 70);
  EXPECT_EQ(Puzzle(), "PorteNez");
  EXPECT_EQ(door->GetBarFrame(), 35);
  EXPECT_EQ(Count(Log(), "Scene PorteNez EndPuzzle"), 0u);
  Pass(1, 70);
  EXPECT_EQ(Count(Log(), "Scene PorteNez EndPuzzle"), 1u) << Log();
  Pass(2);
  EXPECT_EQ(Puzzle(), "");
  EXPECT_EQ(Sounds("P_Serrure_Marche"), 7u);
  EXPECT_EQ(Sounds("P_Serrure_MarchePas"), 0u);
}

// Wrong pulls step the bar back; a wrong first pull leaves it alone. A wrong pull back to the
// first step brings the bar all the way down to frame 0.
TEST_F(PorteNezTest, WrongPullsBringTheBarBackOneStep) {
  struct Case {
    const char* pulls;
    int step;
    int bar;
    size_t moves;
    size_t stuck;
  };
  for (const Case& c : {Case{"D", 0, 0, 0, 1}, Case{"GD", 0, 0, 2, 0}, Case{"GGG", 1, 5, 3, 0},
                        Case{"GGDG", 2, 10, 4, 0}, Case{"DGD", 0, 0, 2, 1}}) {
    SCOPED_TRACE(c.pulls);
    OpenLock();
    Pull(c.pulls);
    EXPECT_EQ(door->GetStep(), c.step);
    EXPECT_EQ(door->GetBarFrame(), c.bar);
    EXPECT_EQ(FrameOf(door->GetBarCell()), c.bar);
    EXPECT_EQ(door->GetBarTarget(), -1);
    EXPECT_EQ(Sounds("P_Serrure_Marche"), c.moves);
    EXPECT_EQ(Sounds("P_Serrure_MarchePas"), c.stuck);
    EXPECT_EQ(Puzzle(), "PorteNez");
    DestroyEngine();
  }
}

// At the seventh step, before the bar has settled, any pull is wrong and steps back to six.
TEST_F(PorteNezTest, APullBeforeTheLastStepSettlesStepsBack) {
  OpenLock();
  Pull("GGDDGD");
  Pull("D", false);
  Pass(1, 70);
  Pull("D", false);
  EXPECT_EQ(door->GetStep(), 6);
  EXPECT_EQ(door->GetBarDirection(), -1);
  EXPECT_EQ(door->GetBarTarget(), 30);
  for (int i = 0; i < 20; ++i) Pass(1, 70);
  EXPECT_EQ(Puzzle(), "PorteNez");
  EXPECT_EQ(door->GetBarFrame(), 30);
  EXPECT_EQ(Count(Log(), "EndPuzzle"), 0u);
}

// Each pull animates its lever at one frame a fifteenth of a second; a pull while the other lever
// animates takes over, and the other keeps the frame it had reached.
TEST_F(PorteNezTest, APullTakesTheAnimationOverFromTheOtherLever) {
  OpenLock();
  CLayoutCell* left = door->GetLeverCell(0);
  CLayoutCell* right = door->GetLeverCell(1);
  door->OnItemEvent(left, kItemEventClic, 1);
  EXPECT_EQ(door->GetAnimatedLever(), 0);
  Pass(1, 50);  // under a fifteenth of a second since the first frame: no step yet
  EXPECT_EQ(FrameOf(left), 0);
  Pass(1, 20);
  EXPECT_EQ(FrameOf(left), 1);
  door->OnItemEvent(right, kItemEventClic, 1);
  EXPECT_EQ(door->GetAnimatedLever(), 1);
  Pass(1, 70);
  EXPECT_EQ(FrameOf(left), 1);
  EXPECT_EQ(FrameOf(right), 1);
  Pass(3, 70);  // through its last frame and back to the first
  EXPECT_EQ(FrameOf(right), 0);
  EXPECT_EQ(door->GetAnimatedLever(), -1);
  EXPECT_EQ(FrameOf(left), 1);
}

// The cursor number is 12 over a lever and 8 elsewhere; the back-to-game button closes the lock
// without telling the scene.
TEST_F(PorteNezTest, TheCursorFollowsTheLeversAndTheBackButtonLeaves) {
  OpenLock();
  door->OnItemEvent(door->GetLeverCell(1), kItemEventEnter, 0);
  Pass();
  EXPECT_EQ(CPorteNezInterface::GetCursorNumber(), 12);
  EXPECT_EQ(game->GetCurrentCursor(), 12);
  door->OnItemEvent(door->GetLeverCell(1), kItemEventLeave, 0);
  Pass();
  EXPECT_EQ(game->GetCurrentCursor(), 8);
  Click(door, HudCell("BackToGame"));
  Pass(2);
  EXPECT_EQ(Puzzle(), "");
  EXPECT_EQ(Count(Log(), "EndPuzzle"), 0u);
}

// Each lever draws every frame of its pull inside the cell that takes its clicks, and the bar every
// frame of its slide, up to the lock's last step (frame 35), inside its own cell.
TEST_F(PorteNezTest, TheLeversAndTheBarAreDrawnInsideTheirCellsAtEveryFrame) {
  OpenLock();
  for (CLayoutCell* cell : {door->GetLeverCell(0), door->GetLeverCell(1), door->GetBarCell()}) {
    auto* sprite = dynamic_cast<CSprItem*>(cell->GetItem());
    ASSERT_NE(sprite, nullptr) << cell->m_name;
    EXPECT_GE(sprite->m_frameCount, cell == door->GetBarCell() ? 36 : 2) << cell->m_name;
    const drawn::Rect place = drawn::Place(*cell);
    EXPECT_TRUE(place.Inside(drawn::kScreen)) << cell->m_name << place;
    EXPECT_EQ(drawn::FramesOutside(*sprite, place), "") << cell->m_name << " in " << place;
  }
}

}  // namespace
