/*
 * Checks BlitImageRect by drawing from one image into another and reading the destination back.
 * Source pixels carry their position, so a clipped copy shows both which pixels were written and
 * which source pixel each one took. Further cases cover the colour key, whose pixels leave the
 * destination as it was, format pairs that make the call return false, and the lock and unlock
 * calls made on the two images.
 */
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "image/BlitRect.h"

using namespace Vorngen;
using imagetest::Fill;
using imagetest::GetPixel;
using imagetest::SetPixel;

namespace {

// Source pixels carry their own coordinates, so a copied pixel tells where it came from.
uint32_t Tag(int x, int y) { return 0x100000 | static_cast<uint32_t>(y) << 10 | x; }

struct Case {
  const char* name;
  CIntRect destinationRect, sourceRect;
  // Destination pixels written: the rectangle left..right x top..bottom (empty: none), each
  // taking the source pixel at (x + dx, y + dy).
  CIntRect written;
  // Offsets from a destination pixel to its source pixel. With the destination corner at (-3, -2)
  // and the source corner at (0, 0), destination pixel (0, 0) takes source pixel (3, 2).
  int dx, dy;
};

TEST(BlitImageRect, CopiesTheOverlapOfBothRectanglesInsideBothImages) {
  // Right and bottom lie below left and top, so the inclusive test for a written pixel holds
  // nowhere.
  const CIntRect none(0, 0, -1, -1);
  // Edges are inclusive. In the first case the destination is 40 x 80 and the source 100 x 50, so
  // 40 x 50 pixels are written: 10..49 by 10..59.
  const Case cases[] = {
      {"sizes differ: the smaller width and height", CIntRect(10, 10, 49, 89),
       CIntRect(0, 0, 99, 49), CIntRect(10, 10, 49, 59), -10, -10},
      {"past the right edge", CIntRect(180, 0, 219, 9), CIntRect(0, 0, 39, 9),
       CIntRect(180, 0, 199, 9), -180, 0},
      {"destination outside", CIntRect(300, 300, 310, 310), CIntRect(0, 0, 10, 10), none, 0, 0},
      {"source outside", CIntRect(0, 0, 10, 10), CIntRect(-50, 0, -20, 10), none, 0, 0},
      {"negative destination corner", CIntRect(-3, -2, 4, 5), CIntRect(0, 0, 7, 7),
       CIntRect(0, 0, 4, 5), 3, 2},
      {"negative source corner", CIntRect(0, 0, 9, 9), CIntRect(-4, -1, 5, 8), CIntRect(4, 1, 9, 9),
       -4, -1},
      {"inverted destination", CIntRect(20, 20, 10, 30), CIntRect(0, 0, 50, 50), none, 0, 0},
      {"inverted source", CIntRect(0, 0, 50, 50), CIntRect(5, 9, 30, 2), none, 0, 0},
      {"source rectangle reaches past the source", CIntRect(0, 0, 99, 99),
       CIntRect(150, 140, 249, 239), CIntRect(0, 0, 49, 59), 150, 140},
  };
  for (int bits : {16, 32}) {
    const int format = bits == 16 ? kFormatR5G6B5 : kFormatX8R8G8B8;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      CMipImage source(200, 200, CPixelFormat(format)), destination(200, 200, CPixelFormat(format));
      // Source pixels must differ from the key 0, or they would be skipped. The mask to 16 bits
      // drops the marker bit of Tag, which would leave pixel (0, 0) at 0, so the low bit is set
      // instead.
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
          SetPixel(source, x, y, bits == 16 ? (Tag(x, y) & 0xFFFF) | 1 : Tag(x, y));
      Fill(destination, 0);
      // A rectangle clipped away to nothing still counts as success.
      EXPECT_TRUE(BlitImageRect(destination, c.destinationRect, source, c.sourceRect, CColor(0)));
      int count = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
          bool inside = x >= c.written.left && x <= c.written.right && y >= c.written.top &&
                        y <= c.written.bottom;
          uint32_t expected = inside ? GetPixel(source, x + c.dx, y + c.dy) : 0;
          // Counts mismatches only and reports the first three of a case, since one wrong offset
          // could fail thousands of pixels.
          if (GetPixel(destination, x, y) != expected && ++count < 4)
            ADD_FAILURE() << bits << "-bit pixel " << x << "," << y;
        }
    }
  }
}

TEST(BlitImageRect, KeyPixelsLeaveTheDestination) {
  CMipImage source(4, 1, CPixelFormat(kFormatR5G6B5)),
      destination(4, 1, CPixelFormat(kFormatR5G6B5));
  const uint32_t values[] = {0xF81F, 0x1234, 0xF81F, 0x0000};
  for (int x = 0; x < 4; ++x) SetPixel(source, x, 0, values[x]);
  Fill(destination, 0x5555);
  // magenta packs to 0xF81F in r5g6b5
  BlitImageRect(destination, CIntRect(0, 0, 3, 0), source, CIntRect(0, 0, 3, 0),
                CColor(0xFFFF00FF));
  EXPECT_EQ(GetPixel(destination, 0, 0), 0x5555u);
  EXPECT_EQ(GetPixel(destination, 1, 0), 0x1234u);
  EXPECT_EQ(GetPixel(destination, 2, 0), 0x5555u);
  EXPECT_EQ(GetPixel(destination, 3, 0), 0x0000u);

  CMipImage wide(2, 1, CPixelFormat(kFormatA8R8G8B8)), under(2, 1, CPixelFormat(kFormatA8R8G8B8));
  SetPixel(wide, 0, 0, 0xFF00FF00);
  SetPixel(wide, 1, 0, 0x0000FF00);  // same colour, other alpha: not the key
  Fill(under, 7);
  BlitImageRect(under, CIntRect(0, 0, 1, 0), wide, CIntRect(0, 0, 1, 0), CColor(0xFF00FF00));
  EXPECT_EQ(GetPixel(under, 0, 0), 7u);
  EXPECT_EQ(GetPixel(under, 1, 0), 0x0000FF00u);
}

TEST(BlitImageRect, DrawsNothingBetweenDifferentOrUnsupportedFormats) {
  // Destination format, then source format. The first two pairs differ; the other three match and
  // are refused all the same.
  const int pairs[][2] = {{kFormatX8R8G8B8, kFormatR5G6B5},
                          {kFormatR5G5B5, kFormatR5G6B5},
                          {kFormatR8G8B8, kFormatR8G8B8},
                          {kFormatPalette8, kFormatPalette8},
                          {kFormatZ16, kFormatZ16}};
  for (const auto& p : pairs) {
    CMipImage destination(4, 4, CPixelFormat(p[0])), source(4, 4, CPixelFormat(p[1]));
    Fill(destination, 0x11);
    Fill(source, 0x22);
    EXPECT_FALSE(
        BlitImageRect(destination, CIntRect(0, 0, 3, 3), source, CIntRect(0, 0, 3, 3), CColor(0)));
    EXPECT_EQ(GetPixel(destination, 2, 2), 0x11u);
  }
}

TEST(BlitImageRect, LocksDestinationThenSource) {
  imagetest::RecordingImage destination(4, 4, CPixelFormat(kFormatR5G6B5));
  imagetest::RecordingImage source(4, 4, CPixelFormat(kFormatR5G6B5));
  BlitImageRect(destination, CIntRect(0, 0, 3, 3), source, CIntRect(0, 0, 3, 3), CColor(0));
  EXPECT_EQ(destination.events, (std::vector<std::string>{"lock 6", "unlock 4"}));
  EXPECT_EQ(source.events, (std::vector<std::string>{"lock 5", "unlock 4"}));
}

}  // namespace
