// Rotation quaternion (Hamilton products) with interpolation, exponential and logarithm.
#pragma once

#include "render3d/3DMatrix.h"
#include "render3d/3DVector.h"

namespace Vorngen {

class CQuaternion {
 public:
  float x, y, z, w;

  constexpr CQuaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
  constexpr CQuaternion(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
  // Rotation by angle (radians) about axis; a zero-length axis gives the identity.
  CQuaternion(const C3DVector& axis, float angle);
  explicit CQuaternion(const C3DMatrix& m);
  // The rotation of the matrix whose columns are c0, c1, c2.
  CQuaternion(const C3DVector& c0, const C3DVector& c1, const C3DVector& c2);
  CQuaternion(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
              float m21, float m22);
  // The orientation whose z axis points along direction (see C3DMatrix::FromVectors).
  CQuaternion(const C3DVector& direction, const C3DVector& reference);

  CQuaternion& Set(float ax, float ay, float az, float aw) {
    x = ax;
    y = ay;
    z = az;
    w = aw;
    return *this;
  }
  // qz(az) * qy(ay) * qx(ax); fills this quaternion and returns it.
  CQuaternion& FromEuler(float ax, float ay, float az);

  CQuaternion operator*(const CQuaternion& b) const {
    return CQuaternion(w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                       w * b.z + z * b.w + x * b.y - y * b.x,
                       w * b.w - x * b.x - y * b.y - z * b.z);
  }
  // this* * b: the rotation b expressed relative to this.
  CQuaternion InverseTimes(const CQuaternion& b) const {
    return CQuaternion(w * b.x - b.w * x - y * b.z + z * b.y, w * b.y - b.w * y - z * b.x + x * b.z,
                       w * b.z - b.w * z - x * b.y + y * b.x,
                       w * b.w + x * b.x + y * b.y + z * b.z);
  }
  CQuaternion Conjugate() const { return CQuaternion(-x, -y, -z, w); }
  bool operator==(const CQuaternion& b) const {
    return x == b.x && y == b.y && z == b.z && w == b.w;
  }

  static CQuaternion Slerp(const CQuaternion& a, const CQuaternion& b, float t);
  static CQuaternion SlerpWithSpin(const CQuaternion& a, const CQuaternion& b, float t, int spin);
  static CQuaternion Exp(const CQuaternion& v);
  static CQuaternion Log(const CQuaternion& q);
};

// q v q*, computed as (q * (v, 0)) * q*; q is not normalised first.
C3DVector RotateByQuaternion(const CQuaternion& q, const C3DVector& v);
// q* v q: the inverse rotation of a unit q.
C3DVector RotateByInverseQuaternion(const CQuaternion& q, const C3DVector& v);

}  // namespace Vorngen
