// Arithmetic shared by the plain and SSE2 frame kernels: scaler weights, channel mixing, the
// dither table and the overlay and copy walks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "image/FrameKernels.h"

namespace Vorngen::framekernels {

// One output of a scaler group: (s[a] * wa + s[b] * wb) >> shift, or a copy of s[a] when wb is 0.
struct Tap {
  uint8_t a, wa, b, wb, shift;
  bool Copy() const { return wb == 0; }
};

struct Ratio {
  int in, out;
  const Tap* taps;
};

constexpr Tap kTaps125[5] = {
    {0, 1, 0, 0, 0}, {0, 1, 1, 3, 2}, {1, 2, 2, 2, 2}, {2, 3, 3, 1, 2}, {3, 1, 0, 0, 0}};
constexpr Tap kTaps160x16[8] = {{0, 1, 0, 0, 0}, {0, 5, 1, 3, 3}, {1, 1, 0, 0, 0}, {1, 1, 2, 7, 3},
                                {2, 7, 3, 1, 3}, {3, 1, 0, 0, 0}, {3, 3, 4, 5, 3}, {4, 1, 0, 0, 0}};
constexpr Tap kTaps160x32[8] = {{0, 1, 0, 0, 0}, {0, 5, 1, 3, 3}, {1, 1, 0, 0, 0}, {1, 2, 2, 6, 3},
                                {2, 7, 3, 1, 3}, {3, 1, 0, 0, 0}, {3, 3, 4, 5, 3}, {4, 1, 0, 0, 0}};
constexpr Ratio k125{4, 5, kTaps125};
constexpr Ratio k160x16{5, 8, kTaps160x16};
constexpr Ratio k160x32{5, 8, kTaps160x32};
constexpr int kMaxOutputWidth = 1024;

// A 16-bit layout: blue in bits 0-4, green from bit 5, red from redShift.
struct Layout16 {
  uint32_t greenMask;
  int redShift;
};
constexpr Layout16 k555{0x1F, 10};
constexpr Layout16 k565{0x3F, 11};

inline uint16_t Mix16(const Layout16& l, uint32_t p, uint32_t q, const Tap& t) {
  uint32_t b = ((p & 31) * t.wa + (q & 31) * t.wb) >> t.shift;
  uint32_t g = (((p >> 5) & l.greenMask) * t.wa + ((q >> 5) & l.greenMask) * t.wb) >> t.shift;
  uint32_t r = (((p >> l.redShift) & 31) * t.wa + ((q >> l.redShift) & 31) * t.wb) >> t.shift;
  return static_cast<uint16_t>(r << l.redShift | g << 5 | b);
}

// Interpolated 32-bit pixels get 0 in their fourth byte.
inline uint32_t Mix32(uint32_t p, uint32_t q, const Tap& t) {
  uint32_t out = 0;
  for (int k = 0; k < 24; k += 8)
    out |= ((((p >> k) & 255) * t.wa + ((q >> k) & 255) * t.wb) >> t.shift) << k;
  return out;
}

// Horizontal pass of one 640-pixel row of a 16-bit scaler.
inline void Horizontal16(const Layout16& l, const Ratio& r, const uint16_t* s, uint16_t* o) {
  for (int g = 0; g < kScalerSourceWidth / r.in; ++g, s += r.in, o += r.out)
    for (int k = 0; k < r.out; ++k) {
      const Tap& t = r.taps[k];
      o[k] = t.Copy() ? s[t.a] : Mix16(l, s[t.a], s[t.b], t);
    }
}

// A 24-bit row reduced to R5G6B5 (top 5, 6 and 5 bits) or spread to 32-bit pixels.
inline void Row24To565(const uint8_t* s, uint16_t* o) {
  for (int x = 0; x < kScalerSourceWidth; ++x, s += 3)
    o[x] = static_cast<uint16_t>((s[2] >> 3) << 11 | (s[1] >> 2) << 5 | s[0] >> 3);
}
inline void Row24To32(const uint8_t* s, uint32_t* o) {
  for (int x = 0; x < kScalerSourceWidth; ++x, s += 3)
    o[x] = static_cast<uint32_t>(s[0] | s[1] << 8 | s[2] << 16);
}

// (d * (256 - f) + s * f) >> 8 in the 16-bit arithmetic of the word multiplies: only the low
// 16 bits of the factor, of both products and of their sum count.
inline uint32_t MixByte(uint32_t d, uint32_t s, uint32_t f) {
  f &= 0xFFFF;
  return ((d * ((256 - f) & 0xFFFF) + s * f) & 0xFFFF) >> 8;
}

// Ordered dither values (blue, green, red) by row index (rows still to do, modulo 4) and column
// within a group of four.
constexpr uint8_t kDither[4][4][3] = {
    {{2, 2, 5}, {4, 6, 3}, {7, 4, 7}, {1, 2, 1}},
    {{7, 6, 3}, {2, 2, 5}, {1, 2, 1}, {4, 6, 4}},
    {{7, 3, 7}, {0, 5, 0}, {5, 1, 2}, {3, 4, 6}},
    {{0, 5, 0}, {6, 3, 6}, {3, 7, 4}, {5, 1, 2}},
};

inline uint32_t DitherChannel(uint32_t c, uint32_t t) {
  c = std::min<uint32_t>(c + t, 255);
  return c >= 3 ? c - 3 : 0;
}

// Spreads a 16-bit pixel to 8-bit channels (blue and red << 3; green << 2 or << 3).
inline void Spread16(uint32_t p, bool g6, uint32_t& b, uint32_t& g, uint32_t& r) {
  b = (p & 31) << 3;
  if (g6) {
    g = ((p >> 5) & 63) << 2;
    r = ((p >> 11) & 31) << 3;
  } else {
    g = ((p >> 5) & 31) << 3;
    r = ((p >> 10) & 31) << 3;
  }
}
// Top 5 bits of each channel; R5G6B5 gets its 5-bit green in green bits 1-5.
inline uint16_t Pack16(uint32_t b, uint32_t g, uint32_t r, bool g6) {
  return static_cast<uint16_t>(g6 ? (r >> 3) << 11 | (g >> 3) << 6 | b >> 3
                                  : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
}

// Walks a run list over width x height pixels. fn(runPixels, alpha, firstIndex) handles a piece
// of a run that lies within one destination row, starting at packed pixel firstIndex.
template <typename Fn>
void WalkRuns(const uint8_t* runs, size_t runBytes, int width, int height, Fn fn) {
  if (!runs || width <= 0 || height <= 0) return;
  const int64_t total = int64_t{width} * height;
  int64_t at = 0;
  for (size_t i = 0; i + 1 < runBytes && at < total; i += 2) {
    int64_t n = std::min<int64_t>(int64_t{runs[i]} + 1, total - at);
    const int alpha = runs[i + 1] & 31;
    while (n > 0) {
      int64_t inRow = std::min<int64_t>(n, width - at % width);
      fn(inRow, alpha, at);
      at += inRow;
      n -= inRow;
    }
  }
}

// The rows and columns of a clipped rectangle copy; false when nothing is left.
struct ClippedRect {
  int64_t x, y, w, h, X, Y;
};
inline bool ClipBlitRect(const BlitRectParams& p, int destX, int destY, ClippedRect& c) {
  int64_t x = p.x, y = p.y, w = p.w, h = p.h, X = destX, Y = destY;
  if (h == 0 || w == 0) return false;
  if (y < 0) {
    h += y;
    Y -= y;
    y = 0;
    if (h <= 0) return false;
  }
  if (y + h >= p.sourceHeight) {
    h = p.sourceHeight - y;
    if (h <= 0) return false;
  }
  if (x < 0) {
    w += x;
    X -= x;
    x = 0;
    if (w <= 0) return false;
  }
  if (x + w >= p.sourceWidth) {
    w = p.sourceWidth - x;
    if (w <= 0) return false;
  }
  if (Y < p.clipTop) {
    h -= p.clipTop - Y;
    y += p.clipTop - Y;
    Y = p.clipTop;
    if (h <= 0) return false;
  }
  if (X < p.clipLeft) {
    w -= p.clipLeft - X;
    x += p.clipLeft - X;
    X = p.clipLeft;
    if (w <= 0) return false;
  }
  if (Y + h >= p.clipBottom) {
    h = p.clipBottom - Y;
    if (h <= 0) return false;
  }
  if (X + w >= p.clipRight) {
    w = p.clipRight - X;
    if (w <= 0) return false;
  }
  c = {x, y, w, h, X, Y};
  return p.sourcePixels != nullptr;
}

}  // namespace Vorngen::framekernels
