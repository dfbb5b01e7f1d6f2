/*
 * Checks the pixel scalers, blenders, dithers, clipped copies and overlay drawing. One test runs
 * the fast forms on copies of the same random input and demands the plain form's bytes, row gaps
 * included. The rest compare with worked-out values or with a second route to the same pixels, so
 * a mistake shared by the forms can still show. FastForms and AllForms hand out the function
 * tables and leave AVX2 out where the processor lacks it. The test that picks a table through
 * CpuFeatureFlags changes a global and has to put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "image/FrameKernels.h"
#include "platform/CpuInfo.h"

using namespace Vorngen;

namespace {

// The C++ standard fixes the mt19937 sequence, so a seed gives the same pixels on each run and a
// mismatch can be reproduced. The mask clears bits before the cast keeps the low ones that fit T;
// the default clears none.
template <typename T>
std::vector<T> Random(size_t n, uint32_t seed, uint32_t mask = 0xFFFFFFFF) {
  std::mt19937 rng(seed);
  std::vector<T> v(n);
  for (auto& x : v) x = static_cast<T>(rng() & mask);
  return v;
}

constexpr int kPitch = 1040;  // wider than any output row: the gap must stay untouched

// The forms to compare with the plain one: SSE2, and AVX2 where the processor runs it.
std::vector<std::pair<const char*, const FrameKernels*>> FastForms() {
  // The AVX2 check asks the processor itself, not CpuFeatureFlags. The kernels listed here are
  // really run, and AVX2 code on a processor without it would end the test program with an illegal
  // instruction.
  std::vector<std::pair<const char*, const FrameKernels*>> forms = {{"SSE2", &SimdFrameKernels()}};
  if (__builtin_cpu_supports("avx2")) forms.push_back({"AVX2", &Avx2FrameKernels()});
  return forms;
}

// Runs each form on copies of the same inputs; every form must give the plain form's bytes.
TEST(FrameKernels, EveryFormIsBitIdenticalToPlain) {
  const FrameKernels& p = PlainFrameKernels();
  // Both group sizes divide 40, so no row is left over. The output is 40 / 4 * 5 = 50 rows at 5/4
  // and 40 / 5 * 8 = 64 at 8/5. The second fills the 64-row buffers below to the end, so a larger
  // count needs larger buffers.
  const int rows = 40;  // 10 groups of four, 8 of five
  // R5G5B5 sources keep random top bits: the copied pixels keep them, the mixed ones drop them.
  auto src555 = Random<uint16_t>(640 * rows, 1);
  auto src565 = Random<uint16_t>(640 * rows, 2);
  auto src32 = Random<uint32_t>(640 * rows, 3);
  auto src24 = Random<uint8_t>(1920 * rows, 4);
  for (const auto& [form, k] : FastForms()) {
    const FrameKernels& s = *k;
    // Both buffers start with the same fill and are compared whole. A fast form that writes into
    // the gap after a row therefore differs from the plain one even when its picture is right.
    auto check16 = [&](auto pf, auto sf, const std::vector<uint16_t>& src, const char* name) {
      std::vector<uint16_t> a(kPitch * 64, 0x5555), b(a);
      pf(src.data(), a.data(), rows, kPitch);
      sf(src.data(), b.data(), rows, kPitch);
      EXPECT_EQ(a, b) << form << " " << name;
      // Two forms that write nothing would agree as well, so the plain output must also differ
      // from the fill.
      EXPECT_NE(a, std::vector<uint16_t>(kPitch * 64, 0x5555)) << name;
    };
    // The source type is left open because this lambda serves both 32-bit pixels and 24-bit
    // sources held as bytes.
    auto check32 = [&](auto pf, auto sf, const auto& src, const char* name) {
      std::vector<uint32_t> a(kPitch * 64, 0x55555555), b(a);
      pf(src.data(), a.data(), rows, kPitch);
      sf(src.data(), b.data(), rows, kPitch);
      EXPECT_EQ(a, b) << form << " " << name;
    };
    check16(p.scale555x125, s.scale555x125, src555, "555x125");
    check16(p.scale565x125, s.scale565x125, src565, "565x125");
    check16(p.scale555x160, s.scale555x160, src555, "555x160");
    check16(p.scale565x160, s.scale565x160, src565, "565x160");
    check32(p.scale32x125, s.scale32x125, src32, "32x125");
    check32(p.scale32x160, s.scale32x160, src32, "32x160");
    {
      std::vector<uint16_t> a(kPitch * 64, 0x5555), b(a);
      p.scale24To565x125(src24.data(), a.data(), rows, kPitch);
      s.scale24To565x125(src24.data(), b.data(), rows, kPitch);
      EXPECT_EQ(a, b) << form << " 24To565";
    }
    check32(p.scale24To32x125, s.scale24To32x125, src24, "24To32");

    // Blenders over odd and even widths, pitches wider than the width, factors beyond 256.
    for (int width : {640, 37, 9, 1}) {
      // For factors outside 0 to 256 the test asks only that the forms agree. Code that narrowed
      // the factor to 16 bits, for example, would see 0x1FFFF as 0xFFFF and could drift from the
      // plain form.
      for (int factor : {0, 1, 77, 128, 200, 255, 256, 300, 0x1FFFF, -5}) {
        const int height = 5, pitch = width + 3;
        auto s32 = Random<uint32_t>(pitch * height, factor + 5);
        auto s16 = Random<uint16_t>(pitch * height, factor + 6);
        auto d32 = Random<uint32_t>(pitch * height, factor + 7);
        auto d16 = Random<uint16_t>(pitch * height, factor + 8);
        auto a32 = d32, b32 = d32;
        // Blending reads the destination it writes, so each form needs its own copy of d32. With a
        // shared one the second form would start from pixels already mixed.
        p.blendRows32(s32.data(), a32.data(), factor, width, height, pitch);
        s.blendRows32(s32.data(), b32.data(), factor, width, height, pitch);
        EXPECT_EQ(a32, b32) << form << " blend32 " << width << " " << factor;
        auto a16 = d16, b16 = d16;
        p.blendRows565(s16.data(), a16.data(), factor, width, height, pitch);
        s.blendRows565(s16.data(), b16.data(), factor, width, height, pitch);
        EXPECT_EQ(a16, b16) << form << " blend565 " << width << " " << factor;
        a16 = b16 = d16;
        p.blendRows555(s16.data(), a16.data(), factor, width, height, pitch);
        s.blendRows555(s16.data(), b16.data(), factor, width, height, pitch);
        EXPECT_EQ(a16, b16) << form << " blend555 " << width << " " << factor;

        // One row from a base into an output: the in-place rows give the same pixels.
        auto o32 = Random<uint32_t>(pitch, factor + 9), q32 = o32;
        // The q copies remember the output as it was before the call, for the check that pixels
        // beyond the width stay as they were.
        auto o16 = Random<uint16_t>(pitch, factor + 10), q16 = o16;
        auto in32 = d32;
        auto in16 = d16;
        p.blendRows32(s32.data(), in32.data(), factor, width, 1, pitch);
        // The plain in-place row is the reference for the fast form's separate output. The output
        // starts random, so a pixel left unwritten shows, even one that should merely repeat the
        // base.
        s.blendRowInto32(s32.data(), d32.data(), o32.data(), width, factor);
        EXPECT_TRUE(std::equal(in32.begin(), in32.begin() + width, o32.begin()))
            << form << " into32 " << width << " " << factor;
        EXPECT_TRUE(std::equal(o32.begin() + width, o32.end(), q32.begin() + width));
        for (bool g6 : {true, false}) {
          // The plain call mixes in place, so in16 returns to the base for the second format. o16
          // needs no reset: its first pixels are written again and the rest must still equal q16.
          in16 = d16;
          (g6 ? p.blendRows565 : p.blendRows555)(s16.data(), in16.data(), factor, width, 1, pitch);
          (g6 ? s.blendRowInto565 : s.blendRowInto555)(s16.data(), d16.data(), o16.data(), width,
                                                       factor);
          EXPECT_TRUE(std::equal(in16.begin(), in16.begin() + width, o16.begin()))
              << form << " into16 " << g6 << " " << width << " " << factor;
          EXPECT_TRUE(std::equal(o16.begin() + width, o16.end(), q16.begin() + width));
        }
      }
      // From here the source is packed at width pixels a row and the pitch belongs to the
      // destination alone. Stepping the source by the pitch would run past its width * height
      // pixels.
      const int height = 6, pitch = width + 5;
      auto s32 = Random<uint32_t>(width * height, width);
      auto d32 = Random<uint32_t>(pitch * height, width + 1);
      auto d16 = Random<uint16_t>(pitch * height, width + 2);
      auto a32 = d32, b32 = d32;
      p.blendAlpha32(s32.data(), a32.data(), width, height, pitch);
      s.blendAlpha32(s32.data(), b32.data(), width, height, pitch);
      EXPECT_EQ(a32, b32) << form << " alpha32 " << width;
      auto a16 = d16, b16 = d16;
      p.blendAlpha32To565(s32.data(), a16.data(), width, height, pitch);
      s.blendAlpha32To565(s32.data(), b16.data(), width, height, pitch);
      EXPECT_EQ(a16, b16) << form << " alpha565 " << width;
      a16 = b16 = d16;
      p.dither32To555(s32.data(), a16.data(), width, height, pitch);
      s.dither32To555(s32.data(), b16.data(), width, height, pitch);
      EXPECT_EQ(a16, b16) << form << " dither555 " << width;
      a16 = b16 = d16;
      p.dither32To565(s32.data(), a16.data(), width, height, pitch);
      s.dither32To565(s32.data(), b16.data(), width, height, pitch);
      EXPECT_EQ(a16, b16) << form << " dither565 " << width;

      // overlay runs of every alpha, some crossing row ends
      std::vector<uint8_t> runs;
      std::mt19937 rng(width);
      // A run is two bytes: the length less one, then an alpha from 0 to 31. Lengths are not
      // fitted to the image, so the last run can reach up to 19 pixels too far and the drawing has
      // to cut it.
      for (int left = width * height; left > 0;) {
        int n = 1 + static_cast<int>(rng() % 20);
        runs.push_back(static_cast<uint8_t>(n - 1));
        runs.push_back(static_cast<uint8_t>(rng() % 32));
        left -= n;
      }
      a32 = b32 = d32;
      p.drawRleOverlay32(s32.data(), a32.data(), runs.data(), runs.size(), width, height, pitch);
      s.drawRleOverlay32(s32.data(), b32.data(), runs.data(), runs.size(), width, height, pitch);
      EXPECT_EQ(a32, b32) << form << " overlay32 " << width;
    }
  }
}

// Puts the plain form before the fast ones. Tests with fixed expected values loop over this list,
// which holds the plain form to account too; the comparison test takes it as correct.
std::vector<const FrameKernels*> AllForms() {
  std::vector<const FrameKernels*> forms = {&PlainFrameKernels()};
  for (const auto& form : FastForms()) forms.push_back(form.second);
  return forms;
}

// Only the addresses of the tables are compared and none of their functions run, so the AVX2 case
// needs no AVX2 processor.
TEST(FrameKernels, FeatureWordChoosesTheForm) {
  const uint32_t detected = CpuFeatureFlags;
  struct Case {
    uint32_t features;
    const FrameKernels* form;
  } cases[] = {{kCpuFpu, &PlainFrameKernels()},
               {kCpuFpu | kCpuMmx | kCpuSse2, &SimdFrameKernels()},
               {kCpuFpu | kCpuMmx | kCpuSse2 | kCpuAvx2, &Avx2FrameKernels()}};
  for (const Case& c : cases) {
    CpuFeatureFlags = c.features;
    // EXPECT_EQ carries on after a failure, so the detected flags are still restored below. An
    // ASSERT would return early and leave a forced word for later tests.
    EXPECT_EQ(&ActiveFrameKernels(), c.form) << std::hex << c.features;
  }
  CpuFeatureFlags = detected;
}

// A 640-wide 16-bit frame of `rows` rows, all black but one column.
std::vector<uint16_t> ColumnFrame(int rows, int column, uint16_t value) {
  std::vector<uint16_t> f(640 * rows, 0);
  for (int y = 0; y < rows; ++y) f[y * 640 + column] = value;
  return f;
}

TEST(FrameScalers, FiveFourthsWeights) {
  for (const FrameKernels* k : AllForms()) {
    // a uniform frame stays uniform
    std::vector<uint16_t> uniform(640 * 8, 0x1234 & 0x7FFF), out(800 * 10, 0);
    // The weights add up to four quarters, so (3v + v) >> 2 must give v back. A carry from one
    // channel into the next would spoil the flat colour.
    k->scale555x125(uniform.data(), out.data(), 8, 800);
    for (uint16_t v : out) ASSERT_EQ(v, 0x1234 & 0x7FFF);

    // a green line in column 4k + 1: (3c) >> 2 in 5k + 1, (2c) >> 2 in 5k + 2, 0 elsewhere
    auto line = ColumnFrame(4, 9, 63 << 5);
    // Column 9 is 4 * 2 + 1, so its group fills output columns 10 to 14. With c = 63, column 11
    // gets 189 >> 2 = 47 and column 12 gets 126 >> 2 = 31. The 0xFFFF fill tells a skipped pixel
    // from one written as 0.
    std::vector<uint16_t> scaled(800 * 5, 0xFFFF);
    k->scale565x125(line.data(), scaled.data(), 4, 800);
    for (int y = 0; y < 5; ++y)
      for (int x = 10; x < 15; ++x) {
        uint16_t expected = x == 11 ? (47 << 5) : x == 12 ? (31 << 5) : 0;
        EXPECT_EQ(scaled[y * 800 + x], expected) << x << "," << y;
      }

    std::vector<uint32_t> line32(640 * 4, 0);
    for (int y = 0; y < 4; ++y) line32[y * 640 + 1] = 200;
    std::vector<uint32_t> scaled32(800 * 5, 0xFFFFFFFF);
    k->scale32x125(line32.data(), scaled32.data(), 4, 800);
    EXPECT_EQ(scaled32[1], 150u);
    EXPECT_EQ(scaled32[2], 100u);
    EXPECT_EQ(scaled32[3], 0u);
    EXPECT_EQ(scaled32[2 * 800 + 1], 150u);  // an interpolated row of an interpolated column
  }
}

TEST(FrameScalers, GivenRowsFormsHandleWholeGroupsOnly) {
  // 483 rows: 120 groups of four read, 600 rows written, the row after them untouched
  std::vector<uint16_t> source(640 * 483, 0x0421);
  std::vector<uint16_t> out(800 * 601, 0xFFFF);
  Scale555x125(source.data(), out.data(), 483, 800);
  // These two checks bracket the end of the output: the last pixel of row 599 is written and the
  // first of row 600 still holds the fill.
  EXPECT_EQ(out[599 * 800 + 799], 0x0421);
  EXPECT_EQ(out[600 * 800], 0xFFFF);
  // frame forms take 480 rows: 768 rows at 8/5
  std::vector<uint16_t> frame(640 * 480, 0x0842), big(1024 * 769, 0xFFFF);
  // This form is given no row count, so the caller must supply the full 480 source rows and room
  // for 480 / 5 * 8 = 768 output rows.
  PlayerScale565x160Frame(frame.data(), big.data(), 1024);
  EXPECT_EQ(big[767 * 1024 + 1023], 0x0842);
  EXPECT_EQ(big[768 * 1024], 0xFFFF);
}

TEST(FrameScalers, EightFifthsWeights) {
  // one row group of the ramp 0, 40, 80, 120, 160 in the blue byte (and 0, 4, .. 16 in 5 bits)
  std::vector<uint32_t> ramp32(640 * 5, 0);
  std::vector<uint16_t> ramp16(640 * 5, 0);
  for (int y = 0; y < 5; ++y)
    for (int i = 0; i < 5; ++i) {
      ramp32[y * 640 + i] = 40u * i | 0xAB000000u;  // fourth byte kept only where copied
      ramp16[y * 640 + i] = static_cast<uint16_t>(4 * i);
    }
  for (const FrameKernels* k : AllForms()) {
    std::vector<uint32_t> o32(1024 * 8, 0);
    k->scale32x160(ramp32.data(), o32.data(), 5, 1024);
    // Columns 0, 2, 5 and 7 copy source columns 0, 1, 3 and 4, fourth byte included. The mixed
    // ones lose that byte: 15 lies 3/8 of the way from 0 to 40, 70 lies 3/4 from 40 to 80, 85 lies
    // 1/8 from 80 to 120 and 145 lies 5/8 from 120 to 160.
    const uint32_t e32[8] = {0xAB000000, 15, 0xAB000028, 70, 85, 0xAB000078, 145, 0xAB0000A0};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(o32[x], e32[x]) << x;
    std::vector<uint16_t> o16(1024 * 8, 0);
    k->scale565x160(ramp16.data(), o16.data(), 5, 1024);
    // The same fractions of the smaller ramp give 1.5, 7, 8.5 and 14.5 in the mixed columns. They
    // are cut, not rounded, to 1, 7, 8 and 14.
    const uint16_t e16[8] = {0, 1, 4, 7, 8, 12, 14, 16};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(o16[3 * 1024 + x], e16[x]) << x;  // every row alike
  }
}

TEST(FrameScalers, TwentyFourBitSourcesGoThroughTheReducedForm) {
  auto src24 = Random<uint8_t>(1920 * 8, 11);
  std::vector<uint16_t> reduced(640 * 8);
  std::vector<uint32_t> spread(640 * 8);
  for (int i = 0; i < 640 * 8; ++i) {
    const uint8_t* p = &src24[3 * i];
    // Blue is the first byte and red the last. Reducing before scaling matters: blue 15 and 7 at
    // weights 3 and 1 reduce to 1 and 0 and mix to 3 >> 2 = 0, while scaling first gives 52 >> 2 =
    // 13, which reduces to 1.
    reduced[i] = static_cast<uint16_t>((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | p[0] >> 3);
    spread[i] = p[0] | p[1] << 8 | p[2] << 16;
  }
  std::vector<uint16_t> a(800 * 10), b(800 * 10);
  Scale24To565x125(src24.data(), a.data(), 8, 800);
  Scale565x125(reduced.data(), b.data(), 8, 800);
  EXPECT_EQ(a, b);
  std::vector<uint32_t> c(800 * 10), d(800 * 10);
  Scale24To32x125(src24.data(), c.data(), 8, 800);
  Scale32x125(spread.data(), d.data(), 8, 800);
  EXPECT_EQ(c, d);
}

TEST(FrameBlenders, GlobalFactor) {
  for (const FrameKernels* k : AllForms()) {
    std::vector<uint32_t> source(8, 0xFF80FF40), base(8, 0x00204000);
    auto d = base;
    k->blendRows32(source.data(), d.data(), 0, 8, 1, 8);
    EXPECT_EQ(d, base);
    k->blendRows32(source.data(), d.data(), 256, 8, 1, 8);
    EXPECT_EQ(d, source);
    std::vector<uint32_t> white(8, 0xFFFFFFFF), black(8, 0);
    // A factor of 255 is not a full copy: 255 * 255 >> 8 = 254, or 0xFE, in each of the four
    // bytes. The exact copy above takes 256.
    k->blendRows32(white.data(), black.data(), 255, 8, 1, 8);
    EXPECT_EQ(black[7], 0xFEFEFEFEu);

    // two pixels a step: an odd width leaves the last pixel, and rows step by the pitch
    std::vector<uint32_t> odd(2 * 4, 0), src(3 * 2, 0xFFFFFFFF);
    // With three pixels to a row one pair is mixed, and index 2 keeps its 0 although it lies
    // inside the width.
    k->blendRows32(src.data(), odd.data(), 256, 3, 2, 4);
    EXPECT_EQ(odd, (std::vector<uint32_t>{~0u, ~0u, 0, ~0u, ~0u, 0, 0, 0}));

    std::vector<uint16_t> s16(8), d16(8);
    std::mt19937 rng(5);
    // Green is mixed with five bits, even at 256. A 565 blend at full factor thus drops green's
    // low bit, whereas blendRows32 returns the source exactly.
    for (int f : {17, 128, 200, 256}) {
      for (int i = 0; i < 8; ++i) {
        s16[i] = static_cast<uint16_t>(rng());
        d16[i] = static_cast<uint16_t>(rng());
      }
      k->blendRows565(s16.data(), d16.data(), f, 8, 1, 8);
      for (uint16_t v : d16) EXPECT_EQ(v & 0x20, 0) << f;  // the lowest green bit stays 0
    }
    // 5-bit channels mix as (d * (256 - f) + s * f) >> 8
    std::vector<uint16_t> red(2, 31 << 10), blue(2, 31);
    // Red becomes 31 * 128 >> 8 = 15 from the source, and blue the same from the destination.
    k->blendRows555(red.data(), blue.data(), 128, 2, 1, 2);
    EXPECT_EQ(blue[0], (15 << 10) | 15);
  }
}

TEST(FrameBlenders, SourceAlpha) {
  for (const FrameKernels* k : AllForms()) {
    // The fourth byte of the result comes from the source alone. Mixed like a colour, it would be
    // (255 * 128 + 128 * 128) >> 8 = 191 in the first pixel, not 0x40.
    std::vector<uint32_t> s = {0x80FF0000, 0x00FFFFFF}, d = {0xFF0000FF, 0x77123456};
    k->blendAlpha32(s.data(), d.data(), 2, 1, 2);
    // a = 0x80: red 255 * 128 >> 8, blue 255 * 128 >> 8, fourth byte 0x80 * 0x80 >> 8
    EXPECT_EQ(d[0], 0x407F007Fu);
    EXPECT_EQ(d[1], 0x00123456u);  // alpha 0 keeps the colour, the fourth byte is cleared
    std::vector<uint16_t> d16 = {0x001F, 0xFFFF};
    std::vector<uint32_t> s2 = {0xFFFF0000, 0x00000000};
    k->blendAlpha32To565(s2.data(), d16.data(), 2, 1, 2);
    // a = 255: red (255 * 255) >> 8 = 254 -> 31; blue (248 * 1) >> 8 = 0
    EXPECT_EQ(d16[0], 0xF800);
    EXPECT_EQ(d16[1], 0xFFDF);  // a = 0: every channel cut to 5 bits, green's low bit 0
  }
}

// Black shows which dither offsets outlast the cut to fewer bits. An offset of 7 gives 7 >> 3 = 0
// in a 5-bit channel but 7 >> 2 = 1 in the 6-bit green of 565, so just that format has a lit
// pixel.
TEST(FrameBlenders, OrderedDither) {
  for (const FrameKernels* k : AllForms()) {
    std::vector<uint32_t> black(4 * 4, 0), white(4 * 4, 0x00FFFFFF);
    std::vector<uint16_t> out(4 * 4, 0x1234);
    k->dither32To555(black.data(), out.data(), 4, 4, 4);
    for (uint16_t v : out) EXPECT_EQ(v, 0);
    k->dither32To565(black.data(), out.data(), 4, 4, 4);
    // row index = rows still to do: 0 for the first row of four (4 % 4), then 3, 2, 1
    // green dither 7 only at row index 3, column 2: the second row
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(out[y * 4 + x], (y == 1 && x == 2) ? 1 << 5 : 0) << x << "," << y;
    // White has to stay white: 255 plus an offset must stop at 255, or the channel would wrap
    // round to a dark value.
    k->dither32To565(white.data(), out.data(), 4, 4, 4);
    for (uint16_t v : out) EXPECT_EQ(v, 0xFFFF);
    k->dither32To555(white.data(), out.data(), 4, 4, 4);
    for (uint16_t v : out) EXPECT_EQ(v, 0x7FFF);
  }
}

TEST(BlitRectClipped, ClipsToTheSourceAndTheClipArea) {
  // The values 1000 to 1079 differ from each other and from the 0 fill, so a written pixel tells
  // where it came from. They fit 16 bits, so one expected value serves both depths.
  std::vector<uint32_t> source(10 * 8);
  for (int i = 0; i < 80; ++i) source[i] = 1000 + static_cast<uint32_t>(i);
  // What is cut off at the left or top moves the written corner and the source corner together. In
  // "negative source corner", x = -2 and y = -1 shift the target from (4, 4) to (6, 5) and shrink
  // 5 by 4 to 3 by 3. Rejected cases use an empty 0 to 0 area, which demands an unchanged
  // destination.
  struct Case {
    const char* name;
    int x, y, w, h, X, Y;
    int writtenLeft, writtenTop, writtenRight, writtenBottom;  // exclusive right and bottom
    int sourceX, sourceY;  // source pixel copied to (writtenLeft, writtenTop)
  } cases[] = {
      {"inside", 2, 1, 3, 2, 5, 6, 5, 6, 8, 8, 2, 1},
      {"zero height", 2, 1, 3, 0, 5, 6, 0, 0, 0, 0, 0, 0},
      {"zero width", 2, 1, 0, 3, 5, 6, 0, 0, 0, 0, 0, 0},
      {"negative height", 2, 3, 3, -2, 5, 6, 0, 0, 0, 0, 0, 0},
      {"negative width", 4, 1, -3, 2, 5, 6, 0, 0, 0, 0, 0, 0},
      {"left of the clip area", 0, 0, 3, 3, -10, 4, 0, 0, 0, 0, 0, 0},
      {"negative source corner", -2, -1, 5, 4, 4, 4, 6, 5, 9, 8, 0, 0},
      {"past the source", 7, 6, 9, 9, 1, 1, 2, 2, 4, 3, 8, 7},
      {"cut by the clip area", 0, 0, 10, 8, 16, 14, 16, 14, 18, 16, 0, 0},
      {"starting before the clip area", 0, 0, 4, 4, 0, 1, 2, 2, 4, 5, 2, 1},
  };
  for (const Case& c : cases) {
    BlitRectParams p;
    p.sourcePixels = source.data();
    p.sourceWidth = 10;
    p.sourceHeight = 8;
    p.destinationPitch = 20;
    p.x = c.x;
    p.y = c.y;
    p.w = c.w;
    p.h = c.h;
    // Both limits can act in one case. In "past the source" the clip corner moves the target from
    // (1, 1) to (2, 2), so copying starts at source (8, 7), where two columns and one row are
    // left.
    p.clipLeft = 2;
    p.clipTop = 2;
    p.clipRight = 18;
    p.clipBottom = 16;
    std::vector<uint32_t> d32(20 * 18, 0);
    std::vector<uint16_t> d16(20 * 18, 0);
    BlitRectClipped32(p, c.X, c.Y, d32.data());
    std::vector<uint16_t> source16(source.begin(), source.end());
    // The field accepts a pointer to either pixel size, so it must be repointed before the 16-bit
    // call. The sizes and the pitch count pixels and stay as they are.
    p.sourcePixels = source16.data();
    BlitRectClipped16(p, c.X, c.Y, d16.data());
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 20; ++x) {
        bool inside =
            x >= c.writtenLeft && x < c.writtenRight && y >= c.writtenTop && y < c.writtenBottom;
        uint32_t expected =
            inside ? source[(c.sourceY + y - c.writtenTop) * 10 + c.sourceX + x - c.writtenLeft]
                   : 0;
        ASSERT_EQ(d32[y * 20 + x], expected) << c.name << " " << x << "," << y;
        ASSERT_EQ(d16[y * 20 + x], expected & 0xFFFF) << c.name << " " << x << "," << y;
      }
  }
}

TEST(RleOverlay, RunsCrossRowEndsAndStopAtTheirEnd) {
  // 4 x 3 pixels in a pitch of 6: a copied run of 6 from pixel 2 covers the end of row 0 and row 1
  const uint8_t runs[] = {1, 0, 5, 31, 0, 16, 200, 31};  // the last run is cut at the last pixel
  // The pairs above mean 2 pixels at alpha 0, 6 at 31, 1 at 16 and 201 at 31. Nine pixels are used
  // up before the last run, so it stops after three.
  std::vector<uint32_t> overlay(12);
  // The top byte holds the pixel's own index. For pixel 8 it mixes with 0x10 at half weight to (16
  // * 128 + 8 * 128) >> 8 = 12.
  for (int i = 0; i < 12; ++i) overlay[i] = 0x01000000u * static_cast<uint32_t>(i) | 0xFFFFFF;
  for (const FrameKernels* k : AllForms()) {
    // The overlay is packed while the destination skips two pixels a row, so overlay pixel i lands
    // at i / 4 * 6 + i % 4: pixel 7 at 9, pixel 8 at 12. The extra element catches a write past
    // the last row.
    std::vector<uint32_t> d(6 * 3 + 1, 0x10101010);
    k->drawRleOverlay32(overlay.data(), d.data(), runs, sizeof runs, 4, 3, 6);
    EXPECT_EQ(d[0], 0x10101010u);  // alpha 0
    EXPECT_EQ(d[2], overlay[2]);
    EXPECT_EQ(d[3], overlay[3]);
    EXPECT_EQ(d[4], 0x10101010u);  // the row gap
    EXPECT_EQ(d[6], overlay[4]);
    EXPECT_EQ(d[9], overlay[7]);
    // alpha 16: (d * 128 + s * 128) >> 8 for each byte of pixel 8
    EXPECT_EQ(d[12], ((0x10u + 8) >> 1 << 24 | 0x87u << 16 | 0x87u << 8 | 0x87u) + 0);
    EXPECT_EQ(d[13], overlay[9]);
    EXPECT_EQ(d[15], overlay[11]);
    EXPECT_EQ(d[18], 0x10101010u);  // nothing past the last pixel
    // a run list shorter than the pixels stops where it ends
    std::vector<uint32_t> e(6 * 3, 7);
    // The length counts bytes, not pairs: 4 bytes are two runs, or 2 + 6 = 8 pixels, so pixel 8 at
    // index 12 keeps its 7.
    k->drawRleOverlay32(overlay.data(), e.data(), runs, 4, 4, 3, 6);
    EXPECT_EQ(e[9], overlay[7]);
    EXPECT_EQ(e[12], 7u);
  }
}

TEST(RleOverlay, SixteenBitsGoesThroughTheTables) {
  static OverlayTables tables;
  for (int a = 0; a < 32; ++a)
    for (int b = 0; b < 256; ++b) {
      tables.high[a][b] = static_cast<uint32_t>(b) << 8 >> 1 & 0xFF00;  // arbitrary, recognisable
      tables.low[a][b] = static_cast<uint32_t>(a);
    }
  const uint16_t overlay[4] = {0x1000, 0x2000, 0x3000, 0x4000};
  uint16_t d[4] = {0x8000, 0x8000, 0x8000, 0x8000};
  const uint8_t runs[] = {0, 0, 0, 31, 1, 5};
  // Alpha 0 and 31 bypass the tables, giving the old pixel and the overlay pixel. At alpha 5 the
  // overlay pixel is added to high[5][0x80] = 0x4000 and low[5][0] = 5, looked up by the
  // destination's high and low byte.
  DrawRleOverlay16(overlay, d, runs, sizeof runs, 4, 1, 4, tables);
  EXPECT_EQ(d[0], 0x8000);
  EXPECT_EQ(d[1], 0x2000);
  EXPECT_EQ(d[2], 0x3000 + 0x4000 + 5);
  EXPECT_EQ(d[3], 0x4000 + 0x4000 + 5);
}

}  // namespace
