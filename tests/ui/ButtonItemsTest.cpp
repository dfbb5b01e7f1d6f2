// Buttons: one "Clic" per press with the press used up, sprite frames and label colours for the
// mouse and the disabled state, "Focus" in and out, the layouts of both kinds, and tooltips
// pulled inside the screen.
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "support/LogCapture.h"
#include "ui/items/ButtonItem.h"

namespace uitest {
namespace {

using testsupport::LogCapture;

// The tests build a button, pass it mouse positions and the left button's state through Frame,
// then read the notify entries of the core's journal and the button's getters. Positions are
// fractions of a 640 x 480 screen: a 40 x 20 sprite placed at 0.25, 0.25 covers x from 160 to 200
// and y from 120 to 140, so the point (170, 125) is on it and x = 10 is off it.
class ButtonTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // One size per frame. The three files differ in their frame count, 4, 3 and 1, which decides
    // what a button can show for the mouse and the disabled state.
    AddSprite("spr\\b4.spr", {{40, 20}, {40, 20}, {40, 20}, {40, 20}});
    AddSprite("spr\\b3.spr", {{40, 20}, {40, 20}, {40, 20}});
    AddSprite("spr\\b1.spr", {{40, 20}});
  }
  // Called after Create and before the first Frame. The journal is cleared last, so a test sees
  // only the events that follow.
  void Wire(CItem& item) {
    item.SetScriptHandle(Script());
    item.SetNotify(true, &user);
    core->journal.clear();
  }
  // A fixture member, so the address given to SetNotify outlives the buttons declared in the test
  // bodies.
  int user = 0;
};

TEST_F(ButtonTest, OneClicPerPressAndThePressIsUsedUp) {
  CButtonItem button;
  ASSERT_TRUE(button.Create("B", "spr\\b4.spr", nullptr, 0, 0.0f, 0.25f, 0.25f, 640, 480, 0, 3));
  Wire(button);
  struct Step {
    int x;
    bool left;
    std::vector<std::string> events;
    bool buttonLeft;  // the core's left button after the update
  };
  // Moving in gives Focus. The press gives one Clic and the core then reads the button as up; held
  // on in the third step, it reads as down but sends nothing. Only after the release does a new
  // press give a second Clic. The last step leaves with the button held: Focus again, no Clic, and
  // the press is not used up.
  const Step steps[] = {
      {170, false, {"notify B Focus"}, false},
      {170, true, {"notify B Clic"}, false},
      {170, true, {}, true},
      {170, false, {}, false},
      {170, true, {"notify B Clic"}, false},
      {10, true, {"notify B Focus"}, true},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    Frame(button, steps[i].x, 125, steps[i].left);
    EXPECT_EQ(Take("notify"), steps[i].events);
    EXPECT_EQ(core->ButtonDown(0), steps[i].buttonLeft);
  }
}

struct FrameCase {
  const char* file;
  int over, pressed, disabled;  // the frames shown
};

TEST_F(ButtonTest, FramesAndColorsFollowTheMouse) {
  // Frame 0 is the idle frame for all three. Four frames give each state its own; with three, the
  // pressed state shares frame 1 with the mouse-over state; a single frame serves every state.
  const FrameCase cases[] = {
      {"spr\\b4.spr", 1, 3, 2}, {"spr\\b3.spr", 1, 1, 2}, {"spr\\b1.spr", 0, 0, 0}};
  const uint32_t normal = 0xFF010203, focus = 0xFF040506, disabled = 0xFF070809;
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.file);
    CButtonItem button;
    ASSERT_TRUE(button.Create("B", c.file, "Play", 0, 0.01f, 0.25f, 0.25f, 640, 480, 0, 3));
    button.SetTextColors(&normal, &focus, &disabled);
    Wire(button);
    CSprItem& sprite = *button.GetSprite();
    Frame(button, 10, 10, false);
    EXPECT_EQ(sprite.m_curFrame, 0);
    EXPECT_EQ(button.GetText()->GetColor(), normal);
    Frame(button, 170, 125, false);
    EXPECT_EQ(sprite.m_curFrame, c.over);
    EXPECT_EQ(button.GetText()->GetColor(), focus);
    Frame(button, 170, 125, true);
    EXPECT_EQ(sprite.m_curFrame, c.pressed);
    // Holding the button keeps the pressed frame, although the press was used up by the Clic of
    // the frame before.
    Frame(button, 170, 125, true);
    EXPECT_EQ(sprite.m_curFrame, c.pressed);
    // The mouse stays on the button and held down, so this shows that the disabled state wins over
    // both.
    button.SetEnabled(false);
    Frame(button, 170, 125, true);
    EXPECT_EQ(sprite.m_curFrame, c.disabled);
    EXPECT_EQ(button.GetText()->GetColor(), disabled);
    EXPECT_TRUE(Take("notify").size() == 2u);  // Focus and Clic, none while disabled
    button.SetEnabled(true);
    Frame(button, 10, 10, false);
    EXPECT_EQ(sprite.m_curFrame, 0);
  }
}

TEST_F(ButtonTest, FirstFormPlacesTheLabelBesideTheSprite) {
  CButtonItem button;
  ASSERT_TRUE(button.Create("B", "spr\\b1.spr", "Play", 0, 0.02f, 0.25f, 0.25f, 640, 480, 0, 3));
  const CTxtItem& text = *button.GetText();
  // The sprite's left edge 0.25, its width 40 / 640 = 0.0625 and the gap 0.02 put the label at
  // 0.3325. The button's width is the same sum with the label's width in place of the position.
  EXPECT_FLOAT_EQ(text.GetX(), 0.25f + 40 / 640.0f + 0.02f);
  EXPECT_FLOAT_EQ(button.GetWidth(), 40 / 640.0f + text.GetWidth() + 0.02f);
  EXPECT_FLOAT_EQ(button.GetHeight(), std::max(20 / 480.0f, text.GetHeight()));

  // The capture has to exist before Create runs, or the message would be missed.
  LogCapture log;
  CButtonItem empty;
  EXPECT_FALSE(empty.Create("E", nullptr, nullptr, 0, 0, 0, 0, 640, 480, 0, 3));
  EXPECT_TRUE(log.Contains("sans texte ni sprite"));
}

TEST_F(ButtonTest, SecondFormAlignsTheSpriteInItsRectangle) {
  struct Case {
    int alignment;
    float x, y;  // sprite position in pixels, rectangle (100, 100) 200 x 100, sprite 40 x 20
  };
  // The free space is 200 - 40 = 160 across and 100 - 20 = 80 down. Centring adds half of it,
  // giving x = 180 and y = 140; the far edges add all of it, giving x = 260 and y = 180. So 4
  // centres both ways, 6 keeps the top left corner and 10 takes the bottom right.
  const Case cases[] = {{0, 180, 100}, {1, 180, 180}, {2, 100, 140}, {3, 260, 140}, {4, 180, 140},
                        {5, 260, 100}, {6, 100, 100}, {9, 100, 180}, {10, 260, 180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    CButtonItem button;
    ASSERT_TRUE(button.Create("B", "spr\\b1.spr", c.alignment, "Go", 0, c.alignment, 100 / 640.0f,
                              100 / 480.0f, 200 / 640.0f, 100 / 480.0f, false));
    EXPECT_NEAR(button.GetSprite()->GetX() * 640, c.x, 0.01);
    EXPECT_NEAR(button.GetSprite()->GetY() * 480, c.y, 0.01);
    EXPECT_FLOAT_EQ(button.GetText()->GetWidth(), 200 / 640.0f);
  }
  // The values up to 11 that the table above leaves out: Create has to fail on them and not fall
  // back to some default place.
  for (int bad : {7, 8, 11}) {
    CButtonItem button;
    EXPECT_FALSE(
        button.Create("B", "spr\\b1.spr", bad, nullptr, 0, 0, 0.1f, 0.1f, 0.3f, 0.2f, false));
  }
}

TEST_F(ButtonTest, UnpositionedSpriteStaysWhenTheButtonMoves) {
  CButtonItem2 button;
  ASSERT_TRUE(button.Create("B", 0.5f, 0.5f, "spr\\b1.spr", "Label", 0, 0.2f, 0, 1, 0.01f, false,
                            false, false));
  const float spriteX = button.GetSprite()->GetX(), textX = button.GetText()->GetX();
  // The label follows the move and the sprite does not, because this Create leaves out the last
  // argument, which the second button below passes as true.
  button.SetPosition(button.GetX() + 0.1f, button.GetY());
  EXPECT_FLOAT_EQ(button.GetSprite()->GetX(), spriteX);
  EXPECT_NEAR(button.GetText()->GetX(), textX + 0.1f, 1e-6);

  // Layout 0 with alignment 1 leaves the label at the sprite's top edge.
  CButtonItem2 positioned;
  ASSERT_TRUE(positioned.Create("P", 0.5f, 0.5f, "spr\\b1.spr", "Label", 0, 0.2f, 0, 1, 0.01f,
                                false, false, true));
  // The sprite is centred on 0.5, 0.5, so its top lies 10 pixels higher and its left edge 20
  // pixels further left. The label starts one sprite width and the gap after that edge: 0.5 -
  // 0.03125 + 0.0625 + 0.01 = 0.54125.
  EXPECT_FLOAT_EQ(positioned.GetText()->GetY(), 0.5f - 10 / 480.0f);
  EXPECT_FLOAT_EQ(positioned.GetText()->GetX(), 0.5f - 20 / 640.0f + 40 / 640.0f + 0.01f);
}

TEST_F(ButtonTest, TooltipIsPulledInsideAndShownWhileResting) {
  struct Case {
    float x, y;
    bool pulledLeft, pushedDown;
  };
  // At x = 0.93 the tip would pass the right limit, so it is moved left until it ends at 0.95; at
  // y = 0 its top is held at 0.001. The last row, at the left edge, is checked by the general
  // bounds alone, where 0.0078125 is 5 / 640.
  const Case cases[] = {{0.4f, 0.5f, false, false},
                        {0.93f, 0.5f, true, false},
                        {0.4f, 0.0f, false, true},
                        {0.0f, 0.5f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
    CButtonItem button;
    ASSERT_TRUE(button.Create("B", "spr\\b1.spr", nullptr, 0, 0, c.x, c.y, 640, 480, 0, 3));
    ASSERT_TRUE(button.AddTips("A rather long tooltip text"));
    const CTxtItem& tip = *button.GetTooltip();
    const float tw = tip.GetWidth(), th = tip.GetHeight();
    if (c.pulledLeft) {
      EXPECT_FLOAT_EQ(tip.GetX() + tw, 0.95f);
    }
    if (c.pushedDown) {
      EXPECT_FLOAT_EQ(tip.GetY(), 0.001f);
    }
    EXPECT_GE(tip.GetX(), 0.0078125f);
    EXPECT_LE(tip.GetX() + tw, 0.95f + 1e-6f);
    EXPECT_GE(tip.GetY(), 0.001f);
    EXPECT_LE(tip.GetY() + th, 1.0f + 1e-6f);
    // 0.003125 is 2 / 640: the box begins two pixels to the left of the text.
    EXPECT_FLOAT_EQ(button.GetTooltipBox()[0], tip.GetX() - 0.003125f);
  }
  CButtonItem button;
  ASSERT_TRUE(button.Create("B", "spr\\b1.spr", nullptr, 0, 0, 0.25f, 0.25f, 640, 480, 0, 3));
  ASSERT_TRUE(button.AddTips("Tip"));
  Wire(button);
  Frame(button, 170, 125, false);
  EXPECT_TRUE(button.IsTooltipShown());
  // A press hides the tooltip even though the mouse has not moved.
  Frame(button, 170, 125, true);
  EXPECT_FALSE(button.IsTooltipShown());
  Frame(button, 10, 10, false);
  EXPECT_FALSE(button.IsTooltipShown());
  // A null text removes the tooltip and still counts as success.
  ASSERT_TRUE(button.AddTips(nullptr));
  EXPECT_EQ(button.GetTooltip(), nullptr);
}

}  // namespace
}  // namespace uitest
