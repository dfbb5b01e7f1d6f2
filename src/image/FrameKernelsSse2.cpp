// SSE2 forms of the frame scalers, blenders, dithering and the 32-bit overlay: channels in 16-bit
// lanes, eight 16-bit or four 32-bit pixels a step, with the plain forms' exact arithmetic.
#include <emmintrin.h>

#include "image/FrameKernels.h"
#include "image/FrameKernelsShared.h"
#include "image/FrameKernelsSimd.h"

namespace Vorngen {
namespace {

using namespace framekernels;

// One 32-bit pixel's channels in the low four 16-bit lanes.
inline __m128i Widen(uint32_t p) {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), _mm_setzero_si128());
}

inline uint32_t Mix32x1(__m128i p, __m128i q, const Tap& t) {
  __m128i v = _mm_add_epi16(_mm_mullo_epi16(p, _mm_set1_epi16(t.wa)),
                            _mm_mullo_epi16(q, _mm_set1_epi16(t.wb)));
  v = _mm_srl_epi16(v, Count(t.shift));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))) & 0x00FFFFFF;
}

// Four 32-bit pixels mixed byte by byte; the fourth byte becomes 0.
inline __m128i Mix32x4(__m128i p, __m128i q, const Tap& t) {
  // Bytes widen to words before the multiply; with weights 5 and 3 and shift 3, channels 200 and
  // 100 give (1000 + 300) >> 3 = 162. The shift is logical, so a sum above 32767 is not taken for
  // a negative number.
  const __m128i zero = _mm_setzero_si128(), wa = _mm_set1_epi16(t.wa), wb = _mm_set1_epi16(t.wb);
  const __m128i sh = Count(t.shift);
  __m128i lo = _mm_srl_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), wa),
                                           _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), wb)),
                             sh);
  __m128i hi = _mm_srl_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), wa),
                                           _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), wb)),
                             sh);
  return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
}

// Vector v of a block of the 32-bit horizontal pass, from the block's first source pixel s.
template <const Ratio& R, int V>
inline __m128i HorizontalVector32(const uint32_t* s) {
  using L = ScalerLanes32<R, 4>;
  constexpr const auto& l = L::kLanes[V];
  // One load serves both p and q, since every source pixel of this vector lies in the four from
  // l.start. That start is at most kIn - 4, so the last vector of the last block does not read
  // past the source row.
  const __m128i window = Load(s + l.start), zero = _mm_setzero_si128();
  constexpr int kP = L::Order(l.p), kQ = L::Order(l.q);  // immediates even without optimising
  const __m128i p = _mm_shuffle_epi32(window, kP);
  const __m128i q = _mm_shuffle_epi32(window, kQ);
  auto mix = [](__m128i a, __m128i b, const uint16_t* wa, const uint16_t* wb) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, Load(wa)), _mm_mullo_epi16(b, Load(wb))),
                          L::kShift);
  };
  // Unpacking puts pixels 0 and 1 in the low half and 2 and 3 in the high half, four words each,
  // which is the order of the weight arrays. With four-lane vectors only the first eight of their
  // sixteen words are used.
  const __m128i low = mix(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero), l.waLow, l.wbLow);
  const __m128i high =
      mix(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero), l.waHigh, l.wbHigh);
  // A plain 0x00FFFFFF mask would be wrong here: copied pixels must keep their fourth byte, while
  // mixed ones lose it.
  return _mm_and_si128(_mm_packus_epi16(low, high), Load(l.keep));
}

// ((d * g + s * f) & 0xFFFF) >> 8 on 16-bit lanes: the multiplies and the sum wrap as words.
inline __m128i MixWords(__m128i d, __m128i s, __m128i g, __m128i f) {
  // For d = 200, s = 100, g = 192, f = 64 the sum is 44800 and the result 175. The sum exceeds
  // 32767, so an arithmetic shift would turn it negative. The result is at most 255, which lets
  // callers pack it without saturation.
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, g), _mm_mullo_epi16(s, f)), 8);
}

// Blends four pixels two at a time. The weights come separately for each half because per-pixel
// alpha gives every pixel its own; a constant factor passes the same pair twice. The fourth byte
// is blended like the colours.
inline __m128i MixPixels32(__m128i d, __m128i s, __m128i gLo, __m128i fLo, __m128i gHi,
                           __m128i fHi) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo = MixWords(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), gLo, fLo);
  __m128i hi = MixWords(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), gHi, fHi);
  return _mm_packus_epi16(lo, hi);
}

// Eight 16-bit pixels spread to 8-bit channels in 16-bit lanes, and packed back.
inline void Spread16x8(__m128i p, bool g6, __m128i& b, __m128i& g, __m128i& r) {
  const __m128i five = _mm_set1_epi16(31);
  // Each channel moves to the top of its byte with zeros below, so a five-bit 31 becomes 248, not
  // 255. Red of R5G6B5 needs no mask because the shift by 11 leaves only its own bits; in R5G5B5
  // the mask drops bit 15.
  b = _mm_slli_epi16(_mm_and_si128(p, five), 3);
  if (g6) {
    g = _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(63)), 2);
    r = _mm_slli_epi16(_mm_srli_epi16(p, 11), 3);
  } else {
    g = _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(p, 5), five), 3);
    r = _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(p, 10), five), 3);
  }
}
inline __m128i Pack16x8(__m128i b, __m128i g, __m128i r, bool g6) {
  b = _mm_srli_epi16(b, 3);
  // Green is cut to five bits in both layouts. In R5G6B5 it then goes up by 6, so the lowest green
  // bit comes out 0: 255 becomes 31 and lands as 0x7C0. Inputs must be at most 255, or a channel
  // would spill into its neighbour.
  g = _mm_srli_epi16(g, 3);
  r = _mm_srli_epi16(r, 3);
  return g6 ? _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 6)), b)
            : _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 10), _mm_slli_epi16(g, 5)), b);
}

// The alpha byte of four pixels, repeated in the four lanes of each pixel: two pixels a half.
inline void AlphaLanes(__m128i s, __m128i& lo, __m128i& hi) {
  __m128i a = _mm_srli_epi32(s, 24);
  // An alpha of 0x80 becomes 0x00800080 in its pixel's 32-bit lane; unpacking the register with
  // itself doubles that lane, giving four equal words for the pixel.
  a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  lo = _mm_unpacklo_epi32(a, a);
  hi = _mm_unpackhi_epi32(a, a);
}

// Byte k of eight 32-bit pixels (two loads) in 16-bit lanes.
inline __m128i ByteLanes(__m128i lo4, __m128i hi4, int k) {
  const __m128i mask = _mm_set1_epi32(0xFF);
  const __m128i sh = Count(8 * k);
  // The signed pack cannot saturate, because the mask leaves values of 0 to 255.
  return _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(lo4, sh), mask),
                         _mm_and_si128(_mm_srl_epi32(hi4, sh), mask));
}

// The low words of four 32-bit lanes, in the low 64 bits.
inline __m128i LowWords(__m128i v) {
  // Words are moved by shuffles rather than by _mm_packs_epi32, whose signed saturation would turn
  // a pixel such as 0xF800 into 0x7FFF.
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 2, 0));
  v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 3, 2, 0));
  return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 2, 0));
}

// Eight 16-bit or four 32-bit pixels a step; the shared loops finish the rows.
struct Sse2Steps {
  static void MixRow16(const Layout16& l, const Tap& t, const uint16_t* p, const uint16_t* q,
                       uint16_t* o, int width) {
    // There is no tail loop: a width that is not a multiple of eight still reads and writes a
    // whole last vector, so the rows must have room for it.
    const __m128i wa = _mm_set1_epi16(t.wa), wb = _mm_set1_epi16(t.wb), sh = Count(t.shift);
    if (l.greenMask == 0x3F) {
      for (int x = 0; x < width; x += 8)
        Store(o + x, Mix16Lanes<true>(Load(p + x), Load(q + x), wa, wb, sh));
    } else {
      for (int x = 0; x < width; x += 8)
        Store(o + x, Mix16Lanes<false>(Load(p + x), Load(q + x), wa, wb, sh));
    }
  }

  struct Rows16 {
    template <const Ratio& R, bool G6>
    static void Row(const uint16_t* s, uint16_t* o) {
      using L = ScalerLanes<R>;
      // No remainder is left, since ScalerLanes asserts that the blocks' inputs divide
      // kScalerSourceWidth exactly.
      for (int b = 0; b < L::kBlocks; ++b, s += L::kIn, o += L::kOut)
        HorizontalBlock16<R, G6>(s, o);
    }
  };

  static void Horizontal16(const Layout16& l, const Ratio& r, const uint16_t* s, uint16_t* o) {
    Horizontal16By<Rows16>(l, r, s, o);
  }

  static void MixRow32(const Tap& t, const uint32_t* p, const uint32_t* q, uint32_t* o, int width) {
    // Width is rounded up to whole vectors of four, as in MixRow16 with eight. Mix32x4 clears the
    // fourth byte for copy taps too, unlike the horizontal pass.
    for (int x = 0; x < width; x += 4) Store(o + x, Mix32x4(Load(p + x), Load(q + x), t));
  }

  struct Rows32 {
    template <const Ratio& R>
    static void Row(const uint32_t* s, uint32_t* o) {
      using L = ScalerLanes32<R, 4>;
      for (int b = 0; b < L::kBlocks; ++b, s += L::kIn, o += L::kOut) {
        // The pack expands V into compile-time constants, which the shuffle immediates require; an
        // ordinary loop index would not do.
        [&]<int... V>(std::integer_sequence<int, V...>) {
          (Store(o + 4 * V, HorizontalVector32<R, V>(s)), ...);
        }
        (std::make_integer_sequence<int, L::kVectors>{});
      }
    }
  };

  static void Horizontal32(const Ratio& r, const uint32_t* s, uint32_t* o) {
    Horizontal32By<Rows32>(r, s, o);
  }

  static int Blend32Head(const uint32_t* s, const uint32_t* b, uint32_t* o, int n, uint32_t f) {
    const __m128i fv = _mm_set1_epi16(static_cast<short>(f));
    // A factor above 256 makes this weight wrap: f = 300 gives 65492, which acts as -44 in the
    // word arithmetic and carries the result beyond s.
    const __m128i gv = _mm_set1_epi16(static_cast<short>((256 - f) & 0xFFFF));
    int x = 0;
    for (; x + 4 <= n; x += 4) Store(o + x, MixPixels32(Load(b + x), Load(s + x), gv, fv, gv, fv));
    // The return value is the number of pixels done, so the caller resumes there; n = 10 gives 8.
    return x;
  }

  static int Blend16Head(const uint16_t* s, const uint16_t* b, uint16_t* o, int n, uint32_t f,
                         bool g6) {
    const Blend16Factors k(f);
    int x = 0;
    // The one-multiply form holds only for factors up to 256; above that the products wrap and
    // Blend16x8 reproduces the wrapping. In range both agree: blue 10 towards 30 with f = 64 is 10
    // + 5 = 15, and (10 * 1536 + 30 * 512) >> 11 = 15.
    if (k.inRange && g6) {
      for (; x + 8 <= n; x += 8) Store(o + x, Blend16x8Lerp<true>(Load(b + x), Load(s + x), k));
    } else if (k.inRange) {
      for (; x + 8 <= n; x += 8) Store(o + x, Blend16x8Lerp<false>(Load(b + x), Load(s + x), k));
    } else if (g6) {
      for (; x + 8 <= n; x += 8) Store(o + x, Blend16x8<true>(Load(b + x), Load(s + x), k));
    } else {
      for (; x + 8 <= n; x += 8) Store(o + x, Blend16x8<false>(Load(b + x), Load(s + x), k));
    }
    return x;
  }

  static int Alpha32Head(const uint32_t* s, uint32_t* d, int n) {
    // Weighting by 256 - a returns the destination colour exactly at alpha 0, while alpha 255
    // still lets in 1/256 of it. The destination's fourth byte is cleared first, so the stored one
    // is a * a >> 8, for example 64 for alpha 128.
    const __m128i k256 = _mm_set1_epi16(256), rgb = _mm_set1_epi32(0x00FFFFFF);
    int x = 0;
    for (; x + 4 <= n; x += 4) {
      __m128i sv = Load(s + x), aLo, aHi;
      AlphaLanes(sv, aLo, aHi);
      Store(d + x, MixPixels32(_mm_and_si128(Load(d + x), rgb), sv, _mm_sub_epi16(k256, aLo), aLo,
                               _mm_sub_epi16(k256, aHi), aHi));
    }
    return x;
  }

  static int Alpha32To565Head(const uint32_t* s, uint16_t* d, int n) {
    const __m128i k256 = _mm_set1_epi16(256);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
      const __m128i s0 = Load(s + x), s1 = Load(s + x + 4);
      // Each of the eight pixels has one alpha word here, since the channels are mixed as separate
      // planes: bytes 0, 1 and 2 of the source meet blue, green and red.
      const __m128i a = ByteLanes(s0, s1, 3), g = _mm_sub_epi16(k256, a);
      __m128i db, dg, dr;
      Spread16x8(Load(d + x), true, db, dg, dr);
      Store(d + x, Pack16x8(MixWords(db, ByteLanes(s0, s1, 0), g, a),
                            MixWords(dg, ByteLanes(s0, s1, 1), g, a),
                            MixWords(dr, ByteLanes(s0, s1, 2), g, a), true));
    }
    return x;
  }

  static void Dither(const uint32_t* source, uint16_t* destination, int width, int height,
                     int pitch, bool g6) {
    __m128i table[4];
    for (int row = 0; row < 4; ++row) {
      alignas(16) uint8_t bytes[16] = {};
      // The fourth byte of each pixel stays 0. One vector holds the pattern's four columns, so
      // stepping x by four keeps every pixel on its column.
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 3; ++k) bytes[c * 4 + k] = kDither[row][c][k];
      table[row] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
    }
    const __m128i three = _mm_set1_epi8(3), m5 = _mm_set1_epi32(0x1F), m6 = _mm_set1_epi32(0x3F);
    ForEachRow<4>(source, destination, width, height, pitch,
                  [&](const uint32_t* s, uint16_t* d, int n, int y) {
                    const __m128i t = table[(height - y) & 3];
                    for (int x = 0; x < n; x += 4) {
                      // Adding before subtracting applies a signed offset of t - 3 with clamping
                      // at both ends: 254 with t = 6 goes to 255, then 252, and 1 with t = 0 goes
                      // to 0. The ceiling of 252 still yields a full 31 or 63 after the shifts.
                      __m128i v = _mm_subs_epu8(_mm_adds_epu8(Load(s + x), t), three);
                      __m128i b = _mm_and_si128(_mm_srli_epi32(v, 3), m5);
                      __m128i p;
                      if (g6) {
                        // Shifting by 10 brings the top six bits of byte 1 down, and by 19 the top
                        // five of byte 2; the masks remove what follows from higher bytes.
                        __m128i g = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, 10), m6), 5);
                        __m128i r = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, 19), m5), 11);
                        p = _mm_or_si128(_mm_or_si128(r, g), b);
                      } else {
                        __m128i g = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, 11), m5), 5);
                        __m128i r = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, 19), m5), 10);
                        p = _mm_or_si128(_mm_or_si128(r, g), b);
                      }
                      // Only 64 bits are written, as four 16-bit pixels fill no more; a full store
                      // would overwrite the next four.
                      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), LowWords(p));
                    }
                  });
  }
};

// Being constexpr, the table is ready before any dynamic initialisation runs, so other static
// objects can use it.
constexpr FrameKernels kSimd = MakeFrameKernels<Sse2Steps>();

}  // namespace

const FrameKernels& SimdFrameKernels() { return kSimd; }

}  // namespace Vorngen
