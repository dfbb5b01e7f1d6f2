/*
 * Draws short pixel spans on small scenes and compares colours and depths with hand-worked values
 * or with a plain per-channel or double-precision model. A textured span test binds a texture,
 * calls ConstantGradients to clear the steps in the context and in the shared working store, then
 * writes the steps it needs, builds a left edge and runs the routine through CallSpan. That order
 * matters, because a step written before the clearing is lost, and without the clearing one from
 * an earlier span would carry over. The pixel tests call the blend functions directly, and the
 * shadow tests set coefficients in the context instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "MmxFixture.h"
#include "image/MipImage.h"
#include "raster/MmxFamily.h"
#include "raster/PaletteTexture.h"
#include "raster/Truncate.h"
#include "raster/spans/MmxPixels.h"
#include "raster/spans/PixelModes.h"

using namespace Vorngen;
using rastertest::CallSpan;
using rastertest::CanaryImage;
using rastertest::ConstantGradients;
using rastertest::EdgeAtPixel;
using rastertest::Row;
using rastertest::Scene;

namespace {

// Texture16 shading keeps (c * f) >> 5 of each channel on both layouts, in pairs and alone.
TEST(MmxSpans, MonoShadeOfTexture16) {
  // The shade factor f is the intensity shifted right by 10, so 32767 gives 31. White in 5-6-5
  // becomes 31 * 31 >> 5 = 30 in red and blue and 63 * 31 >> 5 = 61 in green, which packs to
  // 0xF7BE. An intensity of 1023 gives factor 0 and so black.
  const struct {
    int format;
    uint32_t texel;
    float intensity;
    uint32_t expected;
  } cases[] = {
      {kFormatR5G6B5, 0xFFFF, 32767, 0xF7BE}, {kFormatR5G5B5, 0x7FFF, 32767, 0x7BDE},
      {kFormatR5G6B5, 0xFFFF, 16384, 0x7BEF}, {kFormatR5G5B5, 0x7FFF, 16384, 0x3DEF},
      {kFormatR5G6B5, 0xFFFF, 1023, 0x0000},  {kFormatR5G6B5, 0x1234, 0, 0x1234},
  };
  for (const auto& c : cases) {
    Scene s(4, 1, c.format, kFormatZ32, kProcessorMmx);
    CanaryImage texel(1, 1, CPixelFormat(c.format));
    texel.Set(0, 0, c.texel);
    s.r.SetTexture(&texel);
    ConstantGradients(s.ctx);
    // An intensity of 0 marks the case without shading and picks the plain row, so its texel must
    // come back unchanged.
    const bool shaded = c.intensity != 0;
    RasterEdge e = EdgeAtPixel(0, 0, 0, 0, c.intensity);
    CallSpan(s, Row(shaded ? "Texture16LinearGouraudmono1516MX" : "Texture16Linear1516II").span, 0,
             0, 3, e);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(s.target.Get(x, 0), c.expected) << c.texel << " " << x;
    // Pixel 3 is the exclusive end of the span and must keep the cleared value.
    EXPECT_EQ(s.target.Get(3, 0), 0u);
  }
}

// Texture8: the key is the index, never its colour; the shade level picks table 3 + f.
TEST(MmxSpans, Texture8KeysTheIndexAndShadesByTable) {
  Scene s(4, 1, kFormatR5G6B5, kFormatZ32, kProcessorPentiumII);
  const CColor colors[3] = {CColor(0xFFFFFFFF), CColor(0xFFFFFFFF), CColor(0xFF808080)};
  CPaletteTexture texture;
  ASSERT_TRUE(texture.Create(4, 1, colors, 3));
  // The texels hold the indices 0, 1, 2, 0, so pixel 1 is the keyed one.
  for (int x = 0; x < 4; ++x) texture.Texels()[x] = static_cast<uint8_t>(x % 3);
  texture.Bind(s.r);
  s.r.SetColorKeyByte(1);  // index 1 has the colour of index 0
  ConstantGradients(s.ctx);
  // A quarter of the texture's width per pixel puts each of the four pixels on its own texel. The
  // working store holds the same step as an integer shifted left by 6, so the two copies have to
  // be set together.
  s.ctx.fDuDx = static_cast<float>(s.ctx.fTexScaleU / 4);
  TheWorkingStore().qDuvDx[0] = TruncToU32(s.ctx.fDuDx) << 6;
  s.target.Fill(0x1111);
  RasterEdge e = EdgeAtPixel(0, 0, 0, 0, 16384);
  CallSpan(s, Row("Texture8LinearGouraudmonoOpacity1516II").span, 0, 0, 4, e);
  // Intensity 16384 gives f = 16 and hence table 19. A table has 256 entries of two bytes, low
  // byte first. White at factor 16 is 15, 31, 15, which is the 0x7BEF checked at the end.
  const uint8_t* table = s.ctx.pPaletteTable + 2 * 256 * (3 + 16);
  auto entry = [&](int i) { return uint32_t(table[2 * i] | table[2 * i + 1] << 8); };
  EXPECT_EQ(s.target.Get(0, 0), entry(0));
  EXPECT_EQ(s.target.Get(1, 0), 0x1111u);
  EXPECT_EQ(s.target.Get(2, 0), entry(2));
  EXPECT_EQ(s.target.Get(3, 0), entry(0));
  EXPECT_EQ(entry(0), 0x7BEFu);
}

// The 5-6-5 and 5-5-5 saturation cases of the constant blends.
TEST(MmxPixels, ConstantBlendsSaturatePerChannel) {
  // The table lists the destination before the source, while LaneBlend takes the source first.
  // Adding 0x8410 to itself gives 32, 64 and 32, held at 31, 63 and 31, hence 0xFFFF. On 5-5-5,
  // bit 15 belongs to no channel and drops out, so 0x8000 plus 0 is 0.
  constexpr uint32_t add = rsAddTransparency, src = rsSrcSubDestTransparency,
                     dst = rsDestSubSrcTransparency;
  const struct {
    bool r565;
    uint32_t mode, d, s, expected;
  } cases[] = {
      {true, add, 0x8410, 0x8410, 0xFFFF},  {true, add, 0x001F, 0x0001, 0x001F},
      {true, add, 0x07E0, 0x0020, 0x07E0},  {true, add, 0xF800, 0x0800, 0xF800},
      {true, add, 0x1234, 0x0000, 0x1234},  {true, src, 0x0000, 0xABCD, 0xABCD},
      {true, src, 0x5A5A, 0x0000, 0x0000},  {true, dst, 0x1082, 0x0841, 0x0841},
      {true, dst, 0x0841, 0x1082, 0x0000},  {false, add, 0x4210, 0x4210, 0x7FFF},
      {false, add, 0x8000, 0x0000, 0x0000}, {false, add, 0x7FFF, 0x8001, 0x7FFF},
      {false, add, 0x03E0, 0x0020, 0x03E0}, {false, src, 0x0000, 0xFFFF, 0x7FFF},
      {false, dst, 0xFFFF, 0x0000, 0x7FFF}, {false, src, 0x0421, 0x0842, 0x0421},
  };
  for (const auto& c : cases) {
    // The upper half of the mask word selects green and the lower half red and blue, which leaves
    // free bits above each channel for a carry or borrow. The guard word shares no bit with the
    // masks.
    const uint32_t masks = c.r565 ? 0x07E0F81F : 0x03E07C1F;
    const uint32_t guards = c.r565 ? 0xF80000E0 : 0xFC0080E0;
    // The mode is a template argument, so the table's run-time value has to pick the instantiation
    // here.
    uint32_t got = 0;
    if (c.mode == add) got = LaneBlend<rsAddTransparency>(c.s, c.d, masks, guards);
    if (c.mode == src) got = LaneBlend<rsSrcSubDestTransparency>(c.s, c.d, masks, guards);
    if (c.mode == dst) got = LaneBlend<rsDestSubSrcTransparency>(c.s, c.d, masks, guards);
    EXPECT_EQ(got, c.expected) << std::hex << c.d << " " << c.s;
  }
}

// The lane procedure gives the per-channel results for any pair of pixels on both layouts.
TEST(MmxPixels, LaneProcedureEqualsPerChannelBlend) {
  // The fixed seed makes a failing pair come back on the next run.
  std::mt19937 random(29);
  for (bool r565 : {true, false}) {
    const uint32_t masks = r565 ? 0x07E0F81F : 0x03E07C1F, guards = r565 ? 0xF80000E0 : 0xFC0080E0;
    const uint32_t redShift = r565 ? 11 : 10, greenMax = r565 ? 63 : 31;
    for (int i = 0; i < 200000; ++i) {
      const uint32_t s = random() & 0xffff, d = random() & 0xffff;
      uint32_t add = 0, src = 0, dst = 0;
      // The model cuts a pixel into fields by shift and maximum. The values are signed so that a
      // difference can fall below 0 before it is clamped: with 3 in the source and 5 in the
      // destination, src gets 0 and dst gets 2. Bit 15 of a 5-5-5 pixel lies outside the three
      // fields, so the expected values have it clear.
      for (auto [shift, max] : {std::pair{redShift, 31u}, {5u, greenMax}, {0u, 31u}}) {
        const int cs = s >> shift & max, cd = d >> shift & max;
        add |= std::min<uint32_t>(cs + cd, max) << shift;
        src |= uint32_t(std::max(cs - cd, 0)) << shift;
        dst |= uint32_t(std::max(cd - cs, 0)) << shift;
      }
      ASSERT_EQ(LaneBlend<rsAddTransparency>(s, d, masks, guards), add) << s << " " << d;
      ASSERT_EQ(LaneBlend<rsSrcSubDestTransparency>(s, d, masks, guards), src) << s << " " << d;
      ASSERT_EQ(LaneBlend<rsDestSubSrcTransparency>(s, d, masks, guards), dst) << s << " " << d;
    }
  }
}

// The arguments are not masked, so each must fit its field. Rgb565(10, 20, 10) is 0x528A.
uint32_t Rgb565(uint32_t r, uint32_t g, uint32_t b) { return r << 11 | g << 5 | b; }
uint32_t Rgb555(uint32_t r, uint32_t g, uint32_t b) { return r << 10 | g << 5 | b; }

TEST(MmxPixels, BlendsScaledByTheShadeFactors) {
  constexpr uint32_t add = rsAddTransparency, src = rsSrcSubDestTransparency,
                     dst = rsDestSubSrcTransparency;
  const uint32_t white = Rgb565(31, 63, 31), dest = Rgb565(10, 20, 10);
  // Here the source stands before the destination. The factor scales the source before the blend,
  // and not as a plain product: 0.5 takes 31 to 30 in red and blue and leaves green at 63, and
  // 0.25 takes a red of 31 to 14. With factor 1, white minus dest is 31 - 10, 63 - 20, 31 - 10, so
  // 21, 43, 21. With factor 0 the source counts as black, so dst leaves the target as it was and
  // src clamps to 0.
  const struct {
    bool r565;
    float k[3];  // red, green and blue
    uint32_t mode, s, d, expected;
  } cases[] = {
      {true, {0, 0, 0}, add, white, dest, dest},
      {true, {0, 0, 0}, dst, white, dest, dest},
      {true, {0, 0, 0}, src, white, dest, 0},
      {true, {0.5f, 0.5f, 0.5f}, add, white, 0, Rgb565(30, 63, 30)},
      {true, {1, 1, 1}, add, white, 0, white},
      {true, {1, 1, 1}, src, white, dest, Rgb565(21, 43, 21)},
      {true, {1, 1, 1}, dst, white, dest, 0},
      {true, {0.75f, 0.75f, 0.75f}, add, Rgb565(1, 1, 0), Rgb565(5, 6, 0), Rgb565(5, 7, 0)},
      {true, {0.75f, 0.75f, 0.75f}, add, 0, dest, dest},
      {true, {0.75f, 0.75f, 0.75f}, src, 0, dest, 0},
      {false, {1, 1, 1}, add, Rgb555(0, 31, 0), Rgb555(3, 20, 3), Rgb555(3, 31, 3)},
      {false, {1, 1, 1}, add, 0, 0x8000 | Rgb555(3, 20, 3), Rgb555(3, 20, 3)},
      // Each channel by its own factor.
      {true, {0.25f, 0.5f, 0.75f}, add, white, 0, Rgb565(14, 63, 31)},
      {true, {0.25f, 1, 0.75f}, src, white, dest, Rgb565(4, 43, 21)},
      {true, {0.25f, 0.5f, 0.75f}, dst, white, white, Rgb565(17, 0, 0)},
      {false, {0.25f, 0.5f, 0.75f}, add, Rgb555(31, 31, 31), 0, Rgb555(14, 31, 31)},
  };
  for (const auto& c : cases) {
    Scene s(1, 1, c.r565 ? kFormatR5G6B5 : kFormatR5G5B5);
    s.r.SetShadeColor(C3DColor(c.k[0], c.k[1], c.k[2], 0));
    // Layout16Fields reads the context, so the scene with its target format has to exist first.
    const Layout16Fields layout(s.ctx);
    uint32_t got = 0;
    if (c.mode == add) got = VarBlend<rsAddTransparency>(s.ctx, layout, c.s, c.d);
    if (c.mode == src) got = VarBlend<rsSrcSubDestTransparency>(s.ctx, layout, c.s, c.d);
    if (c.mode == dst) got = VarBlend<rsDestSubSrcTransparency>(s.ctx, layout, c.s, c.d);
    EXPECT_EQ(got, c.expected) << c.k[0] << " " << c.k[1] << " " << c.k[2] << " " << std::hex << c.s
                               << " " << c.d;
  }
}

TEST(MmxPixels, MixByTheShadeFactors) {
  // The results follow d + k * (s - d), rounded down. With k = 1/32 and a black source, 10 - 10/32
  // becomes 9 and 20 - 20/32 becomes 19, so even the smallest step towards a darker source shows.
  // With k = 0.5 a blue of 3 moves halfway to 31 and gives 17.
  const struct {
    bool r565;
    float r, g, b;
    uint32_t s, d, expected;
  } cases[] = {
      {true, 1, 1, 1, Rgb565(15, 31, 15), Rgb565(3, 9, 27), Rgb565(15, 31, 15)},
      {true, 0, 0, 0, Rgb565(31, 63, 31), Rgb565(3, 9, 27), Rgb565(3, 9, 27)},
      {true, 0.5f, 0.5f, 0.5f, Rgb565(31, 63, 31), 0, Rgb565(15, 31, 15)},
      {true, 1 / 32.0f, 1 / 32.0f, 1 / 32.0f, 0, Rgb565(10, 20, 10), Rgb565(9, 19, 9)},
      {true, 1, 0, 0.5f, Rgb565(31, 63, 31), Rgb565(1, 2, 3), Rgb565(31, 2, 17)},
      {true, 0.5f, 0.5f, 0.5f, Rgb565(15, 31, 15), Rgb565(31, 63, 31), Rgb565(23, 47, 23)},
      {false, 0.5f, 0.5f, 0.5f, Rgb555(31, 0, 0), 0x8000, Rgb555(15, 0, 0)},
      {false, 0, 1, 0, Rgb555(0, 31, 0), 0, Rgb555(0, 31, 0)},
  };
  for (const auto& c : cases) {
    Scene s(1, 1, c.r565 ? kFormatR5G6B5 : kFormatR5G5B5);
    s.r.SetShadeColor(C3DColor(c.r, c.g, c.b, 0));
    EXPECT_EQ(VarMix(s.ctx, Layout16Fields(s.ctx), c.s, c.d), c.expected)
        << std::hex << c.s << " " << c.d;
  }
}

// A shaded texel added over the target, in a Zi32 span: the depth image is left as it was.
TEST(MmxSpans, ShadedAddOverTheTargetLeavesDepth) {
  Scene s(4, 1, kFormatR5G6B5, kFormatZ32, kProcessorMmx);
  CanaryImage texel(1, 1, CPixelFormat(kFormatR5G6B5));
  texel.Set(0, 0, 0xFFFF);
  s.r.SetTexture(&texel);
  ConstantGradients(s.ctx);
  s.target.Fill(0x4208);
  s.depth.Fill(100);
  // A greater depth wins here: the span's 1000 passes against 100 and fails against 5000, so pixel
  // 1 is hidden.
  s.depth.Set(1, 0, 5000);
  RasterEdge e = EdgeAtPixel(0, 1000, 0, 0, 16384);
  CallSpan(s, Row("Zi32Texture16LinearAddTransparencyGouraudmono1516MX").span, 0, 0, 3, e);
  // White at factor 16 is 15, 31, 15. Added to 0x4208, which is 8, 16, 8, it gives 23, 47, 23, or
  // 0xBDF7. Pixel 3 lies past the end of the span.
  const uint32_t expected[4] = {0xBDF7, 0x4208, 0xBDF7, 0x4208};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(s.target.Get(x, 0), expected[x]) << x;
    EXPECT_EQ(s.depth.Get(x, 0), x == 1 ? 5000u : 100u) << x;
  }
}

// Texture32 on 24- and 32-bit targets: the texel bytes in address order, shaded per byte; a
// 24-bit pixel is three bytes and the byte after the span keeps its value.
TEST(MmxSpans, Texture32BytesOn24And32BitTargets) {
  // Each byte is shaded as byte * f >> 5, the fourth included: with f = 31, 0xFF gives 0xF7 and
  // 0x80 gives 0x7C. A 24-bit target keeps the lower three bytes of the result.
  const struct {
    const char* row;
    int format;
    uint32_t texel;
    float intensity;
    uint32_t expected;
  } cases[] = {
      {"Texture32Linear32AsmPII", kFormatX8R8G8B8, 0x11223344, 0, 0x11223344},
      {"Texture32Linear24AsmPII", kFormatR8G8B8, 0x11223344, 0, 0x223344},
      {"Texture32LinearGouraudmono32AsmPII", kFormatX8R8G8B8, 0xFFFFFFFF, 32767, 0xF7F7F7F7},
      {"Texture32LinearGouraudmono32AsmPII", kFormatX8R8G8B8, 0x80FF4020, 32767, 0x7CF73E1F},
      {"Texture32LinearGouraudmono24AsmPII", kFormatR8G8B8, 0x80FF4020, 32767, 0xF73E1F},
      {"Texture32LinearGouraudmono32AsmPII", kFormatX8R8G8B8, 0x80FF4020, 16384, 0x407F2010},
      {"Texture32LinearGouraudmono32AsmPII", kFormatX8R8G8B8, 0xFFFFFFFF, 16384, 0x7F7F7F7F},
      {"Texture32LinearGouraudmono24AsmPII", kFormatR8G8B8, 0x80FF4020, 1023, 0},
      // The key differs in the fourth byte only: drawn, on a 24-bit target as well.
      {"Texture32LinearOpacity24AsmPII", kFormatR8G8B8, 0x01ABCDEF, 0, 0xABCDEF},
      {"Texture32LinearOpacity32AsmPII", kFormatX8R8G8B8, 0xFFABCDEF, 0, 0x5A5A5A5A},
  };
  for (const auto& c : cases) {
    Scene s(6, 1, c.format, kFormatZ32, kProcessorPentiumII);
    CanaryImage texel(1, 1, CPixelFormat(kFormatA8R8G8B8));
    texel.Set(0, 0, c.texel);
    s.r.SetTexture(&texel);
    // The key is set for each case, but only the last texel equals it in all four bytes, so those
    // pixels keep the 0x5A fill.
    s.ctx.nColorKey = 0xFFABCDEF;
    ConstantGradients(s.ctx);
    // A fill of equal bytes lets a single overwritten byte show, whatever the pixel size.
    std::memset(s.target.Row(0), 0x5A, 6 * s.target.BytesPerPixel());
    RasterEdge e = EdgeAtPixel(1, 0, 0, 0, c.intensity);
    // Starting at pixel 1 leaves an untouched pixel before the span to check. On a 24-bit target
    // the span covers bytes 3 to 11, so a four-byte store of the last pixel would change byte 12.
    CallSpan(s, Row(c.row).span, 0, 1, 4, e);
    for (int x = 1; x < 4; ++x) EXPECT_EQ(s.target.Get(x, 0), c.expected) << c.row << " " << x;
    EXPECT_EQ(s.target.Get(0, 0), c.format == kFormatR8G8B8 ? 0x5A5A5Au : 0x5A5A5A5Au);
    EXPECT_EQ(s.target.Row(0)[4 * s.target.BytesPerPixel()], 0x5A) << c.row;
    EXPECT_TRUE(s.target.CanariesIntact());
  }
}

// A keyed pixel and one that fails the depth test keep colour and depth; the pixels after them
// still get their own depth.
TEST(MmxSpans, KeyedAndHiddenPixelsKeepColorAndDepth) {
  for (const char* row : {"Zi32Texture16LinearOpacity1516MX", "Zi32Texture32LinearOpacity24AsmPII",
                          "Zi32Texture32FastPerspectiveOpacityGouraudmono32AsmPII"}) {
    // The texture and target formats are taken from the row's name, so a new row in the list must
    // follow the same naming.
    const bool wide = std::string_view(row).find("Texture32") != std::string_view::npos;
    const int format = !wide ? kFormatR5G6B5
                       : std::string_view(row).find("24") != std::string_view::npos
                           ? kFormatR8G8B8
                           : kFormatX8R8G8B8;
    Scene s(6, 1, format, kFormatZ32, kProcessorPentiumII);
    CanaryImage texels(8, 1, CPixelFormat(wide ? kFormatA8R8G8B8 : kFormatR5G6B5));
    // Texel 1 holds the key. One texel per pixel, set below, puts it under pixel 1.
    for (int x = 0; x < 8; ++x) texels.Set(x, 0, x == 1 ? 0x0707 : 0x0F0F);
    s.r.SetTexture(&texels);
    s.ctx.nColorKey = 0x0707;
    ConstantGradients(s.ctx);
    s.ctx.fDuDx = s.ctx.fTexScaleU / 8;
    // ConstantGradients cleared these steps. The Linear rows step by the integer copy, and the
    // FastPerspective row needs the 32-pixel step as well.
    TheWorkingStore().qDuvDx[0] = TruncToU32(s.ctx.fDuDx) << 6;
    TheWorkingStore().nDzDx = 16;
    s.ctx.fDuDx32 = 32 * s.ctx.fDuDx;
    s.target.Fill(0x2222);
    s.depth.Fill(0);
    // The greatest depth hides pixel 2.
    s.depth.Set(2, 0, 0xFFFFFFFF);
    RasterEdge e = EdgeAtPixel(
        0, wide && std::string_view(row).find("Fast") != std::string_view::npos ? 1.0f : 0x100, 0,
        0, 32767);
    // FastPerspective: 1/w = 1 gives the depth 0x80000000 at every pixel (no step in 1/w).
    const bool fast = std::string_view(row).find("Fast") != std::string_view::npos;
    if (fast) e.fU = e.fZ * 0;
    CallSpan(s, Row(row).span, 0, 0, 4, e);
    for (int x = 0; x < 4; ++x) {
      const bool kept = x == 1 || x == 2;
      EXPECT_EQ(s.target.Get(x, 0) == 0x2222, kept) << row << " " << x;
      // The depth moves by nDzDx = 16 per pixel in both kinds, skipped pixels included. In a
      // Linear row pixel 3 must therefore hold 0x130, which fails if the step is dropped while a
      // pixel is keyed or hidden.
      const uint32_t z = fast ? 0x80000000u + 16u * x : 0x100u + 16u * x;
      EXPECT_EQ(s.depth.Get(x, 0), x == 1 ? 0u : x == 2 ? 0xFFFFFFFFu : z) << row << " " << x;
    }
    EXPECT_EQ(s.target.Get(4, 0), 0x2222u);
    EXPECT_TRUE(s.target.CanariesIntact() && s.depth.CanariesIntact());
  }
}

// Texel coordinates of span pixel k by the run arithmetic: Linear steps from the first pixel;
// FastPerspective starts every 32-pixel run at exact coordinates and aims at the next run, and
// the last run aims at its own last pixel.
std::vector<std::pair<uint32_t, uint32_t>> ExpectedCoordinates(const SpanContext& c,
                                                               const RasterEdge& e, int x0, int n,
                                                               bool perspective) {
  // CallSpan draws under this rounding mode, so the model has to compute under it too, or the last
  // bits of a coordinate could differ.
  const RoundTowardZero rounding;
  // The centre of pixel x0 lies at x0 + 1 on the edge's scale, as in EdgeAtPixel. For x0 = 9 and
  // fX = 7.3 the prestep is 2.7.
  const double dx = double(x0 + 1) - e.fX;
  std::vector<std::pair<uint32_t, uint32_t>> out;
  if (!perspective) {
    // The coordinates are unsigned, so the sums wrap modulo 2^32 instead of overflowing.
    uint32_t u = TruncToU32(e.fU + c.fDuDx * dx) << 6, v = TruncToU32(e.fV + c.fDvDx * dx) << 6;
    const uint32_t du = TruncToU32(c.fDuDx) << 6, dv = TruncToU32(c.fDvDx) << 6;
    for (int k = 0; k < n; ++k, u += du, v += dv) out.emplace_back(u, v);
    return out;
  }
  // Counts the full runs before the last one, which is left with 1 to 32 pixels. A length of 64
  // gives one run and a last run of 32; 33 gives one run and a last run of 1; 32 or less has the
  // last run alone.
  const int runs = n <= 32 ? 0 : (n & 31) ? n >> 5 : (n >> 5) - 1;
  const int last = n - 32 * runs;
  double q = e.fZ + c.fDzDx * dx, a = e.fU + c.fDuDx * dx, b = e.fV + c.fDvDx * dx;
  std::vector<std::pair<uint32_t, uint32_t>> entry;
  for (int k = 0; k <= runs; ++k) {
    // When the loop ends, q, a and b stand at the start of the last run, where the code after the
    // full runs picks them up.
    if (k) q += c.fDzDx32, a += c.fDuDx32, b += c.fDvDx32;
    entry.emplace_back(TruncToU32(a * (1 / q)), TruncToU32(b * (1 / q)));
  }
  for (int k = 0; k < runs; ++k) {
    // Both ends are divided by 32 before the subtraction, which is not the same as dividing the
    // difference: entries 31 and 32 give a step of 1, not 0.
    const uint32_t du = ((entry[k + 1].first >> 5) - (entry[k].first >> 5)) << 6;
    const uint32_t dv = ((entry[k + 1].second >> 5) - (entry[k].second >> 5)) << 6;
    for (uint32_t j = 0; j < 32; ++j)
      out.emplace_back((entry[k].first << 6) + j * du, (entry[k].second << 6) + j * dv);
  }
  const float uR = static_cast<float>(a * (1 / q)), vR = static_cast<float>(b * (1 / q));
  // The last run has last - 1 steps between its first and last pixel, so its end point is taken
  // there and not at the start of a following run.
  const double qe = q + (last - 1) * double{c.fDzDx};
  const double ue = (a + (last - 1) * double{c.fDuDx}) * (1 / qe);
  const double ve = (b + (last - 1) * double{c.fDvDx}) * (1 / qe);
  // A run of one pixel has no step, and the test avoids a division by zero. A run of 8 pixels
  // divides by 7.
  const double r = last == 1 ? 0.0 : double{1.0f / float(last - 1)};
  const uint32_t du = TruncToU32((ue - uR) * r) << 6, dv = TruncToU32((ve - vR) * r) << 6;
  for (uint32_t j = 0; j < uint32_t(last); ++j)
    out.emplace_back((entry[runs].first << 6) + j * du, (entry[runs].second << 6) + j * dv);
  return out;
}

// A texture whose texels are their own index shows each pixel's coordinates.
TEST(MmxSpans, RunsAndPairsWithACoordinateRevealingTexture) {
  Scene s(5200, 1, kFormatR5G6B5, kFormatZ32, kProcessorMmx);
  // Rows of 2^wb texels, as the spans address them.
  CMipImage texture(256, 256, CPixelFormat(kFormatR5G6B5));
  // The texture has 65536 texels, so the index fills a 16-bit pixel exactly and no two texels look
  // alike.
  for (int i = 0; i < 256 * 256; ++i) reinterpret_cast<uint16_t*>(texture.pixels)[i] = uint16_t(i);
  s.r.SetTexture(&texture);
  SpanContext& c = s.ctx;
  for (bool perspective : {false, true}) {
    // The lengths cover a single pixel, a pair, a pair with a single one, exactly one run, a run
    // followed by one pixel, whole runs, and a long span whose last run has 8 pixels.
    for (int n : {1, 2, 3, 32, 33, 64, 4096, 5000}) {
      ConstantGradients(c);
      RasterEdge e = EdgeAtPixel(0, 0.8f, 1234567.0f, 7654321.0f);
      e.fX = 7.3f;
      c.fDuDx = 1400.7f;
      c.fDvDx = -300001.5f;
      // The edge carries u and v multiplied by 1/w, and the gradients apply to those products. 1/w
      // falls from 0.8 to about 0.3 over the 5000 pixels, so it stays away from zero.
      if (perspective) {
        c.fDzDx = -0.0001f;
        e.fU *= e.fZ;
        e.fV *= e.fZ;
        c.fDuDx32 = 32 * c.fDuDx;
        c.fDvDx32 = 32 * c.fDvDx;
        c.fDzDx32 = 32 * c.fDzDx;
      }
      TheWorkingStore().qDuvDx[0] = TruncToU32(c.fDuDx) << 6;
      TheWorkingStore().qDuvDx[1] = TruncToU32(c.fDvDx) << 6;
      s.target.Fill(0);
      const int x0 = 9;
      CallSpan(s,
               Row(perspective ? "Texture16FastPerspective1516MX" : "Texture16Linear1516MX").span,
               0, x0, x0 + n, e);
      const auto expected = ExpectedCoordinates(c, e, x0, n, perspective);
      int wrong = 0;
      for (int k = 0; k < n; ++k) {
        // The masks cut the column and row bits out of the two coordinates, and the shift brings
        // the joined bits down to a texel index.
        const uint32_t index =
            ((expected[k].first & c.qWrapMaskU[0]) | (expected[k].second & c.qWrapMaskV[0])) >>
            c.nTexelShift[0];
        // The count goes up on a mismatch, so a span reports at most its first three wrong pixels.
        if (s.target.Get(x0 + k, 0) != index && wrong++ < 3)
          ADD_FAILURE() << "n " << n << " pixel " << k << " perspective " << perspective << " got "
                        << s.target.Get(x0 + k, 0) << " expected " << index;
      }
      EXPECT_EQ(s.target.Get(x0 - 1, 0), 0u);
      EXPECT_EQ(s.target.Get(x0 + n, 0), 0u) << n;
      EXPECT_TRUE(s.target.CanariesIntact());
    }
  }
}

// Intensity steps in two saturating lanes: pixel k carries i0 + k * step, held at 32767; the
// last pixel of a FastPerspective span and a pixel alone after a keyed one use their own.
TEST(MmxSpans, IntensityOfEveryPixelPosition) {
  Scene s(40, 1, kFormatR5G6B5, kFormatZ32, kProcessorPentiumII);
  CanaryImage texels(2, 1, CPixelFormat(kFormatR5G6B5));
  texels.Set(0, 0, 0xFFFF);
  texels.Set(1, 0, 0x0707);
  s.r.SetTexture(&texels);
  s.ctx.nColorKey = 0x0707;
  for (const char* row :
       {"Texture16LinearGouraudmono1516II", "Texture16FastPerspectiveOpacityGouraudmono1516II"}) {
    const bool fast = std::string_view(row).find("Fast") != std::string_view::npos;
    for (int step : {1024, 700, -2100}) {
      ConstantGradients(s.ctx);
      WorkingStore& w = TheWorkingStore();
      // The casts keep the two's complement bits of a negative step: -2100 is stored as 63436. The
      // lanes of qDi2 move a whole pair at once and so take twice the step.
      w.nDiDx = static_cast<uint16_t>(step);
      for (uint16_t& lane : w.qDi2) lane = static_cast<uint16_t>(2 * step);
      s.ctx.fDiDx = static_cast<float>(step);
      s.ctx.fDzDx = 0;
      // 33 pixels are a run of 32 with a last run of one; 9 pixels are four pairs and a single
      // one.
      const int n = fast ? 33 : 9;
      // A rising step starts close enough to the limit to reach it: with 1024, pixel 5 has 32120
      // and pixel 6 would have 33144, so it is held at 32767. A falling step starts at the top and
      // goes below 0 from pixel 16 of the longer span.
      const float i0 = step > 0 ? 27000.0f : 32767.0f;
      RasterEdge e = EdgeAtPixel(0, 1.0f, 0, 0, i0);
      s.target.Fill(0);
      CallSpan(s, Row(row).span, 0, 0, n, e);
      for (int k = 0; k < n; ++k) {
        const int32_t i = std::clamp<int32_t>(int32_t(i0) + k * step, -32768, 32767);
        // The cast comes before the shift, so a negative intensity gives a factor from 32 to 63:
        // -833 becomes 64703 and then 63.
        const uint32_t f = static_cast<uint16_t>(i) >> 10;
        EXPECT_EQ(s.target.Get(k, 0), ShadePixel16(0xFFFF, f, 0xF800, 0x07E0))
            << row << " step " << step << " pixel " << k;
      }
    }
  }
}

TEST(MmxSpans, DepthOnlySpans) {
  Scene s(6, 1, kFormatZ16, kFormatZ16, kProcessorMmx);
  ConstantGradients(s.ctx);
  TheWorkingStore().nDzDx = 0x10000;
  s.depth.Fill(0x1235);
  s.depth.Set(1, 0, 0x1237);
  RasterEdge e = EdgeAtPixel(0, float(0x12340000));
  CallSpan(s, &SpanDepth16, 0, 0, 5, e);
  // The span's depths have the upper halves 0x1234 to 0x1238. Pixels 0 and 1 are below the stored
  // values and leave them; pixels 2 to 4 are above and get written. Pixel 5 is past the end.
  const uint32_t expected16[6] = {0x1235, 0x1237, 0x1236, 0x1237, 0x1238, 0x1235};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(s.depth.Get(x, 0), expected16[x]) << x;

  Scene t(4, 1, kFormatR5G6B5, kFormatZ32, kProcessorSse);
  // The working store still holds the step of the 16-bit span, so it is cleared and set again.
  ConstantGradients(t.ctx);
  TheWorkingStore().nDzDx = -1;
  t.depth.Fill(1000);
  RasterEdge f = EdgeAtPixel(0, 1001);
  CallSpan(t, &SpanDepth32, 0, 0, 4, f);
  // The depths run 1001, 1000, 999, 998 against 1000, so pixel 0 alone raises the stored value.
  const uint32_t expected32[4] = {1001, 1000, 1000, 1000};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(t.depth.Get(x, 0), expected32[x]) << x;
  EXPECT_TRUE(s.depth.CanariesIntact() && t.depth.CanariesIntact());
}

// Shadow spans against a seeded receiver and map: the Pentium II span truncates exact
// quotients, the SSE span rounds approximate ones to the nearest; away from those rounding
// points each paints exactly what its conversion predicts.
TEST(ShadowSpans, SseAndPentiumIIDifferOnlyByRounding) {
  constexpr int kWidth = 80;
  Scene s(kWidth, 1, kFormatA4R4G4B4, kFormatZ32, kProcessorSse);
  CMipImage map(64, 64, CPixelFormat(kFormatZ16));
  std::mt19937 random(111);
  auto texel = [&](int x, int y) -> uint16_t& {
    return reinterpret_cast<uint16_t*>(map.pixels)[y * 64 + x];
  };
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) texel(x, y) = random() & 0xffff;
  s.r.SetTexture(&map);
  s.r.SetColor(CColor(0xFFFFFFFF));
  SpanContext& c = s.ctx;
  int differing = 0, checked = 0;
  for (int line = 0; line < 200; ++line) {
    for (int x = 0; x < kWidth; ++x)
      s.depth.Set(x, 0, 715827840u + static_cast<uint32_t>(random() % 715827840u));
    std::uniform_real_distribution<float> coefficient(0.2f, 0.45f), offset(-0.4f, 0.4f);
    // The depths above give w between about 1.5 and 3, so Q = 0.5 * w + offset stays above about
    // 0.35 and the divisions below have no zero to meet. Columns and rows can still leave the 64 x
    // 64 map, which tests the bounds too.
    c.fShadowQDx = 0;
    c.fShadowQLine = 0.5f;
    c.fShadowQOfs = offset(random);
    c.fShadowSDx = coefficient(random);
    c.fShadowSLine = offset(random);
    c.fShadowSOfs = offset(random);
    c.fShadowTDx = coefficient(random) / 8;
    c.fShadowTLine = 10 + offset(random) * 20;
    c.fShadowTOfs = offset(random);
    c.fShadowOfsS = offset(random);
    c.fShadowOfsT = offset(random);
    c.nShadowBias = static_cast<int32_t>(random() % 2000) - 1000;
    // Both spans run over the same depths and coefficients. Index 0 holds the Pentium II result
    // and index 1 the SSE result.
    uint32_t painted[2][kWidth];
    for (int pass = 0; pass < 2; ++pass) {
      s.target.Fill(0);
      RasterEdge e = EdgeAtPixel(0);
      CallSpan(s, pass ? &SpanShadowFlatSSE : &SpanShadowFlatII, 0, 0, kWidth, e);
      for (int x = 0; x < kWidth; ++x) painted[pass][x] = s.target.Get(x, 0);
    }
    for (int x = 0; x < kWidth; ++x) {
      const double w = 2147483520.0 / static_cast<int32_t>(s.depth.Get(x, 0));
      const double q = c.fShadowQLine * w + c.fShadowQOfs;
      const double col =
          ((x * double{c.fShadowSDx} + c.fShadowSLine) * w + c.fShadowSOfs) / q + c.fShadowOfsS;
      const double row =
          ((x * double{c.fShadowTDx} + c.fShadowTLine) * w + c.fShadowTOfs) / q + c.fShadowOfsT;
      const double e = 32767 / q;
      // The approximate reciprocals move a quotient by up to about 2^-10 of its size.
      auto paints = [&](double (*convert)(double), double boundary, bool& clear) {
        clear = true;
        auto convertChecked = [&](double v, double tolerance) {
          const double n = convert(v);
          // The distance from the floor misses values just below an integer, such as 4.97, so
          // truncation needs the distance to the ceiling as well.
          if (std::fabs(v - std::floor(v) - boundary) < tolerance ||
              (boundary == 0 && std::fabs(v - std::ceil(v)) < tolerance))
            clear = false;
          return n;
        };
        // At column 64 an error of 2^-10 is 0.0625, which the tolerance of 0.08 covers.
        const double cc = convertChecked(col, 0.08), rr = convertChecked(row, 0.08);
        const double ee = convert(e);
        // The bounds apply to the converted values, so -0.7 truncates to column 0 and is inside,
        // but rounds to -1 and is outside.
        if (cc < 0 || cc >= 64 || rr < 0 || rr >= 64) return false;
        const double m = texel(int(cc), int(rr));
        // The margin covers the error of the reciprocal, which grows with e, plus 2 for the
        // conversion to an integer.
        if (std::fabs(m - e - c.nShadowBias) < e * 0.002 + 2) clear = false;
        return m - ee > c.nShadowBias;
      };
      bool clearII, clearSse;
      const bool ii = paints([](double v) { return std::trunc(v); }, 0.0, clearII);
      // std::nearbyint follows the current rounding mode, so the prediction has to run outside
      // CallSpan's RoundTowardZero scope.
      const bool sse = paints([](double v) { return std::nearbyint(v); }, 0.5, clearSse);
      if (clearII) {
        EXPECT_EQ(painted[0][x] != 0, ii) << line << " " << x;
      }
      if (clearSse) {
        EXPECT_EQ(painted[1][x] != 0, sse) << line << " " << x;
      }
      checked += clearII && clearSse;
      differing += painted[0][x] != painted[1][x];
    }
  }
  // The first check shows that the two conversions really lead to different pixels. The second
  // fails if the margins exclude so many pixels that fewer than about a third are compared.
  EXPECT_GT(differing, 0);
  EXPECT_GT(checked, 200 * kWidth / 3);
}

// A map texel of 0 is never under the receiver with a bias of 0 or more; a column equal to the
// map width is outside, width - 1 is tested.
TEST(ShadowSpans, MapBounds) {
  for (SpanRoutine span : {&SpanShadowFlatII, &SpanShadowFlatSSE}) {
    Scene s(3, 1, kFormatA4R4G4B4, kFormatZ32, kProcessorSse);
    CMipImage map(8, 8, CPixelFormat(kFormatZ16));
    // The receiver's value is 32767 / Q = 32767, which 0xFFFF exceeds and 0 does not. The one zero
    // texel is at column 2 of row 0.
    for (int i = 0; i < 64; ++i) reinterpret_cast<uint16_t*>(map.pixels)[i] = i == 2 ? 0 : 0xFFFF;
    s.r.SetTexture(&map);
    s.r.SetColor(CColor(0xFFFFFFFF));
    SpanContext& c = s.ctx;
    s.depth.Fill(0x40000000);  // w = 2
    c.fShadowQLine = 0.5f;     // Q = 1
    c.fShadowSLine = 1.0f;     // S/Q = 2 (x + 1)
    c.fShadowSDx = 1.0f;
    // A fraction of 0.25 truncates and rounds to the same column, so one set of expectations
    // serves both spans. Pixel 2 reaches column 7 with 1.25 and column 8 with 2.25.
    for (float ofs : {0.25f, 1.25f, 2.25f}) {
      c.fShadowOfsS = ofs;
      s.target.Fill(0);
      RasterEdge e = EdgeAtPixel(0);
      CallSpan(s, span, 0, 0, 3, e);
      // Columns 2 + ofs, 4 + ofs, 6 + ofs: texel 0 at column 2, column 8 lies outside.
      const bool outside = ofs > 2;
      EXPECT_EQ(s.target.Get(0, 0) != 0, ofs > 1) << ofs;
      EXPECT_NE(s.target.Get(1, 0), 0u) << ofs;
      EXPECT_EQ(s.target.Get(2, 0) != 0, !outside) << ofs;
    }
  }
}

}  // namespace
