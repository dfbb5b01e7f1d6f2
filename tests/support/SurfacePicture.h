// The pixels of a 16-bit (r5g6b5) or 32-bit (x8r8g8b8) surface as 0x00RRGGBB values, read and
// written under a lock: what the device comparisons compare and start from.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "image/Image.h"

namespace testsupport {

// A picture with every level of each channel somewhere: red across, green down, blue at random.
inline std::vector<uint32_t> GradientPicture(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> picture;
  picture.reserve(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.push_back(static_cast<uint32_t>(x * 255 / (width - 1)) << 16 |
                        static_cast<uint32_t>(y * 255 / (height - 1)) << 8 | (random() & 0xFF));
  return picture;
}

// width x height pixels from the top left, 16-bit pixels widened by bit replication.
inline std::vector<uint32_t> ReadPicture(Vorngen::CImage& surface, int width, int height) {
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(width) * height);
  Vorngen::CImageLockScope lock;
  lock.Add(surface, Vorngen::CImage::kLockRead);
  const bool wide = surface.BytesPerPixel() == 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* at = surface.Row(y) + x * surface.BytesPerPixel();
      uint32_t v = 0;
      if (wide) {
        std::memcpy(&v, at, 4);
        v &= 0xFFFFFF;
      } else {
        uint16_t p;
        std::memcpy(&p, at, 2);
        const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        v = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
      }
      out.push_back(v);
    }
  return out;
}

// Writes 0x00RRGGBB pixels (row after row, width across) from the top left, 16-bit ones
// truncated to r5g6b5.
inline void WritePicture(Vorngen::CImage& surface, const std::vector<uint32_t>& picture,
                         int width) {
  Vorngen::CImageLockScope lock;
  lock.Add(surface, Vorngen::CImage::kLockWrite);
  const bool wide = surface.BytesPerPixel() == 4;
  for (size_t i = 0; i < picture.size(); ++i) {
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    uint8_t* at = surface.Row(y) + x * surface.BytesPerPixel();
    const uint32_t rgb = picture[i];
    if (wide) {
      std::memcpy(at, &rgb, 4);
    } else {
      const uint16_t p = static_cast<uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) |
                                               ((rgb >> 3) & 0x001F));
      std::memcpy(at, &p, 2);
    }
  }
}

}  // namespace testsupport
