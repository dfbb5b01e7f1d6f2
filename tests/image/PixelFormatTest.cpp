/*
 * Pins down the pixel format table and the colour arithmetic built on it. Formats are built from
 * ids, turned back into ids and described as text, then used to pack colours and convert pixels.
 * The expected values are literals, so a change to the table or to the rounding shows up as a
 * failure here. Channels are matched at their top bits throughout: narrowing cuts low bits off,
 * widening fills them with zeros.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "image/Color.h"
#include "image/PixelFormat.h"

using namespace Vorngen;

namespace {

// The fields put flags before bits, while the CPixelFormat constructor takes bits first, so rows
// cannot be passed on in field order. The masks also serve formats without colour: luminance sits
// in blue, stencil in red and depth in alpha.
struct Row {
  int id;
  const char* name;
  uint32_t flags, bits, fourCC, red, green, blue, alpha;
};

// Z joins two flags. That is the sole difference between d16 and z16, which share width and mask,
// so looking up an id has to compare flags too.
constexpr uint32_t R = kPixelRgb, A = kPixelAlpha, P = kPixelPaletted, L = kPixelLuminance,
                   D = kPixelDepth, Z = kPixelDepth | kPixelInteger, S = kPixelStencil,
                   F = kPixelFourCC;

// The format table as the rest of the engine relies on it, in table order.
const Row kExpected[] = {
    {128, "unknown", 0, 0, 0, 0, 0, 0, 0},
    {129, "palette1", P, 1, 0, 0, 0, 0, 0},
    {130, "palette2", P, 2, 0, 0, 0, 0, 0},
    {131, "palette4", P, 4, 0, 0, 0, 0, 0},
    {132, "palette8", P, 8, 0, 0, 0, 0, 0},
    {133, "palette16", P, 16, 0, 0, 0, 0, 0},
    {134, "r3g3b2", R, 8, 0, 0xE0, 0x1C, 0x03, 0},
    {135, "b3g3r2", R, 8, 0, 0x03, 0x1C, 0xE0, 0},
    {136, "r5g5b5", R, 16, 0, 0x7C00, 0x03E0, 0x001F, 0},
    {137, "b5g5r5", R, 16, 0, 0x001F, 0x03E0, 0x7C00, 0},
    {138, "r5g6b5", R, 16, 0, 0xF800, 0x07E0, 0x001F, 0},
    {139, "b5g6r5", R, 16, 0, 0x001F, 0x07E0, 0xF800, 0},
    {140, "a4r4g4b4", R | A, 16, 0, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {141, "r4g4b4a4", R | A, 16, 0, 0xF000, 0x0F00, 0x00F0, 0x000F},
    {142, "a1r5g5b5", R | A, 16, 0, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {148, "r8g8b8", R, 24, 0, 0xFF0000, 0xFF00, 0xFF, 0},
    {149, "b8g8r8", R, 24, 0, 0xFF, 0xFF00, 0xFF0000, 0},
    {150, "x8r8g8b8", R, 32, 0, 0xFF0000, 0xFF00, 0xFF, 0},
    {151, "x8b8g8r8", R, 32, 0, 0xFF, 0xFF00, 0xFF0000, 0},
    {152, "r8g8b8x8", R, 32, 0, 0xFF000000, 0xFF0000, 0xFF00, 0},
    {153, "b8g8r8x8", R, 32, 0, 0xFF00, 0xFF0000, 0xFF000000, 0},
    {154, "a8r8g8b8", R | A, 32, 0, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {155, "a8b8g8r8", R | A, 32, 0, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {156, "r8g8b8a8", R | A, 32, 0, 0xFF000000, 0xFF0000, 0xFF00, 0xFF},
    {157, "b8g8r8a8", R | A, 32, 0, 0xFF00, 0xFF0000, 0xFF000000, 0xFF},
    {158, "l8", L, 8, 0, 0, 0, 0xFF, 0},
    {159, "a8l8", A | L, 16, 0, 0, 0, 0x00FF, 0xFF00},
    {160, "l8a8", A | L, 16, 0, 0, 0, 0xFF00, 0x00FF},
    {161, "d16", D, 16, 0, 0, 0, 0, 0xFFFF},
    {162, "d24", D, 24, 0, 0, 0, 0, 0xFFFFFF},
    {163, "d24x8", D, 32, 0, 0, 0, 0, 0xFFFFFF00},
    {164, "x8d24", D, 32, 0, 0, 0, 0, 0xFFFFFF},
    {165, "d32", D, 32, 0, 0, 0, 0, 0xFFFFFFFF},
    {166, "z16", Z, 16, 0, 0, 0, 0, 0xFFFF},
    {167, "z24", Z, 24, 0, 0, 0, 0, 0xFFFFFF},
    {168, "z32", Z, 32, 0, 0, 0, 0, 0xFFFFFFFF},
    {169, "s8", S, 8, 0, 0xFF, 0, 0, 0},
    {170, "s16", S, 16, 0, 0xFFFF, 0, 0, 0},
    {171, "s24", S, 24, 0, 0xFFFFFF, 0, 0, 0},
    {172, "s32", S, 32, 0, 0xFFFFFFFF, 0, 0, 0},
    {175, "d24s8", D | S, 32, 0, 0xFF, 0, 0, 0xFFFFFF00},
    {176, "s8d24", D | S, 32, 0, 0xFF000000, 0, 0, 0xFFFFFF},
    {174, "s1d15", D | S, 16, 0, 0x8000, 0, 0, 0x7FFF},
    {173, "d15s1", D | S, 16, 0, 0x0001, 0, 0, 0xFFFE},
    {177, "dxt1", F, 0, 0x31545844, 0, 0, 0, 0},
    {178, "dxt2", F, 0, 0x32545844, 0, 0, 0, 0},
    {179, "dxt3", F, 0, 0x33545844, 0, 0, 0, 0},
    {180, "dxt4", F, 0, 0x34545844, 0, 0, 0, 0},
    {181, "dxt5", F, 0, 0x35545844, 0, 0, 0, 0},
};

TEST(PixelFormatTable, EveryRowBuildsIdentifiesAndDescribesItself) {
  int count = 0;
  const PixelFormatRow* table = PixelFormatTable(&count);
  // A wrong count stops the test here, before the loop could index past the end of kExpected.
  ASSERT_EQ(count, static_cast<int>(std::size(kExpected)));
  for (int i = 0; i < count; ++i) {
    const Row& e = kExpected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(table[i].id, e.id);  // the table order itself
    CPixelFormat f(e.id);
    EXPECT_EQ(f, CPixelFormat(e.bits, e.flags, e.fourCC, e.red, e.green, e.blue, e.alpha));
    // Going from id to format and back works for every row only while no two rows describe the
    // same format.
    EXPECT_EQ(f.GetId(), e.id);
    EXPECT_EQ(f.GetDescription(), e.name);
  }
}

TEST(PixelFormatTable, UnassignedIdsGiveTheEmptyFormat) {
  // 127 and 182 lie just outside the table's range, and 143 and 147 are the two ends of the gap
  // between 142 and 148.
  for (int id : {0, 127, 143, 147, 182, -1}) {
    EXPECT_EQ(CPixelFormat(id), CPixelFormat()) << id;
    EXPECT_EQ(CPixelFormat(id).GetId(), kFormatUnknown) << id;
  }
  CPixelFormat def;
  EXPECT_EQ(def.GetId(), 128);
  EXPECT_EQ(def.GetDescription(), "unknown");
}

TEST(PixelFormatDescription, FormatsOutsideTheTableAreComposed) {
  // The text lists flag names, then the flag word in hex, the width and the masks. Names come in a
  // fixed order, and no flags give "(0)". With the fourCC flag set, the code replaces both names
  // and flag word, even if other flags are present.
  struct Case {
    CPixelFormat format;
    const char* text;
  } cases[] = {
      // a8r8g8b8 without its alpha flag
      {CPixelFormat(32, kPixelRgb, 0, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
       "unknown : rgb (1), bpp 32, r ff0000, g ff00, b ff, a ff000000"},
      {CPixelFormat(16, 0, 0, 0, 0, 0, 1), "unknown : (0), bpp 16, r 0, g 0, b 0, a 1"},
      {CPixelFormat(16, kPixelDepth | kPixelInteger | kPixelBump, 0, 0, 0, 0, 0xFFF),
       "unknown : depth bump integer (c08), bpp 16, r 0, g 0, b 0, a fff"},
      {CPixelFormat(8, kPixelFourCC | kPixelCompressed, 0x31545844, 1, 2, 3, 4),
       "unknown : bpp 8, fourCC DXT1, r 1, g 2, b 3, a 4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.format.GetId(), kFormatUnknown) << c.text;
    EXPECT_EQ(c.format.GetDescription(), c.text);
  }
}

TEST(PixelFormatMasks, WidthAndShiftOfTheLowestRun) {
  // Only the lowest run of set bits counts: 0x0F0F gives width 4 and shift 0, and its upper run is
  // ignored. An empty mask gives 0 for both, and in a full mask the run has to end at bit 32 with
  // no zero bit to stop it.
  struct Case {
    uint32_t mask;
    int width, shift;
  } cases[] = {{0, 0, 0},           {1, 1, 0},          {0x0FF0, 8, 4},      {0x0F0F, 4, 0},
               {0xF800, 5, 11},     {0x07E0, 6, 5},     {0xFF000000, 8, 24}, {0xFFFFFFFF, 32, 0},
               {0x80000000, 1, 31}, {0xFFFFFF00, 24, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(MaskWidth(c.mask), c.width) << std::hex << c.mask;
    EXPECT_EQ(MaskShift(c.mask), c.shift) << std::hex << c.mask;
  }
}

TEST(PackColor, ChannelsKeepTheirTopBits) {
  // Low bits are cut off, not rounded. For r5g6b5, 0x80 becomes 16, 32 and 16, which gives 0x8000
  // | 0x0400 | 0x10 = 0x8410. One alpha bit is set from 0x80 upwards, so 0x7F loses it. Palette
  // formats return the colour value unchanged, a8l8 takes its luminance from blue, and l8, depth,
  // stencil, fourCC and unknown formats give 0.
  struct Case {
    int format;
    uint32_t color, packed;
  } cases[] = {
      {kFormatR5G6B5, 0xFF808080, 0x8410},
      {kFormatR5G5B5, 0xFF808080, 0x4210},
      {kFormatA1R5G5B5, 0x80FF0000, 0xFC00},
      {kFormatA1R5G5B5, 0x7FFF0000, 0x7C00},
      {kFormatA8R8G8B8, 0x12345678, 0x12345678},
      {kFormatA8L8, 0x80123456, 0x8056},
      {kFormatR5G6B5, 0xFFFFFFFF, 0xFFFF},
      {kFormatX8R8G8B8, 0xFFABCDEF, 0x00ABCDEF},
      {kFormatPalette8, 0x12345678, 0x12345678},
      {kFormatL8, 0xFFFFFFFF, 0},
      {kFormatD16, 0xFFFFFFFF, 0},
      {kFormatS8, 0xFFFFFFFF, 0},
      {kFormatDxt1, 0xFFFFFFFF, 0},
      {kFormatUnknown, 0xFFFFFFFF, 0},
      {kFormatR3G3B2, 0xFFE0C0A0, 0xFA},
      {kFormatR8G8B8A8, 0x11223344, 0x22334411},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PackColor(CPixelFormat(c.format), CColor(c.color)), c.packed)
        << CPixelFormat(c.format).GetDescription() << " " << std::hex << c.color;
}

TEST(PackColor, WideChannelFillsTheTopOfItsField) {
  // The fields start at bits 20, 10 and 0. Each byte moves up two places inside its field, so red
  // 0x01 becomes 4 and lands at 4 << 20.
  CPixelFormat tenBit(32, kPixelRgb, 0, 0x3FF00000, 0x000FFC00, 0x000003FF, 0);
  // red 0x01, green 0x80, blue 0xFF widened to ten bits with zeros below; no alpha field
  EXPECT_EQ(PackColor(tenBit, CColor(0xFF0180FF)), 0x00400000u | 0x00080000u | 0x3FCu);
}

TEST(ConvertPixel, ChannelsAlignOnTheTopOfTheDestinationField) {
  // The destination comes before the source, as in the call. 0xFF123456 to r5g6b5 gives 2, 13 and
  // 10, so 0x1000 | 0x01A0 | 0x0A = 0x11AA. Widening does not repeat the high bits: full green of
  // 31 in r5g5b5 becomes 62 of 63, hence 0xFFDF instead of 0xFFFF.
  struct Case {
    int to, from;
    uint32_t value, result;
  } cases[] = {
      {kFormatA8R8G8B8, kFormatR5G6B5, 0xFFFF, 0x00F8FCF8},  // no alpha in the source
      {kFormatR5G6B5, kFormatA8R8G8B8, 0xFF123456, 0x11AA},
      {kFormatA8R8G8B8, kFormatA1R5G5B5, 0xFFFF, 0x80F8F8F8},
      {kFormatR5G5B5, kFormatR5G6B5, 0xFFFF, 0x7FFF},
      {kFormatR5G6B5, kFormatR5G5B5, 0x7FFF, 0xFFDF},
      {kFormatB8G8R8, kFormatR8G8B8, 0x123456, 0x563412},
      {kFormatR3G3B2, kFormatR5G6B5, 0xFFFF, 0xFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertPixel(CPixelFormat(c.to), CPixelFormat(c.from), c.value), c.result)
        << c.to << " <- " << c.from;
}

TEST(Color, ComponentsAboveByteRangeBecome255) {
  // A negative component also ends up as 255, not as 0. The arguments run red, green, blue, alpha,
  // but alpha is stored in the top byte.
  EXPECT_EQ(CColor(300, -1, 128, 255).value, 0xFFFFFF80u);
  EXPECT_EQ(CColor(0, 0, 0, 0).value, 0u);
  EXPECT_EQ(CColor(1, 2, 3, 4).value, 0x04010203u);
  EXPECT_EQ(CColor().value, 0u);
}

}  // namespace
