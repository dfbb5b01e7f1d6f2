// The blend modes of 15/16-bit targets, per channel with the channel's bits in place, and the
// mono shade of a 16-bit or 32-bit colour.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster/RasterState.h"
#include "raster/SpanContext.h"

namespace Vorngen {

// One channel of a blend: source c and target d masked to the channel (not shifted down),
// m the channel mask, f its factor (32 = 1.0).
template <uint32_t Blend>
constexpr uint32_t BlendChannel(uint32_t c, uint32_t d, uint32_t m, uint32_t f) {
  if constexpr (Blend == rsAddTransparency) {
    return std::min(c + d, m);
  } else if constexpr (Blend == rsSrcSubDestTransparency) {
    return c > d ? c - d : 0;
  } else if constexpr (Blend == rsDestSubSrcTransparency) {
    return d > c ? d - c : 0;
  } else if constexpr (Blend == (rsAddTransparency | rsVarTransparency)) {
    return std::min(((c * f) >> 4) + d, m) & m;
  } else if constexpr (Blend == (rsSrcSubDestTransparency | rsVarTransparency)) {
    const uint32_t a = std::min((c * f) >> 4, m) & m;
    return a > d ? a - d : 0;
  } else if constexpr (Blend == (rsDestSubSrcTransparency | rsVarTransparency)) {
    const uint32_t a = (c * f) >> 4;
    return (d > a ? d - a : 0) & m;
  } else {
    static_assert(Blend == rsVarTransparency, "not a blend mode");
    // Linear blend by f / 32 from the target to the source, the quotient rounded down.
    const int64_t step = (static_cast<int64_t>(c) - static_cast<int64_t>(d)) * f;
    return static_cast<uint32_t>(static_cast<int64_t>(d) + (step >> 5)) & m;
  }
}

// A blended 15/16-bit pixel: the OR of the three channel results, so bits outside the channels
// (bit 15 of 5-5-5) are 0.
template <uint32_t Blend>
inline uint32_t BlendPixel(const SpanContext& ctx, uint32_t c, uint32_t d) {
  const uint32_t red = ctx.mTargetRed, green = ctx.mTargetGreen;
  return BlendChannel<Blend>(c & red, d & red, red, ctx.nShadeR) |
         BlendChannel<Blend>(c & green, d & green, green, ctx.nShadeG) |
         BlendChannel<Blend>(c & 0x1f, d & 0x1f, 0x1f, ctx.nShadeB);
}

// A 15/16-bit colour at shade factor k (0 to 31): k / 32 of each channel, truncated to whole
// channel units; bits outside the channels become 0.
inline uint32_t ShadePixel16(uint32_t t, uint32_t k, uint32_t redMask, uint32_t greenMask) {
  return (((t & redMask) * k >> 5) & redMask) | (((t & greenMask) * k >> 5) & greenMask) |
         (((t & 0x1f) * k >> 5) & 0x1f);
}

// A 0xAARRGGBB texel at shade factor k: each colour byte floor(c * k / 32), top byte 0.
inline uint32_t ShadePixel32(uint32_t t, uint32_t k) {
  return (((t >> 16 & 0xff) * k >> 5) << 16) | (((t >> 8 & 0xff) * k >> 5) << 8) |
         ((t & 0xff) * k >> 5);
}

}  // namespace Vorngen
