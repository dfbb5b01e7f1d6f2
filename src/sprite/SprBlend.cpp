// Translucent rows of the sprite library: whole rows of opaque-or-not pixels blended over the
// surface in plain, SSE2 and AVX2 forms with the same arithmetic, the form taken from the
// processor's feature word at each row.
#include <immintrin.h>

#include "platform/CpuInfo.h"
#include "sprite/SprBlendForms.h"

namespace sprlib {
namespace {

// SSE2 operations of the vector forms.
struct Sse2 {
  using V = __m128i;
  static constexpr size_t kBytes = 16;
  static V Load(const void* p) { return _mm_loadu_si128(static_cast<const V*>(p)); }
  static void Store(void* p, V v) { _mm_storeu_si128(static_cast<V*>(p), v); }
  static V Set16(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static V Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
  static V Or(V a, V b) { return _mm_or_si128(a, b); }
  static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
  static V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
  static V MulHi16(V a, V b) { return _mm_mulhi_epi16(a, b); }
  static V Srl16(V a, __m128i n) { return _mm_srl_epi16(a, n); }
  static V Sll16(V a, __m128i n) { return _mm_sll_epi16(a, n); }
  static V Count(int n) { return _mm_cvtsi32_si128(n); }  // a shift count
  static __m128i Low(V v) { return v; }
  template <int N>
  static V Srli16(V a) {
    return _mm_srli_epi16(a, N);
  }
  template <int N>
  static V Srai16(V a) {
    return _mm_srai_epi16(a, N);
  }
  template <int N>
  static V Slli16(V a) {
    return _mm_slli_epi16(a, N);
  }
  // The opaque flags (0xFF or 0) of the vector's 16-bit or 32-bit lanes, widened.
  static V Flags16(const uint8_t* f) {
    const V b = _mm_loadl_epi64(reinterpret_cast<const V*>(f));
    return _mm_unpacklo_epi8(b, b);
  }
  static V Flags32(const uint8_t* f) {
    int32_t word;
    __builtin_memcpy(&word, f, 4);
    const V b = _mm_cvtsi32_si128(word);
    const V w = _mm_unpacklo_epi8(b, b);
    return _mm_unpacklo_epi16(w, w);
  }
};

// Each channel of a 32-bit target is a whole byte: blended byte by byte.
bool ChannelsAreBytes(const Target& t) {
  for (const uint32_t m : t.masks)
    if (m != 0xFFu << (m ? __builtin_ctz(m) / 8 * 8 : 0)) return false;
  return true;
}

template <class T>
void BlendPlainRows(const BlendRect& r, const Target& t) {
  for (size_t y = 0; y < r.rows; ++y)
    BlendPlain(static_cast<const T*>(r.source) + y * r.sourcePitch, r.opaque + y * r.sourcePitch,
               static_cast<T*>(r.destination) + y * r.destinationPitch, r.width, r.weight, t);
}

}  // namespace

void Blend16Sse2(const BlendRect& r, const Target& t) { Blend16Kinds<Sse2>(r, t); }
void Blend32Sse2(const BlendRect& r, const Target& t) { Blend32<Sse2>(r, t); }
void BlendRows(const BlendRect& r, const Target& t) {
  const bool avx2 = CpuFeatureFlags & kCpuAvx2, sse2 = CpuFeatureFlags & kCpuSse2;
  if (t.bytes == 2) {
    if (avx2)
      Blend16Avx2(r, t);
    else if (sse2)
      Blend16Sse2(r, t);
    else
      BlendPlainRows<uint16_t>(r, t);
  } else if (ChannelsAreBytes(t) && (avx2 || sse2)) {
    avx2 ? Blend32Avx2(r, t) : Blend32Sse2(r, t);
  } else {
    BlendPlainRows<uint32_t>(r, t);
  }
}

}  // namespace sprlib
