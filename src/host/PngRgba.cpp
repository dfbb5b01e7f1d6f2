// PNG files with their alpha through libpng's simplified interface.
#include "host/PngRgba.h"

#include <png.h>

namespace host {

// Reading and writing each fill a png_image header and let libpng convert to or from packed 32-bit
// BGRA. The read goes in two stages, header first and pixels second, so the size is checked before
// memory is taken.
bool ReadPngArgb(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height,
                 std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message[0] ? image.message : "not a readable PNG";
    return false;
  }
  // The limit bounds the buffer below: 16384 x 16384 pixels of 4 bytes are 1 GiB.
  if (image.width < 1 || image.height < 1 || image.width > kPngMaxSide ||
      image.height > kPngMaxSide) {
    png_image_free(&image);
    error = "larger than " + std::to_string(kPngMaxSide) + " pixels on a side";
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: 0xAARRGGBB on a little-endian machine
  std::vector<uint32_t> out(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
    error = image.message[0] ? image.message : "damaged PNG";
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  // Handed over only after a full decode, so a failed read leaves the caller's pixels and sizes as
  // they were.
  pixels = std::move(out);
  return true;
}

bool WritePngArgb(const std::string& path, const uint32_t* pixels, int width, int height) {
  if (!pixels || width < 1 || height < 1) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  // The zeros mean no conversion to 8 bits, as the samples already are, and rows packed without
  // gaps.
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace host
