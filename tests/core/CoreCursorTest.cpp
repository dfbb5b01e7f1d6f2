// Cursor slots, selection rules, the wait cursor, centred view, the cursor phase and the carried
// item.
#include <gtest/gtest.h>

#include "CoreFakes.h"
#include "display/InputState.h"
#include "panorama/WarpItem.h"
#include "support/LogCapture.h"
#include "ui/LayoutCell.h"

namespace {

using namespace coretest;
using testsupport::LogCapture;

// Exercises the core's cursor table, from binding a sprite to a slot, through selecting it, to
// placing and drawing it. The fixture puts fake cursors into the core and sets the mouse in the
// global InputState; UpdateCursor then reads that position and draws. The fakes write their draws
// into the core's journal, so a test can check both what was drawn and in which order.
class CoreCursor : public CoreTest {
 protected:
  // The fake must be added before the slot is bound: Cursor then finds it by its file name, where
  // it would otherwise make a sprite of its own. The default size of 0 x 0 keeps the edge
  // correction out of tests that don't need it.
  FakeCursor* AddCursor(int slot, const std::string& file, int w = 0, int h = 0) {
    auto* cursor = new FakeCursor(core->journal, file, w, h);
    core->AddItem(cursor);
    EXPECT_TRUE(core->Cursor(slot, file.c_str()));
    return cursor;
  }
  // Takes pixels, while the core reports the cursor as fractions of the game size.
  void PlaceMouse(int x, int y) {
    InputState.mouseX = x;
    InputState.mouseY = y;
  }
};

// Slot 15 locks the selection: slot 3 has an item, yet it is refused and 15 stays current until
// ReleaseCursor is called.
TEST_F(CoreCursor, WaitCursorHoldsUntilReleased) {
  AddCursor(3, "spr\\arrow.spr");
  AddCursor(15, "spr\\wait.spr");
  EXPECT_TRUE(core->SetCursor(15));
  EXPECT_FALSE(core->SetCursor(3));
  EXPECT_EQ(core->GetCurrentCursor(), 15);
  core->ReleaseCursor();
  EXPECT_TRUE(core->SetCursor(3));
  EXPECT_EQ(core->GetCurrentCursor(), 3);
}

TEST_F(CoreCursor, SelectionRefusals) {
  AddCursor(3, "spr\\arrow.spr");
  struct Case {
    int index;
    bool accepted;
  };
  // Slot 8 is current at start; slot 5 has no item; 16 and -1 are outside the table.
  const Case cases[] = {{8, false}, {5, false}, {16, false}, {-1, false}, {3, true}, {3, false}};
  // The rows share one core, so their order matters: slot 3 is accepted first and then refused,
  // because by then it is the current one.
  for (const Case& c : cases) EXPECT_EQ(core->SetCursor(c.index), c.accepted) << c.index;
}

// No fake is added here, so Cursor makes the item itself. The second name differs only in case and
// must reuse that item, which leaves one global item for two slots.
TEST_F(CoreCursor, SlotsSharingASpriteFileShareOneItem) {
  ASSERT_TRUE(core->Cursor(2, "spr\\Hand.spr"));
  ASSERT_TRUE(core->Cursor(4, "SPR\\HAND.SPR"));
  EXPECT_EQ(core->GetCursorSlot(2)->item, core->GetCursorSlot(4)->item);
  EXPECT_EQ(core->GetGlobalItems().size(), 1u);
  // The slot file search compares exactly.
  EXPECT_EQ(core->FindCursorItem("spr\\Hand.spr"), core->GetCursorSlot(2)->item);
  EXPECT_EQ(core->FindCursorItem("spr\\hand.spr"), nullptr);
}

TEST_F(CoreCursor, OutOfRangeSlotIsLogged) {
  LogCapture log;
  EXPECT_FALSE(core->Cursor(16, "spr\\x.spr"));
  EXPECT_TRUE(log.Contains("Erreur( CCore \\ Cursor ) : Erreur handle curseur invalide !"));
}

TEST_F(CoreCursor, ExitZoomCursorDoesNotLoop) {
  ASSERT_TRUE(core->Cursor(1, "spr\\c_exitzoom.spr"));
  ASSERT_TRUE(core->Cursor(2, "spr\\other.spr"));
  // The casts are used without a null check, so this test also relies on Cursor making
  // CCursorSprite items.
  EXPECT_FALSE(dynamic_cast<CCursorSprite*>(core->GetCursorSlot(1)->item)->m_loop);
  EXPECT_TRUE(dynamic_cast<CCursorSprite*>(core->GetCursorSlot(2)->item)->m_loop);
}

// Setting a wait item selects slot 15 and holds it, without a call to SetCursor; passing null
// returns to slot 8, the one current at start.
TEST_F(CoreCursor, WaitCursorItemSelectsAndClears) {
  FakeItem wait(core->journal, "wait");
  core->SetWaitCursor(&wait);
  EXPECT_EQ(core->GetCurrentCursor(), 15);
  EXPECT_FALSE(core->IsCursorReleased());
  core->SetWaitCursor(nullptr);
  EXPECT_EQ(core->GetCurrentCursor(), 8);
}

// The last argument is the slot. The event name must match in full, so SetCursorX changes nothing.
TEST_F(CoreCursor, ScriptEventSetCursorSelects) {
  AddCursor(9, "spr\\nine.spr");
  core->OnScriptEvent(-1, "zone", "SetCursorX", nullptr, 9);
  EXPECT_EQ(core->GetCurrentCursor(), 8);
  core->OnScriptEvent(-1, "zone", "SetCursor", nullptr, 9);
  EXPECT_EQ(core->GetCurrentCursor(), 9);
}

TEST_F(CoreCursor, CentredViewNeedsTheOption) {
  EXPECT_FALSE(core->CenterView(true));
  EXPECT_FALSE(core->IsCenteredView());
  core->SetCenterMouseOption(true);
  EXPECT_TRUE(core->CenterView(true));
  EXPECT_TRUE(core->IsCenteredView());
}

TEST_F(CoreCursor, CursorFollowsTheMouseOrSitsAtTheCentre) {
  AddCursor(8, "spr\\arrow.spr");
  auto* level = new FakeLevel(core->journal, "A", "a.lvl");
  level->GiveDecor();
  core->AddLevel(level);
  core->levelNames["a.lvl"] = "A";
  core->SetCurLevel("A", "D", "S", "");
  core->RunFrame();
  // On the 640 x 480 game this is 160 / 640 = 0.25 across and 360 / 480 = 0.75 down.
  PlaceMouse(160, 360);
  core->UpdateCursor();
  EXPECT_FLOAT_EQ(core->GetCursorX(), 0.25f);
  EXPECT_FLOAT_EQ(core->GetCursorY(), 0.75f);
  EXPECT_FALSE(CWarpItem::IsCenteredLook());
  core->SetCenterMouseOption(true);
  // The mouse hasn't moved since, so a result of 0.5 on both axes shows that the centred view
  // overrides its position.
  core->CenterView(true);
  core->UpdateCursor();
  EXPECT_FLOAT_EQ(core->GetCursorX(), 0.5f);
  EXPECT_FLOAT_EQ(core->GetCursorY(), 0.5f);
  EXPECT_TRUE(CWarpItem::IsCenteredLook());
  // The centred look is static in CWarpItem and outlives this core. It changes at the next
  // UpdateCursor, so this step also leaves it off for later tests.
  core->CenterView(false);
  core->UpdateCursor();
  EXPECT_FALSE(CWarpItem::IsCenteredLook());
}

// The position is the sprite's top left corner, and the whole sprite has to fit. With a width of
// 64, x = 600 would end at 664, so it moves to 640 - 64 = 576; with a height of 48, y = 470 moves
// to 480 - 48 = 432.
TEST_F(CoreCursor, CursorStickingOutIsPulledBackInside) {
  FakeCursor* cursor = AddCursor(8, "spr\\big.spr", 64, 48);
  struct Case {
    int mouseX, mouseY;
    float x, y;
  };
  const Case cases[] = {
      {320, 240, 0.5f, 0.5f},
      {600, 240, 576.0f / 640.0f, 0.5f},
      {320, 470, 0.5f, 432.0f / 480.0f},
  };
  for (const Case& c : cases) {
    PlaceMouse(c.mouseX, c.mouseY);
    core->UpdateCursor();
    EXPECT_FLOAT_EQ(core->GetCursorX(), c.x) << c.mouseX;
    EXPECT_FLOAT_EQ(core->GetCursorY(), c.y) << c.mouseY;
  }
  // With this off the edge correction no longer applies: the same mouse position now stays at 600,
  // for the core and for the sprite.
  core->SetCursorFollowsScene(false);
  PlaceMouse(600, 240);
  core->UpdateCursor();
  EXPECT_FLOAT_EQ(core->GetCursorX(), 600.0f / 640.0f);
  EXPECT_FLOAT_EQ(cursor->GetX(), 600.0f / 640.0f);
}

TEST_F(CoreCursor, HiddenCursorDrawsNothingUnlessTheCarriedItemIsAlwaysShown) {
  AddCursor(8, "arrow");
  FakeItem carried(core->journal, "carried");
  // The offset is added to the cursor's position: 0.5 + 0.1 gives the 0.6 checked below.
  core->SetCursorItem(&carried, 0.1f, 0.0f);
  PlaceMouse(320, 240);
  core->UpdateCursor();
  EXPECT_EQ(core->journal, (Journal{"draw arrow", "draw carried"}));
  EXPECT_FLOAT_EQ(carried.GetX(), 0.6f);

  core->ShowCursor(false);
  // Emptied so that the next check sees the draws of the hidden cursor alone.
  core->journal.clear();
  core->UpdateCursor();
  EXPECT_TRUE(core->journal.empty());
  core->SetCarriedAlwaysShown(true);
  core->UpdateCursor();
  EXPECT_EQ(core->journal, (Journal{"draw carried"}));

  core->ShowCursor(true);
  // Reverses the drawing order, so the arrow comes last and lies over the carried item.
  core->SetCursorAboveCarried(true);
  core->journal.clear();
  core->UpdateCursor();
  EXPECT_EQ(core->journal, (Journal{"draw carried", "draw arrow"}));
  core->ClearCursorItem();
  EXPECT_EQ(core->CarriedItem(), nullptr);
}

// Hiding the cursor hides both interfaces, drops the hovered cell and pauses input in one call.
// Showing it again sets a returned mark that lasts until the end of the next frame.
TEST_F(CoreCursor, ShowCursorReachesBothInterfacesAndPausesInput) {
  auto* main = new FakeInterface(core->journal, "main");
  auto* screen = new FakeInterface(core->journal, "screen");
  core->SetInterfaces(screen, main);
  CLayoutCell cell("Hovered", 0, 0, 1, 1, 0, -1, false, false);
  screen->SetHovered(&cell);
  EXPECT_TRUE(core->ShowCursor(false));  // returns the paused value
  EXPECT_FALSE(screen->shown);
  EXPECT_FALSE(main->shown);
  EXPECT_EQ(screen->GetHoveredCell(), nullptr);
  EXPECT_FALSE(core->GetInputState().IsActive());
  EXPECT_TRUE(core->GetInputState().IsPaused());
  EXPECT_TRUE(core->GetInputState().IsChanged());
  EXPECT_FALSE(core->ShowCursor(true));
  EXPECT_TRUE(core->IsCursorReturned());
  // The frame step clears the changed mark and, at its end, the returned mark.
  core->RunFrame();
  EXPECT_FALSE(core->GetInputState().IsChanged());
  EXPECT_FALSE(core->IsCursorReturned());
  // Takes the screen interface out of the core before it is deleted, or the core would keep a
  // pointer to freed memory.
  core->SetInterfaces(main, main);
  delete screen;
}

// Forcing makes slot 14 current without SetCursor. Two frames are needed because the highlight is
// frame 1 and the plain look is frame 0; the change shows after the next UpdateCursor.
TEST_F(CoreCursor, ForcedCursorShowsItsHighlightFrame) {
  FakeCursor* forced = AddCursor(14, "forced");
  forced->m_frameCount = 2;
  core->ForceCursor(true, true);
  EXPECT_EQ(core->GetCurCursorItem(), forced);
  core->UpdateCursor();
  EXPECT_EQ(forced->m_curFrame, 1);
  core->ForceCursor(true, false);
  core->UpdateCursor();
  EXPECT_EQ(forced->m_curFrame, 0);
}

}  // namespace
