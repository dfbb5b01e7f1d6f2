// The hint of the cell under the mouse, drawn with the game's fonts over a 640x480 back buffer:
// below the cursor, above it when asked or when the bottom of the screen is near, inside the
// right edge, and only for a shown item unless hidden ones are asked for.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "display/DirectDrawWindow.h"
#include "display/DisplayFixture.h"
#include "text/FontManager.h"
#include "text/GameFonts.h"
#include "ui/items/TxtItem.h"

namespace uitest {
namespace {

class HintTest : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    OpenWindow(640, 480, kFormatX8R8G8B8, 0);
    core = new coretest::TestCore(dir.Path().string());
    CCore::SetInstance(core);
    core->SetGameSize(640, 480);
    ASSERT_TRUE(core->GetFontManager().Create(10, kGameFonts, 0));
    cursor = new coretest::FakeCursor(core->journal, "spr\\arrow.spr");
    cursor->Setup("spr\\arrow.spr", 0, 0, 0.05f, 0.1f);
    core->AddItem(cursor);
    ASSERT_TRUE(core->Cursor(8, "spr\\arrow.spr"));
    ASSERT_TRUE(ui.Create(""));
    ui.GetRootCell()->m_visible = false;
    for (float y : {0.0f, 0.5f}) {
      auto* cell = new CLayoutCell(y == 0 ? "Top" : "Bottom", 0, y, 1, 0.5f, 0, -1, true, false);
      cell->SetHint("Open the door");
      cell->SetItem(item[y == 0 ? 0 : 1] = new JournalItem(items, "I"));
      ui.GetRootCell()->AddCell(cell);
    }
    core->SetInterfaces(&ui, &ui);
  }
  void TearDown() override {
    ui.Release();
    core->SetInterfaces(nullptr, nullptr);
    CCore::SetInstance(nullptr);
    InputState.mouseX = InputState.mouseY = 0;
    DisplayTest::TearDown();
  }
  // Rests the mouse on the pixel for more than the hint delay, then draws the hint.
  CLayoutCell* Rest(int x, int y) {
    InputState.mouseX = x;
    InputState.mouseY = y;
    ui.ForgetHoveredCell();
    ui.Update(m_time += 5000);
    ui.Update(m_time += 1001);
    ui.DrawHint();
    return ui.GetHintCell();
  }

  testsupport::TempDir dir;
  coretest::Journal items;  // outlives the interface
  coretest::TestCore* core = nullptr;
  coretest::FakeCursor* cursor = nullptr;
  CInterface ui{640, 480};
  JournalItem* item[2] = {};

 private:
  int m_time = 0;
};

TEST_F(HintTest, HintSitsBelowTheCursorOrAboveItNearTheBottom) {
  CLayoutCell* hint = Rest(160, 120);
  ASSERT_TRUE(ui.IsHintShown());
  ASSERT_NE(hint, nullptr);
  auto* text = dynamic_cast<CTxtItem*>(hint->GetItem());
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->GetText(), "Open the door");
  const float tw = hint->m_width, th = hint->m_height;
  EXPECT_GT(tw * 640, 40.0f);
  EXPECT_GT(th * 480, 8.0f);
  EXPECT_FLOAT_EQ(hint->m_x, 0.25f + 0.025f);
  EXPECT_FLOAT_EQ(hint->m_y, 0.25f + 0.1f);

  hint = Rest(160, 470);  // below the cursor it would leave the screen
  EXPECT_NEAR(hint->m_y, 1 - (th + 0.1f), 1e-6);
  hint = Rest(635, 120);  // kept inside the right edge
  EXPECT_NEAR(hint->m_x, 1 - tw, 1e-6);

  ui.m_hintAboveCursor = true;
  hint = Rest(320, 240);
  EXPECT_FLOAT_EQ(hint->m_x, 0.5f - 0.025f);
  EXPECT_NEAR(hint->m_y, 0.5f - th * 3, 1e-6);
}

TEST_F(HintTest, HintOfAHiddenItemOnlyWhenAskedFor) {
  item[0]->SetVisible(false);
  CLayoutCell* before = ui.GetHintCell();
  EXPECT_EQ(Rest(160, 120), before);  // nothing rebuilt
  ui.m_hintForHidden = true;
  CLayoutCell* hint = Rest(160, 120);
  ASSERT_NE(hint, nullptr);
  EXPECT_NE(hint->GetItem(), nullptr);
}

}  // namespace
}  // namespace uitest
