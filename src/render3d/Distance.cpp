// Region-classification distances between linear components and triangles.
#include "render3d/Distance.h"

#include <cmath>

namespace Vorngen {

namespace {

// Absolute floor for det. A zero-length direction gives det = 0 and a00 * a11 = 0, which the
// relative test alone would not catch, since 0 < 0 is false.
constexpr float kParallel = 9.9999997e-6f;
// det / (a00 a11) is the squared sine of the angle between the directions. Below this (about
// 0.11 degrees) the rounding of S and T, relative size about 1e-6 / sin^2, would pick the
// closest pair, and the parallel answer is the nearer one.
constexpr float kParallelSine2 = 4e-6f;

// A quotient whose divisor is zero (a zero-length direction) counts as 0.
float Over(float num, float den) { return den != 0.0f ? num / den : 0.0f; }

// The quadratic of two linear components B0 + s M0 and B1 + t M1.
struct Pair {
  // The squared distance is a00 s^2 + 2 a01 s t + a11 t^2 + 2 b0 s + 2 b1 t + c. S and T are the
  // coordinates of its minimum multiplied by det, so callers find the region by comparing them
  // with 0 and det and divide only when the minimum is inside.
  float a00, a01, a11, b0, b1, c, det, S, T;

  Pair(const C3DLine& l0, const C3DLine& l1) {
    const C3DVector d = l0.origin - l1.origin;
    // a01 carries a minus sign, so a01 > 0 means that the two directions point against each other.
    // The parallel branches below depend on this.
    a00 = C3DVector::Dot(l0.direction, l0.direction);
    a01 = -C3DVector::Dot(l0.direction, l1.direction);
    a11 = C3DVector::Dot(l1.direction, l1.direction);
    b0 = C3DVector::Dot(l0.direction, d);
    b1 = -C3DVector::Dot(l1.direction, d);
    c = C3DVector::Dot(d, d);
    det = std::fabs(a00 * a11 - a01 * a01);
    S = a01 * b1 - a11 * b0;
    T = a01 * b0 - a00 * b1;
  }
  bool Parallel() const { return det < kParallel || det < kParallelSine2 * a00 * a11; }
  float Q(float s, float t) const {
    return s * (a00 * s + a01 * t + 2.0f * b0) + t * (a01 * s + a11 * t + 2.0f * b1) + c;
  }
  // Rounding can push Q slightly below zero when the components touch; fabs keeps the square root
  // from giving NaN.
  float Distance(float s, float t) const { return std::sqrt(std::fabs(Q(s, t))); }
  // The unconstrained closest pair.
  void Interior(float& s, float& t) const {
    // Call only when Parallel() is false, as det is the divisor.
    s = S / det;
    t = T / det;
  }
  // The point of the first line closest to the second one's origin.
  void AtSecondOrigin(float& s, float& t) const {
    // s is not clamped. A caller whose first component is a ray or segment must already know that
    // b0 < 0, and for a segment also that -b0 <= a00.
    s = Over(-b0, a00);
    t = 0.0f;
  }
};

// Minimiser of a x^2 + 2 b x over [0, 1], and over x >= 0.
float EdgeMin(float a, float b) {
  // Half the slope is a x + b, so b >= 0 means that the value rises from x = 0 on. The division is
  // reached only with 0 < -b < a, so a cannot be zero there. With a = 4, b = -1 gives 0.25 and b =
  // -6 gives 1.
  if (b >= 0.0f) return 0.0f;
  if (-b >= a) return 1.0f;
  return -b / a;
}
float RayMin(float a, float b) { return b >= 0.0f ? 0.0f : Over(-b, a); }

// Point-triangle region u < 0, u + v > 1 (beyond the corner u = 0, v = 1): the nearest point is
// on the edge u + v = 1 or on the edge u = 0. The region v < 0, u + v > 1 is the same with u and
// v (and their coefficients) exchanged.
void BeyondCorner(float a01, float bu, float avv, float bv, float denom, float& u, float& v) {
  // k0 and k1 are half the slopes along u and v at the corner (0, 1). If k1 > k0, moving from the
  // corner along u + v = 1 brings the point nearer, by u = (k1 - k0) / denom, where denom is the
  // squared length of that edge.
  const float k0 = a01 + bu, k1 = avv + bv;
  if (k1 > k0) {
    const float n = k1 - k0;
    // This also catches denom = 0, so the division below has a positive divisor.
    if (n >= denom) {
      u = 1.0f;
      v = 0.0f;
    } else {
      u = n / denom;
      v = 1.0f - u;
    }
  } else {
    u = 0.0f;
    // On the edge u = 0, k1 <= 0 means that the distance still falls at v = 1, so the corner
    // itself is nearest.
    v = k1 <= 0.0f ? 1.0f : (bv >= 0.0f ? 0.0f : Over(-bv, avv));
  }
}

}  // namespace

float DistanceLineLine(const C3DLine& l0, const C3DLine& l1, float& s, float& t) {
  const Pair q(l0, l1);
  if (!q.Parallel()) {
    q.Interior(s, t);
  } else {
    // Parallel lines are equally far apart everywhere, so one fixed point of the second line will
    // do.
    q.AtSecondOrigin(s, t);
  }
  return q.Distance(s, t);
}

float DistanceLineRay(const C3DLine& line, const C3DLine& ray, float& s, float& t) {
  const Pair q(line, ray);
  if (!q.Parallel() && q.T >= 0.0f) {
    q.Interior(s, t);
  } else {
    // With T < 0 the nearest point of the ray is its origin, and s is solved again for t = 0. For
    // parallel components t = 0 is as good as any other point of the ray.
    q.AtSecondOrigin(s, t);
  }
  return q.Distance(s, t);
}

float DistanceLineSegment(const C3DLine& line, const C3DLine& seg, float& s, float& t) {
  const Pair q(line, seg);
  // Parallel() comes first because the comparison of T with det says nothing when det is almost
  // zero.
  if (q.Parallel() || q.T < 0.0f) {
    q.AtSecondOrigin(s, t);
  } else if (q.T > q.det) {
    t = 1.0f;
    // Clamping t moves the best s, so it is solved again from a00 s + a01 + b0 = 0.
    s = Over(-(q.a01 + q.b0), q.a00);
  } else {
    q.Interior(s, t);
  }
  return q.Distance(s, t);
}

float DistanceRayRay(const C3DLine& r0, const C3DLine& r1, float& s, float& t) {
  const Pair q(r0, r1);
  if (!q.Parallel()) {
    if (q.S >= 0.0f && q.T >= 0.0f) {
      q.Interior(s, t);
    } else if (q.S >= 0.0f) {
      t = 0.0f;
      s = RayMin(q.a00, q.b0);
    } else if (q.T >= 0.0f) {
      s = 0.0f;
      t = RayMin(q.a11, q.b1);
    } else if (q.b0 < 0.0f) {
      // Both minima are negative here. b0 < 0 means that the distance falls as s leaves the corner
      // (0, 0), so the answer lies on t = 0 with s > 0; otherwise it lies on s = 0.
      q.AtSecondOrigin(s, t);
    } else {
      s = 0.0f;
      t = RayMin(q.a11, q.b1);
    }
  } else if (q.a01 > 0.0f) {
    // The rays point against each other. Either r1 starts ahead of r0's origin and its origin
    // faces a point of r0, or the two origins are the closest pair.
    t = 0.0f;
    s = RayMin(q.a00, q.b0);
  } else if (q.b0 >= 0.0f) {
    // Same direction, with r1 starting level with or behind r0, so r0's origin faces a point of
    // r1. For r0 from (0,0,0) and r1 from (-2,1,0), both along +x with length 1, b0 = 2 and b1 =
    // -2, giving s = 0, t = 2 and distance 1.
    s = 0.0f;
    t = Over(-q.b1, q.a11);
  } else {
    q.AtSecondOrigin(s, t);
  }
  return q.Distance(s, t);
}

float DistanceRaySegment(const C3DLine& ray, const C3DLine& seg, float& s, float& t) {
  const Pair q(ray, seg);
  if (!q.Parallel()) {
    if (q.S >= 0.0f) {
      if (q.T >= 0.0f && q.T <= q.det) {
        q.Interior(s, t);
      } else if (q.T > q.det) {
        t = 1.0f;
        s = RayMin(q.a00, q.a01 + q.b0);
      } else {
        t = 0.0f;
        s = RayMin(q.a00, q.b0);
      }
    } else if (q.T <= 0.0f) {
      if (q.b0 < 0.0f) {
        q.AtSecondOrigin(s, t);
      } else {
        s = 0.0f;
        t = EdgeMin(q.a11, q.b1);
      }
    } else if (q.T <= q.det) {
      s = 0.0f;
      t = EdgeMin(q.a11, q.b1);
    } else if (q.a01 + q.b0 < 0.0f) {
      // Half the slope along s at the corner (0, 1) is a01 + b0. When it is negative the nearest
      // pair lies on t = 1 with s > 0, otherwise on s = 0.
      t = 1.0f;
      s = Over(-(q.a01 + q.b0), q.a00);
    } else {
      s = 0.0f;
      t = EdgeMin(q.a11, q.b1);
    }
  } else if (q.a01 > 0.0f) {
    // For parallel components the segment end that lies furthest along the ray is used: its origin
    // when the directions oppose, its far end below when they agree. If even that end is behind
    // the ray, RayMin gives s = 0 and the pair is still the closest.
    t = 0.0f;
    s = RayMin(q.a00, q.b0);
  } else {
    t = 1.0f;
    s = RayMin(q.a00, q.a01 + q.b0);
  }
  return q.Distance(s, t);
}

float DistanceSegmentSegment(const C3DLine& s0, const C3DLine& s1, float& s, float& t) {
  const Pair q(s0, s1);
  const float a00 = q.a00, a01 = q.a01, a11 = q.a11, b0 = q.b0, b1 = q.b1;
  if (!q.Parallel()) {
    const float S = q.S, T = q.T, det = q.det;
    // Comparing with 0 and det sorts the minimum into nine regions of the (s, t) plane: the unit
    // square, four sides and four corners. A side region fixes one parameter and clamps the other;
    // a corner region first uses a slope at that corner to choose between its two sides.
    const bool sIn = S >= 0.0f && S <= det, tIn = T >= 0.0f && T <= det;
    if (sIn && tIn) {
      s = S / det;
      t = T / det;
    } else if (S > det && tIn) {
      s = 1.0f;
      t = EdgeMin(a11, a01 + b1);
    } else if (S > det && T > det) {
      // At the corner (1, 1) half the slope along s is a00 + a01 + b0. If it is not negative, the
      // minimum is on the side t = 1, otherwise on s = 1.
      if (-(a01 + b0) <= a00) {
        t = 1.0f;
        s = EdgeMin(a00, a01 + b0);
      } else {
        s = 1.0f;
        t = EdgeMin(a11, a01 + b1);
      }
    } else if (sIn && T > det) {
      t = 1.0f;
      s = EdgeMin(a00, a01 + b0);
    } else if (S < 0.0f && T > det) {
      if (a01 + b0 < 0.0f) {
        t = 1.0f;
        s = EdgeMin(a00, a01 + b0);
      } else {
        s = 0.0f;
        t = EdgeMin(a11, b1);
      }
    } else if (S < 0.0f && tIn) {
      s = 0.0f;
      t = EdgeMin(a11, b1);
    } else if (S < 0.0f) {  // T < 0
      if (b0 < 0.0f) {
        t = 0.0f;
        s = EdgeMin(a00, b0);
      } else {
        s = 0.0f;
        t = EdgeMin(a11, b1);
      }
    } else if (sIn) {  // T < 0
      t = 0.0f;
      s = EdgeMin(a00, b0);
    } else {  // S > det, T < 0
      // The same test at the corner (1, 0), where half the slope along s is a00 + b0.
      if (-b0 < a00) {
        t = 0.0f;
        s = EdgeMin(a00, b0);
      } else {
        s = 1.0f;
        t = EdgeMin(a11, a01 + b1);
      }
    }
  } else if (a01 > 0.0f) {
    if (b0 >= 0.0f) {
      s = t = 0.0f;
    } else if (-b0 <= a00) {
      s = Over(-b0, a00);
      t = 0.0f;
    } else {
      s = 1.0f;
      // Opposed segments with s1's origin beyond s0's far end: t is where s1 comes back level with
      // that end. On the x axis, s0 from 0 to 2 and s1 from 5 to 1 give a00 = 4, a01 = 8, b0 =
      // -10, so k = -6 and t = 0.75, which is x = 2.
      const float k = a00 + b0;
      t = -k >= a01 ? 1.0f : Over(-k, a01);
    }
  } else {
    if (-b0 >= a00) {
      // Same direction and s1 starts at or past the far end of s0, so it only leads further away.
      s = 1.0f;
      t = 0.0f;
    } else if (b0 <= 0.0f) {
      s = Over(-b0, a00);
      t = 0.0f;
    } else {
      s = 0.0f;
      // s1 starts behind s0, so t advances until it is level with s0's origin, or stops at 1 if s1
      // ends before that.
      t = b0 >= -a01 ? 1.0f : Over(-b0, a01);
    }
  }
  return q.Distance(s, t);
}

float DistancePointTriangle(const C3DVector& p, const C3DTriangle& tri, float& s, float& t) {
  const C3DVector d = tri.origin - p;
  const float a00 = C3DVector::Dot(tri.edge0, tri.edge0);
  const float a01 = C3DVector::Dot(tri.edge0, tri.edge1);
  const float a11 = C3DVector::Dot(tri.edge1, tri.edge1);
  const float b0 = C3DVector::Dot(d, tri.edge0), b1 = C3DVector::Dot(d, tri.edge1);
  const float c = C3DVector::Dot(d, d);
  const float det = std::fabs(a00 * a11 - a01 * a01);
  // As in Pair, S and T are the minimum times det, but both edges enter with the same sign, so a01
  // is their plain dot product. S + T <= det puts the minimum on the origin's side of the edge s +
  // t = 1.
  const float S = a01 * b1 - a11 * b0, T = a01 * b0 - a00 * b1;
  const float denom = a00 - 2.0f * a01 + a11;
  if (S + T <= det) {
    if (S < 0.0f && T < 0.0f) {
      if (b0 < 0.0f) {
        t = 0.0f;
        s = EdgeMin(a00, b0);
      } else {
        s = 0.0f;
        t = EdgeMin(a11, b1);
      }
    } else if (S < 0.0f) {
      s = 0.0f;
      t = EdgeMin(a11, b1);
    } else if (T < 0.0f) {
      t = 0.0f;
      s = EdgeMin(a00, b0);
    } else {
      s = Over(S, det);
      t = Over(T, det);
    }
  } else if (S < 0.0f) {
    BeyondCorner(a01, b0, a11, b1, denom, s, t);
  } else if (T < 0.0f) {
    // Exchanging the coefficients and the outputs reuses the same code for the corner s = 1, t =
    // 0.
    BeyondCorner(a01, b1, a00, b0, denom, t, s);
  } else {
    // Past the edge s + t = 1, n / denom is the s of the nearest point on it. With perpendicular
    // unit edges and a point at (1, 1), b0 = b1 = -1, so n = 1, denom = 2 and s = t = 0.5.
    const float n = a11 + b1 - a01 - b0;
    if (n <= 0.0f) {
      s = 0.0f;
      t = 1.0f;
    } else if (n >= denom) {
      s = 1.0f;
      t = 0.0f;
    } else {
      s = n / denom;
      t = 1.0f - s;
    }
  }
  const float q = s * (a00 * s + a01 * t + 2.0f * b0) + t * (a01 * s + a11 * t + 2.0f * b1) + c;
  return std::sqrt(std::fabs(q));
}

namespace {

struct Candidate {
  float distance, r, s, t;
};

void Consider(bool& have, Candidate& best, const Candidate& c) {
  // best holds no result until have is set; on equal distances the earlier candidate stays.
  if (!have || c.distance < best.distance) {
    best = c;
    have = true;
  }
}

// Edge 0 is t = 0, edge 1 is s = 0 and edge 2 is s + t = 1. The table in DistanceSegmentTriangle
// uses these numbers.
Candidate EdgeCandidate(const C3DLine& seg, const C3DTriangle& tri, int edge) {
  float r, u;
  if (edge == 0) {
    const float d = DistanceSegmentSegment(seg, C3DLine{tri.origin, tri.edge0}, r, u);
    return {d, r, u, 0.0f};
  }
  if (edge == 1) {
    const float d = DistanceSegmentSegment(seg, C3DLine{tri.origin, tri.edge1}, r, u);
    return {d, r, 0.0f, u};
  }
  const float d =
      DistanceSegmentSegment(seg, C3DLine{tri.origin + tri.edge0, tri.edge1 - tri.edge0}, r, u);
  // Edge 2 runs from the end of edge0 to the end of edge1, so u is t itself and s is what remains.
  return {d, r, 1.0f - u, u};
}

Candidate EndCandidate(const C3DLine& seg, const C3DTriangle& tri, float r) {
  float s, t;
  const float d = DistancePointTriangle(seg.origin + seg.direction * r, tri, s, t);
  return {d, r, s, t};
}

}  // namespace

float DistanceSegmentTriangle(const C3DLine& seg, const C3DTriangle& tri, float& outR, float& outS,
                              float& outT) {
  const C3DVector& m = seg.direction;
  const C3DVector d = tri.origin - seg.origin;
  const float a00 = C3DVector::Dot(m, m), a01 = -C3DVector::Dot(m, tri.edge0),
              a02 = -C3DVector::Dot(m, tri.edge1);
  const float a11 = C3DVector::Dot(tri.edge0, tri.edge0),
              a12 = C3DVector::Dot(tri.edge0, tri.edge1),
              a22 = C3DVector::Dot(tri.edge1, tri.edge1);
  const float b0 = -C3DVector::Dot(d, m), b1 = C3DVector::Dot(d, tri.edge0),
              b2 = C3DVector::Dot(d, tri.edge1);
  const float cof00 = a11 * a22 - a12 * a12, cof01 = a02 * a12 - a01 * a22,
              cof02 = a01 * a12 - a02 * a11;
  // det equals a00 * cof00 times the squared sine of the angle between segment and plane, so the
  // relative test below sets in at about 0.18 degrees.
  const float det = a00 * cof00 + a01 * cof01 + a02 * cof02;
  bool have = false;
  Candidate best{0, 0, 0, 0};
  // Parallel to the plane: below the fixed threshold or within rounding of zero for long edges.
  if (std::fabs(det) >= 1e-5f && std::fabs(det) >= 1e-5f * a00 * cof00) {
    const float cof11 = a00 * a22 - a02 * a02, cof12 = a02 * a01 - a00 * a12,
                cof22 = a00 * a11 - a01 * a01;
    const float inv = 1.0f / det;
    // Solves for the point where the segment's whole line meets the triangle's plane: r along the
    // segment, s and t in the triangle. None of them is clamped yet.
    const float r = -(cof00 * b0 + cof01 * b1 + cof02 * b2) * inv;
    const float s = -(cof01 * b0 + cof11 * b1 + cof12 * b2) * inv;
    const float t = -(cof02 * b0 + cof12 * b1 + cof22 * b2) * inv;
    int region;
    if (s + t <= 1.0f)
      region = s < 0.0f ? (t < 0.0f ? 4 : 3) : (t < 0.0f ? 5 : 0);
    else
      region = s < 0.0f ? 2 : (t < 0.0f ? 6 : 1);
    // For each region, the edges that the crossing point lies outside of. For s = -0.2, t = 0.5
    // the sum is 0.3, which gives region 3 and edge 1 alone. Region 0 has none, so its candidate
    // comes from the r tests that follow.
    static const int kEdges[7][2] = {{-1, -1}, {2, -1}, {1, 2}, {1, -1}, {1, 0}, {0, -1}, {0, 2}};
    for (int e : kEdges[region])
      if (e >= 0) Consider(have, best, EdgeCandidate(seg, tri, e));
    if (r < 0.0f) {
      // The segment stops short of the plane, so its nearer end may face the inside of the
      // triangle, which the edge candidates do not cover.
      Consider(have, best, EndCandidate(seg, tri, 0.0f));
    } else if (r > 1.0f) {
      Consider(have, best, EndCandidate(seg, tri, 1.0f));
    } else if (region == 0) {
      const C3DVector a = seg.origin + m * r;
      const C3DVector b = tri.origin + tri.edge0 * s + tri.edge1 * t;
      // The segment passes through the triangle, so this replaces best without a comparison; the
      // region has no edge candidates.
      best = {(a - b).Length(), r, s, t};
      have = true;
    }
  } else {
    // No single crossing point exists here, so all three edges and both ends compete. The ends are
    // needed when the segment lies over the face without reaching an edge.
    for (int e = 0; e < 3; ++e) Consider(have, best, EdgeCandidate(seg, tri, e));
    Consider(have, best, EndCandidate(seg, tri, 0.0f));
    Consider(have, best, EndCandidate(seg, tri, 1.0f));
  }
  outR = best.r;
  outS = best.s;
  outT = best.t;
  return best.distance;
}

PointPair ClosestPointsSegmentTriangle(const C3DVector& p0, const C3DVector& p1,
                                       const C3DVector& v0, const C3DVector& v1,
                                       const C3DVector& v2) {
  const C3DLine seg{p0, p1 - p0};
  // The edges start at v0, so s weighs v1, t weighs v2 and v0 gets 1 - s - t.
  const C3DTriangle tri{v0, v1 - v0, v2 - v0};
  float r, s, t;
  DistanceSegmentTriangle(seg, tri, r, s, t);
  // r, s and t come back within the segment and the triangle, so both points can be built from
  // them directly.
  return PointPair(p0 + seg.direction * r, v0 + tri.edge0 * s + tri.edge1 * t);
}

}  // namespace Vorngen
