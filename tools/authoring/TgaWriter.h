// Fixture writer of TGA files: any image type, depth and row order, colour maps, ID fields and
// run-length packets, for tests, fuzz seeds and the sample data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

struct TgaFixture {
  uint8_t imageType = 2;  // 1, 2, 9 or 10 (others are written as given)
  uint8_t pixelDepth = 32;
  uint16_t width = 0;
  uint16_t height = 0;
  bool topDown = true;          // descriptor bit 0x20
  uint8_t descriptorExtra = 0;  // other descriptor bits (alpha-bit count)
  std::string id;               // image ID field
  uint8_t colorMapType = 0;
  uint16_t firstEntry = 0;
  uint16_t colorMapLength = 0;
  uint8_t colorMapEntrySize = 0;
  std::vector<uint32_t> colorMap;  // entries first .. length - 1, low bytes first
  // Pixel values top row first, (depth + 7) / 8 low bytes of each written.
  std::vector<uint32_t> pixels;
  // Run-length packets may run on across row ends; false ends every packet at its row's end.
  bool packetsCrossRows = true;
};

// The bytes of the file.
std::string BuildTga(const TgaFixture& fixture);

}  // namespace authoring
