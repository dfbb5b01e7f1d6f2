// Fuzz harness: the movie player on whole "XV" movies (reader, xvidcore pictures whose size is
// checked before they are written, a stream that changes size, sound blocks).
// fuzz-libs: video authoring
#include "MovieFuzz.h"
#include "authoring/XvidWriter.h"
#include "driver/FuzzSeeds.h"

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const int width = 32, height = 16;
  authoring::XvidClipEncoder encoder(width, height);
  std::vector<std::vector<uint8_t>> payloads;
  std::vector<uint32_t> picture(width * height);
  for (int f = 0; f < 3; ++f) {
    for (int i = 0; i < width * height; ++i)
      picture[i] = static_cast<uint32_t>((i * 3 + f * 17) * 0x020103) & 0x00FFFFFF;
    payloads.push_back(encoder.Encode(picture.data()));
  }
  moviefuzz::MovieSeeds(seeds, "XV", width, height, payloads);
  // The stream changes size for two frames (its VOL, then a frame without one), then a stream of
  // the movie's size starts again.
  authoring::XvidClipEncoder other(48, 32), again(width, height);
  std::vector<uint32_t> larger(48 * 32, 0x00406080);
  payloads.push_back(other.Encode(larger.data()));
  payloads.push_back(other.Encode(larger.data()));
  payloads.push_back(again.Encode(picture.data()));
  payloads.push_back(again.Encode(picture.data()));
  authoring::HnmMovieSpec movie;
  movie.width = width;
  movie.height = height;
  for (const std::vector<uint8_t>& payload : payloads)
    movie.frames.push_back({{authoring::HnmChunkSpec{"XV", 0, payload, -1}}});
  seeds.push_back(authoring::BuildHnm(movie));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  moviefuzz::PlayMovie(data, size);
  return 0;
}
