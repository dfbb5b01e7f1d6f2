// The demo's movie as the game starts it: on the generated data root with the movie, headless on
// the stepped audio device, the movie plays at start with its subtitles and ends with "End".
#include <gtest/gtest.h>

#include <memory>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/DemoMovieWriter.h"
#include "core/Core.h"
#include "core/HeadlessEngineFixture.h"
#include "core/VideoLink.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectInput.h"
#include "display/DirectX.h"
#include "host/MemoryDisplay.h"
#include "platform/Task.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"
#include "support/TempDir.h"
#include "ui/items/TxtItem.h"
#include "video/HnmMovie.h"
#include "video/VideoItem.h"

namespace {

using namespace Vorngen;

class DemoMovie : public coretest::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    ASSERT_TRUE(authoring::WriteDemoMovie(root));
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {}));
  }
  // One scheduler pass a frame period later, with that period's sound mixed.
  void Pass() {
    clock.Advance(40);
    audio.Step(48000 / 25);
    RunTaskPass();
  }
  // Pixels of the back buffer's rectangle that are not black.
  int Ink(int left, int top, int right, int bottom) {
    BackBufferSurface.LockWithFlags(CImage::kLockRead, 0);
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const uint8_t* p = BackBufferSurface.Row(y) + x * BackBufferSurface.BytesPerPixel();
        ink += (p[0] | p[1]) != 0;
      }
    BackBufferSurface.flags &= CImage::kUnlockMask;
    BackBufferSurface.Unlock();
    return ink;
  }

  testsupport::FakeClock clock;
  testsupport::SteppedAudio audio{48000};
};

TEST_F(DemoMovie, PlaysAtStartWithItsSubtitlesThenEnds) {
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  int frames = 0, subtitled = 0, lastFrame = -1;
  bool sawVideo = false;
  for (int pass = 0; pass < 200; ++pass) {
    Pass();
    auto* item = dynamic_cast<CVideoItem*>(core->GetVideoItem());
    if (!item) {
      if (sawVideo) break;
      continue;
    }
    sawVideo = true;
    CMovie* movie = item->GetMovie();
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(movie->GetWidth(), authoring::kDemoMovieWidth);
    // Frame 0 is presented in the sound's pre-roll; the frames are shown from the first buffer
    // played on.
    if (movie->GetCurrentFrame() != lastFrame && movie->GetCurrentFrame() > 1) {
      lastFrame = movie->GetCurrentFrame();
      ++frames;
      // The picture centred on the 640x480 screen: (160, 120) to (479, 359), black around it.
      EXPECT_GT(Ink(160, 120, 480, 360), 320 * 240 / 2) << lastFrame;
      EXPECT_EQ(Ink(0, 0, 640, 100), 0) << lastFrame;
      const float t = movie->GetCurrentTime();
      if ((t > 0.3f && t < 1.3f) || (t > 1.7f && t < 2.7f)) {
        ASSERT_NE(item->GetSubtitleText(), nullptr);
        const std::string text = item->GetSubtitleText()->GetText();
        EXPECT_TRUE(text == "Le soleil se couche sur le phare." || text == "La nuit tombe.")
            << t << ": " << text;
        ++subtitled;
        // The white text is drawn over the movie near the bottom of the screen.
        EXPECT_GT(Ink(0, 360, 640, 460), 0) << t;
      }
    }
  }
  EXPECT_TRUE(sawVideo);
  EXPECT_GT(frames, 50);
  EXPECT_GT(subtitled, 30);
  EXPECT_EQ(core->GetVideoItem(), nullptr);  // "End" sent and the item deleted
  EXPECT_FALSE(core->IsVideoPlaying());
  DestroyEngine();
}

}  // namespace
