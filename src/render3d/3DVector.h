// Single-precision 3D vector: the point and direction type of every piece of 3D code.
#pragma once

namespace Vorngen {

// Holds three floats with componentwise arithmetic; the plain operators return new vectors, while
// the assigning ones, Clear and Set change the object and return it for chaining. Comparison is
// exact, without a tolerance.
class C3DVector {
 public:
  float x, y, z;

  constexpr C3DVector() : x(0.0f), y(0.0f), z(0.0f) {}
  constexpr C3DVector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  C3DVector& Clear() {
    x = y = z = 0.0f;
    return *this;
  }
  C3DVector& Set(float ax, float ay, float az) {
    x = ax;
    y = ay;
    z = az;
    return *this;
  }

  C3DVector operator*(float s) const { return C3DVector(x * s, y * s, z * s); }
  C3DVector& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  C3DVector operator+(const C3DVector& b) const { return C3DVector(x + b.x, y + b.y, z + b.z); }
  C3DVector operator-(const C3DVector& b) const { return C3DVector(x - b.x, y - b.y, z - b.z); }
  C3DVector operator-() const { return C3DVector(-x, -y, -z); }
  C3DVector& operator+=(const C3DVector& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
  }
  C3DVector& operator-=(const C3DVector& b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
    return *this;
  }
  bool operator==(const C3DVector& b) const { return x == b.x && y == b.y && z == b.z; }
  bool operator!=(const C3DVector& b) const { return !(*this == b); }

  // Index 0 gives x and 1 gives y; other values, even 3 or -1, give z.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  // Saves the square root where lengths are merely compared.
  float LengthSquared() const { return x * x + y * y + z * z; }
  float Length() const;

  static float Dot(const C3DVector& a, const C3DVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
};

// v times the reciprocal of k, computed once; k must not be zero.
inline C3DVector DivideVector3(float k, const C3DVector& v) {
  // One division and three multiplications; the last bit may differ from dividing each component.
  const float inv = 1.0f / k;
  return C3DVector(v.x * inv, v.y * inv, v.z * inv);
}

}  // namespace Vorngen
