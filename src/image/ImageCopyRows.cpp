// The 16 <-> 32-bit conversion rows in SSE2 and AVX2 steps. The channels are worked in 16-bit
// lanes: a 32-bit pixel is its low word (blue, green) and its high word (red, alpha).
#include "image/ImageCopyRows.h"

#include <immintrin.h>

#include "platform/CpuInfo.h"

namespace Vorngen::imagecopy {
namespace {

// The pixel layouts of the steps: 16-bit R5G6B5 (G6) or R5G5B5 with an optional top alpha bit;
// 32-bit blue, green and red bytes from the lowest with an optional alpha byte.
bool Is16(const CPixelFormat& f, bool& g6) {
  if (f.bitsPerPixel != 16 || f.blueMask != 0x1F) return false;
  g6 = f.redMask == 0xF800 && f.greenMask == 0x7E0 && f.alphaMask == 0;
  return g6 || (f.redMask == 0x7C00 && f.greenMask == 0x3E0 &&
                (f.alphaMask == 0 || f.alphaMask == 0x8000));
}
bool Is32(const CPixelFormat& f) {
  return f.bitsPerPixel == 32 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 &&
         f.blueMask == 0xFF && (f.alphaMask == 0 || f.alphaMask == 0xFF000000);
}

constexpr bool Keyed(AlphaRule rule) { return rule == AlphaRule::kKeyedOpaque; }
constexpr bool Opaque(AlphaRule rule) {
  return rule == AlphaRule::kKeyedOpaque || rule == AlphaRule::kOpaque;
}

// ---- SSE2: eight pixels a step ----

// Eight 16-bit pixels to the low and high words of their 32-bit pixels; shift-only, as the
// channel map (each channel's top bits at the top of its byte).
template <bool G6, AlphaRule Rule>
inline void Words16To32(__m128i v, __m128i opaqueHigh, __m128i key, __m128i& lo, __m128i& hi) {
  const __m128i blue = _mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x1F)), 3);
  const __m128i green = G6 ? _mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x7E0)), 5)
                           : _mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x3E0)), 6);
  lo = _mm_or_si128(blue, green);
  hi = _mm_and_si128(_mm_srli_epi16(v, G6 ? 8 : 7), _mm_set1_epi16(0xF8));
  if (Rule == AlphaRule::kMapAlpha)
    hi = _mm_or_si128(hi, _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0x8000))));
  if (Opaque(Rule)) hi = _mm_or_si128(hi, opaqueHigh);
  if (Keyed(Rule)) {
    const __m128i match = _mm_cmpeq_epi16(v, key);
    lo = _mm_andnot_si128(match, lo);
    hi = _mm_andnot_si128(match, hi);
  }
}

// Four 32-bit pixels to 16-bit ones in their 32-bit lanes: the top bits of blue and red placed
// by one multiply-add of their masked bytes (blue * 1 + red * 2048 or 1024, then >> 3), green
// shifted, and the top alpha bit.
template <bool G6, AlphaRule Rule>
inline __m128i Lanes32To16(__m128i v) {
  const __m128i blueRed = _mm_madd_epi16(_mm_and_si128(v, _mm_set1_epi32(0x00F800F8)),
                                         _mm_set1_epi32(G6 ? 2048 << 16 | 1 : 1024 << 16 | 1));
  const __m128i green = G6 ? _mm_srli_epi32(_mm_and_si128(v, _mm_set1_epi32(0xFC00)), 5)
                           : _mm_srli_epi32(_mm_and_si128(v, _mm_set1_epi32(0xF800)), 6);
  __m128i out = _mm_or_si128(_mm_srli_epi32(blueRed, 3), green);
  if (Rule == AlphaRule::kMapAlpha)
    out = _mm_or_si128(out, _mm_and_si128(_mm_srli_epi32(v, 16), _mm_set1_epi32(0x8000)));
  return out;
}

// The key as 16-bit steps compare it; no 16-bit pixel matches a key above 0xFFFF (never), whose
// rows take the opaque steps.
inline uint16_t Key16(uint32_t key, bool& never) {
  never = key > 0xFFFF;
  return static_cast<uint16_t>(key);
}

template <bool G6, AlphaRule Rule>
int Head16To32Sse2(const uint8_t* source, uint8_t* destination, int count, uint32_t key,
                   uint32_t opaque) {
  bool never = false;
  const uint16_t key16 = Key16(key, never);
  if (Keyed(Rule) && never)
    return Head16To32Sse2<G6, AlphaRule::kOpaque>(source, destination, count, key, opaque);
  const __m128i opaqueHigh = _mm_set1_epi16(static_cast<short>(opaque >> 16));
  const __m128i keys = _mm_set1_epi16(static_cast<short>(key16));
  const auto* s = reinterpret_cast<const __m128i*>(source);
  auto* d = reinterpret_cast<__m128i*>(destination);
  int x = 0;
  for (; x + 8 <= count; x += 8, ++s, d += 2) {
    __m128i lo, hi;
    Words16To32<G6, Rule>(_mm_loadu_si128(s), opaqueHigh, keys, lo, hi);
    _mm_storeu_si128(d, _mm_unpacklo_epi16(lo, hi));
    _mm_storeu_si128(d + 1, _mm_unpackhi_epi16(lo, hi));
  }
  return x;
}

// The 16-bit values of two vectors of 32-bit lanes are packed to words through the signed range
// of the saturating pack (moved down by 0x8000 and back); the opaque bits, which are clear in
// them, come with the way back.
template <bool G6, AlphaRule Rule>
int Head32To16Sse2(const uint8_t* source, uint8_t* destination, int count, uint32_t key,
                   uint32_t opaque) {
  const __m128i half = _mm_set1_epi32(0x8000);
  const __m128i back = _mm_set1_epi16(static_cast<short>(0x8000 ^ (Opaque(Rule) ? opaque : 0)));
  const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
  const auto* s = reinterpret_cast<const __m128i*>(source);
  auto* d = reinterpret_cast<__m128i*>(destination);
  int x = 0;
  for (; x + 8 <= count; x += 8, s += 2, ++d) {
    const __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1);
    __m128i out = _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(Lanes32To16<G6, Rule>(a), half),
                                                _mm_sub_epi32(Lanes32To16<G6, Rule>(b), half)),
                                back);
    if (Keyed(Rule)) {
      out = _mm_andnot_si128(_mm_packs_epi32(_mm_cmpeq_epi32(a, keys), _mm_cmpeq_epi32(b, keys)),
                             out);
    }
    _mm_storeu_si128(d, out);
  }
  return x;
}

// ---- AVX2: sixteen pixels a step, the same words in each 128-bit half ----

template <bool G6, AlphaRule Rule>
__attribute__((target("avx2"))) inline void Words16To32(__m256i v, __m256i opaqueHigh, __m256i key,
                                                        __m256i& lo, __m256i& hi) {
  const __m256i blue = _mm256_slli_epi16(_mm256_and_si256(v, _mm256_set1_epi16(0x1F)), 3);
  const __m256i green = G6 ? _mm256_slli_epi16(_mm256_and_si256(v, _mm256_set1_epi16(0x7E0)), 5)
                           : _mm256_slli_epi16(_mm256_and_si256(v, _mm256_set1_epi16(0x3E0)), 6);
  lo = _mm256_or_si256(blue, green);
  hi = _mm256_and_si256(_mm256_srli_epi16(v, G6 ? 8 : 7), _mm256_set1_epi16(0xF8));
  if (Rule == AlphaRule::kMapAlpha)
    hi = _mm256_or_si256(hi, _mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(0x8000))));
  if (Opaque(Rule)) hi = _mm256_or_si256(hi, opaqueHigh);
  if (Keyed(Rule)) {
    const __m256i match = _mm256_cmpeq_epi16(v, key);
    lo = _mm256_andnot_si256(match, lo);
    hi = _mm256_andnot_si256(match, hi);
  }
}

// Eight 32-bit pixels to 16-bit ones, times 8, in their 32-bit lanes: the top bits of each byte
// are kept and placed by two multiply-adds, of bytes into words (blue + green * 64 or 32, red *
// 32 + the alpha bit * 64) and of words into the lane (low + high * 64 or 32).
template <bool G6, AlphaRule Rule>
__attribute__((target("avx2"))) inline __m256i Lanes32To16x8(__m256i v) {
  constexpr bool kAlpha = Rule == AlphaRule::kMapAlpha;
  const uint32_t keep = (G6 ? 0x00F8FCF8u : 0x00F8F8F8u) | (kAlpha ? 0x80000000u : 0);
  const uint32_t bytes = G6 ? 0x00204001u : (kAlpha ? 0x40202001u : 0x00202001u);
  const __m256i words =
      _mm256_maddubs_epi16(_mm256_and_si256(v, _mm256_set1_epi32(static_cast<int>(keep))),
                           _mm256_set1_epi32(static_cast<int>(bytes)));
  return _mm256_madd_epi16(words, _mm256_set1_epi32(G6 ? 64 << 16 | 1 : 32 << 16 | 1));
}

template <bool G6, AlphaRule Rule>
__attribute__((target("avx2"))) int Head16To32Avx2(const uint8_t* source, uint8_t* destination,
                                                   int count, uint32_t key, uint32_t opaque) {
  bool never = false;
  const uint16_t key16 = Key16(key, never);
  if (Keyed(Rule) && never)
    return Head16To32Avx2<G6, AlphaRule::kOpaque>(source, destination, count, key, opaque);
  const __m256i opaqueHigh = _mm256_set1_epi16(static_cast<short>(opaque >> 16));
  const __m256i keys = _mm256_set1_epi16(static_cast<short>(key16));
  const auto* s = reinterpret_cast<const __m256i*>(source);
  auto* d = reinterpret_cast<__m256i*>(destination);
  int x = 0;
  for (; x + 16 <= count; x += 16, ++s, d += 2) {
    __m256i lo, hi;
    Words16To32<G6, Rule>(_mm256_loadu_si256(s), opaqueHigh, keys, lo, hi);
    // Pixels 0-3 and 8-11, then 4-7 and 12-15: put back in order.
    const __m256i first = _mm256_unpacklo_epi16(lo, hi), second = _mm256_unpackhi_epi16(lo, hi);
    _mm256_storeu_si256(d, _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(d + 1, _mm256_permute2x128_si256(first, second, 0x31));
  }
  return x;
}

template <bool G6, AlphaRule Rule>
__attribute__((target("avx2"))) int Head32To16Avx2(const uint8_t* source, uint8_t* destination,
                                                   int count, uint32_t key, uint32_t opaque) {
  const __m256i opaqueBits =
      _mm256_set1_epi16(static_cast<short>(Opaque(Rule) ? opaque & 0xFFFF : 0));
  const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
  const auto* s = reinterpret_cast<const __m256i*>(source);
  auto* d = reinterpret_cast<__m256i*>(destination);
  int x = 0;
  for (; x + 16 <= count; x += 16, s += 2, ++d) {
    const __m256i a = _mm256_loadu_si256(s), b = _mm256_loadu_si256(s + 1);
    // Packed in each half: pixels 0-3, 8-11, 4-7, 12-15, put in order at the end.
    __m256i out = _mm256_packus_epi32(_mm256_srli_epi32(Lanes32To16x8<G6, Rule>(a), 3),
                                      _mm256_srli_epi32(Lanes32To16x8<G6, Rule>(b), 3));
    if (Opaque(Rule)) out = _mm256_or_si256(out, opaqueBits);
    if (Keyed(Rule)) {
      out = _mm256_andnot_si256(
          _mm256_packs_epi32(_mm256_cmpeq_epi32(a, keys), _mm256_cmpeq_epi32(b, keys)), out);
    }
    _mm256_storeu_si256(d, _mm256_permute4x64_epi64(out, 0xD8));
  }
  return x;
}

// The heads of one form by direction, layout and rule.
template <template <bool, AlphaRule> class Pick>
RowHead Choose(bool g6, AlphaRule rule) {
  switch (rule) {
    case AlphaRule::kMapAlpha:
      return g6 ? Pick<true, AlphaRule::kMapAlpha>::kHead
                : Pick<false, AlphaRule::kMapAlpha>::kHead;
    case AlphaRule::kNoAlpha:
      return g6 ? Pick<true, AlphaRule::kNoAlpha>::kHead : Pick<false, AlphaRule::kNoAlpha>::kHead;
    case AlphaRule::kKeyedOpaque:
      return g6 ? Pick<true, AlphaRule::kKeyedOpaque>::kHead
                : Pick<false, AlphaRule::kKeyedOpaque>::kHead;
    case AlphaRule::kOpaque:
      return g6 ? Pick<true, AlphaRule::kOpaque>::kHead : Pick<false, AlphaRule::kOpaque>::kHead;
  }
  return nullptr;
}

template <bool G6, AlphaRule Rule>
struct Sse2From16 {
  static constexpr RowHead kHead = &Head16To32Sse2<G6, Rule>;
};
template <bool G6, AlphaRule Rule>
struct Sse2From32 {
  static constexpr RowHead kHead = &Head32To16Sse2<G6, Rule>;
};
template <bool G6, AlphaRule Rule>
struct Avx2From16 {
  static constexpr RowHead kHead = &Head16To32Avx2<G6, Rule>;
};
template <bool G6, AlphaRule Rule>
struct Avx2From32 {
  static constexpr RowHead kHead = &Head32To16Avx2<G6, Rule>;
};

}  // namespace

RowHead FindRowHead(const CPixelFormat& d, const CPixelFormat& s, AlphaRule rule, RowForm form) {
  if (form == RowForm::kPlain) return nullptr;
  const bool avx2 = form == RowForm::kAvx2;
  bool g6 = false;
  if (Is16(s, g6) && Is32(d)) {
    if (rule == AlphaRule::kMapAlpha && (s.alphaMask == 0 || d.alphaMask == 0)) return nullptr;
    return avx2 ? Choose<Avx2From16>(g6, rule) : Choose<Sse2From16>(g6, rule);
  }
  if (Is32(s) && Is16(d, g6)) {
    if (rule == AlphaRule::kMapAlpha && (s.alphaMask == 0 || d.alphaMask == 0)) return nullptr;
    return avx2 ? Choose<Avx2From32>(g6, rule) : Choose<Sse2From32>(g6, rule);
  }
  return nullptr;
}

RowForm ActiveRowForm() {
  if (CpuFeatureFlags & kCpuAvx2) return RowForm::kAvx2;
  if (CpuFeatureFlags & kCpuSse2) return RowForm::kSse2;
  return RowForm::kPlain;
}

}  // namespace Vorngen::imagecopy
