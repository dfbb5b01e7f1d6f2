// Window output over the host display: the bitmap read into 0x00RRGGBB pixels, then drawn.
#include "display/HostWindowOutput.h"

#include <algorithm>
#include <cstdlib>

#include "host/Display.h"

namespace Vorngen {

// Cuts the bitmap to the smaller of its own size and the client area, decodes it into a buffer
// kept between calls and passes that to the host display. A failed decode draws nothing.
void CHostWindowOutput::DrawBitmap(const CBitmapHeader& header, const uint32_t* colorTable,
                                   const uint8_t* rows, intptr_t rowStride) {
  host::CHostDisplay& display = host::Display();
  if (!display.IsOpen()) return;
  host::ClientRect client = display.GetClientRect();
  int width = static_cast<int>(
      std::min<int64_t>(std::abs(int64_t{header.width}), client.right - client.left));
  // The height may be negative and counts by its size; widening to 64 bits first keeps abs defined
  // for the lowest int.
  int height = static_cast<int>(
      std::min<int64_t>(std::abs(int64_t{header.height}), client.bottom - client.top));
  if (width <= 0 || height <= 0) return;
  m_pixels.assign(static_cast<size_t>(width) * height, 0);
  if (!DecodeBitmap(header, colorTable, rows, rowStride, width, height, m_pixels.data(),
                    static_cast<size_t>(width)))
    return;
  display.DrawPicture(m_pixels.data(), width, height, width * 4);
}

}  // namespace Vorngen
