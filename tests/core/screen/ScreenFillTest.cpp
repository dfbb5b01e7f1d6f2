// Screen fill: the 16-bit table arithmetic in both layouts, the 16- and 32-bit passes in their
// plain, SSE2 and (16-bit) AVX2 forms, pitches larger than the width, and whole frames drawn over
// the back buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/screen/ScreenFill.h"
#include "core/screen/ScreenSettings.h"
#include "display/DisplayFixture.h"
#include "platform/CpuInfo.h"

namespace Vorngen {
namespace {

// Checks CScreenFill on two levels: the static passes run on plain byte arrays, and whole fills go
// through Create and Draw on a small back buffer that is read back pixel by pixel. The pass tests
// depend on shared state, since a 16-bit pass uses whichever tables BuildTables built last and the
// dispatching passes are steered by writing CpuFeatureFlags. The drawing tests paint a known
// frame, choose the game size or the hardware path by swapping the settings source, and compare
// the result with pixels worked out from five-bit amounts.
uint16_t Pixel565(int r, int g, int b) { return static_cast<uint16_t>(r << 11 | g << 5 | b); }
// Nothing is masked, so a channel above 31 would spill into its neighbour; bit 15 stays clear.
uint16_t Pixel555(int r, int g, int b) { return static_cast<uint16_t>(r << 10 | g << 5 | b); }

// The amounts are five-bit in both layouts. In R5G6B5, (30, 62, 29) plus 3, 4, 5 would be 33, 70,
// 34, since green counts double, and is held at 31, 63, 31.
TEST(ScreenFillPasses, SixteenBitTablesAddEachChannelWithSaturation) {
  struct Case {
    int layout;
    uint16_t pixel;
    int r5, g5, b5;
    uint16_t expected;
  };
  const Case cases[] = {
      {kFillLayout565, Pixel565(0, 0, 0), 3, 4, 5, Pixel565(3, 8, 5)},  // green gains twice
      {kFillLayout565, Pixel565(30, 62, 29), 3, 4, 5, Pixel565(31, 63, 31)},
      {kFillLayout565, Pixel565(10, 21, 17), 0, 0, 0, Pixel565(10, 21, 17)},
      {kFillLayout565, Pixel565(31, 63, 31), 31, 31, 31, Pixel565(31, 63, 31)},
      {kFillLayout565, Pixel565(1, 1, 1), 31, 0, 0, Pixel565(31, 1, 1)},
      {kFillLayout555, Pixel555(0, 0, 0), 3, 4, 5, Pixel555(3, 4, 5)},
      {kFillLayout555, Pixel555(29, 30, 31), 3, 4, 5, Pixel555(31, 31, 31)},
      {kFillLayout555, Pixel555(7, 19, 2), 0, 12, 0, Pixel555(7, 31, 2)},
  };
  for (const Case& c : cases) {
    // The tables hold one layout at a time, so they are rebuilt before the pass of every case.
    CScreenFill::BuildTables(c.layout);
    uint16_t p = c.pixel;
    CScreenFill::FillPass16(reinterpret_cast<uint8_t*>(&p), c.r5, c.g5, c.b5, 1, 1, 1);
    EXPECT_EQ(p, c.expected) << std::hex << c.pixel << " layout " << std::dec << c.layout;
  }
  // This relies on the case list ending with an R5G5B5 row; reordering the rows changes the layout
  // expected here.
  CScreenFill::BuildTables(24);  // other layouts build nothing
  EXPECT_EQ(CScreenFill::TablesLayout(), kFillLayout555);
}

// Amounts 31, 2, 1 add 248 to red, 16 to green and 8 to blue. In the second pixel blue goes from
// 10 to 18, while green (266) and red (348) stop at 255; the fourth bytes stay as they were.
TEST(ScreenFillPasses, ThirtyTwoBitPassAddsTheTopFiveBitsOfEachComponent) {
  // Bytes in memory order: blue, green, red, fourth.
  std::vector<uint8_t> pixels = {0, 0, 0, 0x80, 10, 250, 100, 0xFF};
  CScreenFill::FillPass32Plain(pixels.data(), 31, 2, 1, 2, 1, 2);
  EXPECT_EQ(pixels, (std::vector<uint8_t>{8, 16, 248, 0x80, 18, 255, 255, 0xFF}));
}

using Pass = void (*)(uint8_t*, int, int, int, uint32_t, uint32_t, int);

// The SSE2 form, and the AVX2 form (if any) where the processor runs it.
std::vector<std::pair<const char*, Pass>> FastForms(Pass sse2, Pass avx2) {
  std::vector<std::pair<const char*, Pass>> forms = {{"SSE2", sse2}};
  // The processor is asked directly, not through CpuFeatureFlags, because running AVX2 code where
  // it is unsupported would end the test program with an illegal instruction.
  if (avx2 && __builtin_cpu_supports("avx2")) forms.push_back({"AVX2", avx2});
  return forms;
}

// Random rows of odd and even widths in a wider pitch: every form gives the plain form's pixels
// and leaves the padding alone; with any feature word the pass gives them too.
TEST(ScreenFillPasses, EveryFormEqualsThePlainOneAndKeepsThePadding) {
  struct Kind {
    const char* name;
    // Layout 0 marks a kind that needs no tables.
    int bytes, layout;
    Pass plain, dispatch, sse2, avx2;
  };
  const Kind kinds[] = {
      {"32-bit", 4, 0, &CScreenFill::FillPass32Plain, &CScreenFill::FillPass32,
       &CScreenFill::FillPass32Sse2, nullptr},
      {"R5G6B5", 2, kFillLayout565, &CScreenFill::FillPass16Plain, &CScreenFill::FillPass16,
       &CScreenFill::FillPass16Sse2, &CScreenFill::FillPass16Avx2},
      {"R5G5B5", 2, kFillLayout555, &CScreenFill::FillPass16Plain, &CScreenFill::FillPass16,
       &CScreenFill::FillPass16Sse2, &CScreenFill::FillPass16Avx2},
  };
  // Saved because the loop below overwrites the global to steer the dispatching pass.
  const uint32_t detected = CpuFeatureFlags;
  // The fixed seed gives the same bytes and amounts on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (const Kind& k : kinds) {
    if (k.layout != 0) CScreenFill::BuildTables(k.layout);
    // A 16-byte register holds four 32-bit or eight 16-bit pixels: widths 1 to 3 never fill one, 8
    // and 64 divide evenly, and 17 and 37 leave a remainder.
    for (uint32_t width : {1u, 2u, 3u, 5u, 8u, 17u, 37u, 64u}) {
      const uint32_t height = 3;
      // Pitch counts pixels, not bytes: width 5 in a 16-bit format gives rows of 8 pixels, 16
      // bytes, the last 6 of them padding.
      const int pitch = static_cast<int>(width) + 3;
      std::vector<uint8_t> before(static_cast<size_t>(pitch) * height * k.bytes);
      for (uint8_t& b : before) b = static_cast<uint8_t>(rng());
      const int r5 = static_cast<int>(rng() % 32), g5 = static_cast<int>(rng() % 32),
                b5 = static_cast<int>(rng() % 32);
      std::vector<uint8_t> plain = before;
      k.plain(plain.data(), r5, g5, b5, width, height, pitch);
      // The padding is checked for the plain form alone; the other forms are compared with it over
      // the whole buffer, padding included.
      for (uint32_t y = 0; y < height; ++y) {
        for (size_t i = width * k.bytes; i < static_cast<size_t>(pitch) * k.bytes; ++i) {
          const size_t at = y * static_cast<size_t>(pitch) * k.bytes + i;
          EXPECT_EQ(plain[at], before[at]) << k.name << " padding of row " << y;
        }
      }
      for (const auto& [form, pass] : FastForms(k.sse2, k.avx2)) {
        // The passes add in place, so every run needs a fresh copy of the starting bytes.
        std::vector<uint8_t> simd = before;
        pass(simd.data(), r5, g5, b5, width, height, pitch);
        EXPECT_EQ(simd, plain) << k.name << " " << form << " " << width;
      }
      for (uint32_t features : {kCpuFpu, kCpuFpu | kCpuMmx | kCpuSse | kCpuSse2,
                                kCpuFpu | kCpuMmx | kCpuSse | kCpuSse2 | kCpuAvx2}) {
        // The forced feature word would otherwise send the pass into AVX2 code the processor
        // cannot run.
        if ((features & kCpuAvx2) && !__builtin_cpu_supports("avx2")) continue;
        CpuFeatureFlags = features;
        std::vector<uint8_t> chosen = before;
        k.dispatch(chosen.data(), r5, g5, b5, width, height, pitch);
        EXPECT_EQ(chosen, plain) << k.name << std::hex << " features " << features;
      }
      CpuFeatureFlags = detected;
    }
  }
}

class ScreenFillDraw : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    SelectDisplayDriver();
  }
  // The back buffer is a global that outlives the fixture object, so it is destroyed here, before
  // the base class shuts the display down.
  void TearDown() override {
    BackBufferSurface.Destroy();
    DisplayTest::TearDown();
  }
  void MakeBackBuffer(int formatId, uint32_t value) {
    BackBufferSurface.Initialize(8, 4, CPixelFormat(formatId), kSurfaceSystemMemory);
    // The lock lasts to the end of the function and covers the Put calls, which take none
    // themselves.
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockWrite);
    for (uint32_t y = 0; y < 4; ++y)
      for (uint32_t x = 0; x < 8; ++x) Put(x, y, value);
  }
  // Copies the low bytes of v, two for a 16-bit format; the caller must hold a write lock.
  void Put(uint32_t x, uint32_t y, uint32_t v) {
    std::memcpy(BackBufferSurface.Row(static_cast<int>(y)) + x * BackBufferSurface.BytesPerPixel(),
                &v, BackBufferSurface.BytesPerPixel());
  }
  uint32_t Get(uint32_t x, uint32_t y) {
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockRead);
    // Starts at zero so that the upper half of a 16-bit pixel compares equal to the expected
    // value.
    uint32_t v = 0;
    std::memcpy(&v,
                BackBufferSurface.Row(static_cast<int>(y)) + x * BackBufferSurface.BytesPerPixel(),
                BackBufferSurface.BytesPerPixel());
    return v;
  }
};

TEST_F(ScreenFillDraw, ColorIsAddedOverTheWholeFrame) {
  struct Case {
    int format;
    uint32_t frame, color, expected;
  };
  // Colour 0x00400810 has five-bit amounts 8, 1, 2. On 32 bits they add 0x40, 0x08, 0x10; on
  // R5G6B5 green gains 2, on R5G5B5 1.
  const Case cases[] = {
      {kFormatX8R8G8B8, 0xFF000000u, 0xFFFFFFFFu, 0xFFF8F8F8u},  // white gains 248 a channel
      {kFormatX8R8G8B8, 0x00102030u, 0x00000000u, 0x00102030u},  // black changes nothing
      {kFormatX8R8G8B8, 0x00102030u, 0xFF070707u, 0x00102030u},  // below 8 changes nothing
      {kFormatX8R8G8B8, 0x00102030u, 0x00400810u, 0x00502840u},
      {kFormatX8R8G8B8, 0x00102030u, 0xFF400810u, 0x00502840u},  // alpha takes no part
      {kFormatR5G6B5, Pixel565(1, 2, 3), 0x00400810u, Pixel565(9, 4, 5)},
      {kFormatR5G5B5, Pixel555(1, 2, 3), 0x00400810u, Pixel555(9, 3, 5)},
  };
  for (const Case& c : cases) {
    MakeBackBuffer(c.format, c.frame);
    CScreenFill fill;
    ASSERT_TRUE(fill.Create(CColor(c.color)));
    EXPECT_NE(fill.WorkSurface().pitch, 0);
    fill.Draw();
    EXPECT_EQ(Get(0, 0), c.expected) << std::hex << c.color << " on " << c.frame;
    // The last pixel of the 8 by 4 frame shows that the pass reached the far corner.
    EXPECT_EQ(Get(7, 3), c.expected);
  }
}

// A game of twice the back buffer's size: its work surface differs from the back buffer, so the
// frame goes out to it and back, stretched up and down again to the same pixels; the pass covers
// the back buffer's width and height of the work surface, which holds its top-left quarter.
ScreenSettings DoubleSizeSettings() {
  ScreenSettings s;
  s.gameWidth = 16;
  s.gameHeight = 8;
  // Read at the time of the call, so it follows the format the test is currently looping over.
  s.screenFormat = BackBufferSurface.format;
  return s;
}

TEST_F(ScreenFillDraw, PixelsGainTheColorOnTheBackBufferOrThroughTheWorkSurface) {
  for (bool doubleSize : {false, true})
    for (int format : {kFormatR5G6B5, kFormatX8R8G8B8}) {
      MakeBackBuffer(format, 0);
      const bool g6 = format == kFormatR5G6B5;
      // The six-bit green takes the gain twice. The largest values, 9, 13 and 12 with a gain of 2,
      // stay below saturation, so plain sums are enough.
      auto frame = [&](uint32_t x, uint32_t y, int gain) {
        const int r = static_cast<int>(x) + gain, g = static_cast<int>(y) * 3 + gain,
                  b = static_cast<int>(x + y) + gain;
        return g6 ? Pixel565(r, g + gain, b) : static_cast<uint32_t>(r << 19 | g << 11 | b << 3);
      };
      {
        CImageLockScope lock;
        lock.Add(BackBufferSurface, CImage::kLockWrite);
        for (uint32_t y = 0; y < 4; ++y)
          for (uint32_t x = 0; x < 8; ++x) Put(x, y, frame(x, y, 0));
      }
      // Installed before Create and kept until Draw is done, so both work with the same game size.
      ScreenSettingsSource previous =
          SetScreenSettingsSource(doubleSize ? &DoubleSizeSettings : nullptr);
      CScreenFill fill;
      ASSERT_TRUE(fill.Create(CColor(0x00101010u)));  // 2 on every five-bit scale
      fill.Draw();
      SetScreenSettingsSource(previous);
      for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x)
          EXPECT_EQ(Get(x, y), frame(x, y, !doubleSize || (x < 4 && y < 2) ? 2 : 0))
              << x << "," << y << " double " << doubleSize;
    }
}

TEST_F(ScreenFillDraw, WorkSurfaceComesBackAfterARelease) {
  MakeBackBuffer(kFormatX8R8G8B8, 0);
  CScreenFill fill;
  ASSERT_TRUE(fill.Create(CColor(0x00080000u)));
  fill.Release();
  EXPECT_EQ(fill.WorkSurface().pitch, 0);
  // Changing to blue after the release shows that Draw uses the new colour: 8 is added to blue and
  // nothing remains of the earlier red.
  fill.SetColor(CColor(0x00000008u));
  fill.Draw();
  EXPECT_NE(fill.WorkSurface().pitch, 0);
  EXPECT_EQ(Get(3, 2), 0x00000008u);
}

ScreenSettings HardwareSettings() {
  ScreenSettings s;
  s.gameWidth = 8;
  s.gameHeight = 4;
  s.screenFormat = CPixelFormat(kFormatX8R8G8B8);
  s.hardware = true;
  return s;
}

TEST_F(ScreenFillDraw, HardwarePathKeepsNoWorkSurface) {
  MakeBackBuffer(kFormatX8R8G8B8, 0x00101010u);
  CScreenFill fill;
  ASSERT_TRUE(fill.Create(CColor(0x00800000u)));
  // Without a surface from the software path first, the zero pitch expected below would not show
  // that the second Create lets it go.
  ASSERT_NE(fill.WorkSurface().pitch, 0);
  ScreenSettingsSource previous = SetScreenSettingsSource(&HardwareSettings);
  EXPECT_TRUE(fill.Create(CColor(0x00800000u)));
  EXPECT_EQ(fill.WorkSurface().pitch, 0);
  SetScreenSettingsSource(previous);
}

}  // namespace
}  // namespace Vorngen
