// Segment and line closest points, swept-sphere contacts and ray-triangle determinant tests.
#include "render3d/SweepTests.h"

#include <cmath>

#include "render3d/Intersection.h"

namespace Vorngen {

namespace {
// Finds contacts between points, lines, triangles and moving spheres by reducing each case to
// closest points and plane crossings. ClosestPointsOfLines feeds both the edge sweep and the
// cylinder crossing. The triangle sweep starts from the face plane and falls back to
// SweptSphereEdge, then to SweptSpherePoint. Those two do not limit their contact to P0-P1, so the
// triangle sweep checks that itself. A miss still carries a point, so the hit flag or kind must be
// read first.
constexpr float kEpsilon = 1.1920929e-7f;

float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

// The parameter of one segment decided from the other's ends projected on its axis.
bool DecideParallel(float e0, float e1, float len, float& out) {
  // Decides only when both ends fall beyond the same side or enclose the whole segment: for len 4,
  // ends 6 and 5 give 4, ends -1 and 5 give the middle 2, and ends -1 and 2 stay undecided with
  // out untouched.
  float value;
  if (e0 > 0.0f && e0 >= len) {
    if (e1 <= 0.0f)
      value = len / 2;
    else if (e1 >= len)
      value = len;
    else
      return false;
  } else if (e0 > 0.0f) {
    return false;  // 0 < e0 < len
  } else if (e1 <= 0.0f) {
    value = 0.0f;
  } else if (e1 >= len) {
    value = len / 2;
  } else {
    return false;
  }
  out = value;
  return true;
}

PointPair ParallelSegments(const C3DVector& p0, const C3DVector& p1, const C3DVector& q0,
                           const C3DVector& q1, const C3DVector& c, float l1, const C3DVector& f,
                           float l2, float k) {
  const float g = k >= 0.0f ? 1.0f : -1.0f;
  const float pa = C3DVector::Dot(p0 - q0, f), pb = pa + g * l1;
  const float qa = C3DVector::Dot(q0 - p0, c), qb = qa + g * l2;
  float s = 0, t = 0;
  const bool tKnown = DecideParallel(pa, pb, l2, t);
  const bool sKnown = DecideParallel(qa, qb, l1, s);
  if (sKnown && !tKnown) {
    t = g * s + pa;
  } else if (tKnown && !sKnown) {
    s = g * t + qa;
  } else if (!sKnown && !tKnown) {
    // Neither is decided when the segments overlap in part, so the middle of the overlap is taken:
    // with both lengths 4, the same sense and Q0 at 2, the overlap runs from 2 to 4, s = (4 + 2) /
    // 2 = 3 and t = 3 - 2 = 1.
    if (qa > l1)
      s = (l1 + qb) / 2;
    else if (qa >= 0.0f)
      s = qb >= 0.0f ? (l1 + qa) / 2 : qa / 2;
    else
      s = qb / 2;
    t = g * s + pa;
  }
  const C3DVector a = s <= 0.0f ? p0 : (s >= l1 ? p1 : p0 + c * s);
  const C3DVector b = t <= 0.0f ? q0 : (t >= l2 ? q1 : q0 + f * t);
  return PointPair(a, b);
}

}  // namespace

PointPair ClosestPointsSegmentSegment(const C3DVector& p0, const C3DVector& p1, const C3DVector& q0,
                                      const C3DVector& q1) {
  const float l1 = (p1 - p0).Length(), l2 = (q1 - q0).Length();
  // Zero-length segments are points.
  if (!(l1 > 0.0f) && !(l2 > 0.0f)) return PointPair(p0, q0);
  if (!(l1 > 0.0f)) return PointPair(p0, ClosestPointOnSegment(p0, q0, q1));
  if (!(l2 > 0.0f)) return PointPair(ClosestPointOnSegment(q0, p0, p1), q0);
  const C3DVector c = (p1 - p0) * (1.0f / l1), f = (q1 - q0) * (1.0f / l2);
  const float k = C3DVector::Dot(c, f);
  const float den = 1.0f - k * k;
  // Rounding can push the cosine of two unit vectors past 1 and make den negative, and a den of 0
  // cannot be divided by; both go to the parallel case.
  if (std::fabs(k) > 1.0f || den == 0.0f) return ParallelSegments(p0, p1, q0, q1, c, l1, f, l2, k);
  const C3DVector w = q0 - p0;
  // The joining vector must be perpendicular to both directions. For P0 at the origin along x and
  // Q0 = (1, -1, 2) along y, k is 0, so s = 1 and t = 1.
  const float s = C3DVector::Dot(w, c - f * k) / den;
  const float t = -C3DVector::Dot(w, f - c * k) / den;
  const bool sIn = s >= 0.0f && s <= l1, tIn = t >= 0.0f && t <= l2;
  if (sIn && tIn) return PointPair(p0 + c * s, q0 + f * t);
  bool have = false;
  PointPair best;
  float bestD = 0;
  // A parameter out of range pins its segment to the end it passed, which is then projected onto
  // the other segment and clamped. When both are out, the shorter of the two candidates wins.
  if (!sIn) {
    const C3DVector end = s > l1 ? p1 : p0;
    const C3DVector on = q0 + f * Clamp(C3DVector::Dot(end - q0, f), 0.0f, l2);
    best = PointPair(end, on);
    bestD = (end - on).LengthSquared();
    have = true;
  }
  if (!tIn) {
    const C3DVector end = t > l2 ? q1 : q0;
    const C3DVector on = p0 + c * Clamp(C3DVector::Dot(end - p0, c), 0.0f, l1);
    const float d = (end - on).LengthSquared();
    if (!have || d < bestD) best = PointPair(on, end);
  }
  return best;
}

PointPair ClosestPointsOfLines(const C3DVector& a, const C3DVector& b, const C3DVector& c,
                               const C3DVector& d) {
  const C3DVector u1 = a - b, u2 = c - d;
  const C3DVector n = CrossProduct(u1, u2);
  if (n.LengthSquared() <= kEpsilon) return PointPair(a, a);
  // The plane spanned by the first line and the common normal n cuts the second line at its point
  // nearest to the first; the next statement swaps the roles.
  const C3DVector onSecond = IntersectLinePlanePoint(c, d, CrossProduct(u1, n), a).point;
  const C3DVector onFirst = IntersectLinePlanePoint(a, b, CrossProduct(u2, n), c).point;
  return PointPair(onFirst, onSecond);
}

PointHit SweptSpherePoint(const C3DVector& p0, const C3DVector& p1, const C3DVector& v, float r) {
  const C3DVector x = ClosestPointOnLine(v, p0, p1);
  const float a = (x - v).LengthSquared();
  if (a >= r * r) return PointHit(p0, false);
  // Steps back from the nearest point of the path by half the chord: with r = 5 and that point 3
  // away from V, by 4. The result may lie before P0.
  return PointHit(x - NormalizeVector(p1 - p0) * std::sqrt(r * r - a), true);
}

PointHit SweptSphereEdge(const C3DVector& p0, const C3DVector& p1, const C3DVector& e0,
                         const C3DVector& e1, float r) {
  const PointPair mn = ClosestPointsOfLines(p0, p1, e0, e1);
  const C3DVector gap = mn.second - mn.first;
  const float a = gap.LengthSquared();
  if (a >= r * r) return PointHit(p0, false);
  const C3DVector edge = e1 - e0;
  // u is perpendicular to the edge and to the gap, so moving along it keeps the gap's distance.
  // When the lines nearly meet, the gap gives no direction and the plane of edge and path supplies
  // one.
  const C3DVector u = a > kEpsilon
                          ? NormalizeVector(CrossProduct(edge, gap))
                          : NormalizeVector(CrossProduct(edge, CrossProduct(edge, p0 - p1)));
  const C3DVector h = u * std::sqrt(r * r - a);
  // Of the two places where the path is r away from the edge line, contact begins at the one on
  // P0's side.
  const C3DVector onPlane = C3DVector::Dot(p0 - e1, u) > 0.0f ? mn.first + h : mn.first - h;
  const PointHit x = IntersectLinePlanePoint(p0, p1, u, onPlane);
  if (!x.hit) return PointHit(p0, false);  // a path along the plane meets it nowhere
  return PointHit(x.point, true);
}

SweepHit SweptSphereMeshTriangle(const C3DVector& p0, const C3DVector& p1, float r,
                                 const CollisionMeshView& mesh, uint16_t i) {
  const SweepHit miss(p0, p0, kSweepNone);
  if (!mesh.HasTriangle(i)) return miss;
  const C3DPlane& face = mesh.Face(i);
  const C3DVector& n = face.normal;
  const C3DVector path = p1 - p0;
  const float e = C3DVector::Dot(n, path);
  if (!(face.Distance(p0) > 0.0f && face.Distance(p1) < r && e < 0.0f)) return miss;
  // Path fraction at which the centre is r above the plane: from height 3 to -1 with r = 1 it is
  // (1 - 3) / -4 = 0.5. It is negative for a start closer than r, which can still touch an edge or
  // corner.
  const float t = (face.d + r - C3DVector::Dot(n, p0)) / e;
  const C3DVector c = p0 + path * t;
  const float pathLen2 = path.LengthSquared();
  for (int k = 0; k < 3; ++k) {
    // The first edge that has the centre more than 0.01 outside settles the result; later edges
    // are not tried.
    if (!(double(mesh.Edge(i, k).Distance(c)) < -0.01)) continue;
    const C3DVector& j = mesh.Corner(i, k);
    const C3DVector& kk = mesh.Corner(i, (k + 1) % 3);
    const PointHit h = SweptSphereEdge(p0, p1, j, kk, r);
    if (!h.hit) return miss;
    const C3DVector f = ClosestPointOnLine(h.point, j, kk);
    const float along = C3DVector::Dot(NormalizeVector(kk - j), f - j);
    const float len2 = (kk - j).LengthSquared();
    if (along >= 0.0f && along * along <= len2) {
      // This holds only for a contact strictly between P0 and P1: on a path of length 4, a contact
      // at 1 gives 16 > 1 + 9, while one at 5 gives 16 < 25 + 1.
      if (pathLen2 > (p0 - h.point).LengthSquared() + (p1 - h.point).LengthSquared())
        return SweepHit(h.point, f, kSweepEdge);
      return miss;
    }
    const C3DVector& corner = along < 0.0f ? j : kk;  // before J, or beyond K
    const PointHit g = SweptSpherePoint(p0, p1, corner, r);
    if (g.hit && pathLen2 > (p1 - g.point).LengthSquared() + (p0 - g.point).LengthSquared())
      return SweepHit(g.point, corner, kSweepVertex);
    return miss;
  }
  if (t >= 0.0f && t <= 1.0f) return SweepHit(c, c - n * face.Distance(c), kSweepFace);
  return miss;
}

PointPairHit IntersectLineSphere(const C3DVector& p0, const C3DVector& p1, const C3DVector& c,
                                 float r) {
  const C3DVector x = ClosestPointOnLine(c, p0, p1);
  const float h = (x - c).LengthSquared();
  if (h >= r * r) return PointPairHit(p0, p0, false);
  const C3DVector u = NormalizeVector(p1 - p0);
  const float g = std::sqrt(r * r - h);
  return PointPairHit(x + u * g, x - u * g, true);
}

PointPairHit IntersectLineCylinder(const C3DVector& a, const C3DVector& b, const C3DVector& c,
                                   const C3DVector& d, float r) {
  const PointPair mn = ClosestPointsOfLines(a, b, c, d);
  const C3DVector gap = mn.second - mn.first;
  const float dist2 = gap.LengthSquared();
  if (dist2 >= r * r) return PointPairHit(a, a, false);
  const C3DVector axis = d - c;
  const C3DVector u = dist2 > kEpsilon
                          ? NormalizeVector(CrossProduct(axis, gap))
                          : NormalizeVector(CrossProduct(axis, CrossProduct(axis, a - b)));
  const C3DVector o = u * std::sqrt(r * r - dist2);
  // Neither point is limited to A-B or to the stretch between C and D, and their order depends on
  // the side on which the line passes the axis.
  return PointPairHit(IntersectLinePlanePoint(a, b, u, mn.first + o).point,
                      IntersectLinePlanePoint(a, b, u, mn.first - o).point, true);
}

PointHit IntersectSegmentMeshTriangle(const C3DVector& p0, const C3DVector& p1,
                                      const CollisionMeshView& mesh, uint16_t i, int mask,
                                      int& code) {
  code = 0;
  if (!mesh.HasTriangle(i)) return PointHit(p0, false);
  const C3DPlane& face = mesh.Face(i);
  const float s0 = face.Distance(p0), s1 = face.Distance(p1);
  const int side = s0 > 0.0f ? kFrontSide : kBackSide;
  if (!(mask & side) || s0 * s1 >= 0.0f) return PointHit(p0, false);
  // Weights the ends by their plane distances: s0 = 1 and s1 = -3 give 0.75 P0 + 0.25 P1.
  const C3DVector x = (p0 * s1 - p1 * s0) * (1.0f / (s1 - s0));
  for (int k = 0; k < 3; ++k)
    if (mesh.Edge(i, k).Distance(x) < -kEpsilon) return PointHit(p0, false);
  code = side | 8;
  return PointHit(x, true);
}

namespace {

bool DeterminantTest(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0,
                     const C3DVector& v1, const C3DVector& v2, int mask, bool segment) {
  const C3DVector e1 = v1 - v0, e2 = v2 - v0, d = p1 - p0;
  const C3DVector h = CrossProduct(d, e2);
  const float det = C3DVector::Dot(e1, h);
  // det is positive when the path runs against CrossProduct(e1, e2), so it comes from the side
  // that normal points to.
  if (!(mask & (det > 0.0f ? kFrontSide : kBackSide))) return false;
  if (!(std::fabs(det) > kEpsilon)) return false;
  const C3DVector t = p0 - v0;
  // u and v are the weights of v1 and v2, and v0 gets 1 - u - v. The negated comparisons also
  // reject not-a-number.
  const float u = C3DVector::Dot(t, h) / det;
  if (!(u >= 0.0f && u <= 1.0f)) return false;
  const C3DVector q = CrossProduct(t, e1);
  const float v = C3DVector::Dot(d, q) / det;
  if (!(v >= 0.0f && u + v <= 1.0f)) return false;
  if (!segment) return true;
  const float s = C3DVector::Dot(e2, q) / det;
  return s >= 0.0f && s <= 1.0f;
}

}  // namespace

bool TestLineTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0,
                      const C3DVector& v1, const C3DVector& v2, int mask) {
  return DeterminantTest(p0, p1, v0, v1, v2, mask, false);
}

bool TestSegmentTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0,
                         const C3DVector& v1, const C3DVector& v2, int mask) {
  return DeterminantTest(p0, p1, v0, v1, v2, mask, true);
}

}  // namespace Vorngen
