// Fuzz harness: the HNM reader on whole files (header, frames bounded by the bytes left), the
// chunk walk of every frame, the picture lookup and the sound layout.
// fuzz-libs: video authoring
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/HnmWriter.h"
#include "authoring/IxEncoder.h"
#include "driver/FuzzSeeds.h"
#include "video/HnmFile.h"
#include "video/HnmSound.h"

using namespace Vorngen;

namespace {

// Reads every byte a span claims, so an overread shows.
volatile uint8_t g_sink;
// Folding the bytes into a volatile keeps the compiler from dropping the reads. With n at zero p
// is not read, so an empty span may have a null pointer.
void Touch(const uint8_t* p, size_t n) {
  uint8_t s = 0;
  for (size_t i = 0; i < n; ++i) s ^= p[i];
  g_sink = s;
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const int width = 16, height = 8;
  // A 32-byte sound header, its rate stored low byte first (0x0190 is 400), followed by 320 bytes
  // of data, which make 40 blocks of 8.
  std::vector<uint8_t> apc = {'V', 'O', 'R', 'N', '_', 'A', 'P', 'C', '1', '.', '2', '0'};
  apc.resize(32, 0);
  apc[16] = 0x90;  // 400 Hz: 8 bytes a block at 25 frames a second
  apc[17] = 0x01;
  for (int i = 0; i < 40 * 8; ++i) apc.push_back(static_cast<uint8_t>(i * 13));
  // Variant 0 has picture chunks and sound only, variant 1 adds a JP chunk after the picture, and
  // variant 2 puts an AL chunk before it and stores the sound under instance 1.
  for (int variant = 0; variant < 3; ++variant) {
    authoring::HnmMovieSpec movie;
    movie.width = width;
    movie.height = height;
    movie.trackCount = static_cast<uint8_t>(variant);
    // One encoder serves all four frames of a movie, and the colours move by one pixel per frame
    // so that successive pictures differ.
    authoring::IxClipEncoder encoder(width, height, 60);
    std::vector<uint32_t> picture(width * height);
    for (int f = 0; f < 4; ++f) {
      for (int i = 0; i < width * height; ++i)
        picture[i] = static_cast<uint32_t>((i + f) * 0x030507) & 0x00FFFFFF;
      authoring::HnmFrameSpec frame;
      frame.chunks.push_back({"IX", 0, encoder.Encode(picture.data()), -1});
      if (variant == 1) frame.chunks.push_back({"JP", 0, {0xFF, 0xD8, 0xFF}, 2});
      if (variant == 2) frame.chunks.insert(frame.chunks.begin(), {"AL", 0, {1, 2, 3, 4, 5}, 0});
      movie.frames.push_back(frame);
    }
    authoring::AddHnmSound(movie, apc, 8, variant == 2 ? 1 : 0, variant == 1 ? "BB" : "AA");
    seeds.push_back(authoring::BuildHnm(movie));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  CHnmReader reader;
  if (reader.Open(in) != kHnmOk) return 0;
  const uint8_t instance = HnmSoundInstance(reader.Header(), 0);
  CHnmSoundLayout sound;
  // The second pass reads the frames again after Rewind with the same sound layout, which then
  // meets frame 0 for a second time.
  for (int pass = 0; pass < 2; ++pass) {
    while (!reader.AtEnd() && reader.ReadFrame() == kHnmOk) {
      const uint8_t* area = reader.Chunks();
      const size_t areaSize = reader.ChunksSize();
      size_t offset = 0;
      HnmChunk chunk;
      while (NextHnmChunk(area, areaSize, offset, chunk)) {
        // Checks that the chunk lies inside the frame's area before its bytes are touched.
        if (chunk.payload < area || chunk.payload + chunk.length > area + areaSize) std::abort();
        Touch(chunk.payload, chunk.length);
      }
      FindHnmPicture(area, areaSize, chunk);
      // Overwrites the chunk left by the picture lookup; its payload is used below only when found
      // is true.
      const bool found = FindHnmSoundChunk(area, areaSize, instance, chunk);
      // Frame 0 starts the layout and yields the lead blocks; each later frame yields one block.
      if (reader.FrameIndex() == 0) {
        if (found && sound.Start(chunk.payload, chunk.length))
          for (int i = 0; i < CHnmSoundLayout::kLeadBlocks; ++i) {
            const HnmSoundBlock b = sound.LeadBlock(i);
            Touch(b.data, b.size);
          }
      } else {
        // A frame without a sound chunk still asks for its block, with null and length 0. This
        // also happens when frame 0 had no usable sound and the layout was never started.
        const HnmSoundBlock b = sound.FrameBlock(
            reader.FrameIndex(), found ? chunk.payload : nullptr, found ? chunk.length : 0);
        Touch(b.data, b.size);
      }
    }
    if (!reader.Rewind()) break;
  }
  return 0;
}
