// Window output into memory: a client area of 0x00RRGGBB pixels, for tests and headless runs.
#pragma once

#include <vector>

#include "image/WindowOutput.h"

namespace Vorngen {

class CMemoryWindowOutput : public CWindowOutput {
 public:
  CMemoryWindowOutput(int width, int height);

  // Pixels outside the client area are cut; 8-bit pixels without a colour table show as grey.
  void DrawBitmap(const CBitmapHeader& header, const uint32_t* colorTable, const uint8_t* rows,
                  intptr_t rowStride) override;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  uint32_t Pixel(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
  int DrawCount() const { return m_draws; }
  const CBitmapHeader& LastHeader() const { return m_lastHeader; }

 private:
  int m_width, m_height;
  std::vector<uint32_t> m_pixels;
  int m_draws = 0;
  CBitmapHeader m_lastHeader;
};

}  // namespace Vorngen
