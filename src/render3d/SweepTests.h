// Closest points of segments and lines, moving spheres against points, edges and triangles.
#pragma once

#include "render3d/CollisionMeshView.h"
#include "render3d/Geometry.h"

namespace Vorngen {

// (point on P0-P1, point on Q0-Q1).
PointPair ClosestPointsSegmentSegment(const C3DVector& p0, const C3DVector& p1, const C3DVector& q0,
                                      const C3DVector& q1);
// Parallel lines give (A, A).
PointPair ClosestPointsOfLines(const C3DVector& a, const C3DVector& b, const C3DVector& c,
                               const C3DVector& d);
// Centre of a sphere moving from P0 towards P1 when it first touches V.
PointHit SweptSpherePoint(const C3DVector& p0, const C3DVector& p1, const C3DVector& v, float r);
PointHit SweptSphereEdge(const C3DVector& p0, const C3DVector& p1, const C3DVector& e0,
                         const C3DVector& e1, float r);
SweepHit SweptSphereMeshTriangle(const C3DVector& p0, const C3DVector& p1, float r,
                                 const CollisionMeshView& mesh, uint16_t triangle);
// (farther crossing along P0 to P1, nearer crossing, hit).
PointPairHit IntersectLineSphere(const C3DVector& p0, const C3DVector& p1, const C3DVector& c,
                                 float r);
PointPairHit IntersectLineCylinder(const C3DVector& a, const C3DVector& b, const C3DVector& c,
                                   const C3DVector& d, float r);
// Code: side bit | 8 on a hit, 0 with P0 otherwise.
PointHit IntersectSegmentMeshTriangle(const C3DVector& p0, const C3DVector& p1,
                                      const CollisionMeshView& mesh, uint16_t triangle, int mask,
                                      int& code);
bool TestLineTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0,
                      const C3DVector& v1, const C3DVector& v2, int mask);
bool TestSegmentTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0,
                         const C3DVector& v1, const C3DVector& v2, int mask);

}  // namespace Vorngen
