// Image benchmarks: format conversion, clear and fill, pixel runs, frame scalers and blends, each
// in its plain, SSE2 and AVX2 forms (argument 0, 1, 2) next to a memcpy of the same destination
// bytes (a memset for clear, fill and runs, which only write), so the ratio to the memory
// bandwidth shows.
// bench-libs: image
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "FormsAndReferences.h"
#include "image/Draw.h"
#include "image/FrameKernels.h"
#include "image/ImageCopy.h"
#include "image/MipImage.h"

using namespace Vorngen;
using benchsupport::ForcedForm;
using benchsupport::Memcpy;
using benchsupport::Memset;

namespace {

// The seed is fixed at each call, so every form is measured on the same pixels and runs can be
// compared. One generator step is spent per byte, keeping its low 8 bits. The bytes are written as
// one block of width x height x bytes per pixel, which holds only for an image whose rows follow
// each other without padding.
void RandomFill(CImage& image, uint32_t seed) {
  std::mt19937 rng(seed);
  const size_t bytes = size_t{image.width} * image.height * image.BytesPerPixel();
  for (size_t i = 0; i < bytes; ++i) image.pixels[i] = static_cast<uint8_t>(rng());
}

// The kernels of the form an argument names.
const FrameKernels& Form(const benchmark::State& state) {
  // The order of this table gives the argument its meaning, and the index is not checked, so a
  // benchmark that calls this must be registered with arguments 0 to 2 only.
  const FrameKernels* forms[] = {&PlainFrameKernels(), &SimdFrameKernels(), &Avx2FrameKernels()};
  return *forms[state.range(0)];
}

// 565 to 8888 and back at 1024 x 768.
void Convert(benchmark::State& state, int to, int from) {
  // CopyImage takes no form as a parameter, so the choice is made through this object, which has
  // to be set up before the loop and stay in scope until it ends.
  ForcedForm form(state.range(0));
  CMipImage source(1024, 768, CPixelFormat(from)), destination(1024, 768, CPixelFormat(to));
  RandomFill(source, 1);
  for (auto _ : state) CopyImage(destination, source);
  state.SetItemsProcessed(state.iterations() * 1024 * 768);
  // Counts destination bytes only, to match the reference beside each row: 565 to 8888 gives 1024
  // x 768 x 4 = 3,145,728 a pass, the way back half of that.
  state.SetBytesProcessed(state.iterations() * 1024 * 768 * destination.BytesPerPixel());
}
void BM_Convert565To8888(benchmark::State& state) {
  // The destination format comes first, as in CopyImage.
  Convert(state, kFormatA8R8G8B8, kFormatR5G6B5);
}
void BM_Convert8888To565(benchmark::State& state) {
  Convert(state, kFormatR5G6B5, kFormatA8R8G8B8);
}
void BM_ConvertMemcpy1024x768x32(benchmark::State& state) { Memcpy(state, 1024 * 768 * 4); }
void BM_ConvertMemcpy1024x768x16(benchmark::State& state) { Memcpy(state, 1024 * 768 * 2); }
// Rows run in the order they are registered, so each reference is printed right after the
// conversion that writes the same number of bytes.
BENCHMARK(BM_Convert565To8888)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertMemcpy1024x768x32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert8888To565)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertMemcpy1024x768x16)->Unit(benchmark::kMicrosecond);

// Clear and fill of 1280 x 1024 x 32.
void BM_Clear1280x1024x32(benchmark::State& state) {
  CMipImage image(1280, 1024, CPixelFormat(kFormatX8R8G8B8));
  for (auto _ : state) ClearImage(image, CColor(0));
  state.SetBytesProcessed(state.iterations() * 1280 * 1024 * 4);
}
void BM_Fill1280x1024x32(benchmark::State& state) {
  CMipImage image(1280, 1024, CPixelFormat(kFormatX8R8G8B8));
  // The byte count below takes in the whole image, so it is right only if column 1279 and row 1023
  // belong to the rectangle.
  for (auto _ : state) FillRect(image, CIntRect(0, 0, 1279, 1023), CColor(0xFF336699));
  state.SetBytesProcessed(state.iterations() * 1280 * 1024 * 4);
}
void BM_ClearMemset1280x1024x32(benchmark::State& state) { Memset(state, 1280 * 1024 * 4); }
BENCHMARK(BM_Clear1280x1024x32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fill1280x1024x32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearMemset1280x1024x32)->Unit(benchmark::kMicrosecond);

// Runs of 16- and 24-bit pixels over 1280 x 1024, row by row, in the plain and SSE2 forms.
void FillRuns(benchmark::State& state, int bytes) {
  ForcedForm form(state.range(0));
  std::vector<uint8_t> image(size_t{1280} * 1024 * bytes);
  for (auto _ : state) {
    // One call per row, so the cost of starting a run is paid 1024 times a pass, which the
    // single-block reference does not show. Rows are packed: at 3 bytes a pixel, row 1 starts at
    // byte 3840.
    for (int y = 0; y < 1024; ++y)
      FillPixelRun(&image[size_t{1280} * bytes * y], 1280, bytes, 0x123456);
    // Nothing reads the image, so this makes the compiler treat the writes as seen and keep them.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 1280 * 1024 * bytes);
}
void BM_FillRun1280x1024x16(benchmark::State& state) { FillRuns(state, 2); }
void BM_FillRun1280x1024x24(benchmark::State& state) { FillRuns(state, 3); }
void BM_FillMemset1280x1024x16(benchmark::State& state) { Memset(state, 1280 * 1024 * 2); }
void BM_FillMemset1280x1024x24(benchmark::State& state) { Memset(state, 1280 * 1024 * 3); }
BENCHMARK(BM_FillRun1280x1024x16)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillMemset1280x1024x16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillRun1280x1024x24)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillMemset1280x1024x24)->Unit(benchmark::kMicrosecond);

// Frame scalers from 640 x 480.
template <typename T, typename Fn>
void Scale(benchmark::State& state, int width, int height, Fn fn) {
  std::vector<T> source(640 * 480), destination(static_cast<size_t>(width) * height);
  std::mt19937 rng(3);
  // 16-bit pixels keep their top bit clear, so red in a 565 source stays within 0 to 15; 32-bit
  // pixels use all their bits.
  for (auto& v : source) v = static_cast<T>(rng() & (sizeof(T) == 2 ? 0x7FFF : 0xFFFFFFFF));
  for (auto _ : state) {
    // The kernel gets the source's 480 rows and the destination width, but not the destination
    // height. That height must therefore agree with the kernel's own ratio, 600 / 480 = 1.25 or
    // 768 / 480 = 1.6, or the kernel would write past the destination.
    fn(source.data(), destination.data(), 480, width);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * width * height);
  // The cast keeps the product signed, like the iteration count; a bare sizeof would turn it
  // unsigned.
  state.SetBytesProcessed(state.iterations() * width * height * static_cast<int64_t>(sizeof(T)));
}
void BM_Scale565To800x600(benchmark::State& state) {
  // The kernel is picked once, before the timed loop, and called directly, so no ForcedForm is
  // needed. The template type must match the kernel's pixel size.
  Scale<uint16_t>(state, 800, 600, Form(state).scale565x125);
}
void BM_Scale565To1024x768(benchmark::State& state) {
  Scale<uint16_t>(state, 1024, 768, Form(state).scale565x160);
}
void BM_Scale32To800x600(benchmark::State& state) {
  Scale<uint32_t>(state, 800, 600, Form(state).scale32x125);
}
void BM_Scale32To1024x768(benchmark::State& state) {
  Scale<uint32_t>(state, 1024, 768, Form(state).scale32x160);
}
void BM_ScaleMemcpy800x600x16(benchmark::State& state) { Memcpy(state, 800 * 600 * 2); }
void BM_ScaleMemcpy1024x768x16(benchmark::State& state) { Memcpy(state, 1024 * 768 * 2); }
void BM_ScaleMemcpy800x600x32(benchmark::State& state) { Memcpy(state, 800 * 600 * 4); }
void BM_ScaleMemcpy1024x768x32(benchmark::State& state) { Memcpy(state, 1024 * 768 * 4); }
BENCHMARK(BM_Scale565To800x600)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleMemcpy800x600x16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scale565To1024x768)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleMemcpy1024x768x16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scale32To800x600)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleMemcpy800x600x32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scale32To1024x768)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleMemcpy1024x768x32)->Unit(benchmark::kMicrosecond);

// Full-screen blends at 1280 x 1024.
void BM_Blend32At1280x1024(benchmark::State& state) {
  // The destination is not refilled between passes, so from the second pass on the blend works
  // over its own earlier result.
  std::vector<uint32_t> source(1280 * 1024, 0x80402010), destination(1280 * 1024, 0x10203040);
  for (auto _ : state) {
    // The form is looked up again on each pass, a small cost beside 1,310,720 pixels.
    Form(state).blendRows32(source.data(), destination.data(), 128, 1280, 1024, 1280);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 1280 * 1024 * 4);
}
void BM_Blend565At1280x1024(benchmark::State& state) {
  std::vector<uint16_t> source(1280 * 1024, 0x8410), destination(1280 * 1024, 0x1234);
  for (auto _ : state) {
    Form(state).blendRows565(source.data(), destination.data(), 128, 1280, 1024, 1280);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 1280 * 1024 * 2);
}
void BM_BlendMemcpy1280x1024x32(benchmark::State& state) { Memcpy(state, 1280 * 1024 * 4); }
void BM_BlendMemcpy1280x1024x16(benchmark::State& state) { Memcpy(state, 1280 * 1024 * 2); }
BENCHMARK(BM_Blend32At1280x1024)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendMemcpy1280x1024x32)->Unit(benchmark::kMicrosecond);
void BM_Blend555At1280x1024(benchmark::State& state) {
  // The same middle grey as the 565 source, written for 555: 0x4210 is 16, 16, 16, where 0x8410 in
  // 565 is 16, 32, 16.
  std::vector<uint16_t> source(1280 * 1024, 0x4210), destination(1280 * 1024, 0x1234);
  for (auto _ : state) {
    Form(state).blendRows555(source.data(), destination.data(), 128, 1280, 1024, 1280);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 1280 * 1024 * 2);
}
BENCHMARK(BM_Blend565At1280x1024)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Blend555At1280x1024)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
// Serves both 16-bit blends, since each writes 1280 x 1024 x 2 = 2,621,440 bytes a pass.
BENCHMARK(BM_BlendMemcpy1280x1024x16)->Unit(benchmark::kMicrosecond);

}  // namespace
