// Fixture writer of HNM movie files: the 64-byte header, frames of tagged chunks with their
// padding, and the sound layout of an APC stream over the frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

struct HnmChunkSpec {
  std::string tag = "IX";  // two characters
  uint8_t instance = 0;
  std::vector<uint8_t> payload;
  // Byte 7. -1 stores the padding p = r - n the chunk really has (r: n rounded up to 4); any
  // other value is stored as given (the padding written is still r - n bytes).
  int paddingByte = -1;
};

struct HnmFrameSpec {
  std::vector<HnmChunkSpec> chunks;
};

struct HnmMovieSpec {
  uint8_t jpegRgb = 0;
  uint8_t trackCount = 1;
  uint8_t hasSound = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t rateDivisor = 8;  // 25 frames a second
  int frameCount = -1;       // -1: the number of frames given
  std::vector<HnmFrameSpec> frames;
};

// The bytes of the file: header, then each frame's word (its size, high byte 0) and chunks.
std::vector<uint8_t> BuildHnm(const HnmMovieSpec& movie);

// APC bytes a frame's block holds so that the sound keeps pace with the pictures: sample rate x
// channels / 2 per frame (two 4-bit codes a byte), rounded up; read from the 32-byte header.
size_t HnmSoundBlockSize(const std::vector<uint8_t>& apc, uint16_t rateDivisor);

// Lays an APC file (32-byte header, then its data, taken as given) over the movie's frames: the
// first frame gets the header and the first 32 blocks of blockSize bytes, each later frame the
// next block, while data remain (the last block padded with zeros). Sets hasSound.
void AddHnmSound(HnmMovieSpec& movie, const std::vector<uint8_t>& apc, size_t blockSize,
                 uint8_t instance = 0, const std::string& tag = "AA");

}  // namespace authoring
