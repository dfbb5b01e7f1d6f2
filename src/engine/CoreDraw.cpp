// Engine core drawing services: clamped rectangle fills and the developer frame-rate text.
#include <algorithm>
#include <cstdio>

#include "core/screen/DeviceQuad.h"
#include "core/screen/ScreenSettings.h"
#include "display/DirectDrawWindow.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "image/Color.h"
#include "image/Draw.h"
#include "image/Image.h"
#include "image/IntPoint.h"
#include "image/PixelFormat.h"
#include "render3d/IntRect.h"

namespace Vorngen {

// Fills rectangles on an image and prints the frame rate for developers. Corners are clamped to
// the last pixel, so at a width of 1024 a right edge of 1024 becomes 1023. With relock set, the
// surface is unlocked before the fill and locked for writing again afterwards.
void CCore::FillScreenRect(const CIntRect& rect, uint32_t color, CImage& surface, bool relock) {
  const int maxX = m_gameWidth - 1, maxY = m_gameHeight - 1;
  const CIntRect clamped(std::clamp(rect.left, 0, maxX), std::clamp(rect.top, 0, maxY),
                         std::clamp(rect.right, 0, maxX), std::clamp(rect.bottom, 0, maxY));
  if (relock) {
    surface.flags &= CImage::kUnlockMask;
    surface.Unlock();
  }
  FillRect(surface, clamped, CColor(color));
  if (relock) surface.LockWithFlags(CImage::kLockWrite, 0);
}

int CCore::DrawFps(const double /*stats*/[3]) {
  constexpr int kKeyS = 31;
  if (!m_devMode || !IsKeyHeld(kKeyS)) return 0;
  CImage& target = BackBufferSurface;
  CImageLockScope lock;
  lock.Add(target, CImage::kLockWrite);
  if (!target.pixels) return 0;
  char text[32];
  std::snprintf(text, sizeof text, "fps %6.2f", static_cast<double>(m_fps));
  const float w = m_gameWidth, h = m_gameHeight;
  // The black copy is drawn first and the white one over it, up and to the left, which gives a
  // shadow. At 1024 by 768 they start at 10,10 and 8,8.
  DrawBitmapText(
      target,
      CIntPoint(static_cast<int>(w * (10.0f / 1024.0f)), static_cast<int>(h * (10.0f / 768.0f))),
      text, CColor(0xFF000000));
  DrawBitmapText(
      target,
      CIntPoint(static_cast<int>(w * (8.0f / 1024.0f)), static_cast<int>(h * (8.0f / 768.0f))),
      text, CColor(0xFFFFFFFF));
  return 0;
}

}  // namespace Vorngen
