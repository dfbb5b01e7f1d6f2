// Window output into memory: a client area of 0x00RRGGBB pixels.
#include "image/MemoryWindowOutput.h"

#include <algorithm>

namespace Vorngen {

// Keeps a window's client area in memory, clamping negative sizes to 0 before the buffer is sized
// from them, and decodes each drawn bitmap into it.
CMemoryWindowOutput::CMemoryWindowOutput(int width, int height)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_pixels(static_cast<size_t>(m_width) * m_height, 0) {}

void CMemoryWindowOutput::DrawBitmap(const CBitmapHeader& header, const uint32_t* colorTable,
                                     const uint8_t* rows, intptr_t rowStride) {
  // Counted before decoding, so a draw that changes no pixel still counts.
  ++m_draws;
  m_lastHeader = header;
  DecodeBitmap(header, colorTable, rows, rowStride, m_width, m_height, m_pixels.data(),
               static_cast<size_t>(m_width));
}

}  // namespace Vorngen
