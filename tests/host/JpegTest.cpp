// JPEG decoding to packed B,G,R rows: sizes, channel order, row order and pitch, damaged data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "host/Jpeg.h"

namespace {

// Fields stand in the byte order of the decoded rows, so {0, 0, 255} in an expectation means red.
struct Bgr {
  int b, g, r;
};

// Top half red, bottom half blue, with a green left quarter in the top half.
std::vector<uint8_t> Pattern(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      // With one row, height / 2 is 0 and the row would count as bottom; the second test makes it
      // red.
      bool top = y < height / 2 || height == 1;
      // The division rounds down, so pictures narrower than 4 pixels have no green part at all.
      bool left = x < width / 4;
      p[0] = top ? 0 : 255;
      p[1] = (top && left) ? 255 : 0;
      p[2] = (top && !left) ? 255 : 0;
    }
  }
  return pixels;
}

std::vector<uint8_t> Encode(int width, int height) {
  std::vector<uint8_t> pixels = Pattern(width, height);
  std::vector<uint8_t> jpeg;
  // An ASSERT can't be used here because it returns without a value. A failed encoding is
  // recorded, and the test goes on with whatever bytes there are.
  EXPECT_TRUE(host::EncodeJpegBgr24(pixels.data(), width, height, 0, 100, jpeg, true));
  return jpeg;
}

// JPEG is lossy, so exact values can't be expected. A margin of 40 still separates 0 from 255,
// which is enough to catch swapped channels or rows.
void ExpectNear(const uint8_t* p, Bgr want, const char* where) {
  SCOPED_TRACE(where);
  EXPECT_NEAR(p[0], want.b, 40);
  EXPECT_NEAR(p[1], want.g, 40);
  EXPECT_NEAR(p[2], want.r, 40);
}

TEST(JpegDecode, RoundTripKeepsSizeChannelOrderAndRowOrder) {
  struct Case {
    int width, height;
  } cases[] = {{1, 1}, {5, 3}, {17, 9}, {64, 48}, {203, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::vector<uint8_t> jpeg = Encode(c.width, c.height);
    int w = 0;
    int h = 0;
    ASSERT_TRUE(host::ReadJpegHeader(jpeg.data(), jpeg.size(), w, h));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    std::vector<uint8_t> out;
    ASSERT_TRUE(host::DecodeJpegBgr24(jpeg.data(), jpeg.size(), w, h, out));
    ASSERT_EQ(out.size(), static_cast<size_t>(c.width) * c.height * 3);
    auto at = [&](int x, int y) { return &out[(static_cast<size_t>(y) * c.width + x) * 3]; };
    // A single row has no blue half to look at, so only red is checked.
    if (c.height == 1) {
      ExpectNear(at(c.width - 1, 0), {0, 0, 255}, "red");
      continue;
    }
    ExpectNear(at(c.width - 1, 0), {0, 0, 255}, "top right is red");
    ExpectNear(at(c.width - 1, c.height - 1), {255, 0, 0}, "bottom right is blue");
    // From 16 pixels on, the green part is at least 4 wide. In a narrower one, the red beside it
    // could bleed in beyond the margin.
    if (c.width >= 16) ExpectNear(at(0, 0), {0, 255, 0}, "top left is green");
  }
}

TEST(JpegDecode, IntoPaddedAndBottomUpRows) {
  const int width = 21;
  const int height = 10;
  std::vector<uint8_t> jpeg = Encode(width, height);
  // Each row takes 63 bytes of pixels and 9 of padding, 72 in all, so the block has 720 bytes. For
  // the negative pitch the top row starts at 720 - 72 = 648.
  for (int pitch : {width * 3 + 9, -(width * 3 + 9)}) {
    SCOPED_TRACE(pitch);
    std::vector<uint8_t> block(static_cast<size_t>(std::abs(pitch)) * height, 0xAA);
    // The top row is at the block's start for top-down rows and at its end for bottom-up ones.
    uint8_t* top = pitch > 0 ? block.data() : block.data() + block.size() - std::abs(pitch);
    ASSERT_TRUE(host::DecodeJpegBgr24Into(jpeg.data(), jpeg.size(), top, pitch, width, height));
    ExpectNear(top + (width - 1) * 3, {0, 0, 255}, "first row is red");
    // The offset must be signed: 9 rows of -72 bytes lead from 648 back to the start of the block.
    ExpectNear(top + static_cast<intptr_t>(height - 1) * pitch, {255, 0, 0}, "last row is blue");
    // Padding after each row stays untouched.
    EXPECT_EQ(top[width * 3], 0xAA);
  }
  std::vector<uint8_t> block(static_cast<size_t>(width) * height * 3);
  EXPECT_FALSE(host::DecodeJpegBgr24Into(jpeg.data(), jpeg.size(), block.data(), width * 3,
                                         width + 1, height))
      << "a destination of another size is refused";
  EXPECT_FALSE(host::DecodeJpegBgr24Into(jpeg.data(), jpeg.size(), block.data(), width * 3 - 1,
                                         width, height))
      << "a pitch shorter than a row is refused";
}

// Offset of the frame header's height field (after FFC0/FFC2, length, precision).
size_t FrameSizeOffset(const std::vector<uint8_t>& jpeg) {
  // The search starts behind the two-byte start marker. The bound keeps the four size bytes, i + 5
  // to i + 8, inside the data. A result of 0 means not found, which no real offset can be.
  for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) return i + 5;
  }
  return 0;
}

TEST(JpegDecode, DamagedDataFailsCleanly) {
  std::vector<uint8_t> good = Encode(32, 16);
  std::vector<uint8_t> huge = good;
  size_t size = FrameSizeOffset(huge);
  ASSERT_NE(size, 0u);
  huge[size] = 0xEA;  // height 60000
  huge[size + 1] = 0x60;
  huge[size + 2] = 0xEA;  // width 60000
  huge[size + 3] = 0x60;
  std::vector<uint8_t> zeroWidth = good;
  zeroWidth[size + 2] = 0;
  zeroWidth[size + 3] = 0;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"marker only", {0xFF, 0xD8}},
      {"not a jpeg", std::vector<uint8_t>(200, 0x5A)},
      {"cut inside the headers", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"size beyond the limits", huge},
      {"zero width", zeroWidth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = -1;
    int h = -1;
    // Filled beforehand, so that an empty vector afterwards proves the failed decode cleared it.
    // In the same way, w and h start at -1 to show that a failure leaves them alone.
    std::vector<uint8_t> out(7, 1);
    EXPECT_FALSE(host::ReadJpegHeader(c.bytes.data(), c.bytes.size(), w, h));
    EXPECT_FALSE(host::DecodeJpegBgr24(c.bytes.data(), c.bytes.size(), w, h, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(w, -1);
    EXPECT_NE(std::string(host::JpegLastErrorText()), "");
    // The thread's decoder serves the next picture.
    EXPECT_TRUE(host::DecodeJpegBgr24(good.data(), good.size(), w, h, out));
    EXPECT_EQ(out.size(), 32u * 16u * 3u);
  }
  int w = 0;
  int h = 0;
  EXPECT_FALSE(host::ReadJpegHeader(nullptr, 10, w, h));
}

// Each thread keeps its decompressor from call to call: a failure leaves it fit for the next
// picture, and other threads decode the same pictures alike at the same time.
TEST(JpegDecode, DecoderKeptPerThreadServesEveryCallAfterFailures) {
  const std::vector<uint8_t> a = Encode(32, 16), b = Encode(8, 40);
  const std::vector<uint8_t> bad(a.begin(), a.begin() + 40);
  // Decodes good, damaged, good in each of three rounds, so that each good picture after the first
  // follows a failure or another size on the same thread's decoder.
  auto decodeAll = [&](std::vector<std::vector<uint8_t>>& results) {
    for (int round = 0; round < 3; ++round) {
      for (const std::vector<uint8_t>* jpeg : {&a, &bad, &b}) {
        int w = 0, h = 0;
        std::vector<uint8_t> out;
        const bool ok = host::DecodeJpegBgr24(jpeg->data(), jpeg->size(), w, h, out);
        EXPECT_EQ(ok, jpeg != &bad);
        // Stored even after a failure, so that picture k of a round is always at 3 * round + k.
        results.push_back(out);
      }
    }
  };
  std::vector<std::vector<uint8_t>> here, there;
  // The second thread starts before this one decodes, so the two can overlap. Each fills its own
  // vector, and there may be read only after the join.
  std::thread other([&] { decodeAll(there); });
  decodeAll(here);
  other.join();
  ASSERT_EQ(here.size(), 9u);
  EXPECT_EQ(here, there);
  for (int round = 1; round < 3; ++round) {
    // Index 0 of a round is picture a and index 2 is picture b; later rounds must match the first
    // byte for byte.
    EXPECT_EQ(here[3 * round], here[0]);
    EXPECT_EQ(here[3 * round + 2], here[2]);
  }
  EXPECT_EQ(here[0].size(), 32u * 16u * 3u);
  EXPECT_EQ(here[2].size(), 8u * 40u * 3u);
}

TEST(JpegDecode, StreamCutInsideTheScanStillGivesAWholePicture) {
  std::vector<uint8_t> good = Encode(64, 64);
  size_t scan = 0;
  // Finds the start-of-scan marker, FF DA; the loop ends as soon as scan is no longer 0.
  for (size_t i = 2; i + 1 < good.size() && !scan; ++i) {
    if (good[i] == 0xFF && good[i + 1] == 0xDA) scan = i;
  }
  ASSERT_NE(scan, 0u);
  // Keeps all the headers and two thirds of what follows the marker, so the top rows are present
  // and the end of the picture is missing.
  std::vector<uint8_t> cut(good.begin(), good.begin() + scan + (good.size() - scan) * 2 / 3);
  int w = 0;
  int h = 0;
  std::vector<uint8_t> out;
  ASSERT_TRUE(host::DecodeJpegBgr24(cut.data(), cut.size(), w, h, out));
  EXPECT_EQ(out.size(), 64u * 64u * 3u);
  // This is the last pixel of the top row, well inside the part that was kept.
  ExpectNear(&out[63 * 3], {0, 0, 255}, "the part that was there decodes");
}

}  // namespace
