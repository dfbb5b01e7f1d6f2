// Basic toolbox queries on points, lines, planes and spheres.
#include "render3d/Geometry.h"

#include <cmath>

namespace Vorngen {

// Answers vector, line, plane and sphere queries with free functions that keep no state between
// calls. The point-line distance queries go through ClosestPointOnLine, and the segment-plane
// tests check for a sign change between the ends before handing over to the matching line-plane
// routine. Where a divisor would be zero, an input vector or a zero pair comes back. An oriented
// box's radius is derived from its half extents, so UpdateRadius has to follow a direct change to
// them.
COrientedBox::COrientedBox(const C3DVector& c, const C3DVector& a0, const C3DVector& a1,
                           const C3DVector& a2, float e0, float e1, float e2)
    : centre(c), axis{a0, a1, a2}, extent{e0, e1, e2} {
  UpdateRadius();
}

void COrientedBox::UpdateRadius() {
  radius = std::sqrt(extent[0] * extent[0] + extent[1] * extent[1] + extent[2] * extent[2]);
}

C3DVector CrossProduct(const C3DVector& a, const C3DVector& b) {
  return C3DVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

C3DVector NormalizeVector(const C3DVector& v) {
  const float len = v.Length();
  if (len == 0.0f) return v;
  return v * (1.0f / len);
}

float ClampFloat(float x, float lo, float hi) {
  // The negated comparison also sends NaN to lo.
  if (!(x >= lo)) return lo;
  if (x > hi) return hi;
  return x;
}

// Drops one coordinate and solves the remaining 2x2 system by Cramer's rule. With a at the origin,
// b = (2,0,0), c = (0,0,2) and p = (1,0,0.5), g is 4 and the weights are (0.5, 0.25).
C2DVector PlanarBarycentric(const C3DVector& p, const C3DVector& a, const C3DVector& b,
                            const C3DVector& c) {
  const C3DVector pp = p - a, bp = b - a, cp = c - a;
  // Coordinate pair (p, q): (x, z), else (x, y), else (z, y).
  float P[3] = {pp.x, bp.x, cp.x}, Q[3] = {pp.z, bp.z, cp.z};
  // A zero area here means the triangle has collapsed to a line in the xz plane, so another pair
  // is needed.
  if (bp.x * cp.z - bp.z * cp.x == 0.0f) {
    if (bp.x * cp.y - bp.y * cp.x != 0.0f) {
      Q[0] = pp.y, Q[1] = bp.y, Q[2] = cp.y;
    } else {
      P[0] = pp.z, P[1] = bp.z, P[2] = cp.z;
      Q[0] = pp.y, Q[1] = bp.y, Q[2] = cp.y;
    }
  }
  const float g = P[1] * Q[2] - Q[1] * P[2];
  if (g == 0.0f) return C2DVector(0.0f, 0.0f);  // degenerate in every coordinate plane
  return C2DVector((Q[2] * P[0] - P[2] * Q[0]) / g, (P[1] * Q[0] - Q[1] * P[0]) / g);
}

// The foot point is not clamped, so it may lie beyond a or b.
C3DVector ClosestPointOnLine(const C3DVector& p, const C3DVector& a, const C3DVector& b) {
  const C3DVector d = a - b;
  const float dd = C3DVector::Dot(d, d);
  if (dd == 0.0f) return a;
  return a + d * (C3DVector::Dot(p - a, d) / dd);
}

C3DVector ProjectPointOnLine(const C3DVector& q, const C3DVector& d, const C3DVector& p) {
  const float dd = C3DVector::Dot(d, d);
  if (dd == 0.0f) return q;
  return q + d * (C3DVector::Dot(p - q, d) / dd);
}

float DistanceSquaredPointLine(const C3DVector& p, const C3DVector& a, const C3DVector& b) {
  return (ClosestPointOnLine(p, a, b) - p).LengthSquared();
}

float DistancePointLine(const C3DVector& p, const C3DVector& a, const C3DVector& b) {
  return std::sqrt(DistanceSquaredPointLine(p, a, b));
}

bool IsPointNearLine(const C3DVector& a, const C3DVector& b, const C3DVector& p, float r) {
  return DistanceSquaredPointLine(p, a, b) < r * r;
}

PointHit IntersectLinePlanePoint(const C3DVector& p0, const C3DVector& p1, const C3DVector& n,
                                 const C3DVector& q) {
  if (C3DVector::Dot(n, p0 - p1) == 0.0f) return PointHit(p0, false);
  const C3DVector dir = p1 - p0;
  return PointHit(p0 + dir * (C3DVector::Dot(n, q - p0) / C3DVector::Dot(n, dir)), true);
}

PointHit IntersectLinePlane(const C3DVector& p0, const C3DVector& p1, const C3DVector& n, float d) {
  const C3DVector dir = p1 - p0;
  const float den = C3DVector::Dot(n, dir);
  // The product is not normalised, so this cutoff depends on the lengths of both n and p1 - p0.
  if (!(std::fabs(double(den)) > 0.001)) return PointHit(p0, false);
  return PointHit(p0 + dir * ((d - C3DVector::Dot(n, p0)) / den), true);
}

PointHit IntersectSegmentPlanePoint(const C3DVector& p0, const C3DVector& p1, const C3DVector& n,
                                    const C3DVector& q) {
  const float s0 = C3DVector::Dot(n, p0 - q), s1 = C3DVector::Dot(n, p1 - q);
  // An end lying exactly on the plane makes the product zero and counts as a miss.
  if (s0 * s1 >= 0.0f) return PointHit(p0, false);
  return IntersectLinePlanePoint(p0, p1, n, q);
}

PointHit IntersectSegmentPlane(const C3DVector& p0, const C3DVector& p1, const C3DVector& n,
                               float d) {
  const float s0 = C3DVector::Dot(n, p0) - d, s1 = C3DVector::Dot(n, p1) - d;
  if (s0 * s1 >= 0.0f) return PointHit(p0, false);
  return IntersectLinePlane(p0, p1, n, d);
}

ScalarHit SphereSphereDepth(const C3DVector& c1, float r1, const C3DVector& c2, float r2) {
  // Radii 2 and 3 with centres 4 apart give depth 1; touching spheres give 0 and no hit.
  const float v = r1 + r2 - (c2 - c1).Length();
  return ScalarHit(v, v > 0.0f);
}

bool IsPointInSphere(const C3DVector& p, const CSphere& s) {
  return s.radius * s.radius - (s.centre - p).LengthSquared() > 0.0f;
}

}  // namespace Vorngen
