// Window output over the host display: images shown in the program's own window.
#pragma once

#include <vector>

#include "image/WindowOutput.h"

namespace Vorngen {

class CHostWindowOutput : public CWindowOutput {
 public:
  // Reads the bitmap, cut to the client area, and has the host display draw it over the
  // picture shown; nothing is drawn while no window is open.
  void DrawBitmap(const CBitmapHeader& header, const uint32_t* colorTable, const uint8_t* rows,
                  intptr_t rowStride) override;

 private:
  std::vector<uint32_t> m_pixels;
};

}  // namespace Vorngen
