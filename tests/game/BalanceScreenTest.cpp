// The isotope balance over the game's world, with the C library's generator seeded: weighings
// and their deductions, carrying isotopes, the timed return of the pans, the cursor, and the
// ways the puzzle ends.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/GameScreenFixture.h"
#include "game/screens/BalanceScreen.h"
#include "game/screens/MsgBoxScreen.h"
#include "host/Random.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace {

using namespace Vorngen;
using Balance = CBalanceInterface;

class BalanceScreen : public screentest::GameScreenTest {
 protected:
  void Start(float progress = 0.0f) {
    AddSprite("Spr\\SL_points_barre.SPR", 20);
    for (const char* file : {"Spr\\SL_annuler.SPR", "Spr\\SL_bouton.SPR",
                             "Spr\\SL_Cases_grisees.SPR", "Spr\\SL_Cases_illum.SPR"})
      AddSprite(file, 2);
    AddSprite("Spr\\SL_ecran.SPR", 4);
    for (const char* kind : {"N", "V", "X"})
      AddSprite(std::string("Spr\\L_Isotopeleger_") + kind + ".spr", 3);
    for (int i = 1; i <= 4; ++i)
      for (const char* side : {"D", "G"})
        AddSprite("Spr\\SL_isotope_0" + std::to_string(i) + "_" + side + "_.SPR", 1);
    AddFile("scp\\Puzzles\\Balance.scp", Script("BALANCE"));
    AddFile("scp\\Puzzles\\BalanceInterface.scp", Script("BALANCEINTERFACE"));
    LogPuzzleEnds();
    GameScreenTest::Start();
    CScriptFunction::SetGlobalFloat("bPuzzleBalanceL", progress);
  }
  Balance* OpenBalance() {
    host::Srand(7);
    return Open<Balance>("Balance");
  }
  int Light(const Balance& screen) const {
    for (int i = 0; i < Balance::kIsotopes; ++i)
      if (screen.GetIsotope(i).light) return i;
    return -1;
  }
  // The isotopes of those slots onto the pan ("LEFT" or "RIGHT") by a click and a release.
  static void Put(Balance& screen, const std::vector<int>& slots, const char* pan) {
    for (int slot : slots) {
      screen.OnItemEvent(screen.GetCell(std::to_string(slot).c_str()), kItemEventClic, 1);
      screen.OnItemEvent(screen.GetCell(pan), kItemEventRelease, 1);
    }
  }
  static void PressButton(Balance& screen) {
    screen.OnItemEvent(screen.GetCell("BUTTON"), kItemEventClic, 1);
  }
  static std::vector<int> States(const Balance& screen) {
    std::vector<int> states;
    for (int i = 0; i < Balance::kIsotopes; ++i) states.push_back(screen.GetIsotope(i).state);
    return states;
  }
  // Every isotope is in exactly one place: a slot, a pan or the hand.
  static bool NoneLost(const Balance& screen) {
    std::multiset<const CBalanceIsotope*> seen;
    for (int j = 0; j < Balance::kIsotopes; ++j)
      if (screen.GetSlot(j)) seen.insert(screen.GetSlot(j));
    for (const auto* pan : {&screen.GetLeftPan(), &screen.GetRightPan()})
      for (const CBalanceIsotope* isotope : *pan) seen.insert(isotope);
    if (screen.GetCarried()) seen.insert(screen.GetCarried());
    if (seen.size() != Balance::kIsotopes) return false;
    for (int i = 0; i < Balance::kIsotopes; ++i)
      if (seen.count(&screen.GetIsotope(i)) != 1) return false;
    return true;
  }
};

// Each weighing by the isotopes' roles (L the light one, other numbers the others in order):
// the states it leaves, whether it solves, and where the isotopes stay.
TEST_F(BalanceScreen, WeighingsProveWhatTheyCan) {
  Start();
  struct Case {
    const char* what;
    std::vector<int> left, right;  // -1 stands for the light isotope
    std::vector<int> lightPan;     // expected state of the light isotope
    int light, others;             // expected states: the light one, the rest (-1: mixed)
    bool solved;
    int screenFrame;
  };
  const Case cases[] = {
      {"one against one, light right", {0}, {-1}, {}, 1, 2, true, 2},
      {"one against one, light left", {-1}, {0}, {}, 1, 2, true, 1},
      {"both pans empty", {}, {}, {}, 0, 0, false, 3},
      {"two against one", {0, 1}, {-1}, {}, 0, 0, false, 2},
      {"four against four without it", {0, 1, 2, 3}, {4, 5, 6, 7}, {}, 1, 2, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Balance* screen = OpenBalance();
    ASSERT_NE(screen, nullptr) << Log();
    const int light = Light(*screen);
    ASSERT_GE(light, 0);
    std::vector<int> others;
    for (int i = 0; i < Balance::kIsotopes; ++i)
      if (i != light) others.push_back(i);
    auto slots = [&](const std::vector<int>& roles) {
      std::vector<int> out;
      for (int role : roles) out.push_back(role < 0 ? light : others[role]);
      return out;
    };
    Put(*screen, slots(c.left), "LEFT");
    Put(*screen, slots(c.right), "RIGHT");
    ASSERT_EQ(screen->GetLeftPan().size(), c.left.size());
    ASSERT_EQ(screen->GetRightPan().size(), c.right.size());
    PressButton(*screen);
    EXPECT_EQ(screen->GetWeighings(), 1);
    EXPECT_EQ(screen->GetIsotope(light).state, c.light);
    for (int other : others) EXPECT_EQ(screen->GetIsotope(other).state, c.others) << other;
    EXPECT_EQ(screen->GetSolved() != 0, c.solved);
    EXPECT_EQ(screen->GetScreenSprite()->m_curFrame, c.screenFrame);
    EXPECT_TRUE(NoneLost(*screen));
    game->CloseModule();
    Pass(2);
    ASSERT_EQ(Puzzle(), "");
  }
}

// Three against three with the light one among them: the heavier three and the three in the
// slots are proven normal, the lighter pan stays undecided until the next weighing.
TEST_F(BalanceScreen, ThreeAgainstThreeClearsTheHeavierPanAndTheSlots) {
  Start();
  Balance* screen = OpenBalance();
  ASSERT_NE(screen, nullptr) << Log();
  const int light = Light(*screen);
  std::vector<int> lighter = {light}, heavier, rest;
  for (int i = 0; i < Balance::kIsotopes; ++i) {
    if (i == light) continue;
    if (lighter.size() < 3)
      lighter.push_back(i);
    else if (heavier.size() < 3)
      heavier.push_back(i);
    else
      rest.push_back(i);
  }
  Put(*screen, heavier, "LEFT");
  Put(*screen, lighter, "RIGHT");
  PressButton(*screen);
  for (int i : lighter) EXPECT_EQ(screen->GetIsotope(i).state, 0) << i;
  for (const auto* group : {&heavier, &rest})
    for (int i : *group) EXPECT_EQ(screen->GetIsotope(i).state, 2) << i;
  EXPECT_EQ(screen->GetSolved(), 0);
}

// A fifth isotope over a full pan goes back to its slot; a click on a slot while one is still
// carried puts that one back first.
TEST_F(BalanceScreen, NoIsotopeIsLostOnTheWay) {
  Start();
  Balance* screen = OpenBalance();
  ASSERT_NE(screen, nullptr) << Log();
  Put(*screen, {0, 1, 2, 3, 4}, "LEFT");
  EXPECT_EQ(screen->GetLeftPan().size(), 4u);
  EXPECT_NE(screen->GetSlot(4), nullptr);
  EXPECT_EQ(screen->GetCarried(), nullptr);
  // The release of the first fell outside every cell: it is still carried.
  screen->OnItemEvent(screen->GetCell("5"), kItemEventClic, 1);
  ASSERT_EQ(screen->GetCarried(), &screen->GetIsotope(5));
  screen->OnItemEvent(screen->GetCell("6"), kItemEventClic, 1);
  EXPECT_EQ(screen->GetCarried(), &screen->GetIsotope(6));
  EXPECT_EQ(screen->GetSlot(5), &screen->GetIsotope(5));
  EXPECT_FALSE(screen->GetIsotope(5).dimmed && screen->GetSlot(5) == nullptr);
  EXPECT_TRUE(NoneLost(*screen));
  // Cancel puts everything back.
  screen->OnItemEvent(screen->GetCell("RIGHT"), kItemEventRelease, 1);
  screen->OnItemEvent(screen->GetCell("CANCEL"), kItemEventClic, 1);
  EXPECT_TRUE(screen->GetLeftPan().empty());
  EXPECT_TRUE(screen->GetRightPan().empty());
  EXPECT_EQ(screen->GetWeighings(), 0);
  EXPECT_TRUE(NoneLost(*screen));
}

// A result shown at time 0 still times out: its pans go back a second apart, then the cursor.
TEST_F(BalanceScreen, AResultShownAtTimeZeroStillReturnsThePans) {
  Start();
  Balance* screen = OpenBalance();
  ASSERT_NE(screen, nullptr) << Log();
  const int light = Light(*screen);
  screen->Update(0);
  Put(*screen, {light == 0 ? 1 : 0}, "LEFT");
  Put(*screen, {light == 2 ? 3 : 2}, "RIGHT");
  PressButton(*screen);
  ASSERT_TRUE(screen->IsResultShown());
  EXPECT_FALSE(game->GetInputState().IsActive());
  screen->Update(1001);
  EXPECT_TRUE(screen->GetLeftPan().empty());
  EXPECT_EQ(screen->GetRightPan().size(), 1u);
  screen->Update(2002);
  EXPECT_TRUE(screen->GetRightPan().empty());
  screen->Update(3003);
  EXPECT_FALSE(screen->IsResultShown());
  EXPECT_TRUE(game->GetInputState().IsActive());
}

// The cursor a weighing hid comes back when the screen closes during the wait, and when a voice
// line that outlasted the result ends.
TEST_F(BalanceScreen, TheCursorComesBackAfterAHiddenWait) {
  Start(1.0f);
  for (const bool closeEarly : {true, false}) {
    SCOPED_TRACE(closeEarly ? "closed during the wait" : "voice outlasting the result");
    Balance* screen = OpenBalance();
    ASSERT_NE(screen, nullptr) << Log();
    const int light = Light(*screen);
    const int a = light == 0 ? 1 : 0, b = light == 2 ? 3 : 2;
    Put(*screen, {a}, "LEFT");
    Put(*screen, {b}, "RIGHT");
    PressButton(*screen);
    ASSERT_FALSE(game->GetInputState().IsActive());
    if (closeEarly) {
      game->CloseModule();
      Pass(2);
      EXPECT_EQ(Puzzle(), "");
      EXPECT_TRUE(game->GetInputState().IsActive());
      continue;
    }
    screen->PlayDialog("Insecte", -2, 3061, nullptr, nullptr);
    for (int i = 0; i < 250 && screen->IsResultShown(); ++i) Pass();
    ASSERT_FALSE(screen->IsResultShown());
    screen->EndDialog();
    EXPECT_TRUE(game->GetInputState().IsActive());
    game->CloseModule();
    Pass(2);
  }
}

// Solved on a later visit, the puzzle ends 3000 ms on with "EndPuzzle" to the scene; the back
// button leaves at once before any weighing and asks through the message box after one.
TEST_F(BalanceScreen, EndsAfterTheWaitOrByTheBackButton) {
  Start(2.0f);
  Balance* screen = OpenBalance();
  ASSERT_NE(screen, nullptr) << Log();
  const int light = Light(*screen);
  Put(*screen, {light == 0 ? 1 : 0}, "LEFT");
  Put(*screen, {light}, "RIGHT");
  PressButton(*screen);
  Pass();
  EXPECT_TRUE(screen->IsEndWaiting());
  for (int i = 0; i < 170; ++i) Pass();
  EXPECT_EQ(Puzzle(), "Balance");
  for (int i = 0; i < 30 && Puzzle() == "Balance"; ++i) Pass();
  EXPECT_EQ(Puzzle(), "");
  EXPECT_EQ(Count(Log(), "Fin Balance"), 1u) << Log();
  EXPECT_TRUE(game->GetInputState().IsActive());

  CLayoutCell* back = nullptr;
  for (const bool weighed : {false, true}) {
    screen = OpenBalance();
    ASSERT_NE(screen, nullptr);
    back = screen->GetCell("BackToGame");
    ASSERT_NE(back, nullptr);
    if (weighed) PressButton(*screen);
    screen->OnItemEvent(back, kItemEventRelease, 1);
    Pass();
    EXPECT_EQ(Puzzle(), weighed ? "MsgBox" : "");
    while (!Puzzle().empty()) {
      game->CloseModule();
      Pass(2);
    }
  }
  EXPECT_EQ(Count(Log(), "Fin Balance"), 1u);
}

}  // namespace
