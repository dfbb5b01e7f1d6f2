// Window output into memory: decoding of the bitmap layouts into 0x00RRGGBB pixels.
#include "image/MemoryWindowOutput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Vorngen {

CMemoryWindowOutput::CMemoryWindowOutput(int width, int height)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_pixels(static_cast<size_t>(m_width) * m_height, 0) {}

void CMemoryWindowOutput::DrawBitmap(const CBitmapHeader& header, const uint32_t* colourTable,
                                     const uint8_t* rows, intptr_t rowStride) {
  ++m_draws;
  m_lastHeader = header;
  const int bytes = header.bitCount / 8;
  if (!rows || bytes < 1 || bytes > 4 || header.compression != 0) return;
  const int width = std::min<int64_t>(std::abs(int64_t{header.width}), m_width);
  const int height = std::min<int64_t>(std::abs(int64_t{header.height}), m_height);
  const bool topDown = header.height < 0;
  const int64_t rowCount = std::abs(int64_t{header.height});
  for (int y = 0; y < height; ++y) {
    // A bottom-up bitmap gives its first row to the last line of the picture.
    int64_t sourceRow = topDown ? y : rowCount - 1 - y;
    const uint8_t* p = rows + sourceRow * rowStride;
    for (int x = 0; x < width; ++x, p += bytes) {
      uint32_t v = 0;
      std::memcpy(&v, p, bytes);
      uint32_t rgb;
      switch (bytes) {
        case 1:
          rgb = colourTable ? colourTable[v] & 0xFFFFFF : v * 0x010101;
          break;
        case 2: {
          uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
          rgb = (r << 3) << 16 | (g << 3) << 8 | (b << 3);
          break;
        }
        default:
          rgb = v & 0xFFFFFF;
          break;
      }
      m_pixels[static_cast<size_t>(y) * m_width + x] = rgb;
    }
  }
}

}  // namespace Vorngen
