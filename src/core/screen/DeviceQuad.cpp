// Device quads: the one-colour texture and the screen quad.
#include "core/screen/DeviceQuad.h"

#include "image/Color.h"
#include "platform/DebugLog.h"

namespace Vorngen {

// Supplies a one-colour texture and a screen quad for drawing through the render device. The
// texture object fills its surface, then takes a handle that it owns and releases; a standard
// exception is logged and leaves the handle null. The quad only enters the batch, so the caller
// has to flush it.
CColorTexture::CColorTexture(const CPixelFormat& format, uint32_t argb) {
  try {
    m_surface.Initialize(2, 2, format, kSurfaceTexture | kSurfaceManaged);
    {
      // The scope unlocks the surface before its texture interface is asked for.
      CImageLockScope lock;
      lock.Add(m_surface, CImage::kLockWrite);
      Clear(m_surface, CColor(argb));
    }
    if (m_surface.GetSurface() && m_surface.GetSurface()->GetTexture(&m_handle) != DD_OK)
      m_handle = nullptr;
  } catch (const std::exception& e) {
    LogMessage("Erreur( CColourTexture ) : %s\n", e.what());
    m_handle = nullptr;
  }
}

CColorTexture::~CColorTexture() {
  if (m_handle) m_handle->Release();
}

void AddScreenQuad(CVertexBatch& batch, float x0, float y0, float x1, float y1, float z, float rhw,
                   uint32_t diffuse) {
  // Each corner holds x, y, then the texture coordinates.
  const float corners[4][4] = {
      {x0, y0, 0.0f, 0.0f}, {x1, y0, 1.0f, 0.0f}, {x1, y1, 1.0f, 1.0f}, {x0, y1, 0.0f, 1.0f}};
  batch.BeginPolygon(0x3F, 4);
  for (const auto& c : corners) {
    batch.SetDiffuse(diffuse);
    batch.SetTexCoord0(c[2], c[3]);
    batch.AddVertex(c[0], c[1], z, rhw);
  }
}

}  // namespace Vorngen
