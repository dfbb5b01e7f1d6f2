// Fuzz harness: the movie player on whole "IX" movies (reader, presentation, sound blocks).
// fuzz-libs: video authoring
#include "MovieFuzz.h"
#include "authoring/IxEncoder.h"
#include "driver/FuzzSeeds.h"

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const int width = 16, height = 16;
  authoring::IxClipEncoder encoder(width, height, 60);
  std::vector<std::vector<uint8_t>> payloads;
  std::vector<uint32_t> picture(width * height);
  for (int f = 0; f < 3; ++f) {
    for (int i = 0; i < width * height; ++i)
      picture[i] = static_cast<uint32_t>((i * 7 + f * 29) * 0x010305) & 0x00FFFFFF;
    payloads.push_back(encoder.Encode(picture.data()));
  }
  moviefuzz::MovieSeeds(seeds, "IX", width, height, payloads);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  moviefuzz::PlayMovie(data, size);
  return 0;
}
