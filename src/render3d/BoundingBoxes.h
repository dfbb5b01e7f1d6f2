// Bounding boxes of point sets: axis-aligned, along the principal axes of the convex hull, best.
#pragma once

#include <array>
#include <vector>

#include "render3d/Geometry.h"

namespace Vorngen {

struct EigenSystem3 {
  std::array<float, 3> values{};
  std::array<C3DVector, 3> rows;  // the matrix V row by row; column j belongs to values[j]
};

// Empty input gives min at the largest float and max at its negation.
CAxisBox AxisBoxOfPoints(const std::vector<C3DVector>& points);
COrientedBox AxisOrientedBoxOfPoints(const std::vector<C3DVector>& points);
// Triangles of the hull as indices into points; empty when the hull cannot be formed.
std::vector<std::array<int, 3>> ConvexHullOfPoints(const std::vector<C3DVector>& points);
// Cyclic Jacobi iteration of a symmetric matrix given row by row.
EigenSystem3 JacobiEigen3(const float m[9]);
COrientedBox PrincipalOrientedBoxOfPoints(const std::vector<C3DVector>& points);
// The principal box unless the axis box is strictly smaller.
COrientedBox BestOrientedBoxOfPoints(const std::vector<C3DVector>& points);

}  // namespace Vorngen
