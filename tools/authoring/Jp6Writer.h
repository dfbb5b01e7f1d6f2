// Fixture writer of JP6 panorama files: chunked (0x20001), bare (0x20000) and old (0x10000)
// layouts, with alpha and depth chunks, the face pictures of a generated cube, and hooks that
// damage the header or the chunks on purpose.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "panorama/Jp6Format.h"

namespace authoring {

struct Jp6FaceContent {
  std::vector<uint8_t> jpeg;       // the complete JPEG stream
  std::vector<uint8_t> alpha;      // one byte a pixel, run-coded into an "AL" chunk
  std::vector<uint8_t> alphaRuns;  // written as given into an "AL" chunk when not empty
  std::vector<uint8_t> depth;      // written as a "ZBF" chunk when not empty
  std::string jpegTag = "JPG";     // the tag of the face chunk (damaged files use another)
  int64_t jpegLengthDelta = 0;     // added to the face chunk's length field
};

struct Jp6Fixture {
  uint32_t format = Vorngen::kJp6FormatChunked;
  uint16_t faceWidth = 0;  // 0: the size of the first face's JPEG
  uint16_t faceHeight = 0;
  // Cube faces 0-5; the writer stores them in the order of the file (entries 1, 3, 0, 4, 5, 2
  // of the chunked and bare layouts, positions 2, 3, 4, 5, 0, 1 of the old one).
  Jp6FaceContent faces[Vorngen::kJp6FaceCount];
  // Applied to the finished header before it is written (damaged files).
  std::function<void(Vorngen::JP6Header&)> editHeader;
};

// The bytes of the file.
std::string BuildJp6(const Jp6Fixture& fixture);

// Cube face k of the generated test cube, size x size B,G,R pixels: a colour per face, a grid
// every 32 pixels and a gradient, so that views of it show each face and its orientation.
std::vector<uint8_t> CubeFacePixels(int face, int size);
// The same encoded as a JPEG (4:4:4 chroma) of the given quality.
std::vector<uint8_t> CubeFaceJpeg(int face, int size, int quality = 90);
// A fixture of the generated cube at the given face size.
Jp6Fixture CubeFixture(int size, uint32_t format = Vorngen::kJp6FormatChunked);

}  // namespace authoring
