// The sample game headless on the memory display over the demo data root, as the demo tests run
// it (intro movies skipped, scheduler passes 17 ms apart on a stepped clock): the start-up from
// CreateEngine to the first frame that shows the main menu, and one whole frame of a scene as a
// share of 16.7 ms: the first room (arg 0: sprites over a fixed view, the HUD with its digits
// and gauge) or the lantern's panorama (arg 1: its view turning every frame under the mouse, a
// bird sprite, the lamp, the title text, the HUD). CreateEngine's one-second settle
// wait (and DestroyEngine's) is taken on the stepped clock, so it costs no wall time: the start-up
// row is the work after that wait.
// bench-libs: app_startup authoring
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectInput.h"
#include "display/DirectX.h"
#include "display/InputState.h"
#include "game/GameCore.h"
#include "game/screens/MenuScreen.h"
#include "host/Clock.h"
#include "host/MemoryDisplay.h"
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
  uint64_t Nanoseconds() override { return m_now.load(); }
  void Advance(uint32_t ms) { m_now += uint64_t{ms} * 1'000'000u; }

 private:
  static void Sleep(uint32_t ms) {
    if (s_installed) s_installed->Advance(ms);
  }
  static inline SteppedClock* s_installed = nullptr;
  std::atomic<uint64_t> m_now{1'000'000'000ull};
  host::IClockSource* m_previous;
  host::SleepFunction m_previousSleep;
};

// The demo data root and config in a temporary folder, and the memory display.
struct DemoRoot {
  DemoRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombra-game-XXXXXX").string();
    ok = mkdtemp(pattern.data()) != nullptr;
    folder = pattern;
    root = folder + "/datas/";
    exe = folder + "/bin";
    ok = ok && authoring::WriteCoreDataRoot(root, &error) &&
         authoring::WriteEngineConfig(exe, root, {}, &error);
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

// One engine on the memory display; everything it set put back when it goes.
class Engine {
 public:
  Engine(SteppedClock& clock, const DemoRoot& root) : m_clock(clock) {
    ::ResetTaskSchedulerForTest();
    m_previous = host::SetDisplay(std::make_unique<host::CMemoryDisplay>());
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
  CGameCore::Get()->CloseActiveModule();
  CCore* core = CCore::GetInstance();
  const bool panorama = state.range(0) != 0;
  const std::string scene = panorama ? "Lanterne" : "Salle";
  if (core->GetScriptManager().DoString(
          ("SetStateLevel(\"Demo\", \"Phare\", \"" + scene + "\", \"\")").c_str()) != 0) {
    state.SkipWithError("the scene does not load");
    return;
  }
  InputState.mouseX = 300;  // over no zone
  InputState.mouseY = 330;
  for (int i = 0; i < 200 && (i < 3 || core->IsTransitionRunning()); ++i) engine.Pass();
  for (int i = 0; i < 30; ++i) engine.Pass();  // the money counted in
  if (panorama) InputState.mouseX = 40;        // off the middle: the view turns every frame
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) engine.Pass();
  const double frame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      double(state.iterations());
  state.counters["% of 16.7 ms"] = 100.0 * frame / 16.7e-3;
  state.SetLabel(core->GetCurSceneName());
}
BENCHMARK(BM_FrameOfTheSampleGame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
