#include <gtest/gtest.h>

#include "RasterFixture.h"
#include "image/Palette.h"
#include "raster/Truncate.h"

using namespace Vorngen;
using rastertest::CanaryImage;
using rastertest::Row;
using rastertest::Scene;

namespace {

// A left edge whose values hold at the centre of pixel x0 (no prestep).
RasterEdge EdgeAt(int x0, float z = 0, float u = 0, float v = 0, float shade = 0) {
  RasterEdge e;
  e.fX = static_cast<float>(x0 + 1);
  e.fZ = z;
  e.fU = u;
  e.fV = v;
  e.fI = shade;
  return e;
}

void ZeroGradients(SpanContext& c) {
  c.fDuDx = c.fDvDx = c.fDzDx = c.fDiDx = 0;
  c.fDuDx32 = c.fDvDx32 = c.fDzDx32 = 0;
  c.nDuDxFixC = c.nDvDxFixC = c.nDzDxC = c.nDiDxC = 0;
}

TEST(DepthSpans, FlatAndDepthOnlySpansNeedAStrictlyNearerDepth) {
  const struct {
    const char* row;
    int depthFormat;
    uint32_t stored;
    float z;
    uint32_t storedAfter, pixelAfter;
  } cases[] = {
      {"Zi32FlatC", kFormatZ32, 1000, 1000, 1000, 0},
      {"Zi32FlatC", kFormatZ32, 1000, 1001, 1001, 0xF800},
      {"Zi32b32C", kFormatZ32, 1000, 1000, 1000, 0},
      {"Zi32b32C", kFormatZ32, 1000, 2048, 2048, 0},
      {"Zi32b15C", kFormatZ16, 0x1234, float(0x1234F000), 0x1234, 0},  // low bits only
      {"Zi32b15C", kFormatZ16, 0x1234, float(0x12350000), 0x1235, 0},
      // Textured spans pass an equal depth.
      {"Zi32Texture1516Linear1516C", kFormatZ32, 1000, 1000, 1000, 0x07E0},
      {"Zi32Texture1516Linear1516C", kFormatZ32, 1000, 999, 1000, 0},
  };
  for (const auto& c : cases) {
    Scene s(4, 1, kFormatR5G6B5, c.depthFormat);
    CanaryImage texel(1, 1, CPixelFormat(kFormatR5G6B5));
    texel.Set(0, 0, 0x07E0);
    s.r.SetTexture(&texel);
    s.r.SetColor(CColor(0xFFFF0000));
    ZeroGradients(s.ctx);
    s.depth.Set(1, 0, c.stored);
    RasterEdge e = EdgeAt(1, c.z);
    s.Span(Row(c.row).span, 0, 1, 2, e);
    EXPECT_EQ(s.depth.Get(1, 0), c.storedAfter) << c.row << " " << c.z;
    EXPECT_EQ(s.target.Get(1, 0), c.pixelAfter) << c.row << " " << c.z;
    EXPECT_TRUE(s.target.CanariesIntact() && s.depth.CanariesIntact());
  }
}

TEST(DepthSpans, DepthStepsByTheFixedStep) {
  Scene s(8, 1, kFormatR5G6B5);
  ZeroGradients(s.ctx);
  s.ctx.nDzDxC = -3;
  RasterEdge e = EdgeAt(2, 100);
  s.Span(Row("Zi32b32C").span, 0, 2, 6, e);
  for (int x = 2; x < 6; ++x) EXPECT_EQ(s.depth.Get(x, 0), uint32_t(100 - 3 * (x - 2)));
  EXPECT_EQ(s.depth.Get(6, 0), 0u);
}

// Shadow pass on a target of another 16-bit layout: the receiver depth 2^30 gives w = 2, the
// projection maps pixel (x, y) to map column 2x and row 2y.
class ShadowSpan : public ::testing::Test {
 protected:
  ShadowSpan() : s(8, 4, kFormatA4R4G4B4) {
    s.depth.Fill(0x40000000);
    map.Fill(0xFFFF);
    s.r.SetTexture(&map);
    s.r.SetColor(CColor(0xFFFFFFFF));
    p.s[0] = 1;
    p.t[1] = 1;
    p.q[2] = 0.5f;
    p.minS = p.minT = -100;
    p.maxS = p.maxT = 100;
  }
  void Draw() {
    s.r.SetShadowProjection(p);
    s.r.SetState(0x10117);
    ASSERT_STREQ(s.ctx.pszVariantName, "ShadowFlatC");
    s.Begin();
    s.Vertex(0, 0);
    s.Vertex(8, 0);
    s.Vertex(8, 4);
    s.Vertex(0, 4);
    s.r.DrawPolygon();
  }
  int Shadowed() const {
    int n = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) n += s.target.Get(x, y) != 0;
    return n;
  }
  Scene s;
  CanaryImage map{4, 4, CPixelFormat(kFormatZ16)};
  ShadowProjection p;
};

TEST_F(ShadowSpan, ShadowsWhereTheMapHoldsANearerOccluder) {
  Draw();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(s.target.Get(x, y), x < 2 && y < 2 ? 0xFFFFu : 0u) << x << "," << y;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s.depth.Get(x, y), 0x40000000u);  // only read
}

// Points past the map's right or bottom edge are unshadowed; they are never read from the
// neighbouring row or the memory after the map.
TEST_F(ShadowSpan, PointsOutsideTheMapAreUnshadowed) {
  p.offsetS = 1;  // pixel x reaches column 2x + 1
  p.offsetT = -1;
  Draw();
  // Columns 2x + 1 inside the map for x = 0, 1; rows 2y - 1 for y = 1, 2.
  EXPECT_EQ(Shadowed(), 4);
  for (int y = 1; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(s.target.Get(x, y), 0xFFFFu) << x << "," << y;
}

TEST_F(ShadowSpan, NoProjectionOrAnEmptyMapShadowsNothing) {
  p = ShadowProjection{};
  Draw();
  EXPECT_EQ(Shadowed(), 0);
  p.s[0] = p.t[1] = 1;
  p.q[2] = 0.5f;
  p.minS = p.minT = -100;
  p.maxS = p.maxT = 100;
  map.Fill(0);
  Draw();
  EXPECT_EQ(Shadowed(), 0);
}

// A 256 x 1 texture whose texel is its column shows the texture column of every pixel.
class PerspectiveSpan : public ::testing::Test {
 protected:
  PerspectiveSpan() : s(64, 1, kFormatR5G6B5) {
    for (int x = 0; x < 256; ++x) texture.Set(x, 0, static_cast<uint32_t>(x));
    s.r.SetTexture(&texture);
    ZeroGradients(s.ctx);
  }
  // Draws n pixels from x = 0 with u/w starting at `u` (in the 26-bit scale, w = 1).
  void Draw(int n, float u, float duPerBlock, float duPerPixel) {
    s.ctx.fDuDx32 = duPerBlock;
    s.ctx.fDuDx = duPerPixel;
    RasterEdge e = EdgeAt(0, 1.0f, u);
    s.Span(Row("Texture1516FastPerspective1516C").span, 0, 0, n, e);
  }
  Scene s;
  CanaryImage texture{256, 1, CPixelFormat(kFormatR5G6B5)};
  static constexpr float kTexel = 262144.0f;  // one column in the 26-bit scale (wb 8, hb 0)
};

TEST_F(PerspectiveSpan, WholeBlockStepRoundsTowardMinusInfinity) {
  // Falling 33 units over 32 pixels steps 2 units a pixel: 20 units above column 10's start,
  // pixel 11 is the first in column 9.
  Draw(32, 10 * kTexel + 20, -33, -33.0f / 32);
  EXPECT_EQ(s.target.Get(10, 0), 10u);
  EXPECT_EQ(s.target.Get(11, 0), 9u);
  EXPECT_EQ(s.target.Get(32, 0), 0u);  // nothing past the span
}

TEST_F(PerspectiveSpan, LastBlockStepRoundsTowardZero) {
  // A span of 31 pixels is only a last block: falling 33 units steps 1 unit a pixel.
  Draw(31, 10 * kTexel + 20, 0, -33.0f / 31);
  EXPECT_EQ(s.target.Get(20, 0), 10u);
  EXPECT_EQ(s.target.Get(21, 0), 9u);
}

TEST_F(PerspectiveSpan, ExactAtEveryThirtySecondPixelAndTheEnd) {
  for (int n : {32, 33, 40}) {
    s.target.Fill(0xFFFF);
    Draw(n, 10 * kTexel, 32 * kTexel, kTexel);
    for (int x = 0; x < n; ++x) EXPECT_EQ(s.target.Get(x, 0), uint32_t(10 + x)) << n << " " << x;
    EXPECT_EQ(s.target.Get(n, 0), 0xFFFFu);
  }
}

// Linear spans step u by the fixed step; the texture repeats in both directions.
TEST_F(PerspectiveSpan, LinearCoordinatesWrap) {
  s.ctx.nDuDxFixC = static_cast<int32_t>(TruncToU32(-kTexel) << 6);
  RasterEdge e = EdgeAt(0, 0, 2 * kTexel);
  s.Span(Row("Texture1516Linear1516C").span, 0, 0, 5, e);
  const uint32_t expected[5] = {2, 1, 0, 255, 254};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(s.target.Get(x, 0), expected[x]);
}

struct TexelCase {
  const char* row;
  int target, texture;
  uint32_t texel, before;
  float shade;
  uint32_t after;
};

void RunTexelCases(const std::vector<TexelCase>& cases) {
  for (const auto& c : cases) {
    Scene s(3, 1, c.target);
    CanaryImage texture(1, 1, CPixelFormat(c.texture));
    texture.Set(0, 0, c.texel);
    s.r.SetTexture(&texture);
    s.r.SetColorKey(CColor(0xFF000000));
    ZeroGradients(s.ctx);
    s.target.Fill(c.before);
    RasterEdge e = EdgeAt(1, 0, 0, 0, c.shade);
    s.Span(Row(c.row).span, 0, 1, 2, e);
    EXPECT_EQ(s.target.Get(1, 0), c.after) << c.row << " shade " << c.shade;
    EXPECT_EQ(s.target.Get(0, 0), c.before) << c.row;
    EXPECT_EQ(s.target.Get(2, 0), c.before) << c.row;
    EXPECT_TRUE(s.target.CanariesIntact()) << c.row;
  }
}

TEST(TexturedSpans, ShadeAndWriteOfSixteenBitTexels) {
  RunTexelCases({
      {"Texture1516LinearGouraudmono1516C", kFormatR5G6B5, kFormatR5G6B5, 0xFFFF, 0, 32767, 0xF7BE},
      {"Texture1516LinearGouraudmono1516C", kFormatR5G6B5, kFormatR5G6B5, 0xFFFF, 0x1111, 1023, 0},
      {"Texture1516LinearGouraudmono1516C", kFormatR5G5B5, kFormatR5G5B5, 0x8000, 0x1111, 32767, 0},
      {"Texture1516Linear1516C", kFormatR5G5B5, kFormatR5G5B5, 0x8000, 0, 0, 0x8000},
      // A negative shade draws at factor 0 rather than reading outside the palette rows.
      {"Texture1516LinearGouraudmono1516C", kFormatR5G6B5, kFormatR5G6B5, 0xFFFF, 0x1111, -5000, 0},
      {"Texture1516LinearAddVarTransparencyGouraudmono1516C", kFormatR5G6B5, kFormatR5G6B5, 0x0841,
       0, 0, 0},  // factors 0: nothing added, whatever the shade
      {"Texture1516LinearOpacity1516C", kFormatR5G6B5, kFormatR5G6B5, 0x0000, 0x1234, 0, 0x1234},
      {"Texture1516LinearOpacity1516C", kFormatR5G6B5, kFormatR5G6B5, 0x0001, 0x1234, 0, 0x0001},
  });
}

TEST(TexturedSpans, ThirtyTwoBitTexelsOn24And32BitTargets) {
  RunTexelCases({
      {"Texture32LinearGouraudmono32C", kFormatX8R8G8B8, kFormatA8R8G8B8, 0x12FFFFFF, 0, 32767,
       0x00F7F7F7},
      {"Texture32LinearGouraudmono32C", kFormatX8R8G8B8, kFormatA8R8G8B8, 0x12FFFFFF, 5, 1023, 0},
      {"Texture32Linear32C", kFormatX8R8G8B8, kFormatA8R8G8B8, 0x12FFFFFF, 0, 0, 0x12FFFFFF},
      {"Texture32Linear24C", kFormatR8G8B8, kFormatA8R8G8B8, 0x12345678, 0x010203, 0, 0x345678},
      {"Texture32LinearGouraudmono24C", kFormatR8G8B8, kFormatA8R8G8B8, 0x12FFFFFF, 0x010203, 32767,
       0xF7F7F7},
      {"Texture32LinearOpacity24C", kFormatR8G8B8, kFormatA8R8G8B8, 0xFF000000, 0x010203, 0,
       0x010203},
  });
}

TEST(TexturedSpans, BlendsTestDepthButNeverWriteIt) {
  const struct {
    const char* row;
    uint32_t stored, depthAfter, pixelAfter;
  } cases[] = {
      {"Zi32Texture1516LinearAddTransparency1516C", 500, 500, 0x0843},
      {"Zi32Texture1516LinearAddTransparency1516C", 600, 600, 0x0002},
      {"Zi32Texture1516Linear1516C", 500, 500, 0x0841},
      {"Zi32Texture1516Linear1516C", 400, 500, 0x0841},
      {"Zi32Texture1516LinearOpacity1516C", 400, 400, 0x0002},  // keyed texel
  };
  for (const auto& c : cases) {
    Scene s(2, 1, kFormatR5G6B5);
    CanaryImage texture(1, 1, CPixelFormat(kFormatR5G6B5));
    texture.Set(0, 0, 0x0841);
    s.r.SetTexture(&texture);
    s.r.SetColorKey(CColor(0xFF080808));  // packs to 0x0841
    ZeroGradients(s.ctx);
    s.target.Fill(0x0002);
    s.depth.Set(0, 0, c.stored);
    RasterEdge e = EdgeAt(0, 500);
    s.Span(Row(c.row).span, 0, 0, 1, e);
    EXPECT_EQ(s.depth.Get(0, 0), c.depthAfter) << c.row << " " << c.stored;
    EXPECT_EQ(s.target.Get(0, 0), c.pixelAfter) << c.row << " " << c.stored;
  }
}

// Palette textures: row 0 unshaded, row 3 + k at shade factor k; the key byte leaves pixel and
// depth alone.
TEST(TexturedSpans, PaletteRowsAndTheKeyByte) {
  CPalette palette(256, 35, CPixelFormat(kFormatR5G6B5));
  for (int row = 0; row < 35; ++row)
    for (int i = 0; i < 256; ++i) {
      const uint16_t entry = static_cast<uint16_t>(row << 8 | i);
      std::memcpy(palette.pixels + 2 * (row * 256 + i), &entry, 2);
    }
  const struct {
    const char* row;
    uint8_t index;
    int key;
    float shade;
    uint32_t pixel, depth;
  } cases[] = {
      {"Zi32Texture8Linear1516C", 7, 300, 0, 0x0007, 500},
      {"Zi32Texture8LinearGouraudmono1516C", 7, 300, 32767, 0x2207, 500},  // row 34
      {"Zi32Texture8LinearGouraudmono1516C", 7, 300, 1023, 0x0307, 500},   // row 3
      {"Zi32Texture8LinearGouraudmono1516C", 7, 300, 1024, 0x0407, 500},   // row 4
      {"Zi32Texture8LinearGouraudmono1516C", 7, 300, -40000, 0x0307, 500},
      {"Zi32Texture8LinearGouraudmono1516C", 7, 300, 99999, 0x2207, 500},
      {"Zi32Texture8LinearOpacity1516C", 7, 7, 0, 0xAAAA, 1},
      {"Zi32Texture8LinearOpacity1516C", 7, 0x107, 0, 0xAAAA, 1},  // the low byte is the key
      {"Zi32Texture8LinearOpacity1516C", 7, 8, 0, 0x0007, 500},
  };
  for (const auto& c : cases) {
    Scene s(2, 1, kFormatR5G6B5);
    CanaryImage texture(1, 1, CPixelFormat(kFormatPalette8));
    texture.Set(0, 0, c.index);
    s.r.SetTexture(&texture);
    s.r.SetPalette(&palette);
    s.r.SetColorKeyByte(c.key);
    ZeroGradients(s.ctx);
    s.target.Fill(0xAAAA);
    s.depth.Set(0, 0, 1);
    RasterEdge e = EdgeAt(0, 500, 0, 0, c.shade);
    s.Span(Row(c.row).span, 0, 0, 1, e);
    EXPECT_EQ(s.target.Get(0, 0), c.pixel) << c.row << " " << c.shade;
    EXPECT_EQ(s.depth.Get(0, 0), c.depth) << c.row << " " << c.shade;
  }
}

}  // namespace
