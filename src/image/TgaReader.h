// TGA files: header checks, pixel formats of the depths, colour maps, raw and run-length pixels,
// and writing an image as an uncompressed true-colour file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <ostream>

#include "image/MipImage.h"
#include "image/PixelFormat.h"

namespace Vorngen {

// The 18-byte header as it lies in the file (little-endian fields).
struct TgaHeader {
  uint8_t idLength = 0;
  uint8_t colorMapType = 0;  // 0 none, 1 present
  uint8_t imageType = 0;      // 1 colour-mapped, 2 true-colour, 9 and 10 their run-length forms
  uint16_t firstEntry = 0;    // first colour-map index that the file supplies
  uint16_t colorMapLength = 0;
  uint8_t colorMapEntrySize = 0;  // bits
  uint16_t xOrigin = 0;
  uint16_t yOrigin = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t pixelDepth = 0;  // bits
  uint8_t descriptor = 0;  // 0x20: the first row in the file is the top row
};

namespace TgaReader {

constexpr int kHeaderBytes = 18;
// Largest width and height the reader accepts.
constexpr uint32_t kMaxDimension = 8192;

// Every reader logs a clear error and returns false on a damaged file or an image it cannot fill;
// it never reads or writes outside the images it is given.

// Why the last reader or writer of this thread returned false, in English.
const char* LastRefusal();

// Reads the header, checks it, and skips the image ID (and the colour map of a true-colour file).
bool ReadHeader(std::istream& in, TgaHeader& header);
bool ReadHeader(std::FILE* in, TgaHeader& header);
// Whether the reader can read a file with this header (the checks of ReadHeader).
bool CheckHeader(const TgaHeader& header);

// Bytes per file pixel: 1, 2, 2, 3 or 4.
inline uint32_t PixelBytes(const TgaHeader& h) { return (h.pixelDepth + 7u) / 8u; }
// 8: palette8; 15/16: r5g5b5, or palette16 with a colour map; 24: r8g8b8; 32: a8r8g8b8; else
// the empty format.
CPixelFormat GetImageFormat(const TgaHeader& header);
// Colour-map entries: 8: r3g3b2; 15/16: r5g5b5; 24: r8g8b8; 32: a8r8g8b8; else the empty format.
CPixelFormat GetPaletteFormat(const TgaHeader& header);

// Colour-mapped types: reads entries first .. length - 1 into the (locked) palette image, which
// must hold `length` entries in the palette format. Other types read nothing and succeed.
bool ReadPalette(std::istream& in, const TgaHeader& header, CImage& palette);
// Raw or run-length pixels into a locked image of at least the header's size whose pixels have
// the file's byte size, in the row order of the descriptor. Pixels that a short file leaves
// unread keep their content; the result is then false.
bool ReadPixels(std::istream& in, const TgaHeader& header, CImage& image);
bool ReadPixels(std::FILE* in, const TgaHeader& header, CImage& image);

bool ReadImage(std::istream& in, CImage& image);
bool ReadImageWithPalette(std::istream& in, CImage& image, CImage& palette);

// Reads a whole file into images it creates: the picture in GetImageFormat and, for colour-mapped
// files, the palette of colourMapLength x 1 entries (otherwise the palette is left empty).
// A seekable stream too short for the header's size is refused before anything is allocated.
bool LoadImage(std::istream& in, CMipImage& image, CMipImage& palette);

// Reads a whole file into an a8r8g8b8 image: colour-mapped pixels through their map, every
// index included, with the entries' own alpha (16- and 24-bit entries are opaque; an index past
// the map reads as opaque black). False for 16-bit indices, which cannot be converted.
bool LoadArgb(std::istream& in, CMipImage& color);

// Writes the image converted to a8r8g8b8 (sources of 24 bits and more) or r5g5b5, as an
// uncompressed true-colour file, top row first.
bool WriteTga(std::ostream& out, CImage& source);

}  // namespace TgaReader
}  // namespace Vorngen
