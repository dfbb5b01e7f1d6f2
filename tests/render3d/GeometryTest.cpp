// Point, line, plane and sphere queries of the geometry toolbox.
#include <gtest/gtest.h>

#include "Near3D.h"
#include "render3d/Geometry.h"

using namespace Vorngen;
using testsupport::VectorNear;

// Feeds the geometry helpers simple points, lines, planes and spheres whose answers can be checked
// by hand, with the degenerate and borderline inputs beside the ordinary ones. Helpers that can
// miss return a hit flag together with a value or point, and the tests pin down what that second
// part holds on a miss. Distance limits are strict: touching or lying exactly at the radius does
// not count.
TEST(GeometryTest, PlanarBarycentricPicksCoordinatePlane) {
  struct Case {
    C3DVector a, b, c;
  } triangles[] = {
      {{0, 0, 0}, {2, 0, 0}, {0, 0, 3}},   // y = 0: (x, z)
      {{0, 0, 1}, {2, 0, 1}, {0, 3, 1}},   // z = 1: (x, y)
      {{5, 0, 0}, {5, 2, 0}, {5, 0, 3}},   // x = 5: (z, y)
      {{0, 0, 0}, {1, 2, 3}, {-2, 1, 4}},  // general
  };
  // Each of the first three triangles collapses to a line in two of the coordinate planes, so
  // projecting it onto the wrong one would divide by a zero area.
  for (const Case& t : triangles) {
    const C2DVector atA = PlanarBarycentric(t.a, t.a, t.b, t.c);
    const C2DVector atB = PlanarBarycentric(t.b, t.a, t.b, t.c);
    const C2DVector atC = PlanarBarycentric(t.c, t.a, t.b, t.c);
    // The result's x is the weight of b and its y the weight of c, so the corners a, b, c map to
    // (0, 0), (1, 0), (0, 1).
    EXPECT_NEAR(atA.x, 0, 1e-6f);
    EXPECT_NEAR(atA.y, 0, 1e-6f);
    EXPECT_NEAR(atB.x, 1, 1e-6f);
    EXPECT_NEAR(atB.y, 0, 1e-6f);
    EXPECT_NEAR(atC.x, 0, 1e-6f);
    EXPECT_NEAR(atC.y, 1, 1e-6f);
    // Built from known weights, 0.25 towards b and 0.5 towards c, which must come back.
    const C3DVector mid = t.a + (t.b - t.a) * 0.25f + (t.c - t.a) * 0.5f;
    const C2DVector m = PlanarBarycentric(mid, t.a, t.b, t.c);
    EXPECT_NEAR(m.x, 0.25f, 1e-5f);
    EXPECT_NEAR(m.y, 0.5f, 1e-5f);
  }
  // Degenerate in every coordinate plane: a finite answer rather than a division by zero.
  const C2DVector d =
      PlanarBarycentric(C3DVector(1, 1, 1), C3DVector(), C3DVector(1, 1, 1), C3DVector(2, 2, 2));
  EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y));
}

TEST(GeometryTest, LinesAndDistances) {
  const C3DVector a(0, 0, 0), b(2, 0, 0), p(5, 3, 0);
  // The line runs on past its end points: x = 5 is accepted although b lies at x = 2.
  EXPECT_TRUE(VectorNear(ClosestPointOnLine(p, a, b), C3DVector(5, 0, 0)));
  EXPECT_TRUE(VectorNear(ClosestPointOnLine(p, a, a), a));  // guarded degenerate line
  EXPECT_TRUE(VectorNear(ProjectPointOnLine(a, C3DVector(0, 0, 0), p), a));
  // The direction need not have unit length. The parameter is 12 / 16 = 0.75, and 0.75 * 4 gives y
  // = 3.
  EXPECT_TRUE(VectorNear(ProjectPointOnLine(a, C3DVector(0, 4, 0), p), C3DVector(0, 3, 0)));
  EXPECT_FLOAT_EQ(DistancePointLine(p, a, b), 3.0f);
  EXPECT_FLOAT_EQ(DistanceSquaredPointLine(p, a, b), 9.0f);
  // The argument order differs from the distance functions above: the line comes first here and
  // the point after it.
  EXPECT_FALSE(IsPointNearLine(a, b, p, 3.0f));  // exactly r is not near
  EXPECT_TRUE(IsPointNearLine(a, b, p, 3.001f));
}

// The same plane z = 2 is given once by a point on it and once by its distance along the normal,
// and both forms must agree. The line form accepts any parameter, the segment form rejects a start
// on the plane. For P0 at z = 3 and P1 at z = 5 the parameter is (2 - 3) / 2 = -0.5, so only the
// line hits.
TEST(GeometryTest, LineAndSegmentAgainstPlanes) {
  const C3DVector n(0, 0, 1), q(0, 0, 2);
  struct Case {
    C3DVector p0, p1;
    bool lineHit, segmentHit;
    C3DVector point;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 4}, true, true, {0, 0, 2}},
      {{1, 1, 3}, {1, 1, 5}, true, false, {1, 1, 2}},   // plane behind P0: negative parameter
      {{0, 0, 2}, {0, 0, 5}, true, false, {0, 0, 2}},   // P0 on the plane
      {{0, 0, 0}, {3, 0, 0}, false, false, {0, 0, 0}},  // parallel
  };
  for (const Case& c : cases) {
    const PointHit l = IntersectLinePlanePoint(c.p0, c.p1, n, q);
    EXPECT_EQ(l.hit, c.lineHit);
    // A miss hands back P0 as the point.
    EXPECT_TRUE(VectorNear(l.point, c.lineHit ? c.point : c.p0));
    const PointHit ld = IntersectLinePlane(c.p0, c.p1, n, 2.0f);
    EXPECT_EQ(ld.hit, c.lineHit);
    EXPECT_TRUE(VectorNear(ld.point, c.lineHit ? c.point : c.p0));
    const PointHit s = IntersectSegmentPlanePoint(c.p0, c.p1, n, q);
    EXPECT_EQ(s.hit, c.segmentHit);
    EXPECT_TRUE(VectorNear(s.point, c.segmentHit ? c.point : c.p0));
    EXPECT_EQ(IntersectSegmentPlane(c.p0, c.p1, n, 2.0f).hit, c.segmentHit);
  }
  // The distance form needs |n . (P1 - P0)| above 0.001.
  const PointHit flat = IntersectLinePlane(C3DVector(0, 0, 0), C3DVector(1, 0, 0.0005f), n, 2.0f);
  // The slope of 0.0005 would reach the plane at parameter 4000, but it is below the limit and is
  // treated as parallel.
  EXPECT_FALSE(flat.hit);
  EXPECT_TRUE(flat.point == C3DVector());
}

TEST(GeometryTest, SpheresAndClamp) {
  // Depth is the sum of the radii minus the distance between centres: 2 - 2 = 0 when touching, 2 -
  // 5 = -3 when apart. Only a positive depth is a hit.
  const ScalarHit touching = SphereSphereDepth(C3DVector(), 1, C3DVector(2, 0, 0), 1);
  EXPECT_EQ(touching.value, 0.0f);
  EXPECT_FALSE(touching.hit);
  const ScalarHit apart = SphereSphereDepth(C3DVector(), 1, C3DVector(5, 0, 0), 1);
  EXPECT_EQ(apart.value, -3.0f);
  EXPECT_TRUE(SphereSphereDepth(C3DVector(), 1, C3DVector(1, 0, 0), 1).hit);
  EXPECT_FALSE(IsPointInSphere(C3DVector(2, 0, 0), CSphere{C3DVector(), 2}));
  EXPECT_TRUE(IsPointInSphere(C3DVector(1.9f, 0, 0), CSphere{C3DVector(), 2}));
  EXPECT_EQ(ClampFloat(5, 0, 1), 1.0f);
  EXPECT_EQ(ClampFloat(-5, 0, 1), 0.0f);
  // 0 / 0 is not a number and fails every comparison; the clamp must still return a bound, the
  // lower one.
  EXPECT_EQ(ClampFloat(0.0f / 0.0f, 0, 1), 0.0f);
  EXPECT_TRUE(VectorNear(NormalizeVector(C3DVector(3, 0, 4)), C3DVector(0.6f, 0, 0.8f)));
  // A zero vector has no direction and is returned as it is, with no division by its length.
  EXPECT_TRUE(NormalizeVector(C3DVector()) == C3DVector());
  const COrientedBox box(C3DVector(), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 3,
                         4, 12);
  // The bounding radius is the half diagonal: sqrt(9 + 16 + 144) = 13.
  EXPECT_FLOAT_EQ(box.radius, 13.0f);
}
