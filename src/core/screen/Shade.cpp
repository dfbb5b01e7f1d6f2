// Half-strength shading of a rectangle toward a colour, in memory or through the render device.
#include <algorithm>

#include "core/Engine.h"
#include "core/screen/DeviceQuad.h"
#include "core/screen/ScreenSettings.h"
#include "display/DirectDrawWindow.h"
#include "image/Color.h"
#include "image/Draw.h"
#include "image/Image.h"
#include "image/PixelFormat.h"
#include "render3d/IntRect.h"

namespace Vorngen {

namespace {
// Each channel's mask without its top bit: (pixel >> 1) & this keeps every channel in its field.
uint32_t HalfMask(const CPixelFormat& format) {
  auto half = [](uint32_t mask) { return (mask >> 1) & mask; };
  return half(format.redMask) | half(format.greenMask) | half(format.blueMask);
}

template <typename Pixel>
void ShadeRows(CImage& surface, int left, int top, int right, int bottom, uint32_t packed,
               uint32_t mask) {
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<Pixel*>(surface.Row(y));
    for (int x = left; x < right; ++x) row[x] = static_cast<Pixel>(((row[x] >> 1) & mask) + packed);
  }
}

// The hardware path: a quad blended over the back buffer with the colour's own alpha.
bool ShadeThroughDevice(const CImage& surface, const CIntRect& rect, uint32_t color) {
  IDirect3DDevice3* device = GetDirect3DDevice();
  // A locked back buffer is being drawn in memory: shading it there keeps the order.
  if (&surface != &BackBufferSurface || surface.IsLocked() || !device ||
      !CurrentScreenSettings().hardware)
    return false;
  CColorTexture texture(CPixelFormat(kFormatA8R8G8B8), color);
  device->SetTexture(0, texture.Handle());
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
  CVertexBatch& batch = SharedBatch();
  batch.m_Device = device;
  AddScreenQuad(batch, static_cast<float>(rect.left), static_cast<float>(rect.top),
                static_cast<float>(rect.right), static_cast<float>(rect.bottom), 0.9f, 0.1f, color);
  batch.Flush();
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
  return true;
}
}  // namespace

void IEngine::ShadeRect(CImage& surface, const CIntRect& rect, uint32_t color) {
  if (ShadeThroughDevice(surface, rect, color)) return;
  const uint32_t bits = surface.format.bitsPerPixel;
  if (bits != 16 && bits != 32) return;
  CImageLockScope lock;
  lock.Add(surface, CImage::kLockWrite);
  if (!surface.pixels) return;
  // Left and top inclusive, right and bottom exclusive, kept inside the surface.
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, static_cast<int>(surface.width));
  const int bottom = std::min(rect.bottom, static_cast<int>(surface.height));
  if (left >= right || top >= bottom) return;
  const uint32_t mask = HalfMask(surface.format);
  const uint32_t packed = (PackColor(surface.format, CColor(color)) >> 1) & mask;
  if (bits == 32)
    ShadeRows<uint32_t>(surface, left, top, right, bottom, packed, mask);
  else
    ShadeRows<uint16_t>(surface, left, top, right, bottom, packed, mask);
}

}  // namespace Vorngen
