// Plain forms of the frame scalers, blenders, dithering and the 32-bit overlay.
#include "image/FrameKernels.h"
#include "image/FrameKernelsShared.h"

namespace Vorngen {
namespace {

using namespace framekernels;

void Vertical16(const Layout16& l, const Ratio& r, uint16_t (*rows)[kMaxOutputWidth], uint16_t* dst,
                int pitch) {
  const int width = kScalerSourceWidth / r.in * r.out;
  for (int k = 0; k < r.out; ++k) {
    const Tap& t = r.taps[k];
    uint16_t* o = dst + static_cast<ptrdiff_t>(k) * pitch;
    if (t.Copy()) {
      std::memcpy(o, rows[t.a], width * sizeof(uint16_t));
      continue;
    }
    for (int x = 0; x < width; ++x) o[x] = Mix16(l, rows[t.a][x], rows[t.b][x], t);
  }
}

void Scale16(const Layout16& l, const Ratio& r, const uint16_t* src, uint16_t* dst, int rows,
             int pitch) {
  uint16_t inter[5][kMaxOutputWidth];
  for (int g = 0; g < rows / r.in; ++g) {
    for (int i = 0; i < r.in; ++i)
      Horizontal16(l, r, src + (g * r.in + i) * kScalerSourceWidth, inter[i]);
    Vertical16(l, r, inter, dst + static_cast<ptrdiff_t>(g) * r.out * pitch, pitch);
  }
}

void Horizontal32(const Ratio& r, const uint32_t* s, uint32_t* o) {
  for (int g = 0; g < kScalerSourceWidth / r.in; ++g, s += r.in, o += r.out)
    for (int k = 0; k < r.out; ++k) {
      const Tap& t = r.taps[k];
      o[k] = t.Copy() ? s[t.a] : Mix32(s[t.a], s[t.b], t);
    }
}

void Scale32Rows(const Ratio& r, const uint32_t* const* sourceRows, uint32_t* dst, int pitch) {
  uint32_t inter[5][kMaxOutputWidth];
  const int width = kScalerSourceWidth / r.in * r.out;
  for (int i = 0; i < r.in; ++i) Horizontal32(r, sourceRows[i], inter[i]);
  for (int k = 0; k < r.out; ++k) {
    const Tap& t = r.taps[k];
    uint32_t* o = dst + static_cast<ptrdiff_t>(k) * pitch;
    if (t.Copy()) {
      std::memcpy(o, inter[t.a], width * sizeof(uint32_t));
      continue;
    }
    for (int x = 0; x < width; ++x) o[x] = Mix32(inter[t.a][x], inter[t.b][x], t);
  }
}

void Scale32(const Ratio& r, const uint32_t* src, uint32_t* dst, int rows, int pitch) {
  for (int g = 0; g < rows / r.in; ++g) {
    const uint32_t* sourceRows[5];
    for (int i = 0; i < r.in; ++i) sourceRows[i] = src + (g * r.in + i) * kScalerSourceWidth;
    Scale32Rows(r, sourceRows, dst + static_cast<ptrdiff_t>(g) * r.out * pitch, pitch);
  }
}

void S555x125(const uint16_t* s, uint16_t* d, int rows, int pitch) {
  Scale16(k555, k125, s, d, rows, pitch);
}
void S565x125(const uint16_t* s, uint16_t* d, int rows, int pitch) {
  Scale16(k565, k125, s, d, rows, pitch);
}
void S555x160(const uint16_t* s, uint16_t* d, int rows, int pitch) {
  Scale16(k555, k160x16, s, d, rows, pitch);
}
void S565x160(const uint16_t* s, uint16_t* d, int rows, int pitch) {
  Scale16(k565, k160x16, s, d, rows, pitch);
}
void S32x125(const uint32_t* s, uint32_t* d, int rows, int pitch) {
  Scale32(k125, s, d, rows, pitch);
}
void S32x160(const uint32_t* s, uint32_t* d, int rows, int pitch) {
  Scale32(k160x32, s, d, rows, pitch);
}

void S24To565x125(const uint8_t* s, uint16_t* d, int rows, int pitch) {
  uint16_t reduced[4][kScalerSourceWidth];
  uint16_t inter[5][kMaxOutputWidth];
  for (int g = 0; g < rows / 4; ++g) {
    for (int i = 0; i < 4; ++i) {
      Row24To565(s + (g * 4 + i) * kScalerSourceWidth * 3, reduced[i]);
      Horizontal16(k565, k125, reduced[i], inter[i]);
    }
    Vertical16(k565, k125, inter, d + static_cast<ptrdiff_t>(g) * 5 * pitch, pitch);
  }
}

void S24To32x125(const uint8_t* s, uint32_t* d, int rows, int pitch) {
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

void Blend32(const uint32_t* s, uint32_t* d, int factor, int width, int height, int pitch) {
  const int n = width / 2 * 2;
  for (int y = 0; y < height; ++y, s += n, d += n + (pitch - width))
    for (int x = 0; x < n; ++x) {
      uint32_t out = 0;
      for (int k = 0; k < 32; k += 8)
        out |= MixByte((d[x] >> k) & 255, (s[x] >> k) & 255, static_cast<uint32_t>(factor)) << k;
      d[x] = out;
    }
}

void Blend16(const uint16_t* s, uint16_t* d, int factor, int width, int height, int pitch,
             bool g6) {
  const int n = width / 2 * 2;
  const uint32_t f = static_cast<uint32_t>(factor);
  for (int y = 0; y < height; ++y, s += n, d += n + (pitch - width))
    for (int x = 0; x < n; ++x) {
      uint32_t db, dg, dr, sb, sg, sr;
      Spread16(d[x], g6, db, dg, dr);
      Spread16(s[x], g6, sb, sg, sr);
      d[x] = Pack16(MixByte(db, sb, f), MixByte(dg, sg, f), MixByte(dr, sr, f), g6);
    }
}
void Blend565(const uint16_t* s, uint16_t* d, int f, int w, int h, int p) {
  Blend16(s, d, f, w, h, p, true);
}
void Blend555(const uint16_t* s, uint16_t* d, int f, int w, int h, int p) {
  Blend16(s, d, f, w, h, p, false);
}

void Alpha32(const uint32_t* s, uint32_t* d, int width, int height, int pitch) {
  const int n = width / 2 * 2;
  for (int y = 0; y < height; ++y, s += n, d += n + (pitch - width))
    for (int x = 0; x < n; ++x) {
      const uint32_t a = s[x] >> 24, dv = d[x] & 0x00FFFFFF;
      uint32_t out = 0;
      for (int k = 0; k < 32; k += 8) out |= MixByte((dv >> k) & 255, (s[x] >> k) & 255, a) << k;
      d[x] = out;
    }
}

void Alpha32To565(const uint32_t* s, uint16_t* d, int width, int height, int pitch) {
  const int n = width / 2 * 2;
  for (int y = 0; y < height; ++y, s += n, d += n + (pitch - width))
    for (int x = 0; x < n; ++x) {
      const uint32_t a = s[x] >> 24;
      uint32_t db, dg, dr;
      Spread16(d[x], true, db, dg, dr);
      d[x] = Pack16(MixByte(db, s[x] & 255, a), MixByte(dg, (s[x] >> 8) & 255, a),
                    MixByte(dr, (s[x] >> 16) & 255, a), true);
    }
}

void Dither(const uint32_t* s, uint16_t* d, int width, int height, int pitch, bool g6) {
  const int n = width / 4 * 4;
  for (int y = 0; y < height; ++y, s += n, d += n + (pitch - width)) {
    const int row = (height - y) & 3;
    for (int x = 0; x < n; ++x) {
      const uint8_t* t = kDither[row][x & 3];
      uint32_t b = DitherChannel(s[x] & 255, t[0]);
      uint32_t g = DitherChannel((s[x] >> 8) & 255, t[1]);
      uint32_t r = DitherChannel((s[x] >> 16) & 255, t[2]);
      d[x] = static_cast<uint16_t>(g6 ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                      : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    }
  }
}
void Dither555(const uint32_t* s, uint16_t* d, int w, int h, int p) {
  Dither(s, d, w, h, p, false);
}
void Dither565(const uint32_t* s, uint16_t* d, int w, int h, int p) { Dither(s, d, w, h, p, true); }

void Overlay32(const uint32_t* overlay, uint32_t* d, const uint8_t* runs, size_t runBytes,
               int width, int height, int pitch) {
  WalkRuns(runs, runBytes, width, height, [&](int64_t n, int a, int64_t at) {
    uint32_t* o = d + (at / width) * pitch + at % width;
    const uint32_t* s = overlay + at;
    if (a == 0) return;
    if (a == 31) {
      std::memcpy(o, s, static_cast<size_t>(n) * 4);
      return;
    }
    const uint32_t f = 8u * static_cast<uint32_t>(a);
    for (int64_t i = 0; i < n; ++i) {
      uint32_t out = 0;
      for (int k = 0; k < 32; k += 8) out |= MixByte((o[i] >> k) & 255, (s[i] >> k) & 255, f) << k;
      o[i] = out;
    }
  });
}

constexpr FrameKernels kPlain = {
    S555x125, S565x125, S555x160, S565x160, S32x125,      S32x160,   S24To565x125, S24To32x125,
    Blend32,  Blend565, Blend555, Alpha32,  Alpha32To565, Dither555, Dither565,    Overlay32,
};

}  // namespace

const FrameKernels& PlainFrameKernels() { return kPlain; }

}  // namespace Vorngen
