// Rectangles carried between cameras and the screen rectangle of an oriented box.
#pragma once

#include "render3d/Camera.h"

namespace Vorngen {

struct BoxScreenExtent {
  CIntRect rect;
  float nearestInvZ = 0.0f;  // largest 1/z of the visible part (1/near when it crosses near)
  bool visible = false;

  BoxScreenExtent() = default;
  BoxScreenExtent(const CIntRect& r, float invZ) : rect(r), nearestInvZ(invZ) {}
  BoxScreenExtent(const BoxScreenExtent& first, bool isVisible)
      : rect(first.rect), nearestInvZ(first.nearestInvZ), visible(isVisible) {}
  BoxScreenExtent& operator=(const BoxScreenExtent&) = default;
};

// Pixel bounds as floats, widened point by point.
struct PixelBounds {
  float xmin, xmax, ymin, ymax;
};

// Truncates towards zero after clamping into the range where a one-pixel margin still fits an
// int; not-a-number gives 0.
int TruncateToPixel(float v);

// r (pixels of from) as seen by to, in to's pixels, with a one-pixel margin.
CIntRect ProjectRectBetweenCameras(CCamera& to, CCamera& from, const CIntRect& r);
BoxScreenExtent ProjectBoxExtent(CCamera& c, CFrame& f, const COrientedBox& b);
CClipRect ProjectBoxRect(CCamera& c, CFrame& f, const COrientedBox& b);
// a lies in front of the near plane, b behind it (camera space).
void ExtendRectByNearCrossing(const CCamera& c, PixelBounds& bounds, const C3DVector& a,
                              const C3DVector& b);

}  // namespace Vorngen
