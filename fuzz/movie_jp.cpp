// Fuzz harness: the movie player on whole "JP" movies (reader, JPEG pictures, sound blocks).
// fuzz-libs: video authoring
#include "MovieFuzz.h"
#include "driver/FuzzSeeds.h"
#include "host/Jpeg.h"

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const int width = 16, height = 8;
  std::vector<std::vector<uint8_t>> payloads;
  std::vector<uint8_t> rows(width * height * 3);
  for (int f = 0; f < 3; ++f) {
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 5 + f * 40);
    std::vector<uint8_t> jpeg;
    host::EncodeJpegBgr24(rows.data(), width, height, 0, 80, jpeg);
    payloads.push_back(jpeg);
  }
  moviefuzz::MovieSeeds(seeds, "JP", width, height, payloads);
  moviefuzz::MovieSeeds(seeds, "JP", width, height, payloads, 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  moviefuzz::PlayMovie(data, size);
  return 0;
}
