// Plain and SSE2 copy runs of the word walk, and the choice of a form.
#include "panorama/warp/WarpRows.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/CpuInfo.h"

namespace Vorngen {

namespace {

// A memcpy of constant size needs no alignment of the texels or the target.
template <int Bytes>
void Store(uint8_t* out, const uint8_t* texel) {
  std::memcpy(out, texel, Bytes);
}

// Returns the end of what it wrote, from which PlainRuns and Sse2Runs carry on. With a shift of 6
// the word 200 reads texel 3; 65500 stepped by 100 wraps to 64 and reads texel 1.
template <int Bytes>
uint8_t* PlainRun(const WarpWordTexture& t, uint16_t u, uint16_t v, uint16_t su, uint16_t sv,
                  int count, uint8_t* out) {
  for (int k = 0; k < count; ++k, out += Bytes) {
    const int tx = std::min(u >> t.shift, t.maxU), ty = std::min(v >> t.shift, t.maxV);
    Store<Bytes>(out, t.texels + (static_cast<intptr_t>(ty) * t.pitch + tx) * Bytes);
    u = static_cast<uint16_t>(u + su), v = static_cast<uint16_t>(v + sv);
  }
  return out;
}

template <int Bytes>
void PlainRuns(const WarpWordTexture& t, const WarpWordRun* runs, int runCount, uint8_t* out) {
  for (int i = 0; i < runCount; ++i) {
    const WarpWordRun& r = runs[i];
    out = PlainRun<Bytes>(t, r.u, r.v, r.stepU, r.stepV, r.count, out);
  }
}

// Eight texel indices a step from word lanes: the shifted words clamped as signed words (the
// shift keeps them below 32768), then column + row * pitch by a multiply-add of the pairs.
template <int Bytes>
void Sse2Runs(const WarpWordTexture& t, const WarpWordRun* runs, int runCount, uint8_t* out) {
  // The lanes below are signed words. A shift of 0 would leave words from 32768 up negative, and
  // the multiply-add takes the pitch as a signed 16-bit factor; such textures go the plain way
  // with the same result.
  if (t.shift < 1 || t.shift > 15 || t.pitch > 32767 || t.pitch < 0)
    return PlainRuns<Bytes>(t, runs, runCount, out);
  const __m128i ramp = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  // A shifted word is at most 32767, so cutting a larger limit to that changes no texel.
  const __m128i maxU = _mm_set1_epi16(static_cast<int16_t>(std::clamp(t.maxU, -32768, 32767)));
  const __m128i maxV = _mm_set1_epi16(static_cast<int16_t>(std::clamp(t.maxV, -32768, 32767)));
  const __m128i shift = _mm_cvtsi32_si128(t.shift);
  // Low word 1, high word pitch: column 3 and row 2 at a pitch of 256 give 3 * 1 + 2 * 256 = 515.
  const __m128i pitch = _mm_set1_epi32(1 | t.pitch << 16);
  for (int i = 0; i < runCount; ++i) {
    const WarpWordRun& r = runs[i];
    const __m128i su = _mm_set1_epi16(static_cast<int16_t>(r.stepU));
    const __m128i sv = _mm_set1_epi16(static_cast<int16_t>(r.stepV));
    // The low halves of the products suffice, since lane k must hold u + k * step modulo 65536,
    // just as the plain run wraps.
    __m128i u = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(r.u)), _mm_mullo_epi16(ramp, su));
    __m128i v = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(r.v)), _mm_mullo_epi16(ramp, sv));
    const __m128i su8 = _mm_slli_epi16(su, 3), sv8 = _mm_slli_epi16(sv, 3);
    int k = 0;
    for (; k + 8 <= r.count; k += 8, out += 8 * Bytes) {
      const __m128i tx = _mm_min_epi16(_mm_srl_epi16(u, shift), maxU);
      const __m128i ty = _mm_min_epi16(_mm_srl_epi16(v, shift), maxV);
      const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi16(tx, ty), pitch);
      const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi16(tx, ty), pitch);
      // Index pairs out of the lanes through 64-bit moves.
      const uint64_t pairs[4] = {
          static_cast<uint64_t>(_mm_cvtsi128_si64(low)),
          static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(low, low))),
          static_cast<uint64_t>(_mm_cvtsi128_si64(high)),
          static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(high, high)))};
      for (int j = 0; j < 4; ++j) {
        // The low half of each pair is the earlier pixel.
        const intptr_t a = static_cast<int32_t>(pairs[j]), b = static_cast<int32_t>(pairs[j] >> 32);
        Store<Bytes>(out + 2 * j * Bytes, t.texels + a * Bytes);
        Store<Bytes>(out + (2 * j + 1) * Bytes, t.texels + b * Bytes);
      }
      u = _mm_add_epi16(u, su8);
      v = _mm_add_epi16(v, sv8);
    }
    // A run of 13 leaves five pixels here; the start words are cut to 16 bits again, so they equal
    // those the lanes had reached.
    if (k < r.count)
      out = PlainRun<Bytes>(t, static_cast<uint16_t>(r.u + k * r.stepU),
                            static_cast<uint16_t>(r.v + k * r.stepV), r.stepU, r.stepV, r.count - k,
                            out);
  }
}

constexpr WarpRowKernels kPlain{&PlainRuns<2>, &PlainRuns<4>};
constexpr WarpRowKernels kSse2{&Sse2Runs<2>, &Sse2Runs<4>};

}  // namespace

const WarpRowKernels& PlainWarpRows() { return kPlain; }
const WarpRowKernels& Sse2WarpRows() { return kSse2; }

const WarpRowKernels& WarpRowsFor(uint32_t features) {
  return (features & kCpuMmx) ? Sse2WarpRows() : PlainWarpRows();
}

}  // namespace Vorngen
