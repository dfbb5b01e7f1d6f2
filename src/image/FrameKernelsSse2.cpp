// SSE2 forms of the frame scalers, blenders, dithering and the 32-bit overlay: channels in 16-bit
// lanes, eight 16-bit or four 32-bit pixels a step, with the plain forms' exact arithmetic.
#include <emmintrin.h>

#include "image/FrameKernels.h"
#include "image/FrameKernelsShared.h"

namespace Vorngen {
namespace {

using namespace framekernels;

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline __m128i Count(int n) { return _mm_cvtsi32_si128(n); }

// Eight 16-bit pixels mixed channel by channel.
inline __m128i Mix16x8(const Layout16& l, __m128i p, __m128i q, const Tap& t) {
  const __m128i wa = _mm_set1_epi16(t.wa), wb = _mm_set1_epi16(t.wb);
  const __m128i five = _mm_set1_epi16(31);
  const __m128i gm = _mm_set1_epi16(static_cast<short>(l.greenMask));
  const __m128i sh = Count(t.shift), rs = Count(l.redShift), five5 = Count(5);
  auto mix = [&](__m128i a, __m128i b) {
    return _mm_srl_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), sh);
  };
  __m128i b = mix(_mm_and_si128(p, five), _mm_and_si128(q, five));
  __m128i g = mix(_mm_and_si128(_mm_srli_epi16(p, 5), gm), _mm_and_si128(_mm_srli_epi16(q, 5), gm));
  __m128i r =
      mix(_mm_and_si128(_mm_srl_epi16(p, rs), five), _mm_and_si128(_mm_srl_epi16(q, rs), five));
  return _mm_or_si128(_mm_or_si128(_mm_sll_epi16(r, rs), _mm_sll_epi16(g, five5)), b);
}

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
    for (int x = 0; x < width; x += 8)
      Store(o + x, Mix16x8(l, Load(rows[t.a] + x), Load(rows[t.b] + x), t));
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

void Horizontal32(const Ratio& r, const uint32_t* s, uint32_t* o) {
  for (int g = 0; g < kScalerSourceWidth / r.in; ++g, s += r.in, o += r.out) {
    __m128i px[5];
    for (int i = 0; i < r.in; ++i) px[i] = Widen(s[i]);
    for (int k = 0; k < r.out; ++k) {
      const Tap& t = r.taps[k];
      o[k] = t.Copy() ? s[t.a] : Mix32x1(px[t.a], px[t.b], t);
    }
  }
}

// Four 32-bit pixels mixed byte by byte; the fourth byte becomes 0.
inline __m128i Mix32x4(__m128i p, __m128i q, const Tap& t) {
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
    for (int x = 0; x < width; x += 4)
      Store(o + x, Mix32x4(Load(inter[t.a] + x), Load(inter[t.b] + x), t));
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

// ((d * g + s * f) & 0xFFFF) >> 8 on 16-bit lanes: the multiplies and the sum wrap as words.
inline __m128i MixWords(__m128i d, __m128i s, __m128i g, __m128i f) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, g), _mm_mullo_epi16(s, f)), 8);
}

inline __m128i MixPixels32(__m128i d, __m128i s, __m128i gLo, __m128i fLo, __m128i gHi,
                           __m128i fHi) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo = MixWords(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), gLo, fLo);
  __m128i hi = MixWords(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), gHi, fHi);
  return _mm_packus_epi16(lo, hi);
}

void Blend32(const uint32_t* s, uint32_t* d, int factor, int width, int height, int pitch) {
  const int n = width / 2 * 2;
  const uint32_t f = static_cast<uint32_t>(factor) & 0xFFFF;
  const __m128i fv = _mm_set1_epi16(static_cast<short>(f));
  const __m128i gv = _mm_set1_epi16(static_cast<short>((256 - f) & 0xFFFF));
  for (int y = 0; y < height; ++y, s += n, d += n + (pitch - width)) {
    int x = 0;
    for (; x + 4 <= n; x += 4) Store(d + x, MixPixels32(Load(d + x), Load(s + x), gv, fv, gv, fv));
    for (; x < n; ++x) {
      uint32_t out = 0;
      for (int k = 0; k < 32; k += 8) out |= MixByte((d[x] >> k) & 255, (s[x] >> k) & 255, f) << k;
      d[x] = out;
    }
  }
}

// Eight 16-bit pixels spread to 8-bit channels in 16-bit lanes, and packed back.
inline void Spread16x8(__m128i p, bool g6, __m128i& b, __m128i& g, __m128i& r) {
  const __m128i five = _mm_set1_epi16(31);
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
  g = _mm_srli_epi16(g, 3);
  r = _mm_srli_epi16(r, 3);
  return g6 ? _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 6)), b)
            : _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 10), _mm_slli_epi16(g, 5)), b);
}

void Blend16(const uint16_t* s, uint16_t* d, int factor, int width, int height, int pitch,
             bool g6) {
  const int n = width / 2 * 2;
  const uint32_t f = static_cast<uint32_t>(factor) & 0xFFFF;
  const __m128i fv = _mm_set1_epi16(static_cast<short>(f));
  const __m128i gv = _mm_set1_epi16(static_cast<short>((256 - f) & 0xFFFF));
  for (int y = 0; y < height; ++y, s += n, d += n + (pitch - width)) {
    int x = 0;
    for (; x + 8 <= n; x += 8) {
      __m128i db, dg, dr, sb, sg, sr;
      Spread16x8(Load(d + x), g6, db, dg, dr);
      Spread16x8(Load(s + x), g6, sb, sg, sr);
      Store(d + x, Pack16x8(MixWords(db, sb, gv, fv), MixWords(dg, sg, gv, fv),
                            MixWords(dr, sr, gv, fv), g6));
    }
    for (; x < n; ++x) {
      uint32_t db, dg, dr, sb, sg, sr;
      Spread16(d[x], g6, db, dg, dr);
      Spread16(s[x], g6, sb, sg, sr);
      d[x] = Pack16(MixByte(db, sb, f), MixByte(dg, sg, f), MixByte(dr, sr, f), g6);
    }
  }
}
void Blend565(const uint16_t* s, uint16_t* d, int f, int w, int h, int p) {
  Blend16(s, d, f, w, h, p, true);
}
void Blend555(const uint16_t* s, uint16_t* d, int f, int w, int h, int p) {
  Blend16(s, d, f, w, h, p, false);
}

// The alpha byte of four pixels, repeated in the four lanes of each pixel: two pixels a half.
inline void AlphaLanes(__m128i s, __m128i& lo, __m128i& hi) {
  __m128i a = _mm_srli_epi32(s, 24);
  a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  lo = _mm_unpacklo_epi32(a, a);
  hi = _mm_unpackhi_epi32(a, a);
}

void Alpha32(const uint32_t* s, uint32_t* d, int width, int height, int pitch) {
  const int n = width / 2 * 2;
  const __m128i k256 = _mm_set1_epi16(256), rgb = _mm_set1_epi32(0x00FFFFFF);
  for (int y = 0; y < height; ++y, s += n, d += n + (pitch - width)) {
    int x = 0;
    for (; x + 4 <= n; x += 4) {
      __m128i sv = Load(s + x), aLo, aHi;
      AlphaLanes(sv, aLo, aHi);
      Store(d + x, MixPixels32(_mm_and_si128(Load(d + x), rgb), sv, _mm_sub_epi16(k256, aLo), aLo,
                               _mm_sub_epi16(k256, aHi), aHi));
    }
    for (; x < n; ++x) {
      const uint32_t a = s[x] >> 24, dv = d[x] & 0x00FFFFFF;
      uint32_t out = 0;
      for (int k = 0; k < 32; k += 8) out |= MixByte((dv >> k) & 255, (s[x] >> k) & 255, a) << k;
      d[x] = out;
    }
  }
}

// Byte k of eight 32-bit pixels (two loads) in 16-bit lanes.
inline __m128i ByteLanes(__m128i lo4, __m128i hi4, int k) {
  const __m128i mask = _mm_set1_epi32(0xFF);
  const __m128i sh = Count(8 * k);
  return _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(lo4, sh), mask),
                         _mm_and_si128(_mm_srl_epi32(hi4, sh), mask));
}

void Alpha32To565(const uint32_t* s, uint16_t* d, int width, int height, int pitch) {
  const int n = width / 2 * 2;
  const __m128i k256 = _mm_set1_epi16(256);
  for (int y = 0; y < height; ++y, s += n, d += n + (pitch - width)) {
    int x = 0;
    for (; x + 8 <= n; x += 8) {
      const __m128i s0 = Load(s + x), s1 = Load(s + x + 4);
      const __m128i a = ByteLanes(s0, s1, 3), g = _mm_sub_epi16(k256, a);
      __m128i db, dg, dr;
      Spread16x8(Load(d + x), true, db, dg, dr);
      Store(d + x, Pack16x8(MixWords(db, ByteLanes(s0, s1, 0), g, a),
                            MixWords(dg, ByteLanes(s0, s1, 1), g, a),
                            MixWords(dr, ByteLanes(s0, s1, 2), g, a), true));
    }
    for (; x < n; ++x) {
      const uint32_t a = s[x] >> 24;
      uint32_t db, dg, dr;
      Spread16(d[x], true, db, dg, dr);
      d[x] = Pack16(MixByte(db, s[x] & 255, a), MixByte(dg, (s[x] >> 8) & 255, a),
                    MixByte(dr, (s[x] >> 16) & 255, a), true);
    }
  }
}

// The low words of four 32-bit lanes, in the low 64 bits.
inline __m128i LowWords(__m128i v) {
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 2, 0));
  v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 3, 2, 0));
  return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 2, 0));
}

void Dither(const uint32_t* s, uint16_t* d, int width, int height, int pitch, bool g6) {
  const int n = width / 4 * 4;
  __m128i table[4];
  for (int row = 0; row < 4; ++row) {
    alignas(16) uint8_t bytes[16] = {};
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 3; ++k) bytes[c * 4 + k] = kDither[row][c][k];
    table[row] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
  }
  const __m128i three = _mm_set1_epi8(3), m5 = _mm_set1_epi32(0x1F), m6 = _mm_set1_epi32(0x3F);
  for (int y = 0; y < height; ++y, s += n, d += n + (pitch - width)) {
    const __m128i t = table[(height - y) & 3];
    for (int x = 0; x < n; x += 4) {
      __m128i v = _mm_subs_epu8(_mm_adds_epu8(Load(s + x), t), three);
      __m128i b = _mm_and_si128(_mm_srli_epi32(v, 3), m5);
      __m128i p;
      if (g6) {
        __m128i g = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, 10), m6), 5);
        __m128i r = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, 19), m5), 11);
        p = _mm_or_si128(_mm_or_si128(r, g), b);
      } else {
        __m128i g = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, 11), m5), 5);
        __m128i r = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(v, 19), m5), 10);
        p = _mm_or_si128(_mm_or_si128(r, g), b);
      }
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), LowWords(p));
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
    const __m128i fv = _mm_set1_epi16(static_cast<short>(f)),
                  gv = _mm_set1_epi16(static_cast<short>(256 - f));
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) Store(o + i, MixPixels32(Load(o + i), Load(s + i), gv, fv, gv, fv));
    for (; i < n; ++i) {
      uint32_t out = 0;
      for (int k = 0; k < 32; k += 8) out |= MixByte((o[i] >> k) & 255, (s[i] >> k) & 255, f) << k;
      o[i] = out;
    }
  });
}

constexpr FrameKernels kSimd = {
    S555x125, S565x125, S555x160, S565x160, S32x125,      S32x160,   S24To565x125, S24To32x125,
    Blend32,  Blend565, Blend555, Alpha32,  Alpha32To565, Dither555, Dither565,    Overlay32,
};

}  // namespace

const FrameKernels& SimdFrameKernels() { return kSimd; }

}  // namespace Vorngen
