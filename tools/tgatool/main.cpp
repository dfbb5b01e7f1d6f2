// tgatool: prints what a TGA file holds, and converts any readable TGA into an uncompressed
// 32-bit top-row-first one (alpha kept, from the pixels or from a 32-bit colour map).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "image/ImageCopy.h"
#include "image/TgaReader.h"
#include "platform/DebugLog.h"

using namespace Vorngen;

namespace {

bool LogOn() { return true; }

int Usage() {
  std::fprintf(stderr,
               "usage: tgatool info FILE\n"
               "       tgatool convert IN OUT\n");
  return 2;
}

const char* TypeName(int type) {
  switch (type) {
    case 1:
      return "colour-mapped";
    case 2:
      return "true-colour";
    case 9:
      return "colour-mapped, run-length";
    case 10:
      return "true-colour, run-length";
    default:
      return "unknown";
  }
}

int Info(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tgatool: cannot open %s\n", path);
    return 1;
  }
  TgaHeader h;
  if (!TgaReader::ReadHeader(in, h)) {
    std::fprintf(stderr, "tgatool: %s is not a TGA file the reader accepts\n", path);
    return 1;
  }
  std::printf("width %u\nheight %u\ndepth %u\ntype %u (%s)\nrows %s\n", h.width, h.height,
              h.pixelDepth, h.imageType, TypeName(h.imageType),
              (h.descriptor & 0x20) ? "top-down" : "bottom-up");
  if (h.colourMapType)
    std::printf("colour map %u entries of %u bits from %u\n", h.colourMapLength,
                h.colourMapEntrySize, h.firstEntry);
  std::printf("format %s\n", TgaReader::GetImageFormat(h).GetDescription().c_str());
  return 0;
}

int Convert(const char* from, const char* to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tgatool: cannot open %s\n", from);
    return 1;
  }
  CMipImage colour;
  if (!TgaReader::LoadArgb(in, colour)) {
    std::fprintf(stderr, "tgatool: cannot read %s\n", from);
    return 1;
  }
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out || !TgaReader::WriteTga(out, colour)) {
    std::fprintf(stderr, "tgatool: cannot write %s\n", to);
    return 1;
  }
  out.close();
  if (!out) {
    std::fprintf(stderr, "tgatool: cannot write %s\n", to);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The reader's errors go to standard error.
  SetLogFlagReader(&LogOn);
  StartDebugLog(nullptr, false, true);
  if (argc == 3 && std::strcmp(argv[1], "info") == 0) return Info(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "convert") == 0) return Convert(argv[2], argv[3]);
  return Usage();
}
