// Rectangles carried between cameras and screen rectangles of oriented boxes.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "render3d/ViewProjection.h"

using namespace Vorngen;

namespace {

constexpr float kPi = 3.14159265358979f;

void MakeScreen(CCamera& c) {
  c.SetCenter(C2DVector(320, 240));
  c.SetViewport(CIntRect(0, 0, 639, 479));
}

COrientedBox Cube(const C3DVector& centre, float half) {
  return COrientedBox(centre, C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), half,
                      half, half);
}

}  // namespace

TEST(ViewProjectionTest, IdenticalCamerasGiveTheViewport) {
  CCamera a, b;
  MakeScreen(a);
  MakeScreen(b);
  const CClipRect r = CCamera::ProjectViewRect(a, b);
  EXPECT_TRUE(r.notEmpty);
  EXPECT_TRUE(r.rect == a.Viewport());
  // The rectangle alone is widened by one pixel each side.
  const CIntRect wide = ProjectRectBetweenCameras(b, a, CIntRect(100, 100, 200, 150));
  EXPECT_NEAR(wide.left, 99, 1);
  EXPECT_NEAR(wide.top, 99, 1);
  EXPECT_NEAR(wide.right, 201, 1);
  EXPECT_NEAR(wide.bottom, 151, 1);
}

TEST(ViewProjectionTest, CameraLookingAwaySeesNothing) {
  CCamera face, view;
  MakeScreen(face);
  MakeScreen(view);
  face.Frame().SetOrientation(CFrame::Root(), CQuaternion(C3DVector(0, 1, 0), kPi));
  EXPECT_TRUE(ProjectRectBetweenCameras(view, face, face.Viewport()) == CIntRect());
  const CClipRect r = CCamera::ProjectViewRect(face, view);
  EXPECT_FALSE(r.notEmpty);
  EXPECT_TRUE(r.rect == CIntRect());
}

TEST(ViewProjectionTest, DisjointViewportsGiveTheZeroRecord) {
  CCamera face, view;
  MakeScreen(face);
  MakeScreen(view);
  // Turned 60 degrees away: the face picture lies wholly beside the view.
  face.Frame().SetOrientation(CFrame::Root(), CQuaternion(C3DVector(0, 1, 0), kPi / 3 * 2.2f));
  const CClipRect r = CCamera::ProjectViewRect(face, view);
  EXPECT_FALSE(r.notEmpty);
  EXPECT_TRUE(r.rect == CIntRect());
}

TEST(ViewProjectionTest, CornerBehindNearPlaneAddsItsEdgeCrossings) {
  CCamera face, view;
  MakeScreen(face);
  MakeScreen(view);
  // Turned 80 degrees: the left corners of the face lie behind the view's near plane.
  face.Frame().SetOrientation(CFrame::Root(), CQuaternion(C3DVector(0, 1, 0), 80 * kPi / 180));
  const CIntRect r = ProjectRectBetweenCameras(view, face, face.Viewport());
  EXPECT_NE(r, CIntRect());
  EXPECT_GT(r.right, 639);  // beyond the view to the right
  // The crossings at depth near lie far out, far beyond any corner alone.
  EXPECT_LT(r.top, -1000);
  EXPECT_GT(r.bottom, 1000);
}

TEST(ViewProjectionTest, HugeProjectionsAreClampedNotWrapped) {
  CCamera face, view;
  MakeScreen(face);
  MakeScreen(view);
  // 90 degrees: the right-hand corners sit nearly on the eye plane of the view and project to
  // enormous pixel values.
  face.Frame().SetOrientation(CFrame::Root(),
                              CQuaternion(C3DVector(0, 1, 0), -89.9999f * kPi / 180));
  const CIntRect r = ProjectRectBetweenCameras(view, face, face.Viewport());
  EXPECT_LE(r.left, r.right);
  EXPECT_LE(r.top, r.bottom);
  EXPECT_EQ(TruncateToPixel(1e20f), INT_MAX - 1);
  EXPECT_EQ(TruncateToPixel(-1e20f), -(INT_MAX - 1));
  EXPECT_EQ(TruncateToPixel(-2.7f), -2);
  EXPECT_EQ(TruncateToPixel(0.0f / 0.0f), 0);
}

TEST(ViewProjectionTest, BoxRectangleAndDepth) {
  CCamera c;
  MakeScreen(c);
  CFrame f(CFrame::Root(), C3DVector(0, 0, 10), CQuaternion(), 1);
  const BoxScreenExtent e = ProjectBoxExtent(c, f, Cube(C3DVector(), 1));
  EXPECT_TRUE(e.visible);
  EXPECT_FLOAT_EQ(e.nearestInvZ, 1.0f / 9);
  const float half = c.ScaleX() / 9;  // the near face spans x/z = +-1/9
  EXPECT_EQ(e.rect, CIntRect(int(320 - half) - 1, int(240 - half) - 1, int(320 + half) + 1,
                             int(240 + half) + 1));
  const CClipRect r = ProjectBoxRect(c, f, Cube(C3DVector(), 1));
  EXPECT_TRUE(r.notEmpty);
  EXPECT_EQ(r.rect, e.rect);
}

TEST(ViewProjectionTest, BoxCrossingNearPlaneUsesCrossings) {
  CCamera c;
  MakeScreen(c);
  CFrame f(CFrame::Root(), C3DVector(0, 0, 2), CQuaternion(), 1);
  const BoxScreenExtent e = ProjectBoxExtent(c, f, Cube(C3DVector(), 1.5f));
  EXPECT_TRUE(e.visible);
  EXPECT_EQ(e.nearestInvZ, 1.0f);  // 1 / near
  // The edges cut at z = 1 reach x = +-1.5 there.
  const int half = int(c.ScaleX() * 1.5f);
  EXPECT_EQ(e.rect.left, int(320 - c.ScaleX() * 1.5f) - 1);
  EXPECT_EQ(e.rect.right, 320 + half + 1);
}

TEST(ViewProjectionTest, BoxOutsideTheView) {
  CCamera c;
  MakeScreen(c);
  CFrame f(CFrame::Root(), C3DVector(0, 0, -50), CQuaternion(), 1);
  const BoxScreenExtent e = ProjectBoxExtent(c, f, Cube(C3DVector(), 1));
  EXPECT_FALSE(e.visible);
  EXPECT_EQ(e.rect, CIntRect());
  EXPECT_EQ(e.nearestInvZ, -FLT_MAX);
  EXPECT_FALSE(ProjectBoxRect(c, f, Cube(C3DVector(), 1)).notEmpty);
}
