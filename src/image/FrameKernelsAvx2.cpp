// AVX2 forms of the frame kernels that gain on SSE2 (the scalers' passes and the global factor
// blends): sixteen 16-bit or eight 32-bit pixels a step, with the plain forms' exact
// arithmetic. The other kernels are the SSE2 ones. Everything below the target pragma is
// compiled for AVX2 and runs only when the feature word has kCpuAvx2.
#include <immintrin.h>

#include <array>
#include <cstdint>

#include "image/FrameKernels.h"
#include "image/FrameKernelsShared.h"
#include "image/FrameKernelsSimd.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace Vorngen {
namespace {

using namespace framekernels;

inline __m256i Load256(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void Store256(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
inline __m256i Load256Aligned(const void* p) {
  return _mm256_load_si256(static_cast<const __m256i*>(p));
}

inline __m256i MixWords(__m256i a, __m256i b, __m256i wa, __m256i wb) {
  return _mm256_add_epi16(_mm256_mullo_epi16(a, wa), _mm256_mullo_epi16(b, wb));
}
inline __m256i Field(__m256i p, int shift, __m256i mask) {
  return _mm256_and_si256(_mm256_srli_epi16(p, shift), mask);
}

// Sixteen 16-bit pixels mixed channel by channel, as Mix16Lanes.
template <bool G6>
inline __m256i Mix16Lanes(__m256i p, __m256i q, __m256i wa, __m256i wb, __m128i shift) {
  const __m256i blueMask = _mm256_set1_epi16(31);
  const __m256i greenMask = _mm256_set1_epi16(G6 ? 0x7E0 : 0x3E0);
  const __m256i b = _mm256_srl_epi16(
      MixWords(_mm256_and_si256(p, blueMask), _mm256_and_si256(q, blueMask), wa, wb), shift);
  const __m256i g = _mm256_and_si256(
      _mm256_srl_epi16(
          MixWords(_mm256_and_si256(p, greenMask), _mm256_and_si256(q, greenMask), wa, wb), shift),
      greenMask);
  __m256i r;
  if (G6) {
    r = MixWords(_mm256_srli_epi16(p, 11), _mm256_srli_epi16(q, 11), wa, wb);
    r = _mm256_slli_epi16(_mm256_srl_epi16(r, shift), 11);
  } else {
    r = MixWords(Field(p, 10, blueMask), Field(q, 10, blueMask), wa, wb);
    r = _mm256_slli_epi16(_mm256_srl_epi16(r, shift), 10);
  }
  return _mm256_or_si256(_mm256_or_si256(r, g), b);
}

// The horizontal pass two vectors at a time over two blocks: each 128-bit half gathers its lanes
// from one 16-byte window of the source with a byte shuffle.
template <const Ratio& R>
struct PairLanes {
  using L = ScalerLanes<R>;
  static constexpr int kPairs = L::kVectors;  // two blocks hold 2 * kVectors vectors

  struct Pair {
    int window[2];  // first source pixel of each half's window, from the first block's start
    alignas(32) uint8_t p[32], q[32];
    alignas(32) uint16_t wa[16], wb[16], raw[16];
    // The same lanes as floor averages avg(avg(p, b), c) (Averages16), when every tap allows.
    alignas(32) uint8_t b[32], c[32];
    alignas(32) uint16_t kept[16];  // raw | 0x7FFF: what R5G5B5 lanes keep of the average
  };

  static constexpr std::array<Pair, kPairs> Build() {
    std::array<Pair, kPairs> pairs{};
    for (int i = 0; i < kPairs; ++i)
      for (int h = 0; h < 2; ++h) {
        const int u = 2 * i + h, block = u / L::kVectors;
        const auto& lanes = L::kLanes[u % L::kVectors];
        int low = lanes.p[0];
        for (int k = 0; k < 8; ++k) {
          low = lanes.p[k] < low ? lanes.p[k] : low;
          low = lanes.q[k] < low ? lanes.q[k] : low;
        }
        Pair& out = pairs[i];
        out.window[h] = block * L::kIn + low;
        for (int k = 0; k < 8; ++k) {
          const int p = lanes.p[k] - low, q = lanes.q[k] - low;
          if (p > 7 || q > 7) throw "a vector spans more than eight source pixels";
          out.p[16 * h + 2 * k] = static_cast<uint8_t>(2 * p);
          out.p[16 * h + 2 * k + 1] = static_cast<uint8_t>(2 * p + 1);
          out.q[16 * h + 2 * k] = static_cast<uint8_t>(2 * q);
          out.q[16 * h + 2 * k + 1] = static_cast<uint8_t>(2 * q + 1);
          out.wa[8 * h + k] = lanes.wa[k];
          out.wb[8 * h + k] = lanes.wb[k];
          out.raw[8 * h + k] = lanes.raw[k];
          out.kept[8 * h + k] = static_cast<uint16_t>(lanes.raw[k] | 0x7FFF);
          // A copy: p, p, p; half and half: p, p, q; a quarter of p: p, q, q; three quarters:
          // p, q, p.
          const bool copy = lanes.wb[k] == 0, half = lanes.wa[k] == lanes.wb[k];
          const int b = copy || half ? p : q, c = copy                                ? p
                                                  : half || lanes.wa[k] < lanes.wb[k] ? q
                                                                                      : p;
          out.b[16 * h + 2 * k] = static_cast<uint8_t>(2 * b);
          out.b[16 * h + 2 * k + 1] = static_cast<uint8_t>(2 * b + 1);
          out.c[16 * h + 2 * k] = static_cast<uint8_t>(2 * c);
          out.c[16 * h + 2 * k + 1] = static_cast<uint8_t>(2 * c + 1);
        }
      }
    return pairs;
  }
  static constexpr std::array<Pair, kPairs> kPairsOf = Build();

  // The lanes of the last two blocks of a row: each window that would reach past the row's end
  // moved back to end with it, its byte indices moved up as far (the pixels a window's lanes
  // take lie inside the row, so they stay inside the moved window).
  static constexpr std::array<Pair, kPairs> BuildLast() {
    std::array<Pair, kPairs> pairs = Build();
    for (Pair& pair : pairs)
      for (int h = 0; h < 2; ++h) {
        const int over = pair.window[h] + 8 - 2 * L::kIn;
        if (over <= 0) continue;
        pair.window[h] -= over;
        for (int k = 16 * h; k < 16 * h + 16; ++k) {
          for (uint8_t* lanes : {pair.p, pair.q, pair.b, pair.c}) {
            if (lanes[k] + 2 * over > 15) throw "a lane outside the moved window";
            lanes[k] = static_cast<uint8_t>(lanes[k] + 2 * over);
          }
        }
      }
    return pairs;
  }
  static constexpr std::array<Pair, kPairs> kLastPairsOf = BuildLast();
  // The pairs of row pair b of a row of kBlocks / 2.
  static constexpr const std::array<Pair, kPairs>& PairsAt(int b) {
    return b == L::kBlocks / 2 - 1 ? kLastPairsOf : kPairsOf;
  }
};

// Whether every mixing tap of a ratio weighs its two pixels in quarters: (p * wa + q * wb) >> 2
// with wa + wb = 4, which floor averages give exactly, channel by channel:
// (p + 3q) >> 2 = avg(avg(p, q), q) (an odd p + q makes p + 3q odd, so the inner floor loses
// nothing the outer one keeps) and (2p + 2q) >> 2 = avg(p, q).
constexpr bool InQuarters(const Ratio& r) {
  for (int k = 0; k < r.out; ++k) {
    const Tap& t = r.taps[k];
    if (!t.Copy() && (t.shift != 2 || t.wa + t.wb != 4)) return false;
  }
  return true;
}

// The floor average of each channel of sixteen 16-bit pixels: the common bits plus half the
// differing ones, each channel's lowest bit dropped before the halving (R5G5B5: bit 15 too;
// it then holds the AND of the two top bits).
template <bool G6>
inline __m256i Average16(__m256i a, __m256i b) {
  const __m256i halves = _mm256_set1_epi16(static_cast<short>(G6 ? 0xF7DE : 0x7BDE));
  return _mm256_add_epi16(_mm256_and_si256(a, b),
                          _mm256_srli_epi16(_mm256_and_si256(_mm256_xor_si256(a, b), halves), 1));
}

// A vector of the horizontal pass in quarters from its window and its p lanes.
template <bool G6, typename Pair>
inline __m256i QuarterVector16(__m256i window, __m256i p, const Pair& pair) {
  const __m256i b = _mm256_shuffle_epi8(window, Load256Aligned(pair.b));
  const __m256i c = _mm256_shuffle_epi8(window, Load256Aligned(pair.c));
  const __m256i out = Average16<G6>(Average16<G6>(p, b), c);
  return G6 ? out : _mm256_and_si256(out, Load256Aligned(pair.kept));
}

template <const Ratio& R, bool G6>
void HorizontalRow16(const uint16_t* s, uint16_t* o) {
  using L = ScalerLanes<R>;
  using P = PairLanes<R>;
  static_assert(L::kBlocks % 2 == 0);
  const __m128i shift = Count(L::kShift);
  for (int b = 0; b < L::kBlocks / 2; ++b, s += 2 * L::kIn, o += 2 * L::kOut) {
    for (int i = 0; i < P::kPairs; ++i) {
      const auto& pair = P::PairsAt(b)[i];
      const __m256i window =
          _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(s + pair.window[1]),
                              reinterpret_cast<const __m128i*>(s + pair.window[0]));
      const __m256i p = _mm256_shuffle_epi8(window, Load256Aligned(pair.p));
      if constexpr (InQuarters(R)) {
        Store256(o + 16 * i, QuarterVector16<G6>(window, p, pair));
        continue;
      }
      const __m256i q = _mm256_shuffle_epi8(window, Load256Aligned(pair.q));
      __m256i out = Mix16Lanes<G6>(p, q, Load256Aligned(pair.wa), Load256Aligned(pair.wb), shift);
      if (!G6) out = _mm256_or_si256(out, _mm256_and_si256(p, Load256Aligned(pair.raw)));
      Store256(o + 16 * i, out);
    }
  }
}

// The 5/4 scaler with both passes at once: each vector of the four rows' horizontal pass stays
// in a register for the five output rows it makes (the vertical taps: a copy, a quarter, a
// half, three quarters, a copy; the mixed rows of R5G5B5 drop bit 15).
template <bool G6>
inline __m256i Mixed16(__m256i v) {
  return G6 ? v : _mm256_and_si256(v, _mm256_set1_epi16(0x7FFF));
}
template <bool G6>
inline void QuarterColumn16(const __m256i (&h)[4], uint16_t* d, int pitch) {
  const __m256i half01 = Average16<G6>(h[0], h[1]), half23 = Average16<G6>(h[2], h[3]);
  Store256(d, h[0]);
  Store256(d + pitch, Mixed16<G6>(Average16<G6>(half01, h[1])));
  Store256(d + 2 * pitch, Mixed16<G6>(Average16<G6>(h[1], h[2])));
  Store256(d + 3 * pitch, Mixed16<G6>(Average16<G6>(half23, h[2])));
  Store256(d + 4 * pitch, h[3]);
}

constexpr bool SameTap(const Tap& a, const Tap& b) {
  return a.a == b.a && a.wa == b.wa && a.b == b.b && a.wb == b.wb && a.shift == b.shift;
}
static_assert(InQuarters(k125) && SameTap(k125.taps[0], {0, 1, 0, 0, 0}) &&
                  SameTap(k125.taps[1], {0, 1, 1, 3, 2}) &&
                  SameTap(k125.taps[2], {1, 2, 2, 2, 2}) &&
                  SameTap(k125.taps[3], {2, 3, 3, 1, 2}) && SameTap(k125.taps[4], {3, 1, 0, 0, 0}),
              "QuarterColumn16 spells out the vertical taps of k125");

template <bool G6>
void Scale16x125(const uint16_t* src, uint16_t* dst, int rows, int pitch) {
  using L = ScalerLanes<k125>;
  using P = PairLanes<k125>;
  constexpr int kRowIn = kScalerSourceWidth, kPairIn = 2 * L::kIn, kPairOut = 2 * L::kOut;
  static_assert(kPairOut % 16 == 0);
  for (int g = 0; g < rows / 4; ++g) {
    const uint16_t* s = src + static_cast<ptrdiff_t>(g) * 4 * kRowIn;
    uint16_t* d = dst + static_cast<ptrdiff_t>(g) * 5 * pitch;
    for (int b = 0; b < L::kBlocks / 2; ++b)
      for (int i = 0; i < P::kPairs; ++i) {
        const auto& pair = P::PairsAt(b)[i];
        __m256i h[4];
        for (int r = 0; r < 4; ++r) {
          const uint16_t* at = s + r * kRowIn + b * kPairIn;
          const __m256i window =
              _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(at + pair.window[1]),
                                  reinterpret_cast<const __m128i*>(at + pair.window[0]));
          h[r] = QuarterVector16<G6>(window, _mm256_shuffle_epi8(window, Load256Aligned(pair.p)),
                                     pair);
        }
        QuarterColumn16<G6>(h, d + b * kPairOut + 16 * i, pitch);
      }
  }
}

// The 32-bit horizontal pass eight outputs a vector: each vector's lanes gathered from one window
// of eight source pixels with a cross-lane permute.
// Channels of 32-bit pixels in 16-bit lanes, (a * wa + b * wb) >> Shift.
template <int Shift>
inline __m256i MixChannels(__m256i a, __m256i b, const uint16_t* wa, const uint16_t* wb) {
  return _mm256_srli_epi16(MixWords(a, b, Load256Aligned(wa), Load256Aligned(wb)), Shift);
}

template <const Ratio& R>
void HorizontalRow32(const uint32_t* s, uint32_t* o) {
  using L = ScalerLanes32<R, 8>;
  const __m256i zero = _mm256_setzero_si256();
  for (int b = 0; b < L::kBlocks; ++b, s += L::kIn, o += L::kOut) {
    for (int v = 0; v < L::kVectors; ++v) {
      const auto& l = L::kLanes[v];
      const __m256i window = Load256(s + l.start);
      const __m256i p = _mm256_permutevar8x32_epi32(window, Load256Aligned(l.p));
      const __m256i q = _mm256_permutevar8x32_epi32(window, Load256Aligned(l.q));
      const __m256i low = MixChannels<L::kShift>(_mm256_unpacklo_epi8(p, zero),
                                                 _mm256_unpacklo_epi8(q, zero), l.waLow, l.wbLow);
      const __m256i high = MixChannels<L::kShift>(
          _mm256_unpackhi_epi8(p, zero), _mm256_unpackhi_epi8(q, zero), l.waHigh, l.wbHigh);
      Store256(o + 8 * v, _mm256_and_si256(_mm256_packus_epi16(low, high), Load256Aligned(l.keep)));
    }
  }
}

// The blend of sixteen 16-bit pixels, as Blend16x8.
template <bool G6>
inline __m256i Blend16x16(__m256i b, __m256i s, __m256i g8, __m256i f8, __m256i g4, __m256i f4) {
  const __m256i five = _mm256_set1_epi16(31);
  const __m256i blue =
      _mm256_srli_epi16(MixWords(_mm256_and_si256(b, five), _mm256_and_si256(s, five), g8, f8), 11);
  if (G6) {
    const __m256i six = _mm256_set1_epi16(63);
    const __m256i green = MixWords(Field(b, 5, six), Field(s, 5, six), g4, f4);
    const __m256i red = MixWords(_mm256_srli_epi16(b, 11), _mm256_srli_epi16(s, 11), g8, f8);
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(red, _mm256_set1_epi16(-2048)),
                                           Field(green, 5, _mm256_set1_epi16(0x7C0))),
                           blue);
  }
  const __m256i green = MixWords(Field(b, 5, five), Field(s, 5, five), g8, f8);
  const __m256i red = MixWords(Field(b, 10, five), Field(s, 10, five), g8, f8);
  return _mm256_or_si256(_mm256_or_si256(Field(red, 1, _mm256_set1_epi16(0x7C00)),
                                         Field(green, 6, _mm256_set1_epi16(0x3E0))),
                         blue);
}

// The blend of sixteen 16-bit pixels by a factor of at most 256, as Blend16x8Lerp; k holds f,
// f << 2, f << 3 and f << 6.
template <bool G6>
inline __m256i Blend16x16Lerp(__m256i b, __m256i s, const __m256i (&k)[4]) {
  const __m256i five = _mm256_set1_epi16(31);
  if (!G6) {
    const __m256i low15 = _mm256_set1_epi16(0x7FFF);
    b = _mm256_and_si256(b, low15);
    s = _mm256_and_si256(s, low15);
  }
  constexpr int kRedAt = G6 ? 11 : 10;
  const __m256i greenMask = _mm256_set1_epi16(G6 ? 0x7E0 : 0x3E0);
  const __m256i blue = _mm256_srai_epi16(
      _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_and_si256(s, five), _mm256_and_si256(b, five)),
                         k[0]),
      8);
  const __m256i green = _mm256_and_si256(
      _mm256_mulhi_epi16(
          _mm256_slli_epi16(
              _mm256_sub_epi16(_mm256_and_si256(s, greenMask), _mm256_and_si256(b, greenMask)), 2),
          k[3]),
      _mm256_set1_epi16(static_cast<short>(0xFFE0)));
  const __m256i red = _mm256_and_si256(
      _mm256_mullo_epi16(
          _mm256_sub_epi16(_mm256_srli_epi16(s, kRedAt), _mm256_srli_epi16(b, kRedAt)),
          k[G6 ? 2 : 1]),
      _mm256_set1_epi16(static_cast<short>(0xFFFF << kRedAt)));
  const __m256i out = _mm256_add_epi16(_mm256_add_epi16(b, blue), _mm256_add_epi16(green, red));
  return G6 ? _mm256_andnot_si256(_mm256_set1_epi16(0x20), out) : out;
}

// Eight 32-bit pixels, every byte (b * g + s * f) >> 8 in 16-bit arithmetic.
inline __m256i Blend32x8(__m256i b, __m256i s, __m256i g, __m256i f) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_srli_epi16(
      MixWords(_mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi8(s, zero), g, f), 8);
  const __m256i hi = _mm256_srli_epi16(
      MixWords(_mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi8(s, zero), g, f), 8);
  return _mm256_packus_epi16(lo, hi);
}

// The whole vectors of a row of the vertical pass whose tap weighs in quarters.
template <bool G6>
void QuarterRow16(const Tap& t, const uint16_t* p, const uint16_t* q, uint16_t* o, int width) {
  const __m256i kept = _mm256_set1_epi16(0x7FFF);
  for (int x = 0; x + 16 <= width; x += 16) {
    const __m256i a = Load256(p + x), b = Load256(q + x);
    const __m256i half = Average16<G6>(a, b);
    __m256i out = t.wa == t.wb ? half : Average16<G6>(half, t.wa < t.wb ? b : a);
    if (!G6) out = _mm256_and_si256(out, kept);
    Store256(o + x, out);
  }
}

struct Avx2Steps {
  static void MixRow16(const Layout16& l, const Tap& t, const uint16_t* p, const uint16_t* q,
                       uint16_t* o, int width) {
    const __m256i wa = _mm256_set1_epi16(t.wa), wb = _mm256_set1_epi16(t.wb);
    const __m128i sh = Count(t.shift);
    const bool g6 = l.greenMask == 0x3F;
    int x = 0;
    if (t.shift == 2 && t.wa + t.wb == 4) {  // in quarters: floor averages (InQuarters)
      g6 ? QuarterRow16<true>(t, p, q, o, width) : QuarterRow16<false>(t, p, q, o, width);
      x = width / 16 * 16;
    }
    for (; x + 16 <= width; x += 16) {
      const __m256i a = Load256(p + x), b = Load256(q + x);
      Store256(o + x,
               g6 ? Mix16Lanes<true>(a, b, wa, wb, sh) : Mix16Lanes<false>(a, b, wa, wb, sh));
    }
    if (x < width) {
      const __m128i wa8 = _mm_set1_epi16(t.wa), wb8 = _mm_set1_epi16(t.wb);
      const __m128i a = Load(p + x), b = Load(q + x);
      Store(o + x, g6 ? framekernels::Mix16Lanes<true>(a, b, wa8, wb8, sh)
                      : framekernels::Mix16Lanes<false>(a, b, wa8, wb8, sh));
    }
  }

  struct Rows16 {
    template <const Ratio& R, bool G6>
    static void Row(const uint16_t* s, uint16_t* o) {
      HorizontalRow16<R, G6>(s, o);
    }
  };

  static void Horizontal16(const Layout16& l, const Ratio& r, const uint16_t* s, uint16_t* o) {
    Horizontal16By<Rows16>(l, r, s, o);
  }

  struct Rows32 {
    template <const Ratio& R>
    static void Row(const uint32_t* s, uint32_t* o) {
      HorizontalRow32<R>(s, o);
    }
  };

  static void Horizontal32(const Ratio& r, const uint32_t* s, uint32_t* o) {
    Horizontal32By<Rows32>(r, s, o);
  }

  static void MixRow32(const Tap& t, const uint32_t* p, const uint32_t* q, uint32_t* o, int width) {
    const __m256i wa = _mm256_set1_epi16(t.wa), wb = _mm256_set1_epi16(t.wb);
    const __m128i sh = Count(t.shift);
    const __m256i zero = _mm256_setzero_si256(), rgb = _mm256_set1_epi32(0x00FFFFFF);
    for (int x = 0; x < width; x += 8) {
      const __m256i a = Load256(p + x), b = Load256(q + x);
      const __m256i low = _mm256_srl_epi16(
          MixWords(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), wa, wb), sh);
      const __m256i high = _mm256_srl_epi16(
          MixWords(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), wa, wb), sh);
      Store256(o + x, _mm256_and_si256(_mm256_packus_epi16(low, high), rgb));
    }
  }

  static int Blend32Head(const uint32_t* s, const uint32_t* b, uint32_t* o, int n, uint32_t f) {
    const __m256i fv = _mm256_set1_epi16(static_cast<short>(f));
    const __m256i gv = _mm256_set1_epi16(static_cast<short>((256 - f) & 0xFFFF));
    int x = 0;
    for (; x + 8 <= n; x += 8) Store256(o + x, Blend32x8(Load256(b + x), Load256(s + x), gv, fv));
    return x;
  }

  static int Blend16Head(const uint16_t* s, const uint16_t* b, uint16_t* o, int n, uint32_t f,
                         bool g6) {
    const uint32_t g = (256 - f) & 0xFFFF;
    const __m256i f8 = _mm256_set1_epi16(static_cast<short>(f * 8));
    const __m256i f4 = _mm256_set1_epi16(static_cast<short>(f * 4));
    const __m256i g8 = _mm256_set1_epi16(static_cast<short>(g * 8));
    const __m256i g4 = _mm256_set1_epi16(static_cast<short>(g * 4));
    int x = 0;
    if (f <= 256) {
      const __m256i k[4] = {_mm256_set1_epi16(static_cast<short>(f)), f4, f8,
                            _mm256_set1_epi16(static_cast<short>(f * 64))};
      if (g6) {
        for (; x + 16 <= n; x += 16)
          Store256(o + x, Blend16x16Lerp<true>(Load256(b + x), Load256(s + x), k));
      } else {
        for (; x + 16 <= n; x += 16)
          Store256(o + x, Blend16x16Lerp<false>(Load256(b + x), Load256(s + x), k));
      }
    } else if (g6) {
      for (; x + 16 <= n; x += 16)
        Store256(o + x, Blend16x16<true>(Load256(b + x), Load256(s + x), g8, f8, g4, f4));
    } else {
      for (; x + 16 <= n; x += 16)
        Store256(o + x, Blend16x16<false>(Load256(b + x), Load256(s + x), g8, f8, g4, f4));
    }
    return x;
  }
};

using Form = FrameKernelForm<Avx2Steps>;

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const FrameKernels& Avx2FrameKernels() {
  static const FrameKernels kernels = [] {
    FrameKernels k = SimdFrameKernels();
    k.scale555x125 = Scale16x125<false>;
    k.scale565x125 = Scale16x125<true>;
    k.scale555x160 = Form::S555x160;
    k.scale565x160 = Form::S565x160;
    k.scale24To565x125 = Form::S24To565x125;
    k.scale32x125 = Form::S32x125;
    k.scale32x160 = Form::S32x160;
    k.scale24To32x125 = Form::S24To32x125;
    k.blendRows32 = Form::Blend32;
    k.blendRows565 = Form::Blend16<true>;
    k.blendRows555 = Form::Blend16<false>;
    k.blendRowInto32 = Form::BlendInto<uint32_t, Form::BlendRow32>;
    k.blendRowInto565 = Form::BlendInto<uint16_t, Form::BlendRow16<true>>;
    k.blendRowInto555 = Form::BlendInto<uint16_t, Form::BlendRow16<false>>;
    k.drawRleOverlay32 = Form::Overlay32;
    return k;
  }();
  return kernels;
}

}  // namespace Vorngen
