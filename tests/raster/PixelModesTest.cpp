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
  const struct {
    const char* mode;
    int layout;
    uint32_t source, target;
    int factor;
    uint32_t expected;
  } cases[] = {
      {"", kFormatR5G6B5, 0x1234, 0xFFFF, 0, 0x1234},
      {"", kFormatR5G5B5, 0x8000, 0x0000, 0, 0x8000},  // unblended: the entry whole
      {"Opacity", kFormatR5G6B5, 0x1234, 0xFFFF, 0, 0x1234},
      {"Gouraudmono", kFormatR5G6B5, 0x1234, 0xFFFF, 0, 0x1234},
      {"OpacityGouraudmono", kFormatR5G6B5, 0x1234, 0xFFFF, 0, 0x1234},
      {"AddTransparency", kFormatR5G6B5, 0x8410, 0x8410, 0, 0xFFFF},
      {"AddTransparency", kFormatR5G6B5, 0xF800, 0x0800, 0, 0xF800},
      {"AddTransparency", kFormatR5G5B5, 0x8001, 0x8001, 0, 0x0002},  // bit 15 cleared
      {"SrcSubDestTransparency", kFormatR5G6B5, 0x1234, 0x4321, 0, 0x0013},
      {"DestSubSrcTransparency", kFormatR5G6B5, 0x1234, 0x4321, 0, 0x3100},
      {"AddVarTransparency", kFormatR5G6B5, 0x8410, 0x0000, 16, 0x8410},
      {"AddVarTransparency", kFormatR5G6B5, 0x8410, 0x0000, 32, 0xFFFF},
      {"AddVarTransparency", kFormatR5G6B5, 0x001F, 0x0000, 1, 0x0001},
      {"AddVarTransparency", kFormatR5G6B5, 0x0020, 0x0000, 1, 0x0000},
      {"AddVarTransparency", kFormatR5G5B5, 0xFFFF, 0x0000, 16, 0x7FFF},
      {"SrcSubDestVarTransparency", kFormatR5G6B5, 0x8410, 0x0000, 32, 0xFFFF},
      {"SrcSubDestVarTransparency", kFormatR5G6B5, 0x8410, 0x8410, 16, 0x0000},
      {"DestSubSrcVarTransparency", kFormatR5G6B5, 0x0841, 0xFFFF, 16, 0xF7BE},
      {"DestSubSrcVarTransparency", kFormatR5G6B5, 0x8410, 0x4208, 32, 0x0000},
      {"VarTransparencyGouraudmono", kFormatR5G5B5, 0x0000, 0xFFFF, 0, 0x7FFF},
      {"VarTransparencyGouraudmono", kFormatR5G6B5, 0x1234, 0xFFFF, 32, 0x1234},
      {"VarTransparencyGouraudmono", kFormatR5G6B5, 0x0000, 0x0020, 16, 0x0000},
      {"VarTransparencyGouraudmono", kFormatR5G6B5, 0x0040, 0x0000, 16, 0x0020},
      {"VarTransparencyOpacityGouraudmono", kFormatR5G6B5, 0xF800, 0x0000, 16, 0x7800},
  };
  for (const auto& c : cases) {
    const std::string row = std::string("Texture8Linear") + c.mode + "1516C";
    Scene s(2, 1, c.layout);
    CPalette palette(256, 35, CPixelFormat(c.layout));
    const uint16_t entry = static_cast<uint16_t>(c.source);
    for (int i = 0; i < 256 * 35; ++i) std::memcpy(palette.pixels + 2 * i, &entry, 2);
    CanaryImage texture(1, 1, CPixelFormat(kFormatPalette8));
    s.r.SetTexture(&texture);
    s.r.SetPalette(&palette);
    s.r.SetColorKeyByte(1);
    const float f = static_cast<float>(c.factor) / 32;
    s.r.SetShadeColor(C3DColor(f, f, f, 0));
    s.target.Set(0, 0, c.target);
    RasterEdge e;
    e.fX = 1;
    e.fI = 20000;
    s.Span(Row(row).span, 0, 0, 1, e);
    EXPECT_EQ(s.target.Get(0, 0), c.expected) << row << " " << std::hex << c.source << " on "
                                              << c.target << " factor " << std::dec << c.factor;
  }
}

}  // namespace
