// Points, spheres, segments and moving spheres against oriented boxes, axis boxes and plane sets.
#pragma once

#include <vector>

#include "render3d/Geometry.h"

namespace Vorngen {

bool IsPointInBox(const C3DVector& p, const COrientedBox& b);
bool IsSphereInsideBox(const C3DVector& p, float r, const COrientedBox& b);
bool IsSphereTouchingBox(const C3DVector& p, float r, const COrientedBox& b);
PointHit SphereBoxContact(const C3DVector& c, float r, const COrientedBox& b);
// Where P0-P1 enters the box through a face.
PointHit SegmentBoxEntry(const C3DVector& p0, const C3DVector& p1, const COrientedBox& b);
PointPairHit ClipSegmentBox(const C3DVector& p0, const C3DVector& p1, const COrientedBox& b);
SweepHit SweptSphereBox(const C3DVector& p0, const C3DVector& p1, float r, const COrientedBox& b);
bool TestSegmentOrientedBox(const C3DVector& p0, const C3DVector& p1, const COrientedBox& b);
bool TestSegmentAxisBox(const C3DVector& p0, const C3DVector& p1, const CAxisBox& b);

// A convex volume: planes whose normals point inwards; no planes contain everything.
bool IsPointInConvex(const C3DVector& p, const std::vector<C3DPlane>& planes);
bool IsSphereInsideConvex(const C3DVector& p, float r, const std::vector<C3DPlane>& planes);
bool IsSphereTouchingConvex(const C3DVector& p, float r, const std::vector<C3DPlane>& planes);

}  // namespace Vorngen
