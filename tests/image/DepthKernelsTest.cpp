/*
 * Compares plain, MMX and SSE variants of routines on 16-bit depth maps: building a pyramid of
 * largest and smallest values, zeroing a map, and reducing blocks of 4 x 4 entries to their
 * minimum. Pyramid and reduction variants sit in tables of function pointers, run on the same
 * random input, and must give the same bytes as the plain variant at index 0. Inputs with known
 * answers pin down the entry layout, the saturation and how far a routine writes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "ImageFixtures.h"
#include "image/DepthKernels.h"

using namespace Vorngen;

namespace {

// An occlusion map's two images: n x n z16 values and the n/2 x n/2 pyramid of log2(n) levels.
struct DepthMap {
  // The size is expected to be a power of two. For 16 the pyramid has log2(16) = 4 levels, with
  // sides 8, 4, 2 and 1.
  explicit DepthMap(uint32_t size)
      : n(size),
        base(size, size, CPixelFormat(kFormatZ16)),
        pyramid(size / 2, size / 2, CPixelFormat(kFormatA8R8G8B8), 0, Log2(size)) {}
  static uint32_t Log2(uint32_t v) { return 31 - __builtin_clz(v); }
  uint16_t* Values() { return reinterpret_cast<uint16_t*>(base.pixels); }
  // Entry (i, j) of level k.
  uint32_t Entry(uint32_t k, uint32_t i, uint32_t j) {
    // Lock selects the level, and pixels and width describe that level until Unlock, so the
    // address has to be computed in between.
    pyramid.Lock(static_cast<int>(k));
    uint32_t v;
    std::memcpy(&v, pyramid.pixels + 4 * (i * pyramid.width + j), 4);
    pyramid.Unlock();
    return v;
  }
  std::vector<uint8_t> PyramidBytes() {
    uint8_t* start = pyramid.LevelStart();
    size_t bytes = 0;
    // Levels lie one after another from LevelStart, four bytes an entry; for n = 16 that is 4 *
    // (64 + 16 + 4 + 1) = 340 bytes. The loop ends when 1 / 2 gives 0.
    for (uint32_t s = n / 2; s >= 1; s /= 2) bytes += 4 * s * s;
    return std::vector<uint8_t>(start, start + bytes);
  }
  uint32_t n;
  CMipImage base, pyramid;
};

using Builder = void (*)(CMipImage&, CMipImage&, uint32_t);
const Builder kBuilders[] = {BuildPyramidPlain, BuildPyramidMMX, BuildPyramidMMXExt};

TEST(DepthPyramid, AllVariantsGiveTheSameEntries) {
  for (uint32_t n : {16u, 32u, 128u}) {
    std::mt19937 rng(n);
    std::vector<std::vector<uint8_t>> results;
    std::vector<uint16_t> values(n * n);
    // Below 32768 signed and unsigned 16-bit comparisons agree, so the variants may use either.
    for (auto& v : values) v = static_cast<uint16_t>(rng() % 32768);
    for (Builder build : kBuilders) {
      DepthMap map(n);
      std::memcpy(map.Values(), values.data(), values.size() * 2);
      build(map.base, map.pyramid, n);
      results.push_back(map.PyramidBytes());
    }
    EXPECT_EQ(results[0], results[1]) << n;
    EXPECT_EQ(results[0], results[2]) << n;
  }
}

// The low half of an entry holds the maximum, the high half the inverted minimum: values from 100
// to 500 give 0xFF9B01F4.
TEST(DepthPyramid, EntriesHoldTheLargestValueAndTheComplementOfTheSmallest) {
  for (Builder build : kBuilders) {
    DepthMap map(16);
    std::mt19937 rng(7);
    uint16_t lo = 32767, hi = 0;
    for (uint32_t i = 0; i < 256; ++i) {
      uint16_t v = static_cast<uint16_t>(100 + rng() % 30000);
      map.Values()[i] = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    build(map.base, map.pyramid, 16);
    // 8 x 8, 4 x 4, 2 x 2, then the one entry of the whole map
    EXPECT_EQ(map.Entry(3, 0, 0), uint32_t{hi} | uint32_t{static_cast<uint16_t>(~lo)} << 16);
    // Entry (1, 3) of the first level covers rows 2 and 3, columns 6 and 7 of the base.
    const uint16_t* v = map.Values();
    uint16_t mx = std::max({v[2 * 16 + 6], v[2 * 16 + 7], v[3 * 16 + 6], v[3 * 16 + 7]});
    uint16_t mn = std::min({v[2 * 16 + 6], v[2 * 16 + 7], v[3 * 16 + 6], v[3 * 16 + 7]});
    EXPECT_EQ(map.Entry(0, 1, 3), uint32_t{mx} | uint32_t{static_cast<uint16_t>(~mn)} << 16);
  }
}

TEST(DepthPyramid, ZeroBaseAndASingleDeepValue) {
  for (Builder build : kBuilders) {
    DepthMap zero(32);
    std::memset(zero.Values(), 0, 32 * 32 * 2);
    build(zero.base, zero.pyramid, 32);
    for (uint32_t k = 0, side = 16; k < 5; ++k, side /= 2)
      for (uint32_t i = 0; i < side; ++i)
        for (uint32_t j = 0; j < side; ++j) ASSERT_EQ(zero.Entry(k, i, j), 0xFFFF0000u);

    DepthMap one(32);
    std::memset(one.Values(), 0, 32 * 32 * 2);
    // Each entry over this value also covers zeros, so its minimum stays 0 and its high half
    // 0xFFFF, while the low half becomes 0x7FFF.
    one.Values()[21 * 32 + 10] = 32767;  // row 21, column 10
    build(one.base, one.pyramid, 32);
    for (uint32_t k = 0, side = 16; k < 5; ++k, side /= 2) {
      // Base values along one side of an entry. At level 0 this is 2, so the value sits in entry
      // (10, 5); at level 4 it is 32 and the single entry holds it.
      const uint32_t cover = 32 / side;
      for (uint32_t i = 0; i < side; ++i)
        for (uint32_t j = 0; j < side; ++j) {
          bool holds = i == 21 / cover && j == 10 / cover;
          ASSERT_EQ(one.Entry(k, i, j), holds ? 0xFFFF7FFFu : 0xFFFF0000u)
              << k << " " << i << " " << j;
        }
    }
  }
}

TEST(DepthMapClear, ZeroesExactlyTheBase) {
  using Clear = void (*)(CMipImage&, uint32_t);
  for (Clear clear : {ClearDepthMapSSE, ClearDepthMapMMXExt, ClearDepthMapPlain, ClearDepthMap}) {
    // one extra row past the n x n values, as a canary
    CMipImage base(16, 17, CPixelFormat(kFormatZ16));
    imagetest::Fill(base, 0x1234);
    clear(base, 16);
    // The plain variant clears the extra row too; the others stop after 16 * 16 values.
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(imagetest::GetPixel(base, x, y),
                  (y < 16 || clear == ClearDepthMapPlain) ? 0u : 0x1234u)
            << x << "," << y;
    EXPECT_EQ(base.flags & CImage::kLockBits, 0u);
  }
  // 128 x 128: 32768 bytes
  CMipImage big(128, 128, CPixelFormat(kFormatZ16));
  imagetest::Fill(big, 0xFFFF);
  ClearDepthMapSSE(big, 128);
  EXPECT_EQ(imagetest::GetPixel(big, 127, 127), 0u);
}

using Reduce = void (*)(const uint8_t*, int, int, uint8_t*, int, int);
const Reduce kReducers[] = {DepthMin4x4Plain, DepthMin4x4MMX, DepthMin4x4MMXExt};

TEST(DepthMin4x4, SaturatedUpperHalvesAndTheirMinimum) {
  struct Case {
    uint32_t value;
    // The upper 16 bits, capped at 32767, so 0x8000 and 0xFFFF both give 32767. The lower half has
    // no effect.
    uint16_t expected;
  } cases[] = {{0xFFFF0000, 32767}, {0x00010000, 1},     {0x0000FFFF, 0},
               {0x7FFF1234, 32767}, {0x80000000, 32767}, {0x12340000, 0x1234}};
  for (Reduce reduce : kReducers)
    for (const Case& c : cases) {
      std::vector<uint32_t> source(16 * 16, c.value);
      std::vector<uint16_t> out(4 * 4, 0xEEEE);
      reduce(reinterpret_cast<const uint8_t*>(source.data()), 64, 64,
             reinterpret_cast<uint8_t*>(out.data()), 8, 8);
      for (uint16_t v : out) ASSERT_EQ(v, c.expected) << std::hex << c.value;
    }
}

TEST(DepthMin4x4, AllVariantsAgreeAndKeepToTheDestinationRows) {
  // The destination is m x m values and the source 4m x 4m entries. Rows are 10 and 24 bytes
  // longer than their data, so stepping by the row length instead of the stride would give a
  // different result.
  const int m = 32, destinationStride = 2 * m + 10, sourceStride = 16 * m + 24;
  std::mt19937 rng(3);
  std::vector<uint8_t> source(static_cast<size_t>(sourceStride) * 4 * m);
  for (auto& b : source) b = static_cast<uint8_t>(rng());
  std::vector<std::vector<uint8_t>> results;
  for (Reduce reduce : kReducers) {
    std::vector<uint8_t> out(static_cast<size_t>(destinationStride) * m, 0xAB);
    reduce(source.data(), sourceStride, 16 * m, out.data(), destinationStride, 2 * m);
    for (int y = 0; y < m; ++y)
      for (int b = 2 * m; b < destinationStride; ++b)
        ASSERT_EQ(out[y * destinationStride + b], 0xAB);
    results.push_back(out);
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
}

}  // namespace
