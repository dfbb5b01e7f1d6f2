// Quaternion construction, interpolation and the matrix and vector operations tied to rotations.
#include "render3d/Quaternion.h"

#include <cmath>

namespace Vorngen {

namespace {
// Converts rotations between axis and angle, Euler angles, matrices and quaternions, interpolates
// quaternions and rotates vectors. Matrices multiply column vectors, so m00, m10, m20 is the image
// of the x axis. Quaternion constructors that take columns, nine elements or a direction pair
// first make a matrix and share the one matrix conversion. The interpolations expect unit
// quaternions and do not normalise their result. Angles are in radians.
constexpr float kEpsilon = 1.1920929e-7f;  // 2^-23
constexpr float kPi = 3.14159265358979f;
}  // namespace

float C3DVector::Length() const { return std::sqrt(LengthSquared()); }

// --- C3DMatrix ---

C3DMatrix::C3DMatrix(const C3DVector& c0, const C3DVector& c1, const C3DVector& c2)
    : m00(c0.x),
      m01(c1.x),
      m02(c2.x),
      m10(c0.y),
      m11(c1.y),
      m12(c2.y),
      m20(c0.z),
      m21(c1.z),
      m22(c2.z) {}

// The axis may have any length except zero, as it is normalised here. Axis (0,0,2) with a quarter
// turn gives m01 = -1 and m10 = 1, which carries x onto y.
C3DMatrix& C3DMatrix::FromAxisAngle(const C3DVector& axis, float angle) {
  const float inv = 1.0f / axis.Length();
  const float x = axis.x * inv, y = axis.y * inv, z = axis.z * inv;
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  m00 = c + t * x * x;
  m01 = t * x * y - s * z;
  m02 = t * x * z + s * y;
  m10 = t * x * y + s * z;
  m11 = c + t * y * y;
  m12 = t * y * z - s * x;
  m20 = t * x * z - s * y;
  m21 = t * y * z + s * x;
  m22 = c + t * z * z;
  return *this;
}

// Equals Rz * Ry * Rx: a vector turns about x first, then y, then z. CQuaternion::FromEuler
// follows the same order, so the two must change together.
C3DMatrix& C3DMatrix::FromEuler(float ax, float ay, float az) {
  const float cx = std::cos(ax), sx = std::sin(ax);
  const float cy = std::cos(ay), sy = std::sin(ay);
  const float cz = std::cos(az), sz = std::sin(az);
  m00 = cz * cy;
  m01 = cz * sx * sy - sz * cx;
  m02 = sy * cz * cx + sz * sx;
  m10 = sz * cy;
  m11 = cz * cx + sx * sy * sz;
  m12 = sy * sz * cx - cz * sx;
  m20 = -sy;
  m21 = cy * sx;
  m22 = cy * cx;
  return *this;
}

// Holds for a unit quaternion only, since the diagonal uses x*x + y*y + z*z + w*w = 1.
C3DMatrix& C3DMatrix::FromQuaternion(const CQuaternion& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  m00 = 1.0f - 2.0f * (y * y + z * z);
  m01 = 2.0f * (x * y - z * w);
  m02 = 2.0f * (x * z + y * w);
  m10 = 2.0f * (x * y + z * w);
  m11 = 1.0f - 2.0f * (x * x + z * z);
  m12 = 2.0f * (y * z - x * w);
  m20 = 2.0f * (x * z - y * w);
  m21 = 2.0f * (y * z + x * w);
  m22 = 1.0f - 2.0f * (x * x + y * y);
  return *this;
}

namespace {
C3DVector Cross(const C3DVector& a, const C3DVector& b) {
  return C3DVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
}  // namespace

C3DMatrix& C3DMatrix::FromVectors(const C3DVector& direction, const C3DVector& reference) {
  const C3DVector n = direction * (1.0f / direction.Length());
  C3DVector u = Cross(n, reference);
  // A direction nearly parallel to the reference leaves a cross product too short to normalise, so
  // the reference is retried with its components rotated: (0,1,0) becomes (1,0,0).
  if (u.LengthSquared() < 1e-5f) u = Cross(n, C3DVector(reference.y, reference.z, reference.x));
  const C3DVector xAxis = u * (1.0f / u.Length());
  // Gives a right-handed basis with n as third column. The second column points away from the
  // reference: direction (0,0,1) with reference (0,1,0) yields x = (-1,0,0) and y = (0,-1,0).
  const C3DVector yAxis = Cross(n, xAxis);
  *this = C3DMatrix(xAxis, yAxis, n);
  return *this;
}

C3DVector C3DMatrix::Transform(const C3DVector& v) const {
  return C3DVector(m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
                   m20 * v.x + m21 * v.y + m22 * v.z);
}

// For a pure rotation the transpose is the inverse, so this undoes Transform.
C3DVector C3DMatrix::TransformTransposed(const C3DVector& v) const {
  return C3DVector(m00 * v.x + m10 * v.y + m20 * v.z, m01 * v.x + m11 * v.y + m21 * v.z,
                   m02 * v.x + m12 * v.y + m22 * v.z);
}

// Computes transpose(this) * n directly; for two rotations that is n as seen from this one's axes.
C3DMatrix C3DMatrix::TransposeTimes(const C3DMatrix& n) const {
  C3DMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.At(i, j) = At(0, i) * n.At(0, j) + At(1, i) * n.At(1, j) + At(2, i) * n.At(2, j);
  return r;
}

// --- CQuaternion ---

CQuaternion::CQuaternion(const C3DVector& axis, float angle) : x(0), y(0), z(0), w(1) {
  const float len = axis.Length();
  // A zero or NaN length keeps the identity set by the initialisers, so no division by it takes
  // place.
  if (!(len >= kEpsilon)) return;
  const float k = std::sin(angle * 0.5f) / len;
  x = k * axis.x;
  y = k * axis.y;
  z = k * axis.z;
  w = std::cos(angle * 0.5f);
}

CQuaternion::CQuaternion(const C3DMatrix& m) : x(0), y(0), z(0), w(1) {
  const float trace = m.m00 + m.m11 + m.m22;
  // For a rotation the trace is 4*w*w - 1, so s is 2*w, and a positive trace means w is above 0.5
  // and dividing by s is stable. The identity has trace 3, s = 2 and w = 1.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f);
    w = s * 0.5f;
    const float r = 0.5f / s;
    x = (m.m21 - m.m12) * r;
    y = (m.m02 - m.m20) * r;
    z = (m.m10 - m.m01) * r;
    return;
  }
  static const int kNext[3] = {1, 2, 0};
  int i = 0;
  // With a small w, the largest diagonal element picks the largest of x, y, z to divide by. A half
  // turn about x has diagonal 1, -1, -1, so i = 0, s = 2 and x = 1.
  if (m.m11 > m.m00) i = 1;
  if (m.m22 > m.At(i, i)) i = 2;
  // j and k follow i in cyclic order, which is what makes the sign of w come out right below.
  const int j = kNext[i], k = kNext[j];
  const float s = std::sqrt(m.At(i, i) - (m.At(k, k) + m.At(j, j)) + 1.0f);
  float q[3];
  q[i] = s * 0.5f;
  const float r = 0.5f / s;
  q[j] = (m.At(j, i) + m.At(i, j)) * r;
  q[k] = (m.At(k, i) + m.At(i, k)) * r;
  w = (m.At(k, j) - m.At(j, k)) * r;
  x = q[0];
  y = q[1];
  z = q[2];
}

CQuaternion::CQuaternion(const C3DVector& c0, const C3DVector& c1, const C3DVector& c2)
    : CQuaternion(C3DMatrix(c0, c1, c2)) {}

CQuaternion::CQuaternion(float m00, float m01, float m02, float m10, float m11, float m12,
                         float m20, float m21, float m22)
    : CQuaternion(C3DMatrix(m00, m01, m02, m10, m11, m12, m20, m21, m22)) {}

CQuaternion::CQuaternion(const C3DVector& direction, const C3DVector& reference)
    : CQuaternion(C3DMatrix().FromVectors(direction, reference)) {}

CQuaternion& CQuaternion::FromEuler(float ax, float ay, float az) {
  const float cx = std::cos(ax * 0.5f), sx = std::sin(ax * 0.5f);
  const float cy = std::cos(ay * 0.5f), sy = std::sin(ay * 0.5f);
  const float cz = std::cos(az * 0.5f), sz = std::sin(az * 0.5f);
  x = sx * cy * cz - cx * sy * sz;
  y = cx * sy * cz + sx * cy * sz;
  z = cx * cy * sz - sx * sy * cz;
  w = cx * cy * cz + sx * sy * sz;
  return *this;
}

namespace {
CQuaternion Weighted(const CQuaternion& a, float w0, const CQuaternion& b, float w1) {
  return CQuaternion(w0 * a.x + w1 * b.x, w0 * a.y + w1 * b.y, w0 * a.z + w1 * b.z,
                     w0 * a.w + w1 * b.w);
}
}  // namespace

CQuaternion CQuaternion::Slerp(const CQuaternion& a, const CQuaternion& b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation, so a negative dot product is turned round to take the shorter
  // arc.
  const bool flip = d < 0.0f;
  if (flip) d = -d;
  float w0, w1;
  // Nearly equal inputs would divide by a sine close to zero. A dot product rounded above 1 also
  // lands in the linear branch, which keeps acos within its domain.
  if (1.0f - d > kEpsilon) {
    const float omega = std::acos(d);
    const float s = std::sin(omega);
    w0 = std::sin((1.0f - t) * omega) / s;
    w1 = std::sin(t * omega) / s;
  } else {
    w0 = 1.0f - t;
    w1 = t;
  }
  // Only b's weight changes sign, so t = 0 still returns a, while t = 1 may return -b, the same
  // rotation as b.
  if (flip) w1 = -w1;
  return Weighted(a, w0, b, w1);
}

CQuaternion CQuaternion::SlerpWithSpin(const CQuaternion& a, const CQuaternion& b, float t,
                                       int spin) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  const bool flip = d < 0.0f;
  if (flip) d = -d;
  float w0, w1;
  if (1.0f - d < 1.0000000117e-7f) {
    w0 = 1.0f - t;
    w1 = t;
  } else {
    const float omega = std::acos(d);
    // Each unit of spin adds a half turn to the arc between the quaternions, which is a full turn
    // of the rotated object. At t = 1, w0 is 0 up to rounding and w1 is 1 or -1, so the end
    // rotation is still b. The linear branch ignores spin.
    const float phi = omega + static_cast<float>(spin) * kPi;
    const float s = std::sin(omega);
    w0 = std::sin(omega - t * phi) / s;
    w1 = std::sin(t * phi) / s;
  }
  if (flip) w1 = -w1;
  return Weighted(a, w0, b, w1);
}

// Reads only x, y, z, a rotation axis times half the angle. Near zero, sin(theta) / theta tends to
// 1, which replaces the division.
CQuaternion CQuaternion::Exp(const CQuaternion& v) {
  const float theta = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  const float k = theta > kEpsilon ? std::sin(theta) / theta : 1.0f;
  return CQuaternion(k * v.x, k * v.y, k * v.z, std::cos(theta));
}

// Inverse of Exp for unit quaternions. atan2 finds the half angle even when w is negative, and a
// zero vector part, which has no axis, gives zero.
CQuaternion CQuaternion::Log(const CQuaternion& q) {
  const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  const float k = s > 0.0f ? std::atan2(s, q.w) / s : 0.0f;
  return CQuaternion(k * q.x, k * q.y, k * q.z, 0.0f);
}

// Embeds v with w = 0 and forms q * v * conjugate(q). The conjugate stands in for the inverse, so
// q must have unit length.
C3DVector RotateByQuaternion(const CQuaternion& q, const C3DVector& v) {
  const CQuaternion t = q * CQuaternion(v.x, v.y, v.z, 0.0f);
  const CQuaternion r = t * q.Conjugate();
  return C3DVector(r.x, r.y, r.z);
}

// Same product with the conjugate on the left, undoing RotateByQuaternion for the same unit q.
C3DVector RotateByInverseQuaternion(const CQuaternion& q, const C3DVector& v) {
  const CQuaternion t = q.Conjugate() * CQuaternion(v.x, v.y, v.z, 0.0f);
  const CQuaternion r = t * q;
  return C3DVector(r.x, r.y, r.z);
}

}  // namespace Vorngen
