// Picking and contact tests: segments against triangles, spheres against triangles and boxes.
#pragma once

#include "render3d/3DMatrix.h"
#include "render3d/CollisionMeshView.h"
#include "render3d/Frame.h"
#include "render3d/Geometry.h"

namespace Vorngen {

// Contact code bits.
enum ContactBits {
  kContactFront = 1,
  kContactBack = 2,
  kContactEdge = 4,
  kContactFace = 8,
  kContactInside = 32,
};

struct PointContact {
  C3DVector point;
  int code = 0;  // 0: no contact, the point repeats an input point

  PointContact() = default;
  PointContact(const C3DVector& p, int c) : point(p), code(c) {}
};

C3DVector ClosestPointOnSegment(const C3DVector& p, const C3DVector& a, const C3DVector& b);
float DistancePointSegment(const C3DVector& p, const C3DVector& a, const C3DVector& b);
float DistanceSquaredPointSegment(const C3DVector& p, const C3DVector& a, const C3DVector& b);
bool IsPointNearSegment(const C3DVector& a, const C3DVector& b, const C3DVector& p, float r);
// P projected onto n . x = d (n need not be unit length; a zero n gives P).
C3DVector ProjectPointOnPlane(const C3DVector& p, const C3DVector& n, float d);
// Touching spheres do not overlap.
bool SpheresOverlap(const C3DVector& c1, float r1, const C3DVector& c2, float r2);

// sides: bit 1 front faces (A, B, C counter-clockwise seen from the front), bit 2 back faces.
PointContact IntersectSegmentTriangle(const C3DVector& o, const C3DVector& e, const C3DVector& a,
                                      const C3DVector& b, const C3DVector& c, int sides);
PointContact IntersectLineTriangle(const C3DVector& o, const C3DVector& e, const C3DVector& a,
                                   const C3DVector& b, const C3DVector& c, int sides);
// flags: 1 front, 2 back, 4 edge contacts allowed, 8 face contacts allowed.
PointContact SphereMeshTriangleContact(const C3DVector& p, float r, const CollisionMeshView& mesh,
                                       uint16_t triangle, int flags, float edgeTolerance);
PointContact SphereOrientedBoxContact(const C3DVector& p, float r, const COrientedBox& b,
                                      int flags);
// a, b: half extents; r: B's axes in A's axes; t: B's centre in A's axes.
bool OrientedBoxesOverlap(const C3DVector& a, const C3DVector& b, const C3DMatrix& r,
                          const C3DVector& t);
bool OrientedBoxesOverlapInFrames(CFrame& fa, const COrientedBox& a, CFrame& fb,
                                  const COrientedBox& b);

}  // namespace Vorngen
