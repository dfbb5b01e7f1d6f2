/*
 * Draws into small images and compares the set of changed pixels with an expected set. Drawn
 * collects the pixels that differ from a background, so many tests fill the image, draw, and
 * compare sets, which catches missing and stray pixels alike. Tests on memory layout read raw
 * bytes instead, among them the padding between rows and the guard bytes around a pixel run. The
 * current bitmap font and the processor feature word are global, so tests that change them put
 * them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "ImageFixtures.h"
#include "image/BitmapFont.h"
#include "image/Draw.h"
#include "platform/CpuInfo.h"
#include "support/TempDir.h"

using namespace Vorngen;
using imagetest::Fill;
using imagetest::GetPixel;
using imagetest::RecordingImage;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The pixels of an image that differ from the background.
Pixels Drawn(const CImage& image, uint32_t background = 0) {
  Pixels p;
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x)
      if (GetPixel(image, static_cast<int>(x), static_cast<int>(y)) != background)
        p.insert({static_cast<int>(x), static_cast<int>(y)});
  return p;
}

// All four edges are inclusive; an inverted rectangle gives an empty set.
Pixels RectPixels(int left, int top, int right, int bottom) {
  Pixels p;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) p.insert({x, y});
  return p;
}

TEST(FillRect, ClipsToTheImage) {
  // The image is 8 x 6, so its last pixel is (7, 5) and a rectangle starting at x = 8 is already
  // outside.
  struct Case {
    const char* name;
    CIntRect rect;
    Pixels expected;
  } cases[] = {
      {"inside", CIntRect(1, 2, 3, 4), RectPixels(1, 2, 3, 4)},
      {"over every edge", CIntRect(-5, -5, 20, 20), RectPixels(0, 0, 7, 5)},
      {"negative corner", CIntRect(-2, -1, 1, 1), RectPixels(0, 0, 1, 1)},
      {"past the bottom right", CIntRect(6, 4, 100, 100), RectPixels(6, 4, 7, 5)},
      {"outside", CIntRect(8, 0, 12, 3), {}},
      {"above", CIntRect(0, -9, 7, -1), {}},
      {"inverted", CIntRect(5, 1, 2, 3), {}},
  };
  // One layout for each pixel size from one to four bytes.
  for (int format : {kFormatPalette8, kFormatR5G6B5, kFormatR8G8B8, kFormatA8R8G8B8}) {
    for (const Case& c : cases) {
      CMipImage image(8, 6, CPixelFormat(format));
      Fill(image, 0);
      FillRect(image, c.rect, CColor(0xFFFFFFFF));
      EXPECT_EQ(Drawn(image), c.expected) << c.name << " " << format;
    }
  }
}

TEST(FillRect, WritesTheLayoutsValue) {
  // Palette layouts take the low bits of the colour, packed RGB layouts the top bits of each
  // channel: 0x80 becomes 16 in five bits and 32 in six, so 0x808080 packs to 0x8000 | 0x0400 |
  // 0x0010 = 0x8410. The X8 layout gets 0 in its unused byte.
  struct Case {
    int format;
    uint32_t color, expected;
  } cases[] = {
      {kFormatPalette8, 0x12345678, 0x78},       {kFormatPalette16, 0x12345678, 0x5678},
      {kFormatR3G3B2, 0xFFFFFFFF, 0xFF},         {kFormatR5G6B5, 0xFF808080, 0x8410},
      {kFormatR8G8B8, 0xFF123456, 0x123456},     {kFormatA8R8G8B8, 0x80123456, 0x80123456},
      {kFormatX8R8G8B8, 0x80123456, 0x00123456},
  };
  for (const Case& c : cases) {
    CMipImage image(3, 2, CPixelFormat(c.format));
    // A non-zero pattern goes in first, so that bits the fill leaves out show up in the
    // comparison.
    Fill(image, 0xA5A5A5A5);
    FillRect(image, CIntRect(0, 0, 2, 1), CColor(c.color));
    EXPECT_EQ(GetPixel(image, 2, 1), c.expected) << CPixelFormat(c.format).GetDescription();
  }
  // layouts that are not drawn
  for (int format : {kFormatPalette4, kFormatDxt1, kFormatUnknown}) {
    CMipImage image(3, 2, CPixelFormat(format));
    FillRect(image, CIntRect(0, 0, 2, 1), CColor(0xFFFFFFFF));  // must not touch anything
  }
}

// Runs of every pixel size and of lengths around the 48-byte steps, from odd addresses: every
// form writes the low bytes of the value into each pixel and nothing past the run, and the
// feature word picks the form.
TEST(FillPixelRun, EveryFormWritesTheLowBytesOfEachPixelAndNothingElse) {
  using Form = void (*)(uint8_t*, size_t, int, uint32_t);
  // The feature word comes first, then the form that runs under it. FillPixelRun stands twice,
  // once with the SSE2 bit and once without, to go through both of its choices.
  const std::pair<uint32_t, Form> forms[] = {{kCpuFpu, &FillPixelRunPlain},
                                             {kCpuFpu | kCpuSse2, &FillPixelRunSse2},
                                             {kCpuFpu | kCpuSse2, &FillPixelRun},
                                             {kCpuFpu, &FillPixelRun}};
  // CpuFeatureFlags is global, so the detected value is put back right after each call, before a
  // failed assertion can leave the test.
  const uint32_t detected = CpuFeatureFlags;
  const uint32_t value = 0xA1B2C3D4;
  // Pixel sizes 0 and 5 are outside the drawn range of 1 to 4 and must write nothing.
  for (int bytes : {1, 2, 3, 4, 0, 5})
    for (size_t count : {0u, 1u, 2u, 15u, 16u, 17u, 47u, 48u, 49u, 100u, 1281u})
      for (const auto& [features, form] : forms) {
        // Room for one byte before the run, pixels of up to five bytes and 64 guard bytes behind
        // them, all preset to 0x5A.
        std::vector<uint8_t> buffer(1 + count * 5 + 64, 0x5A);
        CpuFeatureFlags = features;
        form(buffer.data() + 1, count, bytes, value);
        CpuFeatureFlags = detected;
        const bool drawn = bytes >= 1 && bytes <= 4;
        for (size_t i = 0; i < buffer.size(); ++i) {
          const bool inRun = drawn && i >= 1 && i < 1 + count * bytes;
          // Bytes repeat from the lowest up: at three bytes a pixel the run reads D4 C3 B2 D4 C3
          // B2, and A1 is dropped.
          const uint8_t expected =
              inRun ? static_cast<uint8_t>(value >> (8 * ((i - 1) % bytes))) : 0x5A;
          ASSERT_EQ(buffer[i], expected) << bytes << " bytes, " << count << " pixels, byte " << i
                                         << std::hex << ", features " << features;
        }
      }
}

TEST(FillRect, LocksOnlyAnUnlockedImage) {
  RecordingImage image(4, 4, CPixelFormat(kFormatR5G6B5));
  FillRect(image, CIntRect(0, 0, 1, 1), CColor(0xFFFFFFFF));
  EXPECT_EQ(image.events, (std::vector<std::string>{"lock 6", "unlock 4"}));
  image.events.clear();
  // With a lock already held, the drawing calls must neither lock nor unlock, and the caller's
  // lock bits must still be set afterwards.
  image.LockWithFlags(CImage::kLockWrite | CImage::kLockHeld, 0);
  // Drops the events of the test's own lock, so that the list shows only what the drawing calls
  // do.
  image.events.clear();
  FillRect(image, CIntRect(0, 0, 1, 1), CColor(0xFFFFFFFF));
  ClearImage(image, CColor(0));
  EXPECT_TRUE(image.events.empty());
  EXPECT_EQ(image.flags & CImage::kLockBits, 0xA0000000u);
}

TEST(ClearImage, ZeroFillsWholeRowsOrGoesThroughTheFill) {
  // pitch wider than the image: the padding stays
  CMipImage padded(4, 3, CPixelFormat(kFormatR5G6B5), 6, 1);
  // Rows are six 16-bit values apart while only four are pixels, so raw memory is read to see
  // whether a clear ran over the padding.
  uint16_t* raw = reinterpret_cast<uint16_t*>(padded.pixels);
  for (int i = 0; i < 18; ++i) raw[i] = 0x7777;
  ClearImage(padded, CColor(0));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(raw[y * 6 + x], x < 4 ? 0 : 0x7777) << x << "," << y;

  for (int pitch : {0, -5}) {
    CMipImage image(5, 3, CPixelFormat(kFormatA8R8G8B8), pitch, 1);
    // The image starts non-zero so that the first clear has something to remove; the second clear
    // uses a colour that zero bytes cannot produce.
    Fill(image, 0x12);
    ClearImage(image, CColor(0));
    EXPECT_TRUE(Drawn(image).empty()) << pitch;
    ClearImage(image, CColor(0xFF102030));
    EXPECT_EQ(Drawn(image, 0xFF102030), Pixels()) << pitch;
  }
}

TEST(ClipLine, CrossingsAreRounded) {
  const CIntRect box(0, 0, 9, 9);
  struct Case {
    // Ends move to where the line meets the box: (-5, 20) to (20, -5) keeps x + y = 15, so it
    // meets y = 9 at x = 6 and x = 9 at y = 6. The line from (-3, 8) to (3, 14) has one end left
    // of the box and the other below it, so only the crossing, y = 11 at x = 0, shows that it
    // misses.
    int x0, y0, x1, y1;
    bool visible;
    int cx0, cy0, cx1, cy1;
  } cases[] = {
      {-10, 5, 20, 5, true, 0, 5, 9, 5},    // horizontal through
      {2, 3, 7, 8, true, 2, 3, 7, 8},       // inside: unchanged
      {-5, -5, -1, -2, false, 0, 0, 0, 0},  // both left and above
      {0, -3, 9, -1, false, 0, 0, 0, 0},    // both above
      {5, 5, 15, 10, true, 5, 5, 9, 7},     // leaves through the right edge: y = 7.5 -> 7
      {-4, 0, 4, 8, true, 0, 4, 4, 8},      // enters through the left edge
      {-5, 20, 20, -5, true, 6, 9, 9, 6},   // through two edges
      {12, 1, 20, -5, false, 0, 0, 0, 0},   // right of the box
      {-3, 8, 3, 14, false, 0, 0, 0, 0},    // misses the bottom-left corner
      {5, 12, 5, -3, true, 5, 9, 5, 0},     // vertical through
  };
  for (const Case& c : cases) {
    // ClipLine changes its arguments in place, so it gets copies and the case keeps the original
    // ends for the messages.
    int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    bool visible = ClipLine(box, x0, y0, x1, y1);
    EXPECT_EQ(visible, c.visible) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    // For a rejected line the expected ends are only fillers, so the coordinates left behind are
    // not compared.
    if (visible && c.visible) {
      EXPECT_EQ(x0, c.cx0);
      EXPECT_EQ(y0, c.cy0);
      EXPECT_EQ(x1, c.cx1);
      EXPECT_EQ(y1, c.cy1);
    }
  }
}

TEST(DrawLine, BresenhamStepsTheMinorCoordinateOnTies) {
  struct Case {
    CIntPoint from, to;
    Pixels expected;
  } cases[] = {
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {{4, 2}, {0, 0}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {{1, 0}, {2, 4}, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}}},
      {{3, 1}, {3, 1}, {{3, 1}}},
      {{-20, 3}, {30, 3}, RectPixels(0, 3, 7, 3)},  // clipped to the image
      {{-5, -5}, {-1, -1}, {}},
  };
  for (const Case& c : cases) {
    CMipImage image(8, 6, CPixelFormat(kFormatR5G6B5));
    Fill(image, 0);
    DrawLine(image, c.from, c.to, CColor(0xFFFFFFFF));
    EXPECT_EQ(Drawn(image), c.expected)
        << c.from.x << "," << c.from.y << " " << c.to.x << "," << c.to.y;
  }
}

TEST(DrawRectFrame, OutlineClippedToTheClipRectangleAndTheImage) {
  CMipImage image(10, 10, CPixelFormat(kFormatR8G8B8));
  Fill(image, 0);
  DrawRectFrame(image, CIntRect(1, 1, 4, 3), CColor(0xFFFFFFFF));
  Pixels outline = RectPixels(1, 1, 4, 3);
  // Removing the inner pixels (2, 2) and (3, 2) leaves a border one pixel wide.
  for (const auto& p : RectPixels(2, 2, 3, 2)) outline.erase(p);
  EXPECT_EQ(Drawn(image), outline);

  Fill(image, 0);
  // a clip rectangle reaching outside the image is held to it
  DrawRectFrameClipped(image, CIntRect(-2, 5, 20, 8), CIntRect(3, -10, 40, 40), CColor(0xFFFFFFFF));
  // Within the image the clip rectangle covers columns 3..9. The sides at x = -2 and x = 20 fall
  // outside it, so only the top and bottom rows remain.
  Pixels expected = RectPixels(3, 5, 9, 5);
  for (const auto& p : RectPixels(3, 8, 9, 8)) expected.insert(p);
  EXPECT_EQ(Drawn(image), expected);
}

TEST(PlotPixel, OnlyInsideTheClipRectangle) {
  CMipImage image(6, 6, CPixelFormat(kFormatA8R8G8B8));
  Fill(image, 0);
  // Inclusive on each edge: (1, 1) and (3, 3) are drawn, while (4, 2) is one column too far.
  const CIntRect clip(1, 1, 3, 3);
  for (CIntPoint p :
       {CIntPoint(0, 0), CIntPoint(1, 1), CIntPoint(3, 3), CIntPoint(4, 2), CIntPoint(2, -1)})
    PlotPixelClipped(image, p, clip, CColor(0xFF00FF00));
  PlotPixel(image, {5, 5}, CColor(0xFF00FF00));
  PlotPixel(image, {6, 5}, CColor(0xFF00FF00));
  PlotPixel(image, {-1, 0}, CColor(0xFF00FF00));
  EXPECT_EQ(Drawn(image), (Pixels{{1, 1}, {3, 3}, {5, 5}}));
}

TEST(FillCheckerboard, WhiteTopLeftSquare) {
  CMipImage image(4, 4, CPixelFormat(kFormatA8R8G8B8));
  // A pixel is white where x / 2 + y / 2 is even: (1, 0) gives 0 and is white, (2, 0) gives 1 and
  // is black.
  FillCheckerboard(image, 2);
  for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 3}, {1, 0}})
    EXPECT_EQ(GetPixel(image, x, y), 0xFFFFFFFFu) << x << "," << y;
  for (auto [x, y] : {std::pair{2, 0}, {0, 2}, {3, 1}, {1, 3}})
    EXPECT_EQ(GetPixel(image, x, y), 0xFF000000u) << x << "," << y;

  CMipImage small(6, 6, CPixelFormat(kFormatR5G6B5));
  Fill(small, 0x1234);
  // The rectangle reaches past the 6 x 6 image and has to be clipped, while pixels before its
  // corner, such as (2, 2), keep their value.
  FillCheckerboardRect(small, 1, CIntRect(3, 3, 10, 10));  // parity from the rectangle's corner
  EXPECT_EQ(GetPixel(small, 3, 3), 0xFFFFu);
  EXPECT_EQ(GetPixel(small, 4, 3), 0x0000u);
  EXPECT_EQ(GetPixel(small, 2, 2), 0x1234u);
  FillCheckerboard(small, 0);  // a size of 0 counts as 1
  EXPECT_EQ(GetPixel(small, 1, 0), 0x0000u);
}

// Restores the built-in font when a test installed another.
struct FontScope {
  // Runs also when a failed assertion leaves the test early. The font is shared state, and other
  // tests expect the built-in one with 10 x 16 cells.
  ~FontScope() { SetBitmapFont(BuiltinBitmapFont(), 10, 16); }
};

TEST(BitmapFont, BuiltinFontHoldsTheCodePage) {
  // Sixteen bytes a character, one for each row: row r of character c is at c * 16 + r.
  const uint8_t* font = BuiltinBitmapFont();
  auto empty = [&](int c) {
    for (int r = 0; r < 16; ++r)
      if (font[c * 16 + r]) return false;
    return true;
  };
  EXPECT_TRUE(empty(0));
  EXPECT_TRUE(empty(32));
  EXPECT_TRUE(empty(255));
  // The 16 bytes of a glyph serve as its key, so two equal glyphs would count once; codes 33 to
  // 126 are 94 characters.
  std::set<std::string> shapes;
  for (int c = 1; c < 255; ++c) {
    if (c == 32) continue;
    EXPECT_FALSE(empty(c)) << c;
    if (c >= 33 && c <= 126)
      shapes.insert(std::string(reinterpret_cast<const char*>(font + c * 16), 16));
  }
  EXPECT_EQ(shapes.size(), 94u);  // printable ASCII: every character its own shape
  // the full block covers more rows than the lower half block
  auto rows = [&](int c) {
    int n = 0;
    for (int r = 0; r < 16; ++r) n += font[c * 16 + r] == 0xFF;
    return n;
  };
  EXPECT_GT(rows(0xDB), rows(0xDC));
  EXPECT_EQ(BitmapFont().cellWidth, 10);
  EXPECT_EQ(BitmapFont().cellHeight, 16);
}

TEST(DrawBitmapText, CellsStartOneColumnRightOfThePoint) {
  FontScope restore;
  // A table with only a few known bits lets the expected pixels be worked out by hand; glyphs not
  // set below stay blank.
  uint8_t table[kBitmapFontBytes] = {};
  std::memset(table + 'A' * 16, 0xFF, 16);
  std::memset(table + 'B' * 16, 0x81, 4);  // leftmost and rightmost columns, four rows
  table[233 * 16] = 0x01;
  table[10 * 16 + 2] = 0x80;
  SetBitmapFont(table, 10, 16);

  CMipImage image(40, 20, CPixelFormat(kFormatR5G6B5));
  Fill(image, 0);
  // Column c of character n lands at x + 10 * n + 3 + c, with bit 7 leftmost. So A fills columns
  // 3..10, and the 0x81 of B sets 13 and 20.
  DrawBitmapText(image, {0, 0}, "AB", CColor(0xFFFFFFFF));
  Pixels expected = RectPixels(3, 0, 10, 15);
  for (int y = 0; y < 4; ++y) expected.insert({{13, y}, {20, y}});
  EXPECT_EQ(Drawn(image), expected);

  Fill(image, 0);
  // Codes above 127 must index the table as unsigned values, and a newline is drawn as a glyph,
  // not as a line break. From (5, 1), bit 0 of glyph 233 lands at x = 5 + 3 + 7 = 15, and the bit
  // in row 2 of glyph 10 at x = 5 + 10 + 3 = 18, y = 3.
  DrawBitmapText(image, {5, 1}, "\xE9\n", CColor(0xFFFFFFFF));  // glyph 233, then glyph 10
  EXPECT_EQ(Drawn(image), (Pixels{{15, 1}, {18, 3}}));

  // clipped per pixel, and a short cell keeps only its top rows
  Fill(image, 0);
  SetBitmapFont(table, 10, 3);
  // The glyph spans x = -2..5 and, with three rows, y = 18..20. The clip rectangle allows y up to
  // 39, but the image ends at 19.
  DrawBitmapTextClipped(image, {-5, 18}, "A", CIntRect(0, 0, 39, 39), CColor(0xFFFFFFFF));
  EXPECT_EQ(Drawn(image), RectPixels(0, 18, 5, 19));

  Fill(image, 0);
  SetBitmapFont(table, 10, 99);  // never taller than the glyphs
  EXPECT_EQ(BitmapFont().cellHeight, 16);
  DrawBitmapText(image, {0, 0}, "A", CColor(0xFFFFFFFF));
  EXPECT_EQ(Drawn(image), RectPixels(3, 0, 10, 15));
}

TEST(DrawBitmapText, BuiltinGlyphsLeaveTheFirstColumnsBlank) {
  CMipImage image(40, 16, CPixelFormat(kFormatX8R8G8B8));
  Fill(image, 0);
  DrawBitmapText(image, {0, 0}, "A", CColor(0xFFFFFFFF));
  Pixels a = Drawn(image);
  ASSERT_FALSE(a.empty());
  for (auto [x, y] : a) EXPECT_TRUE(x >= 3 && x <= 10) << x;
  Fill(image, 0);
  // Drawing A again and skipping its pixels isolates those of B, which have to keep to columns
  // 13..20.
  DrawBitmapText(image, {0, 0}, "AB", CColor(0xFFFFFFFF));
  for (auto [x, y] : Drawn(image))
    if (!a.count({x, y})) {
      EXPECT_TRUE(x >= 13 && x <= 20) << x;
    }
}

TEST(LoadBitmapFont, ReadsWholeTablesOnly) {
  testsupport::TempDir dir;
  std::string bytes(kBitmapFontBytes, '\0');
  // A varied pattern, cut to one byte a step, so that a shifted read would not compare equal.
  for (int i = 0; i < kBitmapFontBytes; ++i) bytes[i] = static_cast<char>(i * 7);
  auto full = dir.Write("font.bin", bytes);
  auto shorter = dir.Write("short.bin", bytes.substr(0, 100));
  uint8_t destination[kBitmapFontBytes];
  // Preset so that loads from a short or a missing file can be seen to leave the first byte alone.
  std::memset(destination, 0xEE, sizeof destination);
  EXPECT_FALSE(LoadBitmapFont(shorter.c_str(), destination));
  EXPECT_FALSE(LoadBitmapFont((dir.Path() / "missing.bin").c_str(), destination));
  EXPECT_EQ(destination[0], 0xEE);
  EXPECT_TRUE(LoadBitmapFont(full.c_str(), destination));
  EXPECT_EQ(std::memcmp(destination, bytes.data(), kBitmapFontBytes), 0);
  EXPECT_EQ(BitmapFont().glyphs[7], BuiltinBitmapFont()[7]);  // read, not installed
}

}  // namespace
