// 3x3 rotation matrix (possibly scaled), stored row by row, acting on column vectors.
#pragma once

#include "render3d/3DVector.h"

namespace Vorngen {

class CQuaternion;

class C3DMatrix {
 public:
  float m00, m01, m02, m10, m11, m12, m20, m21, m22;

  constexpr C3DMatrix() : m00(1), m01(0), m02(0), m10(0), m11(1), m12(0), m20(0), m21(0), m22(1) {}
  constexpr C3DMatrix(float a00, float a01, float a02, float a10, float a11, float a12, float a20,
                      float a21, float a22)
      : m00(a00), m01(a01), m02(a02), m10(a10), m11(a11), m12(a12), m20(a20), m21(a21), m22(a22) {}
  // The matrix whose columns are c0, c1, c2.
  C3DMatrix(const C3DVector& c0, const C3DVector& c1, const C3DVector& c2);

  // The From... members fill this matrix and return it.
  C3DMatrix& FromAxisAngle(const C3DVector& axis, float angle);
  C3DMatrix& FromEuler(float ax, float ay, float az);
  C3DMatrix& FromQuaternion(const CQuaternion& q);
  C3DMatrix& FromVectors(const C3DVector& direction, const C3DVector& reference);

  C3DVector Transform(const C3DVector& v) const;
  C3DVector TransformTransposed(const C3DVector& v) const;
  // this transposed times n.
  C3DMatrix TransposeTimes(const C3DMatrix& n) const;

  float At(int row, int col) const { return (&m00)[row * 3 + col]; }
  float& At(int row, int col) { return (&m00)[row * 3 + col]; }
  C3DVector Column(int col) const { return C3DVector(At(0, col), At(1, col), At(2, col)); }
  C3DVector Row(int row) const { return C3DVector(At(row, 0), At(row, 1), At(row, 2)); }
};

}  // namespace Vorngen
