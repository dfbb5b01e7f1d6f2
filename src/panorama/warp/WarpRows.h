// Copy runs of the word walk: pixels from packed 10.6 texture words stepped by fixed words
// (wrapping at 16 bits), each texel at min(u >> shift, maxU), min(v >> shift, maxV), in two
// forms with one result: plain, and SSE2 (eight indices a step). An AVX2 form with gathers gains
// nothing on SSE2: the texel loads bound both.
#pragma once

#include <cstdint>

namespace Vorngen {

// The texture of the runs: texel bytes, row pitch in texels, the last column and row, and the
// shift from a word to its texel.
struct WarpWordTexture {
  const uint8_t* texels;
  int32_t pitch;
  int32_t maxU, maxV;
  int32_t shift;
};

// Count pixels from the words u, v on, stepped by stepU, stepV.
struct WarpWordRun {
  uint16_t u, v, stepU, stepV;
  int32_t count;
};

// Draws the runs one after the other from out on.
using WarpCopyRunsFn = void (*)(const WarpWordTexture& texture, const WarpWordRun* runs,
                                int runCount, uint8_t* out);

struct WarpRowKernels {
  WarpCopyRunsFn copy16;
  WarpCopyRunsFn copy32;
};

const WarpRowKernels& PlainWarpRows();
const WarpRowKernels& Sse2WarpRows();
// The form of a feature word: SSE2 with kCpuMmx, else plain.
const WarpRowKernels& WarpRowsFor(uint32_t features);

}  // namespace Vorngen
