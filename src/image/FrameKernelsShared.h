// Arithmetic and drivers shared by the plain and SSE2 frame kernels: scaler weights, channel
// mixing, the dither table, the overlay and copy walks, and the kernel set built on one form's
// row steps.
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
  constexpr bool Copy() const { return wb == 0; }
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

// Horizontal pass of one 640-pixel row of a 32-bit scaler.
inline void Horizontal32(const Ratio& r, const uint32_t* s, uint32_t* o) {
  for (int g = 0; g < kScalerSourceWidth / r.in; ++g, s += r.in, o += r.out)
    for (int k = 0; k < r.out; ++k) {
      const Tap& t = r.taps[k];
      o[k] = t.Copy() ? s[t.a] : Mix32(s[t.a], s[t.b], t);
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

// An overlay over width x height destination pixels: alpha 0 keeps the destination, 31 copies
// the overlay, and mix(overlayPixels, destinationPixels, n, alpha) blends a piece of a row
// (n at most width) for the alphas between.
template <typename T, typename Mix>
void DrawOverlay(const T* overlay, T* d, const uint8_t* runs, size_t runBytes, int width,
                 int height, int pitch, Mix mix) {
  WalkRuns(runs, runBytes, width, height, [&](int64_t n, int a, int64_t at) {
    T* o = d + (at / width) * pitch + at % width;
    const T* s = overlay + at;
    if (a == 0) return;
    if (a == 31) {
      std::memcpy(o, s, static_cast<size_t>(n) * sizeof(T));
      return;
    }
    mix(s, o, static_cast<int>(n), a);
  });
}

// The rows and columns of a clipped rectangle copy; false when nothing is left.
struct ClippedRect {
  int64_t x, y, w, h, X, Y;
};
inline bool ClipBlitRect(const BlitRectParams& p, int destX, int destY, ClippedRect& c) {
  int64_t x = p.x, y = p.y, w = p.w, h = p.h, X = destX, Y = destY;
  if (h <= 0 || w <= 0) return false;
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

// The four bytes of d and s mixed by f.
inline uint32_t MixBytes32(uint32_t d, uint32_t s, uint32_t f) {
  uint32_t out = 0;
  for (int k = 0; k < 32; k += 8) out |= MixByte((d >> k) & 255, (s >> k) & 255, f) << k;
  return out;
}

// The rows of a blender that handles whole groups of Group pixels: fn(source, destination, n, y)
// does the n = width / Group * Group pixels of row y; the packed source goes on by n pixels, the
// destination by n + pitch - width.
template <int Group, typename S, typename D, typename Fn>
void ForEachRow(const S* s, D* d, int width, int height, int pitch, Fn fn) {
  const int n = width / Group * Group;
  for (int y = 0; y < height; ++y, s += n, d += n + (pitch - width)) fn(s, d, n, y);
}

// The vertical pass of one scaler group: output row k copies intermediate row a of its tap or
// gets mixRow(tap, rows[a], rows[b], out, width).
template <typename T, typename MixRow>
void VerticalPass(const Ratio& r, T (*rows)[kMaxOutputWidth], T* dst, int pitch, MixRow mixRow) {
  const int width = kScalerSourceWidth / r.in * r.out;
  for (int k = 0; k < r.out; ++k) {
    const Tap& t = r.taps[k];
    T* o = dst + static_cast<ptrdiff_t>(k) * pitch;
    if (t.Copy())
      std::memcpy(o, rows[t.a], width * sizeof(T));
    else
      mixRow(t, rows[t.a], rows[t.b], o, width);
  }
}

// Every kernel of one form, built on the steps in which the forms differ. Steps provides:
//   MixRow16(layout, tap, p, q, out, width), MixRow32(tap, p, q, out, width): one output row of a
//     vertical pass (width a multiple of 8);
//   Horizontal16(layout, ratio, source, out), Horizontal32(ratio, source, out): the horizontal
//     pass of one 16- or 32-bit row;
//   Blend32Head(s, b, o, n, f), Blend16Head(s, b, o, n, f, g6), Alpha32Head(s, d, n),
//     Alpha32To565Head(s, d, n): the leading pixels of a row done in whole vector steps (the
//     blends write o from b and s; o may be b); each returns how many it did, and the rest of
//     the row is done here one pixel at a time;
//   Dither(source, destination, width, height, pitch, g6).
template <typename Steps>
struct FrameKernelForm {
  static void Vertical16(const Layout16& l, const Ratio& r, uint16_t (*rows)[kMaxOutputWidth],
                         uint16_t* dst, int pitch) {
    VerticalPass(r, rows, dst, pitch,
                 [&](const Tap& t, const uint16_t* p, const uint16_t* q, uint16_t* o, int width) {
                   Steps::MixRow16(l, t, p, q, o, width);
                 });
  }

  static void Scale16(const Layout16& l, const Ratio& r, const uint16_t* src, uint16_t* dst,
                      int rows, int pitch) {
    uint16_t inter[5][kMaxOutputWidth];
    for (int g = 0; g < rows / r.in; ++g) {
      for (int i = 0; i < r.in; ++i)
        Steps::Horizontal16(l, r, src + (g * r.in + i) * kScalerSourceWidth, inter[i]);
      Vertical16(l, r, inter, dst + static_cast<ptrdiff_t>(g) * r.out * pitch, pitch);
    }
  }

  static void Scale32Rows(const Ratio& r, const uint32_t* const* sourceRows, uint32_t* dst,
                          int pitch) {
    uint32_t inter[5][kMaxOutputWidth];
    for (int i = 0; i < r.in; ++i) Steps::Horizontal32(r, sourceRows[i], inter[i]);
    VerticalPass(r, inter, dst, pitch,
                 [](const Tap& t, const uint32_t* p, const uint32_t* q, uint32_t* o, int width) {
                   Steps::MixRow32(t, p, q, o, width);
                 });
  }

  static void Scale32(const Ratio& r, const uint32_t* src, uint32_t* dst, int rows, int pitch) {
    for (int g = 0; g < rows / r.in; ++g) {
      const uint32_t* sourceRows[5];
      for (int i = 0; i < r.in; ++i) sourceRows[i] = src + (g * r.in + i) * kScalerSourceWidth;
      Scale32Rows(r, sourceRows, dst + static_cast<ptrdiff_t>(g) * r.out * pitch, pitch);
    }
  }

  static void S555x125(const uint16_t* s, uint16_t* d, int rows, int pitch) {
    Scale16(k555, k125, s, d, rows, pitch);
  }
  static void S565x125(const uint16_t* s, uint16_t* d, int rows, int pitch) {
    Scale16(k565, k125, s, d, rows, pitch);
  }
  static void S555x160(const uint16_t* s, uint16_t* d, int rows, int pitch) {
    Scale16(k555, k160x16, s, d, rows, pitch);
  }
  static void S565x160(const uint16_t* s, uint16_t* d, int rows, int pitch) {
    Scale16(k565, k160x16, s, d, rows, pitch);
  }
  static void S32x125(const uint32_t* s, uint32_t* d, int rows, int pitch) {
    Scale32(k125, s, d, rows, pitch);
  }
  static void S32x160(const uint32_t* s, uint32_t* d, int rows, int pitch) {
    Scale32(k160x32, s, d, rows, pitch);
  }

  static void S24To565x125(const uint8_t* s, uint16_t* d, int rows, int pitch) {
    uint16_t reduced[4][kScalerSourceWidth];
    uint16_t inter[5][kMaxOutputWidth];
    for (int g = 0; g < rows / 4; ++g) {
      for (int i = 0; i < 4; ++i) {
        Row24To565(s + (g * 4 + i) * kScalerSourceWidth * 3, reduced[i]);
        Steps::Horizontal16(k565, k125, reduced[i], inter[i]);
      }
      Vertical16(k565, k125, inter, d + static_cast<ptrdiff_t>(g) * 5 * pitch, pitch);
    }
  }

  static void S24To32x125(const uint8_t* s, uint32_t* d, int rows, int pitch) {
    uint32_t spread[4][kScalerSourceWidth];
    for (int g = 0; g < rows / 4; ++g) {
      const uint32_t* sourceRows[4];
      for (int i = 0; i < 4; ++i) {
        Row24To32(s + (g * 4 + i) * kScalerSourceWidth * 3, spread[i]);
        sourceRows[i] = spread[i];
      }
      Scale32Rows(k125, sourceRows, d + static_cast<ptrdiff_t>(g) * 5 * pitch, pitch);
    }
  }

  static void BlendRow32(const uint32_t* s, const uint32_t* b, uint32_t* o, int n, uint32_t f) {
    for (int x = Steps::Blend32Head(s, b, o, n, f); x < n; ++x) o[x] = MixBytes32(b[x], s[x], f);
  }

  template <bool G6>
  static void BlendRow16(const uint16_t* s, const uint16_t* b, uint16_t* o, int n, uint32_t f) {
    for (int x = Steps::Blend16Head(s, b, o, n, f, G6); x < n; ++x) {
      uint32_t db, dg, dr, sb, sg, sr;
      Spread16(b[x], G6, db, dg, dr);
      Spread16(s[x], G6, sb, sg, sr);
      o[x] = Pack16(MixByte(db, sb, f), MixByte(dg, sg, f), MixByte(dr, sr, f), G6);
    }
  }

  static void Blend32(const uint32_t* source, uint32_t* destination, int factor, int width,
                      int height, int pitch) {
    const uint32_t f = static_cast<uint32_t>(factor) & 0xFFFF;
    ForEachRow<2>(source, destination, width, height, pitch,
                  [f](const uint32_t* s, uint32_t* d, int n, int) { BlendRow32(s, d, d, n, f); });
  }

  template <bool G6>
  static void Blend16(const uint16_t* source, uint16_t* destination, int factor, int width,
                      int height, int pitch) {
    const uint32_t f = static_cast<uint32_t>(factor) & 0xFFFF;
    ForEachRow<2>(
        source, destination, width, height, pitch,
        [f](const uint16_t* s, uint16_t* d, int n, int) { BlendRow16<G6>(s, d, d, n, f); });
  }

  // One row of the blends above from a base row into an output row: the pairs are blended, an
  // odd last pixel is copied from the base.
  template <typename T, void (*Row)(const T*, const T*, T*, int, uint32_t)>
  static void BlendInto(const T* s, const T* b, T* o, int width, int factor) {
    if (width <= 0) return;
    const int n = width / 2 * 2;
    Row(s, b, o, n, static_cast<uint32_t>(factor) & 0xFFFF);
    if (n < width) o[n] = b[n];
  }

  static void Alpha32(const uint32_t* source, uint32_t* destination, int width, int height,
                      int pitch) {
    ForEachRow<2>(source, destination, width, height, pitch,
                  [](const uint32_t* s, uint32_t* d, int n, int) {
                    for (int x = Steps::Alpha32Head(s, d, n); x < n; ++x)
                      d[x] = MixBytes32(d[x] & 0x00FFFFFF, s[x], s[x] >> 24);
                  });
  }

  static void Alpha32To565(const uint32_t* source, uint16_t* destination, int width, int height,
                           int pitch) {
    ForEachRow<2>(source, destination, width, height, pitch,
                  [](const uint32_t* s, uint16_t* d, int n, int) {
                    for (int x = Steps::Alpha32To565Head(s, d, n); x < n; ++x) {
                      const uint32_t a = s[x] >> 24;
                      uint32_t db, dg, dr;
                      Spread16(d[x], true, db, dg, dr);
                      d[x] = Pack16(MixByte(db, s[x] & 255, a), MixByte(dg, (s[x] >> 8) & 255, a),
                                    MixByte(dr, (s[x] >> 16) & 255, a), true);
                    }
                  });
  }

  template <bool G6>
  static void Dither(const uint32_t* s, uint16_t* d, int width, int height, int pitch) {
    Steps::Dither(s, d, width, height, pitch, G6);
  }

  static void Overlay32(const uint32_t* overlay, uint32_t* d, const uint8_t* runs, size_t runBytes,
                        int width, int height, int pitch) {
    DrawOverlay(overlay, d, runs, runBytes, width, height, pitch,
                [](const uint32_t* s, uint32_t* o, int n, int a) {
                  BlendRow32(s, o, o, n, 8u * static_cast<uint32_t>(a));
                });
  }
};

template <typename Steps>
constexpr FrameKernels MakeFrameKernels() {
  using F = FrameKernelForm<Steps>;
  return {.scale555x125 = F::S555x125,
          .scale565x125 = F::S565x125,
          .scale555x160 = F::S555x160,
          .scale565x160 = F::S565x160,
          .scale32x125 = F::S32x125,
          .scale32x160 = F::S32x160,
          .scale24To565x125 = F::S24To565x125,
          .scale24To32x125 = F::S24To32x125,
          .blendRows32 = F::Blend32,
          .blendRows565 = F::template Blend16<true>,
          .blendRows555 = F::template Blend16<false>,
          .blendRowInto32 = F::template BlendInto<uint32_t, F::BlendRow32>,
          .blendRowInto565 = F::template BlendInto<uint16_t, F::template BlendRow16<true>>,
          .blendRowInto555 = F::template BlendInto<uint16_t, F::template BlendRow16<false>>,
          .blendAlpha32 = F::Alpha32,
          .blendAlpha32To565 = F::Alpha32To565,
          .dither32To555 = F::template Dither<false>,
          .dither32To565 = F::template Dither<true>,
          .drawRleOverlay32 = F::Overlay32};
}

}  // namespace Vorngen::framekernels
