// Untextured plain-C spans: flat colour, depth-only passes into 16- and 32-bit depth images,
// flat colour with a 32-bit depth test, and the shadow-map test.
#include "raster/spans/FlatSpans.h"

#include "raster/Truncate.h"
#include "raster/spans/SpanAccess.h"

namespace Vorngen {
namespace {

// Depth at the span's first pixel: the left edge's depth plus the prestep times the gradient, cut
// to an integer. The callers then add nDzDxC per pixel as unsigned, so a negative step lowers z by
// wrapping modulo 2^32.
uint32_t StartDepth(const SpanContext& c) {
  return TruncToU32(c.pEdgeLeftC->fZ + SpanPrestep(c) * c.fDzDx);
}

}  // namespace

void FlatC(SpanContext& c) {
  for (int x = c.nSpanStartC; x < c.nSpanEndC; ++x) Store16(c.pLineC + 2 * x, c.nColor);
}

void Zi32FlatC(SpanContext& c) {
  uint32_t z = StartDepth(c);
  for (int x = c.nSpanStartC; x < c.nSpanEndC; ++x, z += static_cast<uint32_t>(c.nDzDxC)) {
    uint8_t* depth = c.pZLineC + 4 * x;
    // A strict comparison: a pixel at exactly the stored depth changes neither colour nor depth.
    if (z > Load32(depth)) {
      Store16(c.pLineC + 2 * x, c.nColor);
      Store32(depth, z);
    }
  }
}

void Zi32b32C(SpanContext& c) {
  uint32_t z = StartDepth(c);
  for (int x = c.nSpanStartC; x < c.nSpanEndC; ++x, z += static_cast<uint32_t>(c.nDzDxC)) {
    uint8_t* depth = c.pZLineC + 4 * x;
    if (z > Load32(depth)) Store32(depth, z);
  }
}

void Zi32b15C(SpanContext& c) {
  uint32_t z = StartDepth(c);
  for (int x = c.nSpanStartC; x < c.nSpanEndC; ++x, z += static_cast<uint32_t>(c.nDzDxC)) {
    uint8_t* depth = c.pZLineC + 2 * x;
    // The image holds only the upper half of z: 0x40018000 compares as 0x4001 and loses to a
    // stored 0x4001. The low bits still matter to the stepping, so z itself stays 32 bits wide.
    const uint32_t high = z >> 16;
    if (high > Load16(depth)) Store16(depth, high);
  }
}

// Reads the stored depth but never writes it; pixels that are not in shadow keep their colour.
void ShadowFlatC(SpanContext& c) {
  const float x0 = static_cast<float>(c.nSpanStartC);
  float sx = x0 * c.fShadowSDx + c.fShadowSLine;
  float sy = x0 * c.fShadowTDx + c.fShadowTLine;
  float sw = x0 * c.fShadowQDx + c.fShadowQLine;
  for (int x = c.nSpanStartC; x < c.nSpanEndC;
       ++x, sx += c.fShadowSDx, sy += c.fShadowTDx, sw += c.fShadowQDx) {
    // The factor is about 2^-31: a stored 0x40000000 gives d = 0.5 and w = 2.
    const float d = static_cast<float>(Load32(c.pZLineC + 4 * x)) * 4.656613e-10f;
    const float w = 1.0f / d;
    const float a = w * sw + c.fShadowQOfs;
    const float b = w * sx + c.fShadowSOfs;
    // Scaling the limits by a tests b / a, for positive a, before any division. A stored depth of
    // 0 makes w infinite and b infinite or NaN, which fails here, so such a pixel is skipped.
    if (!(c.fShadowMinS * a < b && b < c.fShadowMaxS * a)) continue;
    const float t = w * sy + c.fShadowTOfs;
    if (!(c.fShadowMinT * a < t && t < c.fShadowMaxT * a)) continue;
    const float i = 1.0f / a;
    const int column = TruncToInt(i * b + c.fShadowOfsS);
    const int row = TruncToInt(i * t + c.fShadowOfsT);
    // A point outside the map is unshadowed.
    if (column < 0 || column >= c.nTexWidth || row < 0 || row >= c.nTexHeight) continue;
    // nTexPitch counts texels, not bytes; the doubling covers row and column alike.
    const uint32_t s = Load16(c.pTexels + 2 * (static_cast<intptr_t>(row) * c.nTexPitch + column));
    // A map value of 0 never shadows. With s = 20000 and i = 0.5 the difference 3616.5 is cut to
    // 3616, which must exceed the bias.
    if (s != 0 && TruncToInt(static_cast<float>(s) - i * 32767.0f) > c.nShadowBias)
      Store16(c.pLineC + 2 * x, c.nColor);
  }
}

}  // namespace Vorngen
