// Fuzz harness: the TGA reader on whole files (header, colour map, raw and run-length pixels),
// through a seekable stream and through a stream that cannot tell its length.
// fuzz-libs: image authoring
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <vector>

#include "authoring/TgaWriter.h"
#include "driver/FuzzSeeds.h"
#include "image/ImageCopy.h"
#include "image/TgaReader.h"

using namespace Vorngen;

namespace {

std::vector<uint8_t> Bytes(const authoring::TgaFixture& f) {
  std::string s = authoring::BuildTga(f);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// A stream buffer that refuses to seek, as a pipe would.
class NoSeekBuf : public std::streambuf {
 public:
  NoSeekBuf(const uint8_t* data, size_t size) {
    char* p = const_cast<char*>(reinterpret_cast<const char*>(data));
    setg(p, p, p + size);
  }
};

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  for (uint8_t type : {1, 2, 9, 10}) {
    for (uint8_t depth : {8, 15, 16, 24, 32}) {
      const bool mapped = type == 1 || type == 9;
      if (mapped && depth != 8 && depth != 16) continue;
      authoring::TgaFixture f;
      f.imageType = type;
      f.pixelDepth = depth;
      f.width = 9;
      f.height = 5;
      f.topDown = depth != 24;
      f.id = depth == 16 ? "id" : "";
      if (mapped) {
        f.colorMapType = 1;
        f.firstEntry = depth == 16 ? 1 : 0;
        f.colorMapLength = 12;
        f.colorMapEntrySize = depth == 16 ? 15 : 24;
        for (int i = f.firstEntry; i < 12; ++i) f.colorMap.push_back(0x10203u * i);
      }
      for (int i = 0; i < 45; ++i) f.pixels.push_back(mapped ? i % 12 : (i / 4) * 0x01010101u);
      seeds.push_back(Bytes(f));
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    CMipImage image, palette;
    if (TgaReader::LoadImage(in, image, palette)) {
      // what was read can be converted and written again
      CMipImage color(image.width, image.height, CPixelFormat(kFormatA8R8G8B8));
      if (palette.pixels)
        CopyPalettedImage(color, image, palette);
      else
        CopyImage(color, image);
      std::ostringstream out;
      if (!TgaReader::WriteTga(out, color)) std::abort();
    }
  }
  {
    NoSeekBuf buf(data, size);
    std::istream in(&buf);
    TgaHeader h;
    if (TgaReader::ReadHeader(in, h) && uint64_t{h.width} * h.height <= 1u << 20) {
      CMipImage image(h.width, h.height, TgaReader::GetImageFormat(h));
      CMipImage palette(h.colorMapLength ? h.colorMapLength : 1, 1,
                        TgaReader::GetPaletteFormat(h));
      TgaReader::ReadPalette(in, h, palette);
      TgaReader::ReadPixels(in, h, image);
    }
  }
  return 0;
}
