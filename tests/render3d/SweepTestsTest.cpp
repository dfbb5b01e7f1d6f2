// Closest points of segments and lines, moving spheres, line-sphere and line-cylinder crossings.
#include <gtest/gtest.h>

#include <cmath>

#include "Near3D.h"
#include "TriangleMesh.h"
#include "render3d/SweepTests.h"

using namespace Vorngen;
using testsupport::VectorNear;

TEST(SweepTest, ClosestPointsOfTwoSegments) {
  // Where parallel segments overlap, the middle of the shared stretch is expected: [0, 4] and [2,
  // 6] share [2, 4], so both points are at x = 3. Side by side, [1, 2] gives 1.5. In "end of the
  // first" the point (1, 0, 0) projects onto direction (0, 6, 1) at 18/37, hence the fractions.
  struct Case {
    const char* what;
    C3DVector p0, p1, q0, q1, first, second;
  } cases[] = {
      {"crossing at midpoints", {-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 1, 1}, {0, 0, 0}, {0, 0, 1}},
      {"collinear, overlapping", {0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {6, 0, 0}, {3, 0, 0}, {3, 0, 0}},
      {"collinear, gap", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}, {1, 0, 0}, {3, 0, 0}},
      {"collinear, opposite, gap",
       {0, 0, 0},
       {1, 0, 0},
       {5, 0, 0},
       {3, 0, 0},
       {1, 0, 0},
       {3, 0, 0}},
      {"parallel, side by side",
       {0, 0, 0},
       {4, 0, 0},
       {1, 2, 0},
       {2, 2, 0},
       {1.5f, 0, 0},
       {1.5f, 2, 0}},
      {"beyond both ends", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {3, 5, 0}, {1, 0, 0}, {3, 1, 0}},
      {"end of the first",
       {0, 0, 0},
       {1, 0, 0},
       {2, -3, 0},
       {2, 3, 1},
       {1, 0, 0},
       {2, -3.0f / 37, 18.0f / 37}},
      {"zero-length first", {2, 2, 2}, {2, 2, 2}, {0, 0, 2}, {4, 0, 2}, {2, 2, 2}, {2, 0, 2}},
  };
  for (const Case& c : cases) {
    const PointPair r = ClosestPointsSegmentSegment(c.p0, c.p1, c.q0, c.q1);
    EXPECT_TRUE(VectorNear(r.first, c.first)) << c.what;
    EXPECT_TRUE(VectorNear(r.second, c.second)) << c.what;
  }
}

TEST(SweepTest, ClosestPointsOfLines) {
  // Lines have no ends: the closest point lies at x = 5, although the two given points span only
  // -1 to 1.
  const PointPair skew = ClosestPointsOfLines(C3DVector(-1, 0, 0), C3DVector(1, 0, 0),
                                              C3DVector(5, -1, 2), C3DVector(5, 1, 2));
  EXPECT_TRUE(VectorNear(skew.first, C3DVector(5, 0, 0)));
  EXPECT_TRUE(VectorNear(skew.second, C3DVector(5, 0, 2)));
  // Parallel lines have no unique closest pair, so both results are the first point of the first
  // line. Their distance of 0 is not the distance between the lines.
  const PointPair parallel = ClosestPointsOfLines(C3DVector(1, 2, 3), C3DVector(2, 2, 3),
                                                  C3DVector(0, 5, 0), C3DVector(7, 5, 0));
  EXPECT_TRUE(parallel.first == C3DVector(1, 2, 3));
  EXPECT_TRUE(parallel.second == C3DVector(1, 2, 3));
}

TEST(SweepTest, SphereMovingOntoPointAndEdge) {
  // The reported point is the centre of the sphere at contact, not the point touched. The target
  // lies 0.6 beside the path, so the centre stops at height sqrt(1 - 0.36) = 0.8.
  const PointHit p =
      SweptSpherePoint(C3DVector(0, 0, 5), C3DVector(0, 0, -5), C3DVector(0.6f, 0, 0), 1);
  EXPECT_TRUE(p.hit);
  EXPECT_TRUE(VectorNear(p.point, C3DVector(0, 0, 0.8f)));
  // At a distance of exactly one radius the sphere only grazes the point, and that does not count
  // as a hit.
  EXPECT_FALSE(
      SweptSpherePoint(C3DVector(0, 0, 5), C3DVector(0, 0, -5), C3DVector(1, 0, 0), 1).hit);
  // Straight down onto an edge along x at height 0, passing 0.5 beside it.
  const PointHit e = SweptSphereEdge(C3DVector(2, -0.5f, 3), C3DVector(2, -0.5f, -1),
                                     C3DVector(0, 0, 0), C3DVector(4, 0, 0), 1);
  EXPECT_TRUE(e.hit);
  EXPECT_TRUE(VectorNear(e.point, C3DVector(2, -0.5f, std::sqrt(0.75f))));
  EXPECT_FALSE(SweptSphereEdge(C3DVector(2, -1.5f, 3), C3DVector(2, -1.5f, -1), C3DVector(0, 0, 0),
                               C3DVector(4, 0, 0), 1)
                   .hit);
  // Moving along the edge's own line: no crossing to report.
  EXPECT_FALSE(SweptSphereEdge(C3DVector(-5, 0, 0), C3DVector(-1, 0, 0), C3DVector(0, 0, 0),
                               C3DVector(4, 0, 0), 1)
                   .hit);
}

TEST(SweepTest, SphereMovingOntoMeshTriangle) {
  const testsupport::TriangleMesh mesh(
      {C3DVector(0, 0, 0), C3DVector(4, 0, 0), C3DVector(0, 4, 0)});
  // The triangle faces +z and the sphere has radius 1. Without a hit, both centre and touch are
  // the start position. A start behind the plane, on it or within one radius of it gives no hit.
  // Past a corner the path runs sqrt(0.5) beside (4, 0, 0), so the centre stops at height sqrt(1 -
  // 0.5) = 0.7071.
  struct Case {
    const char* what;
    C3DVector p0, p1;
    int kind;
    C3DVector centre, touch;
  } cases[] = {
      {"onto the middle", {1, 1, 3}, {1, 1, -1}, kSweepFace, {1, 1, 1}, {1, 1, 0}},
      {"stopping short", {1, 1, 3}, {1, 1, 2.5f}, kSweepNone, {1, 1, 3}, {1, 1, 3}},
      {"parallel", {1, 1, 2}, {2, 1, 2}, kSweepNone, {1, 1, 2}, {1, 1, 2}},
      {"moving away", {1, 1, 2}, {1, 1, 5}, kSweepNone, {1, 1, 2}, {1, 1, 2}},
      {"starting behind", {1, 1, -2}, {1, 1, -5}, kSweepNone, {1, 1, -2}, {1, 1, -2}},
      {"starting on the plane", {1, 1, 0}, {1, 1, -3}, kSweepNone, {1, 1, 0}, {1, 1, 0}},
      {"starting within reach", {1, 1, 0.5f}, {1, 1, -3}, kSweepNone, {1, 1, 0.5f}, {1, 1, 0.5f}},
      {"across an edge",
       {2, -0.5f, 3},
       {2, -0.5f, -1},
       kSweepEdge,
       {2, -0.5f, 0.8660254f},
       {2, 0, 0}},
      {"past a corner",
       {4.5f, -0.5f, 3},
       {4.5f, -0.5f, -1},
       kSweepVertex,
       {4.5f, -0.5f, 0.70710678f},
       {4, 0, 0}},
      {"past the first corner",
       {-0.5f, -0.5f, 3},
       {-0.5f, -0.5f, -1},
       kSweepVertex,
       {-0.5f, -0.5f, 0.70710678f},
       {0, 0, 0}},
      {"well beside", {2, -3, 3}, {2, -3, -1}, kSweepNone, {2, -3, 3}, {2, -3, 3}},
  };
  for (const Case& c : cases) {
    const SweepHit h = SweptSphereMeshTriangle(c.p0, c.p1, 1.0f, mesh.View(), 0);
    EXPECT_EQ(h.kind, c.kind) << c.what;
    EXPECT_TRUE(VectorNear(h.centre, c.centre)) << c.what;
    EXPECT_TRUE(VectorNear(h.touch, c.touch)) << c.what;
  }
}

TEST(SweepTest, LineThroughSphereAndCylinder) {
  const PointPairHit s =
      IntersectLineSphere(C3DVector(-5, 0, 0), C3DVector(5, 0, 0), C3DVector(), 2);
  EXPECT_TRUE(s.hit);
  // The first point is the crossing farther along the line's direction and the second is the
  // nearer one, so the order is exit, then entry.
  EXPECT_TRUE(VectorNear(s.first, C3DVector(2, 0, 0)));
  EXPECT_TRUE(VectorNear(s.second, C3DVector(-2, 0, 0)));
  const PointPairHit tangent =
      IntersectLineSphere(C3DVector(-5, 2, 0), C3DVector(5, 2, 0), C3DVector(), 2);
  // A tangent line does not count as a hit, and the first point then holds the start of the line.
  EXPECT_FALSE(tangent.hit);
  EXPECT_TRUE(tangent.first == C3DVector(-5, 2, 0));

  const C3DVector axis0(0, 0, -1), axis1(0, 0, 1);
  const PointPairHit through =
      IntersectLineCylinder(C3DVector(-5, 0, 0), C3DVector(5, 0, 0), axis0, axis1, 2);
  EXPECT_TRUE(through.hit);
  EXPECT_TRUE(VectorNear(through.first, C3DVector(2, 0, 0)));
  EXPECT_TRUE(VectorNear(through.second, C3DVector(-2, 0, 0)));
  const PointPairHit offset =
      IntersectLineCylinder(C3DVector(-5, 1, 0), C3DVector(5, 1, 0), axis0, axis1, 2);
  EXPECT_TRUE(offset.hit);
  // The line passes 1 beside the axis, so it crosses at x = +-sqrt(4 - 1). The sign is left open
  // here; the next check requires the two crossings to be symmetric.
  EXPECT_NEAR(std::fabs(offset.first.x), std::sqrt(3.0f), 1e-4f);
  EXPECT_NEAR(offset.first.x, -offset.second.x, 1e-4f);
  EXPECT_FALSE(IntersectLineCylinder(C3DVector(-5, 3, 0), C3DVector(5, 3, 0), axis0, axis1, 2).hit);
}

TEST(SweepTest, SegmentAgainstMeshTriangle) {
  const testsupport::TriangleMesh mesh(
      {C3DVector(0, 0, 0), C3DVector(4, 0, 0), C3DVector(0, 4, 0)});
  // In the mask, 1 admits crossings from the front, 2 from the back and 3 both. The code is 9 for
  // a front crossing, 10 for a back crossing and 0 for none. A segment that starts on the plane
  // does not cross it, and (3, 3) is outside because x + y exceeds 4.
  struct Case {
    const char* what;
    C3DVector p0, p1;
    int mask, code;
  } cases[] = {
      {"from the front", {1, 1, 1}, {1, 1, -1}, 1, 9},
      {"from the back, front only", {1, 1, -1}, {1, 1, 1}, 1, 0},
      {"from the back", {1, 1, -1}, {1, 1, 1}, 2, 10},
      {"starting on the plane", {1, 1, 0}, {1, 1, -1}, 3, 0},
      {"outside an edge", {3, 3, 1}, {3, 3, -1}, 3, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that the call also writes the code when there is no hit.
    int code = -1;
    const PointHit h = IntersectSegmentMeshTriangle(c.p0, c.p1, mesh.View(), 0, c.mask, code);
    EXPECT_EQ(code, c.code) << c.what;
    // Without a hit the point is the start of the segment.
    EXPECT_TRUE(VectorNear(h.point, code ? C3DVector(1, 1, 0) : c.p0)) << c.what;
  }
}

TEST(SweepTest, DeterminantTests) {
  const C3DVector v0(0, 0, 0), v1(1, 0, 0), v2(0, 1, 0);
  // The triangle lies behind the first point.
  EXPECT_TRUE(
      TestLineTriangle(C3DVector(0.2f, 0.2f, -1), C3DVector(0.2f, 0.2f, -2), v0, v1, v2, 3));
  // Same points as above, but the segment runs from z = -1 to -2 and never reaches the plane,
  // while the endless line crosses it behind the start.
  EXPECT_FALSE(
      TestSegmentTriangle(C3DVector(0.2f, 0.2f, -1), C3DVector(0.2f, 0.2f, -2), v0, v1, v2, 3));
  // Coming down from +z meets the front, so mask 1 accepts it and mask 2 below rejects it.
  EXPECT_TRUE(
      TestSegmentTriangle(C3DVector(0.2f, 0.2f, 1), C3DVector(0.2f, 0.2f, -1), v0, v1, v2, 1));
  EXPECT_FALSE(
      TestSegmentTriangle(C3DVector(0.2f, 0.2f, 1), C3DVector(0.2f, 0.2f, -1), v0, v1, v2, 2));
  // The crossing at (0.9, 0.9) is within the triangle's bounding square but beyond its slanted
  // edge, where x + y = 1.
  EXPECT_FALSE(
      TestSegmentTriangle(C3DVector(0.9f, 0.9f, 1), C3DVector(0.9f, 0.9f, -1), v0, v1, v2, 3));
  // This line lies in the triangle's plane and runs through its inside. The determinant is zero,
  // so there is no single crossing and the answer is false.
  EXPECT_FALSE(TestLineTriangle(C3DVector(0.2f, 0.2f, 0), C3DVector(0.4f, 0.2f, 0), v0, v1, v2, 3));
}
