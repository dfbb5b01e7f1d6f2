// Box containment, entry and clipping of segments, swept spheres and convex plane sets.
#include "render3d/BoxTests.h"

#include <cmath>

namespace Vorngen {

namespace {

// The dot product is a distance along axis i, so b.axis must hold unit vectors for the result to
// compare with b.extent, which holds half sizes.
float BoxCoordinate(const C3DVector& p, const COrientedBox& b, int i) {
  return C3DVector::Dot(p - b.centre, b.axis[i]);
}

// The radius is refreshed after the extents change because IsPointInBox rejects against it before
// it looks at any extent.
COrientedBox Grown(const COrientedBox& b, float r) {
  COrientedBox g = b;
  for (int i = 0; i < 3; ++i) g.extent[i] += r;
  g.UpdateRadius();
  return g;
}

// Y projected onto the plane through f with unit normal a.
C3DVector OntoPlane(const C3DVector& y, const C3DVector& f, const C3DVector& a) {
  return y - a * C3DVector::Dot(y - f, a);
}

struct Entry {
  bool hit = false;
  C3DVector point;
  int axis = 0;
  float sign = 1.0f;  // +1 the + face, -1 the - face
};

// The entry axis i is left out because x was computed to lie on that face, and rounding could put
// it just outside.
bool WithinOtherExtents(const C3DVector& x, const COrientedBox& b, int i) {
  for (int j = 0; j < 3; ++j)
    if (j != i && !(std::fabs(BoxCoordinate(x, b, j)) <= b.extent[j])) return false;
  return true;
}

// The face search: the first face the segment crosses from outside within the other extents.
Entry FindEntry(const C3DVector& p0, const C3DVector& p1, const COrientedBox& b) {
  Entry e;
  const C3DVector d = p1 - p0;
  for (int i = 0; i < 3; ++i) {
    for (float sign : {1.0f, -1.0f}) {
      const C3DVector n = b.axis[i] * sign;
      const C3DVector f = b.centre + n * b.extent[i];
      // Signed distances of both ends from the face plane, positive outside. An end exactly on the
      // plane counts as neither outside nor inside, so it makes no crossing.
      const float a = C3DVector::Dot(p0 - f, n), c = C3DVector::Dot(p1 - f, n);
      if (a > 0.0f && c < 0.0f) {
        const float den = C3DVector::Dot(d, n);
        // With a = 2 and c = -2, den is -4 and the factor is 2 / -4 = -0.5, which steps back from
        // p1 to the midpoint. The zero check covers a den lost to rounding and falls back to p0.
        const C3DVector x = den == 0.0f ? p0 : p1 + d * (C3DVector::Dot(f - p1, n) / den);
        if (WithinOtherExtents(x, b, i)) {
          e.hit = true;
          e.point = x;
          e.axis = i;
          e.sign = sign;
          return e;
        }
        // A start beyond the + face cannot also be beyond the opposite face, so the second sign is
        // skipped.
        break;  // next axis
      }
      if (sign > 0.0f && a >= 0.0f) return e;  // on or beyond the + face, not coming back
    }
  }
  return e;
}

}  // namespace

bool IsPointInBox(const C3DVector& p, const COrientedBox& b) {
  // The bounding sphere is a cheap first rejection, so b.radius must match the extents. The
  // negated comparisons make a NaN coordinate fail.
  if (!IsPointInSphere(p, CSphere{b.centre, b.radius})) return false;
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(BoxCoordinate(p, b, i)) <= b.extent[i])) return false;
  return true;
}

bool IsSphereInsideBox(const C3DVector& p, float r, const COrientedBox& b) {
  if (!IsPointInSphere(p, CSphere{b.centre, b.radius})) return false;
  // With an extent of 5 and r = 2 the centre may lie at most 3 from the middle on that axis; a
  // radius above any extent always fails.
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(BoxCoordinate(p, b, i)) + r <= b.extent[i])) return false;
  return true;
}

// Extents are widened by r axis by axis, so the enlarged box keeps square corners rather than
// rounded ones.
bool IsSphereTouchingBox(const C3DVector& p, float r, const COrientedBox& b) {
  if (!IsPointInSphere(p, CSphere{b.centre, b.radius + r})) return false;
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(BoxCoordinate(p, b, i)) <= b.extent[i] + r)) return false;
  return true;
}

PointHit SphereBoxContact(const C3DVector& c, float r, const COrientedBox& b) {
  const C3DVector u = NormalizeVector(b.centre - c);
  float g = 0.0f;
  // g is how far the box reaches from its centre along u. Extents 1, 2, 3 with u along the first
  // axis give g = 1.
  for (int i = 0; i < 3; ++i) g += b.extent[i] * std::fabs(C3DVector::Dot(u, b.axis[i]));
  // Squared lengths avoid a root, and exact contact is a miss. With r = 2.5, g = 1 and a distance
  // of 3, 12.25 exceeds 9, so the result is the point 1 from the box centre towards c.
  if ((r + g) * (r + g) - (c - b.centre).LengthSquared() > 0.0f)
    return PointHit(b.centre - u * g, true);
  return PointHit(c, false);
}

PointHit SegmentBoxEntry(const C3DVector& p0, const C3DVector& p1, const COrientedBox& b) {
  const Entry e = FindEntry(p0, p1, b);
  return e.hit ? PointHit(e.point, true) : PointHit(p0, false);
}

PointPairHit ClipSegmentBox(const C3DVector& p0, const C3DVector& p1, const COrientedBox& b) {
  const bool in0 = IsPointInBox(p0, b), in1 = IsPointInBox(p1, b);
  if (in0 && in1) return PointPairHit(p0, p1, true);
  if (in0) {
    // FindEntry sees crossings from outside to inside, so the exit is found by running the segment
    // backwards from p1.
    const PointHit e = SegmentBoxEntry(p1, p0, b);
    return e.hit ? PointPairHit(p0, e.point, true) : PointPairHit(p0, p1, false);
  }
  if (in1) {
    const PointHit e = SegmentBoxEntry(p0, p1, b);
    return e.hit ? PointPairHit(e.point, p1, true) : PointPairHit(p0, p1, false);
  }
  // Both ends are outside, so the forward search gives the near point and the reversed one the far
  // point. If either misses, the segment is returned unchanged with a false flag.
  const PointHit e0 = SegmentBoxEntry(p0, p1, b), e1 = SegmentBoxEntry(p1, p0, b);
  if (e0.hit && e1.hit) return PointPairHit(e0.point, e1.point, true);
  return PointPairHit(p0, p1, false);
}

SweepHit SweptSphereBox(const C3DVector& p0, const C3DVector& p1, float r, const COrientedBox& b) {
  // Growing the box by r turns the moving sphere into a moving point.
  const COrientedBox g = Grown(b, r);
  if (IsPointInBox(p0, g)) {
    if (IsPointInBox(p0, b)) return SweepHit(p0, p0, kSweepInside);
    // The start is in the shell between both boxes. The first axis on which it leaves b decides
    // the face: with extent 2, r = 1 and q = 2.5, the centre is pushed out to 3 and the contact
    // lies at 2.
    for (int i = 0; i < 3; ++i) {
      const float q = BoxCoordinate(p0, b, i);
      if (!(q > b.extent[i] || q < -b.extent[i])) continue;
      const float sign = q > 0.0f ? 1.0f : -1.0f;
      const C3DVector& a = b.axis[i];
      return SweepHit(OntoPlane(p0, b.centre + a * (sign * g.extent[i]), a),
                      OntoPlane(p0, b.centre + a * (sign * b.extent[i]), a), kSweepNear);
    }
    return SweepHit(p1, p1, kSweepNone);
  }
  const Entry e = FindEntry(p0, p1, g);
  if (!e.hit) return SweepHit(p1, p1, kSweepNone);
  const C3DVector& a = b.axis[e.axis];
  // e.point is the sphere centre at impact on the grown box; the contact is that point dropped
  // onto the same face of the original box.
  return SweepHit(e.point, OntoPlane(e.point, b.centre + a * (e.sign * b.extent[e.axis]), a),
                  kSweepFace);
}

bool TestSegmentOrientedBox(const C3DVector& p0, const C3DVector& p1, const COrientedBox& b) {
  const C3DVector d = p1 - p0;
  // Everything is doubled to avoid halving: s is twice the offset of the midpoint, a[i] a full box
  // edge and d the full segment.
  const C3DVector s = (p0 + p1) - b.centre * 2.0f;
  C3DVector a[3];
  for (int i = 0; i < 3; ++i) a[i] = b.axis[i] * (2.0f * b.extent[i]);
  using V = C3DVector;
  // Separating axis test on the box edges, whose lengths scale both sides alike. With a half
  // extent of 1 and a segment from 2 to 4 along that axis, 4 + 4 is less than 12, so they are
  // apart.
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(V::Dot(a[i], a[i])) + std::fabs(V::Dot(a[i], d)) >= std::fabs(V::Dot(a[i], s))))
      return false;
  if (!(std::fabs(V::Dot(a[0], d)) + std::fabs(V::Dot(a[1], d)) + std::fabs(V::Dot(a[2], d)) +
            std::fabs(V::Dot(d, d)) >=
        std::fabs(V::Dot(d, s))))
    return false;
  for (int i = 0; i < 3; ++i) {
    // The term in d is zero apart from rounding, since l is perpendicular to d. An edge parallel
    // to d gives a zero l, and the test passes.
    const C3DVector l = CrossProduct(a[i], d);
    if (!(std::fabs(V::Dot(a[0], l)) + std::fabs(V::Dot(a[1], l)) + std::fabs(V::Dot(a[2], l)) +
              std::fabs(V::Dot(d, l)) >=
          std::fabs(V::Dot(s, l))))
      return false;
  }
  return true;
}

bool TestSegmentAxisBox(const C3DVector& p0, const C3DVector& p1, const CAxisBox& b) {
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    const bool below0 = p0[i] < b.min[i], below1 = p1[i] < b.min[i];
    const bool above0 = p0[i] > b.max[i], above1 = p1[i] > b.max[i];
    // Both ends beyond the same side settles the three face axes, so the later tests need just the
    // cross products and d.
    if ((below0 && below1) || (above0 && above1)) return false;
    if (below0 || below1 || above0 || above1) inside = false;
  }
  if (inside) return true;
  const C3DVector d = p1 - p0, e = b.max - b.min, m = (p0 + p1) - (b.min + b.max);
  using std::fabs;
  // This is the cross product of the x axis with d; the next two lines do the same for y and z.
  // The comparisons allow equality, so touching counts as a hit.
  if (!(fabs(m.z * d.y - m.y * d.z) <= fabs(e.y * d.z) + fabs(e.z * d.y))) return false;
  if (!(fabs(m.x * d.z - m.z * d.x) <= fabs(e.z * d.x) + fabs(e.x * d.z))) return false;
  if (!(fabs(m.y * d.x - m.x * d.y) <= fabs(e.y * d.x) + fabs(e.x * d.y))) return false;
  return fabs(C3DVector::Dot(m, d)) <=
         fabs(e.x * d.x) + fabs(e.y * d.y) + fabs(e.z * d.z) + fabs(C3DVector::Dot(d, d));
}

bool IsPointInConvex(const C3DVector& p, const std::vector<C3DPlane>& planes) {
  for (const C3DPlane& pl : planes)
    if (!(pl.Distance(p) >= 0.0f)) return false;
  return true;
}

bool IsSphereInsideConvex(const C3DVector& p, float r, const std::vector<C3DPlane>& planes) {
  for (const C3DPlane& pl : planes)
    if (!(pl.Distance(p) >= r)) return false;
  return true;
}

// With r = 2, a centre at distance -1.5 from a plane passes and one at -2.5 fails.
bool IsSphereTouchingConvex(const C3DVector& p, float r, const std::vector<C3DPlane>& planes) {
  for (const C3DPlane& pl : planes)
    if (!(pl.Distance(p) >= -r)) return false;
  return true;
}

}  // namespace Vorngen
