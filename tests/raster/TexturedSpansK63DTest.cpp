#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "K63DFixture.h"

using namespace Vorngen;
using rastertest::CanaryImage;
using rastertest::CodedTexture;
using rastertest::Row;
using rastertest::Scene;
using rastertest::SpanK63D;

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
}

void Draw(Scene& s, const char* rowName, int x0, int x1, const RasterEdge& e, int y = 0) {
  const SpanVariant& row = Row(rowName);
  SpanK63D(s, row.span, row.mask, y, x0, x1, e);
}

// The Var forms of the arithmetic blends scale red and blue as 2 x ((c x f) >> 5) and green as
// (c x f) >> 4, each limited to the channel maximum, on both 16-bit layouts.
TEST(TexturedSpansK63D, VarBlendsScaleRedAndBlueInWholeSteps) {
  const struct {
    const char* row;
    int layout;
    float factor[3];  // red, green and blue
    uint32_t texel, target, result;
  } cases[] = {
      // Factor 16 adds 2 x (c >> 1) for red and blue, c for green.
      {"Texture16LinearAddVarTransparency1516K63D",
       kFormatR5G6B5,
       {0.5f, 0.5f, 0.5f},
       0xFFFF,
       0,
       0xF7FE},
      {"Texture16LinearAddVarTransparency1516K63D",
       kFormatR5G6B5,
       {0.5f, 0.5f, 0.5f},
       0x8410,
       0,
       0x8410},
      {"Texture16LinearAddVarTransparency1516K63D",
       kFormatR5G6B5,
       {1.0f, 1.0f, 1.0f},
       0x8410,
       0,
       0xFFFF},
      {"Texture16LinearAddVarTransparency1516K63D",
       kFormatR5G6B5,
       {1 / 32.0f, 1 / 32.0f, 1 / 32.0f},
       0x003F,
       0,
       0},
      {"Texture16LinearAddVarTransparency1516K63D",
       kFormatR5G5B5,
       {0.5f, 0.5f, 0.5f},
       0xFFFF,
       0,
       0x7BFE},
      {"Texture16LinearSrcSubDestVarTransparency1516K63D",
       kFormatR5G6B5,
       {1.0f, 1.0f, 1.0f},
       0x8410,
       0,
       0xFFFF},
      {"Texture16LinearSrcSubDestVarTransparency1516K63D",
       kFormatR5G6B5,
       {0.5f, 0.5f, 0.5f},
       0xFFFF,
       0x0821,
       0xEFDD},
      {"Texture16LinearDestSubSrcVarTransparency1516K63D",
       kFormatR5G6B5,
       {0.5f, 0.5f, 0.5f},
       0x0821,
       0xFFFF,
       0xFFDF},
      {"Texture16LinearDestSubSrcVarTransparency1516K63D",
       kFormatR5G5B5,
       {1.0f, 1.0f, 1.0f},
       0x0421,
       0xFFFF,
       0x77BD},
      // Each channel by its own factor.
      {"Texture16LinearAddVarTransparency1516K63D",
       kFormatR5G6B5,
       {0.25f, 0.5f, 0.75f},
       0xFFFF,
       0,
       0x77FF},
      {"Texture16LinearAddVarTransparency1516K63D",
       kFormatR5G5B5,
       {0.25f, 0.5f, 0.75f},
       0x7FFF,
       0,
       0x3BFF},
      {"Texture16LinearDestSubSrcVarTransparency1516K63D",
       kFormatR5G6B5,
       {0.25f, 0.5f, 0.75f},
       0xFFFF,
       0xFFFF,
       0x8800},
      // The other blends are those of the plain spans.
      {"Texture16LinearAddTransparency1516K63D", kFormatR5G6B5, {0, 0, 0}, 0x8410, 0x8410, 0xFFFF},
      {"Texture16LinearSrcSubDestTransparency1516K63D",
       kFormatR5G6B5,
       {0, 0, 0},
       0x1234,
       0x4321,
       0x0013},
      {"Texture16LinearDestSubSrcTransparency1516K63D",
       kFormatR5G6B5,
       {0, 0, 0},
       0x1234,
       0x4321,
       0x3100},
  };
  for (const auto& c : cases) {
    Scene s(4, 1, c.layout, kFormatZ32, kProcessorK63D);
    CanaryImage texel(1, 1, CPixelFormat(c.layout));
    texel.Set(0, 0, c.texel);
    s.r.SetTexture(&texel);
    s.r.SetShadeColor(C3DColor(c.factor[0], c.factor[1], c.factor[2], 0));
    ZeroGradients(s.ctx);
    s.target.Fill(c.target);
    Draw(s, c.row, 1, 3, EdgeAt(1));
    EXPECT_EQ(s.target.Get(1, 0), c.result) << c.row << " " << c.factor[0] << " " << c.factor[1]
                                            << " " << c.factor[2] << std::hex << " " << c.texel;
    EXPECT_EQ(s.target.Get(2, 0), c.result) << c.row;
    EXPECT_EQ(s.target.Get(3, 0), c.target) << c.row;
    EXPECT_TRUE(s.target.CanariesIntact());
  }
}

// Key, depth test and depth write of 16-bit texels: the key leaves pixel and depth alone, an
// equal depth is drawn, transparent rows test depth but never write it.
TEST(TexturedSpansK63D, KeyAndDepthRules) {
  const struct {
    const char* row;
    uint32_t texel, stored;
    float z;
    uint32_t pixel, depth;
  } cases[] = {
      {"Zi32Texture16LinearOpacity1516K63D", 0x07E0, 1000, 1000, 0x07E0, 1000},
      {"Zi32Texture16LinearOpacity1516K63D", 0x07E0, 1000, 2000, 0x07E0, 2000},
      {"Zi32Texture16LinearOpacity1516K63D", 0x07E0, 1000, 999, 0x1111, 1000},
      {"Zi32Texture16LinearOpacity1516K63D", 0x0000, 1000, 2000, 0x1111, 1000},  // the key
      {"Zi32Texture16LinearAddTransparency1516K63D", 0x0001, 1000, 2000, 0x1112, 1000},
      {"Zi32Texture16LinearAddVarTransparency1516K63D", 0x0001, 1000, 2000, 0x1113, 1000},
      {"Zi32Texture16LinearDestSubSrcTransparency1516K63D", 0x0001, 1000, 999, 0x1111, 1000},
  };
  for (const auto& c : cases) {
    Scene s(4, 1, kFormatR5G6B5, kFormatZ32, kProcessorK63D);
    CanaryImage texel(1, 1, CPixelFormat(kFormatR5G6B5));
    texel.Set(0, 0, c.texel);
    s.r.SetTexture(&texel);
    s.r.SetColorKey(CColor(0xFF000000));  // texel value 0
    s.r.SetShadeColor(C3DColor(1, 1, 1, 0));
    ZeroGradients(s.ctx);
    s.target.Fill(0x1111);
    s.depth.Fill(c.stored);
    Draw(s, c.row, 1, 2, EdgeAt(1, c.z));
    EXPECT_EQ(s.target.Get(1, 0), c.pixel) << c.row << " " << c.z;
    EXPECT_EQ(s.depth.Get(1, 0), c.depth) << c.row << " " << c.z;
    EXPECT_EQ(s.depth.Get(2, 0), c.stored) << c.row;
    EXPECT_TRUE(s.target.CanariesIntact() && s.depth.CanariesIntact());
  }
}

// The shade runs per pixel in the lanes of a pair, odd last pixel included; full shade reads
// palette row 34, a shade below 1024 row 3; a 16-bit texel at full shade keeps 31/32.
TEST(TexturedSpansK63D, ShadePerPixelAndAtItsEnds) {
  {
    Scene s(8, 1, kFormatR5G6B5, kFormatZ32, kProcessorK63D);
    CodedTexture coded;
    coded.Bind(s.r);
    ZeroGradients(s.ctx);
    s.ctx.fDiDx = 1024;
    Draw(s, "Texture8LinearGouraudmono1516K63D", 1, 6, EdgeAt(1, 0, 0, 0, 5 * 1024 + 3));
    for (int x = 1; x < 6; ++x) EXPECT_EQ(s.target.Get(x, 0) >> 8, uint32_t(3 + 5 + x - 1)) << x;
    EXPECT_EQ(s.target.Get(6, 0), 0u);
  }
  const struct {
    float shade, step;
    uint32_t row;
  } ends[] = {{32767, 0, 34}, {32767, 10000, 34}, {1023, 0, 3}, {0, -500, 3}};
  for (const auto& c : ends) {
    Scene s(8, 1, kFormatR5G6B5, kFormatZ32, kProcessorK63D);
    CodedTexture coded;
    coded.Bind(s.r);
    ZeroGradients(s.ctx);
    s.ctx.fDiDx = c.step;
    Draw(s, "Texture8LinearGouraudmono1516K63D", 0, 5, EdgeAt(0, 0, 0, 0, c.shade));
    for (int x = 0; x < 5; ++x) EXPECT_EQ(s.target.Get(x, 0) >> 8, c.row) << c.shade << " " << x;
  }
  Scene s(8, 1, kFormatR5G6B5, kFormatZ32, kProcessorK63D);
  CanaryImage texel(1, 1, CPixelFormat(kFormatR5G6B5));
  texel.Set(0, 0, 0xFFFF);
  s.r.SetTexture(&texel);
  ZeroGradients(s.ctx);
  s.ctx.fDiDx = 10000;  // the shade saturates at 32767: k stays 31
  Draw(s, "Texture16LinearGouraudmono1516K63D", 0, 3, EdgeAt(0, 0, 0, 0, 32767));
  for (int x = 0; x < 3; ++x) EXPECT_EQ(s.target.Get(x, 0), 0xF7BEu) << x;
}

// FastPerspective rows of 33 and 34 pixels on the coded 16 x 16 texture (one texel is 2^18 on
// the 26-bit scale), with u / w growing and 1/w falling steeply: pixel 32 starts at its exact
// texel, and the last pixel of the 34-pixel row is aimed at exactly, where the plain spans aim
// at the pixel after it.
TEST(TexturedSpansK63D, PerspectiveBlocksEndOnTheirExactPoints) {
  const float texel = 262144.0f, dudx = 0.1f * texel, dzdx = -0.028f;
  auto column = [&](int j) {
    const double u = double{dudx} * j / (1.0 + double{dzdx} * j) / texel;
    return static_cast<uint32_t>(std::floor(u)) & 15;
  };
  for (int n : {33, 34}) {
    Scene s(40, 1, kFormatR5G6B5, kFormatZ32, kProcessorK63D);
    CodedTexture coded;
    coded.Bind(s.r);
    s.target.Fill(0xFFFF);
    ZeroGradients(s.ctx);
    s.ctx.fDuDx = dudx;
    s.ctx.fDzDx = dzdx;
    Draw(s, "Texture8FastPerspective1516K63D", 0, n, EdgeAt(0, 1.0f));
    EXPECT_EQ(s.target.Get(0, 0), 0u);
    EXPECT_EQ(s.target.Get(32, 0), column(32)) << n;
    EXPECT_EQ(s.target.Get(n - 1, 0), column(n - 1)) << n;
    EXPECT_EQ(s.target.Get(n, 0), 0xFFFFu) << n;
  }
  // The plain span steps the last two pixels toward pixel 34: another texel at pixel 33.
  Scene s(40, 1, kFormatR5G6B5);
  CodedTexture coded;
  coded.Bind(s.r);
  ZeroGradients(s.ctx);
  s.ctx.fDuDx = dudx;
  s.ctx.fDzDx = dzdx;
  s.ctx.fDuDx32 = 32 * dudx;
  s.ctx.fDzDx32 = 32 * dzdx;
  RasterEdge e = EdgeAt(0, 1.0f);
  s.Span(Row("Texture8FastPerspective1516C").span, 0, 0, 34, e);
  EXPECT_NE(s.target.Get(33, 0), column(33));
}

// 24- and 32-bit targets: full shade scales each byte, alpha included, 255 to 247; a 24-bit row
// writes three bytes a pixel and never the byte after its last pixel.
TEST(TexturedSpansK63D, WidePixelsShadeAllFourBytes) {
  const struct {
    const char* row;
    int format;
    float shade;
    uint32_t pixel;
  } cases[] = {
      {"Texture32LinearGouraudmono32AsmK63D", kFormatA8R8G8B8, 32767, 0xF7F7F7F7},
      {"Texture32LinearGouraudmono32AsmK63D", kFormatA8R8G8B8, 1023, 0},
      {"Texture32Linear32AsmK63D", kFormatA8R8G8B8, 0, 0xFFFFFFFF},
      {"Texture32LinearGouraudmono24AsmK63D", kFormatR8G8B8, 32767, 0xF7F7F7},
      {"Texture32Linear24AsmK63D", kFormatR8G8B8, 0, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    Scene s(5, 1, c.format, kFormatZ32, kProcessorK63D);
    CanaryImage texel(1, 1, CPixelFormat(kFormatA8R8G8B8));
    texel.Set(0, 0, 0xFFFFFFFF);
    s.r.SetTexture(&texel);
    ZeroGradients(s.ctx);
    s.target.Fill(0x123456);
    Draw(s, c.row, 1, 3, EdgeAt(1, 0, 0, 0, c.shade));  // ends inside the row
    EXPECT_EQ(s.target.Get(1, 0), c.pixel) << c.row;
    EXPECT_EQ(s.target.Get(2, 0), c.pixel) << c.row;
    EXPECT_EQ(s.target.Get(3, 0), 0x123456u) << c.row;
    Draw(s, c.row, 3, 5, EdgeAt(3, 0, 0, 0, c.shade));  // ends on the image's last byte
    EXPECT_EQ(s.target.Get(4, 0), c.pixel) << c.row;
    EXPECT_TRUE(s.target.CanariesIntact()) << c.row;
  }
}

TEST(TexturedSpansK63D, WidePixelsKeyAndDepth) {
  const struct {
    const char* row;
    uint32_t texel, stored;
    float z;
    uint32_t pixel, depth;
  } cases[] = {
      {"Zi32Texture32LinearOpacity32AsmK63D", 0xFF102030, 500, 600, 0x55555555, 500},  // the key
      {"Zi32Texture32LinearOpacity32AsmK63D", 0x00102030, 500, 600, 0x00102030, 600},  // alpha
      {"Zi32Texture32Linear32AsmK63D", 0x00102030, 500, 500, 0x00102030, 500},
      {"Zi32Texture32Linear32AsmK63D", 0x00102030, 500, 499, 0x55555555, 500},
      {"Zi32Texture32LinearOpacity24AsmK63D", 0x00102030, 500, 500, 0x102030, 500},
  };
  for (const auto& c : cases) {
    const bool wide24 = std::string_view(c.row).find("24Asm") != std::string_view::npos;
    Scene s(3, 1, wide24 ? kFormatR8G8B8 : kFormatA8R8G8B8, kFormatZ32, kProcessorK63D);
    CanaryImage texel(1, 1, CPixelFormat(kFormatA8R8G8B8));
    texel.Set(0, 0, c.texel);
    s.r.SetTexture(&texel);
    s.r.SetColorKey(CColor(0xFF102030));
    ZeroGradients(s.ctx);
    s.target.Fill(0x55555555);
    s.depth.Fill(c.stored);
    Draw(s, c.row, 1, 2, EdgeAt(1, c.z));
    EXPECT_EQ(s.target.Get(1, 0), wide24 ? c.pixel & 0xFFFFFF : c.pixel) << c.row << " " << c.z;
    EXPECT_EQ(s.depth.Get(1, 0), c.depth) << c.row << " " << c.z;
    EXPECT_TRUE(s.target.CanariesIntact() && s.depth.CanariesIntact());
  }
}

// A 24-bit texture is read as 4-byte texels: it is converted when bound, and both families
// draw its colours, keyed by colour, without reading past its bytes.
TEST(TexturedSpansK63D, TwentyFourBitTexturesAreConvertedWhenBound) {
  for (uint32_t kind : {kProcessorPlainC, kProcessorK63D}) {
    Scene s(4, 1, kFormatX8R8G8B8, kFormatZ32, kind);
    CanaryImage texture(4, 1, CPixelFormat(kFormatR8G8B8));
    const uint32_t colors[4] = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    for (int x = 0; x < 4; ++x) texture.Set(x, 0, colors[x]);
    s.r.SetTexture(&texture);
    s.r.SetColorKey(CColor(0xFF778899));
    s.r.SetState(rsTextured | rsTexture32 | rsOpacity);
    ASSERT_EQ(ProcessorOf(s.r.GetVariant()->format), kind);
    s.target.Fill(0x01010101);
    s.Begin();
    s.Vertex(0, 0, 0.5f, 0, 0);
    s.Vertex(4, 0, 0.5f, 1, 0);
    s.Vertex(4, 1, 0.5f, 1, 1);
    s.Vertex(0, 1, 0.5f, 0, 1);
    s.ctx.pfnTriangle(s.ctx);
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(s.target.Get(x, 0), x == 2 ? 0x01010101u : colors[x]) << kind << " " << x;
    EXPECT_TRUE(texture.CanariesIntact() && s.target.CanariesIntact());
  }
}

}  // namespace
