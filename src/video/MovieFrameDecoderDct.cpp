// The transform-coded blocks of the "IX" frame decoder: dequantisation tables, the 4-bit
// coefficient codes, the integer inverse DCT and the colour output at 15, 16 and 32 bits.
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/CpuInfo.h"
#include "video/MovieFrameDecoder.h"
#include "video/MovieFrameDecoderSimd.h"

namespace Vorngen {
namespace {

// Example quantisation tables of JPEG (luminance, chrominance), natural order.
constexpr uint8_t kLuminance[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                    58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                    22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                    77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                    103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
constexpr uint8_t kChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// AAN scale factors round(16384 c(u) c(v)), c(0) = 1, c(k) = sqrt(2) cos(k pi / 16).
constexpr uint16_t kAan[64] = {
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,  22725, 31521, 29692, 26722, 22725,
    17855, 12299, 6270,  21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906,  19266, 26722,
    25172, 22654, 19266, 15137, 10426, 5315,  16384, 22725, 21407, 19266, 16384, 12873, 8867,
    4520,  12873, 17855, 16819, 15137, 12873, 10114, 6967,  3552,  8867,  12299, 11585, 10426,
    8867,  6967,  4799,  2446,  4520,  6270,  5906,  5315,  4520,  3552,  2446,  1247};

// One line of the AAN inverse DCT; inputs and outputs `stride` apart.
inline void Line(int32_t* p, int stride) {
  const int32_t r0 = p[0], r1 = p[stride], r2 = p[2 * stride], r3 = p[3 * stride],
                r4 = p[4 * stride], r5 = p[5 * stride], r6 = p[6 * stride], r7 = p[7 * stride];
  const int32_t p10 = r0 + r4, p11 = r0 - r4, p13 = r2 + r6;
  const int32_t p12 = ((3 * (r2 - r6)) >> 1) - p13;
  const int32_t p0 = p10 + p13, p3 = p10 - p13, p1 = p11 + p12, p2 = p11 - p12;
  const int32_t z13 = r5 + r3, z10 = r5 - r3, z11 = r1 + r7, z12 = r1 - r7;
  const int32_t p7 = z11 + z13;
  const int32_t q11 = (3 * (z11 - z13)) >> 1;
  const int32_t z5 = 30 * (z10 + z12);
  const int32_t q10 = (17 * z12 - z5) >> 4;
  const int32_t q12 = (z5 - 40 * z10) >> 4;
  const int32_t p6 = q12 - p7, p5 = q11 - p6, p4 = q10 + p5;
  p[0] = p0 + p7;
  p[7 * stride] = p0 - p7;
  p[stride] = p1 + p6;
  p[6 * stride] = p1 - p6;
  p[2 * stride] = p2 + p5;
  p[5 * stride] = p2 - p5;
  p[4 * stride] = p3 + p4;
  p[3 * stride] = p3 - p4;
}

int HighestBit(uint8_t bits) { return std::bit_width(bits) - 1; }

// An 8x8 block of 32-bit values as eight rows of two four-lane halves.
struct Block {
  __m128i v[8][2];
  void Load(const int32_t* p) {
    for (int r = 0; r < 8; ++r)
      for (int h = 0; h < 2; ++h)
        v[r][h] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * r + 4 * h));
  }
  void Store(int32_t* p) const {
    for (int r = 0; r < 8; ++r)
      for (int h = 0; h < 2; ++h)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8 * r + 4 * h), v[r][h]);
  }
};

inline void Transpose4(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  const __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(c, d);
  const __m128i t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(c, d);
  a = _mm_unpacklo_epi64(t0, t1);
  b = _mm_unpackhi_epi64(t0, t1);
  c = _mm_unpacklo_epi64(t2, t3);
  d = _mm_unpackhi_epi64(t2, t3);
}

inline void Transpose(Block& m) {
  for (int h = 0; h < 2; ++h)
    Transpose4(m.v[4 * h][h], m.v[4 * h + 1][h], m.v[4 * h + 2][h], m.v[4 * h + 3][h]);
  Transpose4(m.v[0][1], m.v[1][1], m.v[2][1], m.v[3][1]);
  Transpose4(m.v[4][0], m.v[5][0], m.v[6][0], m.v[7][0]);
  for (int r = 0; r < 4; ++r) std::swap(m.v[r][1], m.v[r + 4][0]);
}

// Line() down the eight columns of one half at once, the products by 3, 17, 30 and 40 as shifts
// and sums (the same wrapped 32-bit values).
inline void Columns(Block& m, int h) {
  auto add = [](__m128i a, __m128i b) { return _mm_add_epi32(a, b); };
  auto sub = [](__m128i a, __m128i b) { return _mm_sub_epi32(a, b); };
  auto times3 = [&](__m128i a) { return add(a, _mm_slli_epi32(a, 1)); };
  const __m128i r0 = m.v[0][h], r1 = m.v[1][h], r2 = m.v[2][h], r3 = m.v[3][h];
  const __m128i r4 = m.v[4][h], r5 = m.v[5][h], r6 = m.v[6][h], r7 = m.v[7][h];
  const __m128i p10 = add(r0, r4), p11 = sub(r0, r4), p13 = add(r2, r6);
  const __m128i p12 = sub(_mm_srai_epi32(times3(sub(r2, r6)), 1), p13);
  const __m128i p0 = add(p10, p13), p3 = sub(p10, p13), p1 = add(p11, p12), p2 = sub(p11, p12);
  const __m128i z13 = add(r5, r3), z10 = sub(r5, r3), z11 = add(r1, r7), z12 = sub(r1, r7);
  const __m128i p7 = add(z11, z13);
  const __m128i q11 = _mm_srai_epi32(times3(sub(z11, z13)), 1);
  const __m128i s = add(z10, z12);
  const __m128i z5 = sub(_mm_slli_epi32(s, 5), _mm_slli_epi32(s, 1));
  const __m128i q10 = _mm_srai_epi32(sub(add(_mm_slli_epi32(z12, 4), z12), z5), 4);
  const __m128i q12 =
      _mm_srai_epi32(sub(z5, add(_mm_slli_epi32(z10, 5), _mm_slli_epi32(z10, 3))), 4);
  const __m128i p6 = sub(q12, p7), p5 = sub(q11, p6), p4 = add(q10, p5);
  m.v[0][h] = add(p0, p7);
  m.v[7][h] = sub(p0, p7);
  m.v[1][h] = add(p1, p6);
  m.v[6][h] = sub(p1, p6);
  m.v[2][h] = add(p2, p5);
  m.v[5][h] = sub(p2, p5);
  m.v[4][h] = add(p3, p4);
  m.v[3][h] = sub(p3, p4);
}

// The column pass; columns past `last` keep their values.
inline void ColumnPass(Block& m, int last = 7) {
  if (last >= 7) {
    Columns(m, 0);
    Columns(m, 1);
    return;
  }
  const Block kept = m;
  Columns(m, 0);
  Columns(m, 1);
  for (int h = 0; h < 2; ++h) {
    const int lanes = std::clamp(last + 1 - 4 * h, 0, 4);
    const __m128i take = _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(lanes));
    for (int r = 0; r < 8; ++r)
      m.v[r][h] =
          _mm_or_si128(_mm_and_si128(take, m.v[r][h]), _mm_andnot_si128(take, kept.v[r][h]));
  }
}

}  // namespace

void ixdct::TransformSse2(int32_t* block, bool rowsFirst, int last) {
  Block m;
  m.Load(block);
  if (rowsFirst) Transpose(m);
  ColumnPass(m, last);
  Transpose(m);
  ColumnPass(m);
  if (!rowsFirst) Transpose(m);
  m.Store(block);
}

namespace {

// Converts the three transformed blocks to pixels at the depth, a row of eight at a time. The
// colour differences RT(v) = (16v + 8) / 10 and GT(v) = v / 3 of the indexes v clamped to
// -256..511 are truncating divisions taken as high products (exact over that range); the luminance
// saturated to 16 bits and the blue sum saturated from 32 give the same bytes once clamped to
// 0..255.
template <int Depth, typename T>
void StoreBlock(const int32_t* luminance, const int32_t* blue, const int32_t* red, T* destination,
                int pitch) {
  const __m128i lowest = _mm_set1_epi16(-256), highest = _mm_set1_epi16(511);
  const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi32(128);
  auto load = [](const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  auto index = [&](const int32_t* p) {
    const __m128i v = _mm_packs_epi32(_mm_srai_epi32(load(p), 4), _mm_srai_epi32(load(p + 4), 4));
    return _mm_min_epi16(_mm_max_epi16(v, lowest), highest);
  };
  for (int y = 0; y < 8; ++y, destination += pitch) {
    const int32_t *py = luminance + 8 * y, *pb = blue + 8 * y, *pr = red + 8 * y;
    const __m128i l0 = _mm_add_epi32(_mm_srai_epi32(load(py), 4), bias);
    const __m128i l1 = _mm_add_epi32(_mm_srai_epi32(load(py + 4), 4), bias);
    const __m128i l = _mm_packs_epi32(l0, l1);
    const __m128i vr = index(pr), vb = index(pb);
    const __m128i n = _mm_add_epi16(_mm_slli_epi16(vr, 4), _mm_set1_epi16(8));
    const __m128i rt = _mm_sub_epi16(_mm_srai_epi16(_mm_mulhi_epi16(n, _mm_set1_epi16(26215)), 2),
                                     _mm_srai_epi16(n, 15));
    const __m128i gt =
        _mm_sub_epi16(_mm_mulhi_epi16(vb, _mm_set1_epi16(21846)), _mm_srai_epi16(vb, 15));
    const __m128i r = _mm_adds_epi16(l, rt);
    const __m128i g = _mm_subs_epi16(_mm_subs_epi16(l, _mm_srai_epi16(rt, 1)), gt);
    const __m128i b = _mm_packs_epi32(_mm_add_epi32(l0, _mm_srai_epi32(load(pb), 3)),
                                      _mm_add_epi32(l1, _mm_srai_epi32(load(pb + 4), 3)));
    if constexpr (Depth == 32) {
      const __m128i r8 = _mm_packus_epi16(r, r), g8 = _mm_packus_epi16(g, g);
      const __m128i b8 = _mm_packus_epi16(b, b);
      const __m128i bg = _mm_unpacklo_epi8(b8, g8), r0 = _mm_unpacklo_epi8(r8, zero);
      __m128i* out = reinterpret_cast<__m128i*>(destination);
      _mm_storeu_si128(out, _mm_unpacklo_epi16(bg, r0));
      _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bg, r0));
    } else {
      const __m128i top = _mm_set1_epi16(255);
      auto byte = [&](__m128i v) { return _mm_min_epi16(_mm_max_epi16(v, zero), top); };
      const __m128i r5 = _mm_srli_epi16(byte(r), 3), b5 = _mm_srli_epi16(byte(b), 3);
      __m128i pixels;
      if constexpr (Depth == 16)
        pixels = _mm_or_si128(
            _mm_or_si128(
                _mm_slli_epi16(r5, 11),
                _mm_slli_epi16(_mm_min_epi16(_mm_srli_epi16(byte(g), 2), _mm_set1_epi16(62)), 5)),
            b5);
      else
        pixels = _mm_or_si128(
            _mm_or_si128(
                _mm_slli_epi16(r5, 10),
                _mm_slli_epi16(_mm_min_epi16(_mm_srli_epi16(byte(g), 3), _mm_set1_epi16(30)), 5)),
            b5);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), pixels);
    }
  }
}

}  // namespace

void MovieFrameDecoder::IxSetQuality(int quality, int32_t tables[3][64]) {
  const int q = std::clamp(quality, 1, 100);
  const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
  for (int p = 0; p < 64; ++p) {
    const int n = MovieFrameDecoder::kZigzag[p];
    for (int c = 0; c < 3; ++c) {
      const int base = c == 0 ? kLuminance[n] : kChrominance[n];
      const int e = std::clamp((base * scale + 50) / 100, 8, 255);
      tables[c][p] = (e * kAan[n]) >> 13;
    }
  }
}

void MovieFrameDecoder::IxInverseDct(int32_t block[64], uint16_t mask) {
  if ((mask & ~0x0101) == 0) {
    std::fill(block + 1, block + 64, block[0]);
    return;
  }
  const uint8_t rows = static_cast<uint8_t>(mask >> 8), columns = static_cast<uint8_t>(mask);
  const bool rowsFirst = static_cast<int8_t>(rows) < static_cast<int8_t>(columns);
  const uint8_t first = rowsFirst ? rows : columns;
  // A line of the first direction is 8 values `along` apart; lines are `across` apart.
  const int along = rowsFirst ? 1 : 8, across = rowsFirst ? 8 : 1;
  if (first == 1) {
    Line(block, along);
    for (int i = 0; i < 8; ++i)
      for (int k = 1; k < 8; ++k) block[i * along + k * across] = block[i * along];
    return;
  }
  // Lines of the first direction past its highest bit are left as they are, as the second pass
  // finds them.
  if (CpuFeatureFlags & kCpuAvx2)
    ixdct::TransformAvx2(block, rowsFirst, HighestBit(first));
  else
    ixdct::TransformSse2(block, rowsFirst, HighestBit(first));
}

namespace {

// Mask bits (bit 8 + row, bit column) of each zig-zag position.
constexpr auto kMaskBits = [] {
  std::array<uint16_t, 64> bits{};
  for (int p = 0; p < 64; ++p) {
    const int n = MovieFrameDecoder::kZigzag[p];
    bits[static_cast<size_t>(p)] = static_cast<uint16_t>(1 << (8 + n / 8) | 1 << (n % 8));
  }
  return bits;
}();

constexpr int SmallValue(int b) { return b == 0 ? 1 : b == 1 ? 2 : b == 2 ? -2 : -1; }
constexpr int NibbleValue(int n) { return n < 8 ? n + 1 : n - 16; }

// The codes read by table while at least sixteen nibbles remain: each writes up to three values
// after a run of zeros, from the code nibble and the three after it. Codes 0, 8 and 9 are read
// one nibble at a time.
struct CodeShape {
  int8_t limit;        // the last position the code is read at by table: its values stay below
                       // 64 (65 for a run of zeros, which then leaves the position at 70 at most)
  int8_t endAt;        // the position from which the code ends the component (-2: none)
  uint8_t zeros;       // positions skipped before the first value
  uint8_t count;       // values written
  uint8_t advance;     // positions moved in all
  uint8_t shift;       // bits read, the code's own nibble included
  uint8_t valueShift;  // bits before the nibble of the code that gives the values
  uint8_t nibbles;     // nibbles read: shift / 4
};
static_assert(sizeof(CodeShape) == 8);
constexpr CodeShape Shape(int zeros, int count, int nibbles) {
  const int8_t limit = static_cast<int8_t>(count ? 64 - zeros - count : 65);
  return {limit,
          limit,
          static_cast<uint8_t>(zeros),
          static_cast<uint8_t>(count),
          static_cast<uint8_t>(zeros + count),
          static_cast<uint8_t>(4 * nibbles),
          0,
          static_cast<uint8_t>(nibbles)};
}
constexpr CodeShape kByNibble = {-1, -1, 0, 0, 0, 4, 0, 1};
constexpr CodeShape kShapes[16] = {
    kByNibble,       // 0: the component's end
    Shape(5, 0, 1),  // 1: five zeros
    Shape(1, 1, 1),  // 2, 3: a zero, then +1 or -1
    Shape(1, 1, 1),  //
    Shape(2, 1, 1),  // 4, 5: two zeros, then +1 or -1
    Shape(2, 1, 1),  //
    Shape(3, 1, 1),  // 6, 7: three zeros, then +1 or -1
    Shape(3, 1, 1),  //
    kByNibble,       // 8: runs of small values
    kByNibble,       // 9: runs of nibble values
    Shape(0, 2, 2),  // 10: two small values from one nibble
    Shape(0, 1, 2),  // 11 to 13: one, two or three nibble values
    Shape(0, 2, 3),  //
    Shape(0, 3, 4),  //
    Shape(1, 0, 1),  // 14: one zero
    Shape(0, 1, 3),  // 15: an explicit value
};

// Two codes read as one by their first two nibbles: a run of zeros (1, 14) followed by a table
// code, or a +1 or -1 code (2 to 7) followed by a run of zeros or by one or two nibble values
// (11, 12); any other pair is its first code alone. A pair is read only where reading its two
// codes one by one would read both by table without ending the component after the first, so
// that it acts as they do: its limit is the lower of the first's less one and the second's
// less the first's advance, and it ends the component where the second would.
constexpr auto kPairShapes = [] {
  std::array<CodeShape, 256> t{};
  auto zeroRun = [](int code) { return code == 1 || code == 14; };
  for (int i = 0; i < 256; ++i) {
    const int a = i & 15, b = i >> 4;
    const CodeShape &first = kShapes[a], &second = kShapes[b];
    CodeShape& pair = t[static_cast<size_t>(i)];
    pair = first;
    const bool valueFirst = a >= 2 && a <= 7;
    if (!(zeroRun(a) && second.limit >= 0) && !(valueFirst && (zeroRun(b) || b == 11 || b == 12)))
      continue;
    pair.limit = static_cast<int8_t>(std::min(first.limit - 1, second.limit - first.advance));
    pair.endAt = static_cast<int8_t>(second.endAt - first.advance);
    if (valueFirst) {
      // The values run on from the first code's into the second's: its nibble values follow
      // the first value in kValuePairs and kThirdValues.
      pair.count = static_cast<uint8_t>(first.count + second.count);
    } else {
      pair.zeros = static_cast<uint8_t>(first.advance + second.zeros);
      pair.count = second.count;
      pair.valueShift = 4;
    }
    pair.advance = static_cast<uint8_t>(first.advance + second.advance);
    pair.shift = static_cast<uint8_t>(first.shift + second.shift);
    pair.nibbles = static_cast<uint8_t>(first.nibbles + second.nibbles);
  }
  return t;
}();

// The first two values of a table code by its first three nibbles (code, then the next two).
struct ValuePair {
  int8_t first, second;
};
constexpr auto kValuePairs = [] {
  std::array<ValuePair, 4096> t{};
  for (int i = 0; i < 4096; ++i) {
    const int code = i & 15, a = (i >> 4) & 15, b = i >> 8;
    ValuePair& v = t[static_cast<size_t>(i)];
    if (code >= 2 && code <= 7) v.first = code & 1 ? -1 : 1;
    // The first nibble value of a code 11 or 12 after a +1 or -1: a pair of the two reads it
    // as its second value, and where the +1 or -1 is read alone, the code after it writes the
    // same value at the same position (or the write lands on the spare slot past the block).
    if (code >= 2 && code <= 7 && (a == 11 || a == 12)) v.second = int8_t(NibbleValue(b));
    if (code == 10) v = {int8_t(SmallValue(a >> 2)), int8_t(SmallValue(a & 3))};
    if (code >= 11 && code <= 13) v.first = int8_t(NibbleValue(a));
    if (code >= 12 && code <= 13) v.second = int8_t(NibbleValue(b));
    if (code == 15) v.first = static_cast<int8_t>(a << 4 | b);
  }
  return t;
}();

// Sixteen nibbles from nibble `at` on (fifteen when it is odd), the first in the low bits; the
// caller keeps at + 16 within the stream.
inline uint64_t Window(const uint8_t* payload, uint64_t at) {
  uint64_t w;
  std::memcpy(&w, payload + (at >> 1), sizeof w);
  return w >> ((at & 1) * 4);
}

// The third value by the count of values and the fourth nibble: none but for three values.
constexpr auto kThirdValues = [] {
  std::array<int32_t, 64> t{};
  for (int n = 0; n < 16; ++n) t[static_cast<size_t>(48 + n)] = NibbleValue(n);
  return t;
}();

// The mask bits of count positions from each start, for every position a table code starts at.
constexpr int kRunStarts = 73;
constexpr auto kRunMasks = [] {
  std::array<std::array<uint16_t, 4>, kRunStarts> t{};
  for (int p = 0; p < kRunStarts; ++p)
    for (int n = 1; n < 4; ++n)
      t[static_cast<size_t>(p)][static_cast<size_t>(n)] =
          static_cast<uint16_t>(t[static_cast<size_t>(p)][static_cast<size_t>(n - 1)] |
                                (p + n - 1 < 64 ? kMaskBits[static_cast<size_t>(p + n - 1)] : 0));
  return t;
}();

}  // namespace

// One component block: an explicit value at position 0, then codes until a code 0 or a value
// code that leaves the position at exactly 64. The stream position is kept in a local while the
// block is read.
void MovieFrameDecoder::SetSlots() {
  for (int c = 0; c < 3; ++c)
    for (int p = 0; p < kSlotCount; ++p)
      m_components[c].slots[p] = {p < 64 ? kZigzag[p] : 64, m_quant[c][std::min(p, 63)]};
}

bool MovieFrameDecoder::ReadComponent(Component& component, uint16_t& mask) {
  static_assert(kRunStarts == kSlotCount);
  int32_t* const block = component.coefficients;
  const Slot* const slots = component.slots;
  const uint8_t* const payload = m_payload;
  const uint64_t end = m_nibbleEnd;
  uint64_t at = m_nibblePos;
  const char* failure = nullptr;  // the first fault met
  auto nibble = [&]() -> int {
    if (at >= end) {
      if (!failure) failure = "coefficients épuisés";
      return 0;
    }
    const uint8_t byte = payload[at >> 1];
    const int v = (at & 1) ? byte >> 4 : byte & 15;
    ++at;
    return v;
  };
  int pos = 0;
  uint32_t bits = mask;
  auto put = [&](int v) {
    if (pos >= 64) {
      if (!failure) failure = "coefficient au-delà du 64e";
      return;
    }
    block[slots[pos].place] = v * slots[pos].quant;
    bits |= kMaskBits[static_cast<size_t>(pos)];
    ++pos;
  };
  auto zeros = [&](int n) { pos = std::min(pos + n, 65); };
  auto explicitValue = [&] {
    const int h = nibble();
    put(static_cast<int8_t>(h << 4 | nibble()));
  };
  auto finish = [&] {
    m_nibblePos = at;
    mask = static_cast<uint16_t>(bits);
  };

  // Table codes: their positions all below 64 (or none written), the nibbles within the stream.
  // A step reads five nibbles at most and a load gives fifteen at least, so that a load serves
  // the two steps after the one it starts at: each code's window is the one before shifted past
  // that code (`next` is the window loaded a step before, shifted likewise), and a load at the
  // new position waits for no step until two steps later. True when the component ends; false
  // for a code read one nibble at a time, or at the stream's last windows (from lastWindow on
  // when reading pairs, past it otherwise).
  auto readByTable = [&](auto pairs, uint64_t lastWindow) -> bool {
    constexpr bool kPairs = decltype(pairs)::value;
    if (kPairs ? at >= lastWindow : at > lastWindow) return false;
    uint64_t ahead = Window(payload, at), next = ahead, window = ahead;
    while (true) {
      const CodeShape* shape = kPairs ? &kPairShapes[window & 0xFF] : &kShapes[window & 15];
      if (pos > shape->limit) {
        if (kPairs) shape = &kShapes[window & 15];
        if (!kPairs || pos > shape->limit) {
          if ((window & 15) != 0) return false;
          ++at;
          return true;
        }
      }
      const int first = pos + shape->zeros;
      const uint64_t values = window >> shape->valueShift;
      const ValuePair pair = kValuePairs[values & 0xFFF];
      const int32_t third = kThirdValues[shape->count * 16u + ((values >> 12) & 15)];
      // Both from the component's address, which spares a register.
      const Slot* const at0 = component.slots + first;
      int32_t* const out = component.coefficients;
      out[at0[0].place] = pair.first * at0[0].quant;
      out[at0[1].place] = pair.second * at0[1].quant;
      out[at0[2].place] = third * at0[2].quant;
      bits |= kRunMasks[static_cast<size_t>(first)][shape->count];
      window = next >> shape->shift;
      next = ahead >> shape->shift;
      at += shape->nibbles;
      if (pos == shape->endAt) return true;
      pos += shape->advance;
      if (kPairs ? at >= lastWindow : at > lastWindow) return false;
      ahead = Window(payload, at);
    }
  };

  if (at + 16 <= end) {
    const uint64_t window = Window(payload, at);
    block[slots[0].place] =
        static_cast<int8_t>((window & 15) << 4 | ((window >> 4) & 15)) * slots[0].quant;
    bits |= kMaskBits[0];
    pos = 1;
    at += 2;
  } else {
    explicitValue();
  }
  while (!failure) {
    if (at + 16 <= end) {
      const uint64_t lastWindow = end - 16;
      // Pairs while the second code's own window is within the stream too (at below
      // lastWindow), then single codes up to lastWindow: each code is read by table exactly
      // where it would be read alone.
      if (readByTable(std::true_type{}, lastWindow) || readByTable(std::false_type{}, lastWindow)) {
        finish();
        return true;
      }
    }
    const int code = nibble();
    if (failure) break;
    switch (code) {
      case 0:
        finish();
        return true;
      case 1:
        zeros(5);
        continue;
      case 14:
        zeros(1);
        continue;
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
        zeros(code / 2);
        put(code & 1 ? -1 : 1);
        break;
      case 8:
      case 9: {
        const int a = nibble();
        zeros((a >> 2) + 1);
        if (code == 9) {
          for (int k = 0; k <= (a & 3); ++k) put(NibbleValue(nibble()));
        } else {
          const int count = 2 + (a & 3);
          for (int k = 0; k < count; k += 2) {
            const int b = nibble();
            put(SmallValue(b >> 2));
            if (k + 1 < count) put(SmallValue(b & 3));
          }
        }
        break;
      }
      case 10: {
        const int b = nibble();
        put(SmallValue(b >> 2));
        put(SmallValue(b & 3));
        break;
      }
      case 13:
        put(NibbleValue(nibble()));
        [[fallthrough]];
      case 12:
        put(NibbleValue(nibble()));
        [[fallthrough]];
      case 11:
        put(NibbleValue(nibble()));
        break;
      default:
        explicitValue();
        break;
    }
    if (pos == 64) break;
  }
  finish();
  if (failure) Fail(failure);
  return !failure;
}

template <typename T>
void MovieFrameDecoder::DecodeDctBlock(T* destination) {
  uint16_t masks[3] = {0, 0, 0};
  // Vector stores: a string store's start-up costs more than these 48.
  const __m128i zero = _mm_setzero_si128();
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 64; i += 4)
      _mm_store_si128(reinterpret_cast<__m128i*>(m_components[c].coefficients + i), zero);
  for (int c = 0; c < 3; ++c)
    if (!ReadComponent(m_components[c], masks[c])) return;
  for (int c = 0; c < 3; ++c) IxInverseDct(m_components[c].coefficients, masks[c]);
  const int32_t *y = m_components[0].coefficients, *b = m_components[1].coefficients,
                *r = m_components[2].coefficients;
  const bool avx2 = CpuFeatureFlags & kCpuAvx2;
  if (m_depth == 32)
    avx2 ? ixdct::StoreBlockAvx2<32>(y, b, r, destination, m_width)
         : StoreBlock<32>(y, b, r, destination, m_width);
  else if (m_depth == 16)
    avx2 ? ixdct::StoreBlockAvx2<16>(y, b, r, destination, m_width)
         : StoreBlock<16>(y, b, r, destination, m_width);
  else
    avx2 ? ixdct::StoreBlockAvx2<15>(y, b, r, destination, m_width)
         : StoreBlock<15>(y, b, r, destination, m_width);
}

template void MovieFrameDecoder::DecodeDctBlock<uint16_t>(uint16_t*);
template void MovieFrameDecoder::DecodeDctBlock<uint32_t>(uint32_t*);

}  // namespace Vorngen
