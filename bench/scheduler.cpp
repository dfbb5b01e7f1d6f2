// Scheduler pass overhead: one pass over two period-0 tasks.
// bench-libs: platform host
#include <benchmark/benchmark.h>

#include "platform/Task.h"

namespace {

void Step(CTask*) {}

void BM_SchedulerPassTwoTasks(benchmark::State& state) {
  ResetTaskSchedulerForTest();
  CTask a, b;
  a.SetStepCallback(CTaskCallbackPtr(&Step));
  b.SetStepCallback(CTaskCallbackPtr(&Step));
  a.Start();
  b.Start();
  for (auto _ : state) RunTaskPass();
  a.Stop();
  b.Stop();
}
BENCHMARK(BM_SchedulerPassTwoTasks);

}  // namespace
