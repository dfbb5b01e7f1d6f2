/*
 * Checks how a Rasterizer turns bound images, colours, a processor kind and a requested state into
 * the fields and routines of its SpanContext. The bound images and the kind decide which state
 * bits are allowed and which rows may serve; SetState then picks a row and installs it, falling
 * back to row 0, wireframe, when none fits. DrawPolygon runs a triangle routine on the vertices
 * between aVertex and pVertexEnd. Since a context can be shared, some tests cover routines that
 * another installer left there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RasterFixture.h"
#include "platform/CpuInfo.h"
#include "raster/PaletteTexture.h"
#include "support/LogCapture.h"

using namespace Vorngen;
using rastertest::CanaryImage;
using rastertest::ImageView;
using rastertest::Row;
using rastertest::RowIndex;
using rastertest::Scene;

namespace {

// No depth format bit is included; SetState has to supply rsZi32 when a request leaves the format
// out.
constexpr uint32_t kDepth = rsInterpolateZ | rsZBuffer;

// Starts each test at the plain C kind with no image bound, so that the installed rows do not
// depend on the processor running the test.
class RasterizerTest : public ::testing::Test {
 protected:
  RasterizerTest() { Kind(kProcessorPlainC); }
  void Kind(uint32_t kind) { r.SetProcessorKind(FeaturesForProcessorKind(kind)); }
  int Installed() const { return SpanRowIndex(r.GetVariant()); }

  SpanContext ctx;
  Rasterizer r{ctx};
  CanaryImage target565{16, 16, CPixelFormat(kFormatR5G6B5)};
  CanaryImage depth32{16, 16, CPixelFormat(kFormatZ32)};
  CanaryImage texture16{8, 8, CPixelFormat(kFormatR5G6B5)};
};

TEST_F(RasterizerTest, ConstructionInstallsWireframe) {
  EXPECT_EQ(Installed(), 0);
  EXPECT_STREQ(ctx.pszVariantName, "wireframe");
  EXPECT_EQ(ctx.mState, rsWireframe);
  // The low byte is the processor kind, here plain C, and the bits above it name the target.
  EXPECT_EQ(ctx.nFormat, 0x201u);
  EXPECT_EQ(ctx.pInstaller, &r);
}

TEST_F(RasterizerTest, ProcessorKindFromFeatures) {
  // The strongest family wins: SSE decides even without the FPU and CMOV bits, and 3DNow! outranks
  // SSE. Mapping a kind to features and back must return that kind, which the Kind helper relies
  // on.
  const struct {
    uint32_t features, kind;
  } cases[] = {
      {0, 1},
      {kCpuFpu, 2},
      {kCpuFpu | kCpuMmx, 4},
      {kCpuFpu | kCpuMmx | kCpuCmov, 8},
      {kCpuFpu | kCpuMmx | kCpuCmov | kCpuSse, 32},
      {kCpuMmx | kCpuSse, 32},
      {kCpu3DNow | kCpuMmx | kCpuSse | kCpuCmov, 16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProcessorKindFromFeatures(c.features), c.kind) << std::hex << c.features;
    EXPECT_EQ(ProcessorKindFromFeatures(FeaturesForProcessorKind(c.kind)), c.kind);
  }
}

TEST_F(RasterizerTest, UnchangedRequestChangesNothing) {
  r.SetTarget(&target565);
  r.SetState(rsFlat);
  EXPECT_EQ(Installed(), 4);
  // Clearing the pointer makes a needless reinstall visible, since installing writes it again.
  ctx.pfnSpan = nullptr;
  r.SetState(rsFlat);
  EXPECT_EQ(ctx.pfnSpan, nullptr);  // not even the routines were written
  r.SetState(rsWireframe);
  r.SetState(rsFlat);
  EXPECT_EQ(ctx.pfnSpan, Row("FlatC").span);
}

TEST_F(RasterizerTest, RequestWithoutItsResourceEndsAtWireframeKeepingTheRequest) {
  r.SetTarget(&target565);
  // rsInterpolateZ is set although rsZBuffer is not, so perspective texturing needs a bound depth
  // image even when it does no depth test.
  const RasterStateMask perspective = rsTextured | rsFastPerspective | rsInterpolateZ;
  r.SetTexture(&texture16);
  r.SetState(perspective);  // no depth image bound
  EXPECT_EQ(Installed(), 0);
  // mState reports the request rather than rsWireframe, so the state alone does not tell which row
  // is installed.
  EXPECT_EQ(ctx.mState, perspective);
  r.SetState(rsTextured | 0x20);  // no resource allows 0x20
  EXPECT_EQ(Installed(), 0);
  r.SetZBuffer(&depth32);
  r.SetState(perspective);
  EXPECT_STREQ(ctx.pszVariantName, "Texture1516FastPerspective1516C");
}

TEST_F(RasterizerTest, DepthRequestWithoutFormatIsCompletedWithZi32) {
  r.SetTarget(&target565);
  r.SetZBuffer(&depth32);
  r.SetTexture(&texture16);
  r.SetState(rsTextured | kDepth);
  EXPECT_STREQ(ctx.pszVariantName, "Zi32Texture1516Linear1516C");
  EXPECT_EQ(ctx.mState, rsTextured | kDepth | rsZi32);
  EXPECT_EQ(r.GetZBufferFormat(), CPixelFormat(kFormatZ32));
}

TEST_F(RasterizerTest, DepthOnlyRequestPerProcessorKind) {
  CanaryImage target(16, 16, CPixelFormat(kFormatZ16)), depth(16, 16, CPixelFormat(kFormatZ16));
  // The FPU kind has no rows of its own, and the search for PentiumII starts at row 276, past rows
  // 274 and 275, whose processor byte 0x28 would also admit it. Both therefore end at plain C row
  // 1, and the format reports 0x201 instead of the kind that was set. SSE starts at row 273 and
  // does reach 274.
  const struct {
    uint32_t kind;
    int row;
    SpanFormat format;
  } cases[] = {
      {kProcessorPlainC, 1, 0x201},    {kProcessorFpu, 1, 0x201},   {kProcessorMmx, 413, 0x204},
      {kProcessorPentiumII, 1, 0x201}, {kProcessorSse, 274, 0x220}, {kProcessorK63D, 134, 0x210},
  };
  r.SetTarget(&target);
  r.SetZBuffer(&depth);
  for (const auto& c : cases) {
    Kind(c.kind);
    r.SetState(rsZi32b15 | kDepth);
    EXPECT_EQ(Installed(), c.row) << "kind " << c.kind;
    EXPECT_EQ(ctx.nFormat, c.format) << "kind " << c.kind;
  }
  Kind(kProcessorPentiumII);
  r.SetState(rsZi32b15 | kDepth);
  EXPECT_STREQ(ctx.pszVariantName, "Zi32b15C");
}

TEST_F(RasterizerTest, ProcessorFamiliesServeTheirOwnRows) {
  r.SetTarget(&target565);
  r.SetZBuffer(&depth32);
  r.SetTexture(&texture16);
  const RasterStateMask request = rsTextured | kDepth | rsZi32;
  // SSE and PentiumII share the rows ending in II, and the FPU kind again takes the plain C row.
  const struct {
    uint32_t kind;
    const char* name;
  } cases[] = {
      {kProcessorPlainC, "Zi32Texture1516Linear1516C"},
      {kProcessorFpu, "Zi32Texture1516Linear1516C"},
      {kProcessorMmx, "Zi32Texture16Linear1516MX"},
      {kProcessorPentiumII, "Zi32Texture16Linear1516II"},
      {kProcessorSse, "Zi32Texture16Linear1516II"},
      {kProcessorK63D, "Zi32Texture16Linear1516K63D"},
  };
  for (const auto& c : cases) {
    Kind(c.kind);
    r.SetState(request);
    EXPECT_STREQ(ctx.pszVariantName, c.name) << "kind " << c.kind;
  }
}

TEST_F(RasterizerTest, TargetCodesAndTheirRows) {
  CanaryImage t555(4, 4, CPixelFormat(kFormatR5G5B5)), t24(4, 4, CPixelFormat(kFormatR8G8B8)),
      t32(4, 4, CPixelFormat(kFormatX8R8G8B8)), t8(4, 4, CPixelFormat(kFormatPalette8)),
      tOther(4, 4, CPixelFormat(kFormatA4R4G4B4));
  CanaryImage texture32(8, 8, CPixelFormat(kFormatA8R8G8B8));
  const struct {
    CImage* target;
    uint32_t code;
    RasterStateMask request;
    const char* name;
  } cases[] = {
      {&target565, kTargetR5G6B5, rsFlat, "FlatC"},
      {&t555, kTargetR5G5B5, rsFlat, "FlatC"},
      {&t8, kTarget8, rsFlat, "wireframe"},  // no row serves 8-bit targets
      {&tOther, kTargetShadow, rsFlat, "wireframe"},
      {&t24, kTarget24, rsTextured, "wireframe"},  // every 24/32-bit row is Texture32
      {&t24, kTarget24, rsTextured | rsTexture32, "Texture32Linear24C"},
      {&t32, kTarget32, rsTextured, "wireframe"},
      {&t32, kTarget32, rsTextured | rsTexture32, "Texture32Linear32C"},
  };
  r.SetTexture(&texture32);
  for (const auto& c : cases) {
    r.SetTarget(c.target);
    EXPECT_EQ(TargetOf(r.GetRequestFormat()), c.code);
    r.SetState(c.request);
    EXPECT_STREQ(ctx.pszVariantName, c.name) << c.code << " " << c.request;
  }
  r.SetTarget(nullptr);
  EXPECT_EQ(TargetOf(r.GetRequestFormat()), kTargetNone);
}

TEST_F(RasterizerTest, TargetChannelFields) {
  CanaryImage t555(4, 4, CPixelFormat(kFormatR5G5B5)), z16(4, 4, CPixelFormat(kFormatZ16));
  r.SetTarget(&target565);
  EXPECT_EQ(ctx.mTargetRed, 0xf800u);
  EXPECT_EQ(ctx.mTargetAboveGreen, 0xfffff800u);
  // Green sits alone in the upper half and red with blue in the lower, 0x07e0 and 0xf81f, which
  // leaves unused bits between neighbouring channels.
  EXPECT_EQ(ctx.qChannelMasks[1], 0x07e0f81fu);
  r.SetTarget(&z16);  // a "z16" target draws as 5-5-5
  EXPECT_EQ(TargetOf(r.GetRequestFormat()), kTargetR5G5B5);
  EXPECT_EQ(ctx.mTargetRed, 0x7c00u);
  EXPECT_EQ(ctx.mTargetAboveRed, 0xffff8000u);
  EXPECT_EQ(ctx.qSatGuards[0], 0xfc0080e0u);
}

TEST_F(RasterizerTest, TextureAddressingFields) {
  // With wb and hb the base-2 logarithms of width and height, rounded up, scaleU is width * 2^(26
  // - hb - wb), scaleV is height * 2^(26 - hb), the shift is 32 - hb - wb and maskU has its low 32
  // - hb bits set. For 256 by 128, wb is 8 and hb is 7: 256 * 2048 = 524288, shift 17, 25 mask
  // bits. A side of 100 counts as 2^7 but still scales by 100.
  const struct {
    uint32_t width, height;
    float scaleU, scaleV;
    uint32_t shift, maskU;
  } cases[] = {
      {256, 128, 524288.0f, 67108864.0f, 17, 0x01ffffff},
      {100, 100, 4096.0f * 100, 524288.0f * 100, 18, 0x01ffffff},
      {1, 1, 67108864.0f, 67108864.0f, 32, 0xffffffff},
  };
  for (const auto& c : cases) {
    ImageView texture(c.width, c.height, CPixelFormat(kFormatPalette8));
    r.SetTexture(&texture);
    EXPECT_EQ(ctx.fTexScaleU, c.scaleU) << c.width;
    EXPECT_EQ(ctx.fTexScaleV, c.scaleV) << c.width;
    EXPECT_EQ(ctx.nTexelShift[0], c.shift) << c.width;
    EXPECT_EQ(ctx.nTexelShift[1], 0u);
    EXPECT_EQ(ctx.qWrapMaskU[0], c.maskU) << c.width;
    EXPECT_EQ(ctx.qWrapMaskV[1], ~c.maskU) << c.width;
    EXPECT_EQ(ctx.mTexOutsideU, ~(c.width - 1));
  }
}

TEST_F(RasterizerTest, TextureKindsAllowed) {
  CanaryImage z16(8, 8, CPixelFormat(kFormatZ16)), z32(8, 8, CPixelFormat(kFormatZ32));
  CanaryImage argb(8, 8, CPixelFormat(kFormatA8R8G8B8));
  // No target or depth image is bound, so the allowed bits come from the texture alone, and each
  // new binding must drop those of the last.
  r.SetTexture(&z16);
  EXPECT_EQ(r.GetAllowed(), uint32_t{rsShadowMap16});
  r.SetTexture(&argb);
  EXPECT_EQ(r.GetAllowed(), uint32_t{rsTextured | rsTexture32});
  r.SetTexture(&z32);
  EXPECT_EQ(r.GetAllowed(), uint32_t{rsShadowMap32});
  r.SetTexture(&texture16);
  EXPECT_EQ(r.GetAllowed(), uint32_t{rsTextured});
  r.SetTexture(nullptr);
  EXPECT_EQ(r.GetAllowed(), 0u);
}

TEST_F(RasterizerTest, Colors) {
  // The low byte of 0x134 is what counts, and it is repeated in all four bytes of the colour.
  r.SetColorKeyByte(0x134);
  EXPECT_EQ(ctx.nColorKey, 0x34u);
  EXPECT_EQ(r.GetColorKey(), CColor(0x34343434));
  r.SetTarget(&target565);  // the key byte of palette textures survives a new target
  EXPECT_EQ(ctx.nColorKey, 0x34u);
  // A key given as a colour behaves differently: it is converted when a target is bound, here to
  // blue 31 in 5-6-5.
  r.SetColorKey(CColor(0xFF0000FF));
  r.SetTarget(&target565);
  EXPECT_EQ(ctx.nColorKey, 0x001fu);
  r.SetColor(CColor(0xFFFF0000));
  EXPECT_EQ(ctx.nColor, 0xf800u);
  // Factors are whole 32nds, rounded down: 0.999 * 32 = 31.97 gives 31. Alpha is not kept, so it
  // reads back as 0.
  r.SetShadeColor(C3DColor(0.5f, 1.0f, 0.999f, 0.25f));
  EXPECT_EQ(ctx.nShadeR, 16);
  EXPECT_EQ(ctx.nShadeG, 32);
  EXPECT_EQ(ctx.nShadeB, 31);
  // Blue lies in lane 0 and red in lane 1, with green apart in lane 3 of its own array.
  EXPECT_EQ(ctx.qShadeRB[0], 31);
  EXPECT_EQ(ctx.qShadeRB[1], 16);
  EXPECT_EQ(ctx.qShadeG[0], 0);
  EXPECT_EQ(ctx.qShadeG[3], 32);
  EXPECT_EQ(r.GetShadeColor(), C3DColor(0.5f, 1.0f, 31 / 32.0f, 0.0f));
}

TEST_F(RasterizerTest, AdaptiveDrawUsesTheLinearTwinForNarrowTriangles) {
  Kind(kProcessorMmx);
  r.SetTarget(&target565);
  r.SetZBuffer(&depth32);
  r.SetTexture(&texture16);
  r.SetState(rsTextured | rsFastPerspective | rsZBuffer | rsInterpolateZ | rsAdaptive);
  ASSERT_STREQ(ctx.pszVariantName, "Zi32Texture16FastPerspective1516MX");
  const int fast = Installed();
  EXPECT_TRUE(ctx.mState & rsAdaptive);
  // The limit is 33 pixels of width: 32.9 goes to the linear twin, 33.0 stays with the perspective
  // row.
  for (float dx : {32.9f, 33.0f}) {
    ctx.pVertexEnd = ctx.aVertex;
    // The second and third corners coincide, so the triangle has width but no area and the test
    // sees just the choice of row.
    for (float x : {0.0f, dx, dx}) {
      RasterVertex& v = *ctx.pVertexEnd++;
      v = RasterVertex{};
      v.fX = x;
      v.fY = x == 0 ? 0.0f : 10.0f;
      v.fRhw = 0.5f;
    }
    r.DrawPolygon();
    // The Zi32 Linear twin is affine and scales the depth; FastPerspective leaves it.
    EXPECT_EQ(ctx.aVertex[0].fRhw, dx < 33 ? 0.5f * 2147483648.0f : 0.5f) << dx;
    // The twin serves this one polygon; afterwards the context must show the adaptive row again,
    // or the next wide triangle would be drawn affinely.
    EXPECT_EQ(Installed(), fast);
    EXPECT_EQ(ctx.mState, SpanTable[fast].mask);
    EXPECT_EQ(ctx.nFormat, SpanTable[fast].format);
  }
}

TEST_F(RasterizerTest, DepthFormatOfEveryMode) {
  // Each mode is kDepth plus one format bit and is compared as a whole: 0x846 contains 0x806, yet
  // it counts as unknown.
  const struct {
    RasterStateMask mode;
    int format;
  } cases[] = {{0x86, kFormatZ16},  {0x806, kFormatZ16}, {0x1006, kFormatZ16},
               {0x106, kFormatZ32}, {0x206, kFormatD16}, {0x406, kFormatD32}};
  for (const auto& c : cases) EXPECT_EQ(DepthFormatOfMode(c.mode), CPixelFormat(c.format));
  // An unknown mode gives a defined empty format, not whatever the caller's storage held.
  for (RasterStateMask unknown : {0u, 0x6u, 0x100u, 0x846u})
    EXPECT_EQ(DepthFormatOfMode(unknown), CPixelFormat()) << unknown;
}

// The drawn clip stays inside the target and depth images and at most 4096 wide; it follows
// every binding and each frame.
TEST_F(RasterizerTest, ClipIsKeptInsideTheImages) {
  CanaryImage wide(5000, 1, CPixelFormat(kFormatR5G6B5)), small(8, 4, CPixelFormat(kFormatZ32));
  // The ends are one past the last row and column, while SetClipRect takes inclusive edges, so 3
  // to 9 becomes 3 to 10.
  struct Expect {
    int top, bottomEnd, left, rightEnd;
  };
  auto check = [&](const Expect& e, const char* what) {
    EXPECT_EQ(ctx.nClipTop, e.top) << what;
    EXPECT_EQ(ctx.nClipBottomEnd, e.bottomEnd) << what;
    EXPECT_EQ(ctx.nClipLeft, e.left) << what;
    EXPECT_EQ(ctx.nClipRightEnd, e.rightEnd) << what;
    EXPECT_EQ(ctx.fClipLeft, static_cast<float>(e.left)) << what;
    EXPECT_EQ(ctx.fClipRightEnd, static_cast<float>(e.rightEnd)) << what;
  };
  r.SetClipRect(CIntRect(-5, -5, 100, 100));
  check({0, 0, 0, 0}, "no target: empty");
  // The requested rectangle is remembered, so binding an image cuts it again without another
  // SetClipRect.
  r.SetTarget(&target565);
  check({0, 16, 0, 16}, "target");
  r.SetZBuffer(&small);
  check({0, 4, 0, 8}, "smaller depth image");
  r.SetZBuffer(nullptr);
  r.SetClipRect(CIntRect(3, 2, 9, 5));
  check({2, 6, 3, 10}, "inside");
  r.SetClipRect(CIntRect(20, 0, 30, 5));
  check({0, 0, 0, 0}, "outside: empty");
  r.SetClipRect(CIntRect(9, 5, 3, 2));
  check({0, 0, 0, 0}, "inverted: empty");
  // INT32_MAX has no int above it, so the edge must be limited to the image before the exclusive
  // end is formed.
  r.SetClipRect(CIntRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
  check({0, 16, 0, 16}, "extreme values");
  r.SetTarget(&wide);
  check({0, 1, 0, 4096}, "at most 4096 wide");
  // The width limit counts from the left edge: 100 + 4096 = 4196, still inside the 5000 of the
  // image.
  r.SetClipRect(CIntRect(100, 0, 4999, 0));
  check({0, 1, 100, 4196}, "4096 from the left");
  wide.height = 0;  // the owner changed the image between frames
  r.BeginFrame();
  check({0, 0, 0, 0}, "frame of an empty image");
}

TEST_F(RasterizerTest, EmptyClipDrawsNothing) {
  Scene s(16, 16, kFormatR5G6B5);
  s.r.SetColor(CColor(0xFFFFFFFF));
  // The triangle below lies over almost the whole target, so a flat fill that ignored the empty
  // clip would show.
  s.r.SetClipRect(CIntRect(20, 20, 30, 30));
  for (RasterStateMask state : {uint32_t{rsFlat}, uint32_t{rsWireframe}}) {
    s.r.SetState(state);
    s.Begin();
    s.Vertex(-10, -10);
    s.Vertex(40, -10);
    s.Vertex(-10, 40);
    s.r.DrawPolygon();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(s.target.Get(x, y), 0u) << state;
  }
}

TEST_F(RasterizerTest, ImagesWithUnusableRowsAreRefused) {
  testsupport::LogCapture log;
  ImageView bottomUp(16, 16, CPixelFormat(kFormatR5G6B5), -16);
  ImageView shortRows(16, 16, CPixelFormat(kFormatR5G6B5), 8);
  // Both images are 16 pixels wide but have an unusable row step, one negative and one too short.
  // A refused image counts as none: as a target it leaves the clip empty, as a depth image it
  // leaves the depth bits disallowed.
  for (ImageView* image : {&bottomUp, &shortRows}) {
    r.SetClipRect(CIntRect(0, 0, 15, 15));
    r.SetTarget(image);
    EXPECT_EQ(r.GetTarget(), nullptr);
    EXPECT_EQ(TargetOf(r.GetRequestFormat()), kTargetNone);
    EXPECT_EQ(ctx.nClipBottomEnd, 0);
    r.SetZBuffer(image);
    EXPECT_EQ(r.GetZBuffer(), nullptr);
    EXPECT_EQ(r.GetAllowed() & kDepth, 0u);
  }
  EXPECT_TRUE(log.Contains("Rasterizer : cible refus"));
}

// A texture the spans cannot address as 2^hb rows of 2^wb texels of 1, 2 or 4 bytes allows
// no texturing.
TEST_F(RasterizerTest, UnaddressableTexturesAllowNoTexturing) {
  testsupport::LogCapture log;
  r.SetTarget(&target565);
  // 64 by 48 needs 2^6 = 64 rows and has 48; 16384 by 8192 gives 14 + 13 = 27 bits.
  const struct {
    const char* what;
    uint32_t width, height;
    int format, pitch;
  } cases[] = {
      {"zero width", 0, 8, kFormatR5G6B5, 0},
      {"zero height", 8, 0, kFormatR5G6B5, 0},
      {"bottom-up", 8, 8, kFormatR5G6B5, -8},
      {"short pitch", 8, 8, kFormatR5G6B5, 4},
      {"fewer than 2^hb rows", 64, 48, kFormatR5G6B5, 64},
      {"hb + wb above 26", 16384, 8192, kFormatR5G6B5, 0},
  };
  for (const auto& c : cases) {
    ImageView texture(c.width, c.height, CPixelFormat(c.format), c.pitch);
    r.SetTexture(&texture);
    EXPECT_EQ(r.GetAllowed() & (rsTextured | rsTexture32), 0u) << c.what;
    EXPECT_EQ(ctx.pTexels, nullptr) << c.what;
    r.SetState(rsTextured);
    EXPECT_EQ(Installed(), 0) << c.what;
  }
  EXPECT_TRUE(log.Contains("texture"));
  // With 64 rows the refused 64 by 48 case becomes usable, which also shows that the refusals left
  // nothing behind.
  ImageView tall(64, 64, CPixelFormat(kFormatR5G6B5));
  r.SetTexture(&tall);
  r.SetState(rsTextured);
  EXPECT_STREQ(ctx.pszVariantName, "Texture1516Linear1516C");
}

// The depth image's element size decides which depth rows may draw into it.
TEST_F(RasterizerTest, DepthRowsNeedTheirDepthElementSize) {
  CanaryImage target(16, 16, CPixelFormat(kFormatZ16)), z16(16, 16, CPixelFormat(kFormatZ16)),
      d8(16, 16, CPixelFormat(kFormatL8));
  r.SetTarget(&target);
  // A bare kDepth is completed with rsZi32 and so needs 32-bit elements, while rsZi32b15 needs
  // 16-bit ones; the 8-bit image serves neither.
  const struct {
    CImage* depth;
    RasterStateMask request;
    const char* name;
  } cases[] = {
      {&depth32, kDepth | rsZi32b15, "wireframe"},
      {&depth32, kDepth, "Zi32b32C"},
      {&z16, kDepth, "wireframe"},
      {&z16, kDepth | rsZi32b15, "Zi32b15C"},
      {&d8, kDepth, "wireframe"},
      {&d8, kDepth | rsZi32b15, "wireframe"},
  };
  for (const auto& c : cases) {
    r.SetZBuffer(c.depth);
    r.SetState(c.request);
    EXPECT_STREQ(ctx.pszVariantName, c.name) << c.depth->format.bitsPerPixel << " " << c.request;
  }
}

TEST_F(RasterizerTest, TexelSizeMustMatchTheRequestedTextureKind) {
  CanaryImage index8(8, 8, CPixelFormat(kFormatPalette8));
  CPalette oneRow(256, 1, CPixelFormat(kFormatR5G6B5));
  CPaletteTexture texture8;
  ASSERT_TRUE(texture8.Create(8, 8, nullptr, 0));
  r.SetTarget(&target565);
  // Shading picks a palette row, so Gouraudmono needs all 35 rows where unshaded drawing gets by
  // with one. A palette left bound does not disturb a 16-bit texture.
  const struct {
    CImage* texture;
    CImage* palette;
    RasterStateMask request;
    const char* name;
  } cases[] = {
      {&index8, nullptr, rsTextured, "wireframe"},  // 8-bit texels are not 16-bit texels
      {&index8, &oneRow, rsTextured | rsTexture8, "Texture8Linear1516C"},
      {&index8, &oneRow, rsTextured | rsTexture8 | rsGouraudmono, "wireframe"},  // 35 rows
      {&texture8.Image(), &texture8.Palette(), rsTextured | rsTexture8 | rsGouraudmono,
       "Texture8LinearGouraudmono1516C"},
      {&texture16, &oneRow, rsTextured | rsTexture8, "wireframe"},
      {&texture16, &oneRow, rsTextured, "Texture1516Linear1516C"},
  };
  for (const auto& c : cases) {
    r.SetTexture(c.texture);
    r.SetPalette(c.palette);
    r.SetState(c.request);
    EXPECT_STREQ(ctx.pszVariantName, c.name) << c.request;
  }
}

// A request that failed for want of a resource is scanned again once the resource is bound.
TEST_F(RasterizerTest, BindingAResourceMakesTheSelectionStale) {
  r.SetTarget(&target565);
  r.SetState(rsTextured);
  EXPECT_EQ(Installed(), 0);
  r.SetTexture(&texture16);
  // The mask equals the last request, so a check on the state alone would skip the scan and leave
  // wireframe installed.
  r.SetState(rsTextured);
  EXPECT_STREQ(ctx.pszVariantName, "Texture1516Linear1516C");
}

void ForeignTriangle(SpanContext&) {}

TEST_F(RasterizerTest, ForeignInstallerMakesTheSelectionStale) {
  r.SetTarget(&target565);
  r.SetState(rsFlat);
  const int token = 0;
  // The warp renderer installs its own routines and happens to leave the same state and format.
  InstallForeignRoutines(ctx, &token, ctx.mState, ctx.nFormat, &ForeignTriangle, nullptr, nullptr,
                         "warp");
  // State and format match the last request, so the installer recorded in the context has to
  // reveal that the routines must be written again.
  r.SetState(rsFlat);
  EXPECT_EQ(ctx.pfnTriangle, Row("FlatC").triangle);
  EXPECT_EQ(ctx.pfnSpan, Row("FlatC").span);
  EXPECT_STREQ(ctx.pszVariantName, "FlatC");
  // A second Rasterizer on the same context installs over the first one likewise.
  Rasterizer other(ctx);
  // Constructing the other rasteriser installed wireframe in the shared context, so the first one
  // must take it back.
  r.SetTarget(&target565);
  r.SetState(rsFlat);
  EXPECT_EQ(ctx.pInstaller, &r);
  EXPECT_STREQ(ctx.pszVariantName, "FlatC");
}

TEST_F(RasterizerTest, AdaptiveEntryLeavesForeignRoutinesAlone) {
  int calls = 0;
  // A lambda converts to a routine pointer only without captures, so the count is reached through
  // a static variable.
  static int* counter = nullptr;
  counter = &calls;
  // The state carries rsAdaptive, but this rasteriser did not install the routine and may not swap
  // in a table row; it must call what is there, once.
  InstallForeignRoutines(
      ctx, &calls, rsAdaptive, 0x604, [](SpanContext&) { ++*counter; }, nullptr, nullptr, "warp");
  ctx.pVertexEnd = ctx.aVertex + 3;
  r.DrawPolygon();
  EXPECT_EQ(calls, 1);
}

}  // namespace
