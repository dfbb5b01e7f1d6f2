// Rectangles carried between cameras and screen rectangles of oriented boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <vector>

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

// Boxes off the frame's origin, with three different extents and turned axes, in turned and
// scaled frames, seen by a moved camera: the rectangle bounds the corners in front of the near
// plane and the points where the twelve edges cross it, worked out here from the frames.
TEST(ViewProjectionTest, BoxRectangleOfAnyBoxAndFrame) {
  const CQuaternion turn(C3DVector(1, 2, 0.5f), 0.7f);
  const COrientedBox lopsided(C3DVector(2, -1, 0.5f), RotateByQuaternion(turn, C3DVector(1, 0, 0)),
                              RotateByQuaternion(turn, C3DVector(0, 1, 0)),
                              RotateByQuaternion(turn, C3DVector(0, 0, 1)), 1, 2.5f, 0.5f);
  const COrientedBox plain(C3DVector(0.3f, 0.2f, 0), C3DVector(1, 0, 0), C3DVector(0, 1, 0),
                           C3DVector(0, 0, 1), 0.6f, 1.4f, 1);
  struct Case {
    const char* what;
    C3DVector position;
    CQuaternion rotation;
    float scale;
    COrientedBox box;
    bool crossesNear;
  };
  std::vector<Case> cases = {
      {"in front", C3DVector(0, 0, 20), CQuaternion(), 1, lopsided, false},
      {"turned frame", C3DVector(3, 1, 25), CQuaternion(C3DVector(0, 1, 0), 0.4f), 1.5f, lopsided,
       false},
  };
  // Across the near plane, turned every way: each corner in turn lies behind it.
  for (int r = 0; r < 16; ++r)
    cases.push_back({"across near", C3DVector(0.5f, 0.3f, 1.5f),
                     CQuaternion(C3DVector(1, 0.3f * r, 0.5f - 0.1f * r), 0.45f * r), 1, plain,
                     true});
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.what << " " << (&k - cases.data()));
    CCamera c;
    MakeScreen(c);
    c.SetNear(2);
    c.Frame().SetPosition(CFrame::Root(), C3DVector(0.2f, -0.3f, -0.5f));
    c.Frame().SetOrientation(CFrame::Root(), CQuaternion(C3DVector(1, 0, 0), 0.05f));
    CFrame f(CFrame::Root(), k.position, k.rotation, k.scale);
    C3DVector corner[8];
    for (int i = 0; i < 8; ++i) {
      C3DVector p = k.box.centre;
      for (int a = 0; a < 3; ++a)
        p = p + k.box.axis[a] * (((i >> a) & 1) ? k.box.extent[a] : -k.box.extent[a]);
      corner[i] = c.Frame().WorldToLocal(f.LocalToWorld(p));
    }
    float xmin = FLT_MAX, xmax = -FLT_MAX, ymin = FLT_MAX, ymax = -FLT_MAX, invZ = -FLT_MAX;
    const auto add = [&](const C3DVector& p) {
      const C3DVector s = c.ProjectPoint(p);
      xmin = std::min(xmin, s.x);
      xmax = std::max(xmax, s.x);
      ymin = std::min(ymin, s.y);
      ymax = std::max(ymax, s.y);
      invZ = std::max(invZ, s.z);
    };
    bool behind = false;
    for (int i = 0; i < 8; ++i) {
      if (corner[i].z >= c.Near()) add(corner[i]);
      behind |= corner[i].z < c.Near();
      for (int a = 0; a < 3; ++a) {
        const C3DVector &p = corner[i], &q = corner[i ^ (1 << a)];
        if (p.z >= c.Near() && q.z < c.Near()) add(p + (q - p) * ((c.Near() - p.z) / (q.z - p.z)));
      }
    }
    ASSERT_EQ(behind, k.crossesNear);
    const BoxScreenExtent e = ProjectBoxExtent(c, f, k.box);
    EXPECT_TRUE(e.visible);
    EXPECT_NEAR(e.rect.left, int(xmin) - 1, 1);
    EXPECT_NEAR(e.rect.right, int(xmax) + 1, 1);
    EXPECT_NEAR(e.rect.top, int(ymin) - 1, 1);
    EXPECT_NEAR(e.rect.bottom, int(ymax) + 1, 1);
    EXPECT_NEAR(e.nearestInvZ, invZ, 1e-4f * invZ);
  }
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
