// Transition and colour-filter benchmarks at 1280x1024: a full cross-fade frame (back buffer
// copied out, blended, copied back) and the software colour filter, in 16 and 32 bits.
// bench-libs: core display image render3d platform host
#include <benchmark/benchmark.h>

#include <memory>

#include "core/screen/CrossFade.h"
#include "core/screen/ScreenFill.h"
#include "host/MemoryDisplay.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"

using namespace Vorngen;

namespace {

// A memory display, its DirectDraw driver and a 1280x1024 back buffer for one benchmark.
class Screen {
 public:
  explicit Screen(int formatId) {
    m_previous = host::SetDisplay(std::make_unique<host::CMemoryDisplay>());
    for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it) {
      if (it->name == "display") CDirectDraw::Driver(*it);
    }
    BackBufferSurface.Initialize(1280, 1024, CPixelFormat(formatId), kSurfaceSystemMemory);
  }
  ~Screen() {
    BackBufferSurface.Destroy();
    ReleaseDirectXObjects();
    host::SetDisplay(std::move(m_previous));
  }

 private:
  std::unique_ptr<host::CHostDisplay> m_previous;
};

void BM_CrossFadeFrame(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)));
  CCrossFade fade;
  const int32_t duration[] = {1 << 30};
  fade.SetParams(duration, 1);
  fade.Start();
  fade.Update(0);
  fade.Update(1 << 29);  // half way, for ever
  for (auto _ : state) {
    benchmark::DoNotOptimize(fade.Draw());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1280 * 1024);
}
BENCHMARK(BM_CrossFadeFrame)
    ->Arg(kFormatX8R8G8B8)
    ->Arg(kFormatR5G6B5)
    ->Unit(benchmark::kMillisecond);

void BM_ColourFilterFrame(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)));
  CScreenFill fill;
  fill.Create(CColor(0x00402010u));
  for (auto _ : state) {
    fill.Draw();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1280 * 1024);
}
BENCHMARK(BM_ColourFilterFrame)
    ->Arg(kFormatX8R8G8B8)
    ->Arg(kFormatR5G6B5)
    ->Unit(benchmark::kMillisecond);

// The passes alone, on 1280x1024 pixels in memory.
void BM_FillPass32(benchmark::State& state) {
  std::vector<uint8_t> pixels(1280 * 1024 * 4, 0x40);
  auto* pass = state.range(0) == 0   ? &CScreenFill::FillPass32Plain
               : state.range(0) == 1 ? &CScreenFill::FillPass32Sse2
                                     : &CScreenFill::FillPass32Avx2;
  for (auto _ : state) {
    pass(pixels.data(), 8, 4, 2, 1280, 1024, 1280);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{1280 * 1024 * 4});
}
BENCHMARK(BM_FillPass32)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FillPass16(benchmark::State& state) {
  std::vector<uint8_t> pixels(1280 * 1024 * 2, 0x40);
  CScreenFill::BuildTables(kFillLayout565);
  auto* pass = state.range(0) == 0   ? &CScreenFill::FillPass16Plain
               : state.range(0) == 1 ? &CScreenFill::FillPass16Sse2
                                     : &CScreenFill::FillPass16Avx2;
  for (auto _ : state) {
    pass(pixels.data(), 8, 4, 2, 1280, 1024, 1280);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{1280 * 1024 * 2});
}
BENCHMARK(BM_FillPass16)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
