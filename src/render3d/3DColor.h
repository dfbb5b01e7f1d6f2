// Floating-point RGBA colour of materials and lights; never clamped.
#pragma once

namespace Vorngen {

// Holds four floats and treats alpha like the other channels, so halving a colour also halves its
// alpha, and a difference can be negative. Clear and Set return the object itself, which lets
// calls be chained.
class C3DColor {
 public:
  float r, g, b, a;

  constexpr C3DColor() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
  constexpr C3DColor(float ar, float ag, float ab, float aa) : r(ar), g(ag), b(ab), a(aa) {}

  C3DColor& Clear() {
    r = g = b = a = 0.0f;
    return *this;
  }
  // Values are stored as given, whatever their range.
  C3DColor& Set(float ar, float ag, float ab, float aa) {
    r = ar;
    g = ag;
    b = ab;
    a = aa;
    return *this;
  }
  C3DColor operator*(float s) const { return C3DColor(r * s, g * s, b * s, a * s); }
  C3DColor operator+(const C3DColor& o) const {
    return C3DColor(r + o.r, g + o.g, b + o.b, a + o.a);
  }
  C3DColor operator-(const C3DColor& o) const {
    return C3DColor(r - o.r, g - o.g, b - o.b, a - o.a);
  }
  bool operator==(const C3DColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

}  // namespace Vorngen
