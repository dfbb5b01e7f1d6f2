// xwd screenshots: a big-endian header, colour map entries, then the pixels.
#include "support/XwdCapture.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

// Runs xwd, decodes its dump into a Screenshot and turns single pixels into RGB values. CaptureXwd
// reads the big-endian header through Be32, checks it against the amount of data and copies the
// pixel rows out. Rgb then relies on those header values for row length, byte order and channel
// masks, so it needs a successful capture and coordinates inside the picture.
uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

}  // namespace

uint32_t Screenshot::Rgb(int x, int y) const {
  const uint8_t* p = pixels.data() + static_cast<size_t>(y) * bytesPerLine + x * bitsPerPixel / 8;
  uint32_t v = 0;
  int bytes = bitsPerPixel / 8;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<uint32_t>(p[i]) << (msbFirst ? 8 * (bytes - 1 - i) : 8 * i);
  uint32_t rgb = 0;
  for (int c = 0; c < 3; ++c) {
    uint32_t mask = masks[c];
    int shift = 0;
    // Moves the mask down to bit 0: 0xF800 ends as 0x1F with shift 11, and the next loop counts
    // width 5.
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    int width = 0;
    while (mask >> width) ++width;
    uint32_t value = (v & masks[c]) >> shift;
    uint32_t wide = value;
    if (width >= 8) {
      wide = value >> (width - 8);
    } else if (width > 0) {
      wide = value << (8 - width);
      // A 5-bit value 0x15 becomes 0xA8, then 0xA8 | 0x05 = 0xAD; 0x1F reaches the full 0xFF.
      wide |= wide >> width;  // the top bits repeated below, as displays widen
    }
    rgb |= (wide & 0xFF) << (16 - 8 * c);
  }
  return rgb;
}

bool CaptureXwd(const std::string& window, Screenshot& shot, std::string& error) {
  const char* display = std::getenv("DISPLAY");
  if (!display) {
    error = "DISPLAY is not set";
    return false;
  }
  // The window argument goes to the shell as it is, so a title with spaces must come already
  // quoted.
  std::string command = "xwd " + window + " -silent -display " + display;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    error = "cannot run xwd";
    return false;
  }
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    data.insert(data.end(), buffer, buffer + n);
  pclose(pipe);
  // The header fields read below end at byte 80, so this check also keeps those reads inside the
  // data.
  if (data.size() < 100) {
    error = "xwd gave " + std::to_string(data.size()) + " bytes";
    return false;
  }
  uint32_t headerSize = Be32(&data[0]);
  uint32_t format = Be32(&data[8]);
  shot.width = static_cast<int>(Be32(&data[16]));
  shot.height = static_cast<int>(Be32(&data[20]));
  shot.msbFirst = Be32(&data[28]) == 1;
  shot.bitsPerPixel = static_cast<int>(Be32(&data[44]));
  shot.bytesPerLine = static_cast<int>(Be32(&data[48]));
  shot.masks[0] = Be32(&data[56]);
  shot.masks[1] = Be32(&data[60]);
  shot.masks[2] = Be32(&data[64]);
  uint32_t colors = Be32(&data[76]);
  // Each colour map entry takes 12 bytes: a header of 107 bytes and 256 entries put the first
  // pixel at 3179.
  size_t start = headerSize + static_cast<size_t>(colors) * 12;
  size_t size = static_cast<size_t>(shot.bytesPerLine) * shot.height;
  // On failure shot keeps the rejected header's values, while its pixels stay as they were.
  if (format != 2 ||
      (shot.bitsPerPixel != 16 && shot.bitsPerPixel != 24 && shot.bitsPerPixel != 32) ||
      data.size() < start + size) {
    error = "unexpected xwd image: format " + std::to_string(format) + ", " +
            std::to_string(shot.bitsPerPixel) + " bits, " + std::to_string(data.size()) +
            " bytes for " + std::to_string(start + size);
    return false;
  }
  shot.pixels.assign(data.begin() + start, data.begin() + start + size);
  return true;
}

}  // namespace testsupport
