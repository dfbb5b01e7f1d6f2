// Inclusive integer pixel rectangle, the clipped-rectangle result and their intersection.
#pragma once

namespace Vorngen {

class CIntRect {
 public:
  int top, bottom, right, left;

  constexpr CIntRect() : top(0), bottom(0), right(0), left(0) {}
  // Arguments in the order left, top, right, bottom.
  constexpr CIntRect(int aleft, int atop, int aright, int abottom)
      : top(atop), bottom(abottom), right(aright), left(aleft) {}

  CIntRect& Clear() {
    top = bottom = right = left = 0;
    return *this;
  }
  bool operator==(const CIntRect& o) const {
    return top == o.top && bottom == o.bottom && right == o.right && left == o.left;
  }
  bool operator!=(const CIntRect& o) const { return !(*this == o); }
};

class CClipRect {
 public:
  CIntRect rect;
  bool notEmpty = false;

  constexpr CClipRect() = default;
  constexpr CClipRect(const CIntRect& r, bool isNotEmpty) : rect(r), notEmpty(isNotEmpty) {}
};

// Touching rectangles overlap (bounds are inclusive); disjoint ones give (a, false).
CClipRect IntersectRects(const CIntRect& a, const CIntRect& b);

}  // namespace Vorngen
