// The BMP reader: every depth in both row orders, bit-field masks, colour tables, and files it
// refuses without reading past their bytes.
#include <gtest/gtest.h>

#include "authoring/BmpWriter.h"
#include "image/BmpReader.h"

namespace {

using namespace Vorngen;

bool Read(const std::string& bytes, CBmpImage& image) {
  return BmpReader::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image);
}

// The six pixels of the 3 x 2 test image, which also serve as its colour table.
const std::vector<uint32_t> kColors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};

// The picture is the same at each depth: up to 8 bits the pixels are indexes 0..5 into kColors, at
// 16 bits packed 5-5-5 values, above that the colours themselves. Decoding gives kColors back,
// apart from the low bits lost at 16.
authoring::BmpFixture Fixture(int bits, bool topDown) {
  authoring::BmpFixture f;
  f.width = 3;
  f.height = 2;
  f.bitCount = bits;
  f.topDown = topDown;
  if (bits <= 8) {
    f.colors = kColors;
    f.pixels = {0, 1, 2, 3, 4, 5};
  } else if (bits == 16) {
    // Keeps the top five bits of each channel: 0x808080 gives 0x4000 | 0x0200 | 0x0010 = 0x4210.
    for (uint32_t c : kColors)
      f.pixels.push_back((c >> 9 & 0x7C00) | (c >> 6 & 0x03E0) | (c >> 3 & 0x1F));
  } else {
    f.pixels = kColors;
  }
  return f;
}

TEST(BmpReader, EveryDepthInEitherRowOrder) {
  for (int bits : {4, 8, 16, 24, 32}) {
    for (bool topDown : {false, true}) {
      CBmpImage image;
      ASSERT_TRUE(Read(authoring::BuildBmp(Fixture(bits, topDown)), image)) << bits;
      EXPECT_EQ(image.width, 3);
      EXPECT_EQ(image.height, 2);
      std::vector<uint32_t> want = kColors;
      if (bits == 16)  // five bits a channel: the low three are zero
        for (uint32_t& c : want) c &= 0xF8F8F8;
      EXPECT_EQ(image.pixels, want) << bits << (topDown ? " top-down" : " bottom-up");
    }
  }
  authoring::BmpFixture one;
  // Ten one-bit pixels need a second byte, so the row checks both the bit order within a byte and
  // the step to the next.
  one.width = 10;
  one.height = 1;
  one.bitCount = 1;
  one.colors = {0x000000, 0xFFFFFF};
  one.pixels = {1, 0, 0, 1, 1, 0, 0, 0, 1, 1};
  CBmpImage image;
  ASSERT_TRUE(Read(authoring::BuildBmp(one), image));
  for (int x = 0; x < 10; ++x) EXPECT_EQ(image.pixels[x], one.pixels[x] ? 0xFFFFFFu : 0u) << x;
}

TEST(BmpReader, BitFieldMasksPlaceTheChannels) {
  authoring::BmpFixture f;
  f.width = 2;
  f.height = 1;
  f.bitCount = 16;
  f.bitFields = true;
  f.masks[0] = 0xF800;
  f.masks[1] = 0x07E0;
  f.masks[2] = 0x001F;
  // Channels are shifted up to eight bits with zeros below: in 0x07FF the six green bits give 0xFC
  // and the five blue bits 0xF8.
  f.pixels = {0xF800, 0x07FF};
  CBmpImage image;
  ASSERT_TRUE(Read(authoring::BuildBmp(f), image));
  EXPECT_EQ(image.pixels[0], 0xF80000u);
  EXPECT_EQ(image.pixels[1], 0x00FCF8u);

  f.masks[2] = 0x0005;  // a mask with a gap: its lowest run alone is the channel
  f.pixels = {0x0005, 0x0004};
  ASSERT_TRUE(Read(authoring::BuildBmp(f), image));
  // Only bit 0 counts as blue, a one-bit channel whose 1 becomes 0x80. The value 0x0004 sets just
  // the bit past the gap and reads as 0.
  EXPECT_EQ(image.pixels[0], 0x000080u);
  EXPECT_EQ(image.pixels[1], 0u);
}

TEST(BmpReader, ColorTablesAreCutToTheirFieldAndTheirBytes) {
  authoring::BmpFixture f = Fixture(8, false);
  f.colorsUsed = 4;
  std::string bytes = authoring::BuildBmp(f);
  std::vector<uint32_t> colors;
  ASSERT_TRUE(BmpReader::ReadColorTable(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size(), colors));
  EXPECT_EQ(colors, std::vector<uint32_t>(kColors.begin(), kColors.begin() + 4));

  f.colorsUsed = 0;
  // The headers take 14 + 40 bytes; the 9 bytes after them hold two four-byte entries and one byte
  // over.
  bytes = authoring::BuildBmp(f).substr(0, 54 + 9);  // two whole entries and a part
  ASSERT_TRUE(BmpReader::ReadColorTable(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size(), colors));
  EXPECT_EQ(colors.size(), 2u);
  bytes = authoring::BuildBmp(Fixture(24, false));
  EXPECT_FALSE(BmpReader::ReadColorTable(reinterpret_cast<const uint8_t*>(bytes.data()),
                                         bytes.size(), colors));
}

TEST(BmpReader, DamagedOrUnsupportedFilesAreRefused) {
  // Two rows of 9 bytes, each padded to 12, make 24 pixel bytes. The pixel offset 0xFFFFFFF0 used
  // below plus 24 would wrap to 8 in 32 bits, so a bounds check has to allow for that.
  const std::string good = authoring::BuildBmp(Fixture(24, false));
  // Returns a copy of the good file with one little-endian field replaced; with(28, 7, 2) writes
  // 07 00 over the bit depth.
  auto with = [&](size_t at, uint32_t value, int bytes) {
    std::string s = good;
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(value >> (8 * i));
    return s;
  };
  authoring::BmpFixture rle = Fixture(8, false);
  rle.compression = 1;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"short", good.substr(0, 40)},
      {"pixels cut", good.substr(0, good.size() - 1)},
      {"signature", with(0, 'X', 1)},
      {"info size", with(14, 12, 4)},
      {"zero width", with(18, 0, 4)},
      {"huge height", with(22, 100000, 4)},
      {"depth", with(28, 7, 2)},
      {"pixel offset", with(10, 0xFFFFFFF0u, 4)},
      {"run-length", authoring::BuildBmp(rle)},
  };
  for (const Case& c : cases) {
    CBmpImage image;
    EXPECT_FALSE(Read(c.bytes, image)) << c.what;
    EXPECT_TRUE(image.pixels.empty()) << c.what;
  }
}

}  // namespace
