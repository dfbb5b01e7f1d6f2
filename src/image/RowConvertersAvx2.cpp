// AVX2 forms of the frame row converters: eight 32-bit or sixteen 16-bit pixels a step, with the
// plain forms' exact arithmetic. Everything below the target pragma is compiled for AVX2 and runs
// only when the feature word has kCpuAvx2.
#include <immintrin.h>

#include "image/RowConverters.h"
#include "image/RowConvertersShared.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace Vorngen {
namespace {

using namespace rowconverters;

inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void Store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }

// Eight 24-bit pixels (exactly 24 bytes read) as 32-bit lanes with a zero fourth byte: the low
// half from bytes 0-11, the high half from bytes 12-23 (offsets 4-15 of the second window).
inline __m256i Gather24(const uint8_t* s) {
  const __m256i v = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8)), 1);
  const __m256i order = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                         4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
  return _mm256_shuffle_epi8(v, order);
}

// One row of the dither table for eight pixels; columnMask 3 takes columns 0-3 twice, 1 columns
// 0, 1 four times.
inline __m256i DitherRow(int row, int columnMask) {
  alignas(32) uint8_t bytes[32] = {};
  for (int c = 0; c < 8; ++c)
    for (int k = 0; k < 3; ++k) bytes[c * 4 + k] = kDither[row][c & columnMask][k];
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// Eight 32-bit lanes dithered into 16-bit pixels, each in the low half of its lane.
template <bool G6>
inline __m256i Dither8(__m256i p, __m256i table) {
  const __m256i v = _mm256_subs_epu8(_mm256_adds_epu8(p, table), _mm256_set1_epi8(3));
  const __m256i b = _mm256_and_si256(_mm256_srli_epi32(v, 3), _mm256_set1_epi32(0x1F));
  const __m256i g =
      _mm256_and_si256(_mm256_srli_epi32(v, G6 ? 5 : 6), _mm256_set1_epi32(G6 ? 0x7E0 : 0x3E0));
  const __m256i r =
      _mm256_and_si256(_mm256_srli_epi32(v, G6 ? 8 : 9), _mm256_set1_epi32(G6 ? 0xF800 : 0x7C00));
  return _mm256_or_si256(_mm256_or_si256(r, g), b);
}

// Sixteen pixels of two Dither8 results, in order (the pack works within 128-bit halves).
inline __m256i Pack16(__m256i low, __m256i high) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8);
}

template <bool G6, typename Load8>
int DitherRowPixels(uint16_t* d, int n, __m256i table, Load8 load8) {
  int x = 0;
  for (; x + 16 <= n; x += 16)
    Store(d + x, Pack16(Dither8<G6>(load8(x), table), Dither8<G6>(load8(x + 8), table)));
  for (; x + 8 <= n; x += 8) {
    const __m256i v = Pack16(Dither8<G6>(load8(x), table), _mm256_setzero_si256());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm256_castsi256_si128(v));
  }
  return x;
}

struct Avx2Steps {
  static int Copy32(const uint32_t* s, uint32_t* d, int n) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 8 <= n; x += 8) Store(d + x, _mm256_or_si256(Load(s + x), alpha));
    return x;
  }

  static int Spread565(const uint16_t* s, uint32_t* d, int n) {
    const __m256i m5 = _mm256_set1_epi16(31), m6 = _mm256_set1_epi16(63);
    int x = 0;
    for (; x + 16 <= n; x += 16) {
      // quarters 0, 2 | 1, 3: the in-half unpacks then give pixels 0-7 and 8-15 in order
      const __m256i v = _mm256_permute4x64_epi64(Load(s + x), 0xD8);
      const __m256i b = _mm256_slli_epi16(_mm256_and_si256(v, m5), 3);
      const __m256i g = _mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(v, 5), m6), 2);
      const __m256i r = _mm256_slli_epi16(_mm256_srli_epi16(v, 11), 3);
      const __m256i bg = _mm256_or_si256(b, _mm256_slli_epi16(g, 8));
      Store(d + x, _mm256_unpacklo_epi16(bg, r));
      Store(d + x + 8, _mm256_unpackhi_epi16(bg, r));
    }
    return x;
  }

  static int Copy24(const uint8_t* s, uint32_t* d, int n) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 8 <= n; x += 8) Store(d + x, _mm256_or_si256(Gather24(s + 3 * x), alpha));
    return x;
  }

  static int Dither32(const uint32_t* s, uint16_t* d, int n, int row, bool g6) {
    const __m256i table = DitherRow(row, 3);
    auto load8 = [s](int x) { return Load(s + x); };
    return g6 ? DitherRowPixels<true>(d, n, table, load8)
              : DitherRowPixels<false>(d, n, table, load8);
  }

  static int Dither24(const uint8_t* s, uint16_t* d, int n, int row, bool g6, int columnMask) {
    const __m256i table = DitherRow(row, columnMask);
    auto load8 = [s](int x) { return Gather24(s + 3 * x); };
    return g6 ? DitherRowPixels<true>(d, n, table, load8)
              : DitherRowPixels<false>(d, n, table, load8);
  }
};

constexpr RowConverters kAvx2 = MakeRowConverters<Avx2Steps>();

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const RowConverters& Avx2RowConverters() { return kAvx2; }

}  // namespace Vorngen
