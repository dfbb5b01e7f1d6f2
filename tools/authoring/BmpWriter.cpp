// Fixture writer of BMP files: file and information headers, colour table, padded pixel rows.
#include "authoring/BmpWriter.h"

namespace authoring {
namespace {

// Lays out a whole BMP in memory: the two headers, then the optional bit-field masks, the colour
// table and the padded pixel rows. Sizes and the pixel offset are worked out before anything is
// appended, so the writes that follow must keep to that order and those sizes. Every header field,
// mask and table entry goes through one helper that puts the low byte first, whatever the host.
void Put(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string BuildBmp(const BmpFixture& f) {
  // Rows are padded to whole 4-byte words: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4
  // gives 12 bytes.
  const size_t rowBytes = (static_cast<size_t>(f.width) * f.bitCount + 31) / 32 * 4;
  const uint32_t tableBytes = static_cast<uint32_t>(f.colors.size() * 4 + (f.bitFields ? 12 : 0));
  const uint32_t offset = 14 + 40 + tableBytes;
  std::string out;
  out += "BM";
  Put(out, static_cast<uint32_t>(offset + rowBytes * f.height), 4);
  Put(out, 0, 4);
  Put(out, offset, 4);
  Put(out, 40, 4);
  Put(out, static_cast<uint32_t>(f.width), 4);
  Put(out, static_cast<uint32_t>(f.topDown ? -f.height : f.height), 4);
  Put(out, 1, 2);
  Put(out, static_cast<uint32_t>(f.bitCount), 2);
  Put(out, f.bitFields ? 3 : f.compression, 4);
  Put(out, static_cast<uint32_t>(rowBytes * f.height), 4);
  Put(out, 2835, 4);
  Put(out, 2835, 4);
  Put(out, f.colorsUsed ? f.colorsUsed : static_cast<uint32_t>(f.colors.size()), 4);
  Put(out, 0, 4);
  if (f.bitFields)
    for (uint32_t mask : f.masks) Put(out, mask, 4);
  for (uint32_t c : f.colors) Put(out, c, 4);  // blue, green, red, 0
  for (int y = 0; y < f.height; ++y) {
    const int row = f.topDown ? y : f.height - 1 - y;
    std::string bytes(rowBytes, '\0');
    for (int x = 0; x < f.width; ++x) {
      const size_t i = static_cast<size_t>(row) * f.width + x;
      // A short pixel list leaves the remaining pixels zero.
      const uint32_t v = i < f.pixels.size() ? f.pixels[i] : 0;
      if (f.bitCount < 8) {
        const size_t bit = static_cast<size_t>(x) * f.bitCount;
        // The leftmost pixel takes the high bits: at 4 bits, x = 1 gives shift 8 - 4 - 4 = 0.
        // Values must fit in bitCount bits, as nothing masks them.
        bytes[bit / 8] = static_cast<char>(static_cast<uint8_t>(bytes[bit / 8]) |
                                           (v << (8 - f.bitCount - bit % 8)));
      } else {
        const int n = f.bitCount / 8;
        for (int k = 0; k < n; ++k)
          bytes[static_cast<size_t>(x) * n + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
      }
    }
    out += bytes;
  }
  return out;
}

}  // namespace authoring
