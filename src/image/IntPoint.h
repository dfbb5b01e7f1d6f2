// Integer pixel point.
#pragma once

namespace Vorngen {

// Holds a pair of integer pixel coordinates, zero by default, and compares them exactly.
class CIntPoint {
 public:
  int x = 0, y = 0;

  constexpr CIntPoint() = default;
  constexpr CIntPoint(int ax, int ay) : x(ax), y(ay) {}
  bool operator==(const CIntPoint& o) const { return x == o.x && y == o.y; }
};

}  // namespace Vorngen
