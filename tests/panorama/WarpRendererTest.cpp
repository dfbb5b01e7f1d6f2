// Tests of the warp renderer: processor and target kinds, the variant table, categories that
// do not draw, the clip against the target and region masks, the rounding mode, span tails.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <string>

#include "WarpFixtures.h"
#include "platform/CpuInfo.h"

using namespace panoramatest;

namespace {

TEST(WarpRenderer, ProcessorKindFromTheFeatureWord) {
  struct Case {
    uint32_t features, kind;
  } cases[] = {
      {kCpu3DNow | kCpuCmov, 64},
      {kCpu3DNow, 16},
      {kCpu3DNow | kCpuMmx | kCpuFpu, 16},
      {kCpuMmx, 4},
      {kCpuMmx | kCpuCmov, 8},
      {kCpuMmx | kCpuCmov | kCpuSse2, 128},
      {kCpuSse2 | kCpuCmov | kCpuFpu, 2},
      {kCpuFpu, 2},
      {0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(WarpRenderer::DetectProcessorKind(c.features), c.kind);
}

TEST(WarpRenderer, TargetKindsAndChannelMasks) {
  struct Case {
    int formatId;
    uint32_t kind, redShift, greenPair;
  } cases[] = {{kFormatR5G6B5, 4, 11, 0x07E007E0},
               {kFormatR5G5B5, 2, 10, 0x03E003E0},
               {kFormatX8R8G8B8, 0x10, 0, 0x00FF00FF},
               {kFormatR8G8B8, 8, 0, 0x00FF00FF},
               {kFormatL8, 1, 0, 0}};
  for (const Case& c : cases) {
    WarpRenderer renderer(kWarpPlain);
    CMipImage target(8, 8, CPixelFormat(c.formatId));
    TheWarpState().redShift = 0;
    TheWarpState().greenMaskPair = 0;
    renderer.SetTarget(&target);
    EXPECT_EQ(renderer.GetTargetKind(), c.kind) << c.formatId;
    EXPECT_EQ(TheWarpState().redShift, c.redShift) << c.formatId;
    EXPECT_EQ(TheWarpState().greenMaskPair, c.greenPair) << c.formatId;
    EXPECT_EQ(renderer.GetMode() & kWarpTarget, kWarpTarget);
  }
}

// Binds what a category needs: a target and a colour texture, or a z-buffer and a depth texture.
struct Bindings {
  CMipImage target16{8, 8, CPixelFormat(kFormatR5G6B5)};
  CMipImage target24{8, 8, CPixelFormat(kFormatR8G8B8)};
  CMipImage target32{8, 8, CPixelFormat(kFormatX8R8G8B8)};
  CMipImage texture16{8, 8, CPixelFormat(kFormatR5G6B5)};
  CMipImage texture32{8, 8, CPixelFormat(kFormatA8R8G8B8)};
  CMipImage z16{8, 8, CPixelFormat(kFormatZ16)};
  CMipImage z32{8, 8, CPixelFormat(kFormatZ32)};
  CMipImage depth32{8, 8, CPixelFormat(kFormatA8R8G8B8)};
};

TEST(WarpRenderer, VariantTable) {
  enum Setup { k16, k24, k32, kZ16, kZ32 };
  struct Case {
    uint32_t kind;
    Setup setup;
    uint32_t request;
    SpanRoutine polygon, scan, span;
    const char* name;
  } cases[] = {
      {1, k16, 0, &WarpPolygonC, &WarpScanC, &WarpSpan16C, "warpC"},
      {1, k16, kWarpBilinear, &WarpPolygonC, &WarpScanC, &WarpSpan16BilinearC, "warpC"},
      {1, k32, 0, &WarpPolygonC, &WarpScanC, &WarpSpan32C, "warp32C"},
      {1, k24, 0, &WarpPolygonC, &WarpScanC, &WarpSpan24C, "warp24C"},
      {1, k32, kWarpBilinear, &WarpPolygonC, &WarpScanC, &WarpSpan32BilinearC, "warp32BFC"},
      {1, k24, kWarpBilinear, &WarpPolygonC, &WarpScanC, &WarpSpan24BilinearC, "warp24BFC"},
      {1, kZ32, 0, &WarpPolygonC, &WarpScanC, &WarpSpanZ32C, "warpZC"},
      {1, kZ16, 0, &WarpPolygonC, &WarpScanC, &WarpSpanZ16C, "warpZC"},
      {32, k16, 0, &WarpPolygonC, &WarpScanC, &WarpSpan16C, "warpC"},
      {2, k16, kWarpBilinear, &WarpPolygonP5, &WarpScanP5, &WarpSpan16P5, "warpP5"},
      {2, k32, 0, &WarpPolygonC, &WarpScanC, &WarpSpan32C, "warp32C"},
      {2, kZ16, 0, &WarpPolygonC, &WarpScanC, &WarpSpanZ16C, "warpZC"},
      {4, k16, kWarpBilinear, &WarpPolygonP5, &WarpScanP5, &WarpSpan16MMX, "warpMMX"},
      {4, kZ32, 0, &WarpPolygonP5, &WarpScanP5, &WarpSpanZ32MMX, "warpZMMX"},
      {4, kZ16, 0, &WarpPolygonP5, &WarpScanP5, &WarpSpanZ16MMX, "warpZMMX"},
      {4, k32, 0, &WarpPolygonP5, &WarpScanP5, &WarpSpan32MMX, "warp32MMX"},
      {4, k24, kWarpBilinear, &WarpPolygonP5, &WarpScanP5, &WarpSpan24BilinearMMX, "warp24BFMMX"},
      {8, k16, 0, &WarpPolygonPII, &WarpScanPII, &WarpSpan16MMX, "warp16PII"},
      {8, k16, kWarpBilinear, &WarpPolygonPII, &WarpScanPII, &WarpSpan16BilinearMMX, "warp16BFPII"},
      {8, k32, 0, &WarpPolygonPII, &WarpScanPII, &WarpSpan32MMX, "warp32PII"},
      {128, k24, 0, &WarpPolygonPII, &WarpScanPII, &WarpSpan24MMX, "warp24PII"},
      {8, k32, kWarpBilinear, &WarpPolygonPII, &WarpScanPII, &WarpSpan32BilinearMMX, "warp32BFPII"},
      {128, k24, kWarpBilinear, &WarpPolygonPII, &WarpScanPII, &WarpSpan24BilinearMMX,
       "warp24BFPII"},
      {8, kZ32, kWarpAltDepth, &WarpPolygonPII, &WarpScanPII, &WarpSpanZ32AltMMX, "warpZPII"},
      {128, kZ32, kWarpAltDepth, &WarpPolygonPII, &WarpScanPII, &WarpSpanZ32AltMMX, "warpZPII"},
      {128, kZ32, 0, &WarpPolygonPII, &WarpScanPII, &WarpSpanZ32MMX, "warpZPII"},
      {8, kZ16, 0, &WarpPolygonPII, &WarpScanPII, &WarpSpanZ16MMX, "warpZPII"},
      {128, kZ16, 0, &WarpPolygonPII, &WarpScanPII, &WarpSpanZ16SSE2, "warpZPIV"},
      {128, k16, 0, &WarpPolygonPII, &WarpScanPII, &WarpSpan16MMX, "warpPII"},
      {128, k16, kWarpBilinear, &WarpPolygonPII, &WarpScanPII, &WarpSpan16BilinearMMX, "warpBFPII"},
      {16, k16, kWarpBilinear, &WarpPolygonK63D, &WarpScanK63D, &WarpSpan16K63D, "warpK63D"},
      {16, k32, kWarpBilinear, &WarpPolygonK63D, &WarpScanK63D, &WarpSpan32K63D, "warp32K63D"},
      {16, k24, 0, &WarpPolygonK63D, &WarpScanK63D, &WarpSpan24K63D, "warp24K63D"},
      {16, kZ32, 0, &WarpPolygonK63D, &WarpScanK63D, &WarpSpanZ32K63D, "warpZK63D"},
      {64, kZ16, 0, &WarpPolygonK63D, &WarpScanK63D, &WarpSpanZ16K63D, "warpZK63D"},
      {64, k16, 0, &WarpPolygonK63D, &WarpScanK63D, &WarpSpan16K63D, "warpK63D"},
      {64, k16, kWarpBilinear, &WarpPolygonPII, &WarpScanPII, &WarpSpan16BilinearMMX,
       "warpBFPII(OnK7)"},
      {64, k32, 0, &WarpPolygonK63D, &WarpScanK63D, &WarpSpan32K63D, "warp32K63D"},
      {64, k24, 0, &WarpPolygonK63D, &WarpScanK63D, &WarpSpan24K63D, "warp24K63D"},
      {64, k32, kWarpBilinear, &WarpPolygonPII, &WarpScanPII, &WarpSpan32BilinearMMX,
       "warp32BFPII"},
      {64, k24, kWarpBilinear, &WarpPolygonPII, &WarpScanPII, &WarpSpan24BilinearMMX,
       "warp24BFPII"},
      // The cube's request asks for neither filtering nor the alternate depth span.
      {8, k32, kWarpCubeRequest, &WarpPolygonPII, &WarpScanPII, &WarpSpan32MMX, "warp32PII"},
  };
  Bindings b;
  for (const Case& c : cases) {
    WarpRenderer r(c.kind);
    switch (c.setup) {
      case k16:
        r.SetTarget(&b.target16), r.SetTexture(&b.texture16);
        break;
      case k24:
        r.SetTarget(&b.target24), r.SetTexture(&b.texture32);
        break;
      case k32:
        r.SetTarget(&b.target32), r.SetTexture(&b.texture32);
        break;
      case kZ16:
      case kZ32:
        r.SetZBuffer(c.setup == kZ16 ? &b.z16 : &b.z32), r.SetDepthTexture(&b.depth32);
        break;
    }
    r.SelectVariant(c.request);
    const SpanContext& ctx = TheSpanContext();
    const std::string where = std::to_string(c.kind) + " " + c.name;
    EXPECT_EQ(ctx.pfnTriangle, c.polygon) << where;
    EXPECT_EQ(ctx.pfnSetup, c.scan) << where;
    EXPECT_EQ(ctx.pfnSpan, c.span) << where;
    EXPECT_STREQ(ctx.pszVariantName, c.name) << where;
    EXPECT_EQ(ctx.mState, r.GetMode()) << where;
    EXPECT_EQ(ctx.nFormat, r.GetFormat()) << where;
    EXPECT_EQ(ctx.pInstaller, &r) << where;
  }
}

TEST(WarpRenderer, RegionScanOnlyForTheDepthCategoryOfTheFamilies) {
  Bindings b;
  DirtyRegionMask mask;
  mask.Init(8, 8);
  mask.AddRect(CIntRect(0, 0, 3, 3));
  struct Case {
    uint32_t kind;
    SpanRoutine scan;
  } cases[] = {{1, &WarpScanC},          {2, &WarpScanC},           {4, &WarpScanRegionP5},
               {8, &WarpScanRegionPII},  {16, &WarpScanRegionK63D}, {64, &WarpScanRegionK63D},
               {128, &WarpScanRegionPII}};
  for (const Case& c : cases) {
    WarpRenderer r(c.kind);
    r.SetZBuffer(&b.z32);
    r.SetDepthTexture(&b.depth32);
    r.SetRegionMask(mask);
    r.SelectVariant(0);
    EXPECT_EQ(TheSpanContext().pfnSetup, c.scan) << c.kind;
    r.SetClipRect(CIntRect(0, 0, 7, 7));  // turns region drawing off
    EXPECT_FALSE(r.IsRegionActive());
    r.SelectVariant(0);
    if (c.scan != &WarpScanC) {
      EXPECT_NE(TheSpanContext().pfnSetup, c.scan) << c.kind;
    }
  }
}

TEST(WarpRenderer, CategoryThatDoesNotDrawLeavesThePreviousSpanAndName) {
  Bindings b;
  WarpRenderer r(kWarpPentiumII);
  r.SetTarget(&b.target16);
  r.SetTexture(&b.texture16);
  r.SelectVariant(0);
  r.SetZBuffer(&b.z16);  // target, texture and z-buffer: category 0x2E
  EXPECT_EQ(r.GetMode() & kWarpCategoryMask, 0x2Eu);
  r.SelectVariant(0);
  EXPECT_EQ(TheSpanContext().pfnTriangle, nullptr);
  EXPECT_EQ(TheSpanContext().pfnSpan, &WarpSpan16MMX);
  EXPECT_STREQ(TheSpanContext().pszVariantName, "warp16PII");
  // A 32-bit texture, then a 16-bit one: the 16-bit spans again.
  r.SetZBuffer(nullptr);
  r.SetTarget(&b.target32);
  r.SetTexture(&b.texture32);
  r.SelectVariant(0);
  EXPECT_STREQ(TheSpanContext().pszVariantName, "warp32PII");
  r.SetTarget(&b.target16);
  r.SetTexture(&b.texture16);
  r.SelectVariant(0);
  EXPECT_STREQ(TheSpanContext().pszVariantName, "warp16PII");
  r.SetTexture(nullptr);  // clears only the texture bit
  EXPECT_EQ(r.GetMode() & (kWarpTexture | kWarpTextureDeep), 0u);
}

// A rectangle of screen vertices at one 1/z over the whole of a coded 16-pixel face; by default
// a quad over the whole of a bigger area than its 64 x 48 target.
struct Quad {
  float left = -300, top = -200, right = 400, bottom = 300;
  float w = 0.1f;
  int width = 64, height = 48;  // of the target
};

// The quad drawn with the given clip (unless drawn by the given renderer, with its own).
std::vector<uint8_t> DrawQuad(uint32_t kind, const CIntRect& clip, WarpRenderer* use = nullptr,
                              const Quad& quad = Quad()) {
  CubeFaces faces(16, 32, true);
  Screen screen(quad.width, quad.height, 32);
  WarpRenderer own(kind);
  WarpRenderer& r = use ? *use : own;
  r.SetTarget(&screen.target);
  if (!use) r.SetClipRect(clip);
  screen.target.Lock(0);
  r.BeginFrame(0);
  faces.images[0].Lock(0);
  r.SetTexture(&faces.images[0]);
  r.SelectVariant(kWarpCubeRequest);
  SpanContext& c = TheSpanContext();
  const float corners[4][2] = {{quad.left, quad.top},
                               {quad.right, quad.top},
                               {quad.right, quad.bottom},
                               {quad.left, quad.bottom}};
  for (int i = 0; i < 4; ++i) {
    c.aVertex[i] = RasterVertex();
    c.aVertex[i].fX = corners[i][0], c.aVertex[i].fY = corners[i][1];
    c.aVertex[i].fRhw = quad.w, c.aVertex[i].fU = i == 1 || i == 2, c.aVertex[i].fV = i >= 2;
  }
  c.pVertexEnd = c.aVertex + 4;
  r.DrawPolygon();
  r.EndFrame();
  screen.target.Unlock();
  faces.images[0].Unlock();
  return screen.Bytes();
}

TEST(WarpRenderer, ClipIsIntersectedWithTheTarget) {
  for (uint32_t kind : {1u, 2u, 8u, 16u}) {
    const std::vector<uint8_t> frame = DrawQuad(kind, CIntRect(-50, -50, 5000, 5000));
    for (int p = 0; p < 64 * 47; ++p)
      ASSERT_NE(PixelAt(frame, p, 32), 0u) << "kind " << kind << " pixel " << p;
  }
  WarpRenderer r(kWarpPlain);
  r.SetClipRect(CIntRect(-50, -50, 5000, 5000));
  CMipImage target(64, 48, CPixelFormat(kFormatX8R8G8B8));
  r.SetTarget(&target);
  EXPECT_EQ(r.GetClipRect(), CIntRect(0, 0, 63, 47));
  // A clip beside the target draws nothing.
  const std::vector<uint8_t> none = DrawQuad(kWarpPlain, CIntRect(100, 100, 200, 200));
  for (int p = 0; p < 64 * 48; ++p) ASSERT_EQ(PixelAt(none, p, 32), 0u);
}

TEST(WarpRenderer, EmptyRegionMaskDrawsNothing) {
  DirtyRegionMask empty;
  empty.Init(64, 48);
  WarpRenderer r(kWarpPentiumII);
  r.SetRegionMask(empty);
  const std::vector<uint8_t> frame = DrawQuad(kWarpPentiumII, CIntRect(), &r);
  for (int p = 0; p < 64 * 48; ++p) ASSERT_EQ(PixelAt(frame, p, 32), 0u);
}

TEST(WarpRenderer, FamiliesRestoreTheCallersRoundingMode) {
  for (uint32_t kind : {2u, 8u, 16u}) {
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    DrawQuad(kind, CIntRect(0, 0, 63, 47));
    EXPECT_EQ(std::fegetround(), FE_UPWARD) << kind;
    std::fesetround(FE_TONEAREST);
  }
}

// One row of count pixels drawn straight through a span routine from the left of the target,
// with the texture bound by a renderer of the given kind: u from u0 texels (at the first
// pixel's centre less half a step) onward by step texels a pixel, v fixed; 1/z is 1 at the row's
// start and grows by dw a pixel (0: an affine mapping).
void DrawSpanRow(uint32_t kind, SpanRoutine span, CMipImage& texture, CMipImage& target, int count,
                 float u0, float step, float v = 0.0f, float dw = 0.0f) {
  WarpRenderer r(kind);
  r.SetTarget(&target);
  r.SetClipRect(CIntRect(0, 0, int(target.width) - 1, 0));
  target.Lock(0);
  texture.Lock(0);
  r.SetTexture(&texture);
  r.BeginFrame(0);
  SpanContext& c = TheSpanContext();
  WarpSpanState& s = TheWarpState();
  const float texel = c.fTexScaleU / float(texture.width);
  WarpEdge edge;
  edge.x = 0.5f, edge.w = 1.0f, edge.uw = u0 * texel, edge.vw = v * texel;
  s.spanEdge = &edge;
  s.dwdx = dw, s.duwdx = step * texel, s.dvwdx = 0;
  s.dwdx32 = 32 * dw, s.duwdx32 = 32 * step * texel, s.dvwdx32 = 0;
  c.pLineC = c.pTarget;
  c.nSpanStartC = 0;
  c.nSpanEndC = count;
  span(c);
  r.EndFrame();
  target.flags &= CImage::kUnlockMask;
  target.Unlock();
  texture.flags &= CImage::kUnlockMask;
  texture.Unlock();
}

// The texels a span writes over a coded 1024-pixel face.
std::vector<Texel> SpanRow(uint32_t kind, SpanRoutine span, int count, float u0, float step,
                           float v = 0.0f, float dw = 0.0f) {
  static CubeFaces faces(1024, 32, true);
  Screen screen(1024, 1, 32);
  DrawSpanRow(kind, span, faces.images[0], screen.target, count, u0, step, v, dw);
  std::vector<Texel> texels;
  const std::vector<uint8_t> row = screen.Bytes();
  for (int x = 0; x < count; ++x) texels.push_back(DecodeTexel(PixelAt(row, x, 32), 32));
  return texels;
}

TEST(WarpSpans, TailsEndOnePastOrOnTheLastPixel) {
  // The plain span interpolates a tail towards x0 + count, the others towards its last pixel,
  // which then gets the exactly divided coordinate.
  for (int count : {20, 31, 32, 33, 64, 65, 100}) {
    const int exactLast = static_cast<int>(0.37f * (count - 1) + 0.185f);
    const std::vector<Texel> families[] = {
        SpanRow(kWarpPentiumII, &WarpSpan32MMX, count, 0.0f, 0.37f),
        SpanRow(kWarpK63D, &WarpSpan32K63D, count, 0.0f, 0.37f)};
    for (const auto& f : families) EXPECT_NEAR(f.back().u, exactLast, 1) << count;
    const std::vector<Texel> plain = SpanRow(kWarpPlain, &WarpSpan32C, count, 0.0f, 0.37f);
    for (int x = 0; x < count; ++x) {
      EXPECT_LE(std::abs(plain[x].u - families[0][x].u), 1) << count << " " << x;
      EXPECT_LE(std::abs(plain[x].u - families[1][x].u), 1) << count << " " << x;
    }
  }
}

TEST(WarpSpans, WordFamiliesWrapPastTexel1023) {
  // u from texel 1001.25 onward at 2 texels a pixel: the word spans continue at texel 0, the
  // plain span stays on the last column.
  const Texel plain = SpanRow(kWarpPlain, &WarpSpan32C, 64, 1000.25f, 2.0f, 5.5f)[20];
  const Texel words = SpanRow(kWarpPentiumII, &WarpSpan32MMX, 64, 1000.25f, 2.0f, 5.5f)[20];
  EXPECT_EQ(plain.u, 1023);
  EXPECT_EQ(words.u, 17);  // 1001.25 + 2 * 20 - 1024
  EXPECT_EQ(words.v, 5);
}

// The plain span: a group for each full 32 pixels with exact coordinates at its start, then a
// tail interpolated towards one past the last pixel. Under a strong perspective (1/z from 1
// growing by 1/64 a pixel, u*w by 10 texels a pixel) the linear steps part from the curve, so
// the texels tell the split: 31 pixels are all tail, 32 one group, 33 a group and a one-pixel
// tail at the exact coordinate.
TEST(WarpSpans, PlainSpanSplitsIntoGroupsOf32AndATailEndingPastTheLastPixel) {
  const struct {
    int count, pixel, texel;
  } cases[] = {
      {31, 30, 204},  // tail towards x0 + 31 (towards its last pixel it would be 206)
      {32, 31, 208},  // group; as a tail ending on its last pixel 211
      {33, 31, 208},
      {33, 32, 215},  // the exact coordinate at x0 + 32; all tail it would be 213
  };
  for (const auto& c : cases) {
    const std::vector<Texel> row =
        SpanRow(kWarpPlain, &WarpSpan32C, c.count, 0.0f, 10.0f, 0.0f, 1.0f / 64);
    EXPECT_EQ(row[c.pixel].u, c.texel) << c.count << " " << c.pixel;
  }
}

// The plain filtered 16-bit span weighs red without its lowest bit; the MMX one keeps it.
TEST(WarpSpans, PlainFilteredSpanTurnsWhiteIntoF7FF) {
  CMipImage texture(8, 8, CPixelFormat(kFormatR5G6B5));
  texture.Lock(0);
  for (int y = 0; y < 8; ++y) std::fill_n(reinterpret_cast<uint16_t*>(texture.Row(y)), 8, 0xFFFF);
  texture.flags &= CImage::kUnlockMask;
  texture.Unlock();
  const struct {
    uint32_t kind;
    SpanRoutine span;
    uint32_t pixel;
  } cases[] = {{kWarpPlain, &WarpSpan16BilinearC, 0xF7FF},
               {kWarpPentiumII, &WarpSpan16BilinearMMX, 0xFFFF}};
  for (const auto& c : cases) {
    Screen screen(8, 1, 16);
    DrawSpanRow(c.kind, c.span, texture, screen.target, 8, 0.25f, 0.5f, 7.5f);
    const std::vector<uint8_t> row = screen.Bytes();
    for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(row, x, 16), c.pixel) << c.kind << " " << x;
  }
}

// Half way between a red and a green-blue texel of an r5g5b5 target: the Pentium II class
// filtered span isolates the channels with the target's masks; the plain one reads r5g6b5.
TEST(WarpSpans, FilteredSpanOnPentiumIIBlendsR5G5B5) {
  CMipImage target(4, 1, CPixelFormat(kFormatR5G5B5));
  CMipImage texture(4, 4, CPixelFormat(kFormatR5G5B5));
  texture.Lock(0);
  for (int y = 0; y < 4; ++y) {
    uint16_t* row = reinterpret_cast<uint16_t*>(texture.Row(y));
    row[0] = 31 << 10, row[1] = 31 << 5 | 16, row[2] = row[3] = 0;
  }
  texture.flags &= CImage::kUnlockMask;
  texture.Unlock();
  WarpRenderer r(kWarpPentiumII);
  r.SetTarget(&target);
  r.SetTexture(&texture);
  r.SelectVariant(kWarpBilinear);
  EXPECT_STREQ(TheSpanContext().pszVariantName, "warp16BFPII");
  const SpanRoutine installed = TheSpanContext().pfnSpan;
  auto first = [&](uint32_t kind, SpanRoutine span) {
    DrawSpanRow(kind, span, texture, target, 1, 0.5f, 0.0f);
    target.Lock(0);
    const uint32_t pixel = reinterpret_cast<const uint16_t*>(target.Row(0))[0];
    target.Unlock();
    return pixel;
  };
  EXPECT_EQ(first(kWarpPentiumII, installed), uint32_t(15 << 10 | 15 << 5 | 8));
  EXPECT_NE(first(kWarpPlain, &WarpSpan16BilinearC), uint32_t(15 << 10 | 15 << 5 | 8));
}

// Rows a rectangle from x -10 to 30 covers on a 16 x 480 target (clip rows 0 to 479), its top
// and bottom at the given vertex y; and the texture row its first drawn row samples.
struct Rows {
  int first = -1, last = -1, firstTexelRow = -1;
};
Rows DrawnRows(uint32_t kind, float top, float bottom) {
  const std::vector<uint8_t> bytes =
      DrawQuad(kind, CIntRect(0, 0, 15, 479), nullptr, Quad{-10, top, 30, bottom, 1.0f, 16, 480});
  Rows rows;
  for (int y = 0; y < 480; ++y) {
    const uint32_t pixel = PixelAt(bytes, y * 16 + 8, 32);
    if (!pixel) continue;
    if (rows.first < 0) rows.first = y, rows.firstTexelRow = DecodeTexel(pixel, 32).v;
    rows.last = y;
  }
  return rows;
}

// The last clip row: the plain family draws it by the edges that reach it, the polygon routines
// of the others by the edges that pass it; rows above the clip are prestepped. (The Pentium
// kind draws 32-bit targets with the plain family.)
TEST(WarpSpans, EdgesDrawTheLastClipRowByEachFamilysRule) {
  const struct {
    float top, bottom;
    Rows plain, families;
  } cases[] = {
      {100.2f, 479.0f, {100, 479, 0}, {100, 478, 0}},
      {479.3f, 500.0f, {-1, -1, -1}, {479, 479, 0}},
      {-20.0f, 10.6f, {0, 10, 10}, {0, 10, 10}},  // row 0 at 20.5 / 30.6 of the texture
  };
  for (const auto& c : cases) {
    for (uint32_t kind : {kWarpPlain, kWarpPentium, kWarpPentiumMmx, kWarpPentiumII, kWarpK63D}) {
      SCOPED_TRACE(testing::Message() << c.top << " to " << c.bottom << ", kind " << kind);
      const bool plain = kind == kWarpPlain || kind == kWarpPentium;
      const Rows& expected = plain ? c.plain : c.families;
      const Rows rows = DrawnRows(kind, c.top, c.bottom);
      EXPECT_EQ(rows.first, expected.first);
      EXPECT_EQ(rows.last, expected.last);
      EXPECT_EQ(rows.firstTexelRow, expected.firstTexelRow);
    }
  }
}

}  // namespace
