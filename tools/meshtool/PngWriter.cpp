// Minimal PNG writer: signature, IHDR, one zlib-compressed IDAT of unfiltered rows, IEND.
#include "PngWriter.h"

#include <zlib.h>

#include <vector>

namespace meshtool {

namespace {

// Appends v with its highest byte first, the order PNG uses for its 32-bit fields: 640 (0x280)
// goes out as 00 00 02 80.
void PutU32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

void Chunk(std::string& out, const char type[4], const std::string& data) {
  PutU32(out, uint32_t(data.size()));
  // The checksum covers the type and the data but not the length, so these two are joined first.
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutU32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

std::string EncodePng(const uint32_t* pixels, uint32_t width, uint32_t height) {
  std::vector<Bytef> raw;
  // Each row takes one filter byte and three bytes per pixel: 640x480 needs 480 * 1921 = 922080
  // bytes.
  raw.reserve(size_t(height) * (1 + 3 * size_t(width)));
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = pixels[size_t(y) * width + x];
      raw.push_back(Bytef(p >> 16));
      raw.push_back(Bytef(p >> 8));
      raw.push_back(Bytef(p));
    }
  }
  // This is the worst case; compress2 replaces packedSize with the real length, which IDAT must
  // use instead of packed.size().
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<Bytef> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK) return {};

  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutU32(header, width);
  PutU32(header, height);
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  header +=
      std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  Chunk(out, "IHDR", header);
  Chunk(out, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
  Chunk(out, "IEND", std::string());
  return out;
}

}  // namespace meshtool
