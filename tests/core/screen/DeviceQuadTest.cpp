// The screen fill and the shaded rectangles drawn through the OpenGL device (offscreen llvmpipe)
// match the software path on 16- and 32-bit back buffers: per channel, mean difference at most
// 0.5 levels and no pixel off by more than 8 levels (both pictures are written when not). The
// device shades by the colour's own alpha where the software halves: with alpha 0x78 it keeps
// 135/255 of the picture, not half, and the tolerance is a mean of 3 levels and 10% of the
// pixels off by more than 8.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/Core.h"
#include "core/screen/ScreenFill.h"
#include "core/screen/ScreenSettings.h"
#include "display/DisplayFixture.h"
#include "support/GlTest.h"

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
    // A picture with every level of each channel somewhere.
    std::mt19937 random(7);
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockWrite);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t rgb =
            (x * 255 / (kWidth - 1)) << 16 | (y * 255 / (kHeight - 1)) << 8 | (random() & 0xFF);
        PutPixel(x, y, rgb);
      }
  }
  void TearDown() override {
    SetScreenSettingsSource(previous);
    g_hardware = false;
    DisplayTest::TearDown();
  }

  void PutPixel(int x, int y, uint32_t rgb) {
    uint8_t* at = BackBufferSurface.Row(y) + x * BackBufferSurface.BytesPerPixel();
    if (g_bits == 32) {
      std::memcpy(at, &rgb, 4);
    } else {
      const uint16_t p = static_cast<uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) |
                                               ((rgb >> 3) & 0x001F));
      std::memcpy(at, &p, 2);
    }
  }
  // The back buffer as 0x00RRGGBB (16-bit pixels widened by bit replication).
  std::vector<uint32_t> Picture() {
    std::vector<uint32_t> out;
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockRead);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* at = BackBufferSurface.Row(y) + x * BackBufferSurface.BytesPerPixel();
        uint32_t v = 0;
        if (g_bits == 32) {
          std::memcpy(&v, at, 4);
          v &= 0xFFFFFF;
        } else {
          uint16_t p;
          std::memcpy(&p, at, 2);
          const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
          v = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
        }
        out.push_back(v);
      }
    return out;
  }
  void Restore(const std::vector<uint32_t>& picture) {
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockWrite);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) PutPixel(x, y, picture[y * kWidth + x]);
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
  for (uint32_t colour : {0x00402818u, 0xFF8010F8u}) {
    Compare("fill-" + std::to_string(colour), [&] {
      CScreenFill fill;
      fill.Create(CColor(colour));
      fill.Draw();
    });
  }
}

TEST_P(DeviceQuads, ShadedRectanglesMatchTheSoftwareShade) {
  // The HUD's and the message box's colours; a rectangle inside and one across the edges.
  struct Case {
    CIntRect rect;
    uint32_t colour;
  };
  const Case cases[] = {{CIntRect(10, 6, 70, 40), 0x80000000u},
                        {CIntRect(-5, -5, kWidth + 5, kHeight / 2), 0x78000000u}};
  for (const Case& c : cases) {
    const bool half = (c.colour >> 24) == 0x80;
    Compare(
        "shade-" + std::to_string(c.colour),
        [&] { CCore::ShadeRect(BackBufferSurface, c.rect, c.colour); },
        half ? kMaxMean : kAlphaShadeMaxMean, half ? kMaxShare : kAlphaShadeMaxShare);
  }
}

INSTANTIATE_TEST_SUITE_P(ScreenBits, DeviceQuads, ::testing::Values(16, 32));

}  // namespace
}  // namespace Vorngen
