/*
 * Holds the plain, SSE2 and AVX2 row converters to one definition, written here as slow code for a
 * single pixel. Check runs a converter on random pixels over many widths, heights and both pitch
 * signs, and asks that definition for each expected pixel. The remaining tests pin exact values by
 * hand and check how the feature word selects a form. Sources are tightly packed; the pitch
 * applies to the destination and counts pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "image/RowConverters.h"
#include "platform/CpuInfo.h"

using namespace Vorngen;

namespace {

// The ordered dither as the converters are defined: [row][column] = blue, green, red offsets.
constexpr uint8_t kTable[4][4][3] = {
    {{2, 2, 5}, {4, 6, 3}, {7, 4, 7}, {1, 2, 1}},
    {{7, 6, 3}, {2, 2, 5}, {1, 2, 1}, {4, 6, 4}},
    {{7, 3, 7}, {0, 5, 0}, {5, 1, 2}, {3, 4, 6}},
    {{0, 5, 0}, {6, 3, 6}, {3, 7, 4}, {5, 1, 2}},
};

// The sum is capped at 255 before 3 is taken off, so white gives at most 252, still 31 in five
// bits and 63 in six. The int type lets 0 + 2 - 3 fall below zero and be raised to 0 instead of
// wrapping.
uint32_t Channel(uint32_t v, uint32_t t) { return std::max<int>(0, std::min<int>(255, v + t) - 3); }

// Blue is the lowest byte of the input and the lowest field of the result. g6 selects 5-6-5;
// otherwise green keeps five bits and the top bit stays 0.
uint16_t Reference16(uint32_t bgr, int row, int column, bool g6) {
  const uint8_t* t = kTable[row][column];
  uint32_t b = Channel(bgr & 255, t[0]), g = Channel((bgr >> 8) & 255, t[1]),
           r = Channel((bgr >> 16) & 255, t[2]);
  return static_cast<uint16_t>(g6 ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                  : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
}

// Every form: plain, SSE2, and AVX2 where the processor runs it.
std::vector<const RowConverters*> Forms() {
  std::vector<const RowConverters*> forms = {&PlainRowConverters(), &SimdRowConverters()};
  // Running AVX2 code on a processor without it would end the test program, so that form joins
  // only after this check.
  if (__builtin_cpu_supports("avx2")) forms.push_back(&Avx2RowConverters());
  return forms;
}

// The three ints are width, height and destination pitch.
template <typename S, typename D>
using Fn = void (*)(const S*, D*, int, int, int);

// Runs fn on random pixels and compares every destination pixel (gaps included) with expect.
template <typename S, typename D, typename Expect>
void Check(const char* name, Fn<S, D> fn, int unitsPerPixel, Expect expect) {
  // The fixed seed repeats the same pixels on every run, so a failure can be reproduced.
  std::mt19937 rng(7);
  // The widths fall on and beside multiples of 4, 8 and 16, so whole groups and leftovers both
  // occur.
  for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 643}) {
    for (int height : {1, 2, 5}) {
      for (int sign : {1, -1}) {
        // Three extra pixels per row form a gap that the converter must leave untouched.
        const int pitch = sign * (width + 3);
        std::vector<S> source(static_cast<size_t>(width) * height * unitsPerPixel);
        for (auto& v : source) v = static_cast<S>(rng());
        std::vector<D> out(static_cast<size_t>(width + 3) * height, static_cast<D>(0x5A5A5A5A));
        // The lowest address is passed for either sign. With a negative pitch the converter itself
        // has to put the first source row at the far end of the buffer.
        fn(source.data(), out.data(), width, height, pitch);
        for (int y = 0; y < height; ++y) {
          const int row = sign > 0 ? y : height - 1 - y;
          for (int x = 0; x < width + 3; ++x) {
            const D got = out[static_cast<size_t>(row) * (width + 3) + x];
            const D want = x < width ? static_cast<D>(expect(source.data(), x, y, width, height))
                                     : static_cast<D>(0x5A5A5A5A);
            // A mismatch leaves this call of Check only; the caller goes on with the next
            // converter.
            ASSERT_EQ(got, want) << name << " width " << width << " height " << height << " pitch "
                                 << pitch << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

uint32_t Source24(const uint8_t* s, int x, int y, int width) {
  const uint8_t* p = s + (static_cast<size_t>(y) * width + x) * 3;
  return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
}

// Every width is converted whole (a remainder after the last group of four or two included),
// by every form, with the definition's dither row (rows still to do, modulo 4) and column.
TEST(RowConverters, EveryFormFollowsTheDefinitionAtAnyWidthAndPitch) {
  for (const RowConverters* k : Forms()) {
    Check<uint32_t, uint32_t>(
        "copy32", k->copyRows32, 1,
        [](const uint32_t* s, int x, int y, int w, int) { return s[y * w + x] | 0xFF000000u; });
    Check<uint16_t, uint16_t>(
        "copy16", k->copyRows16, 1,
        [](const uint16_t* s, int x, int y, int w, int) { return s[y * w + x]; });
    Check<uint16_t, uint32_t>("565to32", k->convert565To32, 1,
                              [](const uint16_t* s, int x, int y, int w, int) {
                                // Fields move to the top of their bytes with zeros below, and
                                // alpha stays 0, unlike copy32 and 24to32, which set it to 0xFF.
                                uint32_t p = s[y * w + x];
                                return (p & 31) << 3 | ((p >> 5) & 63) << 10 | (p >> 11) << 19;
                              });
    for (bool g6 : {false, true}) {
      Check<uint32_t, uint16_t>(g6 ? "32to565" : "32to555",
                                g6 ? k->convert32To565Dither : k->convert32To555Dither, 1,
                                [g6](const uint32_t* s, int x, int y, int w, int h) {
                                  // The dither row counts down with the rows left: height 5 uses
                                  // rows 1, 0, 3, 2, 1. It follows the source row, so the pitch
                                  // sign does not change it.
                                  return Reference16(s[y * w + x], (h - y) & 3, x & 3, g6);
                                });
      Check<uint8_t, uint16_t>(
          g6 ? "24to565" : "24to555", g6 ? k->convert24To565Dither : k->convert24To555Dither, 3,
          [g6](const uint8_t* s, int x, int y, int w, int h) {
            // The 24-bit to 565 form uses just the first two dither columns, so pixel 2 takes
            // column 0 again; the 555 form uses all four.
            return Reference16(Source24(s, x, y, w), (h - y) & 3, x & (g6 ? 1 : 3), g6);
          });
    }
    Check<uint8_t, uint32_t>("24to32", k->convert24To32, 3,
                             [](const uint8_t* s, int x, int y, int w, int) {
                               return Source24(s, x, y, w) | 0xFF000000u;
                             });
  }
}

TEST(RowConverters, WhiteAndBlackAtTheFirstDitherEntry) {
  for (const RowConverters* k : Forms()) {
    // height 4: the first row is dither row 0
    std::vector<uint32_t> white(16, 0x00FFFFFF), black(16, 0);
    std::vector<uint16_t> out(16);
    k->convert32To555Dither(white.data(), out.data(), 4, 4, 4);
    // The offsets here are 2, 2 and 5. White reaches the cap of 255, drops to 252 and keeps every
    // field full.
    EXPECT_EQ(out[0], 0x7FFF);
    k->convert32To565Dither(white.data(), out.data(), 4, 4, 4);
    EXPECT_EQ(out[0], 0xFFFF);
    k->convert32To565Dither(black.data(), out.data(), 4, 4, 4);
    // Black gives -1, -1 and 2 before clamping, and all three shift down to 0.
    EXPECT_EQ(out[0], 0);
    k->convert32To555Dither(black.data(), out.data(), 4, 4, 4);
    EXPECT_EQ(out[0], 0);
  }
}

TEST(RowConverters, ChannelLayouts) {
  for (const RowConverters* k : Forms()) {
    const uint16_t p565[2] = {0xFFFF, 0xF81F};
    uint32_t out[2];
    k->convert565To32(p565, out, 2, 1, 2);
    EXPECT_EQ(out[0], 0x00F8FCF8u);  // low bits 0, alpha 0
    EXPECT_EQ(out[1], 0x00F800F8u);
    const uint8_t bgr[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    k->convert24To32(bgr, out, 2, 1, 2);
    EXPECT_EQ(out[0], 0xFF332211u);
    EXPECT_EQ(out[1], 0xFF665544u);
  }
}

TEST(RowConverters, NegativePitchStoresRowsUpsideDown) {
  for (const RowConverters* k : Forms()) {
    const uint32_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint32_t out[8] = {};
    k->copyRows32(source, out, 4, 2, -4);
    EXPECT_EQ(out[0], 0xFF000005u);
    EXPECT_EQ(out[4], 0xFF000001u);
  }
}

TEST(RowConverters, FeatureWordChoosesTheForm) {
  // The feature word is a global shared with other tests, so it is put back at the end. The checks
  // in between are EXPECTs, which do not leave the test early.
  const uint32_t detected = CpuFeatureFlags;
  struct Case {
    uint32_t features;
    const RowConverters* form;
  } cases[] = {{kCpuFpu, &PlainRowConverters()},
               {kCpuFpu | kCpuMmx | kCpuSse2, &SimdRowConverters()},
               {kCpuFpu | kCpuMmx | kCpuSse2 | kCpuAvx2, &Avx2RowConverters()}};
  for (const Case& c : cases) {
    CpuFeatureFlags = c.features;
    // The choice must follow the word on each call, so a result remembered from the first call
    // would fail. Only addresses are compared and no converter runs, so the AVX2 case works on any
    // processor.
    EXPECT_EQ(&ActiveRowConverters(), c.form) << std::hex << c.features;
  }
  CpuFeatureFlags = detected;
}

}  // namespace
