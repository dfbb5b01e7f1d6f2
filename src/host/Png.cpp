// PNG files of 32-bit pixels through cairo's image surfaces.
#include "host/Png.h"

#include <cairo.h>

#include <cstring>

namespace host {

// Pixels pass through a temporary cairo image surface in both directions. WritePng copies the
// caller's rows into the surface and has cairo encode it; ReadPng has cairo decode a file and
// copies the rows out with the top byte cleared. Each call creates its own surface and destroys it
// on every return path, so nothing is shared between calls.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height,
              int pitchBytes) {
  if (!pixels || width <= 0 || height <= 0 || pitchBytes < width * 4) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto* source = reinterpret_cast<const unsigned char*>(pixels);
  // Rows are copied one at a time because pitchBytes and cairo's stride may differ; bytes beyond
  // width * 4 in a source row are skipped.
  for (int y = 0; y < height; ++y)
    std::memcpy(data + static_cast<size_t>(y) * stride,
                source + static_cast<size_t>(y) * pitchBytes, static_cast<size_t>(width) * 4);
  cairo_surface_mark_dirty(surface);
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return status == CAIRO_STATUS_SUCCESS;
}

bool ReadPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  const cairo_status_t status = cairo_surface_status(surface);
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (status != CAIRO_STATUS_SUCCESS ||
      (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)) {
    // An error surface must be destroyed too. The caller's outputs are still untouched here.
    cairo_surface_destroy(surface);
    return false;
  }
  width = cairo_image_surface_get_width(surface);
  height = cairo_image_surface_get_height(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    // Cairo keeps ARGB32 colours premultiplied, so white at alpha 0x80 comes out as 0x808080.
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = row[x] & 0xFFFFFF;
  }
  cairo_surface_destroy(surface);
  return true;
}

}  // namespace host
