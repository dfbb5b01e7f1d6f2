// Records of the geometry toolbox and the basic point, line, plane and sphere queries.
#pragma once

#include "render3d/2DVector.h"
#include "render3d/3DVector.h"

namespace Vorngen {

class C3DLine {
 public:
  C3DVector origin;
  C3DVector direction;  // for a segment: from the first end to the second, not normalised
};

class C3DTriangle {
 public:
  C3DVector origin;
  C3DVector edge0;
  C3DVector edge1;
};

class C3DPlane {
 public:
  C3DVector normal;
  float d = 0.0f;  // points p with normal . p = d

  constexpr C3DPlane() = default;
  constexpr C3DPlane(const C3DVector& n, float ad) : normal(n), d(ad) {}
  float Distance(const C3DVector& p) const { return C3DVector::Dot(normal, p) - d; }
  bool operator==(const C3DPlane& o) const { return normal == o.normal && d == o.d; }
};

class CAxisBox {
 public:
  C3DVector min;
  C3DVector max;

  constexpr CAxisBox() = default;
  constexpr CAxisBox(const C3DVector& amin, const C3DVector& amax) : min(amin), max(amax) {}
  bool operator==(const CAxisBox& o) const { return min == o.min && max == o.max; }
};

// Centre and radius come first, so the first four floats form the box's bounding sphere.
class COrientedBox {
 public:
  C3DVector centre;
  float radius = 0.0f;
  C3DVector axis[3] = {C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1)};
  float extent[3] = {0.0f, 0.0f, 0.0f};

  COrientedBox() = default;
  // radius = length of (extent0, extent1, extent2)
  COrientedBox(const C3DVector& c, const C3DVector& a0, const C3DVector& a1, const C3DVector& a2,
               float e0, float e1, float e2);
  void UpdateRadius();
};

// A sphere as the toolbox passes it: centre, then radius.
struct CSphere {
  C3DVector centre;
  float radius = 0.0f;
};

struct PointHit {
  C3DVector point;
  bool hit = false;

  PointHit() = default;
  PointHit(const C3DVector& p, bool h) : point(p), hit(h) {}
};

struct PointPair {
  C3DVector first;
  C3DVector second;

  PointPair() = default;
  PointPair(const C3DVector& a, const C3DVector& b) : first(a), second(b) {}
};

struct PointPairHit {
  C3DVector first;
  C3DVector second;
  bool hit = false;

  PointPairHit() = default;
  PointPairHit(const C3DVector& a, const C3DVector& b, bool h) : first(a), second(b), hit(h) {}
};

enum SweepHitKind {
  kSweepNone = 0,
  kSweepEdge = 4,
  kSweepFace = 8,
  kSweepVertex = 16,
  kSweepInside = 32,
  kSweepNear = 128,
};

struct SweepHit {
  C3DVector centre;
  C3DVector touch;
  int kind = kSweepNone;

  SweepHit() = default;
  SweepHit(const C3DVector& c, const C3DVector& t, int k) : centre(c), touch(t), kind(k) {}
};

struct ScalarHit {
  float value = 0.0f;
  bool hit = false;

  ScalarHit() = default;
  ScalarHit(float v, bool h) : value(v), hit(h) {}
};

// Side masks of the triangle tests.
constexpr int kFrontSide = 1;
constexpr int kBackSide = 2;

C3DVector CrossProduct(const C3DVector& a, const C3DVector& b);
// 1 / |v| times v; the zero vector stays zero.
C3DVector NormalizeVector(const C3DVector& v);
float ClampFloat(float x, float lo, float hi);

// Weights (u, v) of B and C for P, computed in a coordinate plane of the triangle.
C2DVector PlanarBarycentric(const C3DVector& p, const C3DVector& a, const C3DVector& b,
                            const C3DVector& c);
// Closest point of the line through a and b (a itself when a = b).
C3DVector ClosestPointOnLine(const C3DVector& p, const C3DVector& a, const C3DVector& b);
C3DVector ProjectPointOnLine(const C3DVector& q, const C3DVector& d, const C3DVector& p);
float DistancePointLine(const C3DVector& p, const C3DVector& a, const C3DVector& b);
float DistanceSquaredPointLine(const C3DVector& p, const C3DVector& a, const C3DVector& b);
bool IsPointNearLine(const C3DVector& a, const C3DVector& b, const C3DVector& p, float r);

PointHit IntersectLinePlanePoint(const C3DVector& p0, const C3DVector& p1, const C3DVector& n,
                                 const C3DVector& q);
PointHit IntersectLinePlane(const C3DVector& p0, const C3DVector& p1, const C3DVector& n, float d);
PointHit IntersectSegmentPlanePoint(const C3DVector& p0, const C3DVector& p1, const C3DVector& n,
                                    const C3DVector& q);
PointHit IntersectSegmentPlane(const C3DVector& p0, const C3DVector& p1, const C3DVector& n,
                               float d);

ScalarHit SphereSphereDepth(const C3DVector& c1, float r1, const C3DVector& c2, float r2);
bool IsPointInSphere(const C3DVector& p, const CSphere& s);
inline bool IsPointInSphere(const C3DVector& p, const COrientedBox& b) {
  return IsPointInSphere(p, CSphere{b.centre, b.radius});
}

}  // namespace Vorngen
