// The shapes puzzle opened in the game's world: its question banks, the diodes a question
// lights, the evaluation of a chosen shape by level, the second panel, the solving and its end,
// and the waits that hide the cursor.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "game/GameScreenFixture.h"
#include "game/MainInterface.h"
#include "game/PolygonesShapes.h"
#include "game/screens/PolygonesScreen.h"
#include "host/Random.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace {

using namespace Vorngen;
using Screen = CPolygonesInterface;

// The box's waits: after an answer, and after the fifth right answer before it closes.
constexpr int kEvaluateMs = 500;
constexpr int kCloseMs = 1000;

class PolygonesScreen : public screentest::GameScreenTest {
 protected:
  void Open(uint32_t seed = 7) {
    AddScript("Scp\\Puzzles\\Polygones.scp", "POLYGONES");
    AddScript("Scp\\Puzzles\\PolygonesInterface.scp", "POLYGONESINTERFACE");
    AddSprite("Spr\\PT_Volet_terre_w04.SPR", 6);
    AddSprite("Spr\\PT_Diodes_bleues_w04.SPR", 4);
    AddSprite("Spr\\PT_Diodes_rondes_w04.SPR", 40);
    AddSprite("Spr\\PT_Formes_w04.SPR", 20);
    AddSprite("Spr\\PT_Formes2_w04.SPR", 20);
    LogPuzzleEnds();
    Start();
    ASSERT_NO_FATAL_FAILURE(Reopen(seed));
  }
  void Reopen(uint32_t seed) {
    host::Srand(seed);
    ASSERT_NE(game->CreateModule("Polygones"), nullptr);
    Pass();
    auto* module = dynamic_cast<CPolygonesModule*>(game->GetActiveModule());
    ASSERT_NE(module, nullptr);
    screen = module->GetScreen();
    ASSERT_NE(screen, nullptr);
  }
  static CSprItem* Sprite(CLayoutCell* cell) { return static_cast<CSprItem*>(cell->GetItem()); }
  // A left click and release on the shape, then frames until the evaluation is over.
  void Choose(int shape) {
    CLayoutCell* button = screen->GetButton(shape);
    screen->OnItemEvent(button, kItemEventClic, 1);
    EXPECT_EQ(Sprite(button)->m_curFrame, 2 * shape + 1);
    screen->OnItemEvent(button, kItemEventRelease, 1);
    EXPECT_EQ(Sprite(button)->m_curFrame, 2 * shape);
    Pass();
    EXPECT_FALSE(MouseOn());
    Pass(kEvaluateMs / 17 + 2);
    EXPECT_FALSE(screen->IsAnswerPending());
    EXPECT_TRUE(MouseOn());
  }
  int RightShape() const { return demotest::kShapeOfNumber[screen->GetQuestion().result]; }
  int WrongShape() const { return (RightShape() + 1) % Screen::kShapes; }

  Screen* screen = nullptr;
};

// Every question of the four banks comes to the result of its operations, and its operators
// stand at the shapes of their numbers.
TEST_F(PolygonesScreen, QuestionsComputeTheirResultAndMarkTheirShapes) {
  // number -> shape, every number of the console, and numbers past either end
  const std::pair<int, int> shapes[] = {{3, 1}, {4, 8},  {5, 7},  {6, 4},  {7, 2}, {8, 0},
                                        {9, 5}, {10, 3}, {11, 6}, {12, 9}, {2, 0}, {13, 0}};
  for (const auto& [number, shape] : shapes)
    EXPECT_EQ(Screen::ShapeOfNumber(number), shape) << number;
  const Screen::Question plus = Screen::MakeQuestion({"+3", "+6"});
  EXPECT_EQ(plus.result, 9);
  EXPECT_EQ(plus.operators, (std::array<int, 10>{0, 1, 0, 0, 1, 0, 0, 0, 0, 0}));
  const Screen::Question times = Screen::MakeQuestion({"*8", "*5", "x2", "/4"});
  EXPECT_EQ(times.result, 10);  // '*' takes the 0 it starts from as 1; "x2" is skipped
  EXPECT_EQ(times.operators, (std::array<int, 10>{3, 0, 0, 0, 0, 0, 0, 3, 4, 0}));
  const int results[4][10] = {{9, 10, 8, 12, 9, 12, 11, 7, 11, 10},
                              {11, 3, 4, 7, 3, 4, 3, 4, 4, 3},
                              {11, 4, 12, 10, 6, 12, 6, 9, 3, 3},
                              {7, 3, 10, 11, 6, 4, 6, 5, 6, 7}};
  Screen bank(1024, 768);
  for (int level = 1; level <= 4; ++level) {
    ASSERT_EQ(bank.GetBank(level).size(), 10u);
    for (int q = 0; q < 10; ++q)
      EXPECT_EQ(bank.GetBank(level)[q].result, results[level - 1][q]) << level << " " << q;
  }
  EXPECT_EQ(&bank.GetBank(5), &bank.GetBank(1));
  EXPECT_EQ(&bank.GetBank(0), &bank.GetBank(1));
}

// The first question is never question 0; each shape's diode shows its operator's frame or
// is hidden; the panel 1 buttons show their up frames and the panel 2 ones are hidden.
TEST_F(PolygonesScreen, TheOpeningQuestionLightsItsOperatorDiodes) {
  ASSERT_NO_FATAL_FAILURE(Open());
  static constexpr int kOffset[] = {0, 1, 0, 2, 3};
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    if (seed != 1) {
      game->CloseModule();
      Pass();
      ASSERT_NO_FATAL_FAILURE(Reopen(seed));
    }
    EXPECT_NE(screen->GetQuestionIndex(), 0);
    for (int i = 0; i < Screen::kShapes; ++i) {
      const int code = screen->GetQuestion().operators[i];
      EXPECT_EQ(screen->GetOperatorDiode(i)->IsVisible(), code != 0) << i;
      if (code) {
        EXPECT_EQ(screen->GetOperatorDiode(i)->m_curFrame, 4 * i + kOffset[code]) << i;
      }
      EXPECT_EQ(Sprite(screen->GetButton(i))->m_curFrame, 2 * i);
    }
  }
  EXPECT_EQ(screen->GetShutter()->m_curFrame, 0);
}

// A wrong answer takes the level's count of right answers away, down to 0; the level also
// picks the bank and the level diodes shown (level 5: all four, bank 1).
TEST_F(PolygonesScreen, AWrongAnswerDropsByTheLevel) {
  ASSERT_NO_FATAL_FAILURE(Open());
  struct Case {
    const char* level;
    int after;
    int diodes;
  };
  for (const Case& c :
       {Case{"3", 0, 3}, Case{"1", 1, 1}, Case{"2", 0, 2}, Case{"5", 0, 4}, Case{"-2", 2, 1}}) {
    SCOPED_TRACE(c.level);
    game->CloseModule();
    Pass();
    ASSERT_NO_FATAL_FAILURE(Reopen(11));
    screen->OnCommand("SetLevel", c.level);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(screen->GetLevelDiode(i)->IsVisible(), i < c.diodes) << i;
    const int level = std::atoi(c.level);
    EXPECT_EQ(&screen->GetQuestion(), &screen->GetBank(level)[screen->GetQuestionIndex()]);
    Choose(RightShape());
    Choose(RightShape());
    ASSERT_EQ(screen->GetRightAnswers(), 2);
    EXPECT_EQ(screen->GetShutter()->m_curFrame, 2);
    const int question = screen->GetQuestionIndex();
    Choose(WrongShape());
    EXPECT_EQ(screen->GetRightAnswers(), c.after);
    EXPECT_EQ(screen->GetShutter()->m_curFrame, c.after);
    EXPECT_NE(screen->GetQuestionIndex(), question);  // a new question follows
  }
}

// "DisplayNumbers" "1" swaps in the second panel, whose buttons answer the mouse and are
// evaluated the same way; any other argument brings the shapes back.
TEST_F(PolygonesScreen, TheNumbersPanelAnswersInPlaceOfTheShapes) {
  ASSERT_NO_FATAL_FAILURE(Open());
  CLayoutCell* shape0 = screen->GetButton(0);
  screen->OnCommand("displaynumbers", "1");
  CLayoutCell* number0 = screen->GetButton(0);
  ASSERT_NE(number0, shape0);
  EXPECT_EQ(number0->m_name, "WForme20");
  EXPECT_TRUE(number0->m_visible && number0->m_active);
  EXPECT_FALSE(shape0->m_visible || shape0->m_active);
  screen->OnItemEvent(shape0, kItemEventRelease, 1);  // no longer a button
  EXPECT_FALSE(screen->IsAnswerPending());
  Choose(RightShape());
  EXPECT_EQ(screen->GetRightAnswers(), 1);
  screen->OnCommand("DisplayNumbers", "0");
  EXPECT_EQ(screen->GetButton(0), shape0);
  EXPECT_TRUE(shape0->m_visible && shape0->m_active);
  EXPECT_FALSE(number0->m_visible || number0->m_active);
}

// Over a button the cursor number is 12, elsewhere 8; leaving a button shows its up frame.
TEST_F(PolygonesScreen, ButtonsTakeTheCursorAndDropTheirPressedFrame) {
  ASSERT_NO_FATAL_FAILURE(Open());
  CLayoutCell* button = screen->GetButton(3);
  EXPECT_EQ(screen->GetCursorNumber(), 8);
  screen->OnItemEvent(button, kItemEventEnter, 0);
  EXPECT_EQ(screen->GetCursorNumber(), 12);
  screen->OnItemEvent(button, kItemEventClic, 1);
  EXPECT_EQ(Sprite(button)->m_curFrame, 7);
  screen->OnItemEvent(button, kItemEventLeave, 0);
  EXPECT_EQ(screen->GetCursorNumber(), 8);
  EXPECT_EQ(Sprite(button)->m_curFrame, 6);
  screen->OnItemEvent(button, kItemEventClic, 2);  // the right button presses nothing
  EXPECT_EQ(Sprite(button)->m_curFrame, 6);
}

// The fifth right answer shows shutter frame 5, asks nothing new, hides the cursor and one
// second later reports "EndPuzzle" and closes with the cursor back.
TEST_F(PolygonesScreen, FiveRightAnswersSolveAndCloseASecondLater) {
  ASSERT_NO_FATAL_FAILURE(Open());
  for (int i = 0; i < 4; ++i) Choose(RightShape());
  ASSERT_EQ(screen->GetRightAnswers(), 4);
  const int question = screen->GetQuestionIndex();
  CLayoutCell* button = screen->GetButton(RightShape());
  screen->OnItemEvent(button, kItemEventRelease, 1);
  Pass(kEvaluateMs / 17 + 2);
  EXPECT_EQ(screen->GetRightAnswers(), 5);
  EXPECT_EQ(screen->GetShutter()->m_curFrame, 5);
  EXPECT_EQ(screen->GetQuestionIndex(), question);
  Pass(2);
  EXPECT_FALSE(MouseOn());
  EXPECT_EQ(Count("Fin Polygones 1"), 0);
  Pass(kCloseMs / 17 + 2);
  EXPECT_EQ(Count("Fin Polygones 1"), 1);
  EXPECT_EQ(Puzzle(), "");
  EXPECT_TRUE(MouseOn());
  EXPECT_EQ(game->GetCurInterface(), game->GetMainInterface());
}

// A wait that starts at frame time 0 is still a wait: the answer is evaluated 500 ms later.
TEST_F(PolygonesScreen, AWaitStartingAtTimeZeroRuns) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const int right = RightShape();
  screen->OnItemEvent(screen->GetButton(right), kItemEventRelease, 1);
  screen->Update(0);
  EXPECT_TRUE(screen->IsWaiting());
  screen->Update(499);
  EXPECT_TRUE(screen->IsAnswerPending());
  screen->Update(500);
  EXPECT_FALSE(screen->IsAnswerPending());
  EXPECT_EQ(screen->GetRightAnswers(), 1);
  EXPECT_TRUE(MouseOn());
}

// Leaving by the back-to-game button during an evaluation closes without "EndPuzzle" and
// gives the cursor back.
TEST_F(PolygonesScreen, LeavingDuringAWaitGivesTheCursorBack) {
  ASSERT_NO_FATAL_FAILURE(Open());
  screen->OnItemEvent(screen->GetButton(WrongShape()), kItemEventRelease, 1);
  Pass();
  ASSERT_FALSE(MouseOn());
  CLayoutCell* back = CMainInterface::Get()->GetHudCell("BackToGame");
  ASSERT_NE(back, nullptr);
  screen->OnItemEvent(back, kItemEventRelease, 1);
  Pass();
  EXPECT_EQ(Puzzle(), "");
  EXPECT_TRUE(MouseOn());
  EXPECT_EQ(Count("Fin Polygones"), 0);
}

}  // namespace
