// Fixture writer of TGA files: header, ID, colour map, raw or run-length pixel data.
#include "authoring/TgaWriter.h"

#include <algorithm>

namespace authoring {
namespace {

// Writes a TGA file from a fixture: the 18-byte header, the ID, the colour map, then the pixels in
// file row order, raw or as run-length packets. Header fields are taken from the fixture without
// being checked against the data, so a test can make them disagree. Multi-byte values go out low
// byte first.
void PutWord(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void PutValue(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Runs of two or more equal values become run packets, the rest raw packets of up to 128.
void PutPackets(std::string& out, const std::vector<uint32_t>& values, size_t begin, size_t end,
                int bytes) {
  size_t i = begin;
  while (i < end) {
    size_t run = 1;
    while (i + run < end && run < 128 && values[i + run] == values[i]) ++run;
    if (run >= 2) {
      // The top bit marks a run and the low seven bits hold its length less one: five equal values
      // give 0x84, and 128 is the longest run.
      out += static_cast<char>(0x80 | (run - 1));
      PutValue(out, values[i], bytes);
      i += run;
      continue;
    }
    // A raw packet stops before the next equal pair, leaving it for a run packet: A B B becomes
    // one raw value and a run of two.
    size_t raw = 1;
    while (i + raw < end && raw < 128 &&
           !(i + raw + 1 < end && values[i + raw] == values[i + raw + 1]))
      ++raw;
    out += static_cast<char>(raw - 1);
    for (size_t k = 0; k < raw; ++k) PutValue(out, values[i + k], bytes);
    i += raw;
  }
}

}  // namespace

std::string BuildTga(const TgaFixture& f) {
  std::string out;
  out += static_cast<char>(f.id.size());
  out += static_cast<char>(f.colorMapType);
  out += static_cast<char>(f.imageType);
  PutWord(out, f.firstEntry);
  PutWord(out, f.colorMapLength);
  out += static_cast<char>(f.colorMapEntrySize);
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, f.width);
  PutWord(out, f.height);
  out += static_cast<char>(f.pixelDepth);
  out += static_cast<char>((f.topDown ? 0x20 : 0) | f.descriptorExtra);
  out += f.id;
  // Rounded up to whole bytes: 15 bits take 2.
  const int entryBytes = (f.colorMapEntrySize + 7) / 8;
  for (uint32_t entry : f.colorMap) PutValue(out, entry, entryBytes);

  // File order: top row first, or bottom row first.
  std::vector<uint32_t> ordered;
  ordered.reserve(f.pixels.size());
  const size_t w = f.width, h = f.height;
  for (size_t r = 0; r < h; ++r) {
    // With bottom-up order and a height of 3, the rows are written 2, 1, 0.
    size_t row = f.topDown ? r : h - 1 - r;
    for (size_t x = 0; x < w; ++x) {
      size_t i = row * w + x;
      // Missing pixels are written as 0, so the data always fills width by height.
      ordered.push_back(i < f.pixels.size() ? f.pixels[i] : 0);
    }
  }
  const int bytes = (f.pixelDepth + 7) / 8;
  if (f.imageType == 9 || f.imageType == 10) {
    if (f.packetsCrossRows) {
      PutPackets(out, ordered, 0, ordered.size(), bytes);
    } else {
      for (size_t r = 0; r < h; ++r) PutPackets(out, ordered, r * w, (r + 1) * w, bytes);
    }
  } else {
    for (uint32_t v : ordered) PutValue(out, v, bytes);
  }
  return out;
}

}  // namespace authoring
