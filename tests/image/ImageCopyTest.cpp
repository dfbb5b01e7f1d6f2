/*
 * Checks image copies between pixel formats: direct, with a key, through a palette and from float
 * depth. Small helpers push one raw value through a 1x1 copy onto a marker, so a test sees either
 * the converted pixel or, for a pair without a conversion, the marker still in place. Larger
 * images cover partial overlap, pitch and the vector rows, which must match the plain rows byte
 * for byte. Those runs force the global CpuFeatureFlags and restore it after each copy. The last
 * test records lock calls to see that a caller's own lock is respected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "ImageFixtures.h"
#include "image/ImageCopy.h"
#include "platform/CpuInfo.h"

using namespace Vorngen;
using imagetest::Fill;
using imagetest::GetPixel;
using imagetest::RecordingImage;
using imagetest::SetPixel;

namespace {

// Narrower formats hold just the low bytes of this value, so compare an untouched pixel with
// Marker() and not with the constant itself.
constexpr uint32_t kUntouched = 0xA5A5A5A5;

// Converts one pixel through a 1x1 copy; the destination starts as a marker value.
uint32_t CopyOne(int to, int from, uint32_t value, bool keyed = false, uint32_t key = 0) {
  // Values go in and come out as raw pixel bits, without colour conversion, so the copy under test
  // is the one step that can change them.
  CMipImage source(1, 1, CPixelFormat(from)), destination(1, 1, CPixelFormat(to));
  SetPixel(source, 0, 0, value);
  SetPixel(destination, 0, 0, kUntouched);
  if (keyed)
    CopyImageKeyed(destination, source, key);
  else
    CopyImage(destination, source);
  return GetPixel(destination, 0, 0);
}

// Gives the marker as it reads back from the format: 0xA5A5 for two bytes, 0xA5A5A5 for three.
// Four bytes are handled apart because shifting a 32-bit 1 by 32 is undefined.
uint32_t Marker(int format) {
  uint32_t bytes = CPixelFormat(format).BytesPerPixel();
  return bytes >= 4 ? kUntouched : kUntouched & ((1u << (8 * bytes)) - 1);
}

// Channels keep their top bits when narrowed and get zero low bits when widened: 0xFF123456 to 565
// is 0x12 >> 3 = 2, 0x34 >> 2 = 13 and 0x56 >> 3 = 10, packed as 0x11AA. A source without alpha
// gives an opaque pixel where the target has alpha, and the unused top byte of X8R8G8B8 does not
// count as alpha.
TEST(CopyImage, DirectColorConversions) {
  struct Case {
    int to, from;
    uint32_t value, expected;
  } cases[] = {
      {kFormatA8R8G8B8, kFormatR5G6B5, 0xFFFF, 0xFFF8FCF8},    // alpha from the destination mask
      {kFormatA8R8G8B8, kFormatA1R5G5B5, 0xFFFF, 0x80F8F8F8},  // one alpha bit on top
      {kFormatR5G6B5, kFormatA8R8G8B8, 0x80FF8040, 0xFC08},
      {kFormatR5G6B5, kFormatR3G3B2, 0xFF, 0xE718},
      {kFormatR3G3B2, kFormatR5G6B5, 0xFFFF, 0xFF},
      {kFormatR5G6B5, kFormatA8R8G8B8, 0xFF123456, 0x11AA},
      {kFormatA1R5G5B5, kFormatR5G6B5, 0x07E0, 0x83E0},
      {kFormatR5G5B5, kFormatR5G6B5, 0xFFFF, 0x7FFF},
      {kFormatR5G6B5, kFormatR5G5B5, 0x7FFF, 0xFFDF},
      {kFormatX8R8G8B8, kFormatR5G6B5, 0x8410, 0x00808080},
      {kFormatA8R8G8B8, kFormatX8R8G8B8, 0x00123456, 0xFF123456},
      {kFormatR5G5B5, kFormatA8R8G8B8, 0x00FFFFFF, 0x7FFF},    // alpha source, no alpha target
      {kFormatA1R5G5B5, kFormatA8R8G8B8, 0x7FFFFFFF, 0x7FFF},  // alpha 0x7F keeps bit 15 clear
      {kFormatR8G8B8, kFormatA8R8G8B8, 0xFF123456, 0x123456},
      {kFormatA8R8G8B8, kFormatR8G8B8, 0xABCDEF, 0xFFABCDEF},
      {kFormatB8G8R8, kFormatR8G8B8, 0x123456, 0x563412},
      {kFormatA4R4G4B4, kFormatA8R8G8B8, 0x89ABCDEF, 0x8ACE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CopyOne(c.to, c.from, c.value), c.expected)
        << CPixelFormat(c.to).GetDescription() << " <- " << CPixelFormat(c.from).GetDescription();
}

TEST(CopyImage, KeyedCopyTurnsKeyPixelsIntoZeroUnlessTheSourceHasAlpha) {
  // The key is compared with the raw source value. A match yields 0 with the alpha bit clear,
  // while the next line's other pixel becomes opaque, 0x83E0.
  EXPECT_EQ(CopyOne(kFormatA1R5G5B5, kFormatR5G6B5, 0xF81F, true, 0xF81F), 0x0000u);
  EXPECT_EQ(CopyOne(kFormatA1R5G5B5, kFormatR5G6B5, 0x07E0, true, 0xF81F), 0x83E0u);
  // With alpha in the source the key is ignored, so a pixel equal to it comes through unchanged.
  EXPECT_EQ(CopyOne(kFormatA8R8G8B8, kFormatA8R8G8B8, 0x80FF00FF, true, 0x80FF00FF), 0x80FF00FFu);
  // equal formats with the key on go through the conversion, not the block copy
  EXPECT_EQ(CopyOne(kFormatR5G6B5, kFormatR5G6B5, 0xF81F, true, 0xF81F), 0u);
  EXPECT_EQ(CopyOne(kFormatR8G8B8, kFormatR8G8B8, 0x010203, true, 0x010203), 0u);
}

TEST(CopyImage, UnsupportedPairsLeaveTheDestination) {
  struct Case {
    int to, from;
  } cases[] = {{kFormatR5G6B5, kFormatL8},         {kFormatPalette8, kFormatR5G6B5},
               {kFormatR5G6B5, kFormatDxt1},       {kFormatA8R8G8B8, kFormatDxt1},
               {kFormatPalette4, kFormatPalette4}, {kFormatR5G6B5, kFormatPalette8},
               {kFormatD24, kFormatD32},           {kFormatZ24, kFormatD32},
               {kFormatZ32, kFormatZ32 + 0}};
  for (const Case& c : cases) {
    // A format of 8 bits or more paired with itself is a plain copy that would replace the marker,
    // so such an entry is passed over.
    if (c.to == c.from && CPixelFormat(c.to).bitsPerPixel >= 8) continue;
    // The value is the bit pattern of the float 1.0, so the D32 sources hold a valid depth and the
    // copy is refused for the formats, not for the number.
    EXPECT_EQ(CopyOne(c.to, c.from, 0x3F800000), Marker(c.to))
        << CPixelFormat(c.to).GetDescription() << " <- " << CPixelFormat(c.from).GetDescription();
  }
  // z to z: no conversion even between different integer sizes
  EXPECT_EQ(CopyOne(kFormatZ16, kFormatZ32, 0x80000000), Marker(kFormatZ16));
}

TEST(CopyImage, OnlyTheTopLeftOverlapIsConverted) {
  CMipImage big(640, 480, CPixelFormat(kFormatR5G6B5)),
      small(320, 200, CPixelFormat(kFormatA8R8G8B8));
  Fill(big, 0xFFFF);
  Fill(small, kUntouched);
  // The copy does not scale. The smaller image is filled from the larger one's top left corner,
  // and its last pixel (319, 199) must be converted too.
  CopyImage(small, big);
  EXPECT_EQ(GetPixel(small, 319, 199), 0xFFF8FCF8u);
  EXPECT_EQ(GetPixel(small, 0, 0), 0xFFF8FCF8u);

  CMipImage source(320, 200, CPixelFormat(kFormatR5G6B5)),
      target(640, 480, CPixelFormat(kFormatR5G6B5));
  Fill(source, 0x1234);
  Fill(target, 0xAAAA);
  CopyImage(target, source);
  EXPECT_EQ(GetPixel(target, 319, 199), 0x1234u);
  // The first column and the first row outside the overlap are checked, where a copy one pixel too
  // wide or too high would show.
  EXPECT_EQ(GetPixel(target, 320, 0), 0xAAAAu);
  EXPECT_EQ(GetPixel(target, 0, 200), 0xAAAAu);
  EXPECT_EQ(GetPixel(target, 639, 479), 0xAAAAu);
}

TEST(CopyImage, SameFormatCopyFollowsEachImagesPitch) {
  // Pitches count pixels here, and some are negative. Rows must be located through each image's
  // own pitch, because copying the image as one block would carry padding along or run in the
  // wrong direction.
  for (int sourcePitch : {7, 12, -7, -9}) {
    CMipImage source(7, 5, CPixelFormat(kFormatR8G8B8), sourcePitch, 1);
    CMipImage packed(7, 5, CPixelFormat(kFormatR8G8B8));
    CMipImage padded(7, 5, CPixelFormat(kFormatR8G8B8), -10, 1);
    // Multiplying by 0x10101 puts y * 16 + x into all three bytes. With x below 7 and y below 5
    // the result is at most 70 and differs for each pixel, so a misplaced row or byte shows.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x)
        SetPixel(source, x, y, static_cast<uint32_t>(y * 16 + x) * 0x10101);
    CopyImage(packed, source);
    CopyImage(padded, source);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        ASSERT_EQ(GetPixel(packed, x, y), static_cast<uint32_t>(y * 16 + x) * 0x10101)
            << sourcePitch;
        ASSERT_EQ(GetPixel(padded, x, y), static_cast<uint32_t>(y * 16 + x) * 0x10101)
            << sourcePitch;
      }
  }
}

TEST(CopyImage, EveryPairOfPixelSizesConverts) {
  // One rgb format per size; each pair maps a full-white pixel to full white (plus alpha).
  const int formats[] = {kFormatR3G3B2, kFormatR5G6B5, kFormatR8G8B8, kFormatX8R8G8B8};
  const uint32_t white[] = {0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFF};
  // Here i picks the source and j the target, which gives 16 pairs with the four equal ones
  // included. The expected value comes from ConvertPixel, so this tests that the copy agrees with
  // it; the check against 0 keeps two empty results from passing.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // narrowing keeps top bits, widening leaves low bits 0, so go through the masks
      uint32_t expected =
          ConvertPixel(CPixelFormat(formats[j]), CPixelFormat(formats[i]), white[i]);
      EXPECT_EQ(CopyOne(formats[j], formats[i], white[i]), expected) << i << " " << j;
      EXPECT_NE(expected, 0u);
    }
}

// The bytes of every row of an image, padding included (positive pitch).
std::vector<uint8_t> AllBytes(const CImage& image) {
  // Row(0) is the lowest address only while the pitch is positive. With a negative one this range
  // would not cover the image.
  const uint8_t* p = image.Row(0);
  return std::vector<uint8_t>(p, p + image.RowStride() * image.height);
}

// Random images of odd and even widths in wider pitches, converted with the feature word forced
// to each form: the SSE2 and AVX2 rows give the plain conversion's pixels and leave the padding.
TEST(CopyImage, VectorRowsConvertAsThePlainOnes) {
  const int sixteen[] = {kFormatR5G6B5, kFormatR5G5B5, kFormatA1R5G5B5};
  const int thirtyTwo[] = {kFormatA8R8G8B8, kFormatX8R8G8B8};
  std::vector<std::pair<int, int>> pairs;
  // Three 16-bit and two 32-bit formats in both directions make 12 pairs.
  for (int a : sixteen)
    for (int b : thirtyTwo) {
      pairs.push_back({a, b});
      pairs.push_back({b, a});
    }
  std::vector<uint32_t> forms = {kCpuFpu | kCpuMmx | kCpuSse | kCpuSse2};
  // The forced word makes the copy run AVX2 rows for real, so it is added just where the processor
  // supports them.
  if (__builtin_cpu_supports("avx2")) forms.push_back(forms[0] | kCpuAvx2);
  const uint32_t detected = CpuFeatureFlags;
  std::mt19937 rng(21);
  for (auto [to, from] : pairs)
    for (uint32_t width : {1u, 7u, 16u, 37u, 100u})
      for (int keying : {0, 1, 2}) {  // none, a pixel of the source, a key no pixel can have
        const uint32_t height = 3;
        const int pitch = static_cast<int>(width) + 5;
        CMipImage source(width, height, CPixelFormat(from), pitch, 1);
        CMipImage start(width, height, CPixelFormat(to), pitch, 1);
        // x runs to the pitch, not the width, so the padding is random too. A row that writes too
        // far then changes bytes that the comparison covers.
        for (CMipImage* image : {&source, &start})
          for (uint32_t y = 0; y < height; ++y)
            for (int x = 0; x < pitch; ++x) SetPixel(*image, x, static_cast<int>(y), rng());
        // The key 0x12345 is too wide for a 16-bit source: the pixels set to it below keep 0x2345
        // and must not match. A 32-bit source stores it whole.
        const uint32_t key = keying == 2 ? 0x12345u : GetPixel(source, width / 2, 1);
        for (uint32_t x = 0; x < width; x += 3) SetPixel(source, x, 2, key);  // several matches
        // Each run starts from the same destination bytes. The single memcpy works because both
        // images have the same size, format and pitch. The flags are restored before the lambda
        // returns, so a forced word never reaches the next setup.
        auto convert = [&](uint32_t features) {
          CMipImage out(width, height, CPixelFormat(to), pitch, 1);
          std::memcpy(out.Row(0), start.Row(0), start.RowStride() * height);
          CpuFeatureFlags = features;
          if (keying)
            CopyImageKeyed(out, source, key);
          else
            CopyImage(out, source);
          CpuFeatureFlags = detected;
          return AllBytes(out);
        };
        const std::vector<uint8_t> plain = convert(kCpuFpu);
        for (uint32_t features : forms) {
          EXPECT_EQ(convert(features), plain)
              << CPixelFormat(to).GetDescription() << " <- " << CPixelFormat(from).GetDescription()
              << " width " << width << " keying " << keying << std::hex << " features " << features;
        }
      }
}

// A palette image of four entries in the given format: black, red, green, blue.
struct PaletteFixture {
  // Each palette entry is one pixel of a 4x1 image, so index i is read from column i. The colours
  // are packed into the palette's own format.
  explicit PaletteFixture(int format) : palette(4, 1, CPixelFormat(format)) {
    CPixelFormat f(format);
    const uint32_t colors[] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int i = 0; i < 4; ++i) SetPixel(palette, i, 0, PackColor(f, CColor(colors[i])));
  }
  CMipImage palette;
};

TEST(CopyPalettedImage, IndicesResolveThroughThePalette) {
  CMipImage indices(4, 2, CPixelFormat(kFormatPalette8));
  for (int x = 0; x < 4; ++x) {
    SetPixel(indices, x, 0, static_cast<uint32_t>(x));
    // Row 1 runs backwards, so the check reads it at 3 - x. A copy that repeated row 0 would fail.
    SetPixel(indices, x, 1, 3 - static_cast<uint32_t>(x));
  }
  // The two ways show in index 0 for an A8R8G8B8 target: an A8R8G8B8 palette is copied raw and
  // gives opaque 0xFF000000, while an R8G8B8 palette is converted and gives 0.
  struct Case {
    int palette, destination;
    uint32_t expected[4];
  } cases[] = {
      // index 0 is transparent black, the rest opaque
      {kFormatR5G6B5, kFormatA1R5G5B5, {0x0000, 0xFC00, 0x83E0, 0x801F}},
      // destination in the palette's own format: raw entries, index 0 included
      {kFormatR5G6B5, kFormatR5G6B5, {0x0000, 0xF800, 0x07E0, 0x001F}},
      {kFormatA8R8G8B8, kFormatA8R8G8B8, {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
      {kFormatR8G8B8, kFormatA8R8G8B8, {0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
      {kFormatX8R8G8B8, kFormatR3G3B2, {0, 0xE0, 0x1C, 0x03}},
      {kFormatA8R8G8B8, kFormatR8G8B8, {0, 0xFF0000, 0x00FF00, 0x0000FF}},
  };
  for (const Case& c : cases) {
    PaletteFixture pal(c.palette);
    CMipImage out(4, 2, CPixelFormat(c.destination));
    Fill(out, kUntouched);
    CopyPalettedImage(out, indices, pal.palette);
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(GetPixel(out, x, 0), c.expected[x])
          << c.palette << "->" << c.destination << " " << x;
      EXPECT_EQ(GetPixel(out, 3 - x, 1), c.expected[x]);
    }
  }
}

TEST(CopyPalettedImage, KeyedIndexAndShortPalette) {
  CMipImage indices(3, 1, CPixelFormat(kFormatPalette8));
  SetPixel(indices, 0, 0, 0);
  SetPixel(indices, 1, 0, 2);
  SetPixel(indices, 2, 0, 200);  // beyond the four entries: reads as entry 0, never past them
  PaletteFixture pal(kFormatR5G6B5);
  CMipImage out(3, 1, CPixelFormat(kFormatA1R5G5B5));
  // The key is an index, not a colour, and takes over the role index 0 has in an unkeyed copy.
  CopyPalettedImageKeyed(out, indices, pal.palette, 2);
  EXPECT_EQ(GetPixel(out, 0, 0), 0x8000u);  // index 0 is not the key: opaque black
  EXPECT_EQ(GetPixel(out, 1, 0), 0x0000u);  // the key
  EXPECT_EQ(GetPixel(out, 2, 0), 0x8000u);

  // an indexed source without a palette copies only into its own format
  CMipImage raw(3, 1, CPixelFormat(kFormatPalette8));
  CopyImage(raw, indices);
  EXPECT_EQ(GetPixel(raw, 1, 0), 2u);
  EXPECT_EQ(GetPixel(raw, 2, 0), 200u);
}

// Carries the float's bit pattern as the raw pixel, because the D32 source holds a float. A cast
// to an integer would turn 0.5 into 0.
uint32_t DepthOne(int to, float depth) {
  uint32_t bits;
  std::memcpy(&bits, &depth, 4);
  return CopyOne(to, kFormatD32, bits);
}

// Z16 scales by 65535 and cuts: 0.5 gives 32767.5, so 32767. Z32 and D16 start from w = depth *
// 2^31. D16 stores the position of w's top bit in five bits and the next eleven bits below it:
// 0.75 gives w = 3 * 2^29, top bit 30, so 30 << 11 | 0x400 = 0xF400. NaN counts as 0 in Z32.
TEST(ConvertDepthImage, FloatDepthIntoIntegerAndFloatingFormats) {
  struct Case {
    int to;
    float depth;
    uint32_t expected;
  } cases[] = {
      {kFormatZ16, 0.5f, 32767},
      {kFormatZ16, 1.0f, 65535},
      {kFormatZ16, 0.0f, 0},
      {kFormatZ32, 1.0f, 0x80000000},
      {kFormatZ32, 0.5f, 0x40000000},
      {kFormatZ32, 0.0f, 0},
      {kFormatD16, 0.0f, 0},
      {kFormatD16, 0.5f, 0xF000},
      {kFormatD16, 0.75f, 0xF400},
      {kFormatD16, 1.0f, 0xF800},
      // w = 1 and w = 3: mantissa bits below bit 0 of w are zero
      {kFormatD16, 1.0f / 2147483648.0f, 0x0000},
      {kFormatD16, 3.0f / 2147483648.0f, 0x0800 | 0x400},
      // out of range: clamped
      {kFormatZ16, -0.5f, 0},
      {kFormatZ16, 3.0f, 65535},
      {kFormatZ32, -1.0f, 0},
      {kFormatZ32, 2.5f, 0xFFFFFFFF},
      {kFormatZ32, std::numeric_limits<float>::infinity(), 0xFFFFFFFF},
      {kFormatZ32, std::numeric_limits<float>::quiet_NaN(), 0},
      {kFormatD16, 4.0f, 0xFFFF},
      {kFormatD16, -4.0f, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DepthOne(c.to, c.depth), c.expected)
        << CPixelFormat(c.to).GetDescription() << " " << c.depth;
  EXPECT_EQ(DepthOne(kFormatD24, 0.5f), Marker(kFormatD24));
  EXPECT_EQ(DepthOne(kFormatZ24, 0.5f), Marker(kFormatZ24));
}

TEST(CopyImage, LocksOnlyWhatTheCallerHasNotLocked) {
  RecordingImage destination(2, 2, CPixelFormat(kFormatR5G6B5));
  RecordingImage source(2, 2, CPixelFormat(kFormatA8R8G8B8));
  RecordingImage palette(4, 1, CPixelFormat(kFormatR5G6B5));
  CopyImage(destination, source);
  // The whole event list is compared, so a second lock, a missing unlock or a wrong order would
  // fail.
  EXPECT_EQ(destination.events, (std::vector<std::string>{"lock 6", "unlock 4"}));
  EXPECT_EQ(source.events, (std::vector<std::string>{"lock 5", "unlock 4"}));

  destination.events.clear();
  source.events.clear();
  source.LockWithFlags(CImage::kLockRead, 0);
  // Drops the caller's own lock from the record, so that what follows comes from the copy.
  source.events.clear();
  Fill(source, 0xFFFFFFFF);
  CopyImage(destination, source);
  EXPECT_TRUE(source.events.empty());
  // An empty event list is not enough: the lock bits must still be set afterwards, because the
  // caller goes on using the image and unlocks it.
  EXPECT_EQ(source.flags & CImage::kLockBits, CImage::kLockRead);  // still the caller's
  EXPECT_EQ(GetPixel(destination, 1, 1), 0xFFFFu);

  RecordingImage indices(2, 2, CPixelFormat(kFormatPalette8));
  destination.events.clear();
  CopyPalettedImage(destination, indices, palette);
  // The palette is a third image with a lock of its own, taken and released once like the
  // source's.
  EXPECT_EQ(palette.events, (std::vector<std::string>{"lock 5", "unlock 4"}));
}

}  // namespace
