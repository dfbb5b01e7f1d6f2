// Single-precision 2D vector: texture coordinates and screen positions.
#pragma once

namespace Vorngen {

// Holds two floats; the arithmetic returns new vectors and leaves its operands unchanged. Equality
// is exact, so rounding differences count and a vector with a NaN component differs even from
// itself.
class C2DVector {
 public:
  float x, y;

  constexpr C2DVector() : x(0.0f), y(0.0f) {}
  constexpr C2DVector(float ax, float ay) : x(ax), y(ay) {}

  C2DVector operator+(const C2DVector& b) const { return C2DVector(x + b.x, y + b.y); }
  C2DVector operator-(const C2DVector& b) const { return C2DVector(x - b.x, y - b.y); }
  C2DVector operator*(float s) const { return C2DVector(x * s, y * s); }
  bool operator==(const C2DVector& b) const { return x == b.x && y == b.y; }
};

}  // namespace Vorngen
