// An image inside a larger block whose border holds a canary pattern, so that a write outside
// the image, or past its width into the row padding, shows.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "image/Image.h"

namespace rastertest {

class CanaryImage : public Vorngen::CImage {
 public:
  static constexpr uint8_t kCanary = 0xA5;

  CanaryImage(uint32_t w, uint32_t h, const Vorngen::CPixelFormat& f, uint32_t border = 8)
      : m_border(border), m_outerWidth(w + 2 * border), m_outerHeight(h + 2 * border) {
    Setup(w, h, f, static_cast<int>(m_outerWidth), 0, 1);
    m_block.assign(size_t{m_outerWidth} * m_outerHeight * BytesPerPixel(), kCanary);
    pixels = m_block.data() + (size_t{border} * m_outerWidth + border) * BytesPerPixel();
    Fill(0);
  }
  void Lock(int) override {}
  void Unlock() override {}

  void Fill(uint32_t value) {
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) Set(static_cast<int>(x), static_cast<int>(y), value);
  }
  uint32_t Get(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, Row(y) + size_t(x) * BytesPerPixel(), BytesPerPixel());
    return v;
  }
  void Set(int x, int y, uint32_t v) {
    std::memcpy(Row(y) + size_t(x) * BytesPerPixel(), &v, BytesPerPixel());
  }
  // Every byte outside the image still holds the canary.
  bool CanariesIntact() const {
    const size_t bpp = BytesPerPixel();
    for (uint32_t y = 0; y < m_outerHeight; ++y)
      for (uint32_t x = 0; x < m_outerWidth; ++x) {
        const bool inside =
            y >= m_border && y < m_border + height && x >= m_border && x < m_border + width;
        if (inside) continue;
        const uint8_t* p = m_block.data() + (size_t{y} * m_outerWidth + x) * bpp;
        for (size_t b = 0; b < bpp; ++b)
          if (p[b] != kCanary) return false;
      }
    return true;
  }

 private:
  uint32_t m_border, m_outerWidth, m_outerHeight;
  std::vector<uint8_t> m_block;
};

// Geometry without storage behind it, for binding checks that never draw.
class ImageView : public Vorngen::CImage {
 public:
  ImageView(uint32_t w, uint32_t h, const Vorngen::CPixelFormat& f, int pitch = 0) {
    Setup(w, h, f, pitch, 0, 1);
    pixels = m_storage;
  }
  void Lock(int) override {}
  void Unlock() override {}

 private:
  uint8_t m_storage[16] = {};
};

}  // namespace rastertest
