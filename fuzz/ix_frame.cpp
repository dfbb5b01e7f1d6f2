// Fuzz harness: the IX frame decoder's set-up sizes and one payload. The first five bytes choose
// the width and height (16 bits each) and the depth; the rest is the payload, decoded as a key
// frame or against a reference.
// fuzz-libs: video authoring
#include <cstdint>
#include <vector>

#include "authoring/IxEncoder.h"
#include "driver/FuzzSeeds.h"
#include "video/MovieFrameDecoder.h"

using namespace Vorngen;

namespace {

constexpr size_t kSetupBytes = 5;
constexpr int kMaxPixels = 1 << 16;  // larger set-ups are checked but not decoded

std::vector<uint8_t> Seed(int width, int height, int depthChoice,
                          const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> s = {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                            static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8),
                            static_cast<uint8_t>(depthChoice)};
  s.insert(s.end(), payload.begin(), payload.end());
  return s;
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const int width = 24, height = 16;
  authoring::IxClipEncoder encoder(width, height, 70);
  std::vector<uint32_t> picture(width * height);
  for (int f = 0; f < 3; ++f) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        picture[y * width + x] =
            static_cast<uint32_t>(((x + f) * 10) << 16 | (y * 15) << 8 | ((x * y) & 255));
    seeds.push_back(Seed(width, height, f, encoder.Encode(picture.data())));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kSetupBytes) return 0;
  const int width = data[0] | data[1] << 8, height = data[2] | data[3] << 8;
  MovieFrameDecoder decoder;
  const int depth = data[4] % 3;
  const bool set = depth == 0   ? decoder.IxInit15(height, width)
                   : depth == 1 ? decoder.IxInit16(height, width)
                                : decoder.IxInit32(height, width);
  if (!set || width * height > kMaxPixels) return 0;
  std::vector<uint8_t> reference(decoder.FrameBytes()), destination(decoder.FrameBytes());
  for (size_t i = 0; i < reference.size(); ++i) reference[i] = static_cast<uint8_t>(i * 7);
  // the payload alone in its own buffer, so a read past its end shows
  const std::vector<uint8_t> payload(data + kSetupBytes, data + size);
  decoder.IxDecodeFrame(payload.data(), payload.size(), reference.data(), destination.data());
  decoder.IxDecodeFrame(payload.data(), payload.size(), nullptr, destination.data());
  return 0;
}
