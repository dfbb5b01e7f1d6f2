// The AVX2 forms of the "IX" inverse transform (a row of eight values a register, the same wrapped
// 32-bit arithmetic as the SSE2 form) and of the colour output (two rows a register, the same
// saturating 16-bit arithmetic as the SSE2 form). Compiled for AVX2; runs only when the feature
// word has kCpuAvx2.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "video/MovieFrameDecoderSimd.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace Vorngen::ixdct {
namespace {

// Eight rows of eight values, kept in registers.
struct Rows {
  __m256i r0, r1, r2, r3, r4, r5, r6, r7;
};

inline __m256i add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
inline __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
// Three times a value as a + 2a. Columns() shifts the result right by one to get a factor of 1.5,
// so 7 gives 21 and then 10, and -7 gives -21 and then -11, as the arithmetic shift rounds down.
inline __m256i times3(__m256i a) { return add(a, _mm256_slli_epi32(a, 1)); }

// The unpack instructions work inside each 128-bit half. After two rounds u0 holds column 0 of
// rows 0-3 in its low half and column 4 of the same rows in its high half, and u4 holds the same
// for rows 4-7. Selector 0x20 joins the two low halves into new rows 0-3, and 0x31 joins the high
// halves into rows 4-7.
inline void Transpose(Rows& m) {
  const __m256i t0 = _mm256_unpacklo_epi32(m.r0, m.r1), t1 = _mm256_unpackhi_epi32(m.r0, m.r1);
  const __m256i t2 = _mm256_unpacklo_epi32(m.r2, m.r3), t3 = _mm256_unpackhi_epi32(m.r2, m.r3);
  const __m256i t4 = _mm256_unpacklo_epi32(m.r4, m.r5), t5 = _mm256_unpackhi_epi32(m.r4, m.r5);
  const __m256i t6 = _mm256_unpacklo_epi32(m.r6, m.r7), t7 = _mm256_unpackhi_epi32(m.r6, m.r7);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  m.r0 = _mm256_permute2x128_si256(u0, u4, 0x20);
  m.r1 = _mm256_permute2x128_si256(u1, u5, 0x20);
  m.r2 = _mm256_permute2x128_si256(u2, u6, 0x20);
  m.r3 = _mm256_permute2x128_si256(u3, u7, 0x20);
  m.r4 = _mm256_permute2x128_si256(u0, u4, 0x31);
  m.r5 = _mm256_permute2x128_si256(u1, u5, 0x31);
  m.r6 = _mm256_permute2x128_si256(u2, u6, 0x31);
  m.r7 = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// One line of the transform down all eight columns.
inline void Columns(Rows& m) {
  const __m256i p10 = add(m.r0, m.r4), p11 = sub(m.r0, m.r4), p13 = add(m.r2, m.r6);
  const __m256i p12 = sub(_mm256_srai_epi32(times3(sub(m.r2, m.r6)), 1), p13);
  const __m256i p0 = add(p10, p13), p3 = sub(p10, p13), p1 = add(p11, p12), p2 = sub(p11, p12);
  const __m256i z13 = add(m.r5, m.r3), z10 = sub(m.r5, m.r3), z11 = add(m.r1, m.r7),
                z12 = sub(m.r1, m.r7);
  const __m256i p7 = add(z11, z13);
  const __m256i q11 = _mm256_srai_epi32(times3(sub(z11, z13)), 1);
  const __m256i s = add(z10, z12);
  // 30 x s, as 32s - 2s. With the final shift by 4 the factors are 30/16 here, 17/16 on z12 and
  // 40/16 on z10. The shift comes once, after the whole difference: z10 = 1 and z12 = 2 give z5 =
  // 90 and q10 = (34 - 90) >> 4 = -4, while shifting the terms separately would give 2 - 5 = -3
  // and break bit-identity.
  const __m256i z5 = sub(_mm256_slli_epi32(s, 5), _mm256_slli_epi32(s, 1));
  const __m256i q10 = _mm256_srai_epi32(sub(add(_mm256_slli_epi32(z12, 4), z12), z5), 4);
  const __m256i q12 =
      _mm256_srai_epi32(sub(z5, add(_mm256_slli_epi32(z10, 5), _mm256_slli_epi32(z10, 3))), 4);
  // A chain: p5 needs p6 and p4 needs p5, so the order of the declarators matters.
  const __m256i p6 = sub(q12, p7), p5 = sub(q11, p6), p4 = add(q10, p5);
  m.r0 = add(p0, p7);
  m.r1 = add(p1, p6);
  m.r2 = add(p2, p5);
  // The signs of this pair are the reverse of the other three: row 3 takes the difference and row
  // 4 the sum.
  m.r3 = sub(p3, p4);
  m.r4 = add(p3, p4);
  m.r5 = sub(p2, p5);
  m.r6 = sub(p1, p6);
  m.r7 = sub(p0, p7);
}

// Columns() on the columns up to `last`; the others keep their values.
inline void Columns(Rows& m, int last) {
  if (last >= 7) return Columns(m);
  // Columns() overwrites all eight registers, so the old values must be copied first.
  const Rows kept = m;
  Columns(m);
  // Lane i is all ones where i < last + 1: last = 2 takes the new values in lanes 0-2 and the old
  // ones in 3-7, and a negative last takes no new ones. Whole 32-bit lanes are set or clear, so
  // the byte blend never splits a value.
  const __m256i take =
      _mm256_cmpgt_epi32(_mm256_set1_epi32(last + 1), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  m.r0 = _mm256_blendv_epi8(kept.r0, m.r0, take);
  m.r1 = _mm256_blendv_epi8(kept.r1, m.r1, take);
  m.r2 = _mm256_blendv_epi8(kept.r2, m.r2, take);
  m.r3 = _mm256_blendv_epi8(kept.r3, m.r3, take);
  m.r4 = _mm256_blendv_epi8(kept.r4, m.r4, take);
  m.r5 = _mm256_blendv_epi8(kept.r5, m.r5, take);
  m.r6 = _mm256_blendv_epi8(kept.r6, m.r6, take);
  m.r7 = _mm256_blendv_epi8(kept.r7, m.r7, take);
}

}  // namespace

// Columns() only works downwards, so a pass over rows needs the block transposed first. With
// rowsFirst the second Transpose already restores natural order for the column pass; otherwise the
// second pass runs on the transposed block and a third step turns it back. The 64 values are
// changed in place and need no 32-byte alignment.
void TransformAvx2(int32_t* block, bool rowsFirst, int last) {
  auto load = [&](int i) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 8 * i));
  };
  Rows m{load(0), load(1), load(2), load(3), load(4), load(5), load(6), load(7)};
  if (rowsFirst) Transpose(m);
  Columns(m, last);
  Transpose(m);
  // All eight lines run here whatever `last` is, because each one draws a value from every line of
  // the first pass.
  Columns(m);
  if (!rowsFirst) Transpose(m);
  auto store = [&](int i, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + 8 * i), v);
  };
  store(0, m.r0);
  store(1, m.r1);
  store(2, m.r2);
  store(3, m.r3);
  store(4, m.r4);
  store(5, m.r5);
  store(6, m.r6);
  store(7, m.r7);
}

// Two rows at a time: 32-bit rows y and y + 1 pack to 16-bit lanes in the order y 0-3, y+1 0-3,
// y 4-7, y+1 4-7, which the 32-bit output's unpacking puts back into rows and the 16-bit output
// takes apart by a permutation.
template <int Depth>
void StoreBlockAvx2(const int32_t* luminance, const int32_t* blue, const int32_t* red,
                    void* destination, int pitch) {
  // Limits for the colour differences. They keep the later shift by 4 inside 16 bits: 511 x 16 + 8
  // = 8184 and -256 x 16 + 8 = -4088.
  const __m256i lowest = _mm256_set1_epi16(-256), highest = _mm256_set1_epi16(511);
  const __m256i zero = _mm256_setzero_si256(), bias = _mm256_set1_epi32(128);
  auto load = [](const int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  };
  auto index = [&](const int32_t* p) {
    const __m256i v =
        _mm256_packs_epi32(_mm256_srai_epi32(load(p), 4), _mm256_srai_epi32(load(p + 8), 4));
    return _mm256_min_epi16(_mm256_max_epi16(v, lowest), highest);
  };
  const size_t bytes = Depth == 32 ? 4 : 2;
  uint8_t* out = static_cast<uint8_t*>(destination);
  // The pitch counts pixels, so it is scaled to bytes before it moves the byte pointer.
  const size_t rowBytes = static_cast<size_t>(pitch) * bytes;
  for (int y = 0; y < 8; y += 2, out += 2 * rowBytes) {
    const int32_t *py = luminance + 8 * y, *pb = blue + 8 * y, *pr = red + 8 * y;
    // Kept in 32 bits as well as packed, because blue is added before its own packing.
    const __m256i l0 = _mm256_add_epi32(_mm256_srai_epi32(load(py), 4), bias);
    const __m256i l1 = _mm256_add_epi32(_mm256_srai_epi32(load(py + 8), 4), bias);
    const __m256i l = _mm256_packs_epi32(l0, l1);
    const __m256i vr = index(pr), vb = index(pb);
    const __m256i n = _mm256_add_epi16(_mm256_slli_epi16(vr, 4), _mm256_set1_epi16(8));
    // n / 10 rounded towards zero, that is (16 x vr + 8) / 10. The high product with 26215 and the
    // shift by 2 divide by ten rounding down, and subtracting the sign (-1 for negatives) adds the
    // one back. vr = 10 gives n = 168, then 67, then 16; vr = -10 gives n = -152, then -61, -16
    // and finally -15.
    const __m256i rt =
        _mm256_sub_epi16(_mm256_srai_epi16(_mm256_mulhi_epi16(n, _mm256_set1_epi16(26215)), 2),
                         _mm256_srai_epi16(n, 15));
    // vb / 3 rounded towards zero by the same sign correction: 100 gives 33, and -100 gives -34
    // and then -33.
    const __m256i gt = _mm256_sub_epi16(_mm256_mulhi_epi16(vb, _mm256_set1_epi16(21846)),
                                        _mm256_srai_epi16(vb, 15));
    // Luminance may already sit at the 16-bit limit after packing, so a wrapping add could turn a
    // bright pixel black.
    const __m256i r = _mm256_adds_epi16(l, rt);
    const __m256i g = _mm256_subs_epi16(_mm256_subs_epi16(l, _mm256_srai_epi16(rt, 1)), gt);
    // Shifting by 3 doubles the blue difference and keeps one more bit than index() would: 104
    // gives 13, not 2 x 6 = 12. It also bypasses the -256 to 511 limits.
    const __m256i b = _mm256_packs_epi32(_mm256_add_epi32(l0, _mm256_srai_epi32(load(pb), 3)),
                                         _mm256_add_epi32(l1, _mm256_srai_epi32(load(pb + 8), 3)));
    if constexpr (Depth == 32) {
      // The unsigned pack limits each colour to 0-255. It packs within each half, so the unpacks
      // below leave pixels 0-3 in the low half and 4-7 in the high half of each row, with no
      // permutation.
      const __m256i r8 = _mm256_packus_epi16(r, r), g8 = _mm256_packus_epi16(g, g);
      const __m256i b8 = _mm256_packus_epi16(b, b);
      const __m256i bg = _mm256_unpacklo_epi8(b8, g8), r0 = _mm256_unpacklo_epi8(r8, zero);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi16(bg, r0));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + rowBytes),
                          _mm256_unpackhi_epi16(bg, r0));
    } else {
      const __m256i top = _mm256_set1_epi16(255);
      auto byte = [&](__m256i v) { return _mm256_min_epi16(_mm256_max_epi16(v, zero), top); };
      // The limits must come before these logical shifts, as a negative lane would shift into a
      // large positive number and spill into the neighbouring fields.
      const __m256i r5 = _mm256_srli_epi16(byte(r), 3), b5 = _mm256_srli_epi16(byte(b), 3);
      // Green stops one short of its field's maximum, at 62 of 63 or 30 of 31, while red and blue
      // reach 31. Full white is therefore 0xFFDF at 16 bits and 0x7FDF at 15.
      __m256i pixels;
      if constexpr (Depth == 16)
        pixels = _mm256_or_si256(
            _mm256_or_si256(
                _mm256_slli_epi16(r5, 11),
                _mm256_slli_epi16(
                    _mm256_min_epi16(_mm256_srli_epi16(byte(g), 2), _mm256_set1_epi16(62)), 5)),
            b5);
      else
        pixels = _mm256_or_si256(
            _mm256_or_si256(
                _mm256_slli_epi16(r5, 10),
                _mm256_slli_epi16(
                    _mm256_min_epi16(_mm256_srli_epi16(byte(g), 3), _mm256_set1_epi16(30)), 5)),
            b5);
      // 0xD8 picks the 64-bit quarters in the order 0, 2, 1, 3, which brings row y into the low
      // half and row y + 1 into the high half.
      const __m256i rows = _mm256_permute4x64_epi64(pixels, 0xD8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(rows));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + rowBytes),
                       _mm256_extracti128_si256(rows, 1));
    }
  }
}

// The header only declares the template, so other files can link just the depths instantiated
// here.
template void StoreBlockAvx2<32>(const int32_t*, const int32_t*, const int32_t*, void*, int);
template void StoreBlockAvx2<16>(const int32_t*, const int32_t*, const int32_t*, void*, int);
template void StoreBlockAvx2<15>(const int32_t*, const int32_t*, const int32_t*, void*, int);

}  // namespace Vorngen::ixdct

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
