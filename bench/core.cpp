// Frame-step overhead of the engine core with the null subsystems: an idle frame over a current
// level, and a frame that runs a level load and change (which ends it early); and the share of
// a processor that the scheduler loop takes on frames that draw and present nothing (an empty
// interface, presenting skipped), against polling: the loop's own cost. The sample game's real
// menu and panorama, drawn and presented, are bench_game's rows.
// bench-libs: engine world
#include "engine/Core.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "IdleCore.h"
#include "platform/Task.h"

namespace {

using namespace Vorngen;
using benchcore::BenchCore;
using benchcore::BenchFolder;

void BM_IdleFrameStep(benchmark::State& state) {
  BenchFolder dir;
  auto* core = new BenchCore(dir.Path());
  CCore::SetInstance(core);
  for (auto _ : state) core->RunFrame();
  CCore::SetInstance(nullptr);
}
BENCHMARK(BM_IdleFrameStep);

void BM_FrameStepLoadingALevel(benchmark::State& state) {
  BenchFolder dir;
  auto* core = new BenchCore(dir.Path());
  CCore::SetInstance(core);
  for (auto _ : state) {
    core->LoadLevel("bench.lvl");
    core->SetCurLevel("bench", "decor", "scene", "");
    core->RunFrame();
  }
  CCore::SetInstance(nullptr);
}
BENCHMARK(BM_FrameStepLoadingALevel);

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

BenchCore* g_idleCore = nullptr;
int g_idleFrames = 0;
void IdleFrame(CTask*) {
  g_idleCore->RunFrame();
  ++g_idleFrames;
}

// One second of the scheduler loop running idle frames at the given task period; the counters
// give the processor share (process time over wall time) and the frame rate. Period 0 is the
// reference: the loop polls, as it did before it slept until the next due task.
void BM_IdleCpuShare(benchmark::State& state, double period) {
  constexpr double kSeconds = 1.0;
  BenchFolder dir;
  g_idleCore = new BenchCore(dir.Path());
  CCore::SetInstance(g_idleCore);
  double cpu = 0.0, wall = 0.0;
  g_idleFrames = 0;
  for (auto _ : state) {
    ResetTaskSchedulerForTest();
    CTask frames;
    frames.SetStepCallback(CTaskCallbackPtr(&IdleFrame));
    frames.SetPeriod(period);
    frames.SetDuration(kSeconds);
    frames.Start();
    const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
    RunTasks();
    cpu += Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    wall += Seconds(CLOCK_MONOTONIC) - wall0;
  }
  state.counters["cpu_share"] = cpu / wall;
  state.counters["frames_per_s"] = g_idleFrames / wall;
  state.SetLabel(period > 0 ? "the scheduler loop on empty frames, sleeping between them"
                            : "reference: the same loop polling");
  CCore::SetInstance(nullptr);
}
BENCHMARK_CAPTURE(BM_IdleCpuShare, engine_period, kEngineTaskPeriod)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdleCpuShare, polling_reference, 0.0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
