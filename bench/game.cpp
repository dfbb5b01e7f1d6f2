// The sample game at 1024 x 768 over the demo data root, on the program's SDL display headless
// (SDL's dummy video and audio drivers: SDL's software renderer, each frame presented through
// it as in the program), intro movies skipped, scheduler passes 17 ms apart on a stepped clock:
// the start-up from CreateEngine to the first frame that shows the main menu, and one whole
// frame as a share of 16.7 ms (at 60 frames a second, the share of a processor it takes): the
// main menu standing still (arg 2), the first room (arg 0: sprites over a fixed view, the HUD
// with its digits and gauge) or the lantern's panorama (arg 1: its view turning every frame
// under the mouse, a bird sprite, the lamp, the title text, the HUD). Beside them, the
// reference: a bare SDL present of a 1024 x 768 frame (a streaming texture locked and filled,
// copied to the window and presented, through SDL's software renderer on the same driver).
// CreateEngine's one-second settle wait (and DestroyEngine's) is taken on the stepped clock,
// so it costs no wall time: the start-up row is the work after that wait.
// bench-libs: app_startup authoring SDL2::SDL2
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectInput.h"
#include "display/DirectX.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/screens/MenuScreen.h"
#include "host/Clock.h"
#include "host/Display.h"
#include "platform/Task.h"

using namespace Vorngen;

namespace {

// The host clock and Sleep, moved only by the benchmark and by Sleep's requests.
class SteppedClock : public host::IClockSource {
 public:
  SteppedClock() : m_previous(host::SetClockSource(this)) {
    s_installed = this;
    m_previousSleep = host::SetSleepFunction(&SteppedClock::Sleep);
  }
  ~SteppedClock() override {
    host::SetSleepFunction(m_previousSleep);
    host::SetClockSource(m_previous);
    s_installed = nullptr;
  }
  SteppedClock(const SteppedClock&) = delete;
  SteppedClock& operator=(const SteppedClock&) = delete;
  uint64_t Nanoseconds() override {
    return m_real ? m_now.load() + (RealNanoseconds() - m_realFrom) : m_now.load();
  }
  void Advance(uint32_t ms) { m_now += uint64_t{ms} * 1'000'000u; }
  // From its present reading, the clock runs at the real rate and Sleep really sleeps (true),
  // or stands again where it got to, moved by the benchmark and by Sleep (false).
  void FollowRealTime(bool real) {
    if (real == m_real) return;
    if (real) {
      m_realFrom = RealNanoseconds();
    } else {
      m_now = Nanoseconds();
    }
    m_real = real;
    host::SetSleepFunction(real ? m_previousSleep : &SteppedClock::Sleep);
  }

 private:
  static void Sleep(uint32_t ms) {
    if (s_installed) s_installed->Advance(ms);
  }
  static uint64_t RealNanoseconds() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
  static inline SteppedClock* s_installed = nullptr;
  std::atomic<uint64_t> m_now{1'000'000'000ull};
  std::atomic<bool> m_real{false};
  uint64_t m_realFrom = 0;
  host::IClockSource* m_previous;
  host::SleepFunction m_previousSleep;
};

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// SDL without a screen or a sound device, before SDL starts.
void HeadlessSdl() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The demo data root and a config choosing 1024 x 768 in 32 bits as ./play does, the art drawn
// for the screen chosen, in a temporary folder.
struct DemoRoot {
  // Resolution 2: 1024 x 768 in 32 bits; 0: 640 x 480 in 16, the configuration's default.
  explicit DemoRoot(const char* resolution = "2") {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombra-game-XXXXXX").string();
    ok = mkdtemp(pattern.data()) != nullptr;
    folder = pattern;
    root = folder + "/datas/";
    exe = folder + "/bin";
    std::map<std::string, std::string> options = {{"bScreenResolution", resolution}};
    if (std::string(resolution) == "2") options["bUse32BitsScreen"] = "1";
    ok = ok &&
         authoring::WriteCoreDataRoot(root, &error, authoring::DemoSourceFolder(),
                                      authoring::DemoRootLayout::Shipped,
                                      authoring::DemoScreenOfResolution(resolution)) &&
         authoring::WriteEngineConfig(exe, root, options, &error);
  }
  ~DemoRoot() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  bool ok = false;
  std::string folder, root, exe, error;
};

CMenuInterface* ShownMainMenu() {
  auto* menu = dynamic_cast<CMenuInterface*>(CCore::GetInstance()->GetCurInterface());
  return menu && menu->IsMenuShown() ? menu : nullptr;
}

// One engine on the SDL display; everything it set put back when it goes.
class Engine {
 public:
  Engine(SteppedClock& clock, const DemoRoot& root) : m_clock(clock) {
    ::ResetTaskSchedulerForTest();
    HeadlessSdl();
    m_previous = host::SetDisplay(host::CreateSdlDisplay());
    m_created = CreateEngine(root.exe);
  }
  ~Engine() {
    if (m_created) DestroyEngine();
    CCore::SetInstance(nullptr);
    ResetInputForTest();
    ReleaseDirectXObjects();
    SetActivationCallback(CWindowCallbackPtr());
    host::SetDisplay(std::move(m_previous));
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  bool Created() const { return m_created; }
  void Pass() {
    m_clock.Advance(17);
    RunTaskPass();
  }
  // Passes until the main menu shows (intro movies skipped); false after 200.
  bool ToTheMainMenu() {
    if (CGameCore* game = CGameCore::Get()) game->SetIntroVideosLeft(-1);
    for (int i = 0; i < 200; ++i) {
      if (ShownMainMenu()) return true;
      Pass();
    }
    return false;
  }

 private:
  SteppedClock& m_clock;
  std::unique_ptr<host::CHostDisplay> m_previous;
  bool m_created = false;
};

const DemoRoot& Root() {
  static const DemoRoot root;
  return root;
}

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr double kIdleSeconds = 3.0;

void BM_StartupToTheMainMenu(benchmark::State& state) {
  const DemoRoot& root = Root();
  if (!root.ok) {
    state.SkipWithError(("demo root: " + root.error).c_str());
    return;
  }
  SteppedClock clock;
  for (auto _ : state) {
    // Wall time of the start-up alone: the engine's destruction is not timed.
    const auto start = std::chrono::steady_clock::now();
    Engine engine(clock, root);
    const bool shown = engine.Created() && engine.ToTheMainMenu();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!shown) {
      state.SkipWithError("the engine does not reach its main menu");
      break;
    }
  }
}
BENCHMARK(BM_StartupToTheMainMenu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_FrameOfTheSampleGame(benchmark::State& state) {
  const DemoRoot& root = Root();
  if (!root.ok) {
    state.SkipWithError(("demo root: " + root.error).c_str());
    return;
  }
  SteppedClock clock;
  Engine engine(clock, root);
  if (!engine.Created() || !engine.ToTheMainMenu()) {
    state.SkipWithError("the engine does not reach its main menu");
    return;
  }
  CCore* core = CCore::GetInstance();
  if (core->GetGameWidth() != kWidth || core->GetGameHeight() != kHeight) {
    state.SkipWithError("the game does not run at 1024 x 768");
    return;
  }
  const bool menu = state.range(0) == 2, panorama = state.range(0) == 1;
  InputState.mouseX = 300;  // over no zone
  InputState.mouseY = 330;
  if (!menu) {
    CGameCore::Get()->CloseActiveModule();
    const std::string scene = panorama ? "Lanterne" : "Salle";
    if (core->GetScriptManager().DoString(
            ("SetStateLevel(\"Demo\", \"Phare\", \"" + scene + "\", \"\")").c_str()) != 0) {
      state.SkipWithError("the scene does not load");
      return;
    }
  }
  for (int i = 0; i < 200 && (i < 3 || core->IsTransitionRunning()); ++i) engine.Pass();
  for (int i = 0; i < 30; ++i) engine.Pass();  // the money counted in
  if (panorama) InputState.mouseX = 40;        // off the middle: the view turns every frame
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) engine.Pass();
  const double frame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      double(state.iterations());
  state.counters["% of 16.7 ms"] = 100.0 * frame / 16.7e-3;
  state.SetLabel(menu ? std::string("the main menu, presented")
                      : std::string(core->GetCurSceneName()) + ", presented");
}

// A bare SDL present: a window on the headless driver, SDL's software renderer and a streaming
// x8r8g8b8 texture, into which each present copies the same frame before presenting it.
class BareSdlPresenter {
 public:
  BareSdlPresenter(int width, int height) : m_width(width), m_height(height) {
    HeadlessSdl();
    m_video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    m_window = m_video ? SDL_CreateWindow("", 0, 0, width, height, 0) : nullptr;
    m_renderer = m_window ? SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    m_texture = m_renderer ? SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888,
                                               SDL_TEXTUREACCESS_STREAMING, width, height)
                           : nullptr;
    m_frame.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < m_frame.size(); ++i) m_frame[i] = static_cast<uint32_t>(i * 2654435761u);
  }
  ~BareSdlPresenter() {
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  BareSdlPresenter(const BareSdlPresenter&) = delete;
  BareSdlPresenter& operator=(const BareSdlPresenter&) = delete;
  bool Ok() const { return m_texture != nullptr; }
  void Present() {
    void* pixels = nullptr;
    int pitch = 0;
    SDL_LockTexture(m_texture, nullptr, &pixels, &pitch);
    for (int y = 0; y < m_height; ++y)
      std::memcpy(static_cast<uint8_t*>(pixels) + y * pitch, &m_frame[y * m_width], m_width * 4);
    SDL_UnlockTexture(m_texture);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
    benchmark::DoNotOptimize(pixels);
  }

 private:
  int m_width, m_height;
  bool m_video = false;
  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  std::vector<uint32_t> m_frame;
};

// The reference: one 1024 x 768 x8r8g8b8 frame presented by SDL alone, as the display presents
// a new frame.
void BM_BareSdlPresent(benchmark::State& state) {
  BareSdlPresenter bare(kWidth, kHeight);
  if (!bare.Ok()) state.SkipWithError(SDL_GetError());
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!bare.Ok()) break;
    bare.Present();
  }
  const double each =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["% of 16.7 ms"] = 100.0 * each / 16.7e-3;
  state.SetLabel("reference: a bare SDL present of 1024 x 768");
}

// The sample game as the program runs it, standing on its main menu at 640 x 480 (arg 0, the
// default) or 1024 x 768 (arg 2): the scheduler loop on the real clock (a pass, then sleep until
// the next task is due) for three seconds, its music playing; the share of a processor that the
// whole process takes (process time over wall time, every thread).
void BM_IdleOnTheMainMenu(benchmark::State& state) {
  const bool large = state.range(0) == 2;
  static const DemoRoot small("0"), wide("2");
  const DemoRoot& root = large ? wide : small;
  if (!root.ok) {
    state.SkipWithError(("demo root: " + root.error).c_str());
    return;
  }
  SteppedClock clock;
  Engine engine(clock, root);
  if (!engine.Created() || !engine.ToTheMainMenu()) {
    state.SkipWithError("the engine does not reach its main menu");
    return;
  }
  CCore* core = CCore::GetInstance();
  if (core->GetGameWidth() != (large ? kWidth : 640)) {
    state.SkipWithError("the game does not run at the resolution asked");
    return;
  }
  InputState.mouseX = 300;  // over no zone
  InputState.mouseY = 330;
  for (int i = 0; i < 60; ++i) engine.Pass();
  double cpu = 0.0, wall = 0.0;
  int passes = 0;
  clock.FollowRealTime(true);
  for (auto _ : state) {
    const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
    while (Seconds(CLOCK_MONOTONIC) - wall0 < kIdleSeconds) {
      RunTaskPass();
      ++passes;
      WaitForNextTask();
    }
    cpu += Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    wall += Seconds(CLOCK_MONOTONIC) - wall0;
  }
  clock.FollowRealTime(false);
  state.counters["% of a core"] = 100.0 * cpu / wall;
  state.counters["passes_per_s"] = passes / wall;
  state.SetLabel(std::string("the main menu at ") + (large ? "1024 x 768" : "640 x 480") +
                 ", idle on the real clock");
}

// The reference: a bare SDL present of a 640 x 480 (arg 0) or 1024 x 768 (arg 2) frame 60 times
// a second (a streaming texture locked and filled, copied to the window and presented through
// SDL's software renderer on the same driver, then sleep until the next sixtieth of a second).
void BM_BareSdlPresentAt60Hz(benchmark::State& state) {
  const bool large = state.range(0) == 2;
  BareSdlPresenter bare(large ? kWidth : 640, large ? kHeight : 480);
  if (!bare.Ok()) state.SkipWithError(SDL_GetError());
  double cpu = 0.0, wall = 0.0;
  for (auto _ : state) {
    if (!bare.Ok()) break;
    const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
    for (int n = 1; Seconds(CLOCK_MONOTONIC) - wall0 < kIdleSeconds; ++n) {
      bare.Present();
      const double next = wall0 + n * kEngineTaskPeriod - Seconds(CLOCK_MONOTONIC);
      if (next > 0) std::this_thread::sleep_for(std::chrono::duration<double>(next));
    }
    cpu += Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    wall += Seconds(CLOCK_MONOTONIC) - wall0;
  }
  state.counters["% of a core"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
  state.SetLabel(std::string("reference: a bare SDL present of ") +
                 (large ? "1024 x 768" : "640 x 480") + ", 60 a second");
}

BENCHMARK(BM_FrameOfTheSampleGame)
    ->Arg(2)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BareSdlPresent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleOnTheMainMenu)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_BareSdlPresentAt60Hz)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
