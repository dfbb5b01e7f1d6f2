// Small arithmetic shared by the mesh renderer's stages.
#pragma once

#include "render3d/3DColor.h"

namespace Vorngen {

// Truncation toward zero, held to the int range (not a number gives 0).
inline int TruncateToInt(float f) {
  if (!(f == f)) return 0;
  if (f >= 2147483520.0f) return 2147483520;
  if (f <= -2147483520.0f) return -2147483520;
  return int(f);
}

// Component-wise product.
inline C3DColor Times(const C3DColor& a, const C3DColor& b) {
  return C3DColor(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

}  // namespace Vorngen
