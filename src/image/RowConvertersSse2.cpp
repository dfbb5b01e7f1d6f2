// SSE2 forms of the frame row converters: four 32-bit or eight 16-bit pixels a step (eight a
// step for the dither), with the plain forms' exact arithmetic (saturating byte adds and
// subtracts for the dither).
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

// Four 32-bit lanes dithered into 16-bit pixels, each in the low half of its lane.
template <bool G6>
inline __m128i Dither4(__m128i p, __m128i table) {
  const __m128i v = _mm_subs_epu8(_mm_adds_epu8(p, table), _mm_set1_epi8(3));
  const __m128i b = _mm_and_si128(_mm_srli_epi32(v, 3), _mm_set1_epi32(0x1F));
  const __m128i g =
      _mm_and_si128(_mm_srli_epi32(v, G6 ? 5 : 6), _mm_set1_epi32(G6 ? 0x7E0 : 0x3E0));
  const __m128i r =
      _mm_and_si128(_mm_srli_epi32(v, G6 ? 8 : 9), _mm_set1_epi32(G6 ? 0xF800 : 0x7C00));
  return _mm_or_si128(_mm_or_si128(r, g), b);
}

// Eight pixels of two Dither4 results. The signed pack is exact for 555 pixels; 565 ones are
// moved into the signed range and back.
template <bool G6>
inline __m128i Pack8(__m128i low, __m128i high) {
  if (!G6) return _mm_packs_epi32(low, high);
  const __m128i half = _mm_set1_epi32(0x8000);
  return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(low, half), _mm_sub_epi32(high, half)),
                       _mm_set1_epi16(static_cast<short>(0x8000)));
}

template <bool G6, typename Load4>
int DitherRowPixels(uint16_t* d, int n, __m128i table, Load4 load4) {
  int x = 0;
  for (; x + 8 <= n; x += 8)
    Store(d + x, Pack8<G6>(Dither4<G6>(load4(x), table), Dither4<G6>(load4(x + 4), table)));
  for (; x + 4 <= n; x += 4) {
    const __m128i v = Dither4<G6>(load4(x), table);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), Pack8<G6>(v, v));
  }
  return x;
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
    auto load4 = [s](int x) { return Load(s + x); };
    return g6 ? DitherRowPixels<true>(d, n, table, load4)
              : DitherRowPixels<false>(d, n, table, load4);
  }

  static int Dither24(const uint8_t* s, uint16_t* d, int n, int row, bool g6, int columnMask) {
    const __m128i table = DitherRow(row, columnMask);
    auto load4 = [s](int x) { return Gather24(s + 3 * x); };
    return g6 ? DitherRowPixels<true>(d, n, table, load4)
              : DitherRowPixels<false>(d, n, table, load4);
  }
};

constexpr RowConverters kSimd = MakeRowConverters<Sse2Steps>();

}  // namespace

const RowConverters& SimdRowConverters() { return kSimd; }

}  // namespace Vorngen
