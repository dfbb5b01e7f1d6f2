// Bounding volumes between frames and on screen.
#include <gtest/gtest.h>

#include <cmath>

#include "Near3D.h"
#include "render3d/FrameVolumes.h"

using namespace Vorngen;
using testsupport::VectorNear;

namespace {
// Carries boxes, points and spheres through frames and onto the screen, and compares the results
// with values worked out by hand. Frame-to-frame calls take the destination frame first and the
// source frame second. Screen queries go from local space through the frame to the camera, and
// report by a hit flag or a default rectangle when the volume cannot be projected. The frames are
// all children of the root, so their local placement is also their world placement.
constexpr float kPi = 3.14159265358979f;

// The viewport covers 640 by 480 pixels with its centre at (320, 240). Nothing else is set, so the
// tests rely on the default view from the world origin along +z.
CCamera ScreenCamera() {
  CCamera c;
  c.SetCenter(C2DVector(320, 240));
  c.SetViewport(CIntRect(0, 0, 639, 479));
  return c;
}
}  // namespace

TEST(FrameVolumesTest, AxisBoxThroughTurnedFrame) {
  CFrame f(CFrame::Root(), C3DVector(5, 0, 0), CQuaternion(C3DVector(0, 1, 0), kPi / 4), 1);
  const CAxisBox cube(C3DVector(-1, -1, -1), C3DVector(1, 1, 1));
  const CAxisBox w = AxisBoxLocalToWorld(f, cube);
  // A half size of 1 turned by 45 degrees reaches cos 45 + sin 45 = sqrt(2) along x and z. The y
  // axis is the axis of rotation, so that extent stays 1.
  EXPECT_NEAR(w.max.x - 5, std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(w.max.z, std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(w.max.y, 1, 1e-5f);
  const CAxisBox back = AxisBoxWorldToLocal(f, w);
  EXPECT_NEAR(back.max.x, 2, 1e-5f);  // the world box is larger again in f
  CFrame g(CFrame::Root(), C3DVector(5, 0, 0), CQuaternion(), 2);
  const CAxisBox moved = AxisBoxFrameToFrame(g, f, cube);
  // g shares f's position but has scale 2, so the reach of sqrt(2) is halved.
  EXPECT_NEAR(moved.max.x, std::sqrt(2.0f) / 2, 1e-5f);
}

TEST(FrameVolumesTest, OrientedBoxRoundTripAndZeroExtent) {
  CFrame f(CFrame::Root(), C3DVector(1, 2, 3), CQuaternion(C3DVector(1, 1, 0), 0.7f), 2);
  CFrame g(CFrame::Root(), C3DVector(-4, 0, 1), CQuaternion(C3DVector(0, 0, 1), -1.2f), 0.5f);
  const COrientedBox b(C3DVector(0.5f, 0, -1), C3DVector(1, 0, 0), C3DVector(0, 1, 0),
                       C3DVector(0, 0, 1), 1, 2, 3);
  const COrientedBox w = OrientedBoxLocalToWorld(f, b);
  // Extents are multiplied by the frame's scale: 2 * 2 = 4.
  EXPECT_FLOAT_EQ(w.extent[1], 4);
  EXPECT_TRUE(VectorNear(w.centre, f.LocalToWorld(b.centre)));
  const COrientedBox back = OrientedBoxWorldToLocal(f, w);
  EXPECT_TRUE(VectorNear(back.centre, b.centre));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(VectorNear(back.axis[i], b.axis[i]));
    EXPECT_NEAR(back.extent[i], b.extent[i], 1e-5f);
  }
  const COrientedBox inG = OrientedBoxFrameToFrame(g, f, b);
  EXPECT_TRUE(VectorNear(inG.centre, g.WorldToLocal(f.LocalToWorld(b.centre))));
  // From f to g the factor is 2 / 0.5 = 4, so the extents 1, 2, 3 become 4, 8, 12, and the radius
  // must be recomputed as the length of that diagonal.
  EXPECT_NEAR(inG.extent[2], 12, 1e-4f);
  EXPECT_NEAR(inG.radius, std::sqrt(16.0f + 64 + 144), 1e-3f);
  COrientedBox flat = b;
  flat.extent[2] = 0;
  // An extent of 0 does not survive the round trip; it comes back as 1 in local units.
  EXPECT_EQ(OrientedBoxWorldToLocal(f, OrientedBoxLocalToWorld(f, flat)).extent[2], 1.0f);
}

TEST(FrameVolumesTest, BoxOfMultiPartMesh) {
  CFrame f(CFrame::Root(), C3DVector(), CQuaternion(), 1);
  CFrame a(CFrame::Root(), C3DVector(10, 0, 0), CQuaternion(), 1);
  CFrame b(CFrame::Root(), C3DVector(0, 0, 0), CQuaternion(), 2);
  const C3DVector vertices[] = {C3DVector(0, 0, 0), C3DVector(1, 1, 1), C3DVector(-1, 0, 0),
                                C3DVector(0, 3, 0)};
  MultiPartMesh mesh;
  // Frames and counts run in parallel, and the vertices are handed out in sequence: two to a, none
  // to the null part, two to b.
  mesh.partFrames = {&a, nullptr, &b};
  mesh.partVertexCounts = {2, 0, 2};
  mesh.vertices = vertices;
  mesh.vertexCount = 4;
  const COrientedBox box = OrientedBoxOfMeshInFrame(f, mesh);
  // a shifts its vertices to x = 10 and 11, b doubles its own to x = -2 and y = 6. The bounds are
  // then x -2 to 11, y 0 to 6 and z 0 to 1, giving centre (4.5, 3, 0.5) and half sizes 6.5 and 3.
  EXPECT_TRUE(VectorNear(box.centre, C3DVector(4.5f, 3, 0.5f)));
  EXPECT_FLOAT_EQ(box.extent[0], 6.5f);
  EXPECT_FLOAT_EQ(box.extent[1], 3);
  EXPECT_TRUE(box.axis[1] == C3DVector(0, 1, 0));
  // Counts running past the vertex array stop at its end.
  mesh.partVertexCounts = {2, 0, 60000};
  EXPECT_FLOAT_EQ(OrientedBoxOfMeshInFrame(f, mesh).extent[1], 3);
}

TEST(FrameVolumesTest, PointsAndSpheresOnScreen) {
  CCamera cam = ScreenCamera();
  CFrame f(CFrame::Root(), C3DVector(0, 0, 10), CQuaternion(), 1);
  const PointHit p = ProjectFramePoint(cam, f, C3DVector(1, 0, 0));
  EXPECT_TRUE(p.hit);
  EXPECT_NEAR(p.point.x, 320 + cam.ScaleX() / 10, 1e-3f);
  // The z of a projected point holds the inverse depth, here 1 / 10.
  EXPECT_FLOAT_EQ(p.point.z, 0.1f);
  const PointHit behind = ProjectFramePoint(cam, f, C3DVector(1, 0, -9.5f));
  // Depth 10 - 9.5 = 0.5 is too close to project. The point then comes back in local space,
  // exactly as passed in, so hit must be checked before it is used.
  EXPECT_FALSE(behind.hit);
  EXPECT_TRUE(behind.point == C3DVector(1, 0, -9.5f));

  const SphereScreenExtent e = SphereScreenRect(cam, f, CSphere{C3DVector(), 2});
  EXPECT_NEAR(320 - e.rect.left, e.rect.right - 320, 1);  // symmetric up to truncation
  EXPECT_NEAR(240 - e.rect.top, e.rect.bottom - 240, 1);
  // The outline of a sphere is wider than radius over distance, because the lines of sight touch
  // it in front of its centre.
  EXPECT_GT(e.rect.right, 320 + int(cam.ScaleX() * 0.2f));
  EXPECT_FLOAT_EQ(e.nearInvZ, 1.0f / 8);
  EXPECT_FLOAT_EQ(e.farInvZ, 1.0f / 12);
  const SphereScreenExtent crossing = SphereScreenRect(cam, f, CSphere{C3DVector(), 9.5f});
  // Radius 9.5 brings the near side to depth 0.5. No rectangle is formed, and the inverse depths
  // fall back to 1 and 1 / 32000 instead of describing the sphere.
  EXPECT_TRUE(crossing.rect == CIntRect());
  EXPECT_FLOAT_EQ(crossing.nearInvZ, 1.0f);
  EXPECT_FLOAT_EQ(crossing.farInvZ, 1.0f / 32000);

  const ScalarHit cosine = SphereViewCosine(cam, f, CSphere{C3DVector(), 5});
  EXPECT_TRUE(cosine.hit);
  // The cosine of the angle between centre and tangent is sqrt(d * d - r * r) / d, here sqrt(100 -
  // 25) / 10. With radius 11 the eye is inside and no tangent exists.
  EXPECT_NEAR(cosine.value, std::sqrt(75.0f) / 10, 1e-6f);
  EXPECT_FALSE(SphereViewCosine(cam, f, CSphere{C3DVector(), 11}).hit);
}

TEST(FrameVolumesTest, SphereCosineFromPoint) {
  const ScalarHit on = SphereCosineFromPoint(C3DVector(2, 0, 0), C3DVector(), 2);
  // On the surface the distance equals the radius, which already counts as a miss with value 0.
  EXPECT_FALSE(on.hit);
  EXPECT_EQ(on.value, 0.0f);
  const ScalarHit twice = SphereCosineFromPoint(C3DVector(0, 4, 0), C3DVector(), 2);
  EXPECT_TRUE(twice.hit);
  EXPECT_NEAR(twice.value, std::sqrt(3.0f) / 2, 1e-6f);
}
