// What the SSE2 and AVX2 frame kernels share: the lane plans of the 16-bit horizontal scaler
// pass and the SSE2 steps on eight 16-bit pixels.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>

#include "image/FrameKernelsShared.h"

namespace Vorngen::framekernels {

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline __m128i Count(int n) { return _mm_cvtsi32_si128(n); }

// The horizontal pass of a 16-bit scaler as vectors of eight outputs. A block is the fewest
// whole groups whose outputs fill whole vectors; output lane i of vector v mixes source pixels
// p[i] and q[i] of its block with weights wa[i] and wb[i] and the ratio's one shift. A copy lane
// takes wa = 1 << shift and wb = 0 (every channel comes out unchanged) and raw = 0x8000, the bit
// no channel covers in R5G5B5, which the copy keeps.
template <const Ratio& R>
struct ScalerLanes {
  static constexpr int kGroups = R.out % 8 == 0 ? 1 : 8;
  static constexpr int kIn = kGroups * R.in;
  static constexpr int kOut = kGroups * R.out;
  static constexpr int kVectors = kOut / 8;
  static constexpr int kBlocks = kScalerSourceWidth / kIn;
  static_assert(kOut % 8 == 0 && kScalerSourceWidth % kIn == 0);

  struct Vector {
    int p[8], q[8];
    alignas(16) uint16_t wa[8], wb[8], raw[8];
  };

  static constexpr int Shift() {
    int shift = -1;
    for (int k = 0; k < R.out; ++k) {
      if (R.taps[k].Copy()) continue;
      if (shift >= 0 && shift != R.taps[k].shift) throw "one shift for every mixing tap";
      shift = R.taps[k].shift;
    }
    return shift;
  }
  static constexpr int kShift = Shift();

  static constexpr std::array<Vector, kVectors> Build() {
    std::array<Vector, kVectors> vectors{};
    for (int v = 0; v < kVectors; ++v)
      for (int i = 0; i < 8; ++i) {
        const int j = 8 * v + i, group = j / R.out;
        const Tap& t = R.taps[j % R.out];
        Vector& out = vectors[v];
        out.p[i] = group * R.in + t.a;
        out.q[i] = t.Copy() ? out.p[i] : group * R.in + t.b;
        out.wa[i] = static_cast<uint16_t>(t.Copy() ? 1 << kShift : t.wa);
        out.wb[i] = static_cast<uint16_t>(t.Copy() ? 0 : t.wb);
        out.raw[i] = t.Copy() ? 0x8000 : 0;
      }
    return vectors;
  }
  static constexpr std::array<Vector, kVectors> kLanes = Build();

  // SSE2 gathers: four lanes from one 64-bit load of four pixels at start, rearranged by a
  // pshuflw immediate. The load never leaves the block.
  struct Half {
    int start, order;
  };
  static constexpr Half MakeHalf(const int* index) {
    int low = index[0];
    for (int i = 1; i < 4; ++i) low = index[i] < low ? index[i] : low;
    const int start = low < kIn - 4 ? low : kIn - 4;
    int order = 0;
    for (int i = 0; i < 4; ++i) {
      const int at = index[i] - start;
      if (at < 0 || at > 3) throw "a half spans more than four source pixels";
      order |= at << (2 * i);
    }
    return {start, order};
  }
  struct Gather {
    Half p[2], q[2];
  };
  static constexpr std::array<Gather, kVectors> BuildGathers() {
    std::array<Gather, kVectors> gathers{};
    for (int v = 0; v < kVectors; ++v)
      for (int h = 0; h < 2; ++h) {
        gathers[v].p[h] = MakeHalf(kLanes[v].p + 4 * h);
        gathers[v].q[h] = MakeHalf(kLanes[v].q + 4 * h);
      }
    return gathers;
  }
  static constexpr std::array<Gather, kVectors> kGathers = BuildGathers();
};

// Eight 16-bit pixels mixed channel by channel with per-lane weights: each channel becomes
// (p * wa + q * wb) >> shift, as Mix16. Green is mixed in its place (at most 63 * 8 << 5 fits).
template <bool G6>
inline __m128i Mix16Lanes(__m128i p, __m128i q, __m128i wa, __m128i wb, __m128i shift) {
  const __m128i blueMask = _mm_set1_epi16(31);
  const __m128i greenMask = _mm_set1_epi16(G6 ? 0x7E0 : 0x3E0);
  auto mix = [&](__m128i a, __m128i b) {
    return _mm_srl_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), shift);
  };
  const __m128i b = mix(_mm_and_si128(p, blueMask), _mm_and_si128(q, blueMask));
  const __m128i g =
      _mm_and_si128(mix(_mm_and_si128(p, greenMask), _mm_and_si128(q, greenMask)), greenMask);
  __m128i r;
  if (G6) {
    r = _mm_slli_epi16(mix(_mm_srli_epi16(p, 11), _mm_srli_epi16(q, 11)), 11);
  } else {
    r = _mm_slli_epi16(mix(_mm_and_si128(_mm_srli_epi16(p, 10), blueMask),
                           _mm_and_si128(_mm_srli_epi16(q, 10), blueMask)),
                       10);
  }
  return _mm_or_si128(_mm_or_si128(r, g), b);
}

// Vector v of a block of the horizontal pass, from the block's first source pixel s.
template <const Ratio& R, bool G6, int V>
inline __m128i HorizontalVector16(const uint16_t* s) {
  using L = ScalerLanes<R>;
  constexpr const typename L::Gather& g = L::kGathers[V];
  const auto& lanes = L::kLanes[V];
  auto half = [s](int start) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + start));
  };
  // The orders are immediates: named constants, so that they stay constants without optimising.
  constexpr int kP0 = g.p[0].order, kP1 = g.p[1].order, kQ0 = g.q[0].order, kQ1 = g.q[1].order;
  const __m128i p = _mm_unpacklo_epi64(_mm_shufflelo_epi16(half(g.p[0].start), kP0),
                                       _mm_shufflelo_epi16(half(g.p[1].start), kP1));
  const __m128i q = _mm_unpacklo_epi64(_mm_shufflelo_epi16(half(g.q[0].start), kQ0),
                                       _mm_shufflelo_epi16(half(g.q[1].start), kQ1));
  const __m128i wa = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.wa));
  const __m128i wb = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.wb));
  __m128i out = Mix16Lanes<G6>(p, q, wa, wb, Count(L::kShift));
  if (!G6) {
    out = _mm_or_si128(
        out, _mm_and_si128(p, _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.raw))));
  }
  return out;
}

// One block of the horizontal pass in SSE2 steps.
template <const Ratio& R, bool G6>
inline void HorizontalBlock16(const uint16_t* s, uint16_t* o) {
  [&]<int... V>(std::integer_sequence<int, V...>) {
    (Store(o + 8 * V, HorizontalVector16<R, G6, V>(s)), ...);
  }
  (std::make_integer_sequence<int, ScalerLanes<R>::kVectors>{});
}

// The horizontal pass of a 16-bit scaler row: Rows::Row<ratio, green of six bits>(source, out)
// for the scalers' ratios, the plain pass for any other.
template <typename Rows>
void Horizontal16By(const Layout16& l, const Ratio& r, const uint16_t* s, uint16_t* o) {
  const bool g6 = l.greenMask == 0x3F;
  if (r.taps == k125.taps)
    return g6 ? Rows::template Row<k125, true>(s, o) : Rows::template Row<k125, false>(s, o);
  if (r.taps == k160x16.taps)
    return g6 ? Rows::template Row<k160x16, true>(s, o) : Rows::template Row<k160x16, false>(s, o);
  Horizontal16(l, r, s, o);
}

// The horizontal pass of a 32-bit scaler as vectors of W (4 or 8) outputs. A block is the fewest
// whole groups whose outputs fill whole vectors and whose inputs fill one; output lane i of
// vector v mixes source pixels start + p[i] and start + q[i] of its block, all inside one window
// of W pixels at start, with the weights of its tap (a copy: 1 << shift and 0, which keeps the
// fourth byte that keep[i] clears on the mixed lanes). The channel weights follow the byte
// unpacking: lanes 0, 1 (and 4, 5) low, lanes 2, 3 (and 6, 7) high, four words a lane.
template <const Ratio& R, int W>
struct ScalerLanes32 {
  static constexpr int Groups() {
    int g = 1;
    while ((g * R.out) % W != 0 || g * R.in < W) ++g;
    return g;
  }
  static constexpr int kGroups = Groups();
  static constexpr int kIn = kGroups * R.in;
  static constexpr int kOut = kGroups * R.out;
  static constexpr int kVectors = kOut / W;
  static constexpr int kBlocks = kScalerSourceWidth / kIn;
  static_assert(kScalerSourceWidth % kIn == 0);
  static constexpr int kShift = ScalerLanes<R>::kShift;

  struct Vector {
    int start;
    alignas(32) int32_t p[8], q[8];
    alignas(32) uint16_t waLow[16], wbLow[16], waHigh[16], wbHigh[16];
    alignas(32) uint32_t keep[8];
  };

  static constexpr std::array<Vector, kVectors> Build() {
    std::array<Vector, kVectors> vectors{};
    for (int v = 0; v < kVectors; ++v) {
      Vector& out = vectors[v];
      int p[W] = {}, q[W] = {}, low = kIn;
      for (int i = 0; i < W; ++i) {
        const int j = W * v + i, group = j / R.out;
        const Tap& t = R.taps[j % R.out];
        p[i] = group * R.in + t.a;
        q[i] = t.Copy() ? p[i] : group * R.in + t.b;
        low = p[i] < low ? p[i] : low;
        low = q[i] < low ? q[i] : low;
        const int half = (i & 2) ? 1 : 0, word = 4 * ((i & 1) | (i & 4) >> 1);
        for (int c = 0; c < 4; ++c) {
          const uint16_t wa = static_cast<uint16_t>(t.Copy() ? 1 << kShift : t.wa);
          const uint16_t wb = static_cast<uint16_t>(t.Copy() ? 0 : t.wb);
          (half ? out.waHigh : out.waLow)[word + c] = wa;
          (half ? out.wbHigh : out.wbLow)[word + c] = wb;
        }
        out.keep[i] = t.Copy() ? 0xFFFFFFFF : 0x00FFFFFF;
      }
      out.start = low < kIn - W ? low : kIn - W;
      for (int i = 0; i < W; ++i) {
        out.p[i] = p[i] - out.start;
        out.q[i] = q[i] - out.start;
        if (out.p[i] < 0 || out.p[i] >= W || out.q[i] < 0 || out.q[i] >= W)
          throw "a vector spans more than one window";
      }
    }
    return vectors;
  }
  static constexpr std::array<Vector, kVectors> kLanes = Build();

  // The pshufd immediate that gathers lanes p (or q) of a four-lane vector from its window.
  static constexpr int Order(const int32_t* index) {
    return index[0] | index[1] << 2 | index[2] << 4 | index[3] << 6;
  }
};

// The horizontal pass of a 32-bit scaler row: Rows::Row<ratio>(source, out) for the scalers'
// ratios, the plain pass for any other.
template <typename Rows>
void Horizontal32By(const Ratio& r, const uint32_t* s, uint32_t* o) {
  if (r.taps == k125.taps) return Rows::template Row<k125>(s, o);
  if (r.taps == k160x32.taps) return Rows::template Row<k160x32>(s, o);
  Horizontal32(r, s, o);
}

// The factors of a 16-bit blend: the 16-bit products of 8 and 4 with the factor f and with
// g = 256 - f; and for a factor of at most 256, f and f * 64.
struct Blend16Factors {
  explicit Blend16Factors(uint32_t f) : inRange(f <= 256) {
    const uint32_t g = (256 - f) & 0xFFFF;
    f8 = _mm_set1_epi16(static_cast<short>(f * 8));
    f4 = _mm_set1_epi16(static_cast<short>(f * 4));
    g8 = _mm_set1_epi16(static_cast<short>(g * 8));
    g4 = _mm_set1_epi16(static_cast<short>(g * 4));
    f1 = _mm_set1_epi16(static_cast<short>(f));
    f64 = _mm_set1_epi16(static_cast<short>(f * 64));
  }
  bool inRange;
  __m128i f8, f4, g8, g4, f1, f64;
};

// Eight R5G6B5 or R5G5B5 pixels, b blended towards s by a factor f of at most 256, with one
// multiply a channel. Then no product wraps and each channel is b + floor((s - b) * f / 256),
// the top five bits of green in R5G6B5. The differences are multiplied where the product lands
// on the channel's place: blue exactly (|d| * 256 < 2^15) and floored by a shift, green as the
// high half of (d << 7) * (f << 6), red from the bottom as the low half of d * (f << 3) (R5G5B5:
// f << 2) with the bits below the channel cleared; the sums stay inside their channels.
template <bool G6>
inline __m128i Blend16x8Lerp(__m128i b, __m128i s, const Blend16Factors& k) {
  const __m128i five = _mm_set1_epi16(31);
  if (!G6) {
    const __m128i low15 = _mm_set1_epi16(0x7FFF);
    b = _mm_and_si128(b, low15);
    s = _mm_and_si128(s, low15);
  }
  constexpr int kRedAt = G6 ? 11 : 10;
  const __m128i greenMask = _mm_set1_epi16(G6 ? 0x7E0 : 0x3E0);
  const __m128i blue = _mm_srai_epi16(
      _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(s, five), _mm_and_si128(b, five)), k.f1), 8);
  const __m128i green = _mm_and_si128(
      _mm_mulhi_epi16(
          _mm_slli_epi16(_mm_sub_epi16(_mm_and_si128(s, greenMask), _mm_and_si128(b, greenMask)),
                         2),
          k.f64),
      _mm_set1_epi16(static_cast<short>(0xFFE0)));
  const __m128i red = _mm_and_si128(
      _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(s, kRedAt), _mm_srli_epi16(b, kRedAt)),
                      G6 ? k.f8 : k.f4),
      _mm_set1_epi16(static_cast<short>(0xFFFF << kRedAt)));
  const __m128i out = _mm_add_epi16(_mm_add_epi16(b, blue), _mm_add_epi16(green, red));
  return G6 ? _mm_andnot_si128(_mm_set1_epi16(0x20), out) : out;
}

// Eight R5G6B5 or R5G5B5 pixels, b blended towards s as the plain form does, without spreading
// the channels to bytes: for a 5-bit channel c the plain form keeps the top five bits of
// ((c << 3) * g + (c' << 3) * f) & 0xFFFF, which is (c * 8g + c' * 8f) & 0xFFFF; green of
// R5G6B5 likewise from (c << 2), with 4g and 4f.
template <bool G6>
inline __m128i Blend16x8(__m128i b, __m128i s, const Blend16Factors& k) {
  const __m128i five = _mm_set1_epi16(31);
  auto mix = [](__m128i x, __m128i y, __m128i gx, __m128i fy) {
    return _mm_add_epi16(_mm_mullo_epi16(x, gx), _mm_mullo_epi16(y, fy));
  };
  auto field = [](__m128i p, int shift, __m128i mask) {
    return _mm_and_si128(_mm_srli_epi16(p, shift), mask);
  };
  const __m128i blue =
      _mm_srli_epi16(mix(_mm_and_si128(b, five), _mm_and_si128(s, five), k.g8, k.f8), 11);
  if (G6) {
    const __m128i six = _mm_set1_epi16(63);
    const __m128i green = mix(field(b, 5, six), field(s, 5, six), k.g4, k.f4);
    const __m128i red = mix(_mm_srli_epi16(b, 11), _mm_srli_epi16(s, 11), k.g8, k.f8);
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(red, _mm_set1_epi16(-2048)),
                                     field(green, 5, _mm_set1_epi16(0x7C0))),
                        blue);
  }
  const __m128i green = mix(field(b, 5, five), field(s, 5, five), k.g8, k.f8);
  const __m128i red = mix(field(b, 10, five), field(s, 10, five), k.g8, k.f8);
  return _mm_or_si128(
      _mm_or_si128(field(red, 1, _mm_set1_epi16(0x7C00)), field(green, 6, _mm_set1_epi16(0x3E0))),
      blue);
}

}  // namespace Vorngen::framekernels
