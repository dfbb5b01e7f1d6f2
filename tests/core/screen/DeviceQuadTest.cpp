// The screen fill and the shaded rectangles drawn through the OpenGL device (offscreen llvmpipe)
// match the software path on 16- and 32-bit back buffers: per channel, mean difference at most
// 0.5 levels and no pixel off by more than 8 levels (both pictures are written when not). The
// device shades by the colour's own alpha where the software halves: with alpha 0x78 it keeps
// 135/255 of the picture, not half, and the tolerance is a mean of 3 levels and 10% of the
// pixels off by more than 8.
#include <gtest/gtest.h>

#include <vector>

#include "core/screen/ScreenFill.h"
#include "core/screen/ScreenSettings.h"
#include "display/DisplayFixture.h"
#include "engine/Core.h"
#include "support/GlTest.h"
#include "support/SurfacePicture.h"

namespace Vorngen {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr double kMaxMean = 0.5;
constexpr double kMaxShare = 0.0;
constexpr double kAlphaShadeMaxMean = 3.0;
constexpr double kAlphaShadeMaxShare = 0.10;

bool g_hardware = false;
int g_bits = 32;

ScreenSettings Settings() {
  ScreenSettings s;
  s.gameWidth = kWidth;
  s.gameHeight = kHeight;
  s.screenFormat = CPixelFormat(g_bits == 16 ? kFormatR5G6B5 : kFormatX8R8G8B8);
  s.hardware = g_hardware;
  return s;
}

class DeviceQuads : public displaytest::DisplayTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    g_bits = GetParam();
    display->SetDesktopBitsPerPixel(g_bits);
    std::string why;
    if (!OpenDeviceWindow(kWidth, kHeight, why))
      GTEST_SKIP() << "no offscreen OpenGL 3.3 context: " << why;
    ASSERT_EQ(static_cast<int>(BackBufferSurface.format.bitsPerPixel), g_bits);
    previous = SetScreenSettingsSource(&Settings);
    Restore(testsupport::GradientPicture(kWidth, kHeight, 7));
  }
  void TearDown() override {
    SetScreenSettingsSource(previous);
    g_hardware = false;
    DisplayTest::TearDown();
  }

  std::vector<uint32_t> Picture() {
    return testsupport::ReadPicture(BackBufferSurface, kWidth, kHeight);
  }
  void Restore(const std::vector<uint32_t>& picture) {
    testsupport::WritePicture(BackBufferSurface, picture, kWidth);
  }
  // The picture drawn by draw on the software path, then on the device, from the same start.
  template <typename Draw>
  void Compare(const std::string& name, Draw draw, double maxMean = kMaxMean,
               double maxShare = kMaxShare) {
    const std::vector<uint32_t> start = Picture();
    g_hardware = false;
    draw();
    const std::vector<uint32_t> software = Picture();
    ASSERT_NE(software, start) << name << ": the software path drew nothing";
    Restore(start);
    g_hardware = true;
    draw();
    const std::vector<uint32_t> device = Picture();
    g_hardware = false;
    EXPECT_EQ(testsupport::MatchPictures(name + "-" + std::to_string(g_bits), device, software,
                                         kWidth, kHeight, maxMean, maxShare),
              "");
  }

  ScreenSettingsSource previous = nullptr;
};

TEST_P(DeviceQuads, ScreenFillMatchesTheSoftwarePass) {
  // Components with their low three bits clear: the software pass adds those bits only.
  for (uint32_t color : {0x00402818u, 0xFF8010F8u}) {
    Compare("fill-" + std::to_string(color), [&] {
      CScreenFill fill;
      fill.Create(CColor(color));
      fill.Draw();
    });
  }
}

TEST_P(DeviceQuads, ShadedRectanglesMatchTheSoftwareShade) {
  // The HUD's and the message box's colours; a rectangle inside and one across the edges.
  struct Case {
    CIntRect rect;
    uint32_t color;
  };
  const Case cases[] = {{CIntRect(10, 6, 70, 40), 0x80000000u},
                        {CIntRect(-5, -5, kWidth + 5, kHeight / 2), 0x78000000u}};
  for (const Case& c : cases) {
    const bool half = (c.color >> 24) == 0x80;
    Compare(
        "shade-" + std::to_string(c.color),
        [&] { CCore::ShadeRect(BackBufferSurface, c.rect, c.color); },
        half ? kMaxMean : kAlphaShadeMaxMean, half ? kMaxShare : kAlphaShadeMaxShare);
  }
}

INSTANTIATE_TEST_SUITE_P(ScreenBits, DeviceQuads, ::testing::Values(16, 32));

}  // namespace
}  // namespace Vorngen
