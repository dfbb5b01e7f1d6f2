// Text and link-text items on a test core with the game's fonts over a 640x480 back buffer: natural
// sizes, the link markup, wrapped links, hover and click states and the "Goto" of a press.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CoreFakes.h"
#include "display/DirectDrawWindow.h"
#include "display/DisplayFixture.h"
#include "display/InputState.h"
#include "text/FontManager.h"
#include "text/GameFonts.h"
#include "ui/items/LinkTextItem.h"
#include "ui/items/TxtItem.h"

namespace uitest {
namespace {

using namespace Vorngen;

// A test core of 640x480 in 32 bits that keeps the "Goto" values it is notified of.
class ItemsCore : public coretest::TestCore {
 public:
  // Positions in the tests are fractions of this size: 0.1 is pixel 64 across and 48 down.
  explicit ItemsCore(const std::string& folder) : TestCore(folder) {
    SetGameSize(640, 480);
    *m_screenFormat = CPixelFormat(kFormatX8R8G8B8);
  }
  // The value of a "Goto" is the card of the link. The event is passed on to the base class as
  // well, so its own handling still takes place.
  void OnScriptEvent(ScriptHandle handle, const char* item, const char* event, void* data,
                     int32_t value) override {
    if (std::string(event) == "Goto") gotos.push_back(value);
    TestCore::OnScriptEvent(handle, item, event, data, value);
  }
  std::vector<int> gotos;
};

// The items run on a real core and a back buffer in memory, without a level. A test creates an
// item, calls Frame to move the mouse and press, then reads the link states, the core's list of
// cards or the pixels.
class TextItemsTest : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    OpenWindow(640, 480, kFormatX8R8G8B8, 0);
    ASSERT_NE(BackBufferSurface.GetSurface(), nullptr);
    core = new ItemsCore(dir.Path().string());
    CCore::SetInstance(core);
    ASSERT_TRUE(core->GetFontManager().Create(10, kGameFonts, 0));
  }
  void TearDown() override {
    // The input state is global, so a button left pressed would carry over into the next test. The
    // core is taken out before the base class closes the display.
    InputState.mouseX = InputState.mouseY = 0;
    InputState.buttons = 0;
    CCore::SetInstance(nullptr);
    DisplayTest::TearDown();
  }
  // One frame with the mouse at the pixel of the game screen, the left button held or not.
  void Frame(CItem& item, int x, int y, bool left) {
    InputState.mouseX = x;
    InputState.mouseY = y;
    InputState.buttons = left ? 1 : 0;
    // Latching comes between setting the buttons and the update, which reads the latched state.
    // The flush at the end hands the queued actions to the core, so a test can check them right
    // after Frame.
    core->LatchButtons();
    item.Update(m_time += 20);
    core->GetScriptManager().FlushActionNotifies();
  }
  // A game-screen pixel inside the link record.
  static int X(const CLinkTextItem& item, const CLinkTextItem::Link& link) {
    return static_cast<int>(item.GetX() * 640 + 0.5f) + (link.left + link.right) / 2;
  }
  static int Y(const CLinkTextItem& item, const CLinkTextItem::Link& link) {
    return static_cast<int>(item.GetY() * 480 + 0.5f) + (link.top + link.bottom) / 2;
  }

  testsupport::TempDir dir;
  ItemsCore* core = nullptr;
  int32_t m_time = 0;
};

// A width of -1 asks for the natural size, which is one line about as high as the font. Half that
// width forces the text to wrap and makes the item taller.
TEST_F(TextItemsTest, TextItemTakesItsNaturalSizeOrWrapsAtItsWidth) {
  const uint32_t white = 0xFFFFFFFF;
  CTxtItem natural;
  ASSERT_TRUE(natural.Create("N", "Chapter two of the book", 0, &white, 0.1f, 0.1f, 0, 0, -1, -1));
  EXPECT_GT(natural.GetWidth() * 640, 50.0f);
  EXPECT_NEAR(natural.GetHeight() * 480, kGameFonts[0].height, 4.0f);
  EXPECT_EQ(natural.GetLineCount(), 1);

  CTxtItem wrapped;
  ASSERT_TRUE(wrapped.Create("W", "Chapter two of the book", 0, &white, 0.1f, 0.1f, 0, 0,
                             natural.GetWidth() / 2, -1));
  EXPECT_GT(wrapped.GetLineCount(), 1);
  EXPECT_GT(wrapped.GetHeight(), natural.GetHeight());

  CTxtItem refused;
  // A null text is refused, while an empty one is accepted, as the next test shows.
  EXPECT_FALSE(refused.Create("R", nullptr, 0, &white, 0, 0, 0, 0, -1, -1));
}

TEST_F(TextItemsTest, EmptyTextShowsASpaceWithoutTheShadedBackground) {
  const uint32_t white = 0xFFFFFFFF;
  CTxtItem item;
  ASSERT_TRUE(item.Create("T", "", 0, &white, 0.1f, 0.1f, 0, 0, 0.2f, 0.1f));
  EXPECT_STREQ(item.GetText(), " ");
  item.SetBackground(true, 0xFFFF0000);
  Clear(BackBufferSurface, CColor(0u));
  item.Draw();
  // Shade a text that starts with a letter: the box shows at the item's corner.
  auto pixel = [](int x, int y) {
    IDirectDrawSurface4* s = BackBufferSurface.GetSurface();
    return reinterpret_cast<const uint32_t*>(s->Memory() + y * s->Pitch())[x];
  };
  // The corner 0.1, 0.1 is pixel 64, 48, and the check looks one pixel inside it. The background
  // is switched on, yet the lone space gets no box; the same pixel lights up once the text is "A".
  EXPECT_EQ(pixel(64 + 1, 48 + 1) & 0xFFFFFF, 0u);
  ASSERT_TRUE(item.SetText("A"));
  item.Draw();
  EXPECT_NE(pixel(64 + 1, 48 + 1) & 0xFFFFFF, 0u);
}

struct MarkupCase {
  const char* source;
  const char* display;  // null: the markup is refused
  std::vector<int> cards;
  std::vector<int> states;
};

// Digits between the marker and the bracket give the card, and none give card 0. Other characters
// there move into the text, as in "xMap", and stray brackets are dropped. Leading zeros count
// towards the limit of 15 digits, so 13 zeros and "12" still give card 12.
TEST_F(TextItemsTest, LinkMarkupGivesTheDisplayTextAndOneRecordPerLink) {
  const MarkupCase cases[] = {
      {"See @12[Chapter two] now", "See Chapter two now", {12}, {CLinkTextItem::kLink}},
      {"See _7[Notes]", "See Notes", {7}, {CLinkTextItem::kSecondLink}},
      {"@[Intro]", "Intro", {0}, {CLinkTextItem::kLink}},
      {"@3[a] _3[b]", "a b", {3, 3}, {CLinkTextItem::kLink, CLinkTextItem::kSecondLink}},
      {"a]b[c 42", "abc 42", {}, {}},
      {"@5x[Map]", "xMap", {5}, {CLinkTextItem::kLink}},
      {"@000000000000012[x]", "x", {12}, {CLinkTextItem::kLink}},
      {"@3000000000[x]", nullptr, {}, {}},        // past the largest int
      {"@123456789012345[x]", nullptr, {}, {}},   // 15 digits that do not fit
      {"@1234567890123456[x]", nullptr, {}, {}},  // a 16th digit
  };
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.source);
    CLinkTextItem item;
    // The item is wide enough to keep these texts on one line. A link that wrapped would give more
    // than one record and upset the lists.
    const bool built = item.Create("L", c.source, 0, 0.1f, 0.1f, 0.8f, 0.2f);
    ASSERT_EQ(built, c.display != nullptr);
    // A refused item has no text or links worth comparing.
    if (!built) continue;
    EXPECT_STREQ(item.GetTextItem().GetText(), c.display);
    std::vector<int> cards, states;
    for (const auto& link : item.GetLinks()) {
      cards.push_back(link.card);
      states.push_back(link.state);
    }
    EXPECT_EQ(cards, c.cards);
    EXPECT_EQ(states, c.states);
  }
}

// The word may be split over several lines and so over several records. Each must carry card 9,
// and joined in order they must give back all 300 characters.
TEST_F(TextItemsTest, LinkTextsOverTwoHundredFiftyFiveBytesAreKeptWhole) {
  const std::string word(300, 'x');
  CLinkTextItem item;
  ASSERT_TRUE(item.Create("L", ("@9[" + word + "]").c_str(), 0, 0.0f, 0.0f, 1.0f, 0.5f));
  std::string joined;
  for (const auto& link : item.GetLinks()) {
    EXPECT_EQ(link.card, 9);
    joined += link.text;
  }
  EXPECT_EQ(joined, word);
}

// Half of 480 is 240, so the surface follows the item's height and not that of its single line of
// text.
TEST_F(TextItemsTest, TallerItemGetsASurfaceOfItsFullHeight) {
  CLinkTextItem item;
  ASSERT_TRUE(item.Create("L", "@1[one]", 0, 0.0f, 0.0f, 0.5f, 0.5f));
  EXPECT_TRUE(item.IsSurfaceMade());
  EXPECT_EQ(item.GetTextHeight(), 240);
  EXPECT_EQ(item.GetTextSurface().height, 240u);
}

// The item is 0.22 * 640, about 141 pixels, wide, which breaks the first link over two lines. The
// tests rely on records 0 and 1 being its two halves and on the last record being the link to card
// 6.
class WrappedLinkTest : public TextItemsTest {
 protected:
  void SetUp() override {
    TextItemsTest::SetUp();
    ASSERT_TRUE(
        item.Create("L", "Read @5[the second chapter] or @6[notes]", 0, 0.1f, 0.1f, 0.22f, 0.3f));
    item.SetNotify(true, nullptr);
    const auto& links = item.GetLinks();
    ASSERT_GE(links.size(), 3u);
    ASSERT_EQ(links[0].card, 5);
    ASSERT_EQ(links[1].card, 5);
    ASSERT_GT(links[1].top, links[0].top) << "the link wraps";
  }
  std::vector<int> States() const {
    std::vector<int> out;
    for (const auto& link : item.GetLinks()) out.push_back(link.state);
    return out;
  }
  CLinkTextItem item;
};

TEST_F(WrappedLinkTest, BothRecordsOfAWrappedLinkLightUpAndAreSelectedTogether) {
  // The record is copied, so its rectangle can still be used whatever the item does to its own
  // records during the frames.
  const auto second = item.GetLinks()[1];
  Frame(item, X(item, second), Y(item, second), false);
  EXPECT_EQ(States()[0], CLinkTextItem::kOver);
  EXPECT_EQ(States()[1], CLinkTextItem::kOver);
  EXPECT_EQ(States().back(), CLinkTextItem::kLink);

  item.SetMemoSelection(true);
  Frame(item, X(item, second), Y(item, second), true);
  EXPECT_EQ(core->gotos, std::vector<int>{5});
  EXPECT_EQ(States()[0], CLinkTextItem::kSelected);
  EXPECT_EQ(States()[1], CLinkTextItem::kSelected);
  // Pixel 0, 0 lies outside the item. This frame also lets the button go, without which the next
  // press would count as the same one held.
  Frame(item, 0, 0, false);
  EXPECT_EQ(States()[0], CLinkTextItem::kSelected) << "memo selection keeps it";

  // Another link's click selects that one and frees the first.
  const auto other = item.GetLinks().back();
  Frame(item, X(item, other), Y(item, other), true);
  EXPECT_EQ(core->gotos, (std::vector<int>{5, 6}));
  EXPECT_EQ(States()[0], CLinkTextItem::kLink);
  EXPECT_EQ(States().back(), CLinkTextItem::kSelected);
}

// Three frames with the button down give one "Goto". A second one needs a frame with the button up
// in between, even though the mouse stays on the same link.
TEST_F(WrappedLinkTest, HoldingTheButtonRaisesGotoOncePerPress) {
  const auto first = item.GetLinks()[0];
  Frame(item, X(item, first), Y(item, first), true);
  EXPECT_FALSE(core->ButtonDown(0)) << "the click is used";
  for (int i = 0; i < 2; ++i) Frame(item, X(item, first), Y(item, first), true);
  EXPECT_EQ(core->gotos, std::vector<int>{5});
  // Without memo selection the link shows the over colour again on the next frame.
  Frame(item, X(item, first), Y(item, first), false);
  EXPECT_EQ(States()[0], CLinkTextItem::kOver);
  Frame(item, X(item, first), Y(item, first), true);
  EXPECT_EQ(core->gotos, (std::vector<int>{5, 5}));
  // A press outside every link raises nothing.
  Frame(item, 0, 0, false);
  Frame(item, 0, 0, true);
  EXPECT_EQ(core->gotos.size(), 2u);
}

// The item's rectangle is 141 x 144 pixels from 64, 48, from 0.22 * 640 rounded and 0.3 * 480. The
// whole screen is scanned, so a text copied to a wrong place is noticed wherever it lands.
TEST_F(WrappedLinkTest, DrawCopiesTheTextIntoTheItemRectangle) {
  Clear(BackBufferSurface, CColor(0u));
  item.Draw();
  IDirectDrawSurface4* s = BackBufferSurface.GetSurface();
  int inside = 0, outside = 0;
  for (int y = 0; y < s->Height(); ++y)
    for (int x = 0; x < s->Width(); ++x) {
      const uint32_t p = reinterpret_cast<const uint32_t*>(s->Memory() + y * s->Pitch())[x];
      if ((p & 0xFFFFFF) == 0) continue;
      const bool in = x >= 64 && x <= 64 + 141 && y >= 48 && y <= 48 + 144;
      ++(in ? inside : outside);
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace uitest
