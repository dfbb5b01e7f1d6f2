// Font manager: the game's fonts, refusals, natural text sizes, line layout, drawing from a
// line, zone rectangles and the surface's lock around the drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "display/DirectDrawSurface.h"
#include "display/DisplayFixture.h"
#include "text/FontManager.h"
#include "text/GameFonts.h"
#include "text/RectList.h"

namespace uitest {
namespace {

using namespace Vorngen;

// Gives each test ten game fonts and a 320 x 200 surface with 32-bit pixels. Tests lay out or draw
// text through the font manager, then compare its numbers or the whole picture, taken with Pixels.
class FontManagerTest : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    SelectDisplayDriver();
    surface = std::make_unique<CDirectDrawSurface>(320, 200, CPixelFormat(kFormatX8R8G8B8), 2);
    // A fatal failure here keeps the test body from running, so the tests may rely on fonts 0 to
    // 9.
    ASSERT_TRUE(fonts.Create(10, kGameFonts, 0));
  }
  void TearDown() override {
    // Left to the destructor, the surface would go only after DisplayTest::TearDown has run.
    surface.reset();
    DisplayTest::TearDown();
  }
  std::vector<uint32_t> Pixels() const {
    IDirectDrawSurface4* s = surface->GetSurface();
    std::vector<uint32_t> out;
    for (int y = 0; y < s->Height(); ++y) {
      // Rows are found through the pitch, which counts bytes and may exceed four times the width.
      // Only Width() pixels are copied from each, so padding cannot make two equal pictures
      // differ.
      const auto* row = reinterpret_cast<const uint32_t*>(s->Memory() + y * s->Pitch());
      out.insert(out.end(), row, row + s->Width());
    }
    return out;
  }
  void ClearPixels() {
    IDirectDrawSurface4* s = surface->GetSurface();
    std::memset(s->Memory(), 0, static_cast<size_t>(s->Pitch()) * s->Height());
  }

  int gameWidth = 320, gameHeight = 200;
  // The callback reads the two sizes anew at each call, so a test can change gameWidth after the
  // fonts are made, as NaturalSizeOfALine does. It captures this, which ties the manager to this
  // fixture object.
  CFontManager fonts{[this](int& w, int& h) {
    w = gameWidth;
    h = gameHeight;
  }};
  std::unique_ptr<CDirectDrawSurface> surface;
};

TEST_F(FontManagerTest, FontsByIndexAndRefusals) {
  for (uint8_t i = 0; i < 10; ++i) {
    ASSERT_NE(fonts.GetFont(i), nullptr);
    EXPECT_EQ(fonts.GetFont(i)->Metrics().height, kGameFonts[i].height);
  }
  // Ten fonts have the indexes 0 to 9, so 10 is the first one refused.
  EXPECT_EQ(fonts.GetFont(10), nullptr);
  int rect[4] = {0, 0, -1, -1};
  std::vector<TextZone> zones;
  const CColor white(0xFFFFFFFF);
  CRectList lines;
  EXPECT_FALSE(fonts.ComputeTextRect(rect, surface.get(), "a", 10, 0, 0, false));
  EXPECT_FALSE(fonts.ComputeTextRect(nullptr, surface.get(), "a", 0, 0, 0, false));
  EXPECT_FALSE(fonts.ComputeTextRect(rect, nullptr, "a", 0, 0, 0, false));
  EXPECT_EQ(fonts.LayoutLines(100, surface.get(), "a", 10, 0, 0, false, &lines), 0);
  EXPECT_EQ(fonts.LayoutLines(100, surface.get(), nullptr, 0, 0, 0, false, &lines), 0);
  EXPECT_FALSE(fonts.DrawText(surface.get(), "a", 10, &white, 0, 0, 50, 50, 0, 0, false));
  EXPECT_FALSE(fonts.DrawText(surface.get(), nullptr, 0, &white, 0, 0, 50, 50, 0, 0, false));
  EXPECT_FALSE(fonts.ComputeZoneRects(rect, surface.get(), "a", zones, 10, 0, 0, false));
  EXPECT_EQ(lines.GetCount(), 0u);
  // A refused layout is told apart from an empty text, for which lineCount is 0.
  EXPECT_EQ(fonts.lineCount, -1);
  for (uint32_t p : Pixels()) ASSERT_EQ(p, 0u) << "refusals leave the surface alone";

  // A description that cannot be made stops the creation; the fonts before it stay.
  FontDescription broken[] = {{"Arial", 16, 700, 0}, {nullptr, 16, 700, 0}, {"Arial", 20, 700, 0}};
  EXPECT_FALSE(fonts.Create(3, broken, 0));
  EXPECT_NE(fonts.GetFont(0), nullptr);
  EXPECT_EQ(fonts.GetFont(2), nullptr);
  // Index 1 is the description with no face, and index 2 was never reached although its
  // description is good. The unary plus prints the uint8_t as a number and not as a character.
  for (uint8_t empty : {1, 2}) {
    EXPECT_FALSE(fonts.ComputeTextRect(rect, surface.get(), "a", empty, 0, 0, false)) << +empty;
    EXPECT_EQ(fonts.LayoutLines(100, surface.get(), "a", empty, 0, 0, false, &lines), 0);
    EXPECT_FALSE(fonts.DrawText(surface.get(), "a", empty, &white, 0, 0, 50, 50, 0, 0, false));
    EXPECT_FALSE(fonts.ComputeZoneRects(rect, surface.get(), "a", zones, empty, 0, 0, false));
  }
  EXPECT_FALSE(fonts.Create(256, kGameFonts, 0)) << "more fonts than an index can name";
  fonts.DeleteFonts();
  EXPECT_EQ(fonts.GetFontCount(), 0);
  EXPECT_EQ(fonts.GetFont(0), nullptr);
  EXPECT_FALSE(fonts.DrawText(surface.get(), "a", 0, &white, 0, 0, 50, 50, 0, 0, false));
}

TEST_F(FontManagerTest, FontsMadeAgainAfterDeletionDrawTheSame) {
  const CColor white(0xFFFFFFFF);
  ASSERT_TRUE(fonts.DrawText(surface.get(), "Texte", 2, &white, 0, 0, 300, 100, 0, 0, false));
  const std::vector<uint32_t> before = Pixels();
  // The text manager keeps nothing of the deleted fonts (a new font may take an old address).
  for (int i = 0; i < 3; ++i) {
    fonts.DeleteFonts();
    EXPECT_EQ(fonts.GetTextManager().fontContext.font, nullptr);
    EXPECT_EQ(fonts.GetTextManager().fontContext.placement, nullptr);
    ASSERT_TRUE(fonts.Create(kGameFontCount, kGameFonts, 0));
    // Without this the picture of the round before would still be there, and the comparison could
    // pass with nothing drawn.
    ClearPixels();
    ASSERT_TRUE(fonts.DrawText(surface.get(), "Texte", 2, &white, 0, 0, 300, 100, 0, 0, false));
    EXPECT_TRUE(Pixels() == before);
  }
}

TEST_F(FontManagerTest, NaturalSizeOfALine) {
  CRectList lines;
  // The list receives the line's rectangle, against which the measured width is checked below.
  ASSERT_GT(fonts.LayoutLines(320, surface.get(), "Une ligne", 0, 0, 0, false, &lines), 0);
  RECT line;
  ASSERT_TRUE(lines.GetRect(0, &line));
  // The four numbers are x, y, width and height; -1 for the last two asks for the natural size,
  // which is written back while x and y stay.
  int rect[4] = {10, 20, -1, -1};
  ASSERT_TRUE(fonts.ComputeTextRect(rect, surface.get(), "Une ligne", 0, 0, 0, false));
  EXPECT_EQ(rect[0], 10);
  EXPECT_EQ(rect[1], 20);
  EXPECT_EQ(rect[2], line.right - line.left + 1);
  EXPECT_EQ(rect[3], 16 + 1);
  // A text too wide for the rest of the screen wraps at the screen's right edge.
  gameWidth = 100;
  int narrow[4] = {10, 20, -1, -1};
  ASSERT_TRUE(fonts.ComputeTextRect(narrow, surface.get(), "Une ligne plus longue que l'ecran", 0,
                                    0, 0, false));
  // From x = 10 there are 90 pixels left on a screen 100 wide; the limit is 101 because of the
  // extra pixel in the width.
  EXPECT_LE(narrow[0] + narrow[2], 101);
  // One line gives a height of 17, so more than 32 means that the text was wrapped.
  EXPECT_GT(narrow[3], 2 * 16);
}

TEST_F(FontManagerTest, LayoutLinesCountsLinesAndHeight) {
  CRectList lines;
  // Lines follow each other every 17 pixels and the last one has no gap after it: 3 * 17 - 1 = 50.
  // By the same sum the two lines further down give 33.
  EXPECT_EQ(fonts.LayoutLines(320, surface.get(), "un\r\ndeux\r\ntrois", 0, 0, 0, false, &lines),
            3 * 17 - 1);
  EXPECT_EQ(fonts.lineCount, 3);
  int value = 0;
  // The value kept with a line is the byte offset of its start. "un" and "deux" with their line
  // ends take 4 + 6 bytes, so "trois" starts at 10.
  ASSERT_TRUE(lines.GetValue(2, &value));
  EXPECT_EQ(value, 10);
  EXPECT_FALSE(lines.GetValue(3, &value));
  EXPECT_FALSE(lines.GetRect(0, nullptr));
  // An empty text adds nothing; without a list a temporary one is used.
  CRectList empty;
  EXPECT_EQ(fonts.LayoutLines(320, surface.get(), "", 0, 0, 0, false, &empty), 0);
  EXPECT_EQ(fonts.lineCount, 0);
  EXPECT_EQ(empty.GetCount(), 0u);
  EXPECT_EQ(fonts.LayoutLines(320, surface.get(), "a\r\nb", 0, 0, 0, false, nullptr), 33);
  EXPECT_EQ(fonts.lineCount, 2);
}

TEST_F(FontManagerTest, DrawTextFromAGivenLine) {
  const char* text = "un\r\ndeux\r\ntrois\r\nquatre\r\ncinq";
  const CColor white(0xFFFFFFFF);
  CRectList lines;
  fonts.LayoutLines(200, surface.get(), text, 0, 0, 0, false, &lines);
  ASSERT_EQ(lines.GetCount(), 5u);
  ASSERT_TRUE(fonts.DrawText(surface.get(), "trois\r\nquatre\r\ncinq", 0, &white, 5, 5, 200, 150, 0,
                             0, false));
  const std::vector<uint32_t> fromThird = Pixels();
  ClearPixels();
  ASSERT_TRUE(fonts.DrawText(surface.get(), text, 0, &white, 5, 5, 200, 150, 0, 0, false));
  const std::vector<uint32_t> whole = Pixels();
  // If the two pictures were equal, the cases below could not tell which line the drawing began
  // with.
  ASSERT_NE(fromThird, whole);

  struct Case {
    int firstLine;
    const std::vector<uint32_t>* expected;
  };
  for (const Case& c : {Case{2, &fromThird}, Case{0, &whole}, Case{5, &whole}, Case{-1, &whole}}) {
    SCOPED_TRACE(c.firstLine);
    ClearPixels();
    fonts.firstLine = c.firstLine;
    // Only the address is stored, so the list must live as long as draws use it. Both fields are
    // reset at the end of the test, before lines goes out of scope.
    fonts.lineList = &lines;
    ASSERT_TRUE(fonts.DrawText(surface.get(), text, 0, &white, 5, 5, 200, 150, 0, 0, false));
    EXPECT_TRUE(Pixels() == *c.expected);
  }
  // Offsets of another, shorter text do not reach past its end.
  ClearPixels();
  fonts.firstLine = 4;
  ASSERT_TRUE(fonts.DrawText(surface.get(), "court", 0, &white, 5, 5, 200, 150, 0, 0, false));
  fonts.firstLine = 0;
  fonts.lineList = nullptr;
}

TEST_F(FontManagerTest, DrawTextIgnoresAlphaAndRelocksTheSurface) {
  const CColor transparentRed(0x00FF0000);
  // DrawText is called on a surface that is already locked for writing, and has to hand it back
  // with both the lock and the write flag in place.
  surface->LockWithFlags(CImage::kLockWrite, 0);
  ASSERT_TRUE(surface->IsLocked());
  ASSERT_TRUE(fonts.DrawText(surface.get(), "HHH", 6, &transparentRed, 0, 0, 300, 100, 0, 0, true));
  EXPECT_TRUE(surface->flags & CImage::kLockWrite);
  EXPECT_TRUE(surface->GetSurface()->IsLocked());
  // Ends the test's own lock, flag first, before Pixels reads the picture.
  surface->flags &= CImage::kUnlockMask;
  surface->Unlock();
  int red = 0;
  // Counts pure red pixels; the mask drops the top byte, which carries no colour in this format.
  for (uint32_t p : Pixels()) red += (p & 0xFFFFFF) == 0xFF0000;
  EXPECT_GT(red, 50) << "a fully transparent colour draws opaque text";
}

TEST_F(FontManagerTest, ZoneRectanglesByLine) {
  const char* text = "voir le lien ici";
  int rect[4] = {0, 0, 0, 200};
  CRectList lines;
  ASSERT_TRUE(fonts.Create(10, kGameFonts, 0));
  // A width that holds "voir le lien" and not " ici".
  int probe[4] = {0, 0, -1, -1};
  fonts.ComputeTextRect(probe, surface.get(), "voir le lien", 0, 0, 0, false);
  // The natural width of "voir le lien" becomes the limit, so the line breaks just before "ici".
  rect[2] = probe[2];
  std::vector<TextZone> zones(2);
  // A zone is given as a pointer into the very text that is passed along, with a length in bytes.
  // Here it covers bytes 8 to 15, and the second zone, "en", covers 10 and 11, inside the first.
  zones[0].text = text + 8;  // "lien ici" spans the line break
  zones[0].length = 8;
  zones[0].value = 3;
  zones[1].text = text + 10;  // overlaps the first
  zones[1].length = 2;
  zones[1].value = 4;
  EXPECT_FALSE(fonts.ComputeZoneRects(rect, surface.get(), text, zones, 0, 0, 0, false));
  ASSERT_EQ(zones.size(), 2u) << "refused: the zones are left as they were";
  EXPECT_EQ(zones[1].value, 4);
  zones.pop_back();
  // The single zone comes back as two, one for each line it touches. Both keep the value 3, and
  // the space at the break belongs to neither.
  ASSERT_TRUE(fonts.ComputeZoneRects(rect, surface.get(), text, zones, 0, 0, 0, false));
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[0].value, 3);
  EXPECT_EQ(zones[1].value, 3);
  EXPECT_STREQ(zones[0].text, "lien");
  EXPECT_EQ(zones[0].length, 4);
  EXPECT_STREQ(zones[1].text, "ici");
  EXPECT_EQ(zones[0].top, 0);
  EXPECT_EQ(zones[1].top, 17);
  EXPECT_EQ(zones[1].left, 0);
  EXPECT_NE(zones[0].text, text + 8) << "an owned copy";
  // After a successful call the zones hold their own copies of the text, so they are emptied
  // through ClearZones and not with a plain clear().
  CFontManager::ClearZones(zones);
  EXPECT_TRUE(zones.empty());

  // A zone outside the text is refused.
  std::vector<TextZone> outside(1);
  // A separate array, so the zone's pointer lies outside the text.
  const char other[] = "ailleurs";
  outside[0].text = other;
  outside[0].length = 3;
  EXPECT_FALSE(fonts.ComputeZoneRects(rect, surface.get(), text, outside, 0, 0, 0, false));
}

TEST_F(FontManagerTest, DoubleByteTextIsOneParagraphOfItsBytes) {
  ASSERT_TRUE(fonts.Create(10, kGameFonts, 128));
  // Kanji whose trail bytes are 0x0D-free but include bytes above 0x7F only.
  std::string text;
  // Each round adds two characters of two bytes, 120 bytes in all, with no space or line end among
  // them.
  for (int i = 0; i < 30; ++i) text += "\x93\xfa\x96\x7b";
  CRectList lines;
  EXPECT_GT(fonts.LayoutLines(120, surface.get(), text.c_str(), 0, 0, 0, false, &lines), 0);
  // With no space to break at, more than one line means that the text was split between
  // characters.
  EXPECT_GT(fonts.lineCount, 1);
  TextManager& tm = fonts.GetTextManager();
  ASSERT_EQ(tm.ParagraphCount(), 1u);
  // The paragraph holds one byte more than the text, 121 for 120; textLength does not count it.
  EXPECT_EQ(tm.paragraphs[0].bytes.size(), text.size() + 1);
  EXPECT_EQ(tm.textLength, static_cast<int>(text.size()));
}

}  // namespace
}  // namespace uitest
