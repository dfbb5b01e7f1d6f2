// AVX2 copy runs of the word walk: eight texels gathered a step, with the plain result.
// Everything below the target pragma is compiled for AVX2 and runs only when the feature word
// has kCpuAvx2.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "panorama/warp/WarpRows.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace Vorngen {
namespace {

// Words sit in 32-bit lanes and are cut to 16 bits at each use, which gives the wrap of the plain
// run. Where gathering is ruled out, k stays 0 and the loop at the end draws the whole run.
template <int Bytes>
void Avx2Runs(const WarpWordTexture& t, const WarpWordRun* runs, int runCount, uint8_t* out) {
  // A 16-bit gather reads the two bytes after the texel: rows must have a texel to spare.
  const bool gather = t.shift >= 0 && t.shift < 32 && (Bytes == 4 || t.pitch >= t.maxU + 2);
  const __m256i ramp = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i words = _mm256_set1_epi32(0xFFFF);
  const __m256i maxU = _mm256_set1_epi32(t.maxU), maxV = _mm256_set1_epi32(t.maxV);
  const __m256i pitch = _mm256_set1_epi32(t.pitch);
  const __m128i shift = _mm_cvtsi32_si128(t.shift);
  // The int type is only what the intrinsic asks for; the gather scale Bytes makes the indices
  // count texels.
  const int* texels = reinterpret_cast<const int*>(t.texels);
  for (int i = 0; i < runCount; ++i) {
    const WarpWordRun& r = runs[i];
    int k = 0;
    if (gather) {
      const __m256i su = _mm256_set1_epi32(r.stepU), sv = _mm256_set1_epi32(r.stepV);
      __m256i u = _mm256_add_epi32(_mm256_set1_epi32(r.u), _mm256_mullo_epi32(ramp, su));
      __m256i v = _mm256_add_epi32(_mm256_set1_epi32(r.v), _mm256_mullo_epi32(ramp, sv));
      const __m256i su8 = _mm256_slli_epi32(su, 3), sv8 = _mm256_slli_epi32(sv, 3);
      for (; k + 8 <= r.count; k += 8, out += 8 * Bytes) {
        // Bits above the low 16 pile up in the lanes and must go before the shift, or the clamp
        // would see a column past the wrap.
        const __m256i tx =
            _mm256_min_epi32(_mm256_srl_epi32(_mm256_and_si256(u, words), shift), maxU);
        const __m256i ty =
            _mm256_min_epi32(_mm256_srl_epi32(_mm256_and_si256(v, words), shift), maxV);
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(ty, pitch), tx);
        const __m256i texel = _mm256_i32gather_epi32(texels, index, Bytes);
        if constexpr (Bytes == 4) {
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), texel);
        } else {
          // With two-byte texels the upper half holds the next texel; left in, it would make the
          // pack saturate.
          const __m256i low = _mm256_and_si256(texel, words);
          // The pack works inside each 128-bit half and leaves the quarters A A B B; 0x08 picks
          // quarters 0 and 2, so the low half holds the eight texels in order.
          const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(low, low), 0x08);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
        }
        u = _mm256_add_epi32(u, su8);
        v = _mm256_add_epi32(v, sv8);
      }
    }
    // Takes up at pixel k, the first one not gathered: 16 for a run of 20, leaving four.
    uint16_t u = static_cast<uint16_t>(r.u + k * r.stepU);
    uint16_t v = static_cast<uint16_t>(r.v + k * r.stepV);
    for (; k < r.count; ++k, out += Bytes) {
      const int tx = std::min(u >> t.shift, t.maxU), ty = std::min(v >> t.shift, t.maxV);
      std::memcpy(out, t.texels + (static_cast<intptr_t>(ty) * t.pitch + tx) * Bytes, Bytes);
      u = static_cast<uint16_t>(u + r.stepU), v = static_cast<uint16_t>(v + r.stepV);
    }
  }
}

constexpr WarpRowKernels kAvx2{&Avx2Runs<2>, &Avx2Runs<4>};

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const WarpRowKernels& Avx2WarpRows() { return kAvx2; }

}  // namespace Vorngen
