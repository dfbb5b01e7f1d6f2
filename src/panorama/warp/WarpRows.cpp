// Plain and SSE2 copy runs of the word walk, and the choice of a form.
#include "panorama/warp/WarpRows.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/CpuInfo.h"

namespace Vorngen {

namespace {

template <int Bytes>
void Store(uint8_t* out, const uint8_t* texel) {
  std::memcpy(out, texel, Bytes);
}

template <int Bytes>
void PlainRun(const WarpWordRun& r, int count, uint8_t* out) {
  uint16_t u = r.u, v = r.v;
  for (int k = 0; k < count; ++k, out += Bytes) {
    const int tx = std::min(u >> r.shift, r.maxU), ty = std::min(v >> r.shift, r.maxV);
    Store<Bytes>(out, r.texels + (static_cast<intptr_t>(ty) * r.pitch + tx) * Bytes);
    u = static_cast<uint16_t>(u + r.stepU), v = static_cast<uint16_t>(v + r.stepV);
  }
}

// Eight texel indices a step from word lanes: the shifted words clamped as signed words (the
// shift keeps them below 32768), then column + row * pitch by a multiply-add of the pairs.
template <int Bytes>
void Sse2Run(const WarpWordRun& r, int count, uint8_t* out) {
  if (r.shift < 1 || r.pitch > 32767 || r.pitch < 0) return PlainRun<Bytes>(r, count, out);
  const __m128i ramp = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  __m128i u = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(r.u)),
                            _mm_mullo_epi16(ramp, _mm_set1_epi16(static_cast<int16_t>(r.stepU))));
  __m128i v = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(r.v)),
                            _mm_mullo_epi16(ramp, _mm_set1_epi16(static_cast<int16_t>(r.stepV))));
  const __m128i stepU = _mm_set1_epi16(static_cast<int16_t>(r.stepU * 8));
  const __m128i stepV = _mm_set1_epi16(static_cast<int16_t>(r.stepV * 8));
  const __m128i maxU = _mm_set1_epi16(static_cast<int16_t>(std::clamp(r.maxU, -32768, 32767)));
  const __m128i maxV = _mm_set1_epi16(static_cast<int16_t>(std::clamp(r.maxV, -32768, 32767)));
  const __m128i shift = _mm_cvtsi32_si128(r.shift);
  const __m128i pitch = _mm_set1_epi32(1 | r.pitch << 16);
  alignas(16) int32_t index[8];
  int k = 0;
  for (; k + 8 <= count; k += 8, out += 8 * Bytes) {
    const __m128i tx = _mm_min_epi16(_mm_srl_epi16(u, shift), maxU);
    const __m128i ty = _mm_min_epi16(_mm_srl_epi16(v, shift), maxV);
    _mm_store_si128(reinterpret_cast<__m128i*>(index),
                    _mm_madd_epi16(_mm_unpacklo_epi16(tx, ty), pitch));
    _mm_store_si128(reinterpret_cast<__m128i*>(index + 4),
                    _mm_madd_epi16(_mm_unpackhi_epi16(tx, ty), pitch));
    for (int j = 0; j < 8; ++j)
      Store<Bytes>(out + j * Bytes, r.texels + static_cast<intptr_t>(index[j]) * Bytes);
    u = _mm_add_epi16(u, stepU);
    v = _mm_add_epi16(v, stepV);
  }
  if (k == count) return;
  WarpWordRun rest = r;
  rest.u = static_cast<uint16_t>(r.u + k * r.stepU);
  rest.v = static_cast<uint16_t>(r.v + k * r.stepV);
  PlainRun<Bytes>(rest, count - k, out);
}

constexpr WarpRowKernels kPlain{&PlainRun<2>, &PlainRun<4>};
constexpr WarpRowKernels kSse2{&Sse2Run<2>, &Sse2Run<4>};

}  // namespace

const WarpRowKernels& PlainWarpRows() { return kPlain; }
const WarpRowKernels& Sse2WarpRows() { return kSse2; }

const WarpRowKernels& WarpRowsFor(uint32_t features) {
  if (features & kCpuAvx2) return Avx2WarpRows();
  return (features & kCpuMmx) ? Sse2WarpRows() : PlainWarpRows();
}

}  // namespace Vorngen
