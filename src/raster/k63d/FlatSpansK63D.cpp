// K6-3D untextured spans: depth-only passes into 16- and 32-bit depth images, and the shadow-map
// test with the reciprocal estimate.
#include "raster/k63d/FlatSpansK63D.h"

#include "raster/Truncate.h"
#include "raster/k63d/Arithmetic.h"
#include "raster/k63d/SpanStateK63D.h"
#include "raster/spans/SpanAccess.h"

namespace Vorngen {
namespace {

// Evaluates the depth plane at xStart + 1, starting from the edge's own fZ at fX. NaN or anything
// outside the signed 32-bit range becomes 0x80000000.
uint32_t StartDepth(const SpanContext& c, const K63DSpanState& st) {
  const RasterEdge& e = *st.spanEdge;
  return TruncToU32(e.fZ + (static_cast<float>(st.xStart + 1) - e.fX) * c.fDzDx);
}

}  // namespace

void Zi32b32K63D(SpanContext& c) {
  const K63DSpanState& st = TheK63DSpanState();
  // StartDepth dereferences spanEdge, so this test must come first.
  if (!st.spanEdge) return;
  uint32_t z = StartDepth(c, st);
  for (int x = st.xStart; x < st.xEnd; ++x, z += st.depthStep) {
    uint8_t* depth = st.depthRowStart + 4 * x;
    // Larger values win and equal ones pass, rewriting the same depth.
    if (z >= Load32(depth)) Store32(depth, z);
  }
}

void Zi32b15K63D(SpanContext& c) {
  const K63DSpanState& st = TheK63DSpanState();
  if (!st.spanEdge) return;
  uint32_t z = StartDepth(c, st);
  for (int x = st.xStart; x < st.xEnd; ++x, z += st.depthStep) {
    uint8_t* depth = st.depthRowStart + 2 * x;
    // The low 16 bits stay in z as a fraction, so small steps still add up: 0x12348000 plus 0x8000
    // moves the stored value from 0x1234 to 0x1235.
    const uint32_t high = z >> 16;
    if (high >= Load16(depth)) Store16(depth, high);
  }
}

void ShadowFlatK63D(SpanContext& c) {
  const K63DSpanState& st = TheK63DSpanState();
  if (!st.spanEdge) return;
  const float x0 = static_cast<float>(st.xStart);
  float sx = c.fShadowSLine + x0 * c.fShadowSDx;
  float sy = c.fShadowTLine + x0 * c.fShadowTDx;
  float sw = c.fShadowQLine + x0 * c.fShadowQDx;
  for (int x = st.xStart; x < st.xEnd;
       ++x, sx += c.fShadowSDx, sy += c.fShadowTDx, sw += c.fShadowQDx) {
    const uint32_t stored = Load32(st.depthRowStart + 4 * x);
    // A zero depth has no finite reciprocal; the pixel keeps its colour.
    if (stored == 0) continue;
    const float w =
        2147483520.0f * ReciprocalK63D(static_cast<float>(static_cast<int32_t>(stored)));
    // A zero divisor gives infinity, and the conversions below then yield 0x80000000, which fails
    // the range test.
    const float q = ReciprocalK63D(w * sw + c.fShadowQOfs);
    const int column = TruncToInt((w * sx + c.fShadowSOfs) * q + c.fShadowOfsS);
    const int row = TruncToInt((w * sy + c.fShadowTOfs) * q + c.fShadowOfsT);
    // Outside the map unshadowed: the unsigned range test is the size test of a power-of-two
    // map, column & -width, and stays right for other widths.
    if (static_cast<uint32_t>(column) >= static_cast<uint32_t>(c.nTexWidth) ||
        static_cast<uint32_t>(row) >= static_cast<uint32_t>(c.nTexHeight))
      continue;
    // The row shift counts bytes, the column 16-bit texels.
    const uint32_t m =
        Load16(c.pTexels + (static_cast<intptr_t>(row) << c.nTexRowShift) + 2 * column);
    const uint32_t d = TruncToU32(q * 32767.0f);
    // The difference is read as signed: m = 100, d = 40 gives 60, which draws for bias 59 but not
    // 60.
    if (static_cast<int32_t>(m - d) > c.nShadowBias) Store16(st.rowStart + 2 * x, c.nColor);
  }
}

}  // namespace Vorngen
