/*
 * Pins the contents of the span table, where a request is matched by state mask and format and
 * answered with a name and routines. The order of the rows matters as much as their contents: the
 * search starts at a row chosen by processor kind, and an adaptive row relies on the row before it
 * as its linear twin. Masks and names are checked separately because they disagree in places.
 */
#include <gtest/gtest.h>

#include <string>

#include "RasterFixture.h"

using namespace Vorngen;
using rastertest::Row;

namespace {

TEST(SpanTable, RowCountsPerStateBit) {
  // A row counts once for every listed bit it carries, so the counts overlap and do not add up to
  // the table size.
  const struct {
    uint32_t bit;
    int rows;
  } cases[] = {
      {rsFlat, 6},
      {rsInterpolateZ, 390},
      {rsZBuffer, 264},
      {rsTextured, 504},
      {rsShadowMap16, 4},
      {rsUnservable, 0},
      {rsZi32, 260},
      {rsZi32b15, 4},
      {rsShadowMap32, 0},
      {rsTexture32, 96},
      {rsTexture8, 204},
      {rsShadow, 4},
      {rsWireframe, 1},
      {0x80000, 0},
      {rsGouraudmono, 200},
      {rsFastPerspective, 252},
      {rsOpacity, 144},
      {rsAddTransparency, 88},
      {rsSrcSubDestTransparency, 64},
      {rsDestSubSrcTransparency, 64},
      {rsVarTransparency, 160},
      {rsAdaptive, 156},
  };
  for (const auto& c : cases) {
    int rows = 0;
    for (const SpanVariant& row : SpanTable) rows += (row.mask & c.bit) != 0;
    EXPECT_EQ(rows, c.rows) << std::hex << "bit 0x" << c.bit;
  }
}

TEST(SpanTable, BlocksOfEqualFormat) {
  // The low byte holds processor bits and the part above it target bits, so one row can serve
  // several: 0x0628 covers both 5-6-5 and 5-5-5 targets on kinds 0x20 and 0x08.
  const struct {
    int first, last;
    SpanFormat format;
  } blocks[] = {
      {0, 4, 0x0601},     {5, 5, 0x2001},     {6, 101, 0x0601},   {102, 117, 0x1001},
      {118, 133, 0x0801}, {134, 135, 0x0610}, {136, 136, 0x2010}, {137, 240, 0x0610},
      {241, 256, 0x1010}, {257, 272, 0x0810}, {273, 273, 0x2020}, {274, 275, 0x0628},
      {276, 276, 0x2008}, {277, 380, 0x0628}, {381, 396, 0x1028}, {397, 412, 0x0828},
      {413, 517, 0x0604},
  };
  // Carrying the next expected row from block to block proves that the blocks leave no gap and end
  // with the table.
  int next = 0;
  for (const auto& b : blocks) {
    EXPECT_EQ(b.first, next);
    for (int i = b.first; i <= b.last; ++i) EXPECT_EQ(SpanTable[i].format, b.format) << i;
    next = b.last + 1;
  }
  EXPECT_EQ(next, kSpanTableSize);
}

// Rows 6 to 101 are four groups of twelve pixel modes per texel kind; the mask is the group's
// base OR the mode's bits, whatever the name says.
TEST(SpanTable, PlainSixteenBitRowsFollowTheModeTable) {
  const uint32_t modes[12] = {0,          0x400000,   0x100000,   0x500000,
                              0x2000000,  0x4000000,  0x8000000,  0x12000000,
                              0x14000000, 0x18000000, 0x10100000, 0x10500000};
  // Row 53, for example, is group 3, mode 11: 6 + 36 + 11 = 53, and 0x20810e | 0x10500000 =
  // 0x1070810e.
  const uint32_t bases[8] = {0x8008, 0x20800a, 0x810e, 0x20810e, 0x8, 0x20000a, 0x10e, 0x20010e};
  for (int g = 0; g < 8; ++g)
    for (int m = 0; m < 12; ++m)
      EXPECT_EQ(SpanTable[6 + 12 * g + m].mask, bases[g] | modes[m]) << 6 + 12 * g + m;
}

TEST(SpanTable, FourteenRowsWhoseMasksDifferFromTheirNames) {
  // Rows 52 and 53 carry the Gouraudmono bit 0x100000 without naming it; the other twelve name it
  // and do not carry it. Selection goes by the mask, so a name is no guide to the request a row
  // answers.
  const struct {
    int row;
    const char* name;
    uint32_t mask;
  } rows[] = {
      {52, "Zi32Texture8FastPerspectiveVarTransparency1516C", 0x1030810e},
      {53, "Zi32Texture8FastPerspectiveVarTransparencyOpacity1516C", 0x1070810e},
      {61, "Texture1516LinearAddVarTransparencyGouraudmono1516C", 0x12000008},
      {62, "Texture1516LinearSrcSubDestVarTransparencyGouraudmono1516C", 0x14000008},
      {63, "Texture1516LinearDestSubSrcVarTransparencyGouraudmono1516C", 0x18000008},
      {73, "Texture1516FastPerspectiveAddVarTransparencyGouraudmono1516C", 0x1220000a},
      {74, "Texture1516FastPerspectiveSrcSubDestVarTransparencyGouraudmono1516C", 0x1420000a},
      {75, "Texture1516FastPerspectiveDestSubSrcVarTransparencyGouraudmono1516C", 0x1820000a},
      {85, "Zi32Texture1516LinearAddVarTransparencyGouraudmono1516C", 0x1200010e},
      {86, "Zi32Texture1516LinearSrcSubDestVarTransparencyGouraudmono1516C", 0x1400010e},
      {87, "Zi32Texture1516LinearDestSubSrcVarTransparencyGouraudmono1516C", 0x1800010e},
      {97, "Zi32Texture1516FastPerspectiveAddVarTransparencyGouraudmono1516C", 0x1220010e},
      {98, "Zi32Texture1516FastPerspectiveSrcSubDestVarTransparencyGouraudmono1516C", 0x1420010e},
      {99, "Zi32Texture1516FastPerspectiveDestSubSrcVarTransparencyGouraudmono1516C", 0x1820010e},
  };
  for (const auto& r : rows) {
    EXPECT_STREQ(SpanTable[r.row].name, r.name);
    EXPECT_EQ(SpanTable[r.row].mask, r.mask) << r.name;
  }
}

TEST(SpanTable, SpecialRowsAndNameSpellings) {
  // The spellings must stay as they are, since lookups compare the whole name. Zi32b15AsmMMX3
  // names both row 134 and row 413, so a lookup by name finds the first of them.
  const struct {
    int row;
    const char* name;
    uint32_t mask;
  } rows[] = {
      {0, "wireframe", 0x40000},
      {1, "Zi32b15C", 0x806},
      {2, "Zi32b32C", 0x106},
      {3, "Zi32FlatC", 0x107},
      {4, "FlatC", 0x1},
      {5, "ShadowFlatC", 0x10117},
      {109, "Texture32FastPerspectiveOpacityGouraudmono32C", 0x70400a},
      {134, "Zi32b15AsmMMX3", 0x806},
      {135, "Zi32b32AsmMMX3", 0x106},
      {146, "Zi32Texture8FastPerspectiveVarTransparencyOpacityGoudm156K6", 0x5070810e},
      {178, "Texture8FastPerspectiveVarTransparencyOpacityGourdmon5K63D", 0x5070800a},
      {198, "Zi32Texture16FastPerspectiveVarTransparencyOpacitGoudm156K6", 0x5070010e},
      {273, "ShadowFlatP!!!", 0x10117},
      {276, "ShadowFlatPII", 0x10117},
      {413, "Zi32b15AsmMMX3", 0x806},
      {517, "Texture16FastPerspectiveDestSubSrcTransparency1516MX", 0x4820000a},
  };
  for (const auto& r : rows) {
    EXPECT_STREQ(SpanTable[r.row].name, r.name) << r.row;
    EXPECT_EQ(SpanTable[r.row].mask, r.mask) << r.name;
  }
}

TEST(SpanTable, AdaptiveRowsFollowTheirLinearTwin) {
  for (int i = 0; i < kSpanTableSize; ++i) {
    const SpanVariant& row = SpanTable[i];
    if (!(row.mask & rsAdaptive)) continue;
    EXPECT_TRUE(i > 133) << i;
    EXPECT_EQ(TargetOf(row.format), kTarget1516) << i;
    EXPECT_TRUE(row.mask & rsFastPerspective) << i;
    // The twin lacks the adaptive and perspective bits and, without rsZi32, also rsInterpolateZ,
    // which was there for the perspective: row 517 with 0x4820000a expects 0x08000008 in row 516.
    uint32_t twin = row.mask & ~(rsAdaptive | rsFastPerspective);
    if (!(row.mask & rsZi32)) twin &= ~rsInterpolateZ;
    EXPECT_EQ(SpanTable[i - 1].mask, twin) << row.name;
    EXPECT_EQ(SpanTable[i - 1].format, row.format) << row.name;
  }
}

TEST(SpanTable, EveryRowButWireframeHasItsThreeRoutines) {
  // Wireframe has a triangle routine alone, so setup and span must not be called through row 0.
  EXPECT_NE(SpanTable[0].triangle, nullptr);
  EXPECT_EQ(SpanTable[0].setup, nullptr);
  EXPECT_EQ(SpanTable[0].span, nullptr);
  for (int i = 1; i < kSpanTableSize; ++i) {
    EXPECT_NE(SpanTable[i].triangle, nullptr) << i;
    EXPECT_NE(SpanTable[i].setup, nullptr) << i;
    EXPECT_NE(SpanTable[i].span, nullptr) << i;
    EXPECT_EQ(std::string(SpanTable[i].name).find(' '), std::string::npos) << i;
  }
}

TEST(SpanTable, StartRowPerProcessorByte) {
  SpanContext context;
  Rasterizer rasterizer(context);  // builds the index
  // The start is the first row whose processor byte equals the given one exactly: 8 starts at 276,
  // although 0x28 in row 274 contains that bit. A byte without rows of its own gets the table
  // size, one past the last row.
  const struct {
    uint32_t processor;
    int row;
  } cases[] = {{0, kSpanTableSize}, {1, 0},    {2, kSpanTableSize}, {4, 413}, {8, 276},
               {16, 134},           {32, 273}, {0x28, 274}};
  for (const auto& c : cases) EXPECT_EQ(Rasterizer::StartRow(c.processor), c.row) << c.processor;
}

}  // namespace
