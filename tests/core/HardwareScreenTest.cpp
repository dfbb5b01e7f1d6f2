// On an X server (run under xvfb-run): the game, started as its executable starts it on the demo
// data root with bUseHardware=1, opens its window on the OpenGL device (logged), and a
// screenshot of the window (xwd) of the demo panorama matches the picture the same engine draws
// through the offscreen device: per channel, a mean difference of at most 1 level and at most 1%
// of the pixels off by more than 8 levels (both pictures are written when not). Both runs lock
// the panorama's camera, so that the pointer cannot turn the view; the seagull may be caught in
// another frame of its flight.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "HeadlessEngineFixture.h"
#include "Startup.h"
#include "display/DirectDrawSurface.h"
#include "host/Display.h"
#include "panorama/WarpItem.h"
#include "platform/Application.h"
#include "platform/Quit.h"
#include "platform/Task.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/GlTest.h"
#include "support/WaitUntil.h"
#include "support/XwdCapture.h"
#include "world/Panorama.h"

namespace {

using namespace Vorngen;

constexpr double kMaxMean = 1.0;
constexpr double kMaxShare = 0.01;
constexpr const char* kDeviceLine = "CreateDevice ) : périphérique OpenGL";

CAppCallbackPtr g_gameInit;
// The engine's frames the offscreen run draws before its picture is taken; the window is captured
// after three times as many, and the panorama's picture no longer changes by then.
constexpr int kShownFrames = 40;
constexpr const char* kShownLine = "frames shown\n";
CTask g_frameCounter;

// Says on stderr once the game's window has had 3 * kShownFrames frame periods of the engine.
void CountFrame(CTask* task) {
  task->SetUserValue(task->UserValue() + 1);
  if (task->UserValue() == 3 * kShownFrames) std::fputs(kShownLine, stderr);
}

// The game's init, then the panorama's camera locked and the frames counted.
void InitThenLockCamera(CApplication* application) {
  g_gameInit.Invoke(application);
  CWarpItem::LockCamera(true);
  g_frameCounter.SetStepCallback(CTaskCallbackPtr(&CountFrame));
  g_frameCounter.SetPeriod(kEngineTaskPeriod);
  g_frameCounter.Start();
}

class HardwareScreen : public coretest::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}, {"bUseHardware", "1"}}));
  }
  void TearDown() override {
    CWarpItem::LockCamera(false);
    HeadlessEngineTest::TearDown();
  }
  std::string Log() const {
    std::ifstream in(dir.Path() / "bin" / "report.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The game in a window of the X server, as the executable runs it.
  void RunGameOnX() {
    SetExitFunction(nullptr);
    ResetQuitForTest();
    host::SetDisplay(host::CreateSdlDisplay());
    RegisterStartupCallbacks(exe);
    g_gameInit = CApplication::GetInitCallback();
    CApplication::SetInitCallback(CAppCallbackPtr(&InitThenLockCamera));
    char name[] = "ombra";
    char* argv[] = {name, nullptr};
    ProgramEntry(1, argv);
  }
};

TEST_F(HardwareScreen, TheDemoPanoramaOnTheDeviceShowsAsTheOffscreenDeviceDrawsIt) {
  // The game's window, captured once the device is in use and the panorama has been shown for
  // more frames than the offscreen engine draws below.
  testsupport::Screenshot shot;
  {
    testsupport::ChildProcess game([&] { RunGameOnX(); });
    ASSERT_TRUE(game.WaitForErrors(kShownLine, testsupport::kGenerousWaitMs)) << game.Errors();
    ASSERT_NE(Log().find(kDeviceLine), std::string::npos) << Log() << game.Errors();
    std::string error;
    ASSERT_TRUE(testsupport::CaptureXwd("-name Ombra", shot, error)) << error;
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 128 + SIGTERM) << game.Errors();
  }

  // The same engine on the same data root drawing through the offscreen device.
  std::string why;
  std::unique_ptr<host::CGlContext> context = testsupport::OpenTestGlContext(why);
  if (!context) GTEST_SKIP() << "no offscreen OpenGL 3.3 context: " << why;
  display->SetGlContext(std::move(context));
  testsupport::FakeClock clock;
  ASSERT_TRUE(CreateEngine(exe));
  CWarpItem::LockCamera(true);
  for (int i = 0; i < kShownFrames; ++i) {
    clock.Advance(17);
    RunTaskPass();
  }
  ASSERT_TRUE(CCore::GetInstance()->IsHardware());
  ASSERT_STREQ(CCore::GetInstance()->GetCurSceneName(), "Lanterne");
  // The cube's faces are texture surfaces of the device.
  auto* face = dynamic_cast<CDirectDrawSurface*>(Panorama().FaceImage(0));
  ASSERT_TRUE(face && face->GetSurface());
  const int width = static_cast<int>(BackBufferSurface.width);
  const int height = static_cast<int>(BackBufferSurface.height);
  ASSERT_EQ(shot.width, width);
  ASSERT_EQ(shot.height, height);
  std::vector<uint32_t> offscreen, window;
  {
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockRead);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        offscreen.push_back(reinterpret_cast<const uint32_t*>(BackBufferSurface.Row(y))[x] &
                            0xFFFFFF);
        window.push_back(shot.Rgb(x, y));
      }
  }
  DestroyEngine();
  EXPECT_EQ(testsupport::MatchPictures("demo-panorama", window, offscreen, width, height, kMaxMean,
                                       kMaxShare),
            "");
}

}  // namespace
