/*
 * Turns ARGB pictures into JPEG bytes for fixtures by repacking each pixel as blue, green, red and
 * handing the rows to the host's encoder; the alpha byte is dropped. A picture whose pixel count
 * disagrees with its size gives an empty string, and so does an encoder failure.
 */
#include "authoring/JpegWriter.h"

#include <cstdint>
#include <vector>

#include "host/Jpeg.h"

namespace authoring {

std::string BuildJpeg(const SpritePicture& picture, int quality) {
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  if (picture.width <= 0 || picture.height <= 0 || picture.pixels.size() != count) return {};
  std::vector<uint8_t> bgr(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = picture.pixels[i];
    bgr[3 * i] = static_cast<uint8_t>(p);
    bgr[3 * i + 1] = static_cast<uint8_t>(p >> 8);
    bgr[3 * i + 2] = static_cast<uint8_t>(p >> 16);
  }
  std::vector<uint8_t> jpeg;
  if (!host::EncodeJpegBgr24(bgr.data(), picture.width, picture.height, 0, quality, jpeg, true))
    return {};
  return std::string(jpeg.begin(), jpeg.end());
}

SpritePicture SolidPicture(int width, int height, uint32_t argb) {
  SpritePicture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<size_t>(width) * height, argb);
  return p;
}

}  // namespace authoring
