// Frame-step overhead of the engine core with the null subsystems: an idle frame over a current
// level, and a frame that runs a level load and change (which ends it early).
// bench-libs: core
#include "core/Core.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "ui/Interface.h"
#include "world/Decor.h"
#include "world/Level.h"

namespace {

using namespace Vorngen;

// An empty folder for the core's configuration, removed at the end.
struct BenchFolder {
  BenchFolder() : path(std::filesystem::temp_directory_path() / "vorngen_bench_core") {
    std::filesystem::create_directories(path);
  }
  ~BenchFolder() { std::filesystem::remove_all(path); }
  std::string Path() const { return path.string(); }
  std::filesystem::path path;
};

class BenchLevel : public CLevel {
 public:
  BenchLevel() : CLevel("bench", "bench.lvl") {}
  CDecor* GetCurDecor() override { return &m_decor; }

 private:
  CDecor m_decor{"decor"};
};

class BenchCore : public CCore {
 public:
  explicit BenchCore(const std::string& folder) : CCore(folder) {
    m_appActive = true;
    m_levels["bench"] = new BenchLevel();
    m_curLevel = m_levels.find("bench");
    m_curLevelValid = true;
    m_curInterface = m_mainInterface = new CInterface(1024, 768);
    AllocTabCursor();
    // Presentation is not part of the step being measured.
    m_flipsToSkip = 1 << 30;
  }
  using CCore::RunFrame;

 protected:
  bool ReadLevel(const char*, std::string& name, CLevel*& level) override {
    name = "bench";
    level = new BenchLevel();
    return true;
  }
};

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

}  // namespace
