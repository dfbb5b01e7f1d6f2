// Fuzz harness: the JPEG header query and the decoder to packed B,G,R rows.
// fuzz-libs: host
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "driver/FuzzSeeds.h"
#include "host/Jpeg.h"

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  struct Size {
    int width, height;
    bool fullChroma;
  } sizes[] = {{1, 1, true}, {13, 7, false}, {40, 24, true}};
  // The 13 by 7 picture fills no whole number of 8 by 8 JPEG blocks, so partial blocks at both
  // edges are covered.
  for (const Size& s : sizes) {
    std::vector<uint8_t> pixels(static_cast<size_t>(s.width) * s.height * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37);
    std::vector<uint8_t> jpeg;
    if (!host::EncodeJpegBgr24(pixels.data(), s.width, s.height, 0, 75, jpeg, s.fullChroma)) {
      std::abort();
    }
    seeds.push_back(jpeg);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int width = 0;
  int height = 0;
  bool header = host::ReadJpegHeader(data, size, width, height);
  std::vector<uint8_t> out;
  if (host::DecodeJpegBgr24(data, size, width, height, out)) {
    // A decode that succeeds must agree with the header query and give rows without padding: 40 by
    // 24 means exactly 2880 bytes. The cast makes the product size_t, so large sizes do not
    // overflow int.
    if (!header || out.size() != static_cast<size_t>(width) * height * 3) std::abort();
  }
  return 0;
}
