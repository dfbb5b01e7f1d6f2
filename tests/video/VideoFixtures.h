// Test helpers for the video tests: pictures, frame buffers and "IX" payloads.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "authoring/IxWriter.h"
#include "video/MovieFrameDecoder.h"

namespace videotest {

// A smooth picture with a few hard edges (0x00RRGGBB), shifted by (dx, dy) per frame.
inline std::vector<uint32_t> TestPicture(int width, int height, int frame = 0) {
  std::vector<uint32_t> p(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int X = x + 2 * frame, Y = y + frame;
      int r = (X * 255) / (width + 64), g = (Y * 255) / (height + 64);
      int b = static_cast<int>(128 + 100 * std::sin(X * 0.05) * std::cos(Y * 0.07));
      const int cx = X - width / 2, cy = Y - height / 2;
      if (cx * cx + cy * cy < (height / 4) * (height / 4)) r = 240, g = 200, b = 40;
      if ((X / 24 + Y / 24) % 7 == 0) r /= 3, g /= 3, b /= 3;
      p[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(r << 16 | g << 8 | b);
    }
  return p;
}

template <typename T>
std::vector<T> Noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<T> v(n);
  for (auto& x : v) x = static_cast<T>(rng());
  return v;
}

// A component block with only an explicit value at position 0.
inline void DcOnly(authoring::IxStreamWriter& w, int value) {
  int values[64] = {};
  values[0] = value;
  w.Component(values);
}

// A key frame whose every block is a DCT block with the given DC values of Y, Cb and Cr.
inline std::vector<uint8_t> FlatKeyFrame(int width, int height, int quality, int y, int cb,
                                         int cr) {
  authoring::IxStreamWriter w;
  for (int b = 0; b < width / 8 * (height / 8); ++b) {
    w.Bits(0b110, 3);
    DcOnly(w, y);
    DcOnly(w, cb);
    DcOnly(w, cr);
  }
  return w.Finish(-quality);
}

// Decodes with a decoder set up for the depth; the destination starts filled with `fill`.
struct Decoded {
  bool ok;
  std::vector<uint8_t> bytes;
  uint32_t Pixel(int depth, int width, int x, int y) const {
    const size_t i = static_cast<size_t>(y) * width + x;
    if (depth == 32)
      return static_cast<uint32_t>(bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                                   bytes[4 * i + 3] << 24);
    return static_cast<uint32_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
};

inline Decoded Decode(int depth, int width, int height, const std::vector<uint8_t>& payload,
                      const void* reference, uint8_t fill = 0xA5) {
  Vorngen::MovieFrameDecoder d;
  const bool set = depth == 15   ? d.IxInit15(height, width)
                   : depth == 16 ? d.IxInit16(height, width)
                                 : d.IxInit32(height, width);
  Decoded out{false, std::vector<uint8_t>(d.FrameBytes(), fill)};
  if (set) out.ok = d.IxDecodeFrame(payload.data(), payload.size(), reference, out.bytes.data());
  return out;
}

}  // namespace videotest
