// Pixel arithmetic of the generated spans: the lane procedure of the constant transparency
// blends, the blends scaled by the shade colour factors, the mix by those factors, and the
// shading of a 4-byte texel.
#pragma once

#include <cstdint>

#include "raster/RasterState.h"
#include "raster/SpanContext.h"

namespace Vorngen {

// Add, SrcSubDest or DestSubSrc of a 16-bit source and target pixel, without separating the
// channels: the spread lanes (red-blue, green) are combined with 16-bit saturation in the green
// lane and 8-bit saturation per byte in the red-blue lane, the guard bits carrying an overflow
// out of a channel into the lane's saturation.
template <uint32_t Mode>
uint32_t LaneBlend(uint32_t s, uint32_t d, uint32_t channelMasks, uint32_t satGuards) {
  const uint32_t rbMask = channelMasks & 0xffff, gMask = channelMasks >> 16;
  const uint32_t dRB = d & rbMask, dG = d & gMask;
  uint32_t rb, g;
  auto bytes = [](uint32_t a, uint32_t b, bool add) {
    uint32_t out = 0;
    for (int shift = 0; shift < 16; shift += 8) {
      const int32_t x = static_cast<int32_t>(a >> shift & 0xff),
                    y = static_cast<int32_t>(b >> shift & 0xff);
      int32_t r = add ? x + y : x - y;
      r = r < 0 ? 0 : (r > 0xff ? 0xff : r);
      out |= static_cast<uint32_t>(r) << shift;
    }
    return out;
  };
  if constexpr (Mode == rsAddTransparency) {
    const uint32_t sRB = (s | satGuards) & 0xffff, sG = (s | satGuards >> 16) & 0xffff;
    g = dG + sG > 0xffff ? 0xffff : dG + sG;
    rb = bytes(dRB, sRB, true);
  } else {
    const uint32_t sRB = s & rbMask, sG = s & gMask;
    if constexpr (Mode == rsSrcSubDestTransparency) {
      g = sG > dG ? sG - dG : 0;
      rb = bytes(sRB, dRB, false);
    } else {
      static_assert(Mode == rsDestSubSrcTransparency, "not a constant blend");
      g = dG > sG ? dG - sG : 0;
      rb = bytes(dRB, sRB, false);
    }
  }
  return (g & gMask) | (rb & rbMask);
}

// Channels of a 15/16-bit pixel in the target's layout.
struct Channels {
  uint32_t r, g, b;
};
struct Layout16Fields {
  uint32_t redShift, greenMax;
  explicit Layout16Fields(const SpanContext& c)
      : redShift(c.mTargetRed == 0xf800 ? 11 : 10), greenMax(c.mTargetGreen >> 5) {}
  Channels Split(uint32_t p) const { return {p >> redShift & 31, p >> 5 & greenMax, p & 31}; }
  uint32_t Join(Channels c) const { return c.r << redShift | c.g << 5 | c.b; }
};

// Add, SrcSubDest or DestSubSrc of the source scaled by the shade colour factors (k / 16 of a
// channel; red and blue keep an even value), every channel saturating.
template <uint32_t Mode>
uint32_t VarBlend(const SpanContext& c, const Layout16Fields& l, uint32_t s, uint32_t d) {
  const uint32_t kB = c.qShadeRB[0], kR = c.qShadeRB[1], kG = c.qShadeG[1];
  const Channels t = l.Split(s), dst = l.Split(d);
  const Channels scaled = {2 * (t.r * kR >> 5), t.g * kG >> 4, 2 * (t.b * kB >> 5)};
  auto one = [](uint32_t cs, uint32_t cd, uint32_t max) -> uint32_t {
    if constexpr (Mode == rsAddTransparency) {
      return cd + cs > max ? max : cd + cs;
    } else if constexpr (Mode == rsSrcSubDestTransparency) {
      const uint32_t a = cs > max ? max : cs;
      return a > cd ? a - cd : 0;
    } else {
      static_assert(Mode == rsDestSubSrcTransparency, "not a scaled blend");
      return cd > cs ? cd - cs : 0;
    }
  };
  return l.Join(
      {one(scaled.r, dst.r, 31), one(scaled.g, dst.g, l.greenMax), one(scaled.b, dst.b, 31)});
}

// The source mixed into the target by the shade colour factors: k / 32 of the source and
// (32 - k) / 32 of the target per channel, rounded down.
inline uint32_t VarMix(const SpanContext& c, const Layout16Fields& l, uint32_t s, uint32_t d) {
  const int64_t kB = c.qShadeRB[0], kR = c.qShadeRB[1], kG = c.qShadeG[1];
  const Channels t = l.Split(s), dst = l.Split(d);
  auto one = [](int64_t cs, int64_t cd, int64_t k, uint32_t max) {
    return static_cast<uint32_t>((cd * (32 - k) + cs * k) >> 5) & max;
  };
  return l.Join(
      {one(t.r, dst.r, kR, 31), one(t.g, dst.g, kG, l.greenMax), one(t.b, dst.b, kB, 31)});
}

// A 4-byte texel at shade factor f: each byte (c * f) >> 5, bytes 0 and 2 in one pair of 16-bit
// lanes and bytes 1 and 3 in another, products cut to 16 bits.
inline uint32_t ShadeTexel32(uint32_t t, uint32_t f) {
  auto lane = [f](uint32_t c) { return (c * f & 0xffff) >> 5; };
  const uint32_t even = lane(t & 0xff) | lane(t >> 16 & 0xff) << 16;
  const uint32_t odd = (lane(t >> 8 & 0xff) << 8 & 0xffff) | (lane(t >> 24) << 8 & 0xffff) << 16;
  return even | odd;
}

}  // namespace Vorngen
