// Transition and colour-filter benchmarks at 1280x1024, in 32 and 16 bits: whole frames of the
// three transitions (blended straight into the back buffer) and of the software colour filter,
// and the fill passes alone in their plain, SSE2 and (16-bit) AVX2 forms, each group beside a
// memcpy of the frame's bytes.
// bench-libs: core display image render3d platform host
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "FormsAndReferences.h"
#include "core/screen/CrossFade.h"
#include "core/screen/Fader.h"
#include "core/screen/ScreenCrossFade.h"
#include "core/screen/ScreenFill.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "host/MemoryDisplay.h"

using namespace Vorngen;
using benchsupport::ForcedForm;
using benchsupport::Memcpy;

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

// A memory display, its DirectDraw driver and a 1280x1024 back buffer for one benchmark.
class Screen {
 public:
  explicit Screen(int formatId) {
    m_previous = host::SetDisplay(std::make_unique<host::CMemoryDisplay>());
    for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it) {
      if (it->name == "display") CDirectDraw::Driver(*it);
    }
    BackBufferSurface.Initialize(kWidth, kHeight, CPixelFormat(formatId), kSurfaceSystemMemory);
  }
  ~Screen() {
    BackBufferSurface.Destroy();
    ReleaseDirectXObjects();
    host::SetDisplay(std::move(m_previous));
  }

 private:
  std::unique_ptr<host::CHostDisplay> m_previous;
};

void BM_FrameMemcpy1280x1024x32(benchmark::State& state) { Memcpy(state, kWidth * kHeight * 4); }
void BM_FrameMemcpy1280x1024x16(benchmark::State& state) { Memcpy(state, kWidth * kHeight * 2); }

// One transition frame half way, for ever: (format, form).
template <typename Transition>
void TransitionFrame(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)));
  ForcedForm form(state.range(1));
  Transition transition;
  const int32_t duration[] = {1 << 30};
  transition.SetParams(duration, 1);
  transition.Start();
  transition.Update(0);
  benchmark::DoNotOptimize(transition.Draw());  // the screen cross-fade takes its snapshot
  transition.Update(1 << 29);
  for (auto _ : state) {
    benchmark::DoNotOptimize(transition.Draw());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
void BM_CrossFadeFrame(benchmark::State& state) { TransitionFrame<CCrossFade>(state); }
void BM_ScreenCrossFadeFrame(benchmark::State& state) { TransitionFrame<CScreenCrossFade>(state); }
void BM_FaderFrame(benchmark::State& state) { TransitionFrame<CFader>(state); }

void FrameArgs(benchmark::internal::Benchmark* b) {
  for (int format : {kFormatX8R8G8B8, kFormatR5G6B5})
    for (int form : {0, 1, 2}) b->Args({format, form});
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_CrossFadeFrame)->Apply(FrameArgs);
BENCHMARK(BM_ScreenCrossFadeFrame)->Apply(FrameArgs);
BENCHMARK(BM_FaderFrame)->Apply(FrameArgs);
BENCHMARK(BM_FrameMemcpy1280x1024x32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMemcpy1280x1024x16)->Unit(benchmark::kMicrosecond);

// The colour filter over a whole frame: the copy out, the pass and the copy back.
void BM_ColorFilterFrame(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)));
  ForcedForm form(state.range(1));
  CScreenFill fill;
  fill.Create(CColor(0x00402010u));
  for (auto _ : state) {
    fill.Draw();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ColorFilterFrame)->Apply(FrameArgs);

// The passes alone, on 1280x1024 pixels in memory.
using Pass = void (*)(uint8_t*, int, int, int, uint32_t, uint32_t, int);

template <size_t N>
void FillPass(benchmark::State& state, int bytes, const Pass (&forms)[N]) {
  std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * bytes, 0x40);
  const Pass pass = forms[state.range(0)];
  for (auto _ : state) {
    pass(pixels.data(), 8, 4, 2, kWidth, kHeight, kWidth);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * bytes);
}
void BM_FillPass32(benchmark::State& state) {
  FillPass(state, 4, {&CScreenFill::FillPass32Plain, &CScreenFill::FillPass32Sse2});
}
void BM_FillPass16(benchmark::State& state) {
  CScreenFill::BuildTables(kFillLayout565);
  FillPass(
      state, 2,
      {&CScreenFill::FillPass16Plain, &CScreenFill::FillPass16Sse2, &CScreenFill::FillPass16Avx2});
}
BENCHMARK(BM_FillPass32)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMemcpy1280x1024x32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillPass16)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMemcpy1280x1024x16)->Unit(benchmark::kMicrosecond);

}  // namespace
