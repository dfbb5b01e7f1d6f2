// SSE2 forms of the frame row converters: four 32-bit or eight 16-bit pixels a step, with the
// plain forms' exact arithmetic (saturating byte adds and subtracts for the dither).
#include <emmintrin.h>

#include "image/RowConverters.h"
#include "image/RowConvertersShared.h"

namespace Vorngen {
namespace {

using namespace rowconverters;

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// Four 24-bit pixels (exactly 12 bytes read) as 32-bit lanes; the fourth byte of a lane is
// whatever followed the pixel.
inline __m128i Gather24(const uint8_t* s) {
  uint32_t last;
  std::memcpy(&last, s + 8, 4);
  const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)),
                                       _mm_cvtsi32_si128(static_cast<int>(last)));
  const __m128i p01 = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
  const __m128i p23 = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
  return _mm_unpacklo_epi64(p01, p23);
}

// One row of the dither table for four pixels; columnMask 3 takes columns 0-3, 1 columns 0, 1,
// 0, 1.
inline __m128i DitherRow(int row, int columnMask) {
  alignas(16) uint8_t bytes[16] = {};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 3; ++k) bytes[c * 4 + k] = kDither[row][c & columnMask][k];
  return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

// Four 32-bit lanes dithered and packed into four 16-bit pixels (the low 64 bits).
inline __m128i Dither4(__m128i p, __m128i table, bool g6) {
  const __m128i v = _mm_subs_epu8(_mm_adds_epu8(p, table), _mm_set1_epi8(3));
  const __m128i m5 = _mm_set1_epi32(0x1F);
  const __m128i b = _mm_and_si128(_mm_srli_epi32(v, 3), m5);
  __m128i g, r;
  if (g6) {
    g = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, 10), _mm_set1_epi32(0x3F)), 5);
    r = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, 19), m5), 11);
  } else {
    g = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, 11), m5), 5);
    r = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, 19), m5), 10);
  }
  // sign-extended low words pack exactly
  const __m128i words = _mm_srai_epi32(_mm_slli_epi32(_mm_or_si128(_mm_or_si128(r, g), b), 16), 16);
  return _mm_packs_epi32(words, words);
}

struct Sse2Steps {
  static int Copy32(const uint32_t* s, uint32_t* d, int n) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 4 <= n; x += 4) Store(d + x, _mm_or_si128(Load(s + x), alpha));
    return x;
  }

  static int Spread565(const uint16_t* s, uint32_t* d, int n) {
    const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
      const __m128i v = Load(s + x);
      const __m128i b = _mm_slli_epi16(_mm_and_si128(v, m5), 3);
      const __m128i g = _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(v, 5), m6), 2);
      const __m128i r = _mm_slli_epi16(_mm_srli_epi16(v, 11), 3);
      const __m128i bg = _mm_or_si128(b, _mm_slli_epi16(g, 8));
      Store(d + x, _mm_unpacklo_epi16(bg, r));
      Store(d + x + 4, _mm_unpackhi_epi16(bg, r));
    }
    return x;
  }

  static int Copy24(const uint8_t* s, uint32_t* d, int n) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 4 <= n; x += 4) Store(d + x, _mm_or_si128(Gather24(s + 3 * x), alpha));
    return x;
  }

  static int Dither32(const uint32_t* s, uint16_t* d, int n, int row, bool g6) {
    const __m128i table = DitherRow(row, 3);
    int x = 0;
    for (; x + 4 <= n; x += 4)
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), Dither4(Load(s + x), table, g6));
    return x;
  }

  static int Dither24(const uint8_t* s, uint16_t* d, int n, int row, bool g6, int columnMask) {
    const __m128i table = DitherRow(row, columnMask);
    int x = 0;
    for (; x + 4 <= n; x += 4)
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), Dither4(Gather24(s + 3 * x), table, g6));
    return x;
  }
};

constexpr RowConverters kSimd = MakeRowConverters<Sse2Steps>();

}  // namespace

const RowConverters& SimdRowConverters() { return kSimd; }

}  // namespace Vorngen
