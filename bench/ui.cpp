// Interface frame step over 200 cells, flat under the root and as 20 composites of 10 (the child
// pass), with the mouse still and crossing a cell every frame; beside the bare hit test of the
// same tree, the reference.
// bench-libs: engine world ui
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "IdleCore.h"
#include "display/InputState.h"
#include "items/Item.h"
#include "ui/Interface.h"
#include "ui/LayoutCell.h"

namespace {

using namespace Vorngen;
using benchcore::BenchCore;
using benchcore::BenchFolder;

constexpr int kColumns = 20, kRows = 10;

// A cell of 0.05 x 0.1 holding a small item.
CLayoutCell* NewCell(const char* name, float x, float y, float w, float h) {
  auto* cell = new CLayoutCell(name, x, y, w, h, 0, -1, true, false);
  auto* item = new CItem(kItemText);
  item->Setup(name, 0, 0, 0.02f, 0.02f);
  cell->SetItem(item);
  cell->m_autoPlace = true;
  return cell;
}

// The 200 cells of a 20 x 10 grid over the screen: directly under the root (arg 0), or in one
// composite per column whose children are placed inside it (arg 1).
void BuildGrid(CCompositeCell& root, bool composites) {
  for (int c = 0; c < kColumns; ++c) {
    const float x = c / static_cast<float>(kColumns);
    CCompositeCell* column = nullptr;
    if (composites) {
      column = new CCompositeCell(("Col" + std::to_string(c)).c_str(), x, 0, 1.0f / kColumns, 1, 0,
                                  -1, true, false);
      root.AddCell(column);
    }
    for (int r = 0; r < kRows; ++r) {
      char name[16];
      std::snprintf(name, sizeof name, "C%d_%d", c, r);
      const float y = r / static_cast<float>(kRows);
      if (column)
        column->AddCell(NewCell(name, 0, y, 1, 1.0f / kRows));
      else
        root.AddCell(NewCell(name, x, y, 1.0f / kColumns, 1.0f / kRows));
    }
  }
}

struct UiBench {
  explicit UiBench(bool composites) : core(new BenchCore(dir.Path())) {
    CCore::SetInstance(core);
    ui.Create("");
    BuildGrid(*ui.GetRootCell(), composites);
  }
  ~UiBench() {
    ui.Release();
    CCore::SetInstance(nullptr);
  }
  BenchFolder dir{"vorngen_bench_ui"};
  BenchCore* core;
  CInterface ui{640, 480};
};

// The mouse over the cell of the frame: the same one, or the next along a row and column walk.
void PlaceMouse(int frame, bool crossing) {
  const int c = crossing ? frame % kColumns : 7, r = crossing ? frame / kColumns % kRows : 3;
  InputState.mouseX = c * 32 + 16;
  InputState.mouseY = r * 48 + 24;
}

void BM_InterfaceUpdate(benchmark::State& state) {
  UiBench bench(state.range(0) != 0);
  const bool crossing = state.range(1) != 0;
  int frame = 0;
  for (auto _ : state) {
    PlaceMouse(frame, crossing);
    benchmark::DoNotOptimize(bench.ui.Update(frame += 16));
  }
  state.SetItemsProcessed(state.iterations() * kColumns * kRows);
  state.SetLabel(std::string(state.range(0) ? "20 composites of 10" : "200 flat") +
                 (crossing ? ", crossing" : ", still"));
}
BENCHMARK(BM_InterfaceUpdate)->ArgsProduct({{0, 1}, {0, 1}});

// Reference: the hit test of the same tree at the same points, nothing else.
void BM_HitTestWalk(benchmark::State& state) {
  UiBench bench(state.range(0) != 0);
  CCompositeCell& root = *bench.ui.GetRootCell();
  const bool crossing = state.range(1) != 0;
  int frame = 0;
  for (auto _ : state) {
    PlaceMouse(frame++, crossing);
    benchmark::DoNotOptimize(root.HitTest(InputState.mouseX / 640.0f, InputState.mouseY / 480.0f));
  }
  state.SetItemsProcessed(state.iterations() * kColumns * kRows);
  state.SetLabel(std::string(state.range(0) ? "20 composites of 10" : "200 flat") +
                 (crossing ? ", crossing" : ", still"));
}
BENCHMARK(BM_HitTestWalk)->ArgsProduct({{0, 1}, {0, 1}});

}  // namespace
