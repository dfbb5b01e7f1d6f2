// K6-3D textured spans, one template over the state mask and the target: Linear or
// FastPerspective coordinates with the reciprocal estimate, the Zi32 depth test, colour key, mono
// shade in saturating 16-bit lanes per pixel pair, and the blend modes of 15/16-bit targets.
#pragma once

#include <bit>
#include <cstdint>

#include "raster/RasterState.h"
#include "raster/Truncate.h"
#include "raster/k63d/Arithmetic.h"
#include "raster/k63d/SpanStateK63D.h"
#include "raster/spans/PixelModes.h"
#include "raster/spans/SpanAccess.h"

namespace Vorngen {

// The Var forms of the three arithmetic blends scale the source channel, as a field value, by
// f / 16: red and blue as 2 x ((c x f) >> 5), green as (c x f) >> 4, each limited to the channel
// maximum; the other modes blend as the plain spans do.
template <uint32_t Blend>
uint32_t BlendPixelK63D(const SpanContext& ctx, uint32_t c, uint32_t d) {
  constexpr uint32_t kVarArithmetic = rsVarTransparency;
  if constexpr ((Blend & kVarArithmetic) == 0 || Blend == rsVarTransparency) {
    return BlendPixel<Blend>(ctx, c, d);
  } else {
    auto channel = [](uint32_t cv, uint32_t dv, uint32_t max, uint32_t f, bool green) {
      const uint32_t scaled = green ? (cv * f) >> 4 : 2 * ((cv * f) >> 5);
      const uint32_t a = scaled < max ? scaled : max;
      if constexpr (Blend == (rsAddTransparency | rsVarTransparency))
        return a + dv < max ? a + dv : max;
      else if constexpr (Blend == (rsSrcSubDestTransparency | rsVarTransparency))
        return a > dv ? a - dv : 0;
      else
        return dv > a ? dv - a : 0;
    };
    const uint32_t red = ctx.mTargetRed, green = ctx.mTargetGreen;
    const int rs = std::countr_zero(red | 0x10000u), gs = std::countr_zero(green | 0x10000u);
    return channel((c & red) >> rs, (d & red) >> rs, red >> rs, ctx.nShadeR, false) << rs |
           channel((c & green) >> gs, (d & green) >> gs, green >> gs, ctx.nShadeG, true) << gs |
           channel(c & 0x1f, d & 0x1f, 0x1f, ctx.nShadeB, false);
  }
}

// Each of the four bytes of a 0xAARRGGBB texel at shade factor k, alpha included.
inline uint32_t ShadeBytesK63D(uint32_t t, uint32_t k) {
  return (((t >> 24) * k >> 5) << 24) | (((t >> 16 & 0xff) * k >> 5) << 16) |
         (((t >> 8 & 0xff) * k >> 5) << 8) | ((t & 0xff) * k >> 5);
}

template <RasterStateMask Mask, uint32_t Target>
class TexturedSpanK63D {
 public:
  static void Draw(SpanContext& c) {
    K63DSpanState& st = TheK63DSpanState();
    if (!st.spanEdge) return;  // not called by a set-up of the family
    TexturedSpanK63D span(c, st);
    if constexpr (kPerspective)
      span.DrawPerspective();
    else
      span.DrawLinear();
  }

 private:
  static constexpr bool kDepth = (Mask & rsZBuffer) != 0;
  static constexpr bool kPerspective =
      (Mask & (rsFastPerspective | rsInterpolateZ)) == (rsFastPerspective | rsInterpolateZ);
  static constexpr bool kKey = (Mask & rsOpacity) != 0;
  static constexpr bool kShade = (Mask & rsGouraudmono) != 0;
  static constexpr uint32_t kBlend = Mask & kBlendBits;
  static constexpr int kTexelBytes = (Mask & rsTexture8) ? 1 : (Mask & rsTexture32) ? 4 : 2;
  static constexpr int kPixelBytes = Target == kTarget24 ? 3 : Target == kTarget32 ? 4 : 2;
  static_assert(Mask & rsTextured);
  static_assert((kPixelBytes == 2) == (kTexelBytes != 4), "Texture32 exactly on 24/32-bit");
  static_assert(kPixelBytes == 2 || kBlend == 0, "blends only on 15/16-bit targets");

  TexturedSpanK63D(SpanContext& c, const K63DSpanState& st)
      : m_c(c),
        m_st(st),
        m_edge(*st.spanEdge),
        m_p(static_cast<float>(st.xStart + 1) - m_edge.fX),
        m_maskU(c.qWrapMaskU[0]),
        m_maskV(c.qWrapMaskV[0]),
        m_shift(c.nTexelShift[0]) {
    if constexpr (kShade) {
      // Lanes of the first pair: S and S + shadeStep.
      m_shadeLane[0] = Saturate16(TruncToInt(m_edge.fI + c.fDiDx * m_p));
      m_shadeLane[1] = AddSaturate16(m_shadeLane[0], st.shadeStep);
    }
  }

  void DrawLinear() {
    uint32_t u = TruncToU32(m_edge.fU + m_c.fDuDx * m_p) << 6;
    uint32_t v = TruncToU32(m_edge.fV + m_c.fDvDx * m_p) << 6;
    if constexpr (kDepth) m_z = TruncToU32(m_edge.fZ + m_c.fDzDx * m_p);
    Run(m_st.xStart, m_st.xEnd - m_st.xStart, u, v, m_st.uStep, m_st.vStep);
  }

  // Exact coordinates at the first pixel, every 32nd pixel after it and the last pixel, with the
  // reciprocal estimate; constant steps between them. Depth and shade are linear over the row.
  void DrawPerspective() {
    float uw = m_edge.fU + m_c.fDuDx * m_p;
    float vw = m_edge.fV + m_c.fDvDx * m_p;
    float zw = m_edge.fZ + m_c.fDzDx * m_p;
    if constexpr (kDepth) m_z = TruncToU32(ScaleBy2Pow31K63D(zw));
    float q = ReciprocalK63D(zw);
    float uf = uw * q, vf = vw * q;
    int x = m_st.xStart;
    const int n = m_st.xEnd - x;
    for (int block = n / 32; block > 0; --block, x += 32) {
      uw += m_c.fDuDx32;
      vw += m_c.fDvDx32;
      zw += m_c.fDzDx32;
      q = ReciprocalK63D(zw);
      const float ub = uw * q, vb = vw * q;
      // The float difference truncated, then divided by 32 rounding toward minus infinity.
      const uint32_t du = static_cast<uint32_t>(TruncToInt(ub - uf) >> 5) << 6;
      const uint32_t dv = static_cast<uint32_t>(TruncToInt(vb - vf) >> 5) << 6;
      Run(x, 32, TruncToU32(uf) << 6, TruncToU32(vf) << 6, du, dv);
      uf = ub;
      vf = vb;
    }
    const int r = n % 32;
    if (r == 0) return;
    uint32_t du = 0, dv = 0;
    if (r >= 2) {
      // The end point is the last pixel of the row.
      const float m = kSubSpanK63D.length[r - 1];
      const float inverse = kSubSpanK63D.reciprocal[r - 1];
      const float qe = ReciprocalK63D(zw + m_c.fDzDx * m);
      const float ue = (uw + m_c.fDuDx * m) * qe, ve = (vw + m_c.fDvDx * m) * qe;
      du = TruncToU32((ue - uf) * inverse) << 6;
      dv = TruncToU32((ve - vf) * inverse) << 6;
    }
    Run(x, r, TruncToU32(uf) << 6, TruncToU32(vf) << 6, du, dv);
  }

  void Run(int x, int count, uint32_t u, uint32_t v, uint32_t du, uint32_t dv) {
    for (const int end = x + count; x < end; ++x) {
      Pixel(x, u, v);
      u = (u & m_maskU) + du;
      v += dv;
      m_z += m_st.depthStep;
      if constexpr (kShade) {
        // The pair's lanes step together after its second pixel.
        if (((x - m_st.xStart) & 1) != 0) {
          m_shadeLane[0] = AddSaturate16(m_shadeLane[0], m_st.shadeStep2[0]);
          m_shadeLane[1] = AddSaturate16(m_shadeLane[1], m_st.shadeStep2[1]);
        }
      }
    }
  }

  void Pixel(int x, uint32_t u, uint32_t v) {
    uint8_t* depth = nullptr;
    if constexpr (kDepth) {
      depth = m_st.depthRowStart + 4 * x;
      if (m_z < Load32(depth)) return;
    }
    // The shift is at least 6 and at most 32: shifted as 64 bits.
    const uint64_t index = uint64_t{(u & m_maskU) | (v & m_maskV)} >> m_shift;
    const uint32_t texel = FetchTexel<kTexelBytes>(m_c, index);
    if constexpr (kKey)
      if (texel == m_c.nColorKey) return;
    const uint32_t color =
        SourceColor(texel, kShade ? ShadeFactor(m_shadeLane[(x - m_st.xStart) & 1]) : 0);
    uint8_t* pixel = m_st.rowStart + kPixelBytes * x;
    if constexpr (kBlend != 0) {
      Store16(pixel, BlendPixelK63D<kBlend>(m_c, color, Load16(pixel)));
      return;  // blends test depth but never write it
    } else if constexpr (kPixelBytes == 2) {
      Store16(pixel, color);
    } else if constexpr (kPixelBytes == 3) {
      Store24(pixel, color);
    } else {
      Store32(pixel, color);
    }
    if constexpr (kDepth) Store32(depth, m_z);
  }

  // The palette rows are those of the bound palette texture (row 0, rows 3 + k), which lie
  // directly in front of its texels.
  uint32_t SourceColor(uint32_t texel, uint32_t k) const {
    if constexpr (kTexelBytes == 1) {
      const uint32_t row = kShade ? 3 + k : 0;
      return Load16(m_c.pPaletteTable + 2 * (row * 256 + texel));
    } else if constexpr (!kShade) {
      return texel;
    } else if constexpr (kTexelBytes == 2) {
      return ShadePixel16(texel, k, m_c.mTargetRed, m_c.mTargetGreen);
    } else {
      return ShadeBytesK63D(texel, k);
    }
  }

  SpanContext& m_c;
  const K63DSpanState& m_st;
  const RasterEdge& m_edge;
  const float m_p;  // distance from the left edge to the first pixel's centre
  const uint32_t m_maskU, m_maskV, m_shift;
  uint32_t m_z = 0;
  int16_t m_shadeLane[2] = {};
};

}  // namespace Vorngen
