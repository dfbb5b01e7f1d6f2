// BMP files: the file and information headers, colour tables, and 1-, 4-, 8-, 16-, 24- and
// 32-bit uncompressed (and bit-field) pixels in either row order, read into 0x00RRGGBB pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorngen {

struct CBmpImage {
  int width = 0;
  int height = 0;
  int bitCount = 0;              // of the file's pixels
  std::vector<uint32_t> colors;  // the colour table, 0x00RRGGBB
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first, width x height
};

namespace BmpReader {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
// Largest width and height the reader accepts.
constexpr int kMaxDimension = 8192;

// The colour table of a paletted file (bit count 8 or less, information header of at least 40
// bytes): its first n entries, n the colours-used field or 2^bit count, cut to the entries the
// bytes hold. False, with a logged error, for another file or damaged headers.
bool ReadColorTable(const uint8_t* data, size_t size, std::vector<uint32_t>& colors);

// Reads a whole file held in memory; false, with a logged error, on a damaged or unsupported
// file (run-length compression among them). Never reads outside the bytes.
bool Read(const uint8_t* data, size_t size, CBmpImage& image);
// The same from a file (at most 256 MiB).
bool ReadFile(const std::string& path, CBmpImage& image);

}  // namespace BmpReader
}  // namespace Vorngen
