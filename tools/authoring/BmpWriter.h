// Fixture writer of BMP files: 1- to 32-bit pixels, colour tables, either row order, bit-field
// masks, for tests, fuzz seeds and sample data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

struct BmpFixture {
  int width = 0;
  int height = 0;
  int bitCount = 24;             // 1, 4, 8, 16, 24 or 32 (others are written as given)
  bool topDown = false;          // negative height: the first row in the file is the top row
  std::vector<uint32_t> colors;  // the colour table, 0x00RRGGBB
  uint32_t colorsUsed = 0;       // the header field; 0 writes the table's size
  bool bitFields = false;        // compression 3 with the three masks after the header
  uint32_t masks[3] = {0, 0, 0};
  uint32_t compression = 0;  // written as given when bitFields is false
  // Top row first: colour-table indices up to 8 bits, raw values at 16 bits, 0x00RRGGBB else.
  std::vector<uint32_t> pixels;
};

// The bytes of the file.
std::string BuildBmp(const BmpFixture& fixture);

}  // namespace authoring
