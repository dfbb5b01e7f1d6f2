// The numeric keypad on the demo data root, its questions drawn from a random source of the
// test's own: the dot and bar keys within the figures 0 to 19, the clear key that teaches an
// ideogram, the two rules and their rewards, the diode blinking for a second after a validation,
// and a new question after a wrong one.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/GameCore.h"
#include "game/GameScreenFixture.h"
#include "game/screens/ClavierNumeriqueScreen.h"
#include "ui/JpegItem.h"

namespace {

using namespace Vorngen;

std::vector<int> g_draws;
size_t g_next = 0;
// The values in turn, again from the first after the last.
int NextDraw() { return g_draws.empty() ? 0 : g_draws[g_next++ % g_draws.size()]; }

class ClavierScreen : public screentest::GameScreenTest {
 protected:
  void TearDown() override {
    CClavierNumeriqueInterface::SetRandomSource(nullptr);
    GameScreenTest::TearDown();
  }
  // The keypad under that rule with these random values for its questions.
  CClavierNumeriqueInterface* OpenKeypad(bool sc, std::vector<int> draws) {
    g_draws = std::move(draws);
    g_next = 0;
    CClavierNumeriqueInterface::SetRandomSource(&NextDraw);
    keypad = Open<CClavierNumeriqueInterface>("ClavierNumerique",
                                              sc ? "nPuzzle6SC = 6" : "nPuzzle6SC = 5");
    return keypad;
  }
  void Press(const char* cell) { Click(keypad, keypad->GetCell(cell)); }
  // The value typed into the edited field from 0, with bars then dots.
  void Type(int value) {
    for (int i = 0; i < value / 5; ++i) Press("BAR");
    for (int i = 0; i < value % 5; ++i) Press("POINT");
  }
  // Both answers typed, answer cell 1 holding the first.
  void Answer(int first, int second) {
    Press("ENTER");
    Type(first);
    Press("ANSWER(0)");
    Type(second);
  }
  int EditedValue() const {
    return keypad->IsEditingFirst() ? keypad->GetFirstAnswer() : keypad->GetSecondAnswer();
  }
  // A validation, its second of blinking run by direct frames from that time.
  void ValidateAt(int t) {
    keypad->Update(t);
    Press("CANCEL");
    keypad->Update(t + 1001);
  }

  CClavierNumeriqueInterface* keypad = nullptr;
};

// The dot key adds 1 up to a figure with four dots, the bar key 5 up to three bars; a refused
// press plays the failure sound and changes nothing. The edited field shows its value.
TEST_F(ClavierScreen, DotAndBarKeysStayWithinTheFigures) {
  Start();
  ASSERT_NE(OpenKeypad(true, {0}), nullptr);
  struct Case {
    int start;
    std::vector<const char*> keys;
    int value;
    int refused;
  };
  for (const Case& c : {Case{0, {"POINT", "POINT", "POINT", "POINT", "POINT"}, 4, 1},
                        Case{0, {"BAR", "BAR", "BAR", "BAR"}, 15, 1},
                        Case{4, {"BAR", "BAR", "BAR"}, 19, 0}, Case{19, {"BAR", "POINT"}, 19, 2}}) {
    SCOPED_TRACE(std::to_string(c.start) + " " + c.keys[0]);
    Press("ENTER");
    Type(c.start);
    const int failures = Count("HUD : son P_Echec 0");
    for (const char* key : c.keys) Press(key);
    EXPECT_EQ(EditedValue(), c.value);
    EXPECT_EQ(puzzle::Frame(keypad->GetCell("ANSWER(1)")), c.value);
    EXPECT_EQ(Count("HUD : son P_Echec 0"), failures + c.refused);
  }
  // The other field takes the keys once clicked; the focus follows.
  Press("ANSWER(0)");
  EXPECT_FALSE(keypad->IsEditingFirst());
  EXPECT_EQ(puzzle::Frame(keypad->GetCell("FOCUS")), 0);
  Press("POINT");
  EXPECT_EQ(keypad->GetSecondAnswer(), 1);
  EXPECT_EQ(puzzle::Frame(keypad->GetCell("ANSWER(0)")), 1);
  Press("ANSWER(1)");
  EXPECT_TRUE(keypad->IsEditingFirst());
  EXPECT_EQ(puzzle::Frame(keypad->GetCell("FOCUS")), 1);
}

// The clear key empties both fields; with an answer typed it also teaches ideogram 7 once and
// says so, with both fields empty it teaches nothing.
TEST_F(ClavierScreen, TheClearKeyTeachesItsIdeogramOnce) {
  Start();
  ASSERT_NE(OpenKeypad(true, {0}), nullptr);
  CIdeogramBook& book = game->GetIdeogramBook();
  ASSERT_FALSE(book.IsIdeogramKnown(7));
  using Commands = std::vector<std::pair<std::string, std::string>>;
  Press("ENTER");
  EXPECT_FALSE(book.IsIdeogramKnown(7));
  EXPECT_EQ(commands, Commands{});
  Type(3);
  Press("ENTER");
  EXPECT_TRUE(book.IsIdeogramKnown(7));
  EXPECT_EQ(commands, (Commands{{"DisplayInfo", "2036 255 255 255 0"}}));
  EXPECT_EQ(keypad->GetFirstAnswer(), 0);
  EXPECT_EQ(puzzle::Frame(keypad->GetCell("ANSWER(1)")), 0);
  Type(3);
  Press("ENTER");
  EXPECT_EQ(commands.size(), 1u);
  // Pointing at the clear and validate keys names them; leaving clears the info line.
  commands.clear();
  keypad->OnItemEvent(keypad->GetCell("ENTER"), kItemEventEnter, 0);
  EXPECT_EQ(keypad->GetCursorNumber(), 12);
  keypad->OnItemEvent(keypad->GetCell("ENTER"), kItemEventLeave, 0);
  EXPECT_EQ(keypad->GetCursorNumber(), 8);
  keypad->OnItemEvent(keypad->GetCell("CANCEL"), kItemEventEnter, 0);
  keypad->OnItemEvent(keypad->GetCell("QUESTION(0)"), kItemEventLeave, 0);
  EXPECT_EQ(commands, (Commands{{"DisplayInfo", "2084 255 255 255 0"},
                                {"ClearInfo", ""},
                                {"DisplayInfo", "2079 255 255 255 0"},
                                {"ClearInfo", ""}}));
}

// Each rule's questions, expected answers, picture and reward: the right answers blink the
// diode for a second, then reward the player and end the puzzle; after wrong ones a new
// question is asked and the reward shrinks.
TEST_F(ClavierScreen, RightAnswersEndThePuzzleWithTheRulesReward) {
  Start();
  struct Case {
    bool sc;
    std::vector<int> draws;
    int x, y, first, second;
    int wrong;
    const char* background;
    const char* reward;
  };
  for (const Case& c :
       {Case{true, {32767, 0}, 13, 0, 19, 0, 2, "jpg\\SC_puzzle_fond.jpg", "HUD : QI + 18"},
        Case{true, {32767, 0}, 13, 0, 19, 0, 0, "jpg\\SC_puzzle_fond.jpg", "HUD : QI + 20"},
        Case{false,
             {32767, 32767},
             19,
             17,
             1,
             19,
             1,
             "jpg\\SL_puzzle_fond.jpg",
             "HUD : QI change par PuzzleClavierNumerique"}}) {
    SCOPED_TRACE(c.reward);
    ASSERT_NE(OpenKeypad(c.sc, c.draws), nullptr);
    EXPECT_EQ(keypad->IsSc(), c.sc);
    ASSERT_NE(keypad->GetBackground(), nullptr);
    EXPECT_EQ(keypad->GetBackground()->GetFileName(), c.background);
    EXPECT_EQ(keypad->GetFirstQuestion(), c.x);
    EXPECT_EQ(keypad->GetSecondQuestion(), c.y);
    EXPECT_EQ(puzzle::Frame(keypad->GetCell("QUESTION(1)")), c.x);
    EXPECT_EQ(puzzle::Frame(keypad->GetCell("QUESTION(0)")), c.y);
    EXPECT_EQ(keypad->GetFirstExpected(), c.first);
    EXPECT_EQ(keypad->GetSecondExpected(), c.second);
    int t = game->GetFrameTime() + 100;
    for (int i = 0; i < c.wrong; ++i, t += 2000) {
      Answer(c.first, c.second + 1);
      ValidateAt(t);
      EXPECT_EQ(keypad->GetErrors(), i + 1);
      EXPECT_EQ(keypad->GetFirstAnswer(), 0);
      EXPECT_EQ(keypad->GetFirstQuestion(), c.x);  // the same draws come again
    }
    const int rewards = Count(c.reward);
    const int endings = Count("Lanterne : fin de ClavierNumerique");
    Answer(c.first, c.second);
    ValidateAt(t);
    EXPECT_EQ(Count(c.reward), rewards + 1);
    EXPECT_EQ(Count("Lanterne : fin de ClavierNumerique"), endings + 1);
    Pass();
    EXPECT_EQ(Puzzle(), "");
  }
}

// After twenty wrong validations the SC rule gives no reward, yet the puzzle still ends.
TEST_F(ClavierScreen, NoRewardAfterTwentyErrors) {
  Start();
  ASSERT_NE(OpenKeypad(true, {32767, 0}), nullptr);
  int t = game->GetFrameTime() + 100;
  for (int i = 0; i < 20; ++i, t += 2000) {
    Answer(0, 0);
    ValidateAt(t);
  }
  EXPECT_EQ(keypad->GetErrors(), 20);
  Answer(19, 0);
  ValidateAt(t);
  EXPECT_EQ(Count("HUD : QI +"), 0);
  EXPECT_EQ(Count("Lanterne : fin de ClavierNumerique"), 1);
}

// For a second after a validation the diode blinks every 100 ms (active in the odd tenths),
// showing frame 0 for right and 1 for wrong, and every key is refused; a validation made at the
// frame time 0 blinks and ends as any other.
TEST_F(ClavierScreen, TheDiodeBlinksForASecondAfterAValidation) {
  Start();
  ASSERT_NE(OpenKeypad(true, {32767, 0}), nullptr);
  CLayoutCell* diode = keypad->GetCell("DIODE");
  ASSERT_NE(diode, nullptr);
  EXPECT_FALSE(diode->m_active);
  keypad->Update(0);
  Answer(1, 0);
  Press("CANCEL");
  ASSERT_TRUE(keypad->IsValidating());
  struct Step {
    int t;
    bool active;
  };
  for (const Step& step :
       {Step{50, false}, Step{150, true}, Step{250, false}, Step{950, true}, Step{1000, false}}) {
    SCOPED_TRACE(step.t);
    keypad->Update(step.t);
    EXPECT_TRUE(keypad->IsValidating());
    EXPECT_EQ(diode->m_active, step.active);
    EXPECT_EQ(puzzle::Frame(diode), 1);
  }
  Press("POINT");
  Press("ANSWER(1)");  // the second field stays the edited one
  EXPECT_EQ(keypad->GetSecondAnswer(), 0);
  EXPECT_FALSE(keypad->IsEditingFirst());
  keypad->Update(1001);
  EXPECT_FALSE(keypad->IsValidating());
  EXPECT_FALSE(diode->m_active);
  EXPECT_EQ(keypad->GetErrors(), 1);
  EXPECT_EQ(keypad->GetFirstAnswer(), 0);
}

}  // namespace
