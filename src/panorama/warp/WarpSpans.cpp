// Span routines of every warp family. Two walks of a row: the 24.8 walk of the plain family and
// the Pentium span (divided points every 32 pixels, integer steps between), and the 10.6 word
// walk of the MMX, SSE2 and 3DNow! spans (points gathered first, then packed word steps that
// wrap at 1024 texels). Pixel writers copy, blend or write depth. Texel indices are clamped to
// the bound texture, so no view reads outside the face.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "panorama/warp/WarpRows.h"
#include "panorama/warp/WarpState.h"
#include "raster/Truncate.h"
#include "raster/k63d/Arithmetic.h"

namespace Vorngen {
namespace {

constexpr int kMaxPoints = kMaxClipWidth / 32 + 3;

int Clamp(int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// The texture a span reads: the colour texture, or the depth texture of the depth spans.
struct Texture {
  const uint8_t* texels;
  int width, height, pitch;  // pitch in texels
  int bytes;
};
Texture ColorTexture(const SpanContext& c, int bytes) {
  return {c.pTexels, c.nTexWidth, c.nTexHeight, c.nTexPitch, bytes};
}
Texture DepthTexture(const WarpSpanState& s) {
  return {s.depthTexels, s.depthWidth, s.depthHeight, s.depthPitch, 4};
}

// A texel position: column, row and the fractions the bilinear spans weight by.
struct Sample {
  int tx, ty;
  int fu, fv;
};
// 24.8 coordinates.
Sample PlainSample(const Texture& t, int32_t u, int32_t v) {
  return {Clamp(u >> 8, t.width - 1), Clamp(v >> 8, t.height - 1), u & 255, v & 255};
}
// 10.6 words with a shift to the texel.
Sample WordSample(const Texture& t, uint16_t u, uint16_t v, int shift) {
  return {std::min(u >> shift, t.width - 1), std::min(v >> shift, t.height - 1), u & 63, v & 63};
}
const uint8_t* TexelAt(const Texture& t, int tx, int ty) {
  return t.texels + (static_cast<intptr_t>(ty) * t.pitch + tx) * t.bytes;
}

// Pixel writers: Put(row, x, sample, z).
template <int Bytes>
struct CopyPixel {
  static constexpr bool kDepth = false;
  static constexpr int kTexelBytes = Bytes == 2 ? 2 : 4;
  static constexpr bool kRuns = Bytes == 2 || Bytes == 4;  // the word walk steps them in runs
  static void Put(const Texture& t, uint8_t* row, int x, const Sample& s, int32_t) {
    const uint8_t* texel = TexelAt(t, s.tx, s.ty);
    if constexpr (Bytes == 2) {
      Store16(row + 2 * x, Load16(texel));
    } else if constexpr (Bytes == 4) {
      Store32(row + 4 * x, Load32(texel));
    } else {
      std::memcpy(row + 3 * x, texel, 3);
    }
  }
};

// The four texels of a blend; the lower pair comes from the same row on the last texture row,
// and the right neighbours from the same column on the last column.
struct Quad {
  const uint8_t *t00, *t10, *t01, *t11;
};
Quad QuadAt(const Texture& t, const Sample& s) {
  const int right = s.tx + 1 < t.width ? 1 : 0;
  const int down = s.ty + 1 < t.height ? 1 : 0;
  const uint8_t* p = TexelAt(t, s.tx, s.ty);
  const intptr_t rowBytes = static_cast<intptr_t>(t.pitch) * t.bytes;
  return {p, p + right * t.bytes, p + down * rowBytes, p + down * rowBytes + right * t.bytes};
}

// Weights of fractions of FracBits bits, summing to 1 << (2 * FracBits).
template <int FracBits>
struct Weights {
  uint32_t w00, w10, w01, w11;
  Weights(int fu, int fv) {
    const int one = 1 << FracBits;
    w00 = (one - fu) * (one - fv), w10 = fu * (one - fv), w01 = (one - fu) * fv, w11 = fu * fv;
  }
  uint32_t Blend(uint32_t a, uint32_t b, uint32_t c, uint32_t d) const {
    return (w00 * a + w10 * b + w01 * c + w11 * d) >> (2 * FracBits);
  }
};

// 24/32-bit blends: three colour bytes, top byte 0.
template <int Bytes, int FracBits>
struct BilinearPixel32 {
  static constexpr bool kDepth = false;
  static constexpr int kTexelBytes = 4;
  static void Put(const Texture& t, uint8_t* row, int x, const Sample& s, int32_t) {
    const Quad q = QuadAt(t, s);
    const Weights<FracBits> w(s.fu, s.fv);
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) out |= w.Blend(q.t00[k], q.t10[k], q.t01[k], q.t11[k]) << (8 * k);
    if constexpr (Bytes == 4) {
      Store32(row + 4 * x, out);
    } else {
      const uint8_t bytes[3] = {uint8_t(out), uint8_t(out >> 8), uint8_t(out >> 16)};
      std::memcpy(row + 3 * x, bytes, 3);
    }
  }
};

// The plain 16-bit blend: r5g6b5, red weighted without its lowest bit.
struct BilinearPixel16C {
  static constexpr bool kDepth = false;
  static constexpr int kTexelBytes = 2;
  static void Put(const Texture& t, uint8_t* row, int x, const Sample& s, int32_t) {
    const Quad q = QuadAt(t, s);
    const Weights<8> w(s.fu, s.fv);
    const uint32_t a = Load16(q.t00), b = Load16(q.t10), c = Load16(q.t01), d = Load16(q.t11);
    auto field = [&](int shift, uint32_t mask) {
      return w.Blend(a >> shift & mask, b >> shift & mask, c >> shift & mask, d >> shift & mask);
    };
    const uint32_t red = field(11, 0x1E), green = field(5, 0x3F), blue = field(0, 0x1F);
    Store16(row + 2 * x, static_cast<uint16_t>(red << 11 | green << 5 | blue));
  }
};

// The MMX 16-bit blend: channels isolated with the target's masks, every bit of red kept.
struct BilinearPixel16MMX {
  static constexpr bool kDepth = false;
  static constexpr int kTexelBytes = 2;
  static void Put(const Texture& t, uint8_t* row, int x, const Sample& s, int32_t) {
    const WarpSpanState& st = TheWarpState();
    const Quad q = QuadAt(t, s);
    const Weights<6> w(s.fu, s.fv);
    const uint32_t a = Load16(q.t00), b = Load16(q.t10), c = Load16(q.t01), d = Load16(q.t11);
    const uint32_t blueMask = st.blueMaskPair & 0xFFFF, greenMask = st.greenMaskPair & 0xFFFF;
    const uint32_t blue = w.Blend(a & blueMask, b & blueMask, c & blueMask, d & blueMask);
    const uint32_t green = w.Blend(a & greenMask, b & greenMask, c & greenMask, d & greenMask);
    const uint32_t rs = st.redShift;
    const uint32_t red = w.Blend(a >> rs, b >> rs, c >> rs, d >> rs);
    Store16(row + 2 * x, static_cast<uint16_t>((red << rs) | (green & greenMask) | blue));
  }
};

// Depth writers: the depth texel's upper half times z, into a 32- or 16-bit z-buffer.
enum DepthRule { kDepthPlain, kDepthMmx, kDepthCopy };
template <int Bytes, DepthRule Rule>
struct DepthPixel {
  static constexpr bool kDepth = true;
  static constexpr int kTexelBytes = 4;
  static void Put(const Texture& t, uint8_t* row, int x, const Sample& s, int32_t z) {
    const uint32_t texel = Load32(TexelAt(t, s.tx, s.ty));
    if constexpr (Rule == kDepthCopy) {
      Store32(row + 4 * x, texel);
    } else if constexpr (Bytes == 4) {
      const int32_t high = Rule == kDepthPlain ? static_cast<int32_t>(texel) >> 16
                                               : static_cast<int32_t>(texel >> 16);
      Store32(row + 4 * x, static_cast<uint32_t>(high) * static_cast<uint32_t>(z));
    } else {
      const uint32_t p = (texel >> 16) * static_cast<uint32_t>(z);
      const int32_t high =
          Rule == kDepthPlain ? static_cast<int32_t>(p >> 16) : static_cast<int32_t>(p) >> 16;
      Store16(row + 2 * x, static_cast<uint16_t>(high + TheWarpState().depthBias));
    }
  }
};

template <class Pixel>
constexpr bool HasRuns() {
  if constexpr (requires { Pixel::kRuns; })
    return Pixel::kRuns;
  else
    return false;
}

template <class Pixel>
Texture SpanTexture(const SpanContext& c) {
  if constexpr (Pixel::kDepth)
    return DepthTexture(TheWarpState());
  else
    return ColorTexture(c, Pixel::kTexelBytes);
}

template <class Pixel>
uint8_t* SpanRow(const SpanContext& c) {
  return Pixel::kDepth ? c.pZLineC : c.pLineC;
}

// The depth at texture coordinates (u, v) of the walk's scale.
template <class Pixel>
int32_t DepthAt(double u, double v, int bytes) {
  if constexpr (!Pixel::kDepth) {
    return 0;
  } else {
    const WarpSpanState& s = TheWarpState();
    const WarpDepthPlane& p = bytes == 4 ? s.depthPlane32 : s.depthPlane16;
    return TruncLow32(1.0 / (double(p.a) * u + double(p.b) * v + double(p.c)));
  }
}

// Group count and tail length: the plain family ends its tail one past the last pixel; the
// others end it on the last pixel and make a span of 32 or fewer all tail.
void Grouping(int count, bool lateTail, int& groups, int& tail) {
  if (!lateTail) {
    groups = count >> 5, tail = count & 31;
  } else if (count <= 32) {
    groups = 0, tail = count;
  } else {
    groups = count >> 5, tail = count & 31;
    if (tail == 0) --groups, tail = 32;
  }
}

// The 24.8 walk. R is the arithmetic of the family (float for the plain spans, double for the
// Pentium span, which runs inside the x87 setting of its polygon routine).
template <class Pixel, bool LateTail, typename R, int ZBytes = 0>
void PlainWalk(SpanContext& c) {
  const WarpSpanState& s = TheWarpState();
  const WarpEdge& e = *s.spanEdge;
  const Texture t = SpanTexture<Pixel>(c);
  if (!t.texels) return;
  uint8_t* row = SpanRow<Pixel>(c);
  int x = c.nSpanStartC;
  const int count = c.nSpanEndC - x;
  const R d = R(x + 1) - R(e.x);
  R w = R(e.w) + d * R(s.dwdx), uw = R(e.uw) + d * R(s.duwdx), vw = R(e.vw) + d * R(s.dvwdx);
  R q = R(1) / w;
  int32_t u = TruncLow32(uw * q), v = TruncLow32(vw * q);
  int32_t z = DepthAt<Pixel>(uw * q, vw * q, ZBytes);
  int groups = 0, tail = 0;
  Grouping(count, LateTail, groups, tail);
  for (int g = 0; g < groups; ++g) {
    w = static_cast<R>(w + R(s.dwdx32));
    uw = static_cast<R>(uw + R(s.duwdx32));
    vw = static_cast<R>(vw + R(s.dvwdx32));
    q = R(1) / w;
    const int32_t u2 = TruncLow32(uw * q), v2 = TruncLow32(vw * q);
    const int32_t z2 = DepthAt<Pixel>(uw * q, vw * q, ZBytes);
    const int32_t du = (u2 - u) >> 5, dv = (v2 - v) >> 5, dz = (z2 - z) >> 5;
    for (int k = 0; k < 32; ++k, ++x) {
      Pixel::Put(t, row, x, PlainSample(t, u, v), z);
      u += du, v += dv, z += dz;
    }
    u = u2, v = v2, z = z2;
  }
  if (tail <= 0) return;
  const int reach = LateTail ? tail - 1 : tail;
  int32_t du = 0, dv = 0, dz = 0;
  if (reach > 0) {
    q = R(1) / (w + R(reach) * R(s.dwdx));
    const R ue = (uw + R(reach) * R(s.duwdx)) * q, ve = (vw + R(reach) * R(s.dvwdx)) * q;
    const R inv = R(1) / R(reach);
    du = TruncLow32(R(TruncLow32(ue) - u) * inv);
    dv = TruncLow32(R(TruncLow32(ve) - v) * inv);
    if constexpr (Pixel::kDepth) dz = TruncLow32(R(DepthAt<Pixel>(ue, ve, ZBytes) - z) * inv);
  }
  for (int k = 0; k < tail; ++k, ++x) {
    Pixel::Put(t, row, x, PlainSample(t, u, v), z);
    u += du, v += dv, z += dz;
  }
}

// The word walk of the MMX and 3DNow! spans.
enum WordFamily { kWordMmx, kWordK63D };

struct Point {
  int32_t u, v, z;
};

uint16_t Word(int32_t value) {
  return static_cast<uint16_t>((static_cast<uint32_t>(value) * 2) >> 16);
}
uint16_t GroupStep(int32_t earlier, int32_t later) {
  const int32_t d =
      static_cast<int32_t>((static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier)) * 2);
  return static_cast<uint16_t>(static_cast<uint32_t>(d >> 5) >> 16);
}
uint16_t TailStep(int32_t earlier, int32_t later, double reciprocal) {
  const int32_t d =
      static_cast<int32_t>((static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier)) * 2);
  return static_cast<uint16_t>(static_cast<uint32_t>(TruncLow32(double(d) * reciprocal)) >> 16);
}

template <WordFamily F>
Point PointAt(double w, double uw, double vw) {
  if constexpr (F == kWordK63D) {
    const float q = ReciprocalK63D(static_cast<float>(w));
    const float u = static_cast<float>(uw) * q, v = static_cast<float>(vw) * q;
    return {TruncLow32(u), TruncLow32(v), 0};
  } else {
    const double q = 1.0 / w;
    return {TruncLow32(uw * q), TruncLow32(vw * q), 0};
  }
}

template <class Pixel, WordFamily F, int ZBytes = 0>
void WordWalk(SpanContext& c) {
  const WarpSpanState& s = TheWarpState();
  const WarpEdge& e = *s.spanEdge;
  const Texture t = SpanTexture<Pixel>(c);
  if (!t.texels) return;
  uint8_t* row = SpanRow<Pixel>(c);
  int x = c.nSpanStartC;
  const int count = std::min(c.nSpanEndC - x, kMaxClipWidth);
  const int shift = !Pixel::kDepth ? 6 : (F == kWordK63D ? 7 : s.wordShift);
  int groups = 0, tail = 0;
  Grouping(count, true, groups, tail);

  // Pass 1: the points at the span start, every 32nd pixel and the tail's last pixel.
  Point points[kMaxPoints];
  const double d = double(x + 1) - double(e.x);
  double w = e.w + d * s.dwdx, uw = e.uw + d * s.duwdx, vw = e.vw + d * s.dvwdx;
  auto point = [&](double pw, double pu, double pv) {
    Point p = PointAt<F>(pw, pu, pv);
    if constexpr (Pixel::kDepth) p.z = DepthAt<Pixel>(pu / pw, pv / pw, ZBytes);
    return p;
  };
  int n = 0;
  points[n++] = point(w, uw, vw);
  for (int g = 0; g < groups; ++g) {
    w += s.dwdx32, uw += s.duwdx32, vw += s.dvwdx32;
    points[n++] = point(w, uw, vw);
  }
  const int reach = tail - 1;
  if (reach > 0)
    points[n++] = point(w + reach * s.dwdx, uw + reach * s.duwdx, vw + reach * s.dvwdx);

  // Pass 2: packed words stepped between the points; copies are gathered into runs and drawn
  // by the row kernels in one call.
  [[maybe_unused]] WarpWordRun runs[kMaxPoints];
  [[maybe_unused]] int runCount = 0;
  auto walk = [&](const Point& a, uint16_t su, uint16_t sv, int32_t dz, int pixels) {
    uint16_t u = Word(a.u), v = Word(a.v);
    if constexpr (HasRuns<Pixel>()) {
      runs[runCount++] = {u, v, su, sv, pixels};
    } else {
      int32_t z = a.z;
      for (int k = 0; k < pixels; ++k, ++x) {
        Pixel::Put(t, row, x, WordSample(t, u, v, shift), z);
        u = static_cast<uint16_t>(u + su), v = static_cast<uint16_t>(v + sv), z += dz;
      }
    }
  };
  auto draw = [&] {
    if constexpr (HasRuns<Pixel>()) {
      const WarpRowKernels& rows = s.rows ? *s.rows : PlainWarpRows();
      const WarpWordTexture texture{t.texels, t.pitch, t.width - 1, t.height - 1, shift};
      (Pixel::kTexelBytes == 2 ? rows.copy16 : rows.copy32)(texture, runs, runCount,
                                                            row + x * t.bytes);
    }
  };
  for (int g = 0; g < groups; ++g) {
    const Point& a = points[g];
    const Point& b = points[g + 1];
    walk(a, GroupStep(a.u, b.u), GroupStep(a.v, b.v), (b.z - a.z) >> 5, 32);
  }
  if (tail > 0) {
    const Point& a = points[groups];
    if (reach <= 0) {
      walk(a, 0, 0, 0, 1);
    } else {
      const Point& b = points[groups + 1];
      const double inv = F == kWordK63D ? kSubSpanK63D.reciprocal[reach] : 1.0 / reach;
      walk(a, TailStep(a.u, b.u, inv), TailStep(a.v, b.v, inv), TruncLow32(double(b.z - a.z) * inv),
           tail);
    }
  }
  draw();
}

}  // namespace

// The plain family.
void WarpSpan16C(SpanContext& c) { PlainWalk<CopyPixel<2>, false, float>(c); }
void WarpSpan24C(SpanContext& c) { PlainWalk<CopyPixel<3>, false, float>(c); }
void WarpSpan32C(SpanContext& c) { PlainWalk<CopyPixel<4>, false, float>(c); }
void WarpSpan16BilinearC(SpanContext& c) { PlainWalk<BilinearPixel16C, false, float>(c); }
void WarpSpan24BilinearC(SpanContext& c) { PlainWalk<BilinearPixel32<3, 8>, false, float>(c); }
void WarpSpan32BilinearC(SpanContext& c) { PlainWalk<BilinearPixel32<4, 8>, false, float>(c); }
void WarpSpanZ16C(SpanContext& c) { PlainWalk<DepthPixel<2, kDepthPlain>, false, float, 2>(c); }
void WarpSpanZ32C(SpanContext& c) { PlainWalk<DepthPixel<4, kDepthPlain>, false, float, 4>(c); }

// The Pentium span.
void WarpSpan16P5(SpanContext& c) { PlainWalk<CopyPixel<2>, true, double>(c); }

// The MMX family and the SSE2 depth span, which writes the same values four pixels at a time.
void WarpSpan16MMX(SpanContext& c) { WordWalk<CopyPixel<2>, kWordMmx>(c); }
void WarpSpan24MMX(SpanContext& c) { WordWalk<CopyPixel<3>, kWordMmx>(c); }
void WarpSpan32MMX(SpanContext& c) { WordWalk<CopyPixel<4>, kWordMmx>(c); }
void WarpSpan16BilinearMMX(SpanContext& c) { WordWalk<BilinearPixel16MMX, kWordMmx>(c); }
void WarpSpan24BilinearMMX(SpanContext& c) { WordWalk<BilinearPixel32<3, 6>, kWordMmx>(c); }
void WarpSpan32BilinearMMX(SpanContext& c) { WordWalk<BilinearPixel32<4, 6>, kWordMmx>(c); }
void WarpSpanZ16MMX(SpanContext& c) { WordWalk<DepthPixel<2, kDepthMmx>, kWordMmx, 2>(c); }
void WarpSpanZ32MMX(SpanContext& c) { WordWalk<DepthPixel<4, kDepthMmx>, kWordMmx, 4>(c); }
void WarpSpanZ32AltMMX(SpanContext& c) { WordWalk<DepthPixel<4, kDepthCopy>, kWordMmx, 4>(c); }
void WarpSpanZ16SSE2(SpanContext& c) { WordWalk<DepthPixel<2, kDepthMmx>, kWordMmx, 2>(c); }

// The 3DNow! family.
void WarpSpan16K63D(SpanContext& c) { WordWalk<CopyPixel<2>, kWordK63D>(c); }
void WarpSpan24K63D(SpanContext& c) { WordWalk<CopyPixel<3>, kWordK63D>(c); }
void WarpSpan32K63D(SpanContext& c) { WordWalk<CopyPixel<4>, kWordK63D>(c); }
void WarpSpanZ16K63D(SpanContext& c) { WordWalk<DepthPixel<2, kDepthMmx>, kWordK63D, 2>(c); }
void WarpSpanZ32K63D(SpanContext& c) { WordWalk<DepthPixel<4, kDepthMmx>, kWordK63D, 4>(c); }

}  // namespace Vorngen
