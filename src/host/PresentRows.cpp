// Widening of R5G6B5 rows for presentation, plain and in SSE2 steps.
#include "host/PresentRows.h"

#include <emmintrin.h>

namespace host {

namespace {

bool g_sse2 = true;

}  // namespace

void UseSse2PresentRows(bool use) { g_sse2 = use; }

void Widen565RowPlain(const uint16_t* from, uint32_t* to, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t v = from[i];
    uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
    to[i] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
  }
}

// A 5-bit c widens to (c * 33) >> 2 = c << 3 | c >> 2; a 6-bit c, kept at bit 5, to the high
// word of (c << 5) * (65 << 7), which is (c * 65) >> 4 = c << 2 | c >> 4.
void Widen565Row(const uint16_t* from, uint32_t* to, int count) {
  if (!g_sse2) return Widen565RowPlain(from, to, count);
  const __m128i five = _mm_set1_epi16(0x1F), thirtyThree = _mm_set1_epi16(33);
  const __m128i green = _mm_set1_epi16(0x7E0), widenGreen = _mm_set1_epi16(65 << 7);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(v, five), thirtyThree), 2);
    const __m128i g = _mm_slli_epi16(_mm_mulhi_epu16(_mm_and_si128(v, green), widenGreen), 8);
    const __m128i r = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(v, 11), thirtyThree), 2);
    const __m128i low = _mm_or_si128(b, g);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi16(low, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 4), _mm_unpackhi_epi16(low, r));
  }
  Widen565RowPlain(from + i, to + i, count - i);
}

}  // namespace host
