// Textured spans of the generated families: Texture8 and Texture16 on 15/16-bit targets with
// every effect, Texture32 on 24- and 32-bit targets. Start values at the first pixel centre,
// coordinates stepped per pixel (Linear) or in runs of 32 pixels that start at exact
// perspective coordinates (FastPerspective), intensity in two saturating 16-bit lanes.
#include <algorithm>
#include <cstdint>

#include "raster/MmxFamily.h"
#include "raster/Truncate.h"
#include "raster/WorkingStore.h"
#include "raster/spans/MmxPixels.h"
#include "raster/spans/PixelModes.h"
#include "raster/spans/SpanAccess.h"

namespace Vorngen {
namespace {

// Draws one clipped scan-line segment of a textured triangle, or its depth alone, from what
// MmxSetup left in the working store. A Span object takes its start values from the left edge,
// splits the segment into runs of constant coordinate step, and sends the pixels through depth
// test, texel fetch, colour key, shade, blend and store. Gradients, line pointers, left edge and
// span bounds must be set before the call. MmxSetup skips empty segments, so there is at least one
// pixel.
int16_t SaturatedAdd(int16_t a, int16_t b) {
  const int32_t sum = int32_t{a} + b;
  return static_cast<int16_t>(std::clamp(sum, -32768, 32767));
}

template <RasterStateMask Mask, uint32_t Target>
class Span {
 public:
  static void Draw(SpanContext& c) {
    Span span(c);
    if constexpr (kPerspective)
      span.Perspective();
    else
      span.Linear();
  }

 private:
  static constexpr bool kDepth = (Mask & rsZBuffer) != 0;
  static constexpr bool kPerspective = (Mask & rsFastPerspective) != 0;
  static constexpr bool kKey = (Mask & rsOpacity) != 0;
  static constexpr bool kShade = (Mask & rsGouraudmono) != 0;
  static constexpr uint32_t kBlend = Mask & kBlendBits;
  static constexpr int kTexelBytes = (Mask & rsTexture8) ? 1 : (Mask & rsTexture32) ? 4 : 2;
  static constexpr int kPixelBytes = Target == kTarget24 ? 3 : Target == kTarget32 ? 4 : 2;
  static constexpr bool kWritesDepth = kDepth && kBlend == 0;
  static_assert((kPixelBytes == 2) == (kTexelBytes != 4), "Texture32 exactly on 24/32-bit");

  // Members are initialised in declaration order: m_dx reads m_s and m_edge, so these must stay
  // ahead of it. Prepare added 0.5 to the vertex x, which puts the centre of pixel x at x + 1: an
  // edge at 10.3 is stored as 10.8, the span starts at pixel 10 and m_dx is 11 - 10.8 = 0.2.
  explicit Span(SpanContext& c)
      : m_c(c),
        m_s(TheWorkingStore()),
        m_edge(*m_s.pEdgeLeft),
        m_x(m_s.nSpanStart),
        m_n(m_s.nSpanEnd - m_s.nSpanStart),
        m_dx(static_cast<double>(m_s.nSpanStart + 1) - m_edge.fX),
        m_maskU(c.qWrapMaskU[0]),
        m_maskV(c.qWrapMaskV[0]),
        m_shift(c.nTexelShift[0]),
        m_dz(static_cast<uint32_t>(m_s.nDzDx)),
        m_layout(c) {
    // The Linear depth pairs carry fZ already scaled by 2^31, so it converts straight to the
    // buffer's format. Perspective needs the unscaled 1/w and sets m_z itself.
    if constexpr (kDepth && !kPerspective) m_z = TruncToU32(m_edge.fZ + c.fDzDx * m_dx);
    if constexpr (kShade) {
      const int32_t i0 = TruncToInt(m_edge.fI + c.fDiDx * m_dx);
      // Lane 0 serves the even pixels of the span and lane 1 the odd ones, one step ahead. Both
      // move by twice the step: with start 5000 and step 100 the lanes hold 5000 and 5100, then
      // 5200 and 5300.
      m_lane[0] = static_cast<int16_t>(i0);
      m_lane[1] = static_cast<int16_t>(static_cast<uint16_t>(i0 + m_s.nDiDx));
      m_laneStep = static_cast<int16_t>(m_s.qDi2[0]);
    }
  }

  void Linear() {
    const uint32_t u = TruncToU32(m_edge.fU + m_c.fDuDx * m_dx);
    const uint32_t v = TruncToU32(m_edge.fV + m_c.fDvDx * m_dx);
    // Coordinates travel 6 bits up, as the wrap masks and the texel shift take them; MmxSetup has
    // already shifted the steps in qDuvDx.
    Run(m_n, u << 6, v << 6, m_s.qDuvDx[0], m_s.qDuvDx[1]);
  }

  // R runs of 32 pixels and a last run of 1 to 32; the run table is filled 128 entries at a
  // time, so a span longer than the table goes on where the previous block ended.
  void Perspective() {
    const SpanContext& c = m_c;
    double q = m_edge.fZ + c.fDzDx * m_dx;
    double a = m_edge.fU + c.fDuDx * m_dx;
    double b = m_edge.fV + c.fDvDx * m_dx;
    if constexpr (kDepth) m_z = TruncToU32(AddExponent31(static_cast<float>(q)));
    int runs = 0, last = m_n;
    // A length divisible by 32 gives its final 32 pixels to the last run, so last is never 0: 70
    // pixels make runs = 2 and last = 6, 64 make runs = 1 and last = 32.
    if (m_n > kRunLength) {
      runs = m_n >> 5;
      last = m_n & 31;
      if (last == 0) {
        --runs;
        last = kRunLength;
      }
    }
    double inverse = 1.0 / q;
    double uExact = a * inverse, vExact = b * inverse;
    int32_t(&table)[kRunTableSize][2] = m_s.aRunTable;
    table[0][0] = TruncToInt(uExact);
    table[0][1] = TruncToInt(vExact);
    while (runs > 0) {
      // Entry 0 holds the block's start, which leaves kRunTableSize - 1 entries for run ends.
      const int block = std::min(runs, kRunTableSize - 1);
      for (int k = 1; k <= block; ++k) {
        q += c.fDzDx32;
        a += c.fDuDx32;
        b += c.fDvDx32;
        inverse = 1.0 / q;
        uExact = a * inverse;
        vExact = b * inverse;
        table[k][0] = TruncToInt(uExact);
        table[k][1] = TruncToInt(vExact);
      }
      for (int k = 0; k < block; ++k) {
        const uint32_t u0 = static_cast<uint32_t>(table[k][0]),
                       u1 = static_cast<uint32_t>(table[k + 1][0]);
        const uint32_t v0 = static_cast<uint32_t>(table[k][1]),
                       v1 = static_cast<uint32_t>(table[k + 1][1]);
        // Both ends are shifted before they are subtracted, so 31 to 64 gives a step of 2, not 1.
        // The logical shift also suits negative coordinates: it falsifies just the top 5 bits, and
        // the shift by 6 pushes those out.
        Run(kRunLength, u0 << 6, v0 << 6, ((u1 >> 5) - (u0 >> 5)) << 6,
            ((v1 >> 5) - (v0 >> 5)) << 6);
      }
      table[0][0] = table[block][0];
      table[0][1] = table[block][1];
      runs -= block;
    }
    // The last run steps toward the exact coordinates of its own last pixel.
    const double steps = kRunTables.minusOne[last];
    const double endInverse = 1.0 / (q + steps * c.fDzDx);
    const double uEnd = (a + steps * c.fDuDx) * endInverse;
    const double vEnd = (b + steps * c.fDvDx) * endInverse;
    const double r = kRunTables.reciprocal[last];
    // uExact belongs to the same pixel as table[0] but keeps its fraction, so the step is measured
    // from the untruncated start while the run itself begins at the truncated one.
    const uint32_t du = TruncToU32((uEnd - static_cast<float>(uExact)) * r) << 6;
    const uint32_t dv = TruncToU32((vEnd - static_cast<float>(vExact)) * r) << 6;
    Run(last, static_cast<uint32_t>(table[0][0]) << 6, static_cast<uint32_t>(table[0][1]) << 6, du,
        dv);
  }

  // Steps after a pixel that Pixel rejected as well. Coordinates and depth are unsigned, so
  // negative steps work by wrapping. m_x and m_k run on from one call to the next, so a later run
  // continues at the right pixel and lane.
  void Run(int count, uint32_t u, uint32_t v, uint32_t du, uint32_t dv) {
    for (; count > 0; --count, ++m_x, ++m_k) {
      Pixel(u, v);
      u += du;
      v += dv;
      if constexpr (kDepth) m_z += m_dz;
      if constexpr (kShade) {
        // An odd position ends a pair, and both lanes move on together. Saturation holds an
        // intensity at the 16-bit limit where wrapping would turn bright into dark.
        if (m_k & 1) {
          m_lane[0] = SaturatedAdd(m_lane[0], m_laneStep);
          m_lane[1] = SaturatedAdd(m_lane[1], m_laneStep);
        }
      }
    }
  }

  void Pixel(uint32_t u, uint32_t v) {
    uint8_t* depth = nullptr;
    if constexpr (kDepth) {
      depth = m_s.pZLine + 4 * intptr_t{m_x};
      // A greater value is nearer, since depth is 1/w. Equal depth passes, so the later of two
      // coinciding surfaces is drawn.
      if (m_z < Load32(depth)) return;
    }
    // The shift is 6 to 32: shifted as 64 bits.
    const uint64_t index = uint64_t{(u & m_maskU) | (v & m_maskV)} >> m_shift;
    const uint32_t texel = FetchTexel<kTexelBytes>(m_c, index);
    if constexpr (kKey)
      if (texel == m_c.nColorKey) return;
    const uint32_t source = Source(texel);
    // Must stay after the colour key: a transparent texel may not hide what is drawn behind it
    // later.
    if constexpr (kWritesDepth) Store32(depth, m_z);
    uint8_t* pixel = m_s.pLine + kPixelBytes * intptr_t{m_x};
    if constexpr (kPixelBytes == 4) {
      Store32(pixel, source);
    } else if constexpr (kPixelBytes == 3) {
      Store16(pixel, source);
      pixel[2] = static_cast<uint8_t>(source >> 16);
    } else if constexpr (kBlend == 0) {
      Store16(pixel, source);
    } else {
      Store16(pixel, Blend(source, Load16(pixel)));
    }
  }

  // Shade factor of the current pixel: its lane read as unsigned 16 bits, shifted down by 10.
  uint32_t Factor() const { return static_cast<uint16_t>(m_lane[m_k & 1]) >> 10; }

  uint32_t Source(uint32_t texel) const {
    if constexpr (kTexelBytes == 1) {
      // Table 0 serves unshaded pixels, tables 3 to 34 the shaded ones. Factor can reach 63 when
      // the lane is negative, and the mask keeps the table number within that range.
      const uint32_t table = kShade ? 3 + (Factor() & 31) : 0;
      return Load16(m_c.pPaletteTable + 2 * (table * 256 + texel));
    } else if constexpr (!kShade) {
      return texel;
    } else if constexpr (kTexelBytes == 2) {
      return ShadePixel16(texel, Factor(), m_c.mTargetRed, m_c.mTargetGreen);
    } else {
      return ShadeTexel32(texel, Factor());
    }
  }

  uint32_t Blend(uint32_t s, uint32_t d) const {
    // The VarTransparency bit picks VarBlend over LaneBlend and is stripped here, so both receive
    // the bare add or subtract mode.
    constexpr uint32_t mode = kBlend & ~uint32_t{rsVarTransparency};
    if constexpr (kBlend == rsVarTransparency)
      return VarMix(m_c, m_layout, s, d);
    else if constexpr (kBlend & rsVarTransparency)
      return VarBlend<mode>(m_c, m_layout, s, d);
    else
      return LaneBlend<mode>(s, d, m_c.qChannelMasks[0], m_c.qSatGuards[0]);
  }

  const SpanContext& m_c;
  WorkingStore& m_s;
  const RasterEdge& m_edge;
  int m_x;            // current pixel
  const int m_n;      // pixels of the span
  const double m_dx;  // distance from the left edge to the first pixel's centre
  const uint32_t m_maskU, m_maskV, m_shift, m_dz;
  const Layout16Fields m_layout;
  uint32_t m_z = 0;
  int m_k = 0;  // pixel position within the span
  int16_t m_lane[2] = {};
  int16_t m_laneStep = 0;
};

}  // namespace

// The body is in a .cpp, so a mask and target pair without an instantiation below fails at link
// time.
template <RasterStateMask Mask, uint32_t Target>
void MmxSpan(SpanContext& c) {
  Span<Mask, Target>::Draw(c);
}

namespace {

// Depth-only fill of 16-bit (z >> 16) or 32-bit elements where not below the stored one.
template <int Bytes>
void SpanDepth(const SpanContext& c) {
  const WorkingStore& s = TheWorkingStore();
  const RasterEdge& e = *s.pEdgeLeft;
  // The depth-only pairs store fZ already scaled by 2^31, so no further scaling is needed here.
  uint32_t z = TruncToU32(e.fZ + (static_cast<double>(s.nSpanStart + 1) - e.fX) * c.fDzDx);
  for (int x = s.nSpanStart; x < s.nSpanEnd; ++x, z += static_cast<uint32_t>(s.nDzDx)) {
    uint8_t* element = s.pZLine + Bytes * intptr_t{x};
    if constexpr (Bytes == 2) {
      // Compares and stores the upper half alone: z = 0x12345678 meets the buffer as 0x1234.
      if ((z >> 16) >= Load16(element)) Store16(element, z >> 16);
    } else {
      if (z >= Load32(element)) Store32(element, z);
    }
  }
}

}  // namespace

void SpanDepth16(SpanContext& c) { SpanDepth<2>(c); }
void SpanDepth32(SpanContext& c) { SpanDepth<4>(c); }

// The 15/16-bit masks: two texel kinds by Linear or FastPerspective by depth, each with the
// thirteen effects.
#define OMBRA_SPAN(mask, target) template void MmxSpan<(mask), (target)>(SpanContext&);
#define OMBRA_SPAN_EFFECTS_1516(base)                                            \
  OMBRA_SPAN(base, kTarget1516)                                                  \
  OMBRA_SPAN((base) | rsOpacity, kTarget1516)                                    \
  OMBRA_SPAN((base) | rsGouraudmono, kTarget1516)                                \
  OMBRA_SPAN((base) | rsOpacity | rsGouraudmono, kTarget1516)                    \
  OMBRA_SPAN((base) | rsAddTransparency, kTarget1516)                            \
  OMBRA_SPAN((base) | rsSrcSubDestTransparency, kTarget1516)                     \
  OMBRA_SPAN((base) | rsDestSubSrcTransparency, kTarget1516)                     \
  OMBRA_SPAN((base) | rsAddTransparency | rsGouraudmono, kTarget1516)            \
  OMBRA_SPAN((base) | rsAddTransparency | rsVarTransparency, kTarget1516)        \
  OMBRA_SPAN((base) | rsSrcSubDestTransparency | rsVarTransparency, kTarget1516) \
  OMBRA_SPAN((base) | rsDestSubSrcTransparency | rsVarTransparency, kTarget1516) \
  OMBRA_SPAN((base) | rsVarTransparency | rsGouraudmono, kTarget1516)            \
  OMBRA_SPAN((base) | rsVarTransparency | rsOpacity | rsGouraudmono, kTarget1516)
// The perspective bases carry InterpolateZ as well, so testing FastPerspective alone is enough in
// Span. Four bases with thirteen effects give 52 masks per texel kind.
#define OMBRA_SPAN_BASES_1516(texels)                                     \
  OMBRA_SPAN_EFFECTS_1516(texels)                                         \
  OMBRA_SPAN_EFFECTS_1516((texels) | rsFastPerspective | rsInterpolateZ)  \
  OMBRA_SPAN_EFFECTS_1516((texels) | rsZi32 | rsZBuffer | rsInterpolateZ) \
  OMBRA_SPAN_EFFECTS_1516((texels) | rsFastPerspective | rsZi32 | rsZBuffer | rsInterpolateZ)
OMBRA_SPAN_BASES_1516(rsTextured)
OMBRA_SPAN_BASES_1516(rsTextured | rsTexture8)
// The 24- and 32-bit masks: Texture32 with none, Opacity, Gouraudmono or both.
#define OMBRA_SPAN_EFFECTS_32(base, target)  \
  OMBRA_SPAN(base, target)                   \
  OMBRA_SPAN((base) | rsOpacity, target)     \
  OMBRA_SPAN((base) | rsGouraudmono, target) \
  OMBRA_SPAN((base) | rsOpacity | rsGouraudmono, target)
#define OMBRA_SPAN_BASES_32(target)                                                             \
  OMBRA_SPAN_EFFECTS_32(rsTextured | rsTexture32, target)                                       \
  OMBRA_SPAN_EFFECTS_32(rsTextured | rsTexture32 | rsFastPerspective | rsInterpolateZ, target)  \
  OMBRA_SPAN_EFFECTS_32(rsTextured | rsTexture32 | rsZi32 | rsZBuffer | rsInterpolateZ, target) \
  OMBRA_SPAN_EFFECTS_32(                                                                        \
      rsTextured | rsTexture32 | rsFastPerspective | rsZi32 | rsZBuffer | rsInterpolateZ, target)
OMBRA_SPAN_BASES_32(kTarget24)
OMBRA_SPAN_BASES_32(kTarget32)
#undef OMBRA_SPAN_BASES_32
#undef OMBRA_SPAN_EFFECTS_32
#undef OMBRA_SPAN_BASES_1516
#undef OMBRA_SPAN_EFFECTS_1516
#undef OMBRA_SPAN

}  // namespace Vorngen
