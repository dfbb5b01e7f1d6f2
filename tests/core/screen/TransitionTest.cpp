// Screen transitions: progress and blend factors, finishing rules, holding, the three kinds'
// pictures, the fader's notification, surfaces with a pitch larger than their width, and the
// release and refresh of the screen copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/screen/CrossFade.h"
#include "core/screen/Fader.h"
#include "core/screen/ScreenCrossFade.h"
#include "core/screen/ScreenSettings.h"
#include "display/DisplayFixture.h"
#include "image/FrameKernels.h"
#include "image/MipImage.h"

namespace Vorngen {
namespace {

TEST(TransitionFactors, ProgressMapsToTheirBlendFactors) {
  struct Case {
    float progress;
    int fade, snapshot;
  };
  const Case cases[] = {{0.0f, 255, 0}, {0.004f, 254, 1}, {0.5f, 128, 127}, {0.999f, 1, 254},
                        {1.0f, 0, 255}, {2.0f, 0, 255},   {-0.5f, 0, 255},  {NAN, 0, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(CCrossFade::FadeFactor(c.progress), c.fade) << c.progress;
    EXPECT_EQ(CScreenCrossFade::SnapshotFactor(c.progress), c.snapshot) << c.progress;
  }
  for (auto [progress, finishing] : {std::pair{0.0f, false},
                                     {1.0f, false},
                                     {1.0001f, true},
                                     {-0.001f, true},
                                     {NAN, true},
                                     {INFINITY, true}}) {
    EXPECT_EQ(CCrossFade::IsFinishing(progress), finishing) << progress;
  }
}

// Surfaces of n x 1 pixels, the back buffer included.
class TransitionTest : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    SelectDisplayDriver();
    UseFormat(kFormatX8R8G8B8);
  }
  void TearDown() override {
    BackBufferSurface.Destroy();
    CFader::SetNotifier(nullptr);
    DisplayTest::TearDown();
  }
  void UseFormat(int id) {
    BackBufferSurface.Initialize(4, 2, CPixelFormat(id), kSurfaceSystemMemory);
  }
  void Paint(uint32_t value) {
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockWrite);
    for (uint32_t y = 0; y < BackBufferSurface.height; ++y)
      for (uint32_t x = 0; x < BackBufferSurface.width; ++x)
        std::memcpy(
            BackBufferSurface.Row(static_cast<int>(y)) + x * BackBufferSurface.BytesPerPixel(),
            &value, BackBufferSurface.BytesPerPixel());
  }
  uint32_t Shown() {
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockRead);
    uint32_t v = 0;
    std::memcpy(&v, BackBufferSurface.Row(1) + 3 * BackBufferSurface.BytesPerPixel(),
                BackBufferSurface.BytesPerPixel());
    return v;
  }
  // One frame as the core runs it: the scene draws `live`, then the transition steps.
  bool Frame(CTransition& t, int32_t time, uint32_t live) {
    Paint(live);
    t.Update(time);
    return t.Draw();
  }
};

TEST_F(TransitionTest, CrossFadeRunsFromTheOldScreenToTheLiveFrame) {
  const int32_t duration[] = {100};
  CCrossFade fade;
  EXPECT_TRUE(fade.IsFinished());
  EXPECT_EQ(fade.GetDuration(), 1000);
  fade.SetParams(duration, 1);
  Paint(0x00FFFFFFu);
  fade.Start();
  EXPECT_FALSE(fade.IsRunning());
  EXPECT_FALSE(fade.IsFinished());

  // Frame by frame: time, whether it finishes, progress, and the picture shown.
  struct Step {
    int32_t time;
    bool finishing;
    float progress;
    uint32_t shown;
  };
  const Step steps[] = {
      {5000, false, 0.0f, 0x00FEFEFEu},  // factor 255: the live frame weighs 1/256
      {5050, false, 0.5f, 0x007F7F7Fu},  // factor 128
      {5100, false, 1.0f, 0x00000000u},  // exactly 1.0: drawn as the final picture
      {5101, true, 1.0f, 0x00000000u},   // finishes, drawn the same way
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Frame(fade, s.time, 0x00000000u), s.finishing) << s.time;
    EXPECT_FLOAT_EQ(fade.GetProgress(), s.progress) << s.time;
    EXPECT_EQ(Shown(), s.shown) << s.time;
  }
  EXPECT_TRUE(fade.IsFinished());
  EXPECT_EQ(fade.OldScreen().pitch, 0);  // released by the finishing frame
  fade.Refresh();
  EXPECT_NE(fade.OldScreen().pitch, 0);
  EXPECT_NE(fade.Target().pitch, 0);
}

TEST_F(TransitionTest, ZeroDurationAndEarlyTimesFinishAtOnce) {
  for (int32_t duration : {0, 100}) {
    CCrossFade fade;
    fade.SetParams(&duration, 1);
    Paint(0x00FFFFFFu);
    fade.Start();
    fade.Update(1000);
    if (duration != 0) fade.Update(900);  // earlier than the start: negative progress
    Paint(0x00203040u);
    EXPECT_TRUE(fade.Draw()) << duration;
    EXPECT_FLOAT_EQ(fade.GetProgress(), 1.0f);
    EXPECT_EQ(Shown(), 0x00203040u) << duration;
  }
}

TEST_F(TransitionTest, HeldTransitionNeitherBlendsNorFinishes) {
  const int32_t duration[] = {100};
  CCrossFade fade;
  fade.SetParams(duration, 1);
  Paint(0x00FFFFFFu);
  fade.Start();
  fade.Update(0);
  fade.SetState(false);
  EXPECT_FALSE(Frame(fade, 500, 0x00102030u));
  EXPECT_EQ(fade.GetProgress(), 0.0f);
  EXPECT_EQ(Shown(), 0x00102030u);  // the live frame is left as drawn
  // Resumed, the progress counts from the first start: a long hold ends at the next frame.
  fade.SetState(true);
  EXPECT_TRUE(Frame(fade, 600, 0x00102030u));
}

TEST_F(TransitionTest, CrossFadeStartKeepsTheProgressUntilTheFirstUpdate) {
  const int32_t duration[] = {100};
  CCrossFade fade;
  fade.SetParams(duration, 1);
  fade.Start();
  fade.Update(0);
  fade.Update(50);
  fade.Start();
  EXPECT_FLOAT_EQ(fade.GetProgress(), 0.5f);
  EXPECT_EQ(fade.GetStartTime(), -1);
  fade.Update(70);
  EXPECT_EQ(fade.GetProgress(), 0.0f);

  CScreenCrossFade screen;
  screen.SetParams(duration, 1);
  screen.Start();
  screen.Update(0);
  screen.Update(50);
  screen.Start();
  EXPECT_EQ(screen.GetProgress(), 0.0f);
}

TEST_F(TransitionTest, ScreenCrossFadeBlendsTheUntouchedOldScreenIntoOneSnapshot) {
  const int32_t duration[] = {100};
  CScreenCrossFade fade;
  fade.SetParams(duration, 1);
  Paint(0x00000000u);
  fade.Start();
  EXPECT_EQ(fade.GetCaptureCount(), 0);
  // The first running frame is the only new picture used; later ones are ignored.
  EXPECT_FALSE(Frame(fade, 0, 0x00FFFFFFu));
  EXPECT_EQ(fade.GetCaptureCount(), 1);
  EXPECT_EQ(Shown(), 0x00000000u);  // factor 0: the old screen unchanged
  EXPECT_FALSE(Frame(fade, 50, 0x00123456u));
  EXPECT_EQ(Shown(), 0x007E7E7Eu);  // factor 127 of white
  EXPECT_FALSE(Frame(fade, 50, 0x00123456u));
  EXPECT_EQ(Shown(), 0x007E7E7Eu);  // the same frame again: blended from the old screen
  EXPECT_FALSE(Frame(fade, 100, 0x00123456u));
  EXPECT_EQ(Shown(), 0x00FEFEFEu);  // factor 255: the snapshot weighs 255/256
  EXPECT_TRUE(Frame(fade, 101, 0x00123456u));
  EXPECT_EQ(fade.OldScreen().pitch, 0);
  fade.Refresh();
  EXPECT_NE(fade.OldScreen().pitch, 0);
}

TEST_F(TransitionTest, FaderDarkensToBlackAndTellsItsScript) {
  static std::vector<std::string> told;
  told.clear();
  CFader::SetNotifier([](int handle, const char* name, const char* event, void* user, int value) {
    told.push_back(std::to_string(handle) + " " + name + " " + event + " " +
                   (user == nullptr ? "null" : "data") + " " + std::to_string(value));
  });
  const int32_t params[] = {700, 12};
  CFader fader;
  fader.SetParams(params, 2);
  EXPECT_EQ(fader.GetScriptHandle(), 12);
  Paint(0x00FFFFFFu);
  fader.Start();
  EXPECT_FALSE(Frame(fader, 0, 0x00FFFFFFu));
  EXPECT_EQ(Shown(), 0x00FEFEFEu);
  EXPECT_FALSE(Frame(fader, 350, 0x00FFFFFFu));
  EXPECT_EQ(Shown(), 0x007F7F7Fu);
  EXPECT_TRUE(told.empty());
  EXPECT_FALSE(Frame(fader, 700, 0x00FFFFFFu));  // exactly 1.0
  EXPECT_EQ(Shown(), 0x00000000u);
  EXPECT_TRUE(Frame(fader, 710, 0x00FFFFFFu));
  EXPECT_EQ(Shown(), 0x00000000u);
  EXPECT_EQ(told, (std::vector<std::string>{"12 Fader Black null 0", "12 Fader Black null 0"}));
  EXPECT_NE(fader.OldScreen().pitch, 0);  // the fader keeps its surfaces

  // A block with the duration alone, or with -1, tells nobody.
  for (size_t count : {size_t{1}, size_t{2}}) {
    const int32_t block[] = {700, -1};
    told.clear();
    CFader quiet;
    quiet.SetParams(block, count);
    EXPECT_EQ(quiet.GetDuration(), 700);
    EXPECT_EQ(quiet.GetScriptHandle(), CFader::kNoScript);
    quiet.Start();
    quiet.Update(0);
    quiet.Update(800);
    EXPECT_TRUE(quiet.Draw());
    EXPECT_TRUE(told.empty());
  }
}

TEST_F(TransitionTest, SixteenBitScreensBlendWithTheirKernel) {
  struct Case {
    int format;
    uint32_t white, expectedHalf;
  };
  // Half way (factor 128) from white to black: 5-bit channels give 15, R5G6B5 green 6-bit 30.
  const Case cases[] = {{kFormatR5G6B5, 0xFFFF, 15u << 11 | 30u << 5 | 15u},
                        {kFormatR5G5B5, 0x7FFF, 15u << 10 | 15u << 5 | 15u}};
  for (const Case& c : cases) {
    UseFormat(c.format);
    const int32_t duration[] = {100};
    CCrossFade fade;
    fade.SetParams(duration, 1);
    Paint(c.white);
    fade.Start();
    Frame(fade, 0, 0);
    Frame(fade, 50, 0);
    EXPECT_EQ(Shown(), c.expectedHalf) << c.format;
  }
}

TEST_F(TransitionTest, FormatsWithoutKernelShowTheirCopiesUnblended) {
  UseFormat(kFormatR8G8B8);  // 24-bit: green mask width 8, but not the 32-bit pixels
  const int32_t duration[] = {100};
  CCrossFade fade;
  fade.SetParams(duration, 1);
  Paint(0xFFFFFF);
  fade.Start();
  Frame(fade, 0, 0x102030);
  EXPECT_EQ(Shown(), 0x102030u);  // the live frame

  CScreenCrossFade screen;
  screen.SetParams(duration, 1);
  Paint(0xFFFFFF);
  screen.Start();
  Frame(screen, 0, 0x102030);
  Frame(screen, 90, 0x102030);
  EXPECT_EQ(Shown(), 0xFFFFFFu);  // the old screen for the whole duration
}

// Random frames on a back buffer of odd width, blended straight into it: each frame must be
// what the blend of the screen copies gives (the plain kernel row by row, the odd last pixel
// left as the copy that is blended into has it).
TEST_F(TransitionTest, FramesBlendedIntoTheBackBufferMatchTheBlendOfTheCopies) {
  const uint32_t width = 7, height = 3;
  std::mt19937 rng(11);
  auto picture = [&](uint32_t bytes) {
    std::vector<uint8_t> p(width * height * bytes);
    for (uint8_t& b : p) b = static_cast<uint8_t>(rng());
    return p;
  };
  auto paint = [&](const std::vector<uint8_t>& p) {
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockWrite);
    const uint32_t row = width * BackBufferSurface.BytesPerPixel();
    for (uint32_t y = 0; y < height; ++y)
      std::memcpy(BackBufferSurface.Row(static_cast<int>(y)), p.data() + y * row, row);
  };
  auto shown = [&] {
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockRead);
    const uint32_t row = width * BackBufferSurface.BytesPerPixel();
    std::vector<uint8_t> p(height * row);
    for (uint32_t y = 0; y < height; ++y)
      std::memcpy(p.data() + y * row, BackBufferSurface.Row(static_cast<int>(y)), row);
    return p;
  };
  // `into` blended towards `from` by the factor, row by row.
  auto blend = [&](std::vector<uint8_t> into, const std::vector<uint8_t>& from, int bits, int green,
                   int factor) {
    const FrameKernels& k = PlainFrameKernels();
    const uint32_t row = width * bits / 8;
    for (uint32_t y = 0; y < height; ++y) {
      uint8_t* d = into.data() + y * row;
      const uint8_t* s = from.data() + y * row;
      const int w = static_cast<int>(width);
      if (bits == 32) {
        k.blendRows32(reinterpret_cast<const uint32_t*>(s), reinterpret_cast<uint32_t*>(d), factor,
                      w, 1, w);
      } else {
        (green == 6 ? k.blendRows565 : k.blendRows555)(
            reinterpret_cast<const uint16_t*>(s), reinterpret_cast<uint16_t*>(d), factor, w, 1, w);
      }
    }
    return into;
  };
  for (auto [id, green] : {std::pair{kFormatX8R8G8B8, 8}, {kFormatR5G6B5, 6}, {kFormatR5G5B5, 5}}) {
    BackBufferSurface.Initialize(width, height, CPixelFormat(id), kSurfaceSystemMemory);
    const uint32_t bytes = BackBufferSurface.BytesPerPixel();
    const int bits = static_cast<int>(8 * bytes);
    const int32_t duration[] = {100};
    const auto old = picture(bytes), live = picture(bytes), later = picture(bytes);
    const std::vector<uint8_t> black(old.size(), 0);

    // The old screen, then the live frame drawn at the time given.
    auto frameAt = [&](CTransition& transition, int32_t time) {
      transition.SetParams(duration, 1);
      paint(old);
      transition.Start();
      paint(live);
      transition.Update(0);
      transition.Update(time);
      transition.Draw();
      return shown();
    };
    CCrossFade fade;
    EXPECT_EQ(frameAt(fade, 30), blend(live, old, bits, green, CCrossFade::FadeFactor(0.3f))) << id;
    CFader fader;
    EXPECT_EQ(frameAt(fader, 60), blend(black, old, bits, green, CCrossFade::FadeFactor(0.6f)))
        << id;

    CScreenCrossFade screen;
    screen.SetParams(duration, 1);
    paint(old);
    screen.Start();
    for (int32_t time : {0, 40, 70}) {
      paint(time == 0 ? live : later);  // only the first running frame is taken
      screen.Update(time);
      screen.Draw();
      const float progress = static_cast<float>(time) / 100.0f;
      EXPECT_EQ(shown(), blend(old, live, bits, green, CScreenCrossFade::SnapshotFactor(progress)))
          << id << " at " << time;
    }
  }
}

TEST_F(TransitionTest, CopiesOfAnotherSizeStillGoThroughTheBackBuffer) {
  static ScreenSettings settings;
  settings.gameWidth = 8;
  settings.gameHeight = 4;
  settings.screenFormat = CPixelFormat(kFormatX8R8G8B8);
  ScreenSettingsSource previous = SetScreenSettingsSource([] { return settings; });
  const int32_t duration[] = {100};
  CCrossFade fade;
  fade.SetParams(duration, 1);
  CScreenCrossFade screen;
  screen.SetParams(duration, 1);
  ASSERT_EQ(fade.OldScreen().width, 8u);
  Paint(0x00FFFFFFu);
  fade.Start();
  screen.Start();
  EXPECT_FALSE(Frame(fade, 0, 0));
  EXPECT_FALSE(Frame(fade, 50, 0));
  EXPECT_EQ(Shown(), 0x007F7F7Fu);
  EXPECT_FALSE(Frame(screen, 0, 0));
  EXPECT_FALSE(Frame(screen, 50, 0));
  EXPECT_EQ(Shown(), 0x00808080u);  // factor 127 of black over white
  SetScreenSettingsSource(previous);
}

TEST(TransitionBlend, SurfacesWiderInPitchBlendLikePackedOnes) {
  std::mt19937 rng(3);
  for (int id : {kFormatX8R8G8B8, kFormatR5G6B5, kFormatR5G5B5}) {
    const CPixelFormat format(id);
    const uint32_t width = 6, height = 3;
    CMipImage packedSource(width, height, format), packedTarget(width, height, format);
    CMipImage wideSource(width, height, format, 9), wideTarget(width, height, format, 9);
    for (CMipImage* image : {&packedSource, &packedTarget, &wideSource, &wideTarget}) {
      image->LockWithFlags(CImage::kLockWrite, 0);
    }
    const uint32_t bpp = format.BytesPerPixel();
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t b = 0; b < width * bpp; ++b) {
        const uint8_t s = static_cast<uint8_t>(rng()), t = static_cast<uint8_t>(rng());
        packedSource.Row(static_cast<int>(y))[b] = wideSource.Row(static_cast<int>(y))[b] = s;
        packedTarget.Row(static_cast<int>(y))[b] = wideTarget.Row(static_cast<int>(y))[b] = t;
      }
      std::memset(wideTarget.Row(static_cast<int>(y)) + width * bpp, 0xAB, 3 * bpp);
    }
    ASSERT_TRUE(CCrossFade::BlendSurfaces(packedSource, packedTarget, 77));
    ASSERT_TRUE(CCrossFade::BlendSurfaces(wideSource, wideTarget, 77));
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* packed = packedTarget.Row(static_cast<int>(y));
      const uint8_t* wide = wideTarget.Row(static_cast<int>(y));
      EXPECT_EQ(std::vector<uint8_t>(packed, packed + width * bpp),
                std::vector<uint8_t>(wide, wide + width * bpp))
          << format.GetDescription() << " row " << y;
      EXPECT_EQ(std::vector<uint8_t>(wide + width * bpp, wide + (width + 3) * bpp),
                std::vector<uint8_t>(3 * bpp, 0xAB));
    }
    // 32-bit: every byte is (d (256 - f) + s f) >> 8.
    if (id == kFormatX8R8G8B8) {
      CMipImage s(2, 1, format), d(2, 1, format);
      s.LockWithFlags(CImage::kLockWrite, 0);
      d.LockWithFlags(CImage::kLockWrite, 0);
      const uint8_t src[8] = {255, 0, 10, 200, 1, 2, 3, 4}, dst[8] = {0, 255, 20, 100, 9, 8, 7, 6};
      std::memcpy(s.pixels, src, 8);
      std::memcpy(d.pixels, dst, 8);
      ASSERT_TRUE(CCrossFade::BlendSurfaces(s, d, 255));
      for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(d.pixels[i], (dst[i] * 1 + src[i] * 255) >> 8) << i;
      }
    }
  }
}

}  // namespace
}  // namespace Vorngen
