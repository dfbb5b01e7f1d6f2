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
  const __m128i p = _mm_unpacklo_epi64(_mm_shufflelo_epi16(half(g.p[0].start), g.p[0].order),
                                       _mm_shufflelo_epi16(half(g.p[1].start), g.p[1].order));
  const __m128i q = _mm_unpacklo_epi64(_mm_shufflelo_epi16(half(g.q[0].start), g.q[0].order),
                                       _mm_shufflelo_epi16(half(g.q[1].start), g.q[1].order));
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

// The factors of a 16-bit blend: the 16-bit products of 8 and 4 with the factor f and with
// g = 256 - f.
struct Blend16Factors {
  explicit Blend16Factors(uint32_t f) {
    const uint32_t g = (256 - f) & 0xFFFF;
    f8 = _mm_set1_epi16(static_cast<short>(f * 8));
    f4 = _mm_set1_epi16(static_cast<short>(f * 4));
    g8 = _mm_set1_epi16(static_cast<short>(g * 8));
    g4 = _mm_set1_epi16(static_cast<short>(g * 4));
  }
  __m128i f8, f4, g8, g4;
};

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
