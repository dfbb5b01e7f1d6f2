// Test helpers for images: pixel access at any width and an image kind that records its locks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/MipImage.h"

namespace imagetest {

inline uint32_t GetPixel(const Vorngen::CImage& image, int x, int y) {
  const uint8_t* p = image.Row(y) + x * static_cast<int>(image.BytesPerPixel());
  uint32_t v = 0;
  std::memcpy(&v, p, image.BytesPerPixel());
  return v;
}

inline void SetPixel(Vorngen::CImage& image, int x, int y, uint32_t v) {
  uint8_t* p = image.Row(y) + x * static_cast<int>(image.BytesPerPixel());
  std::memcpy(p, &v, image.BytesPerPixel());
}

inline void Fill(Vorngen::CImage& image, uint32_t v) {
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x)
      SetPixel(image, static_cast<int>(x), static_cast<int>(y), v);
}

// A memory image that records each Lock and Unlock with the flags it saw.
class RecordingImage : public Vorngen::CMipImage {
 public:
  using CMipImage::CMipImage;
  void Lock(int level) override {
    events.push_back("lock " + std::to_string(flags >> 28));
    CMipImage::Lock(level);
  }
  void Unlock() override {
    events.push_back("unlock " + std::to_string(flags >> 28));
    CMipImage::Unlock();
  }
  std::vector<std::string> events;
};

}  // namespace imagetest
