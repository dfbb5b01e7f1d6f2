// Plain-C textured spans, one template over the state mask and the target: Linear or
// FastPerspective coordinates, the Zi32 depth test, colour key, mono shade and blend mode.
#pragma once

#include <cstdint>

#include "raster/RasterState.h"
#include "raster/Truncate.h"
#include "raster/spans/PixelModes.h"
#include "raster/spans/SpanAccess.h"

namespace Vorngen {

// Draws one textured span from the start values and steps that the context holds. Draw builds a
// short-lived object whose constructor sets the shade; DrawLinear or DrawPerspective then sets
// coordinates and depth and calls Run, which hands the pixels to Pixel and steps the four
// quantities between them. Pixel tests depth, fetches and keys the texel, shades it, then blends
// or stores it, and writes depth last. The left edge, span bounds, line pointers and gradients
// must be in the context before Draw.
template <RasterStateMask Mask, uint32_t Target>
class TexturedSpan {
 public:
  static void Draw(SpanContext& c) {
    TexturedSpan span(c);
    if constexpr (kPerspective)
      span.DrawPerspective();
    else
      span.DrawLinear();
  }

 private:
  static constexpr bool kDepth = (Mask & rsZBuffer) != 0;
  // Needs both bits, since the coordinates are divided by the interpolated 1/w; with one of them
  // alone the span is drawn as Linear.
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

  explicit TexturedSpan(SpanContext& c)
      : m_c(c),
        m_t(SpanPrestep(c)),
        m_maskU(c.qWrapMaskU[0]),
        m_maskV(c.qWrapMaskV[0]),
        m_shift(c.nTexelShift[0]) {
    const RasterEdge& e = *c.pEdgeLeftC;
    m_shade = kShade ? TruncToInt(e.fI + m_t * c.fDiDx) : 0;
  }

  void DrawLinear() {
    const RasterEdge& e = *m_c.pEdgeLeftC;
    m_u = TruncToU32(e.fU + m_t * m_c.fDuDx) << 6;
    m_v = TruncToU32(e.fV + m_t * m_c.fDvDx) << 6;
    // fZ is taken here as already in the buffer's units, whereas DrawPerspective takes it as 1/w
    // and scales it.
    m_z = TruncToU32(e.fZ + m_t * m_c.fDzDx);
    Run(m_c.nSpanStartC, m_c.nSpanEndC - m_c.nSpanStartC, static_cast<uint32_t>(m_c.nDuDxFixC),
        static_cast<uint32_t>(m_c.nDvDxFixC));
  }

  // Exact coordinates at the first pixel, every 32nd pixel after it and the span end; constant
  // steps between them.
  void DrawPerspective() {
    const RasterEdge& e = *m_c.pEdgeLeftC;
    float uw = e.fU + m_t * m_c.fDuDx;
    float vw = e.fV + m_t * m_c.fDvDx;
    float zw = e.fZ + m_t * m_c.fDzDx;
    // Scales 1/w by 2^31 to the depth format: 0.5 becomes 1073741824.
    m_z = TruncToU32(zw * 2147483648.0f);
    const double r = 1.0 / zw;
    uint32_t ua = TruncToU32(uw * r), va = TruncToU32(vw * r);
    int x = m_c.nSpanStartC;
    const int n = m_c.nSpanEndC - x;
    // A span of 70 pixels makes two blocks here and leaves m = 6.
    for (int block = n / 32; block > 0; --block, x += 32) {
      zw += m_c.fDzDx32;
      uw += m_c.fDuDx32;
      vw += m_c.fDvDx32;
      const double rb = 1.0 / zw;
      const uint32_t ub = TruncToU32(uw * rb), vb = TruncToU32(vw * rb);
      // The difference over 32 pixels rounded toward minus infinity.
      const uint32_t du = static_cast<uint32_t>(static_cast<int32_t>(ub - ua) >> 5) << 6;
      const uint32_t dv = static_cast<uint32_t>(static_cast<int32_t>(vb - va) >> 5) << 6;
      m_u = ua << 6;
      m_v = va << 6;
      Run(x, 32, du, dv);
      // The exact end becomes the next start, so the rounding error of a block's step does not
      // pile up along the span.
      ua = ub;
      va = vb;
    }
    const int m = n % 32;
    // Without this return a length divisible by 32 would divide by zero below.
    if (m == 0) return;
    // Taken m pixels on, which is one past the last pixel, so the steps divide by m and not by m -
    // 1.
    const float rEnd = 1.0f / (zw + static_cast<float>(m) * m_c.fDzDx);
    const float rm = 1.0f / static_cast<float>(m);
    const uint32_t ub = TruncToU32((uw + static_cast<float>(m) * m_c.fDuDx) * double{rEnd});
    const uint32_t vb = TruncToU32((vw + static_cast<float>(m) * m_c.fDvDx) * double{rEnd});
    // The difference over the last block rounded toward zero.
    const uint32_t du = TruncToU32(static_cast<int32_t>(ub - ua) * double{rm}) << 6;
    const uint32_t dv = TruncToU32(static_cast<int32_t>(vb - va) * double{rm}) << 6;
    m_u = ua << 6;
    m_v = va << 6;
    Run(x, m, du, dv);
  }

  void Run(int x, int count, uint32_t du, uint32_t dv) {
    const uint32_t dz = static_cast<uint32_t>(m_c.nDzDxC);
    const uint32_t ds = static_cast<uint32_t>(m_c.nDiDxC);
    for (const int end = x + count; x < end; ++x) {
      Pixel(x);
      m_u = (m_u & m_maskU) + du;
      m_v += dv;
      m_z += dz;
      // Added as unsigned because signed overflow is undefined; ShadeFactor clamps whatever comes
      // out.
      m_shade = static_cast<int32_t>(static_cast<uint32_t>(m_shade) + ds);
    }
  }

  void Pixel(int x) {
    uint8_t* depth = nullptr;
    if constexpr (kDepth) {
      depth = m_c.pZLineC + 4 * x;
      // Greater is nearer, and equal depth passes.
      if (m_z < Load32(depth)) return;
    }
    // The shift is at least 6 and at most 32: shifted as 64 bits.
    const uint64_t index = uint64_t{(m_u & m_maskU) | (m_v & m_maskV)} >> m_shift;
    const uint32_t texel = FetchTexel<kTexelBytes>(m_c, index);
    if constexpr (kKey)
      if (texel == m_c.nColorKey) return;
    const uint32_t color = SourceColor(texel);
    uint8_t* pixel = m_c.pLineC + kPixelBytes * x;
    if constexpr (kBlend != 0) {
      Store16(pixel, BlendPixel<kBlend>(m_c, color, Load16(pixel)));
      return;  // blends test depth but never write it
    } else if constexpr (kPixelBytes == 2) {
      Store16(pixel, color);
    } else if constexpr (kPixelBytes == 3) {
      Store24(pixel, color);
    } else {
      Store32(pixel, color);
    }
    // A keyed texel has returned by now, so holes in a texture leave the depth there open for
    // later pixels.
    if constexpr (kDepth) Store32(depth, m_z);
  }

  uint32_t SourceColor(uint32_t texel) const {
    if constexpr (kTexelBytes == 1) {
      // Row 0 serves unshaded pixels and rows 3 to 34 the shaded ones: shade 20000 gives factor 19
      // and row 22.
      const uint32_t row = kShade ? 3 + ShadeFactor(m_shade) : 0;
      return Load16(m_c.pPaletteTable + 2 * (row * 256 + texel));
    } else if constexpr (!kShade) {
      return texel;
    } else if constexpr (kTexelBytes == 2) {
      return ShadePixel16(texel, ShadeFactor(m_shade), m_c.mTargetRed, m_c.mTargetGreen);
    } else {
      return ShadePixel32(texel, ShadeFactor(m_shade));
    }
  }

  SpanContext& m_c;
  const float m_t;  // distance to the first pixel's centre
  const uint32_t m_maskU, m_maskV, m_shift;
  // m_u and m_v are held 6 bits up, the position that the masks and m_shift work on.
  uint32_t m_u = 0, m_v = 0, m_z = 0;
  int32_t m_shade = 0;
};

}  // namespace Vorngen
