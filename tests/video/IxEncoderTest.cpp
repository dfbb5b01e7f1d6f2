/*
 * Round-trips generated pictures through the IX encoder and the movie frame decoder, and judges
 * the result by PSNR against the source. One test codes single pictures without a reference at
 * three qualities. The other codes a five-frame clip, where each decoded frame becomes the
 * reference for the next, so the frames must run in order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VideoFixtures.h"
#include "authoring/IxEncoder.h"
#include "video/MovieFrameDecoder.h"

using namespace Vorngen;

namespace {

std::vector<uint32_t> As32(const videotest::Decoded& d) {
  std::vector<uint32_t> out(d.bytes.size() / 4);
  for (size_t i = 0; i < out.size(); ++i) out[i] = d.Pixel(32, 1, static_cast<int>(i), 0);
  return out;
}

TEST(IxEncoder, KeyFrameDecodesAtPsnr30) {
  const int width = 160, height = 120;
  const auto picture = videotest::TestPicture(width, height);
  for (int quality : {50, 75, 95}) {
    const auto payload = authoring::EncodeIxFrame(picture.data(), width, height, nullptr, quality);
    const auto decoded = videotest::Decode(32, width, height, payload, nullptr);
    ASSERT_TRUE(decoded.ok);
    const double psnr =
        authoring::PicturePsnr(picture.data(), As32(decoded).data(), picture.size());
    EXPECT_GE(psnr, 30.0) << "quality " << quality;
  }
}

// A moving clip: every delta frame decodes close to its picture, the encoder's reconstruction is
// what the decoder gives, and 15- and 16-bit decoding packs the same pixels.
TEST(IxEncoder, ClipOfDeltaFrames) {
  const int width = 64, height = 48;
  authoring::IxClipEncoder encoder(width, height, 80);
  ASSERT_TRUE(encoder.Valid());
  std::vector<uint32_t> previous;
  for (int frame = 0; frame < 5; ++frame) {
    const auto picture = videotest::TestPicture(width, height, frame);
    const auto payload = encoder.Encode(picture.data());
    // The first frame has no reference; a delta frame decoded without one is refused.
    const auto decoded =
        videotest::Decode(32, width, height, payload, previous.empty() ? nullptr : previous.data());
    ASSERT_TRUE(decoded.ok) << frame;
    const auto pixels = As32(decoded);
    EXPECT_EQ(pixels, encoder.Decoded()) << frame;
    EXPECT_GE(authoring::PicturePsnr(picture.data(), pixels.data(), pixels.size()), 30.0) << frame;
    // The sign bit of the little-endian quality word marks a key frame: quality 80 is stored as
    // -80, 0xFFFFFFB0, so byte 3 is 0xFF.
    EXPECT_EQ(payload[3] & 0x80, frame == 0 ? 0x80 : 0) << frame;  // only the first is a key frame
    if (frame == 0) {
      // 16 and 15 bits from the same decisions
      for (int depth : {16, 15}) {
        const auto low = videotest::Decode(depth, width, height, payload, nullptr);
        ASSERT_TRUE(low.ok);
        for (int i = 0; i < width * height; ++i) {
          const uint32_t p = pixels[i], r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
          // Green stops one short of its top value: white gives 63 capped to 62, hence 0xFFDF at
          // 16 bits, and 31 capped to 30, hence 0x7FDF at 15.
          const uint32_t want = depth == 16
                                    ? (r >> 3) << 11 | std::min<uint32_t>(g >> 2, 62) << 5 | b >> 3
                                    : (r >> 3) << 10 | std::min<uint32_t>(g >> 3, 30) << 5 | b >> 3;
          ASSERT_EQ(low.Pixel(depth, width, i, 0), want) << depth << " at " << i;
        }
      }
    }
    // Carry the decoded pixels forward, not the source picture, since they equal the encoder's own
    // reconstruction.
    previous = pixels;
  }
}

}  // namespace
