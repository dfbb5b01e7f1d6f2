// Depth-map kernels: pyramid levels, streaming clears and the 4 x 4 reduction, plain and SSE2.
#include "image/DepthKernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "image/Draw.h"
#include "platform/CpuInfo.h"
#include "platform/DebugLog.h"

namespace Vorngen {
namespace {

// Builds a min/max pyramid over a square 16-bit depth map, zeroes such a map, and reduces a 32-bit
// depth buffer to 4 x 4 minima. The image forms check the shape, lock both images and hand the raw
// pixels to a kernel, which fills each level from the one before it. BuildPyramid and
// ClearDepthMap pick a form from CpuFeatureFlags. The Ext template flag changes how word maxima
// and minima are computed, not their values, and adds prefetches and streaming stores, which are
// fenced before the function returns.
inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// Signed word maximum and minimum: by compare and mask (MMX), or the word instructions that
// came with the MMX extensions.
template <bool Ext>
inline __m128i MaxWords(__m128i a, __m128i b) {
  if constexpr (Ext) {
    return _mm_max_epi16(a, b);
  } else {
    // m is all ones in each word where a is larger, so the two masks keep a there and b elsewhere.
    __m128i m = _mm_cmpgt_epi16(a, b);
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
  }
}
template <bool Ext>
inline __m128i MinWords(__m128i a, __m128i b) {
  if constexpr (Ext) {
    return _mm_min_epi16(a, b);
  } else {
    // The mask is the one MaxWords builds; taking b where a is larger turns the choice into the
    // minimum.
    __m128i m = _mm_cmpgt_epi16(a, b);
    return _mm_or_si128(_mm_and_si128(m, b), _mm_andnot_si128(m, a));
  }
}

// Zero needs its own test, since n & (n - 1) is 0 for it as well.
bool IsPowerOfTwo(uint32_t n) { return n && !(n & (n - 1)); }
// n must not be 0, for which __builtin_clz is undefined. For 256 there are 23 leading zeros,
// giving 8.
uint32_t Log2(uint32_t n) { return 31 - __builtin_clz(n); }

// Half-word-wise maximum of two entries, unsigned (plain) or signed (MMX style).
inline uint32_t MaxHalvesUnsigned(uint32_t a, uint32_t b) {
  return std::max(a & 0xFFFF, b & 0xFFFF) | std::max(a >> 16, b >> 16) << 16;
}
// A half of 0x8000 or more counts as negative here, so 0xFFFF loses to 0, while MaxHalvesUnsigned
// would keep it.
inline uint32_t MaxHalvesSigned(uint32_t a, uint32_t b) {
  auto half = [](uint32_t v, int s) { return static_cast<int16_t>(v >> s); };
  // Going through uint16_t keeps the sign extension of a negative low half out of the high half.
  uint16_t lo = static_cast<uint16_t>(std::max(half(a, 0), half(b, 0)));
  uint16_t hi = static_cast<uint16_t>(std::max(half(a, 16), half(b, 16)));
  return uint32_t{lo} | uint32_t{hi} << 16;
}

// One level from the level below (side = entries per side of the level below).
template <bool Signed>
void ScalarLevel(const uint32_t* below, uint32_t* out, uint32_t side) {
  for (uint32_t r = 0; r < side / 2; ++r)
    for (uint32_t c = 0; c < side / 2; ++c) {
      const uint32_t* a = below + 2 * r * side + 2 * c;
      const uint32_t* b = a + side;
      auto m = Signed ? MaxHalvesSigned : MaxHalvesUnsigned;
      // Because the upper half holds the complement of the minimum, one maximum per half serves
      // both. Minima 100 and 300 are stored as 65435 and 65235; the larger, 65435, is the
      // complement of 100.
      out[r * (side / 2) + c] = m(m(a[0], a[1]), m(b[0], b[1]));
    }
}

template <bool Ext>
void PyramidSimd(const uint16_t* base, uint32_t* pyramid, uint32_t levels, uint32_t n) {
  const __m128i low = _mm_set1_epi32(0xFFFF), ones = _mm_set1_epi32(-1);
  // Level 0: 16 base columns of a row pair give 8 entries.
  for (uint32_t r = 0; r < n / 2; ++r) {
    const uint16_t* a = base + size_t{2 * r} * n;
    const uint16_t* b = a + n;
    uint32_t* out = pyramid + size_t{r} * (n / 2);
    for (uint32_t c = 0; c < n; c += 16) {
      if constexpr (Ext) {
        _mm_prefetch(reinterpret_cast<const char*>(a + c + 64), _MM_HINT_NTA);
        _mm_prefetch(reinterpret_cast<const char*>(b + c + 64), _MM_HINT_NTA);
      }
      for (uint32_t h = 0; h < 16; h += 8) {
        // Eight columns of both rows at a time; the two rows are merged first, the neighbouring
        // columns after that.
        __m128i va = Load(a + c + h), vb = Load(b + c + h);
        __m128i mx = MaxWords<Ext>(va, vb), mn = MinWords<Ext>(va, vb);
        // Each 32-bit lane holds two neighbouring columns. The shift lays the odd column over the
        // even one, so the low word ends as the result for the 2 x 2 square; the high word was
        // compared with shifted-in zeros and means nothing.
        mx = MaxWords<Ext>(mx, _mm_srli_epi32(mx, 16));
        mn = MinWords<Ext>(mn, _mm_srli_epi32(mn, 16));
        // The mask drops the meaningless high word of mx, and the left shift pushes out that of
        // mn. Depths 5, 9, 7 and 3 give 9 below and the complement of 3 above: 0xFFFC0009.
        __m128i entry =
            _mm_or_si128(_mm_and_si128(mx, low), _mm_slli_epi32(_mm_xor_si128(mn, ones), 16));
        Store(out + (c + h) / 2, entry);
      }
    }
  }
  // Levels with at least 8 entries a row below them: 8 entries of two rows give 4.
  uint32_t* below = pyramid;
  uint32_t side = n / 2;
  for (uint32_t k = 1; k < levels; ++k) {
    // Each level starts right behind the side * side entries of the one below. For n = 16, level 0
    // has 64 entries, so level 1 starts at entry 64 and level 2 at 64 + 16 = 80.
    uint32_t* out = below + size_t{side} * side;
    if (side >= 8) {
      for (uint32_t r = 0; r < side / 2; ++r) {
        const uint32_t* a = below + size_t{2 * r} * side;
        const uint32_t* b = a + side;
        for (uint32_t c = 0; c < side; c += 8) {
          __m128i m0 = MaxWords<Ext>(Load(a + c), Load(b + c));
          __m128i m1 = MaxWords<Ext>(Load(a + c + 4), Load(b + c + 4));
          // Reorders entries 0 1 2 3 to 0 2 1 3, so that the 64-bit unpacks below collect the even
          // columns of both vectors in one register and the odd columns in the other; their
          // maximum then joins each pair of neighbours.
          __m128i s0 = _mm_shuffle_epi32(m0, _MM_SHUFFLE(3, 1, 2, 0));
          __m128i s1 = _mm_shuffle_epi32(m1, _MM_SHUFFLE(3, 1, 2, 0));
          __m128i even = _mm_unpacklo_epi64(s0, s1), odd = _mm_unpackhi_epi64(s0, s1);
          Store(out + size_t{r} * (side / 2) + c / 2, MaxWords<Ext>(even, odd));
        }
      }
    } else {
      // Rows of 4 or 2 entries are too short for the 8-entry step. The signed form is used so that
      // these levels compare as the vector code does.
      ScalarLevel<true>(below, out, side);
    }
    below = out;
    side /= 2;
  }
}

// The images' shape for the kernels; logs and returns false otherwise.
bool PyramidShape(const CMipImage& base, const CMipImage& pyramid, uint32_t n) {
  // The kernels step from row to row by n values without looking at pitch, hence the demand that
  // it equal n. Testing n first keeps Log2 away from 0.
  if (n >= 2 && IsPowerOfTwo(n) && base.pixels && pyramid.pixels && base.width >= n &&
      base.height >= n && base.pitch == static_cast<int>(n) && base.BytesPerPixel() == 2 &&
      pyramid.BytesPerPixel() == 4 && pyramid.width == n / 2 && pyramid.height == n / 2 &&
      pyramid.mipCount >= Log2(n))
    return true;
  LogMessage("COcclusionMap : images de profondeur invalides (%u)", n);
  return false;
}

// Locks base then pyramid at level 0 and unlocks the pyramid first, as the kernels expect.
template <typename Fn>
void WithPyramidLocked(CMipImage& base, CMipImage& pyramid, uint32_t baseBits, Fn fn) {
  // baseBits is the caller's lock kind for the base; the pyramid is locked for writing. The
  // callers read the pixels pointers inside fn, that is, after both locks are taken.
  base.LockWithFlags(baseBits, 0);
  pyramid.LockWithFlags(CImage::kLockWrite, 0);
  fn();
  pyramid.flags &= CImage::kUnlockMask;
  pyramid.Unlock();
  base.flags &= CImage::kUnlockMask;
  base.Unlock();
}

// The SSE2 kernels want n >= 16; smaller maps take the plain one.
template <bool Ext>
void BuildPyramidSimd(CMipImage& base, CMipImage& pyramid, uint32_t n) {
  // With n = 8 the 16-column step would run 8 columns past each row and store 8 entries where a
  // pyramid row has 4. The plain builder checks the shape itself.
  if (n < 16) return BuildPyramidPlain(base, pyramid, n);
  if (!PyramidShape(base, pyramid, n)) return;
  WithPyramidLocked(base, pyramid, CImage::kLockRead, [&] {
    PyramidSimd<Ext>(reinterpret_cast<const uint16_t*>(base.pixels),
                     reinterpret_cast<uint32_t*>(pyramid.pixels), Log2(n), n);
  });
}

// Output value x of a reduced row: the 4 x 4 minimum of the saturated upper halves.
inline void StoreMinCell(const uint8_t* src, int srcStride, uint8_t* dst, int x) {
  // Starting at the saturation limit means that a cell holding nothing nearer yields 32767.
  uint32_t best = 0x7FFF;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      uint32_t v;
      // A cell is four 32-bit depths wide, so cell x starts 16 * x bytes into the row. The memcpy
      // allows any alignment.
      std::memcpy(&v, src + static_cast<ptrdiff_t>(r) * srcStride + 16 * x + 4 * c, 4);
      // 0x12345678 counts as 0x1234, while 0x90000000 has the upper half 0x9000 and is held to
      // 0x7FFF.
      best = std::min(best, std::min<uint32_t>(v >> 16, 0x7FFF));
    }
  const uint16_t out = static_cast<uint16_t>(best);
  std::memcpy(dst + 2 * x, &out, 2);
}

template <bool Ext>
void MinReduce(const uint8_t* src, int srcStride, int srcRowBytes, uint8_t* dst, int dstStride,
               int dstRowBytes) {
  // m is both the column and the row count of the result. A dstRowBytes of 512 and a srcRowBytes
  // of 4096 give 256 x 256 values, read from 1024 source rows.
  const int m = std::min(dstRowBytes / 2, srcRowBytes / 16);
  for (int y = 0; y < m; ++y, src += 4 * static_cast<ptrdiff_t>(srcStride), dst += dstStride) {
    for (int x = 0; x + 4 <= m; x += 4) {
      __m128i acc0 = _mm_set1_epi16(0x7FFF), acc1 = acc0;
      for (int r = 0; r < 4; ++r) {
        // x is a multiple of four, so 64 * x / 4 is exactly 16 * x, the byte offset StoreMinCell
        // uses.
        const uint8_t* row = src + static_cast<ptrdiff_t>(r) * srcStride + 64 * x / 4;
        if constexpr (Ext) _mm_prefetch(reinterpret_cast<const char*>(row + 64), _MM_HINT_NTA);
        // The shift leaves values from 0 to 65535 in signed 32-bit lanes, and the signed pack
        // saturates them to 32767, matching the limit in StoreMinCell.
        __m128i w0 =
            _mm_packs_epi32(_mm_srli_epi32(Load(row), 16), _mm_srli_epi32(Load(row + 16), 16));
        __m128i w1 =
            _mm_packs_epi32(_mm_srli_epi32(Load(row + 32), 16), _mm_srli_epi32(Load(row + 48), 16));
        acc0 = MinWords<Ext>(acc0, w0);
        acc1 = MinWords<Ext>(acc1, w1);
      }
      // Each accumulator now holds two cells of four words. Folding by one word and then by two
      // leaves the cell minima in words 0 and 4; the other words have met shifted-in zeros and are
      // ignored.
      acc0 = MinWords<Ext>(acc0, _mm_srli_epi32(acc0, 16));
      acc0 = MinWords<Ext>(acc0, _mm_srli_epi64(acc0, 32));
      acc1 = MinWords<Ext>(acc1, _mm_srli_epi32(acc1, 16));
      acc1 = MinWords<Ext>(acc1, _mm_srli_epi64(acc1, 32));
      const uint64_t four = uint64_t(uint16_t(_mm_extract_epi16(acc0, 0))) |
                            uint64_t(uint16_t(_mm_extract_epi16(acc0, 4))) << 16 |
                            uint64_t(uint16_t(_mm_extract_epi16(acc1, 0))) << 32 |
                            uint64_t(uint16_t(_mm_extract_epi16(acc1, 4))) << 48;
      uint8_t* out = dst + 2 * x;
      if (Ext && (reinterpret_cast<uintptr_t>(out) & 7) == 0)
        _mm_stream_si64(reinterpret_cast<long long*>(out), static_cast<long long>(four));
      else
        std::memcpy(out, &four, 8);
    }
    for (int x = m / 4 * 4; x < m; ++x)  // a width that is not a multiple of four
      StoreMinCell(src, srcStride, dst, x);
  }
  // Streaming stores are weakly ordered; the fence puts them ahead of any later store, such as one
  // that tells another thread the map is ready.
  if constexpr (Ext) _mm_sfence();
}

}  // namespace

void DepthPyramidPlain(const uint16_t* base, uint32_t* pyramid, uint32_t levels, uint32_t n) {
  for (uint32_t r = 0; r < n / 2; ++r)
    for (uint32_t c = 0; c < n / 2; ++c) {
      const uint16_t* a = base + size_t{2 * r} * n + 2 * c;
      const uint16_t* b = a + n;
      uint16_t mx = std::max({a[0], a[1], b[0], b[1]});
      uint16_t mn = std::min({a[0], a[1], b[0], b[1]});
      // ~mn is computed as an int, so it has to be cut back to 16 bits before the shift: ~3 is
      // 0xFFFFFFFC and becomes 0xFFFC.
      pyramid[size_t{r} * (n / 2) + c] = uint32_t{mx} | uint32_t{static_cast<uint16_t>(~mn)} << 16;
    }
  uint32_t* below = pyramid;
  uint32_t side = n / 2;
  // The test on side ends the loop at the 1 x 1 level even if levels asks for more.
  for (uint32_t k = 1; k < levels && side >= 2; ++k) {
    uint32_t* out = below + size_t{side} * side;
    ScalarLevel<false>(below, out, side);
    below = out;
    side /= 2;
  }
}

void DepthPyramidMMX(const uint16_t* base, uint32_t* pyramid, uint32_t levels, uint32_t n,
                     uint32_t) {
  PyramidSimd<false>(base, pyramid, levels, n);
}

void DepthPyramidMMXExt(const uint16_t* base, uint32_t* pyramid, uint32_t levels, uint32_t n,
                        uint32_t) {
  PyramidSimd<true>(base, pyramid, levels, n);
}

void BuildPyramidPlain(CMipImage& base, CMipImage& pyramid, uint32_t n) {
  if (!PyramidShape(base, pyramid, n)) return;
  WithPyramidLocked(base, pyramid, CImage::kLockWrite, [&] {
    DepthPyramidPlain(reinterpret_cast<const uint16_t*>(base.pixels),
                      reinterpret_cast<uint32_t*>(pyramid.pixels), Log2(n), n);
  });
}

void BuildPyramidMMX(CMipImage& base, CMipImage& pyramid, uint32_t n) {
  BuildPyramidSimd<false>(base, pyramid, n);
}

void BuildPyramidMMXExt(CMipImage& base, CMipImage& pyramid, uint32_t n) {
  BuildPyramidSimd<true>(base, pyramid, n);
}

void BuildPyramid(CMipImage& base, CMipImage& pyramid, uint32_t n) {
  if (CpuFeatureFlags & kCpuMmxExtensions) return BuildPyramidMMXExt(base, pyramid, n);
  if (CpuFeatureFlags & kCpuMmx) return BuildPyramidMMX(base, pyramid, n);
  BuildPyramidPlain(base, pyramid, n);
}

namespace {

template <int Store>
void StreamClear(CMipImage& base, uint32_t n) {
  // The code below treats the map as one gapless run of 2-byte values; any other layout goes to
  // ClearImage.
  if (base.pitch != static_cast<int>(base.width) || base.BytesPerPixel() != 2)
    return ClearImage(base, CColor(0));
  base.LockWithFlags(CImage::kLockWrite, 0);
  // Read after the lock. A null pointer makes the byte count 0, so nothing is written and only the
  // fence and the unlock remain.
  uint8_t* p = base.pixels;
  // n x n values, never more than the image holds
  size_t bytes = p ? static_cast<size_t>(
                         std::min<uint64_t>(uint64_t{n} * n, uint64_t{base.width} * base.height)) *
                         2
                   : 0;
  if (!p) bytes = 0;
  // Unaligned head and tail bytes with ordinary stores, the rest streamed.
  size_t head = std::min(bytes, (Store - reinterpret_cast<uintptr_t>(p) % Store) % Store);
  if (head) std::memset(p, 0, head);
  size_t i = head;
  for (; i + Store <= bytes; i += Store) {
    if constexpr (Store == 16)
      _mm_stream_si128(reinterpret_cast<__m128i*>(p + i), _mm_setzero_si128());
    else
      _mm_stream_si64(reinterpret_cast<long long*>(p + i), 0);
  }
  if (bytes > i) std::memset(p + i, 0, bytes - i);
  // The fence precedes the unlock, so the streamed zeros are ordered before whatever the image's
  // next holder stores.
  _mm_sfence();
  base.flags &= CImage::kUnlockMask;
  base.Unlock();
}

}  // namespace

void ClearDepthMapSSE(CMipImage& base, uint32_t n) { StreamClear<16>(base, n); }
void ClearDepthMapMMXExt(CMipImage& base, uint32_t n) { StreamClear<8>(base, n); }
void ClearDepthMapPlain(CMipImage& base, uint32_t) { ClearImage(base, CColor(0)); }

void ClearDepthMap(CMipImage& base, uint32_t n) {
  if (CpuFeatureFlags & kCpuSse) return ClearDepthMapSSE(base, n);
  if (CpuFeatureFlags & kCpuMmxExtensions) return ClearDepthMapMMXExt(base, n);
  ClearDepthMapPlain(base, n);
}

// Gives the same values as MinReduce, which itself uses StoreMinCell for the columns left over
// from its groups of four.
void DepthMin4x4Plain(const uint8_t* src, int srcStride, int srcRowBytes, uint8_t* dst,
                      int dstStride, int dstRowBytes) {
  const int m = std::min(dstRowBytes / 2, srcRowBytes / 16);
  for (int y = 0; y < m; ++y, src += 4 * static_cast<ptrdiff_t>(srcStride), dst += dstStride)
    for (int x = 0; x < m; ++x) StoreMinCell(src, srcStride, dst, x);
}

void DepthMin4x4MMX(const uint8_t* src, int srcStride, int srcRowBytes, uint8_t* dst, int dstStride,
                    int dstRowBytes) {
  MinReduce<false>(src, srcStride, srcRowBytes, dst, dstStride, dstRowBytes);
}

void DepthMin4x4MMXExt(const uint8_t* src, int srcStride, int srcRowBytes, uint8_t* dst,
                       int dstStride, int dstRowBytes) {
  MinReduce<true>(src, srcStride, srcRowBytes, dst, dstStride, dstRowBytes);
}

}  // namespace Vorngen
