// World model: reading a level of 50 scenes of 100 items (its destruction not timed), beside
// reading the same bytes with one CFileManager::Read, with and without the open and close; and
// the update of a scene of 100 zones with the mouse over the last, beside
// the core's idle frame step.
// bench-libs: world authoring
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "IdleCore.h"
#include "authoring/LevelFileWriter.h"
#include "authoring/StandaloneWorld.h"
#include "display/InputState.h"
#include "world/Decor.h"
#include "world/Level.h"
#include "world/Scene.h"

namespace {

using namespace Vorngen;
using benchcore::BenchFolder;

constexpr int kScenes = 50;
constexpr int kItems = 100;
constexpr const char* kLevelFile = "lvl\\bench.lvl";

// A zone of 20 x 20 pixels at the grid place of its index.
authoring::ItemContent GridZone(int i) {
  const float x = static_cast<float>(i % 10 * 60), y = static_cast<float>(i / 10 * 45);
  authoring::ZoneContent zone =
      authoring::RectangleZone("Zone" + std::to_string(i), x, y, x + 20, y + 20);
  zone.level = "Bench";
  zone.decor = "Decor";
  zone.scene = "Scene0";
  return authoring::ItemContent::Zone(zone);
}

// Sprite scenes over a fixed view: the background and items after it, zones and, when asked,
// every tenth a view.
std::string BenchLevelBytes(int scenes, int items, bool views) {
  const float q[4] = {0, 0, 0, 1}, p[3] = {0, 0, 0};
  authoring::DecorContent decor;
  decor.name = "Decor";
  for (int s = 0; s < scenes; ++s) {
    authoring::SceneContent scene;
    scene.kind = 2;
    scene.name = "Scene" + std::to_string(s);
    scene.items.push_back(authoring::ItemContent::FixedView("Fond", "jpg\\fond.jpg"));
    for (int i = 0; i < items; ++i)
      scene.items.push_back(views && i % 10 == 9
                                ? authoring::ItemContent::View("View" + std::to_string(i), q, p, 1)
                                : GridZone(i));
    scene.ambience = {{"snd\\vent.wav"}};
    decor.scenes.push_back(scene);
  }
  authoring::LevelContent level;
  level.name = "Bench";
  level.decors = {decor};
  return authoring::WriteLevelFile(level);
}

// The load alone: the level read is destroyed outside the timing.
void BM_ReadLevel50x100(benchmark::State& state) {
  BenchFolder dir("vorngen_bench_world");
  authoring::CStandaloneWorld world(dir.Path());
  const std::string bytes = BenchLevelBytes(kScenes, kItems - 1, true);
  world.AddFile(kLevelFile, bytes);
  for (auto _ : state) {
    auto level = world.Read(kLevelFile);
    if (!level) state.SkipWithError("the level was refused");
    benchmark::DoNotOptimize(level.get());
    state.PauseTiming();
    level.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadLevel50x100)->Unit(benchmark::kMillisecond);

// References: the same file read whole with one call of the file manager, opened and closed at
// every iteration (arg 1, as the load opens it) or opened once and read from its start (arg 0).
void BM_ReadLevelBytesReference(benchmark::State& state) {
  const bool opening = state.range(0) != 0;
  BenchFolder dir("vorngen_bench_world");
  authoring::CStandaloneWorld world(dir.Path());
  const std::string bytes = BenchLevelBytes(kScenes, kItems - 1, true);
  world.AddFile(kLevelFile, bytes);
  CFileManager& files = world.Core().GetFileManager();
  std::vector<char> buffer(bytes.size());
  FileHandle file = 0;
  if (!opening && !files.Open(file, kLevelFile, "rb")) {
    state.SkipWithError("the level file does not open");
    return;
  }
  for (auto _ : state) {
    if (opening) {
      files.Open(file, kLevelFile, "rb");
    } else {
      files.Seek(file, 0, 0);
    }
    const int read = files.Read(file, buffer.data(), static_cast<int>(buffer.size()));
    if (read != static_cast<int>(bytes.size())) state.SkipWithError("the read fell short");
    benchmark::DoNotOptimize(buffer.data());
    if (opening) files.Close(file);
  }
  if (!opening) files.Close(file);
  state.SetLabel(opening ? "open + read + close" : "read alone");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadLevelBytesReference)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SceneUpdate100Zones(benchmark::State& state) {
  BenchFolder dir("vorngen_bench_world");
  authoring::CStandaloneWorld world(dir.Path());
  const std::string bytes = BenchLevelBytes(1, 100, false);
  world.AddFile(kLevelFile, bytes);
  auto level = world.Read(kLevelFile);
  if (!level || !level->SetCurDecor("Decor") || !level->SetCurScene("Scene0")) {
    state.SkipWithError("the scene did not start");
    return;
  }
  CScene* scene = level->GetCurScenePtr();
  InputState.mouseX = 9 * 60 + 10;  // over zone 99, the last of the grid
  InputState.mouseY = 9 * 45 + 10;
  int32_t now = 0;
  for (auto _ : state) scene->Update(now += 16);
  state.counters["zones"] = static_cast<double>(scene->GetItems().size());
  InputState.mouseX = InputState.mouseY = 0;
}
BENCHMARK(BM_SceneUpdate100Zones);

// Reference: the idle frame step of the core benchmarks.
void BM_IdleFrameStepReference(benchmark::State& state) {
  BenchFolder dir;
  auto* core = new benchcore::BenchCore(dir.Path());
  CCore::SetInstance(core);
  for (auto _ : state) core->RunFrame();
  CCore::SetInstance(nullptr);
}
BENCHMARK(BM_IdleFrameStepReference);

}  // namespace
