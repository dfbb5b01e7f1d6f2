// The key queue, input items and the focus, list boxes and scroll-bar sliders: keys through the
// engine's key callbacks with repeat after 200 ms, maximum lines, mouse rows, the slider's ratio
// and drag, and the focus and queue given back by items deleted without Release.
#include <iterator>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "ui/items/InputItems.h"

namespace uitest {
namespace {

constexpr uint8_t kScanDown = 208, kScanEnter = 28, kScanE = 18;

class InputItemsTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    SetKeyCodeMode(1);
    AddSprite("spr\\up.spr", {{16, 16}, {16, 16}, {16, 16}});
    AddSprite("spr\\down.spr", {{16, 16}, {16, 16}, {16, 16}});
    AddSprite("spr\\thumb.spr", {{16, 24}, {16, 24}, {16, 24}});
  }
  // A key event as the input dispatch raises it through the engine's key callbacks.
  static void Key(uint8_t code) {
    InputState.lastKey = code;
    InputState.onKeyDown.Invoke(nullptr);
  }
  static void KeyUp(uint8_t code) {
    InputState.lastKey = code;
    InputState.onKeyUp.Invoke(nullptr);
  }
  // A list of ten lines of 20 pixels at (100, 100), 200 x 101: five rows.
  void MakeList(CListBoxItem& list, int maximum = -1) {
    ASSERT_TRUE(list.Create("L", 100 / 640.0f, 100 / 480.0f, 200 / 640.0f, 101 / 480.0f, 0,
                            20 / 480.0f, 0xFFFF0000, 0xFFFFFFFF, 0xFF808080, maximum, 0xFF00FF00));
    for (int i = 0; i < 10; ++i) list.AddString(("line " + std::to_string(i)).c_str());
    list.SetScriptHandle(Script());
    list.SetNotify(true, &user);
    core->journal.clear();
  }
  int user = 0;
};

TEST_F(InputItemsTest, QueueDropsWhenFullOfUnreadAndCompactsOtherwise) {
  CInputItem item;
  ASSERT_TRUE(item.Setup("I", 0, 0, 0.1f, 0.1f));
  CKeyQueue& queue = *CKeyQueue::PeekInstance();
  for (int i = 0; i < CKeyQueue::kSize; ++i) queue.Push(32 + i % 200);
  queue.Push(7);  // dropped
  EXPECT_EQ(queue.GetCount(), CKeyQueue::kSize);
  EXPECT_EQ(queue.Pop(), 32);
  EXPECT_EQ(queue.Pop(), 33);
  queue.Push(7);  // compacts
  EXPECT_EQ(queue.GetCount(), CKeyQueue::kSize - 1);
  std::vector<int> rest;
  for (int code = queue.Pop(); code; code = queue.Pop()) rest.push_back(code);
  ASSERT_EQ(rest.size(), static_cast<size_t>(CKeyQueue::kSize - 1));
  EXPECT_EQ(rest.front(), 34);
  EXPECT_EQ(rest[rest.size() - 2], 32 + 255 % 200);
  EXPECT_EQ(rest.back(), 7);
  EXPECT_EQ(queue.Pop(), 0);
}

TEST_F(InputItemsTest, KeysReachTheQueueAsEditCodesOrCharactersUpTo255) {
  CInputItem item;
  ASSERT_TRUE(item.Setup("I", 0, 0, 0.1f, 0.1f));
  CKeyQueue& queue = *CKeyQueue::PeekInstance();
  display->SetKeyLayout(kScanE, 0xE9, 0xC9);  // é, above 127
  display->SetKeyLayout(30, 'a', 'A');
  for (uint8_t code : {kScanE, uint8_t{30}, kScanEnter, kScanDown, uint8_t{59}}) {
    Key(code);
    KeyUp(code);
  }
  EXPECT_EQ(queue.Pop(), 0xE9);
  EXPECT_EQ(queue.Pop(), 'a');
  EXPECT_EQ(queue.Pop(), kEditEnter);
  EXPECT_EQ(queue.Pop(), kEditDown);
  EXPECT_EQ(queue.Pop(), 0);  // f1 types nothing
}

TEST_F(InputItemsTest, QueueLivesWhileInputItemsExistAndTheFocusFollows) {
  const CInputCallbackPtr engineKeyDown = InputState.onKeyDown;
  {
    CInputItem first;
    ASSERT_TRUE(first.Setup("A", 0, 0, 0.1f, 0.1f));
    EXPECT_NE(CKeyQueue::PeekInstance(), nullptr);
    EXPECT_TRUE(first.IsFocused());
    {
      CInputItem second;
      ASSERT_TRUE(second.Setup("B", 0, 0, 0.1f, 0.1f));
      EXPECT_FALSE(first.IsFocused());
      EXPECT_EQ(CInputItem::GetFocused(), &second);
      EXPECT_EQ(CInputItem::GetCount(), 2);
      first.SetFocus(true);
      EXPECT_FALSE(second.IsFocused());
      second.SetFocus(true);
    }  // deleted without Release: the focus and the count are given back
    EXPECT_EQ(CInputItem::GetFocused(), nullptr);
    EXPECT_EQ(CInputItem::GetCount(), 1);
    first.Release();
    first.Release();  // once only
    EXPECT_EQ(CInputItem::GetCount(), 0);
    EXPECT_EQ(CKeyQueue::PeekInstance(), nullptr);
    EXPECT_EQ(InputState.onKeyDown.Get() == nullptr, engineKeyDown.Get() == nullptr);
  }
  EXPECT_EQ(CInputItem::GetCount(), 0);
}

TEST_F(InputItemsTest, DownRepeatsAfter200MsAndEnterLeavesLaterKeys) {
  CListBoxItem list;
  MakeList(list);
  std::vector<std::pair<int, std::string>> chosen;
  static std::vector<std::pair<int, std::string>>* s_chosen;
  s_chosen = &chosen;
  list.SetSelectCallback([](int line, const char* text) { s_chosen->push_back({line, text}); });
  Key(kScanDown);
  Frame(list, 0, 0, false);
  EXPECT_EQ(list.GetPos(), 1);
  EXPECT_EQ(Take("notify").size(), 1u);
  std::vector<int> positions;
  for (int i = 0; i < 12; ++i) {  // 20 ms a frame, the key held
    Frame(list, 0, 0, false);
    positions.push_back(list.GetPos());
  }
  // More than 200 ms: the 11th frame after the push.
  EXPECT_EQ(positions, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}));
  KeyUp(kScanDown);
  for (int i = 0; i < 15; ++i) Frame(list, 0, 0, false);
  EXPECT_EQ(list.GetPos(), 2);
  // The visible rows follow the selection.
  list.SetPos(7);
  EXPECT_EQ(list.GetTopLine(), 3);

  core->journal.clear();
  Key(kScanEnter);
  KeyUp(kScanEnter);
  Key(kScanDown);
  KeyUp(kScanDown);
  Frame(list, 0, 0, false);
  EXPECT_EQ(list.GetPos(), 7);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], (std::pair<int, std::string>{7, "line 7"}));
  Frame(list, 0, 0, false);
  EXPECT_EQ(list.GetPos(), 8);
  EXPECT_EQ(Take("notify").size(), 2u);
}

TEST_F(InputItemsTest, PageKeysHomeAndEndMoveTheSelectionAndScroll) {
  constexpr uint8_t kScanHome = 199, kScanPageUp = 201, kScanEnd = 207, kScanPageDown = 209;
  CListBoxItem list;
  MakeList(list);  // ten lines, five rows
  struct Step {
    uint8_t key;
    int selection, top;
    bool clic;
  };
  const Step steps[] = {
      {kScanPageDown, 4, 4, true},  {kScanPageDown, 8, 6, true}, {kScanPageDown, 9, 6, true},
      {kScanPageDown, 9, 6, false},  // already on the last line
      {kScanHome, 0, 0, true},      {kScanHome, 0, 0, false},    {kScanEnd, 9, 5, true},
      {kScanEnd, 9, 5, false},      {kScanPageUp, 5, 1, true},   {kScanPageUp, 1, 0, true},
      {kScanPageUp, 0, 0, true},    {kScanPageUp, 0, 0, false},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    Key(steps[i].key);
    KeyUp(steps[i].key);
    Frame(list, 0, 0, false);
    EXPECT_EQ(list.GetPos(), steps[i].selection);
    EXPECT_EQ(list.GetTopLine(), steps[i].top);
    EXPECT_EQ(Take("notify").size(), steps[i].clic ? 1u : 0u);
  }
}

TEST_F(InputItemsTest, MaximumLinesAndScrollLimits) {
  CListBoxItem list;
  ASSERT_TRUE(list.Create("L", 0.1f, 0.1f, 0.3f, 0.2f, 0, 0.02f, 0, 0, 0, 3, 0));
  EXPECT_EQ(list.AddString("a"), 1);
  EXPECT_EQ(list.InsertFirst("b"), 2);
  EXPECT_EQ(list.InsertAt(1, "c"), 3);
  EXPECT_EQ(list.AddString("d"), 3);
  EXPECT_EQ(list.FindString("c"), 1);
  EXPECT_EQ(list.FindString("C"), -1);
  EXPECT_STREQ(list.GetString(0), "b");
  EXPECT_STREQ(list.GetString(3), "");

  CListBoxItem many;
  MakeList(many);
  EXPECT_EQ(many.GetVisibleRows(), 5);
  many.ScrollTo(100);
  EXPECT_EQ(many.GetTopLine(), 10 - 5 + 1);
  const char* texts[] = {"x", "y"};
  EXPECT_EQ(many.AddStrings(2, texts), 12);
  EXPECT_STREQ(many.GetString(0), "y");
  many.Clear();
  EXPECT_EQ(many.GetCount(), 0);
  EXPECT_EQ(many.GetTopLine(), 0);
}

TEST_F(InputItemsTest, ClickSelectsTheRowAndBelowTheLastLineNone) {
  CListBoxItem list;
  ASSERT_TRUE(list.Create("L", 100 / 640.0f, 100 / 480.0f, 200 / 640.0f, 100 / 480.0f, 0,
                          20 / 480.0f, 0, 0, 0, -1, 0));
  list.AddString("one");
  list.AddString("two");
  list.SetScriptHandle(Script());
  list.SetNotify(true, &user);
  core->journal.clear();
  Frame(list, 150, 125, true);  // second row
  EXPECT_EQ(list.GetPos(), 1);
  EXPECT_STREQ(list.GetSelectedString(), "two");
  Frame(list, 150, 125, true);  // held: no new click
  Frame(list, 150, 165, false);
  Frame(list, 150, 165, true);  // fourth row, below the last line
  EXPECT_EQ(list.GetPos(), -1);
  EXPECT_STREQ(list.GetSelectedString(), "");
  EXPECT_EQ(Take("notify").size(), 2u);
  Frame(list, 50, 50, false);
  Frame(list, 50, 50, true);  // outside
  EXPECT_EQ(list.GetPos(), -1);
  EXPECT_TRUE(Take("notify").empty());
}

// The selection sprite is drawn behind the selected line only, at that line's left and top.
TEST_F(InputItemsTest, SelectionSpriteIsDrawnAtTheSelectedLine) {
  struct CMark : CItem {
    CMark() : CItem(kItemSprite) {}
    void Draw() override {
      ++draws;
      x = GetX();
      y = GetY();
    }
    int draws = 0;
    float x = -1, y = -1;
  };
  CListBoxItem list;
  MakeList(list);
  auto* mark = new CMark;
  list.SetSelectionSprite(mark);
  list.SetPos(2);
  list.Draw();
  EXPECT_EQ(mark->draws, 1);
  EXPECT_FLOAT_EQ(mark->x, 100 / 640.0f);
  EXPECT_FLOAT_EQ(mark->y, 140 / 480.0f);
  list.SetPos(0);
  list.Draw();
  EXPECT_EQ(mark->draws, 2);
  EXPECT_FLOAT_EQ(mark->y, 100 / 480.0f);
}

TEST_F(InputItemsTest, RowsUnderOnePixelAreRefused) {
  for (float rowHeight : {0.0f, 0.5f / 480, -0.1f}) {
    CListBoxItem list;
    EXPECT_FALSE(list.Create("L", 0.1f, 0.1f, 0.3f, 0.2f, 0, rowHeight, 0, 0, 0, -1, 0))
        << rowHeight;
  }
  EXPECT_EQ(CInputItem::GetCount(), 0);
}

TEST_F(InputItemsTest, SliderRatioRangeAndDrag) {
  CSliderItem slider;
  // At (100, 100), 16 x 200 in 640 x 480: the track is 200 - 16 - 16 pixels on an 800x600 design.
  ASSERT_TRUE(slider.Create("S", 100 / 640.0f, 100 / 480.0f, 16 / 640.0f, 200 / 480.0f,
                            "spr\\up.spr", "spr\\down.spr", "spr\\thumb.spr"));
  EXPECT_EQ(slider.GetRatio(), 0.0f);  // an empty range
  slider.SetRange(5, 5);
  slider.SetValue(5);
  EXPECT_EQ(slider.GetRatio(), 0.0f);
  slider.SetRange(0, 10);
  slider.SetValue(15);
  EXPECT_EQ(slider.GetValue(), 10);
  EXPECT_FLOAT_EQ(slider.GetRatio(), 1.0f);
  slider.SetRange(4, 2);  // the maximum becomes the minimum
  EXPECT_FALSE(slider.IsDragging());
  slider.SetRange(0, 10);
  slider.SetValue(0);
  const CSprItem& thumb = *slider.GetThumb();
  const float up = slider.GetUp()->GetHeight(), down = slider.GetDown()->GetHeight();
  EXPECT_FLOAT_EQ(thumb.GetY(), 100 / 480.0f + up);

  // Grab the thumb and drag it to the middle of the track, then to past the end.
  const int thumbX = 104, thumbY = static_cast<int>(thumb.GetY() * 480) + 2;
  Frame(slider, thumbX, thumbY, true);
  EXPECT_TRUE(slider.IsDragging());
  EXPECT_EQ(thumb.m_curFrame, 2);
  const float span = 200 / 480.0f - up - down;
  const int middle = static_cast<int>((100 / 480.0f + up + span / 2) * 480) + 2;
  Frame(slider, thumbX, middle, true);
  EXPECT_NEAR(slider.GetValue(), 5, 1);
  Frame(slider, thumbX, 470, true);
  EXPECT_EQ(slider.GetValue(), 10);
  Frame(slider, thumbX, 470, false);
  EXPECT_FALSE(slider.IsDragging());

  // The down button steps once at the press, then each time more than 200 ms passed.
  slider.SetValue(0);
  const int downY = static_cast<int>(slider.GetDown()->GetY() * 480) + 2;
  Frame(slider, thumbX, downY, true);
  EXPECT_EQ(slider.GetValue(), 1);
  for (int i = 0; i < 10; ++i) Frame(slider, thumbX, downY, true);
  EXPECT_EQ(slider.GetValue(), 1);
  Frame(slider, thumbX, downY, true);
  EXPECT_EQ(slider.GetValue(), 2);

  // At its end of the range a button steps no further; one step from it, it reaches it.
  const int upY = static_cast<int>(slider.GetUp()->GetY() * 480) + 2;
  const struct {
    int y, from, to;
  } presses[] = {{downY, 10, 10}, {downY, 9, 10}, {upY, 0, 0}, {upY, 1, 0}};
  for (const auto& p : presses) {
    SCOPED_TRACE(p.from);
    Frame(slider, thumbX, p.y, false);
    slider.SetValue(p.from);
    Frame(slider, thumbX, p.y, true);
    EXPECT_EQ(slider.GetValue(), p.to);
  }
}

}  // namespace
}  // namespace uitest
