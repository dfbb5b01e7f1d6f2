// Shadow spans of the Pentium II and SSE rows: the receiver's stored depth carried into the
// light's view and tested against the 16-bit shadow map, painting the flat colour in shadow.
#include <emmintrin.h>

#include <cstdint>

#include "raster/MmxFamily.h"
#include "raster/Truncate.h"
#include "raster/WorkingStore.h"
#include "raster/spans/SpanAccess.h"

namespace Vorngen {
namespace {

constexpr double kDepthScale = 2147483520.0;

// Nearest integer, ties to even, whatever the rounding mode; 0x80000000 out of range.
int32_t RoundToNearestEven(float f) {
  if (!(f > -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
  const int32_t t = static_cast<int32_t>(f);
  const float fraction = f - static_cast<float>(t);
  if (fraction > 0.5f || (fraction == 0.5f && (t & 1))) return t + 1;
  if (fraction < -0.5f || (fraction == -0.5f && (t & 1))) return t - 1;
  return t;
}

// The map test of one pixel from its map column, row and the receiver's depth in map units.
void Test(const SpanContext& c, uint8_t* pixel, int32_t column, int32_t row, int32_t e) {
  if (static_cast<uint32_t>(column) & c.mTexOutsideU) return;
  if (static_cast<uint32_t>(row) & c.mTexOutsideV) return;
  const uint32_t offset =
      (static_cast<uint32_t>(row) << c.nTexRowShift) + 2 * static_cast<uint32_t>(column);
  const uint32_t m = Load16(c.pTexels + offset);
  if (static_cast<int32_t>(m - static_cast<uint32_t>(e)) > c.nShadowBias) Store16(pixel, c.nColor);
}

}  // namespace

void SpanShadowFlatII(SpanContext& c) {
  const WorkingStore& s = TheWorkingStore();
  const double x0 = s.nSpanStart;
  double q = x0 * c.fShadowQDx + c.fShadowQLine;
  double sv = x0 * c.fShadowSDx + c.fShadowSLine;
  double t = x0 * c.fShadowTDx + c.fShadowTLine;
  for (int x = s.nSpanStart; x < s.nSpanEnd;
       ++x, q += c.fShadowQDx, sv += c.fShadowSDx, t += c.fShadowTDx) {
    const int32_t d = static_cast<int32_t>(Load32(s.pZLine + 4 * intptr_t{x}));
    const double w = kDepthScale / d;
    const double r = 1.0 / (q * w + c.fShadowQOfs);
    const int32_t column = TruncToInt((sv * w + c.fShadowSOfs) * r + c.fShadowOfsS);
    const int32_t row = TruncToInt((t * w + c.fShadowTOfs) * r + c.fShadowOfsT);
    Test(c, s.pLine + 2 * intptr_t{x}, column, row, TruncToInt(r * 32767.0));
  }
}

// Four pixels at once in single precision, with approximate reciprocals for both divisions.
void SpanShadowFlatSSE(SpanContext& c) {
  const WorkingStore& s = TheWorkingStore();
  const __m128 qDx = _mm_set1_ps(c.fShadowQDx), sDx = _mm_set1_ps(c.fShadowSDx),
               tDx = _mm_set1_ps(c.fShadowTDx);
  for (int x = s.nSpanStart; x < s.nSpanEnd; x += 4) {
    const int lanes = s.nSpanEnd - x < 4 ? s.nSpanEnd - x : 4;
    alignas(16) int32_t depth[4] = {1, 1, 1, 1};
    for (int j = 0; j < lanes; ++j)
      depth[j] = static_cast<int32_t>(Load32(s.pZLine + 4 * intptr_t{x + j}));
    const __m128 column = _mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3));
    const __m128 q = _mm_add_ps(_mm_mul_ps(column, qDx), _mm_set1_ps(c.fShadowQLine));
    const __m128 sv = _mm_add_ps(_mm_mul_ps(column, sDx), _mm_set1_ps(c.fShadowSLine));
    const __m128 t = _mm_add_ps(_mm_mul_ps(column, tDx), _mm_set1_ps(c.fShadowTLine));
    const __m128 d = _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(depth)));
    const __m128 w = _mm_mul_ps(_mm_set1_ps(static_cast<float>(kDepthScale)), _mm_rcp_ps(d));
    const __m128 r = _mm_rcp_ps(_mm_add_ps(_mm_mul_ps(q, w), _mm_set1_ps(c.fShadowQOfs)));
    const __m128 mapS =
        _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(sv, w), _mm_set1_ps(c.fShadowSOfs)), r),
                   _mm_set1_ps(c.fShadowOfsS));
    const __m128 mapT =
        _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(t, w), _mm_set1_ps(c.fShadowTOfs)), r),
                   _mm_set1_ps(c.fShadowOfsT));
    const __m128 e = _mm_mul_ps(r, _mm_set1_ps(32767.0f));
    alignas(16) float lanesS[4], lanesT[4], lanesE[4];
    _mm_store_ps(lanesS, mapS);
    _mm_store_ps(lanesT, mapT);
    _mm_store_ps(lanesE, e);
    for (int j = 0; j < lanes; ++j)
      Test(c, s.pLine + 2 * intptr_t{x + j}, RoundToNearestEven(lanesS[j]),
           RoundToNearestEven(lanesT[j]), RoundToNearestEven(lanesE[j]));
  }
}

}  // namespace Vorngen
