#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "image/MemoryWindowOutput.h"
#include "image/WindowOutput.h"

using namespace Vorngen;
using imagetest::Fill;
using imagetest::GetPixel;
using imagetest::SetPixel;

namespace {

TEST(ShowImageInWindow, DrawsTopDownOnePixelPerPixel) {
  struct Case {
    int format;
    uint32_t pixel, shown;
    int bitCount;
  } cases[] = {
      {kFormatX8R8G8B8, 0x00123456, 0x123456, 32},
      {kFormatR8G8B8, 0x123456, 0x123456, 24},
      {kFormatR5G5B5, 0x7C1F, 0xF800F8, 16},  // read as x1r5g5b5
      {kFormatPalette8, 0x80, 0x808080, 8},   // no colour table: grey
  };
  for (const Case& c : cases) {
    // bottom-up storage with padding: the window still sees the top row first
    CMipImage image(3, 2, CPixelFormat(c.format), -5, 1);
    Fill(image, 0);
    SetPixel(image, 2, 0, c.pixel);
    CMemoryWindowOutput window(8, 8);
    ShowImageInWindow(window, image);
    const CBitmapHeader& h = window.LastHeader();
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, 3);
    EXPECT_EQ(h.height, -2);
    EXPECT_EQ(h.planes, 1);
    EXPECT_EQ(h.bitCount, c.bitCount);
    EXPECT_EQ(h.compression, 0u);
    EXPECT_EQ(h.xPelsPerMeter, 1);
    EXPECT_EQ(window.Pixel(2, 0), c.shown) << c.format;
    EXPECT_EQ(window.Pixel(2, 1), 0u);
    EXPECT_EQ(window.Pixel(3, 0), 0u);
  }
}

TEST(ShowImageInWindow, DibDescriptionIsUsedUnchanged) {
  CMipImage image(2, 2, CPixelFormat(kFormatPalette8));
  SetPixel(image, 0, 0, 1);
  SetPixel(image, 1, 1, 2);
  CBitmapDescription description;
  description.header.width = 2;
  description.header.height = 2;  // bottom-up: the first row shows at the bottom
  description.header.bitCount = 8;
  description.header.clrUsed = 3;
  description.colors[1] = 0xFF0000;
  description.colors[2] = 0x00FF00;
  CMemoryWindowOutput window(4, 4);
  ShowDibImageInWindow(window, image, description);
  EXPECT_EQ(window.LastHeader().clrUsed, 3u);
  EXPECT_EQ(window.Pixel(0, 1), 0xFF0000u);
  EXPECT_EQ(window.Pixel(1, 0), 0x00FF00u);
}

// A 16 x 4 r5g6b5 destination over an 8 x 2 value map: each value-map pixel is a 2 x 2 cell.
struct Overlay {
  Overlay()
      : destination(16, 4, CPixelFormat(kFormatR5G6B5)), values(8, 2, CPixelFormat(kFormatZ16)) {
    Fill(destination, 0xFFFF);
    Fill(values, kEmptyValue);
  }
  // Columns of row 0 that were halved.
  std::string Row0() const {
    std::string s;
    for (int x = 0; x < 16; ++x) s += GetPixel(destination, x, 0) == 0xFFFF ? '.' : '#';
    return s;
  }
  CMipImage destination, values;
};

TEST(DrawBlockMaskOverlay, ShadesTheCellsOfMarkedRuns) {
  // four mask columns of two value-map pixels each: bit 0 is the rightmost column (pixels 6, 7)
  struct Case {
    const char* name;
    uint64_t mask;
    std::vector<int> filled;  // value-map columns of row 0 holding a value
    const char* row0;
  } cases[] = {
      {"empty mask", 0, {0, 1, 2, 3, 4, 5, 6, 7}, "................"},
      {"rightmost column", 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, "............####"},
      {"all empty values", 0xF, {}, "................"},
      // filled pixel 2, then the empty pixel after it is shaded too
      {"first empty pixel after a value", 0x8 | 0x4, {2}, "....####........"},
      // run reaching bit 0: one more cell at the end of the last shaded one
      {"closing cell", 0x3, {5}, "..........######"},
  };
  for (const Case& c : cases) {
    Overlay o;
    for (int x : c.filled) SetPixel(o.values, x, 0, 100);
    uint64_t rows[2] = {c.mask, 0};
    CBlockMask mask{rows, 0, 1, 2, 4};
    DrawBlockMaskOverlay(o.destination, o.values, mask);
    EXPECT_EQ(o.Row0(), c.row0) << c.name;
    EXPECT_EQ(GetPixel(o.destination, 0, 2), 0xFFFFu);  // row 1 of the map has no mask bits
  }
}

TEST(DrawBlockMaskOverlay, HalvesEveryChannelAndStaysInsideBothImages) {
  Overlay o;
  Fill(o.values, 7);
  uint64_t rows[2] = {~uint64_t{0}, ~uint64_t{0}};
  CBlockMask mask{rows, -3, 40, 2, 64};  // more rows and columns than either image holds
  DrawBlockMaskOverlay(o.destination, o.values, mask);
  EXPECT_EQ(GetPixel(o.destination, 15, 3), 0x7BEFu);
  EXPECT_EQ(GetPixel(o.destination, 0, 0), 0x7BEFu);
}

}  // namespace
