// What the screen fill and the shaded rectangles draw through the render device: a 2 x 2
// texture of one colour made for one draw, and a screen quad added to the vertex batch.
#pragma once

#include <cstdint>

#include "display/DirectDrawSurface.h"
#include "meshdraw/VertexBatch.h"

namespace Vorngen {

class CColorTexture {
 public:
  // A managed texture in the format, every texel the colour (0xAARRGGBB); no handle when it
  // cannot be made.
  CColorTexture(const CPixelFormat& format, uint32_t argb);
  ~CColorTexture();
  CColorTexture(const CColorTexture&) = delete;
  CColorTexture& operator=(const CColorTexture&) = delete;

  IDirect3DTexture2* Handle() const { return m_handle; }

 private:
  CDirectDrawSurface m_surface;
  IDirect3DTexture2* m_handle = nullptr;
};

// One polygon of the corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) with texture coordinates 0
// to 1 and the diffuse colour, at depth z and rhw; clip byte 0x3F.
void AddScreenQuad(CVertexBatch& batch, float x0, float y0, float x1, float y1, float z, float rhw,
                   uint32_t diffuse);

}  // namespace Vorngen
