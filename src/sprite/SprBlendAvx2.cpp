// The AVX2 form of the sprite library's translucent rows; compiled for AVX2 below the target
// pragma, run only when the feature word has kCpuAvx2.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "sprite/SprLocal.h"  // before the pragma: library code stays plain

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace sprlib {
namespace {

// AVX2 operations of the vector forms.
struct Avx2 {
  using V = __m256i;
  static constexpr size_t kBytes = 32;
  static V Load(const void* p) { return _mm256_loadu_si256(static_cast<const V*>(p)); }
  static void Store(void* p, V v) { _mm256_storeu_si256(static_cast<V*>(p), v); }
  static V Set16(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static V Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V Mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
  static V MulHi16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
  static V Srl16(V a, __m128i n) { return _mm256_srl_epi16(a, n); }
  static V Sll16(V a, __m128i n) { return _mm256_sll_epi16(a, n); }
  static V Count(int n) { return _mm256_castsi128_si256(_mm_cvtsi32_si128(n)); }
  static __m128i Low(V v) { return _mm256_castsi256_si128(v); }
  template <int N>
  static V Srli16(V a) {
    return _mm256_srli_epi16(a, N);
  }
  template <int N>
  static V Srai16(V a) {
    return _mm256_srai_epi16(a, N);
  }
  template <int N>
  static V Slli16(V a) {
    return _mm256_slli_epi16(a, N);
  }
  static V Flags16(const uint8_t* f) {
    return _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f)));
  }
  static V Flags32(const uint8_t* f) {
    return _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f)));
  }
};

}  // namespace
}  // namespace sprlib

#include "sprite/SprBlendForms.h"

namespace sprlib {

void Blend16Avx2(const BlendRect& r, const Target& t) { Blend16Kinds<Avx2>(r, t); }
// 32-bit pixels of byte channels: each byte of the source beside the destination's, multiplied
// by its pair of weights and summed in one step (w and 32 - w on a channel of an opaque pixel,
// 0 and 32 elsewhere).
void Blend32Avx2(const BlendRect& r, const Target& t) {
  const uint32_t channels = t.masks[0] | t.masks[1] | t.masks[2];
  const uint16_t on = static_cast<uint16_t>(r.weight | (32 - r.weight) << 8), off = 32 << 8;
  uint64_t pattern = 0;
  for (int b = 0; b < 4; ++b)
    pattern |= uint64_t{(channels >> (8 * b) & 0xFF) ? on : off} << (16 * b);
  const __m256i offs = _mm256_set1_epi16(static_cast<short>(off));
  const __m256i change = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<int64_t>(pattern)), offs);
  for (size_t y = 0; y < r.rows; ++y) {
    const auto* s = static_cast<const uint32_t*>(r.source) + y * r.sourcePitch;
    const uint8_t* opaque = r.opaque + y * r.sourcePitch;
    auto* d = static_cast<uint32_t*>(r.destination) + y * r.destinationPitch;
    const size_t width = r.width;
    size_t k = 0;
    for (; k + 8 <= width; k += 8) {
      _mm_prefetch(reinterpret_cast<const char*>(d + r.destinationPitch + k), _MM_HINT_T0);
      const __m256i sv = Avx2::Load(s + k), dv = Avx2::Load(d + k);
      const __m256i flags = Avx2::Flags32(opaque + k);
      const __m256i wlo =
          _mm256_xor_si256(offs, _mm256_and_si256(_mm256_unpacklo_epi32(flags, flags), change));
      const __m256i whi =
          _mm256_xor_si256(offs, _mm256_and_si256(_mm256_unpackhi_epi32(flags, flags), change));
      const __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(sv, dv), wlo);
      const __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(sv, dv), whi);
      Avx2::Store(d + k, _mm256_packus_epi16(_mm256_srli_epi16(lo, 5), _mm256_srli_epi16(hi, 5)));
    }
    BlendPlain(s + k, opaque + k, d + k, width - k, r.weight, t);
  }
}
}  // namespace sprlib

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
