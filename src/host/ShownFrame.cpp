// The last frame presented, compared row by row with the next one, and the names of Mesa's
// processor renderers.
#include "host/ShownFrame.h"

#include <cstring>

namespace host {

bool CShownFrame::Unchanged(const void* pixels, int width, int height, int pitchBytes,
                            PresentFormat format) {
  const size_t rowBytes = static_cast<size_t>(width) * (format == PresentFormat::R5G6B5 ? 2 : 4);
  const uint8_t* from = static_cast<const uint8_t*>(pixels);
  int row = 0;
  if (m_kept && width == m_width && height == m_height && format == m_format) {
    while (row < height && std::memcmp(&m_pixels[row * rowBytes],
                                       from + row * ptrdiff_t{pitchBytes}, rowBytes) == 0)
      ++row;
    if (row == height) return true;
  } else {
    m_pixels.resize(rowBytes * static_cast<size_t>(height));
    m_width = width;
    m_height = height;
    m_format = format;
  }
  for (; row < height; ++row)
    std::memcpy(&m_pixels[row * rowBytes], from + row * ptrdiff_t{pitchBytes}, rowBytes);
  m_kept = true;
  return false;
}

bool IsSoftwareGlRenderer(const char* name) {
  if (!name) return false;
  for (const char* driver : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(name, driver)) return true;
  return false;
}

}  // namespace host
