// Copy runs of the word walk: pixels from packed 10.6 texture words stepped by fixed words
// (wrapping at 16 bits), each texel at min(u >> shift, maxU), min(v >> shift, maxV), in three
// forms with one result: plain, SSE2 (eight indices a step), AVX2 (eight gathered texels a step).
#pragma once

#include <cstdint>

namespace Vorngen {

struct WarpWordRun {
  const uint8_t* texels;
  int32_t pitch;  // in texels
  int32_t maxU, maxV;
  int32_t shift;
  uint16_t u, v, stepU, stepV;
};

using WarpCopyRunFn = void (*)(const WarpWordRun& run, int count, uint8_t* out);

struct WarpRowKernels {
  WarpCopyRunFn copy16;
  WarpCopyRunFn copy32;
};

const WarpRowKernels& PlainWarpRows();
const WarpRowKernels& Sse2WarpRows();
// Only for a processor with kCpuAvx2.
const WarpRowKernels& Avx2WarpRows();
// The form of a feature word: AVX2 with kCpuAvx2, else SSE2 with kCpuMmx, else plain.
const WarpRowKernels& WarpRowsFor(uint32_t features);

}  // namespace Vorngen
