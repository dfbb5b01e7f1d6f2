// Script dispatch: one Update handler call, and a flush of 100 queued action notifications.
// bench-libs: script
#include <benchmark/benchmark.h>

#include <string>

#include "script/ScriptManager.h"

namespace {

using Vorngen::CScriptManager;
using Vorngen::ScriptHandle;

class CSource : public Vorngen::IScriptSource {
 public:
  bool ReadFile(const char*, std::string& bytes) override {
    bytes = R"LUA(
      BENCH = { frames = 0, events = 0 }
      function BENCH.Update(ms)
        BENCH.frames = BENCH.frames + 1
        return ms > 0
      end
      function BENCH.ActionNotify(name, event, data, value)
        if event == "Clic" then BENCH.events = BENCH.events + value end
        return 1
      end
    )LUA";
    return true;
  }
  bool ReadDiskFile(const char*, std::string&) override { return false; }
  std::string RootPath() override { return "\\"; }
};

struct Fixture {
  Fixture() {
    manager.SetSource(&source);
    manager.Create(nullptr);
    handle = CScriptManager::NewScriptHandle();
    manager.CreateScript(nullptr, handle, "scp\\bench.scp");
  }
  CSource source;
  CScriptManager manager;
  ScriptHandle handle;
};

void BM_UpdateDispatch(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.manager.ScriptUpdate(f.handle, 16));
}
BENCHMARK(BM_UpdateDispatch);

void BM_FlushHundredNotifications(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i)
      f.manager.QueueActionNotify(f.handle, "button", "Clic", nullptr, i);
    f.manager.FlushActionNotifies();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FlushHundredNotifications);

}  // namespace
