// Points, spheres, segments and moving spheres against boxes and convex plane sets.
#include <gtest/gtest.h>

#include <cmath>

#include "Near3D.h"
#include "render3d/BoxTests.h"
#include "render3d/Quaternion.h"

using namespace Vorngen;
using testsupport::VectorNear;

namespace {

// Extents are half-lengths, so the box runs from -1 to 1 along each axis and its bounding sphere
// has radius sqrt(3), about 1.732.
COrientedBox UnitBox() {
  return COrientedBox(C3DVector(), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 1, 1,
                      1);
}

// The unit box turned 30 degrees about z and moved.
COrientedBox TurnedBox() {
  // The angle is in radians: 0.5235988 is pi / 6.
  const CQuaternion q(C3DVector(0, 0, 1), 0.5235988f);
  return COrientedBox(C3DVector(5, 1, -2), RotateByQuaternion(q, C3DVector(1, 0, 0)),
                      RotateByQuaternion(q, C3DVector(0, 1, 0)), C3DVector(0, 0, 1), 2, 1, 0.5f);
}

// A point given in TurnedBox's own coordinates.
C3DVector InTurned(float x, float y, float z) {
  // The offsets are distances along the unit axes, not fractions of the extents, so the box covers
  // x within 2, y within 1 and z within 0.5 of the centre.
  const COrientedBox b = TurnedBox();
  return b.centre + b.axis[0] * x + b.axis[1] * y + b.axis[2] * z;
}

}  // namespace

TEST(BoxTest, PointAndSphereContainment) {
  const COrientedBox b = UnitBox();
  EXPECT_FALSE(IsPointInBox(C3DVector(1, 1, 1), b));  // a corner lies on the bounding sphere
  EXPECT_TRUE(IsPointInBox(C3DVector(1, 0, 0), b));
  EXPECT_TRUE(IsPointInBox(InTurned(1.9f, -0.9f, 0.4f), TurnedBox()));
  // The bounding radius is sqrt(4 + 1 + 0.25), about 2.29, so a point 2.1 away passes the sphere
  // test and is turned down by the extent of 2 along the first axis.
  EXPECT_FALSE(IsPointInBox(InTurned(2.1f, 0, 0), TurnedBox()));
  EXPECT_TRUE(IsSphereInsideBox(C3DVector(0.5f, 0, 0), 0.5f, b));  // touching a face inside
  EXPECT_FALSE(IsSphereInsideBox(C3DVector(0.6f, 0, 0), 0.5f, b));
  EXPECT_TRUE(IsSphereTouchingBox(C3DVector(1.5f, 0, 0), 0.5f, b));  // touching a face outside
  EXPECT_FALSE(IsSphereTouchingBox(C3DVector(1.6f, 0, 0), 0.5f, b));
  // Square corners: 0.57 from the nearest edge, yet within r + extent along every axis.
  EXPECT_TRUE(IsSphereTouchingBox(C3DVector(1.4f, 1.4f, 0), 0.5f, b));
  // ... but not once the bounding-sphere test (radius + r) fails.
  EXPECT_FALSE(IsSphereTouchingBox(C3DVector(1.45f, 1.45f, 1.45f), 0.5f, b));
}

TEST(BoxTest, SphereContactAlongCentreLine) {
  const COrientedBox b = UnitBox();
  // The sphere spans x from 0.8 to 2.8. The contact reported is the point on the box's face at x =
  // 1, not the sphere's own nearest point at 0.8.
  const PointHit h = SphereBoxContact(C3DVector(1.8f, 0, 0), 1, b);
  EXPECT_TRUE(h.hit);
  EXPECT_TRUE(VectorNear(h.point, C3DVector(1, 0, 0)));
  const PointHit miss = SphereBoxContact(C3DVector(3, 0, 0), 1, b);
  EXPECT_FALSE(miss.hit);
  // On a miss the point is the sphere's centre, unchanged, so callers must look at hit before
  // using it as a contact.
  EXPECT_TRUE(miss.point == C3DVector(3, 0, 0));
}

TEST(BoxTest, SegmentEntryAndClipping) {
  const COrientedBox b = UnitBox();
  struct Case {
    const char* what;
    C3DVector p0, p1;
    bool entry;
    // Without an entry the expected point is p0, also for a segment that starts inside: leaving
    // the box does not count as entering it.
    C3DVector point;
  } cases[] = {
      {"through +x then -x", {3, 0.5f, 0}, {-3, 0.5f, 0}, true, {1, 0.5f, 0}},
      {"through -y then +y", {0.2f, -4, 0.3f}, {0.2f, 4, 0.3f}, true, {0.2f, -1, 0.3f}},
      {"starting inside", {0, 0, 0}, {3, 0, 0}, false, {0, 0, 0}},
      {"passing beside", {3, 2, 0}, {-3, 2, 0}, false, {3, 2, 0}},
      {"stopping before", {3, 0, 0}, {1.5f, 0, 0}, false, {3, 0, 0}},
  };
  for (const Case& c : cases) {
    const PointHit e = SegmentBoxEntry(c.p0, c.p1, b);
    EXPECT_EQ(e.hit, c.entry) << c.what;
    EXPECT_TRUE(VectorNear(e.point, c.point)) << c.what;
  }
  const PointPairHit through = ClipSegmentBox(C3DVector(3, 0.5f, 0), C3DVector(-3, 0.5f, 0), b);
  EXPECT_TRUE(through.hit);
  EXPECT_TRUE(VectorNear(through.first, C3DVector(1, 0.5f, 0)));
  EXPECT_TRUE(VectorNear(through.second, C3DVector(-1, 0.5f, 0)));
  // Unlike the entry test, clipping reports a hit for a segment that starts inside; the far end is
  // cut back to the face at z = 1.
  const PointPairHit out = ClipSegmentBox(C3DVector(0, 0, 0), C3DVector(0, 0, 5), b);
  EXPECT_TRUE(out.hit);
  EXPECT_TRUE(VectorNear(out.second, C3DVector(0, 0, 1)));
  const PointPairHit in = ClipSegmentBox(C3DVector(0, 0, 5), C3DVector(0, 0.5f, 0), b);
  EXPECT_TRUE(in.hit);
  // z falls from 5 to 1 after 4/5 of the way, where y has risen to 0.5 * 4/5 = 0.4. The other end
  // is already inside.
  EXPECT_TRUE(VectorNear(in.first, C3DVector(0, 0.4f, 1)));
  const PointPairHit missing = ClipSegmentBox(C3DVector(3, 2, 0), C3DVector(-3, 2, 0), b);
  EXPECT_FALSE(missing.hit);
  // A miss returns both ends exactly as given, hence the comparison without tolerance.
  EXPECT_TRUE(missing.first == C3DVector(3, 2, 0));
  EXPECT_TRUE(missing.second == C3DVector(-3, 2, 0));
}

TEST(BoxTest, SweptSphere) {
  const COrientedBox b = UnitBox();
  struct Case {
    const char* what;
    C3DVector p0, p1;
    int kind;
    // The sphere's centre at contact and the point on the box's surface, one radius apart for the
    // near and face kinds. A start inside gives p0 for both, and a miss gives p1 for both, where
    // SegmentBoxEntry gives p0.
    C3DVector centre, touch;
  } cases[] = {
      {"starting inside", {0.5f, 0, 0}, {5, 0, 0}, kSweepInside, {0.5f, 0, 0}, {0.5f, 0, 0}},
      {"starting within r of +x", {1.3f, 0, 0}, {5, 0, 0}, kSweepNear, {1.5f, 0, 0}, {1, 0, 0}},
      {"starting within r of -z",
       {0, 0.2f, -1.2f},
       {5, 0, 0},
       kSweepNear,
       {0, 0.2f, -1.5f},
       {0, 0.2f, -1}},
      {"hitting +x", {5, 0.2f, 0}, {-5, 0.2f, 0}, kSweepFace, {1.5f, 0.2f, 0}, {1, 0.2f, 0}},
      {"missing", {5, 3, 0}, {-5, 3, 0}, kSweepNone, {-5, 3, 0}, {-5, 3, 0}},
      // On the grown +x plane: the search ends at once, though the path enters through +y.
      {"on the + plane", {1.5f, 3, 0}, {-1.5f, -3, 0}, kSweepNone, {-1.5f, -3, 0}, {-1.5f, -3, 0}},
      // The same at the - plane only moves on: the +y face is found.
      {"on the - plane",
       {-1.5f, 3, 0},
       {1.5f, -3, 0},
       kSweepFace,
       {-0.75f, 1.5f, 0},
       {-0.75f, 1, 0}},
  };
  for (const Case& c : cases) {
    // The sphere is swept as a point against faces moved out by the radius, here to 1.5. In the
    // last case y falls from 3 to 1.5 after a quarter of the path, where x is -1.5 + 3/4 = -0.75;
    // the touch point lies 0.5 below, on the real face. A start within the radius of a face is
    // instead pushed out to that distance: 1.3 becomes 1.5.
    const SweepHit h = SweptSphereBox(c.p0, c.p1, 0.5f, b);
    EXPECT_EQ(h.kind, c.kind) << c.what;
    EXPECT_TRUE(VectorNear(h.centre, c.centre)) << c.what;
    EXPECT_TRUE(VectorNear(h.touch, c.touch)) << c.what;
  }
}

TEST(BoxTest, SegmentSeparatingAxes) {
  // The same volume as UnitBox, so one expected answer serves both functions. The diagonal cases
  // overlap the box in x and in y and are decided only by an axis across the segment: x + y is 2.7
  // past the edge at (1, 1), where the sum is 2, and 1.9 when the corner is cut.
  const CAxisBox box(C3DVector(-1, -1, -1), C3DVector(1, 1, 1));
  struct Case {
    const char* what;
    C3DVector p0, p1;
    bool hit;
  } cases[] = {
      {"both beyond +x", {2, -5, 0}, {3, 5, 0}, false},
      {"both inside", {0.5f, 0, 0}, {-0.5f, 0.2f, 0.9f}, true},
      {"crossing", {-3, 0.2f, 0}, {3, 0.1f, 0}, true},
      {"diagonal past an edge", {0.5f, 2.2f, 0}, {2.2f, 0.5f, 0}, false},
      {"diagonal across a corner", {0.5f, 1.4f, 0}, {1.4f, 0.5f, 0}, true},
      {"one end inside", {0, 0, 0}, {9, 9, 9}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TestSegmentAxisBox(c.p0, c.p1, box), c.hit) << c.what;
    EXPECT_EQ(TestSegmentOrientedBox(c.p0, c.p1, UnitBox()), c.hit) << c.what;
    // The same configuration carried into the turned box's coordinates.
    const C3DVector q0 = InTurned(c.p0.x * 2, c.p0.y, c.p0.z * 0.5f);
    // Scaling by the extents 2, 1 and 0.5 maps the unit box exactly onto the turned one, and such
    // a map keeps hits and misses: x = 2, beyond the face at 1, becomes 4, beyond the face at 2.
    const C3DVector q1 = InTurned(c.p1.x * 2, c.p1.y, c.p1.z * 0.5f);
    EXPECT_EQ(TestSegmentOrientedBox(q0, q1, TurnedBox()), c.hit) << c.what;
  }
}

TEST(BoxTest, ConvexPlaneSets) {
  // The slab 0 <= x <= 2 and the half-space y >= 0.
  const std::vector<C3DPlane> planes = {C3DPlane(C3DVector(1, 0, 0), 0),
                                        C3DPlane(C3DVector(-1, 0, 0), -2),
                                        C3DPlane(C3DVector(0, 1, 0), 0)};
  // A point is inside where normal · p >= the plane's constant, so normals point inwards: (-1, 0,
  // 0) with -2 means -x >= -2, that is x <= 2.
  EXPECT_TRUE(IsPointInConvex(C3DVector(1, 5, 0), planes));
  // On two planes at once: the boundary belongs to the set.
  EXPECT_TRUE(IsPointInConvex(C3DVector(2, 0, 0), planes));
  EXPECT_FALSE(IsPointInConvex(C3DVector(1, -0.1f, 0), planes));
  // Inside needs a distance of at least the radius from each plane; here the three distances are
  // all exactly 1.
  EXPECT_TRUE(IsSphereInsideConvex(C3DVector(1, 1, 0), 1, planes));
  EXPECT_FALSE(IsSphereInsideConvex(C3DVector(1, 0.9f, 0), 1, planes));
  // Touching allows the centre to be up to one radius behind a plane: -0.9 passes and -1.1 does
  // not.
  EXPECT_TRUE(IsSphereTouchingConvex(C3DVector(1, -0.9f, 0), 1, planes));
  EXPECT_FALSE(IsSphereTouchingConvex(C3DVector(1, -1.1f, 0), 1, planes));
  // With no planes nothing can exclude a point, so an empty set is the whole of space.
  EXPECT_TRUE(IsPointInConvex(C3DVector(1e6f, -1e6f, 0), {}));
}
