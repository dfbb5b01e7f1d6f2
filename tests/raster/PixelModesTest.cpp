/*
 * Draws one pixel per table entry with a known source, target and set of shade factors, and
 * compares the 16-bit result exactly. The mode name is spliced into a row name, the row is looked
 * up in the span table and its span routine is called directly, so state selection plays no part.
 * The expected values pin down saturation, truncation and the separate handling of the channels in
 * both target layouts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "RasterFixture.h"
#include "image/Palette.h"

using namespace Vorngen;
using rastertest::CanaryImage;
using rastertest::Row;
using rastertest::Scene;

namespace {

// The twelve pixel modes of 15/16-bit targets, one pixel each, drawn by the palette-texture
// rows with every palette row holding the source colour.
TEST(PixelModes, EveryModeOnFiveSixFiveAndFiveFiveFive) {
  // The Var modes that add or subtract scale the source by factor / 16, so 16 is the source itself
  // and 32 doubles it, while VarTransparency mixes by factor / 32. In SrcSubDestVar the scaled
  // source saturates before the target is subtracted: green 63 at 32 clamps to 63, and less 20
  // gives 43. DestSubSrcVar drops the fraction after subtracting: red 31 less 15.5 gives 15, not
  // 16. Mixing 31 over 3 at factor 16 gives 17.
  const struct {
    const char* mode;
    int layout;
    uint32_t source, target;
    int factor[3];  // red, green and blue shade factors, 0 to 32
    uint32_t expected;
  } cases[] = {
      {"", kFormatR5G6B5, 0x1234, 0xFFFF, {0, 0, 0}, 0x1234},
      {"", kFormatR5G5B5, 0x8000, 0x0000, {0, 0, 0}, 0x8000},  // unblended: the entry whole
      {"Opacity", kFormatR5G6B5, 0x1234, 0xFFFF, {0, 0, 0}, 0x1234},
      {"Gouraudmono", kFormatR5G6B5, 0x1234, 0xFFFF, {0, 0, 0}, 0x1234},
      {"OpacityGouraudmono", kFormatR5G6B5, 0x1234, 0xFFFF, {0, 0, 0}, 0x1234},
      {"AddTransparency", kFormatR5G6B5, 0x8410, 0x8410, {0, 0, 0}, 0xFFFF},
      {"AddTransparency", kFormatR5G6B5, 0xF800, 0x0800, {0, 0, 0}, 0xF800},
      {"AddTransparency", kFormatR5G5B5, 0x8001, 0x8001, {0, 0, 0}, 0x0002},  // bit 15 cleared
      {"SrcSubDestTransparency", kFormatR5G6B5, 0x1234, 0x4321, {0, 0, 0}, 0x0013},
      {"DestSubSrcTransparency", kFormatR5G6B5, 0x1234, 0x4321, {0, 0, 0}, 0x3100},
      {"AddVarTransparency", kFormatR5G6B5, 0x8410, 0x0000, {16, 16, 16}, 0x8410},
      {"AddVarTransparency", kFormatR5G6B5, 0x8410, 0x0000, {32, 32, 32}, 0xFFFF},
      {"AddVarTransparency", kFormatR5G6B5, 0x001F, 0x0000, {1, 1, 1}, 0x0001},
      {"AddVarTransparency", kFormatR5G6B5, 0x0020, 0x0000, {1, 1, 1}, 0x0000},
      {"AddVarTransparency", kFormatR5G5B5, 0xFFFF, 0x0000, {16, 16, 16}, 0x7FFF},
      {"SrcSubDestVarTransparency", kFormatR5G6B5, 0x8410, 0x0000, {32, 32, 32}, 0xFFFF},
      {"SrcSubDestVarTransparency", kFormatR5G6B5, 0x8410, 0x8410, {16, 16, 16}, 0x0000},
      {"DestSubSrcVarTransparency", kFormatR5G6B5, 0x0841, 0xFFFF, {16, 16, 16}, 0xF7BE},
      {"DestSubSrcVarTransparency", kFormatR5G6B5, 0x8410, 0x4208, {32, 32, 32}, 0x0000},
      {"VarTransparencyGouraudmono", kFormatR5G5B5, 0x0000, 0xFFFF, {0, 0, 0}, 0x7FFF},
      {"VarTransparencyGouraudmono", kFormatR5G6B5, 0x1234, 0xFFFF, {32, 32, 32}, 0x1234},
      {"VarTransparencyGouraudmono", kFormatR5G6B5, 0x0000, 0x0020, {16, 16, 16}, 0x0000},
      {"VarTransparencyGouraudmono", kFormatR5G6B5, 0x0040, 0x0000, {16, 16, 16}, 0x0020},
      {"VarTransparencyOpacityGouraudmono", kFormatR5G6B5, 0xF800, 0x0000, {16, 16, 16}, 0x7800},
      // Each channel by its own factor.
      {"AddVarTransparency", kFormatR5G6B5, 0xFFFF, 0x0000, {8, 16, 24}, 0x7FFF},
      {"AddVarTransparency", kFormatR5G5B5, 0x7FFF, 0x0000, {8, 16, 24}, 0x3FFF},
      {"SrcSubDestVarTransparency", kFormatR5G6B5, 0xFFFF, 0x528A, {8, 32, 24}, 0x2D75},
      {"DestSubSrcVarTransparency", kFormatR5G6B5, 0xFFFF, 0xFFFF, {8, 16, 24}, 0x7800},
      {"VarTransparencyGouraudmono", kFormatR5G6B5, 0xFFFF, 0x0843, {32, 0, 16}, 0xF851},
      {"VarTransparencyGouraudmono", kFormatR5G5B5, 0x7FFF, 0x0443, {32, 0, 16}, 0x7C51},
      {"VarTransparencyOpacityGouraudmono", kFormatR5G6B5, 0xFFFF, 0x0843, {16, 32, 0}, 0x87E3},
  };
  for (const auto& c : cases) {
    const std::string row = std::string("Texture8Linear") + c.mode + "1516C";
    Scene s(2, 1, c.layout);
    CPalette palette(256, 35, CPixelFormat(c.layout));
    const uint16_t entry = static_cast<uint16_t>(c.source);
    // With one value in all 256 * 35 entries, neither the texel index nor the shade level of the
    // edge can alter the source colour.
    for (int i = 0; i < 256 * 35; ++i) std::memcpy(palette.pixels + 2 * i, &entry, 2);
    CanaryImage texture(1, 1, CPixelFormat(kFormatPalette8));
    s.r.SetTexture(&texture);
    s.r.SetPalette(&palette);
    s.r.SetColorKeyByte(1);
    // Steps of 1/32 are exact in a float, so the factor comes back unchanged when the shade colour
    // is cut to whole 32nds.
    auto component = [](int k) { return static_cast<float>(k) / 32; };
    s.r.SetShadeColor(
        C3DColor(component(c.factor[0]), component(c.factor[1]), component(c.factor[2]), 0));
    // The blending modes read the target, so it is filled before the span runs.
    s.target.Set(0, 0, c.target);
    RasterEdge e;
    e.fX = 1;
    e.fI = 20000;
    s.Span(Row(row).span, 0, 0, 1, e);
    EXPECT_EQ(s.target.Get(0, 0), c.expected)
        << row << " " << std::hex << c.source << " on " << c.target << " factors " << std::dec
        << c.factor[0] << " " << c.factor[1] << " " << c.factor[2];
  }
}

}  // namespace
