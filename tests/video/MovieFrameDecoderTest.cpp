#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "VideoFixtures.h"
#include "authoring/IxEncoder.h"
#include "authoring/IxWriter.h"
#include "platform/CpuInfo.h"
#include "support/LogCapture.h"
#include "video/MovieFrameDecoder.h"

using namespace Vorngen;
using authoring::IxStreamWriter;
using videotest::Decode;

namespace {

// Source offset of destination pixel (x, y) of a W x H piece under orientation t.
std::pair<int, int> Oriented(int t, int w, int h, int x, int y) {
  switch (t) {
    case 0:
      return {x, y};
    case 1:
      return {w - 1 - x, y};
    case 2:
      return {x, h - 1 - y};
    case 3:
      return {w - 1 - x, h - 1 - y};
    case 4:
      return {h - 1 - y, w - 1 - x};
    case 5:
      return {y, w - 1 - x};
    case 6:
      return {h - 1 - y, x};
    default:
      return {y, x};
  }
}

uint16_t LargeWord(int f, int x, int y) { return static_cast<uint16_t>(f << 15 | x << 7 | y); }
uint16_t SmallWord(int f, int t, int v) { return static_cast<uint16_t>(f << 15 | t << 12 | v); }

// A delta frame of width x height whose blocks are same-position copies except where `block`
// writes something else (it returns false to leave the block to the default).
template <typename Fn>
std::vector<uint8_t> DeltaFrame(int width, int height, Fn block, int quality = 75) {
  IxStreamWriter w;
  for (int by = 0; by < height; by += 8)
    for (int bx = 0; bx < width; bx += 8)
      if (!block(w, bx, by)) w.Bits(0b110, 3);
  return w.Finish(quality);
}

TEST(MovieFrameDecoderSetup, SizesAndPitch) {
  struct Case {
    int width, height;
    bool ok;
  } cases[] = {{640, 480, true}, {1024, 8, true}, {8, 2048, true}, {1032, 8, false},
               {12, 8, false},   {8, 12, false},  {0, 8, false},   {8, 0, false},
               {-8, 8, false},   {8, 2056, false}};
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    MovieFrameDecoder d;
    EXPECT_EQ(d.IxInit16(c.height, c.width), c.ok) << c.width << "x" << c.height;
    EXPECT_EQ(log.Contains("taille"), !c.ok);
  }
  MovieFrameDecoder d;
  ASSERT_TRUE(d.IxInit32(480, 640));
  EXPECT_EQ(d.Pitch(), 2560);
  ASSERT_TRUE(d.IxInit15(480, 640));
  EXPECT_EQ(d.Pitch(), 1280);
  ASSERT_TRUE(d.IxInit16(480, 640));
  EXPECT_EQ(d.Pitch(), 1280);
  EXPECT_EQ(d.Depth(), 16);
}

TEST(MovieFrameDecoderTables, SpiralNearAndFar) {
  const std::pair<int, int> spiral[16] = {{1, 0},  {0, 0},  {0, 1},  {1, 1},   {2, 1},  {2, 0},
                                          {2, -1}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1},
                                          {-1, 2}, {0, 2},  {1, 2},  {2, 2}};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(MovieFrameDecoder::SpiralEntry(i).dx, spiral[i].first) << i;
    EXPECT_EQ(MovieFrameDecoder::SpiralEntry(i).dy, spiral[i].second) << i;
  }
  EXPECT_EQ(MovieFrameDecoder::SpiralEntry(4095).dx, 32);
  EXPECT_EQ(MovieFrameDecoder::SpiralEntry(4095).dy, 32);
  // every displacement of -31..32 once
  std::vector<int> seen(64 * 64, 0);
  for (int i = 0; i < 4096; ++i) {
    auto m = MovieFrameDecoder::SpiralEntry(i);
    ASSERT_TRUE(m.dx >= -31 && m.dx <= 32 && m.dy >= -31 && m.dy <= 32);
    ++seen[(m.dy + 31) * 64 + m.dx + 31];
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 4096);
  EXPECT_EQ(MovieFrameDecoder::NearEntry(2015).dx, 0);
  EXPECT_EQ(MovieFrameDecoder::NearEntry(2015).dy, 0);
  EXPECT_EQ(MovieFrameDecoder::FarEntry(831).dx, 0);
  EXPECT_EQ(MovieFrameDecoder::FarEntry(831).dy, 0);
  EXPECT_EQ(MovieFrameDecoder::NearEntry(0).dx, 31);
  EXPECT_EQ(MovieFrameDecoder::NearEntry(4095).dy, -32);
  EXPECT_EQ(MovieFrameDecoder::FarEntry(127).dx, -64);
  EXPECT_EQ(MovieFrameDecoder::FarEntry(4095).dy, -25);
}

TEST(MovieFrameDecoderDct, FlatBlocksAtEveryDepth) {
  struct Case {
    const char* name;
    int quality, y, cb, cr;
    uint32_t at32, at16, at15;
  } cases[] = {
      {"grey", 75, 0, 0, 0, 0x00808080, 0x8410, 0x4210},
      {"white", 50, 127, 0, 0, 0x00FFFFFF, 0xFFDF, 0x7FDF},  // green never takes its top value
      {"Y 4 at quality 50: L = 136", 50, 4, 0, 0, 0x00888888, 0x8C51, 0x4631},
      // colour-difference indexes far outside -256..511 are clamped to the tables' ends
      {"Cr past the tables", 1, 0, 0, 127, 0x00FF0080, 0xF810, 0x7C10},
      {"Cr before the tables", 1, 0, 0, -128, 0x0000FF80, 0x07D0, 0x03D0},
      {"Cb past the tables", 1, 0, 127, 0, 0x008000FF, 0x801F, 0x401F},
  };
  for (const Case& c : cases) {
    const auto payload = videotest::FlatKeyFrame(16, 8, c.quality, c.y, c.cb, c.cr);
    for (int depth : {32, 16, 15}) {
      const auto out = Decode(depth, 16, 8, payload, nullptr);
      ASSERT_TRUE(out.ok) << c.name;
      const uint32_t want = depth == 32 ? c.at32 : depth == 16 ? c.at16 : c.at15;
      for (int i = 0; i < 128; ++i)
        ASSERT_EQ(out.Pixel(depth, 16, i % 16, i / 16), want) << c.name << " depth " << depth;
    }
  }
}

TEST(MovieFrameDecoderDct, QuantisationTables) {
  const int luminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                             14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                             18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                             49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
  const int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                          12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                          35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                          58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
  auto chroma = [](int n) {
    const int row = n / 8, column = n % 8;
    const int first[4][4] = {
        {17, 18, 24, 47}, {18, 21, 26, 66}, {24, 26, 56, 99}, {47, 66, 99, 99}};
    return row < 4 && column < 4 ? first[row][column] : 99;
  };
  const double pi = std::acos(-1.0);
  auto c = [&](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * pi / 16); };
  struct Case {
    int quality;
    int (*e)(int base);
  } cases[] = {
      {1, [](int) { return 255; }},
      {25, [](int base) { return std::min(2 * base, 255); }},  // scale 200
      {50, [](int base) { return base; }},
      {100, [](int) { return 8; }},
      {0, [](int) { return 255; }},  // taken as 1
      {150, [](int) { return 8; }},  // taken as 100
  };
  for (const Case& k : cases) {
    int32_t tables[3][64];
    MovieFrameDecoder::IxSetQuality(k.quality, tables);
    for (int p = 0; p < 64; ++p) {
      const int n = zigzag[p];
      const int a = static_cast<int>(std::lround(16384 * c(n / 8) * c(n % 8)));
      EXPECT_EQ(tables[0][p], (k.e(luminance[n]) * a) >> 13) << k.quality << " at " << p;
      EXPECT_EQ(tables[1][p], (k.e(chroma(n)) * a) >> 13) << k.quality << " at " << p;
      EXPECT_EQ(tables[2][p], tables[1][p]);
    }
  }
  int32_t tables[3][64];
  MovieFrameDecoder::IxSetQuality(50, tables);
  EXPECT_EQ(tables[0][0], 32);
}

// Frame words beyond the range decode as their nearest quality; 0 (which divided by zero)
// decodes as 1.
TEST(MovieFrameDecoderDct, QualityOutOfRange) {
  auto frame = [](int32_t word) {
    IxStreamWriter w;
    int values[64] = {20, -7, 3, 0, 0, 1};
    w.Bits(0b011, 3);
    for (int c = 0; c < 3; ++c) w.Component(values);
    return w.Finish(word);
  };
  const auto reference = videotest::Noise<uint32_t>(64, 1);
  const auto key = [](int32_t word) {
    IxStreamWriter w;
    w.Bits(0b110, 3);
    int values[64] = {20, -7, 3, 0, 0, 1};
    for (int c = 0; c < 3; ++c) w.Component(values);
    return w.Finish(word);
  };
  const struct {
    std::vector<uint8_t> a, b;
    bool delta;
  } pairs[] = {
      {frame(0), frame(1), true},
      {frame(150), frame(100), true},
      {key(-150), key(-100), false},
      {key(INT32_MIN), key(-100), false},
  };
  for (const auto& p : pairs) {
    const auto a = Decode(32, 8, 8, p.a, reference.data());
    const auto b = Decode(32, 8, 8, p.b, reference.data());
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.bytes, b.bytes);
  }
  EXPECT_NE(Decode(32, 8, 8, frame(1), reference.data()).bytes,
            Decode(32, 8, 8, frame(60), reference.data()).bytes);
}

// The first pass runs along rows when the rows byte of the mask, as a signed number, is below
// the columns byte; the order shows in the rounding.
TEST(MovieFrameDecoderDct, InverseTransformDirection) {
  struct Case {
    const char* name;
    int lastRow, lastColumn;
    bool rowsFirst;
  } cases[] = {
      {"row 7 without column 7", 7, 3, true},
      {"rows 0-2, columns 0-5", 2, 5, true},
      {"rows 0-5, columns 0-2", 5, 2, false},
  };
  for (const Case& c : cases) {
    int32_t block[64] = {};
    uint16_t mask = 0;
    std::mt19937 rng(c.lastRow * 8 + c.lastColumn);
    for (int r = 0; r <= c.lastRow; ++r)
      for (int k = 0; k <= c.lastColumn; ++k) {
        block[r * 8 + k] = static_cast<int32_t>(rng() % 2001) - 1000;
        mask |= static_cast<uint16_t>(1 << (8 + r) | 1 << k);
      }
    // masks that force one order: lines past the last hold zeros either way
    int32_t rows[64], columns[64], got[64];
    std::copy(block, block + 64, rows);
    std::copy(block, block + 64, columns);
    std::copy(block, block + 64, got);
    MovieFrameDecoder::IxInverseDct(rows, 0xFF7F);
    MovieFrameDecoder::IxInverseDct(columns, 0x7FFF);
    MovieFrameDecoder::IxInverseDct(got, mask);
    ASSERT_FALSE(std::equal(rows, rows + 64, columns)) << c.name;
    EXPECT_TRUE(std::equal(got, got + 64, c.rowsFirst ? rows : columns)) << c.name;
  }
  int32_t dc[64] = {123};
  MovieFrameDecoder::IxInverseDct(dc, 0x0101);
  for (int32_t v : dc) EXPECT_EQ(v, 123);
}

// Feature words that reach each form of the inverse transform this processor can run.
std::vector<uint32_t> TransformForms() {
  std::vector<uint32_t> forms = {CpuFeatureFlags & ~kCpuAvx2};
  if (CpuFeatureFlags & kCpuAvx2) forms.push_back(CpuFeatureFlags);
  return forms;
}

uint64_t Fnv(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Key frames of transform-coded blocks decode to known pictures at every depth: random
// coefficients at every density (any mask, either transform order, values far outside the
// colour tables at quality 1) and a noisy picture through the encoder.
TEST(MovieFrameDecoderDct, KeyFramesDecodeToKnownPictures) {
  constexpr int kW = 64, kH = 32;
  auto randomBlocks = [](int quality, int density, uint32_t seed) {
    std::mt19937 rng(seed);
    IxStreamWriter w;
    for (int b = 0; b < kW / 8 * (kH / 8); ++b) {
      w.Bits(0b110, 3);
      for (int c = 0; c < 3; ++c) {
        int values[64] = {};
        for (int p = 0; p < 64; ++p)
          if (p == 0 || static_cast<int>(rng() % 64) < density)
            values[p] = static_cast<int>(rng() % 256) - 128;
        w.Component(values);
      }
    }
    return w.Finish(-quality);
  };
  auto noisy = [] {
    std::vector<uint32_t> picture = videotest::TestPicture(kW, kH, 3);
    std::mt19937 rng(7);
    for (uint32_t& p : picture) p ^= rng() & 0x3F3F3F;
    return authoring::EncodeIxFrame(picture.data(), kW, kH, nullptr, 75);
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> payload;
    uint64_t at32, at16, at15;
  } cases[] = {
      {"dense at quality 1", randomBlocks(1, 64, 1), 0x2766E087820EA028, 0xF021675A891068C3,
       0x2C398330BE583B41},
      {"dense at quality 100", randomBlocks(100, 64, 2), 0xD3018A24EFA3BF4B, 0x9E793AC004381A0B,
       0xCEE4A2E2B2386923},
      {"sparse at quality 50", randomBlocks(50, 6, 3), 0x662DA2B9705DBAD9, 0x0B4BF33C85DF4061,
       0xA62461B38622D7D7},
      {"half at quality 90", randomBlocks(90, 32, 4), 0x6FC9A753440ADD4D, 0xC142BBEB0D8D09A9,
       0xF2B9EC2A8E229314},
      {"noisy picture", noisy(), 0xD09B30552FD5DA06, 0xA8128BD45326BDC1, 0x3783E44E0AE98331},
  };
  const uint32_t detected = CpuFeatureFlags;
  for (const uint32_t features : TransformForms())
    for (const Case& c : cases)
      for (int depth : {32, 16, 15}) {
        CpuFeatureFlags = features;
        const auto out = Decode(depth, kW, kH, c.payload, nullptr);
        CpuFeatureFlags = detected;
        ASSERT_TRUE(out.ok) << c.name;
        const uint64_t want = depth == 32 ? c.at32 : depth == 16 ? c.at16 : c.at15;
        EXPECT_EQ(Fnv(out.bytes), want)
            << c.name << " depth " << depth << " features " << std::hex << features;
      }
}

// The transform of random blocks under random masks (masks that leave out written lines too)
// gives known values.
TEST(MovieFrameDecoderDct, InverseTransformOfRandomBlocks) {
  const uint32_t detected = CpuFeatureFlags;
  for (const uint32_t features : TransformForms()) {
    std::mt19937 rng(51);
    std::vector<uint8_t> bytes;
    CpuFeatureFlags = features;
    for (int n = 0; n < 2000; ++n) {
      int32_t block[64];
      for (int32_t& v : block) v = static_cast<int32_t>(rng() % 400001) - 200000;
      const uint16_t mask = static_cast<uint16_t>(rng());
      MovieFrameDecoder::IxInverseDct(block, n % 5 == 0   ? 0x0101
                                             : n % 7 == 0 ? mask & 0x01FF
                                                          : mask);
      for (int32_t v : block)
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
    }
    CpuFeatureFlags = detected;
    EXPECT_EQ(Fnv(bytes), 0xEA4456E3DFB9EFC6u) << "features " << std::hex << features;
  }
}

// Codes written in two ways that mean the same coefficients decode to the same picture, whether
// they are read near the end of the stream or with nibbles to spare after them (unread padding).
TEST(MovieFrameDecoderDct, CoefficientCodes) {
  auto frame = [](const std::vector<int>& y, bool padded = false) {
    IxStreamWriter w;
    w.Bits(0b110, 3);
    for (int n : y) w.Nibble(n);
    videotest::DcOnly(w, 9);  // Cb: a misplaced start shows in blue
    videotest::DcOnly(w, -5);
    for (int k = 0; padded && k < 16; ++k) w.Nibble(k);
    return w.Finish(-60);
  };
  auto decode = [](const std::vector<uint8_t>& payload) {
    return Decode(32, 8, 8, payload, nullptr);
  };
  // explicit value 10 at position 0: nibbles 0, 10
  const std::vector<int> start = {0, 10};
  auto with = [&](std::vector<int> codes) {
    std::vector<int> all = start;
    all.insert(all.end(), codes.begin(), codes.end());
    return all;
  };
  const struct {
    const char* name;
    std::vector<int> a, b;
  } same[] = {
      // code 8, A = 0, B = 0: one zero, then +1 and +1
      {"code 8", with({8, 0, 0, 0}), with({14, 15, 0, 1, 15, 0, 1, 0})},
      // code 8, A = 7: two zeros, then five small values from three nibbles (bits 3-2 of the last)
      {"code 8 odd", with({8, 7, 0x1, 0xB, 0x4, 0}),
       with({14, 14, 15, 0, 1, 15, 0, 2, 15, 0xF, 0xE, 15, 0xF, 0xF, 15, 0, 2, 0})},
      // code 9, A = 5, 15 and 8: two zeros, then -1 and -8
      {"code 9", with({9, 5, 15, 8, 0}), with({14, 14, 15, 0xF, 0xF, 15, 0xF, 0x8, 0})},
      {"code 10", with({10, 0xE, 0}), with({15, 0xF, 0xF, 15, 0xF, 0xE, 0})},
      {"codes 2 to 7", with({2, 3, 4, 5, 6, 7, 0}),
       with({14, 11, 0,  14, 11, 15, 14, 14, 11, 0,  14, 14, 11,
             15, 14, 14, 14, 11, 0,  14, 14, 14, 11, 15, 0})},
      {"codes 12 and 13", with({12, 7, 8, 13, 1, 2, 3, 0}),
       with({11, 7, 11, 8, 11, 1, 11, 2, 11, 3, 0})},
      {"code 1", with({1, 11, 4, 0}), with({14, 14, 14, 14, 14, 11, 4, 0})},
      // the 64th coefficient written by a value code ends the component without a code 0
      {"position 64", with({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 13, 1, 2, 3}),
       with({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 11, 1, 11, 2, 11, 3})},
  };
  for (const auto& c : same) {
    const auto a = decode(frame(c.a)), b = decode(frame(c.b));
    ASSERT_TRUE(a.ok && b.ok) << c.name;
    EXPECT_EQ(a.bytes, b.bytes) << c.name;
    EXPECT_NE(a.bytes, decode(frame(with({0}))).bytes) << c.name;
    for (const auto* codes : {&c.a, &c.b}) {
      const auto padded = decode(frame(*codes, true));
      ASSERT_TRUE(padded.ok) << c.name;
      EXPECT_EQ(padded.bytes, a.bytes) << c.name;
    }
  }
}

// Two codes in a row that may be read in one step (a run of zeros and any code after it; a +1
// or -1 and a run of zeros or of nibble values after it) decode as the same coefficients in
// codes that never pair up (code 9), wherever the stream's end falls after them: where the
// second code ends the component, and where the first does while the next component's first
// nibble (the high nibble of its explicit value) looks like a code that would pair with it.
TEST(MovieFrameDecoderDct, CodePairsDecodeAsTheirCodes) {
  auto frame = [](const std::vector<int>& y, int cbStart, int padding) {
    IxStreamWriter w;
    w.Bits(0b110, 3);
    for (int n : y) w.Nibble(n);
    int cb[64] = {static_cast<int8_t>(cbStart)};
    w.Component(cb);
    videotest::DcOnly(w, -5);
    for (int k = 0; k < padding; ++k) w.Nibble(k);
    return w.Finish(-60);
  };
  // `before`, `count` codes 1 (five zeros each), then `after`
  auto runOf = [](std::vector<int> before, int count, std::vector<int> after) {
    before.insert(before.end(), static_cast<size_t>(count), 1);
    before.insert(before.end(), after.begin(), after.end());
    return before;
  };
  // After the explicit value 10 at position 0 (nibbles 0, 10). Codes read in pairs pair up from
  // the first code of a step on: where a code is to be read alone or with a given neighbour,
  // the runs of zeros before it are of an even count of codes, after a value code.
  const struct {
    const char* name;
    std::vector<int> a, b;
  } same[] = {
      // a zero, 5 at 2; five zeros, 2 3 4 at 8 to 10; two zeros, 6 7 at 13 and 14
      {"runs of zeros, then values",
       {14, 11, 4, 1, 13, 1, 2, 3, 14, 14, 12, 5, 6, 0},
       {9, 0, 4, 14, 9, 14, 1, 2, 3, 9, 5, 5, 6, 0}},
      // +1 at 2; -1 at 5; +1 at 13, -7 at 14; -1 at 17, 2 3 at 18 and 19
      {"+1 and -1, then zeros or values",
       {2, 14, 3, 1, 4, 11, 9, 5, 12, 1, 2, 0},
       {9, 0, 0, 9, 4, 15, 14, 14, 14, 9, 13, 0, 9, 9, 6, 15, 1, 2, 0}},
      // 5 at 1, then zeros, +1 at 61, and 2 and 3 at 62 and 63: the component ends there
      {"a pair's second code ends the component", runOf({11, 4}, 11, {14, 14, 14, 2, 12, 1, 2}),
       runOf({11, 4}, 11, {14, 14, 14, 9, 2, 0, 1, 2})},
      // zeros, then +1 at 63
      {"a pair's second code ends the component, after zeros", runOf({}, 12, {14, 2}),
       runOf({}, 12, {9, 4, 0})},
      {"a code ends the component, read alone", runOf({11, 4}, 12, {2}),
       runOf({11, 4}, 11, {14, 14, 14, 14, 9, 4, 0})},
  };
  for (auto c : same) {
    for (auto* codes : {&c.a, &c.b}) codes->insert(codes->begin(), {0, 10});
    // high nibbles 1, 11, 12 and 14
    for (int cbStart : {0x1C, 0xB5, 0xC3, 0xE9}) {
      const auto expected = Decode(32, 8, 8, frame(c.b, cbStart, 0), nullptr);
      ASSERT_TRUE(expected.ok) << c.name;
      EXPECT_NE(expected.bytes, Decode(32, 8, 8, frame({0, 10, 0}, cbStart, 0), nullptr).bytes)
          << c.name;
      for (int padding = 0; padding <= 20; ++padding) {
        const auto got = Decode(32, 8, 8, frame(c.a, cbStart, padding), nullptr);
        ASSERT_TRUE(got.ok) << c.name << ", Cb " << cbStart << ", padding " << padding;
        EXPECT_EQ(got.bytes, expected.bytes)
            << c.name << ", Cb " << cbStart << ", padding " << padding;
      }
    }
  }
}

// Blocks of more than 512 nibbles, in a frame of more than 16384, are read straight from the
// stream: coded with explicit values only, they decode as the same values in short codes.
TEST(MovieFrameDecoderDct, LongBlocksReadStraightFromTheStream) {
  const int width = 64, height = 40;  // 40 blocks of 3 x (2 + 63 x 3) nibbles
  auto frame = [&](bool longCodes) {
    IxStreamWriter w;
    for (int b = 0; b < width / 8 * (height / 8); ++b) {
      w.Bits(0b110, 3);
      for (int c = 0; c < 3; ++c) {
        w.Nibble(0);
        w.Nibble(b % 8);
        for (int p = 1; p < 64; ++p) {
          const int v = (p + b + c) % 2 ? 1 : -2;  // never zero
          if (longCodes) {
            const uint8_t byte = static_cast<uint8_t>(static_cast<int8_t>(v));
            w.Nibble(15);
            w.Nibble(byte >> 4);
            w.Nibble(byte & 15);
          } else {
            w.Nibble(11);
            w.Nibble(v > 0 ? v - 1 : v + 16);
          }
        }
      }
    }
    return w.Finish(-90);
  };
  const auto longer = frame(true), shorter = frame(false);
  ASSERT_GT(longer[20] | longer[21] << 8, (16384 / 2) + 24);
  const auto a = Decode(32, width, height, longer, nullptr);
  const auto b = Decode(32, width, height, shorter, nullptr);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(a.bytes, b.bytes);
}

TEST(MovieFrameDecoderDct, CoefficientsPastTheBlockOrTheStreamFail) {
  // 13 codes 1 reach position 66, 12 and a code 14 position 62: values there or after a run
  // would land outside the block
  const struct {
    const char* name;
    std::vector<int> nibbles;
    const char* log;
  } cases[] = {
      {"value past 63", {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 11, 0}, "au-delà du 64e"},
      {"run of values past 63",
       {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 14, 13, 1, 2, 3},
       "au-delà du 64e"},
      {"stream ends inside a block", {0, 1, 11}, "coefficients épuisés"},
  };
  for (const auto& c : cases)
    for (int padding : {0, 16}) {
      if (padding && std::string(c.log) == "coefficients épuisés") continue;
      IxStreamWriter w;
      w.Bits(0b110, 3);
      for (int n : c.nibbles) w.Nibble(n);
      for (int k = 0; k < padding; ++k) w.Nibble(0);
      testsupport::LogCapture log;
      EXPECT_FALSE(Decode(32, 8, 8, w.Finish(-50), nullptr).ok) << c.name << " " << padding;
      EXPECT_TRUE(log.Contains(c.log)) << c.name << ": " << log.Text();
    }
}

TEST(MovieFrameDecoderCopies, MotionIndex1AndSamePositionCopyTheReference) {
  for (int depth : {32, 16}) {
    const int width = 32, height = 24;
    const auto reference = videotest::Noise<uint8_t>(size_t{width} * height * 4, depth);
    const auto motion = DeltaFrame(width, height, [](IxStreamWriter& w, int, int) {
      w.Bits(0b00, 2);
      w.MotionIndex(1);
      return true;
    });
    const auto same = DeltaFrame(width, height, [](IxStreamWriter&, int, int) { return false; });
    for (const auto* payload : {&motion, &same}) {
      const auto out = Decode(depth, width, height, *payload, reference.data());
      ASSERT_TRUE(out.ok);
      EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.end(), reference.begin()));
    }
  }
}

// Large copies from the reference at (bx + 128 - X, by + 64 - Y), every orientation.
TEST(MovieFrameDecoderCopies, OrientedCopiesFromTheReferenceAreExact) {
  const int width = 16, height = 16;
  const auto reference = videotest::Noise<uint32_t>(256, 3);
  for (int t = 0; t < 8; ++t) {
    const auto payload = DeltaFrame(width, height, [t](IxStreamWriter& w, int bx, int by) {
      if (bx != 8 || by != 8) return false;
      w.Bits(0b010, 3);
      w.Bits(static_cast<uint32_t>(t), 3);
      w.CopyWord(LargeWord(0, 136, 72));  // source (0, 0)
      return true;
    });
    const auto out = Decode(32, width, height, payload, reference.data());
    ASSERT_TRUE(out.ok);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        auto [ox, oy] = Oriented(t, 8, 8, x, y);
        ASSERT_EQ(out.Pixel(32, width, 8 + x, 8 + y), reference[oy * width + ox])
            << "orientation " << t << " at " << x << "," << y;
      }
  }
  // orientation 5 on a 4x8 half reads an 8-wide, 4-high region
  const auto payload = DeltaFrame(width, height, [](IxStreamWriter& w, int bx, int by) {
    if (bx != 8 || by != 8) return false;
    w.Bits(0b101, 3);
    w.Bits(0b01, 2);
    w.Bits(5, 3);
    w.CopyWord(LargeWord(0, 136, 72));
    w.Bits(0b11, 2);
    return true;
  });
  const auto out = Decode(32, width, height, payload, reference.data());
  ASSERT_TRUE(out.ok);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t want =
          x < 4 ? reference[(3 - x) * width + y] : reference[(8 + y) * 16 + 8 + x];
      ASSERT_EQ(out.Pixel(32, width, 8 + x, 8 + y), want) << x << "," << y;
    }
}

// Copies in key frames read the current frame: the block to the left through the large word
// (row by - Y for a block, by + 4 - Y for smaller pieces), and 2x2 cells through the far table.
TEST(MovieFrameDecoderCopies, KeyFrameCopiesFromTheCurrentFrameAreExact) {
  int values[3][64] = {{30, -12, 7, 5, 0, -3, 9, 2, 0, 0, 4}, {-6, 3, 0, 8}, {11, 0, -4, 0, 2}};
  auto dct = [&](IxStreamWriter& w) {
    w.Bits(0b110, 3);
    for (auto& v : values) w.Component(v);
  };
  for (int t = 0; t < 8; ++t) {
    IxStreamWriter w;
    dct(w);
    w.Bits(0b111, 3);
    w.Bits(static_cast<uint32_t>(t >> 1), 2);
    w.CopyWord(LargeWord(t & 1, 136, 0));
    // second row: quadrants copied from (0, 0) with Y = 12, then cells of the far table
    w.Bits(0b10, 2);
    for (int q = 0; q < 4; ++q) {
      w.Bits(0b00, 2);
      w.Bits(0, 2);
      w.CopyWord(LargeWord(0, 128, 12));
    }
    w.Bits(0b10, 2);
    for (int q = 0; q < 4; ++q) {
      w.Bits(0b11, 2);
      for (int j = 0; j < 4; ++j) w.CopyWord(SmallWord(1, t, 768 + 63 + 8));  // far (-8, 0)
    }
    const auto a = Decode(32, 16, 16, w.Finish(-80), nullptr, 0x00);
    const auto b = Decode(32, 16, 16, w.Finish(-80), nullptr, 0xFF);
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.bytes, b.bytes);
    auto at = [&](int x, int y) { return a.Pixel(32, 16, x, y); };
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        auto [ox, oy] = Oriented(t, 8, 8, x, y);
        ASSERT_EQ(at(8 + x, y), at(ox, oy)) << "block, orientation " << t;
        ASSERT_EQ(at(x, 8 + y), at(x % 4, y % 4)) << "quadrant " << x << "," << y;
        auto [cx, cy] = Oriented(t, 2, 2, x % 2, y % 2);
        ASSERT_EQ(at(8 + x, 8 + y), at(cx, 8 + cy)) << "cell, orientation " << t;
      }
  }
}

TEST(MovieFrameDecoderCopies, KeyFrameIgnoresTheReference) {
  const auto picture = videotest::TestPicture(32, 16);
  const auto payload = authoring::EncodeIxFrame(picture.data(), 32, 16, nullptr, 70);
  const auto noise = videotest::Noise<uint32_t>(32 * 16, 5);
  const auto a = Decode(32, 32, 16, payload, nullptr, 0x00);
  const auto b = Decode(32, 32, 16, payload, noise.data(), 0xFF);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(a.bytes, b.bytes);
}

// Only the start column wraps: 632 + 128 - 0 becomes 120, 0 + 128 - 255 becomes 513.
TEST(MovieFrameDecoderCopies, LargeCopyColumnWraps) {
  const int width = 640, height = 8;
  const auto reference = videotest::Noise<uint32_t>(width * height, 7);
  const auto payload = DeltaFrame(width, height, [](IxStreamWriter& w, int bx, int) {
    if (bx != 0 && bx != 632) return false;
    w.Bits(0b010000, 6);
    w.CopyWord(LargeWord(0, bx == 0 ? 255 : 0, 64));
    return true;
  });
  const auto out = Decode(32, width, height, payload, reference.data());
  ASSERT_TRUE(out.ok);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(out.Pixel(32, width, 632 + x, y), reference[y * width + 120 + x]);
      EXPECT_EQ(out.Pixel(32, width, x, y), reference[y * width + 513 + x]);
    }
}

// Motion indices pair up across blocks; every frame starts its stream afresh.
TEST(MovieFrameDecoderCopies, MotionIndicesPairAcrossBlocks) {
  const int width = 24, height = 8;
  const auto reference = videotest::Noise<uint32_t>(width * height, 9);
  const int used[3] = {0, 10, 1};  // (1, 0), (-1, 0), (0, 0)
  auto payload = DeltaFrame(width, height, [&](IxStreamWriter& w, int bx, int) {
    w.Bits(0b00, 2);
    w.MotionIndex(used[bx / 8]);
    return true;
  });
  MovieFrameDecoder d;
  ASSERT_TRUE(d.IxInit32(height, width));
  std::vector<uint32_t> out(width * height);
  for (int pass = 0; pass < 2; ++pass) {
    std::fill(out.begin(), out.end(), 0);
    ASSERT_TRUE(d.IxDecodeFrame(payload.data(), payload.size(), reference.data(), out.data()));
    for (int b = 0; b < 3; ++b) {
      const auto m = MovieFrameDecoder::SpiralEntry(used[b]);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          ASSERT_EQ(out[y * width + b * 8 + x], reference[(y + m.dy) * width + b * 8 + x + m.dx])
              << "pass " << pass << " block " << b;
    }
  }
  // three indices take two triples: 6 bytes of motion stream
  EXPECT_EQ(payload[16] - payload[12], 6);
}

// A quadrant split into 2x4 strips whose first strip is split decodes cells 4q and 4q + 2
// (the strip's column) before the second strip; a 4x2 strip's cells are 4q + 2k and 4q + 2k + 1.
TEST(MovieFrameDecoderCopies, SplitsDecodeTheirChildrenInOrder) {
  const int width = 16, height = 16;
  const auto reference = videotest::Noise<uint32_t>(256, 11);
  // leaves in stream order: region (x, y, w, h) and the spiral entry of its motion copy
  struct Leaf {
    int x, y, w, h, index;
  } leaves[] = {{0, 0, 2, 2, 0}, {0, 2, 2, 2, 2},  {2, 0, 2, 4, 3},
                {4, 0, 2, 2, 4}, {6, 0, 2, 2, 13}, {4, 2, 4, 2, 14}};
  const auto payload = DeltaFrame(width, height, [&](IxStreamWriter& w, int bx, int by) {
    if (bx || by) return false;
    auto motion = [&](int leaf) {
      w.Bits(0b0, 1);
      w.MotionIndex(leaves[leaf].index);
    };
    w.Bits(0b1110, 4);  // quadrants
    w.Bits(0b110, 3);   // quadrant 0: strips 2x4
    w.Bits(0b111, 3);   // strip 0: cells 0 and 2
    motion(0);
    motion(1);
    motion(2);         // strip 1
    w.Bits(0b101, 3);  // quadrant 1: strips 4x2
    w.Bits(0b111, 3);  // strip 2: cells 4 and 5
    motion(3);
    motion(4);
    motion(5);                                     // strip 3
    for (int q = 2; q < 4; ++q) w.Bits(0b100, 3);  // same position
    return true;
  });
  const auto out = Decode(32, width, height, payload, reference.data());
  ASSERT_TRUE(out.ok);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      MovieFrameDecoder::Displacement m{0, 0};
      for (const Leaf& l : leaves)
        if (x >= l.x && x < l.x + l.w && y >= l.y && y < l.y + l.h)
          m = MovieFrameDecoder::SpiralEntry(l.index);
      ASSERT_EQ(out.Pixel(32, width, x, y), reference[(y + m.dy) * width + x + m.dx])
          << x << "," << y;
    }
}

TEST(MovieFrameDecoderFailures, DamagedFramesFailWithoutOverrun) {
  const auto reference = videotest::Noise<uint32_t>(256, 13);
  auto one = [](auto block) { return DeltaFrame(16, 16, block); };
  const struct {
    const char* name;
    std::vector<uint8_t> payload;
    bool withReference;
    const char* log;
  } cases[] = {
      {"undefined code 1111", one([](IxStreamWriter& w, int bx, int by) {
         if (bx || by) return false;
         w.Bits(0b1111, 4);
         return true;
       }),
       true, "1111"},
      {"motion copy above the frame", one([](IxStreamWriter& w, int bx, int by) {
         if (bx || by) return false;
         w.Bits(0b00, 2);
         w.MotionIndex(8);  // (0, -1)
         return true;
       }),
       true, "hors de l'image"},
      {"large copy below the frame", one([](IxStreamWriter& w, int, int by) {
         if (by != 8) return false;
         w.Bits(0b010000, 6);
         w.CopyWord(LargeWord(0, 128, 0));  // row 8 + 64
         return true;
       }),
       true, "hors de l'image"},
      {"large copy from the current frame above it", one([](IxStreamWriter& w, int, int) {
         w.Bits(0b010000, 6);
         w.CopyWord(LargeWord(1, 128, 127));
         return true;
       }),
       true, "hors de l'image"},
      {"region past the end of the row", one([](IxStreamWriter& w, int bx, int by) {
         if (bx != 8 || by) return false;
         w.Bits(0b00, 2);
         w.MotionIndex(0);  // (1, 0): columns 9 to 16
         return true;
       }),
       true, "hors de l'image"},
      {"copy words run out", one([](IxStreamWriter& w, int bx, int by) {
         if (bx || by) return false;
         w.Bits(0b010000, 6);
         return true;
       }),
       true, "mots de copie"},
      {"mode bits run out", IxStreamWriter().Finish(50), true, "bits de mode"},
      {"motion indices run out", one([](IxStreamWriter& w, int, int) {
         w.Bits(0b00, 2);
         return true;
       }),
       true, "indices de mouvement"},
      {"delta frame without a reference", one([](IxStreamWriter&, int, int) { return false; }),
       false, "sans image de référence"},
  };
  for (const auto& c : cases) {
    testsupport::LogCapture log;
    EXPECT_FALSE(Decode(32, 16, 16, c.payload, c.withReference ? reference.data() : nullptr).ok)
        << c.name;
    EXPECT_TRUE(log.Contains(c.log)) << c.name << ": " << log.Text();
  }
}

// A frame cut anywhere is refused (the streams are bounded by the payload's length).
TEST(MovieFrameDecoderFailures, TruncatedPayloadsFail) {
  const auto picture = videotest::TestPicture(16, 16);
  const auto previous = videotest::TestPicture(16, 16, 1);
  for (const uint32_t* reference : {static_cast<const uint32_t*>(nullptr), previous.data()}) {
    const auto payload = authoring::EncodeIxFrame(picture.data(), 16, 16, reference, 60);
    ASSERT_TRUE(Decode(16, 16, 16, payload, reference).ok);
    for (size_t keep = 0; keep < payload.size(); ++keep) {
      std::vector<uint8_t> cut(payload.begin(), payload.begin() + static_cast<long>(keep));
      testsupport::LogCapture log;
      EXPECT_FALSE(Decode(16, 16, 16, cut, reference).ok) << keep;
    }
  }
  testsupport::LogCapture log;
  MovieFrameDecoder unset;
  uint8_t out[64];
  const auto payload = videotest::FlatKeyFrame(8, 8, 50, 0, 0, 0);
  EXPECT_FALSE(unset.IxDecodeFrame(payload.data(), payload.size(), nullptr, out));
  EXPECT_TRUE(log.Contains("sans préparation"));
}

// Each decoder keeps its own set-up and per-frame state.
TEST(MovieFrameDecoderState, DecodersAreIndependent) {
  const auto small = videotest::FlatKeyFrame(8, 8, 50, 127, 0, 0);
  const auto large = videotest::FlatKeyFrame(16, 16, 75, 0, 0, 0);
  MovieFrameDecoder a, b;
  ASSERT_TRUE(a.IxInit32(16, 16));
  ASSERT_TRUE(b.IxInit15(8, 8));
  std::vector<uint32_t> outA(256, 0);
  std::vector<uint16_t> outB(64, 0);
  ASSERT_TRUE(b.IxDecodeFrame(small.data(), small.size(), nullptr, outB.data()));
  ASSERT_TRUE(a.IxDecodeFrame(large.data(), large.size(), nullptr, outA.data()));
  for (uint32_t p : outA) ASSERT_EQ(p, 0x00808080u);
  for (uint16_t p : outB) ASSERT_EQ(p, 0x7FDF);
}

}  // namespace
