// Segment and line against triangles, spheres against mesh triangles and boxes, box overlap.
#include <gtest/gtest.h>

#include "Near3D.h"
#include "TriangleMesh.h"
#include "render3d/Intersection.h"

using namespace Vorngen;
using testsupport::VectorNear;

namespace {

// The unit right triangle in z = 0, its front facing +z.
const C3DVector kA(0, 0, 0), kB(1, 0, 0), kC(0, 1, 0);

// The three numbers are half sizes, so the box is 2 wide, aligned with the axes of its space, and
// its corners lie sqrt(3) from the centre.
COrientedBox UnitBox(const C3DVector& centre) {
  return COrientedBox(centre, C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 1, 1, 1);
}

}  // namespace

TEST(IntersectionTest, ClosestPointOnSegment) {
  const C3DVector a(0, 0, 0), b(4, 0, 0);
  EXPECT_TRUE(ClosestPointOnSegment(C3DVector(2, 3, 0), a, b) == C3DVector(2, 0, 0));
  // The foot of the perpendicular at x = 9 lies past b and is clamped to the end point. The next
  // line does the same at a.
  EXPECT_TRUE(ClosestPointOnSegment(C3DVector(9, 1, 0), a, b) == b);
  EXPECT_TRUE(ClosestPointOnSegment(C3DVector(-3, 1, 0), a, b) == a);
  // A segment of zero length has no direction to project on; the answer is its single point.
  EXPECT_TRUE(ClosestPointOnSegment(C3DVector(5, 5, 5), a, a) == a);
  // The nearest point is the end (4, 0, 0), so the offset is (3, 4, 0) with length 5. The endless
  // line would give 4.
  EXPECT_FLOAT_EQ(DistancePointSegment(C3DVector(7, 4, 0), a, b), 5.0f);
  EXPECT_FALSE(IsPointNearSegment(a, b, C3DVector(2, 1, 0), 1.0f));
  EXPECT_TRUE(IsPointNearSegment(a, b, C3DVector(2, 0.99f, 0), 1.0f));
  // The plane is 2z = 6, that is z = 3. Its normal has length 2, so the offset has to be divided
  // by the squared length: (14 - 6) / 4 * 2 = 4, and 7 - 4 = 3.
  EXPECT_TRUE(VectorNear(ProjectPointOnPlane(C3DVector(1, 2, 7), C3DVector(0, 0, 2), 6),
                         C3DVector(1, 2, 3)));
  // A zero normal describes no plane, and the point comes back unchanged.
  EXPECT_TRUE(ProjectPointOnPlane(C3DVector(1, 2, 7), C3DVector(), 6) == C3DVector(1, 2, 7));
  EXPECT_FALSE(SpheresOverlap(C3DVector(), 1, C3DVector(2, 0, 0), 1));
  EXPECT_TRUE(SpheresOverlap(C3DVector(), 1, C3DVector(1.99f, 0, 0), 1));
}

// Code 9 is a hit against the front and 10 one against the back, which is reported only when sides
// is 3. Borders belong to the triangle: edges, vertices and a segment end lying on the plane are
// all hits. The side follows from the direction of travel and not from where the origin lies, so
// the line starting behind the triangle and heading along -z still gives 9.
TEST(IntersectionTest, SegmentAndLineAgainstTriangle) {
  struct Case {
    const char* what;
    C3DVector o, e;
    int sides;
    int segmentCode, lineCode;
    C3DVector point;
  } cases[] = {
      {"front crossing", {0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, 1, 9, 9, {0.2f, 0.2f, 0}},
      {"back crossing, front only", {0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}, 1, 0, 0, {}},
      {"back crossing, both sides", {0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}, 3, 10, 10, {0.2f, 0.2f, 0}},
      {"ends on the triangle", {0.2f, 0.2f, 1}, {0.2f, 0.2f, 0}, 1, 9, 9, {0.2f, 0.2f, 0}},
      {"stops short", {0.2f, 0.2f, 2}, {0.2f, 0.2f, 1}, 1, 0, 9, {0.2f, 0.2f, 0}},
      {"behind the origin", {0.2f, 0.2f, -1}, {0.2f, 0.2f, -2}, 3, 0, 9, {0.2f, 0.2f, 0}},
      {"on edge u = 0", {0, 0.5f, 1}, {0, 0.5f, -1}, 1, 9, 9, {0, 0.5f, 0}},
      {"on edge u + v = 1", {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, 1, 9, 9, {0.5f, 0.5f, 0}},
      {"on a vertex", {1, 0, 1}, {1, 0, -1}, 1, 9, 9, {1, 0, 0}},
      {"beside", {0.8f, 0.8f, 1}, {0.8f, 0.8f, -1}, 3, 0, 0, {}},
      {"parallel", {0.2f, 0.2f, 0}, {0.3f, 0.2f, 0}, 3, 0, 0, {}},
  };
  for (const Case& c : cases) {
    const PointContact s = IntersectSegmentTriangle(c.o, c.e, kA, kB, kC, c.sides);
    EXPECT_EQ(s.code, c.segmentCode) << c.what;
    // When the segment misses, the returned point is its origin.
    EXPECT_TRUE(VectorNear(s.point, s.code ? c.point : c.o)) << c.what;
    // The line drops the limits on the parameter. "Stops short" meets the plane at 2 and "behind
    // the origin" at -1, so both are hits here and misses for the segment.
    const PointContact l = IntersectLineTriangle(c.o, c.e, kA, kB, kC, c.sides);
    EXPECT_EQ(l.code, c.lineCode) << c.what;
    if (l.code) {
      EXPECT_TRUE(VectorNear(l.point, c.point)) << c.what;
    }
  }
}

// The code tells what was touched: 9 the front of the face, 10 its back, 5 an edge. The flags
// admit each kind: 8 for faces, 4 for edges, 2 for the back. A centre exactly on the plane is not
// in front of it, so it needs the back flag, yet it is then reported as 9. A corner is reported as
// an edge contact.
TEST(IntersectionTest, SphereAgainstMeshTriangle) {
  const testsupport::TriangleMesh mesh(
      {C3DVector(0, 0, 0), C3DVector(4, 0, 0), C3DVector(0, 4, 0)});
  struct Case {
    const char* what;
    C3DVector p;
    int flags;
    int code;
    C3DVector point;
  } cases[] = {
      {"above the face", {1, 1, 0.5f}, 9, 9, {1, 1, 0}},
      {"behind the face, front only", {1, 1, -0.5f}, 9, 0, {1, 1, -0.5f}},
      {"behind the face, both sides", {1, 1, -0.5f}, 11, 10, {1, 1, 0}},
      {"on the plane, front only", {1, 1, 0}, 9, 0, {1, 1, 0}},
      {"on the plane, both sides", {1, 1, 0}, 11, 9, {1, 1, 0}},
      {"too far above", {1, 1, 1.5f}, 9, 0, {1, 1, 1.5f}},
      {"no face contacts", {1, 1, 0.5f}, 1, 0, {1, 1, 0.5f}},
      {"over the edge y = 0", {1, -0.5f, 0.5f}, 13, 5, {1, 0, 0}},
      {"over the edge, no edge contacts", {1, -0.5f, 0.5f}, 9, 0, {1, -0.5f, 0.5f}},
      {"too far beyond the edge", {1, -0.9f, 0.5f}, 13, 0, {1, -0.9f, 0.5f}},
      {"near the vertex", {-0.4f, -0.4f, 0.1f}, 13, 5, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The radius is 1. Over the edge, the centre is sqrt(0.25 + 0.25) = 0.71 away and touches; at
    // y = -0.9 it is sqrt(0.81 + 0.25) = 1.03 away and does not.
    const PointContact r = SphereMeshTriangleContact(c.p, 1.0f, mesh.View(), 0, c.flags, 0.0f);
    EXPECT_EQ(r.code, c.code) << c.what;
    // On a miss the point is the sphere's centre as passed in.
    EXPECT_TRUE(VectorNear(r.point, c.point)) << c.what;
  }
  // A triangle index past the mesh is no contact.
  EXPECT_EQ(SphereMeshTriangleContact(C3DVector(1, 1, 0.5f), 1, mesh.View(), 7, 15, 0).code, 0);
}

// The nearest point comes from limiting each coordinate of the centre to the range -1 to 1. One
// coordinate outside means a face contact, which needs flag 8; two outside mean an edge contact,
// which needs flag 4. A centre inside the box gives 32 whatever the flags, with the centre itself
// as the point.
TEST(IntersectionTest, SphereAgainstOrientedBox) {
  const COrientedBox box = UnitBox(C3DVector());
  struct Case {
    const char* what;
    C3DVector p;
    int flags;
    int code;
    C3DVector point;
  } cases[] = {
      {"centre inside, no flags", {0.5f, 0, 0}, 0, 32, {0.5f, 0, 0}},
      {"beyond +x face", {1.5f, 0.2f, 0}, 8, 9, {1, 0.2f, 0}},
      {"beyond -y face", {0.3f, -1.6f, 0.1f}, 8, 9, {0.3f, -1, 0.1f}},
      {"beyond a face, no face flag", {1.5f, 0.2f, 0}, 4, 0, {1.5f, 0.2f, 0}},
      {"beyond the x/y edge", {1.4f, 1.4f, 0.3f}, 12, 5, {1, 1, 0.3f}},
      {"beyond the edge, no edge flag", {1.4f, 1.4f, 0.3f}, 8, 0, {1.4f, 1.4f, 0.3f}},
      {"too far", {2.5f, 0, 0}, 12, 0, {2.5f, 0, 0}},
  };
  for (const Case& c : cases) {
    // For the x/y edge, (1.4, 1.4, 0.3) is limited to (1, 1, 0.3), 0.57 away and within the radius
    // of 1. From (2.5, 0, 0) the face is 1.5 away.
    const PointContact r = SphereOrientedBoxContact(c.p, 1.0f, box, c.flags);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_TRUE(VectorNear(r.point, c.point)) << c.what;
  }
}

// r and t give the second box's rotation and centre as seen from the first. Boxes that just touch
// overlap, unlike spheres. Turned by 45 degrees about z, the second box reaches sqrt(2) along x,
// so the limit is 1 + 1.414 = 2.414, between the tested 2.3 and 2.5.
TEST(IntersectionTest, OrientedBoxesSeparatingAxes) {
  const C3DVector half(1, 1, 1);
  const C3DMatrix identity;
  struct Case {
    const char* what;
    C3DMatrix r;
    C3DVector t;
    bool overlap;
  } cases[] = {
      {"touching faces", identity, {2, 0, 0}, true},
      {"just apart", identity, {2.0001f, 0, 0}, false},
      {"apart along B's axis",
       C3DMatrix().FromAxisAngle(C3DVector(0, 0, 1), 0.3f),
       {0, 2.5f, 0},
       false},
      {"rotated, corner in",
       C3DMatrix().FromAxisAngle(C3DVector(0, 0, 1), 0.785398f),
       {2.3f, 0, 0},
       true},
      {"rotated, corner short",
       C3DMatrix().FromAxisAngle(C3DVector(0, 0, 1), 0.785398f),
       {2.5f, 0, 0},
       false},
      // Separated only by the axis A0 x B2: every face axis overlaps.
      {"edge against edge",
       C3DMatrix().FromAxisAngle(C3DVector(1, 1, 0), 0.785398f),
       {0, 1.3f, 2.6f},
       false},
      {"edge against edge, centred",
       C3DMatrix().FromAxisAngle(C3DVector(1, 1, 0), 0.785398f),
       {0, 0.5f, 1},
       true},
  };
  // The edge case hangs on a narrow margin: along A0 x B2 the centres are about 2.219 apart while
  // the boxes reach 2.207 together. Rounding the table's numbers could turn it into an overlap.
  for (const Case& c : cases)
    EXPECT_EQ(OrientedBoxesOverlap(half, half, c.r, c.t), c.overlap) << c.what;
}

TEST(IntersectionTest, OrientedBoxesInFrames) {
  CFrame fa(CFrame::Root(), C3DVector(10, 0, 0), CQuaternion(C3DVector(0, 0, 1), 0.5f), 1);
  CFrame fb(CFrame::Root(), C3DVector(13, 0, 0), CQuaternion(C3DVector(0, 1, 0), 0.2f), 1);
  const COrientedBox a = UnitBox(C3DVector()), b = UnitBox(C3DVector());
  // The centres are 3 apart, less than the two bounding radii of 1.73 each, so the spheres alone
  // cannot decide. Along x the boxes reach about 1.36 and 1.18, together 2.54, which leaves a gap.
  EXPECT_FALSE(OrientedBoxesOverlapInFrames(fa, a, fb, b));
  fb.SetScale(CFrame::Root(), 2.0f);  // b now reaches 2 from its centre
  // The frame's scale has to enter the test: b's reach along x doubles to about 2.36, and 1.36 +
  // 2.36 is more than 3.
  EXPECT_TRUE(OrientedBoxesOverlapInFrames(fa, a, fb, b));
  fb.SetScale(CFrame::Root(), 1.0f);
  fb.SetPosition(CFrame::Root(), C3DVector(11, 0.5f, 0));
  EXPECT_TRUE(OrientedBoxesOverlapInFrames(fa, a, fb, b));
  fb.SetPosition(CFrame::Root(), C3DVector(10, 0, 9));  // bounding spheres apart
  EXPECT_FALSE(OrientedBoxesOverlapInFrames(fa, a, fb, b));
}
