// The AVX2 form of the "IX" inverse transform: a row of eight values a register, the same wrapped
// 32-bit arithmetic as the SSE2 form. Compiled for AVX2; runs only when the feature word has
// kCpuAvx2.
#include <immintrin.h>

#include <cstdint>

#include "video/MovieFrameDecoderSimd.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace Vorngen::ixdct {
namespace {

inline void Transpose(__m256i (&r)[8]) {
  __m256i t[8], u[8];
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm256_unpacklo_epi32(r[2 * i], r[2 * i + 1]);
    t[2 * i + 1] = _mm256_unpackhi_epi32(r[2 * i], r[2 * i + 1]);
  }
  for (int i = 0; i < 2; ++i) {
    u[4 * i] = _mm256_unpacklo_epi64(t[4 * i], t[4 * i + 2]);
    u[4 * i + 1] = _mm256_unpackhi_epi64(t[4 * i], t[4 * i + 2]);
    u[4 * i + 2] = _mm256_unpacklo_epi64(t[4 * i + 1], t[4 * i + 3]);
    u[4 * i + 3] = _mm256_unpackhi_epi64(t[4 * i + 1], t[4 * i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    r[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
    r[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
  }
}

// One line of the transform down all eight columns; columns past `last` keep their values.
inline __m256i add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
inline __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
inline __m256i times3(__m256i a) { return add(a, _mm256_slli_epi32(a, 1)); }

inline void Columns(__m256i (&m)[8], int last) {
  const __m256i r0 = m[0], r1 = m[1], r2 = m[2], r3 = m[3];
  const __m256i r4 = m[4], r5 = m[5], r6 = m[6], r7 = m[7];
  const __m256i p10 = add(r0, r4), p11 = sub(r0, r4), p13 = add(r2, r6);
  const __m256i p12 = sub(_mm256_srai_epi32(times3(sub(r2, r6)), 1), p13);
  const __m256i p0 = add(p10, p13), p3 = sub(p10, p13), p1 = add(p11, p12), p2 = sub(p11, p12);
  const __m256i z13 = add(r5, r3), z10 = sub(r5, r3), z11 = add(r1, r7), z12 = sub(r1, r7);
  const __m256i p7 = add(z11, z13);
  const __m256i q11 = _mm256_srai_epi32(times3(sub(z11, z13)), 1);
  const __m256i s = add(z10, z12);
  const __m256i z5 = sub(_mm256_slli_epi32(s, 5), _mm256_slli_epi32(s, 1));
  const __m256i q10 = _mm256_srai_epi32(sub(add(_mm256_slli_epi32(z12, 4), z12), z5), 4);
  const __m256i q12 =
      _mm256_srai_epi32(sub(z5, add(_mm256_slli_epi32(z10, 5), _mm256_slli_epi32(z10, 3))), 4);
  const __m256i p6 = sub(q12, p7), p5 = sub(q11, p6), p4 = add(q10, p5);
  const __m256i out[8] = {add(p0, p7), add(p1, p6), add(p2, p5), sub(p3, p4),
                          add(p3, p4), sub(p2, p5), sub(p1, p6), sub(p0, p7)};
  if (last >= 7) {
    for (int i = 0; i < 8; ++i) m[i] = out[i];
    return;
  }
  const __m256i take =
      _mm256_cmpgt_epi32(_mm256_set1_epi32(last + 1), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  for (int i = 0; i < 8; ++i) m[i] = _mm256_blendv_epi8(m[i], out[i], take);
}

}  // namespace

void TransformAvx2(int32_t* block, bool rowsFirst, int last) {
  __m256i m[8];
  for (int i = 0; i < 8; ++i)
    m[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 8 * i));
  if (rowsFirst) Transpose(m);
  Columns(m, last);
  Transpose(m);
  Columns(m, 7);
  if (!rowsFirst) Transpose(m);
  for (int i = 0; i < 8; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + 8 * i), m[i]);
}

}  // namespace Vorngen::ixdct

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
