// The in-game interface as the game creates it, headless on the demo data root with the HUD's
// sprites written beside it: counters, gauges, text areas, the info line, the right click that
// opens the workshop, the lending of its cells to pages, Reload, LookAt, the object list, and its
// cell classes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "HudTestFixture.h"
#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/SpriteWriter.h"
#include "authoring/StringFileWriter.h"
#include "core/HeadlessEngineFixture.h"
#include "core/files/StringManager.h"
#include "core/save/SaveFile.h"
#include "core/save/SaveManager.h"
#include "display/DirectDrawWindow.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/dialog/DialogManager.h"
#include "game/hud/HudCells.h"
#include "game/inventory/Inventory.h"
#include "game/stores/CombiHistory.h"
#include "image/Draw.h"
#include "render3d/IntRect.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/TxtItem.h"

namespace {

namespace fs = std::filesystem;
using namespace Vorngen;
using hudtest::Sprite;

// Each test starts an engine through the fixture, drives the HUD by its public calls, then checks
// the cells, items, pixels or script log that result. Time comes either from the fixture's clock,
// moved by hand for counters and timed texts, or from the milliseconds passed to an update, as for
// the jump gauge and the held-object frames, so no test waits. Added scripts and sprites are
// written before the engine starts, while strings can be added once it runs. The later tests reach
// the save manager through the game and compare the journal, inventory, dialogue, ideogram and
// combination stores around a load or a new game.
class MainInterfaceTest : public hudtest::HudTest {};

// ---- counters ----

TEST_F(MainInterfaceTest, MoneyIsClampedToFourDigitsAndStoredSo) {
  StartEngine();
  struct Case {
    int money;
    int stored;
    const char* digits;
  };
  // The stored amount is clamped along with the digits, so later gains count from 9999 or 0 and
  // not from the number passed. Shorter amounts are padded with zeros, as 42 gives "0042".
  for (const Case& c : {Case{12345, 9999, "9999"}, Case{-3, 0, "0000"}, Case{42, 42, "0042"}}) {
    SCOPED_TRACE(c.money);
    hud->SetArgent(c.money);
    EXPECT_EQ(hud->GetArgent(), c.stored);
    EXPECT_EQ(Digits({"Argent1", "Argent2", "Argent3", "Argent4"}), c.digits);
  }
  // This counter has three digit cells, so its ceiling is 999 where the money's is 9999.
  hud->SetQI(1000);
  EXPECT_EQ(hud->GetQI(), 999);
  EXPECT_EQ(Digits({"QICent", "QIDiz", "QIUnit"}), "999");
}

TEST_F(MainInterfaceTest, TwoGainsWithinASecondAddUpAndTellTheSceneOnce) {
  StartInScene();
  CLayoutCell* argent = hud->GetHudCell("Argent");
  ASSERT_FALSE(argent->m_active);
  hud->AddArgent(10);
  EXPECT_TRUE(argent->m_active);  // shown at once
  clock.Advance(500);
  hud->AddArgent(5);
  // This is 1400 ms after the first gain but 900 ms after the second. The stored amount must still
  // be 0, which shows that a new gain restarts the wait.
  clock.Advance(900);
  hud->UpdateArgentCounter();
  EXPECT_EQ(hud->GetArgent(), 0);
  clock.Advance(101);
  hud->UpdateArgentCounter();
  EXPECT_EQ(hud->GetArgent(), 15);  // both, a second after the last
  EXPECT_EQ(Digits({"Argent1", "Argent2", "Argent3", "Argent4"}), "0015");
  // A second wait of 1000 ms starts when the sum is stored. At 998 ms the scene has not been told
  // yet, and the 2 ms that follow reach the limit.
  clock.Advance(998);
  hud->UpdateArgentCounter();
  EXPECT_EQ(Count(Log(), "Scene Argent Update 1"), 0u);
  clock.Advance(2);
  // Three updates past the limit must leave one notice in the log, so the counter has to forget
  // the pending notice once it is sent.
  for (int i = 0; i < 3; ++i) hud->UpdateArgentCounter();
  EXPECT_EQ(Count(Log(), "Scene Argent Update 1"), 1u) << Log();
  EXPECT_FALSE(argent->m_active);  // back to its shown flag
}

TEST_F(MainInterfaceTest, QIChangesAtOnceWhileHiddenAndAfterASecondWhileShown) {
  StartEngine();
  auto* blinker = dynamic_cast<CSprItem*>(hud->GetHudCell("QI")->GetItem());
  ASSERT_NE(blinker, nullptr);
  // With the counter hidden there is nothing to animate, so the gain is stored and the digits are
  // set within the call.
  hud->AddQI(5);
  EXPECT_EQ(hud->GetQI(), 5);
  EXPECT_FALSE(blinker->m_animated);
  EXPECT_EQ(Digits({"QICent", "QIDiz", "QIUnit"}), "005");

  // Once shown, the counter holds the gain back. The value stays at 5 while the item blinks,
  // becomes 12 after more than a second, and the blinking lasts one more second.
  hud->DisplayQI(true);
  hud->AddQI(7);
  EXPECT_EQ(hud->GetQI(), 5);
  EXPECT_TRUE(blinker->m_animated);
  clock.Advance(1001);
  hud->UpdateQICounter();
  EXPECT_EQ(hud->GetQI(), 12);
  clock.Advance(1000);
  hud->UpdateQICounter();
  EXPECT_FALSE(blinker->m_animated);
  // Stopping must also rewind the item to frame 0, or the counter would rest on whichever blink
  // frame came last.
  EXPECT_EQ(blinker->m_curFrame, 0);
}

// ---- gauges ----

TEST_F(MainInterfaceTest, JumpCursorRunsUpInOnePeriodAndBackInTheNext) {
  StartEngine();
  CSprItem* cursor = hud->GetJumpCursor();
  ASSERT_NE(cursor, nullptr);
  // The item's position is a fraction of the screen's height. Rounding to a row of 768 keeps a
  // tiny float error from moving the result by one.
  auto row = [&] { return static_cast<int>(std::lround(cursor->GetY() * 768)); };
  hud->DisplayJump(true);
  EXPECT_TRUE(cursor->IsVisible());
  // Passing -1 three times leaves the bounds and the period alone and arms the gauge. The next
  // update then takes its own time as the start, which is why the steps can count from an
  // arbitrary t0.
  hud->SetJump(-1, -1, -1);
  EXPECT_EQ(hud->GetJumpValue(), -1);  // armed
  struct Step {
    int at;
    int value;
    int row;
  };
  const int t0 = 100000;
  // The cursor travels 98 rows, from 410 at value 0 to 312 at value 100. Half way is 410 - 49 =
  // 361, met at 2500 ms going up and at 7500 ms coming down. The step at 15000 ms checks that the
  // cycle repeats.
  for (const Step& s : {Step{0, 0, 410}, Step{2500, 50, 361}, Step{5000, 100, 312},
                        Step{7500, 50, 361}, Step{10000, 0, 410}, Step{15000, 100, 312}}) {
    SCOPED_TRACE(s.at);
    hud->UpdateJumpGauge(t0 + s.at);
    EXPECT_EQ(hud->GetJumpValue(), s.value);
    EXPECT_EQ(row(), s.row);
  }
  // The band between the default bounds 40 and 60 stays visible on the 98-row bar at row 312.
  auto* bar = dynamic_cast<CSprItem*>(hud->GetHudCell("JumpClic")->GetItem());
  ASSERT_NE(bar, nullptr);
  // Bounds are percentages of the 98 rows, cut down to whole rows and measured from the bottom.
  // The upper bound gives 58.8, so 58 and row 352; the lower gives 39.2, so 39 and row 371.
  EXPECT_EQ(bar->GetClipTop(), 312 + 98 - 58);
  EXPECT_EQ(bar->GetClipBottom(), 312 + 98 - 39);

  // -1 keeps every value and arms again; a period of 0 or less is refused.
  hud->SetJump(-1, -1, -1);
  EXPECT_EQ(hud->GetJumpValue(), -1);
  EXPECT_EQ(hud->GetJumpPeriod(), 5000);
  for (int period : {0, -5}) {
    hud->SetJump(10, 90, period);
    EXPECT_EQ(hud->GetJumpPeriod(), 5000);
    hud->UpdateJumpGauge(t0);
    hud->UpdateJumpGauge(t0 + 5000);  // ends: the phase loop moves by whole periods
    EXPECT_EQ(hud->GetJumpValue(), 100);
  }
  // A refused period does not cancel the rest of the call: the upper bound of 90 was taken, and
  // 88.2 rows are cut to 88.
  EXPECT_EQ(bar->GetClipTop(), 312 + 98 - 88);
}

TEST_F(MainInterfaceTest, LevelBarShowsItsShareAndNothingForAZeroMaximum) {
  StartEngine();
  auto* bar = dynamic_cast<CSprItem*>(hud->GetHudCell("BidonLevel")->GetItem());
  ASSERT_NE(bar, nullptr);
  CLayoutCell* cell = hud->GetHudCell("BidonLevel");
  CCompositeCell* gauge = static_cast<CCompositeCell*>(hud->GetHudCell("Bidon"));
  // The clip is compared in screen rows, so the gauge must place its child before m_placedY is
  // read.
  gauge->PlaceChild(cell);
  const int top = static_cast<int>(cell->m_placedY * 768);
  struct Case {
    int level, maximum, clipTop;
  };
  // The bar is 90 rows high and is clipped from the top. Half full hides 45 rows, and empty hides
  // all 90. A maximum of 0 counts as empty whatever the level, so there is no division by zero.
  for (const Case& c : {Case{100, 100, top}, Case{0, 100, top + 90}, Case{50, 100, top + 45},
                        Case{50, 0, top + 90}, Case{0, 0, top + 90}}) {
    SCOPED_TRACE(testing::Message() << c.level << " of " << c.maximum);
    hud->SetBidonMaxLevel(c.maximum);
    hud->SetBidonLevel(c.level);
    EXPECT_EQ(bar->GetClipTop(), c.clipTop);
  }
}

// ---- texts ----

TEST_F(MainInterfaceTest, SelectingTheCurrentAreaKeepsATimedTextAnotherCancelsIt) {
  StartEngine();
  ASSERT_EQ(hud->GetTextAreaKind(), 0);
  hud->DisplayTimedText("Bonjour", 1000, CColor(0xFFFFFFFFu));
  EXPECT_TRUE(hud->GetActiveTextArea()->m_active);
  // A start of -1 means that no timed text is running.
  ASSERT_NE(hud->GetTimedTextStart(), -1);
  // Selecting the area already in use must leave the timer alone. A caller that selects its area
  // again before each line would otherwise cut the text short.
  hud->SelectTextArea(0);
  EXPECT_NE(hud->GetTimedTextStart(), -1);
  hud->SelectTextArea(1);
  EXPECT_EQ(hud->GetTimedTextStart(), -1);
  EXPECT_EQ(hud->GetActiveTextArea(), hud->GetDialogueArea(1));

  // A duration of 0 still shows the text: the update made at the same millisecond keeps it, since
  // more time than the duration has to pass before the area is hidden.
  hud->DisplayTimedText("Salut", 0, CColor(0xFFFFFFFFu));
  hud->UpdateTimedText();
  EXPECT_TRUE(hud->GetActiveTextArea()->m_active);
  clock.Advance(1);
  hud->UpdateTimedText();
  EXPECT_FALSE(hud->GetActiveTextArea()->m_active);  // gone at the next frame after 1 ms
}

class InfoLineTest : public MainInterfaceTest, public testing::WithParamInterface<int> {};

// The text ends at 1009/1024 of the screen and its shading runs from the text's cell to 5 pixels
// before the right edge, at every game size.
TEST_P(InfoLineTest, ShadingMeetsTheTextAndEndsFivePixelsBeforeTheEdge) {
  // The test parameter becomes the resolution setting before startup. Pixel positions are then
  // worked out from the size the game reports, not from a fixed 1024 by 768.
  StartEngine({{"bScreenResolution", std::to_string(GetParam())}});
  const int w = game->GetGameWidth(), h = game->GetGameHeight();
  hud->DisplayInfoText("Une lanterne", CColor(0xFFFFFFFFu));
  CLayoutCell* info = hud->GetHudCell("TxtInfo");
  ASSERT_TRUE(info->m_active);
  CItem* text = info->GetItem();
  ASSERT_NE(text, nullptr);
  EXPECT_NEAR(text->GetX() + text->GetWidth(), 1009.0f / 1024, 1e-5);
  EXPECT_NEAR(info->m_x, text->GetX(), 1e-6);

  // On a white back buffer, half-strength shading leaves a grey of 127 or 128 depending on
  // rounding, so the checks below accept both.
  FillRect(BackBufferSurface, CIntRect(0, 0, w - 1, h - 1), CColor(0xFFFFFFFFu));
  hud->DrawInfoBackground();
  // The row is one below the top of the cell, so that the sample does not depend on how the upper
  // edge is rounded.
  const int left = static_cast<int>(info->m_x * w), y = static_cast<int>(info->m_y * h) + 1;
  EXPECT_TRUE(PixelIs(left, y, 0xFF7F7F7Fu) || PixelIs(left, y, 0xFF808080u));
  EXPECT_TRUE(PixelIs(w - 6, y, 0xFF7F7F7Fu) || PixelIs(w - 6, y, 0xFF808080u));
  // The pixels just outside both ends must stay white. With w = 1024 the last shaded column is
  // 1018 and column 1019 is untouched.
  EXPECT_TRUE(PixelIs(left - 1, y, 0xFFFFFFFFu));
  EXPECT_TRUE(PixelIs(w - 5, y, 0xFFFFFFFFu));

  // An empty text hides the cell instead of leaving an empty line on screen.
  hud->DisplayInfoText("", CColor(0xFFFFFFFFu));
  EXPECT_FALSE(info->m_active);
}

INSTANTIATE_TEST_SUITE_P(GameSizes, InfoLineTest, testing::Values(0, 1, 2));

// ---- the workshop on a right click ----

TEST_F(MainInterfaceTest, RightClickOpensTheWorkshopOnlyWithTheLeftUpAndTheCursorShown) {
  StartEngine();
  struct Case {
    const char* what;
    bool leftNow, leftBefore, qcm, cursorShown, rightBefore, opens;
  };
  // Each refused case differs from the plain one in a single condition, so a failure names the
  // condition that was missed. The last case also shows that the press must be new: a button
  // already down in the previous frame does not count.
  const Case cases[] = {
      {"plain", false, false, false, true, false, true},
      {"left held", true, false, false, true, false, false},
      {"left held last frame", false, true, false, true, false, false},
      {"multiple choice", false, false, true, true, false, false},
      {"cursor hidden", false, false, false, false, false, false},
      {"right held from before", false, false, false, true, true, false},
  };
  int ms = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hud->SetQcm(c.qcm);
    hud->ShowCursor(c.cursorShown);
    game->SetButtonDown(0, c.leftNow);
    game->SetButtonDownBefore(0, c.leftBefore);
    game->SetButtonDown(1, true);
    game->SetButtonDownBefore(1, c.rightBefore);
    // The time moves on so that each case is a later frame. The first case opens the workshop and
    // the next five expect none, so the check has to answer for this update alone.
    hud->Update(ms += 17);
    EXPECT_EQ(OpenedWorkshop(), c.opens);
  }
  // Nor while a reply plays.
  AddStrings({{9003, "Bonsoir", "Snd\\horloge.wav"}});
  hud->SetQcm(false);
  // The flags set after this call repeat the plain case, which opens the workshop. The reply being
  // spoken is therefore the one reason left for refusing the click.
  ASSERT_TRUE(hud->PlayDialog("Gardien", 0, 9003, nullptr, hud->GetOwnSoundManager()));
  hud->ShowCursor(true);
  game->SetButtonDown(0, false);
  game->SetButtonDownBefore(0, false);
  game->SetButtonDownBefore(1, false);
  game->SetButtonDown(1, true);
  hud->Update(ms += 17);
  EXPECT_FALSE(OpenedWorkshop());
  hud->EndDialog();
  game->ClearButtonDown(1);
}

// ---- pages ----

TEST_F(MainInterfaceTest, AttachLendsEachCellOnceAndDetachTakesThemAllBack) {
  StartEngine();
  CCompositeCell page("Page", 0, 0, 1, 1, 0, -1, true, false);
  auto* own = new CLayoutCell("Own", 0, 0, 0.1f, 0.1f, 0, -1, true, false);
  page.AddCell(own);
  HudPageState state;
  hud->AttachHudToPage(&page, state);
  const auto& children = page.GetChildren();
  // The page has its own cell and 16 lent by the HUD. Comparing with the size of a set shows that
  // no cell was lent twice, not even the text area that is both active and one of the dialogue
  // areas.
  EXPECT_EQ(children.size(), 17u);
  EXPECT_EQ(std::set<CLayoutCell*>(children.begin(), children.end()).size(), children.size());
  EXPECT_EQ(state.textAreaKind, 0);
  // Detaching must not rely on the area active at that moment. It takes back the cells lent at
  // attach time and returns to kind 0, read from the record.
  hud->SelectTextArea(2);  // another active area while the page holds them
  hud->DetachHudFromPage(&page, state, true);
  ASSERT_EQ(page.GetChildren().size(), 1u);
  EXPECT_EQ(page.GetChildren().front(), own);
  EXPECT_EQ(hud->GetTextAreaKind(), 0);
}

// What a screen did to the gauges while it was open outlives it for the hourglass, the
// altimeter and the capsule speed; the others come back as they were. A pending gain is shown at
// once when a page borrows the counter.
TEST_F(MainInterfaceTest, DetachRestoresTheRecordButKeepsTheGaugesShownMeanwhile) {
  StartEngine();
  // The clock is not advanced after this gain, so it is still pending when the page attaches.
  hud->AddArgent(25);
  CCompositeCell page("Page", 0, 0, 1, 1, 0, -1, true, false);
  HudPageState state;
  hud->AttachHudToPage(&page, state);
  EXPECT_EQ(hud->GetArgent(), 25);
  EXPECT_EQ(Digits({"Argent1", "Argent2", "Argent3", "Argent4"}), "0025");
  // The gain had put the counter on screen for a while, but the record keeps its lasting state,
  // which is hidden. Otherwise detaching would leave the counter showing.
  EXPECT_FALSE(state.argent);
  // Everything is hidden first, so the gauges found visible after the detach are those switched on
  // below. The container gauge is switched on too, as the contrast: its state comes from the
  // record and it ends hidden.
  hud->HideHudItems();
  hud->DisplaySablier(true);
  hud->DisplayAltimetre(true);
  hud->DisplayBidon(true);
  hud->DetachHudFromPage(&page, state, false);
  EXPECT_TRUE(hud->GetHudCell("Sablier")->m_active);
  EXPECT_TRUE(hud->GetHudCell("Altimetre")->m_active);
  EXPECT_FALSE(hud->GetHudCell("CapsuleSpeed")->m_active);
  EXPECT_FALSE(hud->GetHudCell("Bidon")->m_active);  // from the record
}

TEST_F(MainInterfaceTest, APageDeletedWhileItHoldsTheCellsLeavesTheHudWhole) {
  StartEngine();
  HudPageState state;
  auto page = std::make_unique<CCompositeCell>("Page", 0, 0, 1, 1, 0, -1, true, false);
  hud->AttachHudToPage(page.get(), state);
  // The page must not delete the borrowed cells with its own. The HUD has to keep them and stay
  // able to update and draw, which the calls below exercise after the page is gone.
  page.reset();  // no detach
  for (const char* name : {"Dialogue1", "BackToGame", "InHand", "Argent", "QI", "TxtInfo"})
    EXPECT_NE(hud->GetHudCell(name), nullptr) << name;
  hud->DisplayInfoText("Encore", CColor(0xFFFFFFFFu));
  hud->Update(2000);
  hud->Draw();

  // And a page that outlives the HUD's cells forgets them.
  CCompositeCell other("Other", 0, 0, 1, 1, 0, -1, true, false);
  hud->AttachHudToPage(&other, state);
  ASSERT_EQ(other.GetChildren().size(), 16u);
  // Reload replaces the HUD's cells while this page still holds the old ones. They have to leave
  // its child list as they are destroyed, or the last Draw would follow dangling pointers.
  ASSERT_TRUE(hud->Reload());
  EXPECT_TRUE(other.GetChildren().empty());
  other.Draw();
}

// ---- reload, look-at, objects ----

TEST_F(MainInterfaceTest, ReloadReturnsCountersAndGaugesToTheirStart) {
  StartEngine();
  hud->SetArgent(50);
  hud->SetQI(7);
  hud->DisplayJump(true);
  hud->SetJump(10, 20, 300);
  // One update takes the gauge out of its armed state, so the -1 found after the reload proves a
  // reset and not a value that never changed.
  hud->UpdateJumpGauge(5);
  hud->DisplayBidon(true);
  hud->DisplayQI(true);
  // This gain is left pending on purpose. The 3000 ms that pass after the reload would be more
  // than enough to store it if it had survived.
  hud->AddArgent(3);
  ASSERT_TRUE(hud->Reload());
  EXPECT_EQ(hud->GetArgent(), 0);
  EXPECT_EQ(hud->GetQI(), 0);
  EXPECT_EQ(hud->GetJumpPeriod(), 5000);
  EXPECT_EQ(hud->GetJumpValue(), -1);
  EXPECT_EQ(Digits({"Argent1", "Argent2", "Argent3", "Argent4"}), "0000");
  for (const char* gauge :
       {"Jump", "JumpClic", "Bidon", "Sablier", "Altimetre", "CapsuleSpeed", "Argent", "QI"})
    EXPECT_FALSE(hud->GetHudCell(gauge)->m_active) << gauge;
  EXPECT_FALSE(hud->GetJumpCursor()->IsVisible());
  clock.Advance(3000);
  hud->UpdateArgentCounter();
  EXPECT_EQ(hud->GetArgent(), 0);  // the pending gain went with the reload
}

TEST_F(MainInterfaceTest, LookAtTurnsToAKnownItemOfTheSceneAndIgnoresTheRest) {
  StartEngine();
  // A field of view of 0 means that no look-at has been set.
  hud->LookAt("Mouette", true);  // no scene yet
  EXPECT_EQ(hud->GetLookAtView().fov, 0.0f);
  game->DisplayMenu(false);
  // The scene is loaded over several frames once the menu is closed, and the name check below
  // confirms it is there before its items are looked up.
  RunPasses(clock, 30);
  ASSERT_STREQ(game->GetCurSceneName(), "Lanterne");
  // The unknown name is tried before the known one, because the 0 expected here would no longer be
  // seen after a successful call.
  hud->LookAt("Personne", true);
  EXPECT_EQ(hud->GetLookAtView().fov, 0.0f);
  hud->LookAt("Mouette", false);
  EXPECT_FLOAT_EQ(hud->GetLookAtView().fov, 1.3264503f);
}

TEST_F(MainInterfaceTest, ObjectListTakesMoreThanEightObjects) {
  StartEngine();
  std::vector<std::unique_ptr<CTxtItem>> objects;
  for (int i = 0; i < 12; ++i) {
    objects.push_back(std::make_unique<CTxtItem>());
    ASSERT_TRUE(objects.back()->Setup(("Objet" + std::to_string(i)).c_str(), 0, 0, 0.1f, 0.1f));
    EXPECT_TRUE(hud->AddObject(objects.back().get()));
  }
  // A null object is refused and not counted, so the size stays at 12.
  EXPECT_FALSE(hud->AddObject(nullptr));
  EXPECT_EQ(hud->GetObjects().size(), 12u);
  EXPECT_EQ(hud->m_maxObjects, CMainInterface::kMaxObjects);
  // The list holds plain pointers to objects owned by this test. It is emptied here, before the
  // vector destroys them.
  hud->ClearObjects();
}

// ---- cell classes ----

TEST_F(MainInterfaceTest, TakenObjectFadesInStaysAndFadesOutThenTheFrameEmpties) {
  StartEngine();
  CHeldObjectFrame* taken = hud->GetTaken();
  CSprItem object;
  ASSERT_TRUE(object.Create("Objet", "spr\\A_prise_objet.SPR", -1, 0, 0, 1024, 768, true, false));
  taken->Show(&object, false);
  struct Step {
    int at, alpha;
  };
  const int t0 = 5000;
  // Each frame's alpha is that of the time shown until the frame before.
  for (const Step& s : {Step{0, 0}, Step{500, 0}, Step{1000, 15}, Step{1500, 31}, Step{2000, 31},
                        Step{2500, 31}, Step{2750, 15}}) {
    SCOPED_TRACE(s.at);
    taken->Update(t0 + s.at);
    EXPECT_EQ(taken->GetAlpha(), s.alpha);
    EXPECT_EQ(taken->GetItem(), &object);
  }
  taken->Update(t0 + 3000);
  EXPECT_EQ(taken->GetItem(), nullptr);
  EXPECT_TRUE(taken->IsCleared());

  // Hold mode: opaque until replaced.
  CHeldObjectFrame* inHand = hud->GetInHand();
  // The second argument chooses hold mode. No time limit applies there, so the object is still in
  // the frame after 60 seconds, far beyond the 3 seconds of the other mode.
  inHand->Show(&object, true);
  for (int at : {0, 5000, 60000}) inHand->Update(t0 + at);
  EXPECT_EQ(inHand->GetAlpha(), 31);
  EXPECT_EQ(inHand->GetItem(), &object);
}

TEST_F(MainInterfaceTest, FramesNameTheirBackgroundsApartAndNeverDeleteTheirObject) {
  StartEngine();
  // Items are looked up by name across the game. Each frame puts its own name before those of its
  // two backgrounds, so that two frames do not answer for one another.
  for (const char* name : {"InHandFondHold", "InHandFondTake", "TakenFondHold", "TakenFondTake"})
    EXPECT_NE(game->FindItem(name), nullptr) << name;
  auto object = std::make_unique<CTxtItem>();
  ASSERT_TRUE(object->Setup("Objet", 0, 0, 0.1f, 0.1f));
  {
    CHeldObjectFrame frame("Other", 0, 0, 0.1f, 0.1f, 0, -1, true, false);
    // The frame borrows the object and owns its backgrounds. Leaving the block must remove the
    // backgrounds from the game's lookup and leave the object to its owner.
    frame.Show(object.get(), true);
    EXPECT_NE(game->FindItem("OtherFondHold"), nullptr);
  }
  EXPECT_EQ(game->FindItem("OtherFondHold"), nullptr);
  EXPECT_EQ(object->GetName(), "Objet");  // still alive
}

TEST_F(MainInterfaceTest, HudTextPutsABlankLineBetweenTextsWhenAsked) {
  StartEngine();
  authoring::CStringFileWriter strings;
  strings.Add(9001, "Une ligne");
  const std::string bytes = strings.Build();
  ASSERT_TRUE(game->GetStringManager().LoadFromMemory(bytes.data(), bytes.size()));
  CHudText text("T", 0, 0, 0.5f, 0.1f, 0, -1, true, false);
  const std::string a = "Une ligne";
  // With true, a text gets a line break before it as well as after it. Two calls in a row
  // therefore leave a blank line between the texts, and the very first text also starts with a
  // break.
  text.AppendTextId(9001, true);
  text.AppendTextId(9001, true);
  EXPECT_EQ(text.GetText(), "\r\n" + a + "\r\n\r\n" + a + "\r\n");
  text.ClearText();
  text.AppendTextId(9001, false);
  EXPECT_EQ(text.GetText(), a + "\r\n");
}

// ---- the hand and the events ----

TEST_F(MainInterfaceTest, TheDraggedObjectShowsInHandAndMarksTheHandChanged) {
  StartEngine();
  auto object = std::make_unique<CTxtItem>();
  ASSERT_TRUE(object->Setup("Cle", 0, 0, 0.1f, 0.1f));
  // The flag is cleared before each action, so that what is read afterwards comes from that action
  // alone.
  game->SetHeldObjectChanged(false);
  hud->SetDragged(object.get());
  EXPECT_TRUE(game->HeldObjectChanged());
  EXPECT_EQ(hud->GetInHand()->GetItem(), object.get());
  EXPECT_TRUE(hud->GetInHand()->IsHoldMode());
  EXPECT_TRUE(hud->GetInHand()->m_active);
  game->SetHeldObjectChanged(false);
  hud->SetDragged(object.get());  // the same object
  EXPECT_FALSE(game->HeldObjectChanged());
  // Refresh marks the hand as changed even though the object is the same, so whatever depends on
  // the flag is brought up to date again.
  hud->Refresh();
  EXPECT_TRUE(game->HeldObjectChanged());
  hud->SetDragged(nullptr);
  EXPECT_EQ(hud->GetInHand()->GetItem(), nullptr);
}

// The demo's HUD script answers the events the HUD raises: the QI a screen raises goes to the
// counter, which stays at 0 or above, and the keypad's end gives the story's 20 once.
TEST_F(MainInterfaceTest, RaisedEventsReachTheHudsScript) {
  StartEngine();
  EXPECT_TRUE(hud->RaiseQIEvent(3));
  EXPECT_EQ(hud->GetQI(), 3);
  // 3 - 4 would be -1, but the script stops at 0, and its log line gives the value after that
  // limit.
  EXPECT_TRUE(hud->RaiseQIEvent(-4));
  EXPECT_EQ(hud->GetQI(), 0);
  EXPECT_TRUE(hud->RaiseSoundEvent("P_Echec", 2));
  EXPECT_TRUE(hud->RaiseChangeQIEvent("PuzzleClavierNumerique"));
  // The second call is still answered, so it returns true, but the reward is not given again: the
  // counter ends at 20 and not 40.
  EXPECT_TRUE(hud->RaiseChangeQIEvent("PuzzleClavierNumerique"));
  EXPECT_EQ(hud->GetQI(), 20);
  EXPECT_TRUE(InOrder(Log(), {"HUD : QI + 3 = 3", "HUD : QI - 4 = 0", "HUD : son P_Echec 2",
                              "HUD : QI change par PuzzleClavierNumerique", "HUD : QI + 20 = 20"}))
      << Log();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

// The save and load events go to the HUD's script alone, named "Interface": "Save" with the
// number of saves listed for the profile (slot 0 always listed), "Load" with that number less one
// and only when it is 2 or more. Each call sends one event at most.
TEST_F(MainInterfaceTest, SaveAndLoadEventsTellTheHudsScriptTheListedSaves) {
  AddScript("Scp\\Interface.scp", "INTERFACE", "",
            "function INTERFACE.ActionNotify(name, event, data, value)\n"
            "  Log(\"HUD recoit \" .. name .. \" \" .. event .. \" \" .. value .. \"\\n\")\n"
            "end\n");
  // The scene's script logs with the same word as the HUD's. An event sent to the scene by mistake
  // would show up as an extra line and break the comparison below.
  AddScript("Scp\\Lanterne.scp", "LANTERNE", "",
            "function LANTERNE.ActionNotify(name, event, data, value)\n"
            "  Log(\"Scene recoit \" .. event .. \"\\n\")\n"
            "end\n");
  Start();
  // Events logged during startup are left out by reading the log from this position on.
  const size_t before = Log().size();
  auto sent = [&] {
    std::vector<std::string> lines;
    std::istringstream in(Log().substr(before));
    for (std::string line; std::getline(in, line);)
      if (line.find("recoit") != std::string::npos) lines.push_back(line);
    return lines;
  };
  EXPECT_TRUE(hud->RaiseSaveEvent());
  // The call succeeds even when it has nothing to send, so its result does not tell whether the
  // script was reached.
  EXPECT_TRUE(hud->RaiseLoadEvent());  // one listed: no event
  CSaveManager* saves = game->GetSaveManager();
  ASSERT_TRUE(saves->Save(1, "premiere", 0));
  ASSERT_TRUE(saves->Save(2, "seconde", 0));
  EXPECT_TRUE(hud->RaiseSaveEvent());
  EXPECT_TRUE(hud->RaiseLoadEvent());
  // The first save event counts slot 0 alone. After two saves three are listed, so the save event
  // carries 3 and the load event 2. Comparing the whole list also checks the order and that
  // nothing was sent twice.
  EXPECT_EQ(sent(),
            (std::vector<std::string>{"HUD recoit Interface Save 1", "HUD recoit Interface Save 3",
                                      "HUD recoit Interface Load 2"}))
      << Log();
}

// A combination of the history, as the workshop records one.
CCombi HistoryCombi(const char* a, const char* b, const char* result) {
  CCombi combi;
  combi.operands = {{{a}}, {{b}}};
  combi.results = {{{result}}};
  return combi;
}

// A save keeps the combination history: loading it brings back its records in their order, in
// place of those made since.
TEST_F(MainInterfaceTest, ASaveBringsBackTheCombinationHistory) {
  Start();
  CCombiHistory& history = game->GetCombiHistory();
  const CCombi first = HistoryCombi("Lentille", "Chiffon", "LentillePropre");
  const CCombi second = HistoryCombi("Sangle", "Sangle", "SangleDouble");
  ASSERT_TRUE(history.AddCombiHistoryEntry(first));
  ASSERT_TRUE(history.AddCombiHistoryEntry(second));
  CSaveManager* saves = game->GetSaveManager();
  ASSERT_TRUE(saves->Enumerate("Profile1"));
  ASSERT_TRUE(saves->Save(1, "historique", 0)) << Log();
  history.ClearCombiHistory();
  // The history now lacks the saved records and holds an unrelated one. The load has to remove
  // this record, not just add the saved ones to it.
  ASSERT_TRUE(history.AddCombiHistoryEntry(HistoryCombi("Corde", "Crochet", "Grappin")));
  ASSERT_TRUE(saves->Enumerate("Profile1"));
  ASSERT_TRUE(saves->Load(1, 0)) << Log();
  EXPECT_EQ(history.Records(), (std::vector<CCombi>{first, second}));
}

// A new game (the scripts' "ReInitGame") starts with an empty journal on its first page, the
// ideogram book and the combination history emptied.
TEST_F(MainInterfaceTest, ANewGameEmptiesTheJournalTheBookAndTheHistory) {
  Start();
  game->GetJournal().AddNewsEntry({kNewsText, 3001, "", ""});
  // Both page numbers are moved away from 1, so finding 1 and 1 afterwards shows that they were
  // reset.
  game->GetJournal().SetPages(3, 4);
  ASSERT_TRUE(game->GetIdeogramBook().LearnIdeogram(5));
  ASSERT_TRUE(game->GetCombiHistory().AddCombiHistoryEntry(
      HistoryCombi("Lentille", "Chiffon", "LentillePropre")));
  // A result of 0 means that the script chunk ran without error. The value returned by the
  // function itself is kept in a global and read below.
  ASSERT_EQ(game->GetScriptManager().DoString("nReInit = ReInitGame()"), 0);
  // The starting value differs from the expected 0, so a global that was never read cannot pass
  // for success.
  float result = -2;
  EXPECT_TRUE(CScriptFunction::GetGlobalFloat("nReInit", result));
  EXPECT_EQ(result, 0.0f) << Log();
  EXPECT_TRUE(game->GetJournal().Entries().empty());
  EXPECT_EQ(game->GetJournal().CurrentPage(), 1);
  EXPECT_EQ(game->GetJournal().PageCount(), 1);
  EXPECT_FALSE(game->GetIdeogramBook().IsIdeogramKnown(5));
  EXPECT_TRUE(game->GetCombiHistory().Records().empty());
}

// ---- marker and picture window ----

TEST_F(MainInterfaceTest, MarkerShowsFrameThreeUntilSwitchedOnUnlessItHasNoMore) {
  const uint32_t colors[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u};
  for (int frames : {5, 3}) {
    authoring::SprFixture fixture;
    for (int i = 0; i < frames; ++i) {
      authoring::SprFrameFixture frame;
      // Each frame is a square of one colour, so a single pixel tells which frame was drawn. The
      // offset of 40 puts the square at 40 to 47, around the pixel at 42, 42, as long as the
      // sprite itself lies at 0, 0.
      frame.picture = {8, 8, std::vector<uint32_t>(64, colors[i])};
      frame.dx = 40;
      frame.dy = 40;
      fixture.frames.push_back(frame);
    }
    AddFile("Spr\\Marque" + std::to_string(frames) + ".spr", authoring::BuildSpr(fixture));
  }
  StartEngine();
  for (int frames : {5, 3}) {
    SCOPED_TRACE(frames);
    auto* sprite = NewHudSprite("M", ("Spr\\Marque" + std::to_string(frames) + ".spr").c_str(), 10,
                                0.0f, 0.0f);
    ASSERT_NE(sprite, nullptr);
    CHudMarker marker("Marque", 0, 0, 0.1f, 0.1f, 0, -1, true, false);
    marker.SetItem(sprite);
    marker.m_autoPlace = false;
    // Frame 1 is neither the first frame nor frame 3, so the checks can tell apart a rewind, a
    // step forward and the marker's own choice.
    sprite->m_curFrame = 1;
    marker.Update(100);
    marker.Update(150);
    EXPECT_EQ(sprite->m_curFrame, 1);  // still while off
    marker.Draw();
    EXPECT_EQ(sprite->m_curFrame, 1);
    // While off, the marker draws frame 3, counted from 0, without changing the current frame. The
    // sprite with three frames has no such frame and falls back to frame 1, which is green.
    EXPECT_TRUE(PixelIs(42, 42, frames > 3 ? colors[3] : colors[1]));
    marker.SetOn(true);
    marker.Update(200);
    marker.Update(215);
    EXPECT_NE(sprite->m_curFrame, 1);
    marker.Draw();
    EXPECT_TRUE(PixelIs(42, 42, colors[sprite->m_curFrame]));
  }
}

TEST_F(MainInterfaceTest, PictureWindowShowsThePictureItsIdNames) {
  StartEngine();
  // The text of the string is the picture's file name, so the window goes from an id to a file
  // through the string table.
  AddStrings({{9004, authoring::kDemoMenuPicture, ""}});
  CPictureWindow window("Fenetre", 0, 0, 1, 1, 0, -1, true, false);
  ASSERT_NE(window.GetTextCell(), nullptr);
  EXPECT_EQ(window.FindCell("WText"), window.GetTextCell());
  EXPECT_EQ(window.FindCell("WPicture"), window.GetPictureCell());
  ASSERT_TRUE(window.SetPicture(9004));
  CJpegItem* picture = window.GetPictureItem();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetName(), "Picture");
  // The picture is shown at twice its size, and the cell's width is a fraction of the game's
  // width: 256 pixels in a width of 1024 would give 0.5.
  EXPECT_FLOAT_EQ(window.GetPictureCell()->m_width,
                  2.0f * picture->GetPictureWidth() / game->GetGameWidth());
  EXPECT_EQ(window.GetTextCell()->GetTextItem()->GetJustifyV(), 2);
  // An id without a string makes the call fail and leaves a message in the log.
  EXPECT_FALSE(window.SetPicture(9999));
  EXPECT_NE(Log().find("image 9999 inconnue"), std::string::npos);
}

}  // namespace

// ---- the game's saves ----

namespace {
// What a load must restore: the journal, the inventory's newly obtained row, the played subjects
// and the known ideograms.
auto GameState(CGameCore& game) {
  std::vector<std::string> caph;
  for (const CInventoryObject& object : CInventoryState::Instance().caph)
    caph.push_back(object.name);
  std::vector<bool> known;
  for (int i = 0; i < 22; ++i) known.push_back(game.GetIdeogramBook().IsIdeogramKnown(i));
  // make_tuple stores copies of the lists, so a state taken here does not follow later changes to
  // the game and can be compared after a load.
  return std::make_tuple(game.GetJournal().Entries(), caph, GetDialogManager().PlayedSubjects(),
                         known);
}
}  // namespace

TEST_F(MainInterfaceTest, AGameSaveHoldsTheGameSectionsAndACutOneChangesNothing) {
  StartInScene();
  CSaveManager* saves = game->GetSaveManager();
  ASSERT_NE(saves, nullptr);
  ASSERT_TRUE(saves->Enumerate("Profile1"));
  game->GetJournal().AddNewsEntry({kNewsText, 3001, "", ""});
  AddObjectToCaph("Cle", -1);
  GetDialogManager().PlaySubject("Phare");
  game->GetIdeogramBook().LearnIdeogram(4);
  const auto saved = GameState(*game);
  ASSERT_TRUE(saves->Save(1, "Phare", 0));
  ASSERT_TRUE(saves->Save(-2, "Phare", 0));  // the same without a thumbnail

  // Each of the four parts is changed, so a load that restores only some of them, or a refused one
  // that touches one, makes the comparison fail.
  game->GetJournal().ClearJournal();
  TakeFirstCaphObject();
  GetDialogManager().PlaySubject("Radio");
  game->GetIdeogramBook().LearnIdeogram(7);
  const auto changed = GameState(*game);
  ASSERT_NE(changed, saved);

  // The records end the file: every cut among them is refused and changes nothing.
  CMemorySaveOutput records;
  // Writing the records to memory serves as a measure: their size sets how far from the end of the
  // file the cuts begin.
  ASSERT_GT(saves->WriteRecords(records), 2);
  const fs::path file = fs::path(saves->ProfileFolder()) / "Save002_00.tmp";
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  ASSERT_GT(bytes.size(), records.Size());
  // The cut is the number of bytes kept. For a file of 1000 bytes and records of 200 it runs from
  // 800 to 999, so the complete file is not tried here.
  for (size_t cut = bytes.size() - records.Size(); cut < bytes.size(); ++cut) {
    ASSERT_FALSE(saves->LoadFromMemory(bytes.data(), cut, false)) << cut;
    // A refused load must be all or nothing. The state is compared after each cut, so sections
    // read before the missing bytes may not have been applied.
    ASSERT_EQ(GameState(*game), changed) << cut;
  }
  ASSERT_TRUE(saves->Enumerate("Profile1"));
  ASSERT_TRUE(saves->Load(1, 0));
  EXPECT_EQ(GameState(*game), saved);
}
