// Segment-triangle, sphere-triangle, sphere-box and box-box tests.
#include "render3d/Intersection.h"

#include <cmath>

#include "render3d/Quaternion.h"

namespace Vorngen {

namespace {
// Finds contacts of segments, lines and spheres with triangles and boxes, and tells whether two
// boxes overlap. Contacts come back as a point and a code combining side and kind bits. Segment
// and line picking share one triangle routine, while the sphere tests reject by distance first and
// then decide between face and edge, using ClosestPointOnSegment for edges. For boxes in different
// frames, the second box is carried into the first one's axes and handed to the separating-axis
// test.
constexpr float kEpsilon = 1.1920929e-7f;
}

// Works with a unit direction, so h is a distance from a, limited to 0..len. From a = (0,0,0) to b
// = (4,0,0), the point (6,3,0) gives h = 6, which is cut to 4 and yields b.
C3DVector ClosestPointOnSegment(const C3DVector& p, const C3DVector& a, const C3DVector& b) {
  const C3DVector d = b - a;
  const float len = d.Length();
  if (!(len > 0.0f)) return a;
  const C3DVector u = d * (1.0f / len);
  float h = C3DVector::Dot(u, p - a);
  if (!(h >= 0.0f)) h = 0.0f;
  if (h > len) h = len;
  return a + u * h;
}

float DistanceSquaredPointSegment(const C3DVector& p, const C3DVector& a, const C3DVector& b) {
  return (ClosestPointOnSegment(p, a, b) - p).LengthSquared();
}

float DistancePointSegment(const C3DVector& p, const C3DVector& a, const C3DVector& b) {
  return std::sqrt(DistanceSquaredPointSegment(p, a, b));
}

bool IsPointNearSegment(const C3DVector& a, const C3DVector& b, const C3DVector& p, float r) {
  return DistanceSquaredPointSegment(p, a, b) < r * r;
}

C3DVector ProjectPointOnPlane(const C3DVector& p, const C3DVector& n, float d) {
  const float nn = n.LengthSquared();
  if (nn == 0.0f) return p;
  // Takes a non-zero component, because d is divided by it next; dk * n[k] then restores d in the
  // loop. For n = (0,2,0), d = 4 and p = (1,5,1), y becomes 5 - (20 - 8) / 4 = 2.
  const int k = n.x != 0.0f ? 0 : (n.y != 0.0f ? 1 : 2);
  const float dk = d / n[k];
  const float dot = C3DVector::Dot(n, p);
  C3DVector r;
  for (int i = 0; i < 3; ++i) r[i] = p[i] - (n[i] * dot - dk * (n[k] * n[i])) / nn;
  return r;
}

bool SpheresOverlap(const C3DVector& c1, float r1, const C3DVector& c2, float r2) {
  const float s = r1 + r2;
  // Comparing squares avoids the square root but relies on r1 + r2 not being negative.
  return s * s - (c2 - c1).LengthSquared() > 0.0f;
}

namespace {

// Moller-Trumbore test: u and v are the weights of b and c at the hit, and t is the fraction of
// the way from o to e.
PointContact SegmentOrLineTriangle(const C3DVector& o, const C3DVector& e, const C3DVector& a,
                                   const C3DVector& b, const C3DVector& c, int sides,
                                   bool segment) {
  const C3DVector e1 = b - a, e2 = c - a, d = e - o;
  const C3DVector p = CrossProduct(d, e2);
  const float det = C3DVector::Dot(p, e1);
  // The determinant is positive when d runs against the normal e1 x e2, that is, when the front is
  // seen.
  const int side = det > 0.0f ? (sides & kContactFront) : (sides & kContactBack);
  // Near-parallel directions and collapsed triangles must stop here, before the division by det.
  if (!side || !(std::fabs(det) > kEpsilon)) return PointContact(o, 0);
  const float inv = 1.0f / det;
  const C3DVector s = o - a;
  const float u = C3DVector::Dot(s, p) * inv;
  if (!(u >= 0.0f && u <= 1.0f)) return PointContact(o, 0);
  const C3DVector q = CrossProduct(s, e1);
  const float v = C3DVector::Dot(q, d) * inv;
  if (!(v >= 0.0f && u + v <= 1.0f)) return PointContact(o, 0);
  const float t = C3DVector::Dot(q, e2) * inv;
  // A line skips this limit, so its hit may lie before o or beyond e.
  if (segment && !(t >= 0.0f && t <= 1.0f)) return PointContact(o, 0);
  return PointContact(o + d * t, side | kContactFace);
}

}  // namespace

PointContact IntersectSegmentTriangle(const C3DVector& o, const C3DVector& e, const C3DVector& a,
                                      const C3DVector& b, const C3DVector& c, int sides) {
  return SegmentOrLineTriangle(o, e, a, b, c, sides, true);
}

PointContact IntersectLineTriangle(const C3DVector& o, const C3DVector& e, const C3DVector& a,
                                   const C3DVector& b, const C3DVector& c, int sides) {
  return SegmentOrLineTriangle(o, e, a, b, c, sides, false);
}

PointContact SphereMeshTriangleContact(const C3DVector& p, float r, const CollisionMeshView& mesh,
                                       uint16_t i, int flags, float edgeTolerance) {
  if (!mesh.HasTriangle(i)) return PointContact(p, 0);
  const C3DPlane& face = mesh.Face(i);
  const float dist = face.Distance(p);
  // The flags open a window for the signed distance: both sides give (-r, r), front alone gives
  // (0, r). The bounds are exclusive, so a centre exactly on the plane passes only with both flags
  // set.
  const float lo = (flags & kContactBack) ? -r : 0.0f;
  const float hi = (flags & kContactFront) ? r : 0.0f;
  if (!(lo < dist && dist < hi)) return PointContact(p, 0);
  const int side = dist >= 0.0f ? kContactFront : kContactBack;
  for (int j = 0; j < 3; ++j) {
    const float dj = mesh.Edge(i, j).Distance(p);
    // The first edge whose distance falls below the tolerance settles the result; later edges are
    // not looked at.
    if (dj >= edgeTolerance) continue;
    if (!(flags & kContactEdge)) return PointContact(p, 0);
    // Rejects by the distance to the edge's whole line, which relies on unit normals and an edge
    // plane perpendicular to the face.
    if (dj * dj + dist * dist >= r * r) return PointContact(p, 0);
    // The line may pass within r while the edge itself does not, so the exact test clamps to the
    // corners.
    const C3DVector q = ClosestPointOnSegment(p, mesh.Corner(i, j), mesh.Corner(i, (j + 1) % 3));
    if ((q - p).LengthSquared() < r * r) return PointContact(q, side | kContactEdge);
    return PointContact(p, 0);
  }
  if (!(flags & kContactFace)) return PointContact(p, 0);
  return PointContact(ProjectPointOnPlane(p, face.normal, face.d), side | kContactFace);
}

PointContact SphereOrientedBoxContact(const C3DVector& p, float r, const COrientedBox& b,
                                      int flags) {
  if (!SpheresOverlap(p, r, b.centre, b.radius)) return PointContact(p, 0);
  const C3DVector v = p - b.centre;
  float f[3];
  // f holds the sphere centre in box axes, so each axis can be compared directly with its half
  // extent.
  for (int i = 0; i < 3; ++i) f[i] = C3DVector::Dot(b.axis[i], v);
  auto sign = [](float x) { return x >= 0.0f ? 1.0f : -1.0f; };
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(f[i]) - r > b.extent[i]) return PointContact(p, 0);
    if (std::fabs(f[i]) <= b.extent[i]) continue;
    // Beyond face i, within r of it.
    for (int j = 0; j < 3; ++j) {
      if (j == i || !(std::fabs(f[j]) > b.extent[j])) continue;
      if (!(flags & kContactEdge) || !(std::fabs(f[j]) < r + b.extent[j]))
        return PointContact(p, 0);
      // The axis indices add up to 3, so i = 0 and j = 2 leave k = 1, the direction in which the
      // edge runs.
      const int k = 3 - i - j;
      const C3DVector base = b.centre + b.axis[i] * (sign(f[i]) * b.extent[i]) +
                             b.axis[j] * (sign(f[j]) * b.extent[j]);
      const C3DVector half = b.axis[k] * b.extent[k];
      // If the centre is beyond the box along k too, the clamping yields the corner.
      const C3DVector q = ClosestPointOnSegment(p, base + half, base - half);
      if (r * r > (p - q).LengthSquared()) return PointContact(q, kContactFront | kContactEdge);
      return PointContact(p, 0);
    }
    if (!(flags & kContactFace)) return PointContact(p, 0);
    const C3DVector onFace = b.centre + b.axis[i] * (sign(f[i]) * b.extent[i]);
    // Removes only the part of p that sticks out past face i; the other two box coordinates stay
    // as they are.
    return PointContact(p - b.axis[i] * C3DVector::Dot(p - onFace, b.axis[i]),
                        kContactFront | kContactFace);
  }
  // The centre lies within the extents on all three axes, so it is its own contact point, whatever
  // the flags.
  return PointContact(p, kContactInside);
}

// Separating-axis test over the three axes of A, the three of B and their nine cross products. One
// axis with a gap proves the boxes apart.
bool OrientedBoxesOverlap(const C3DVector& a, const C3DVector& b, const C3DMatrix& r,
                          const C3DVector& t) {
  float q[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q[i][j] = std::fabs(r.At(i, j));
  // The comparison is strict, so boxes that just touch are not separated.
  auto separated = [](float dist, float radius) { return dist * dist > radius * radius; };
  for (int i = 0; i < 3; ++i) {
    const float rb = b[0] * q[i][0] + b[1] * q[i][1] + b[2] * q[i][2];
    if (separated(std::fabs(t[i]), a[i] + rb)) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = a[0] * q[0][j] + a[1] * q[1][j] + a[2] * q[2][j];
    const float dist = t[0] * r.At(0, j) + t[1] * r.At(1, j) + t[2] * r.At(2, j);
    if (separated(std::fabs(dist), ra + b[j])) return false;
  }
  // Here the axis is A's axis i crossed with B's axis j. For parallel axes the cross product
  // vanishes and both sides are zero, which proves nothing and rejects nothing.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = a[i1] * q[i2][j] + a[i2] * q[i1][j];
      const float rb = b[j1] * q[i][j2] + b[j2] * q[i][j1];
      const float dist = t[i2] * r.At(i1, j) - t[i1] * r.At(i2, j);
      if (separated(std::fabs(dist), ra + rb)) return false;
    }
  }
  return true;
}

bool OrientedBoxesOverlapInFrames(CFrame& fa, const COrientedBox& a, CFrame& fb,
                                  const COrientedBox& b) {
  const C3DMatrix ma(a.axis[0], a.axis[1], a.axis[2]);
  const C3DMatrix mb(b.axis[0], b.axis[1], b.axis[2]);
  const CQuaternion qb(mb);
  fa.UpdateWorld();
  fb.UpdateWorld();
  C3DMatrix rb;
  // Takes B's axes from fb's space through the world into fa's space; the product with ma's
  // transpose then expresses them in A's own axes.
  rb.FromQuaternion(fa.WorldRotation().InverseTimes(fb.WorldRotation() * qb));
  const C3DMatrix r = ma.TransposeTimes(rb);
  const C3DVector inA = fa.WorldToLocal(fb.LocalToWorld(b.centre));
  const C3DVector t = ma.TransformTransposed(inA - a.centre);
  // A's extents stay in fa's local units, so B's radius and extents must be converted to those
  // units.
  const float s = ScaleQuotient(fa.WorldScale(), ScaleProduct(fb.WorldScale(), 1.0f));
  // The bounding spheres settle distant pairs before the fifteen axis checks.
  if (!SpheresOverlap(C3DVector(), a.radius, t, b.radius * s)) return false;
  return OrientedBoxesOverlap(C3DVector(a.extent[0], a.extent[1], a.extent[2]),
                              C3DVector(b.extent[0], b.extent[1], b.extent[2]) * s, r, t);
}

}  // namespace Vorngen
