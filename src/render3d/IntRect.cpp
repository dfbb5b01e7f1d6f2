// Intersection of inclusive pixel rectangles.
#include "render3d/IntRect.h"

#include <algorithm>

namespace Vorngen {

// Keeps the inner one of each pair of edges once disjoint rectangles are ruled out; columns 0 to 4
// and 4 to 9 share column 4.
CClipRect IntersectRects(const CIntRect& a, const CIntRect& b) {
  if (a.bottom < b.top || b.bottom < a.top || b.right < a.left || a.right < b.left)
    return CClipRect(a, false);
  CIntRect r;
  r.top = std::max(a.top, b.top);
  r.bottom = std::min(a.bottom, b.bottom);
  r.right = std::min(a.right, b.right);
  r.left = std::max(a.left, b.left);
  return CClipRect(r, true);
}

}  // namespace Vorngen
