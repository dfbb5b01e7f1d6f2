/*
 * Checks that a palette texture carries its colours in the 16-bit layout of the bound target,
 * together with rows of darker shades. Binding to a Rasterizer fixes the layout, so the first test
 * binds one texture to a 5-6-5 and then to a 5-5-5 scene and reads the rows back. The second test
 * draws single pixels through the 8-bit and the 16-bit texture spans and compares the results.
 */
#include <gtest/gtest.h>

#include "RasterFixture.h"
#include "raster/PaletteTexture.h"
#include "raster/spans/SpanAccess.h"

using namespace Vorngen;
using rastertest::CanaryImage;
using rastertest::Row;
using rastertest::Scene;

namespace {

// Entries are 16 bits wide and 256 to a row, so row 3, index 1 is read 2 * 769 = 1538 bytes in.
uint32_t Entry(CPaletteTexture& t, int row, int index) {
  return Load16(t.Palette().pixels + 2 * (row * 256 + index));
}

TEST(PaletteTexture, RowsFollowTheTargetLayout) {
  const CColor colors[2] = {CColor(0xFFFF0000), CColor(0xFFFFFFFF)};
  CPaletteTexture texture;
  ASSERT_TRUE(texture.Create(8, 8, colors, 2));
  // The rows sit directly in front of the texels.
  EXPECT_EQ(texture.Palette().pixels + 2 * 256 * CPaletteTexture::kRows, texture.Texels());
  const struct {
    int layout;
    uint32_t red, redShaded, white, whiteShaded;
  } cases[] = {
      {kFormatR5G6B5, 0xF800, 0xF000, 0xFFFF, 0xF7BE},
      {kFormatR5G5B5, 0x7C00, 0x7800, 0x7FFF, 0x7BDE},
  };
  for (const auto& c : cases) {
    Scene s(4, 4, c.layout);
    texture.Bind(s.r);
    EXPECT_EQ(texture.Layout(), CPixelFormat(c.layout));
    EXPECT_EQ(s.r.GetTexture(), &texture.Image());
    EXPECT_EQ(s.r.GetPalette(), &texture.Palette());
    for (int row : {0, 1, 2}) {
      EXPECT_EQ(Entry(texture, row, 0), c.red) << row;
      EXPECT_EQ(Entry(texture, row, 1), c.white) << row;
    }
    // The shade rows begin at row 3 with black. Row 34 holds 31/32 of the colour: red 31 becomes
    // 31 * 31 / 32 = 30, which is 0xF000 in 5-6-5.
    EXPECT_EQ(Entry(texture, 3, 0), 0u);
    EXPECT_EQ(Entry(texture, 3 + 31, 0), c.redShaded);
    EXPECT_EQ(Entry(texture, 3 + 31, 1), c.whiteShaded);
    EXPECT_EQ(Entry(texture, 2, 255), 0u);  // colours past the given ones are black
  }
}

// A palette texture shades a colour exactly as a 16-bit texture of that colour is shaded.
TEST(PaletteTexture, ShadesLikeASixteenBitTexture) {
  const CColor colors[3] = {CColor(0xFF7F3FD1), CColor(0xFFFFFFFF), CColor(0xFF123456)};
  CPaletteTexture texture8;
  ASSERT_TRUE(texture8.Create(1, 1, colors, 3));
  for (int layout : {kFormatR5G6B5, kFormatR5G5B5}) {
    for (int i = 0; i < 3; ++i) {
      for (int shade = 0; shade < 32768; shade += 1000) {
        uint32_t pixels[2];
        for (int kind = 0; kind < 2; ++kind) {
          // A fresh scene for each kind gives both draws the same starting target, so a difference
          // can come from the texture path alone.
          Scene s(1, 1, layout);
          CanaryImage texture16(1, 1, CPixelFormat(layout));
          texture16.Set(0, 0, PackColor(CPixelFormat(layout), colors[i]));
          texture8.Texels()[0] = static_cast<uint8_t>(i);
          if (kind == 0)
            texture8.Bind(s.r);
          else
            s.r.SetTexture(&texture16);
          RasterEdge e;
          e.fX = 1;
          e.fI = static_cast<float>(shade);
          s.Span(Row(kind == 0 ? "Texture8LinearGouraudmono1516C"
                               : "Texture1516LinearGouraudmono1516C")
                     .span,
                 0, 0, 1, e);
          pixels[kind] = s.target.Get(0, 0);
        }
        EXPECT_EQ(pixels[0], pixels[1]) << layout << " colour " << i << " shade " << shade;
      }
    }
  }
}

}  // namespace
