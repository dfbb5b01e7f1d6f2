// Fuzz harness: the BMP reader on whole files (headers, colour tables, masks, pixel rows), and
// its colour-table reading as the DirectDraw library's palette loading uses it.
// fuzz-libs: image authoring
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "authoring/BmpWriter.h"
#include "driver/FuzzSeeds.h"
#include "image/BmpReader.h"

using namespace Vorngen;

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    for (bool topDown : {false, true}) {
      authoring::BmpFixture f;
      f.width = 7;
      f.height = 3;
      f.bitCount = bits;
      f.topDown = topDown;
      if (bits <= 8)
        for (int i = 0; i < (1 << (bits < 4 ? bits : 4)); ++i) f.colors.push_back(0x112233u * i);
      for (int i = 0; i < 21; ++i)
        f.pixels.push_back(bits <= 8 ? static_cast<uint32_t>(i) % f.colors.size() : 0x10305u * i);
      if (bits == 16 && topDown) {
        f.bitFields = true;
        f.masks[0] = 0xF800;
        f.masks[1] = 0x07E0;
        f.masks[2] = 0x001F;
      }
      std::string s = authoring::BuildBmp(f);
      seeds.emplace_back(s.begin(), s.end());
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBmpImage image;
  if (BmpReader::Read(data, size, image)) {
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) std::abort();
    for (uint32_t p : image.pixels)
      if (p > 0xFFFFFF) std::abort();
  }
  std::vector<uint32_t> colors;
  if (BmpReader::ReadColorTable(data, size, colors) && colors.size() > 256) std::abort();
  return 0;
}
