// The last frame presented, compared row by row with the next one, and the names of Mesa's
// processor renderers.
#include "host/ShownFrame.h"

#include <algorithm>
#include <cstring>

namespace host {

// Keeps a packed copy of the last frame and answers whether the next one differs from it. The copy
// has no row padding, so a row starts at row * rowBytes whatever the caller's pitch. One path
// checks just the spans the caller lists as changed; the other compares whole rows. Forget clears
// m_kept, which makes the next call copy everything.
bool CShownFrame::Unchanged(const void* pixels, int width, int height, int pitchBytes,
                            PresentFormat format, const FrameChanges* changes) {
  const size_t pixelBytes = format == PresentFormat::R5G6B5 ? 2 : 4;
  const size_t rowBytes = static_cast<size_t>(width) * pixelBytes;
  const uint8_t* from = static_cast<const uint8_t*>(pixels);
  const bool same = m_kept && width == m_width && height == m_height && format == m_format;
  // The spans describe changes to one buffer, so source, address and pitch must all match the last
  // full pass; source 0 means none.
  if (same && changes && changes->rows && changes->source && changes->source == m_source &&
      pixels == m_from && pitchBytes == m_pitch) {
    bool unchanged = true;
    for (int row = 0; row < height; ++row) {
      const int left = std::max(changes->rows[row].left, 0);
      const int right = std::min(changes->rows[row].right, width);
      if (left >= right) continue;
      uint8_t* kept = &m_pixels[row * rowBytes + left * pixelBytes];
      const uint8_t* now = from + row * ptrdiff_t{pitchBytes} + left * pixelBytes;
      const size_t bytes = static_cast<size_t>(right - left) * pixelBytes;
      if (std::memcmp(kept, now, bytes) == 0) continue;
      // No early exit at a difference: later changed rows must reach the copy too.
      std::memcpy(kept, now, bytes);
      unchanged = false;
    }
    return unchanged;
  }
  m_from = pixels;
  m_pitch = pitchBytes;
  m_source = changes && changes->rows ? changes->source : 0;
  int row = 0;
  if (same) {
    // Rows above the first difference are already equal, so copying starts at that row.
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
  // glGetString may give null.
  if (!name) return false;
  for (const char* driver : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(name, driver)) return true;
  return false;
}

}  // namespace host
