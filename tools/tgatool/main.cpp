// tgatool: prints what a TGA file holds, and converts any readable TGA into an uncompressed
// 32-bit top-row-first one (alpha kept, from the pixels or from a 32-bit colour map).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "image/ImageCopy.h"
#include "image/TgaReader.h"

using namespace Vorngen;

namespace {

// Describes a TGA file or rewrites it as an uncompressed 32-bit one. Both commands take the file
// into memory first and decode it from a string stream, Info through Load and Convert through
// LoadArgb. When the reader turns a file down, Refuse prints its reason and supplies the exit
// status.
const char kUsage[] =
    "usage: tgatool info FILE\n"
    "       tgatool convert IN OUT.tga\n"
    "info prints what a TGA file holds; convert writes it as an uncompressed 32-bit TGA file\n";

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

// Must follow directly on the failed reader call, since it asks for the last refusal. An empty
// reason is replaced by a general one. The result is always 1, so callers can return it as their
// status.
int Refuse(const char* path) {
  const char* why = TgaReader::LastRefusal();
  std::fprintf(stderr, "tgatool: %s: not a TGA file the reader accepts: %s\n", path,
               *why ? why : "it cannot be read");
  return 1;
}

// The file read whole as the engine reads it, so that a cut or damaged file is refused by both
// commands with the reader's reason.
bool Load(const char* path, std::istringstream& in, CMipImage& image, CMipImage& palette) {
  std::string bytes;
  if (!tools::ReadInputFile("tgatool", path, bytes)) return false;
  // The stream belongs to the caller, which lets Info go back to the start and read the header
  // after the decode.
  in.str(std::move(bytes));
  if (TgaReader::LoadImage(in, image, palette)) return true;
  Refuse(path);
  return false;
}

int Info(const char* path) {
  std::istringstream in;
  CMipImage image, palette;
  if (!Load(path, in, image, palette)) return 1;
  // Decoding may leave the stream at its end or in a failed state, and seekg does not move a
  // failed stream, so the state is cleared first.
  in.clear();
  in.seekg(0);
  TgaHeader h;
  if (!TgaReader::ReadHeader(in, h)) return Refuse(path);
  // Bit 0x20 of the descriptor tells the row order: 0x28 prints top-down, 0x08 bottom-up.
  std::printf("width %u\nheight %u\ndepth %u\ntype %u (%s)\nrows %s\n", h.width, h.height,
              h.pixelDepth, h.imageType, TypeName(h.imageType),
              (h.descriptor & 0x20) ? "top-down" : "bottom-up");
  if (h.colorMapType)
    std::printf("colour map %u entries of %u bits from %u\n", h.colorMapLength,
                h.colorMapEntrySize, h.firstEntry);
  std::printf("format %s\n", TgaReader::GetImageFormat(h).GetDescription().c_str());
  return 0;
}

int Convert(const char* from, const char* to) {
  std::string bytes;
  if (!tools::ReadInputFile("tgatool", from, bytes)) return 1;
  std::istringstream in(std::move(bytes));
  CMipImage color;
  // Decoding comes before the output is opened, because opening with trunc empties an existing
  // file; a refused input therefore leaves the old output as it was. As the input is already in
  // memory, IN and OUT may name the same file.
  if (!TgaReader::LoadArgb(in, color)) return Refuse(from);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out || !TgaReader::WriteTga(out, color)) {
    std::fprintf(stderr, "tgatool: cannot write %s\n", to);
    return 1;
  }
  // Closing writes out what is still buffered, and a failure there shows only in the stream state,
  // hence the second test.
  out.close();
  if (!out) {
    std::fprintf(stderr, "tgatool: cannot write %s\n", to);
    return 1;
  }
  return 0;
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("tgatool", kUsage);
  if (!args.Parse(argc, argv, {})) return args.Status();
  const std::vector<std::string>& operands = args.Operands();
  const std::string command = operands.empty() ? "" : operands[0];
  if (command == "info" && operands.size() == 2) return Info(operands[1].c_str());
  if (command == "convert" && operands.size() == 3) {
    // Checked before any file is touched.
    if (!tools::HasExtension(operands[2], ".tga"))
      return args.Bad(operands[2] + ": convert writes TGA files (.tga)");
    return Convert(operands[1].c_str(), operands[2].c_str());
  }
  return args.Usage();
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("tgatool", argc, argv, Run); }
