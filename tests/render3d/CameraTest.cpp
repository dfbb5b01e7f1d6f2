// Camera: default projection, setters, projection round trips and clip codes.
#include <gtest/gtest.h>

#include <cmath>

#include "Near3D.h"
#include "render3d/Camera.h"
#include "render3d/DbScene.h"

using namespace Vorngen;
using testsupport::SameRotation;
using testsupport::VectorNear;

namespace {

// A 640x480 perspective camera looking down +z with its centre in the middle of the view.
CCamera ScreenCamera() {
  CCamera c;
  c.SetCenter(C2DVector(320, 240));
  // The right and bottom edges are inclusive, so 639 and 479 describe 640 by 480 pixels.
  c.SetViewport(CIntRect(0, 0, 639, 479));
  c.SetFar(1000);
  return c;
}

}  // namespace

TEST(CameraTest, DefaultCamera) {
  const CCamera c;
  EXPECT_NEAR(c.ScaleX(), 409.58f, 0.01f);
  EXPECT_EQ(c.ScaleX(), c.ScaleY());
  EXPECT_EQ(c.CenterX(), 0.0f);
  // The viewport starts as a default rectangle although the width is already 640, which is why
  // ScreenCamera sets it explicitly.
  EXPECT_TRUE(c.Viewport() == CIntRect());
  EXPECT_EQ(c.Near(), 1.0f);
  EXPECT_EQ(c.Far(), 32000.0f);
  EXPECT_EQ(c.Kind(), kCameraPerspective);
  EXPECT_EQ(c.Width(), 640);
  EXPECT_EQ(c.Frame().Parent(), CFrame::Root());
  // This is far / (far - near). With near at 1, multiplying by near changes nothing, so both
  // coefficients have the same value.
  EXPECT_FLOAT_EQ(c.DepthA(), 32000.0f / 31999.0f);
  EXPECT_FLOAT_EQ(c.DepthB(), 32000.0f / 31999.0f);
}

TEST(CameraTest, Setters) {
  CCamera c;
  // A near distance below 1 has no effect: 0.5 leaves the plane at 1.
  c.SetNear(0.5f);
  EXPECT_EQ(c.Near(), 1.0f);
  c.SetNear(2.0f);
  EXPECT_EQ(c.Near(), 2.0f);
  c.SetFov(1.0f, 800, 400, 2, 1);
  // The scale is the width over twice the tangent of half the angle: 800 / (2 * tan 0.5) is about
  // 732.
  const float sx = 800.0f / (2.0f * std::tan(0.5f));
  EXPECT_FLOAT_EQ(c.ScaleX(), sx);
  EXPECT_FLOAT_EQ(c.ScaleY(), sx);  // (800 / 400) / (2 / 1)
  c.SetFov(0.5f, -1, 7, 9, 9);      // only the angle
  // A width of -1 leaves the stored size and aspect alone, so the 7 and the 9s are dropped and the
  // earlier 800 still feeds the scale.
  EXPECT_EQ(c.Width(), 800);
  EXPECT_EQ(c.AspectX(), 2);
  EXPECT_FLOAT_EQ(c.ScaleX(), 800.0f / (2.0f * std::tan(0.25f)));
  c.SetProjectionScale(C2DVector(100, 50));
  // Setting the scale directly must refresh the stored inverse too: 1 / 50 = 0.02.
  EXPECT_FLOAT_EQ(c.InvScaleY(), 0.02f);
}

TEST(CameraTest, ProjectionRoundTripsForPerspectiveAndOrthographic) {
  for (int kind : {kCameraPerspective, kCameraOrthographic}) {
    CCamera c = ScreenCamera();
    c.SetKind(kind);
    for (const C3DVector& p : {C3DVector(1, 2, 10), C3DVector(-30, 5, 200), C3DVector(0, 0, 1)}) {
      const C3DVector s = c.ProjectPoint(p);
      // The projected z is the reciprocal of the depth for both kinds. Orthographic x and y carry
      // no depth, so unprojecting relies on this value to restore z.
      EXPECT_FLOAT_EQ(s.z, 1.0f / p.z);
      EXPECT_TRUE(VectorNear(c.UnprojectPoint(s), p, 1e-3f)) << kind;
    }
  }
  CCamera c = ScreenCamera();
  const C3DVector s = c.ProjectPoint(C3DVector(2, -1, 4));
  EXPECT_FLOAT_EQ(s.x, 2 * c.ScaleX() / 4 + 320);
  // y is not flipped: a larger y in camera space lands further down the view.
  EXPECT_FLOAT_EQ(s.y, -1 * c.ScaleY() / 4 + 240);
}

TEST(CameraTest, EyePointProjectionMeetsPlaneZeroOnLineFromEye) {
  CCamera c = ScreenCamera();
  c.SetProjectionScale(C2DVector(10, 10));
  c.SetKind(kCameraEyePointFixedFar);
  c.SetEyePoint(C3DVector(1, 2, -5));
  const C3DVector p(3, -4, 5);
  const C3DVector s = c.ProjectPoint(p);
  // The line from (1, 2, -5) through p meets z = 0 half way: (2, -1).
  EXPECT_NEAR(s.x, 320 + 10 * 2.0f, 1e-3f);
  // The crossing point itself is scaled, not its offset from the eye: x = 2 gives 340, while the
  // offset of 1 would give 330.
  EXPECT_NEAR(s.y, 240 + 10 * -1.0f, 1e-3f);
}

TEST(CameraTest, UnknownKindsProjectAndClipNothing) {
  for (int kind : {0, 3, 5, 16}) {
    CCamera c = ScreenCamera();
    c.SetKind(kind);
    EXPECT_TRUE(c.ProjectPoint(C3DVector(1, 2, 3)) == C3DVector()) << kind;
    EXPECT_TRUE(c.UnprojectPoint(C3DVector(1, 2, 3)) == C3DVector());
    // Code 0 is the same answer as for something wholly inside, so under an unknown kind even a
    // point far behind the camera is reported as needing no clipping.
    EXPECT_EQ(c.ClipCode(C3DVector(1e6f, 0, -5)), 0);
    EXPECT_EQ(c.ClipCodeSphere(C3DVector(1e6f, 0, -5), 1), 0);
  }
  CCamera c = ScreenCamera();
  // 0x11 reduces to 1 and clips, while 16 in the list above reduces to 0 and does not.
  c.SetKind(0x11);  // only the low four bits count
  EXPECT_EQ(c.ClipCode(C3DVector(0, 0, 0.5f)), kClipNear);
}

TEST(CameraTest, PointClipCodes) {
  const CCamera c = ScreenCamera();
  struct Case {
    C3DVector p;
    int code;
  } cases[] = {
      {{0, 0, 1}, 0},     // exactly on the near plane
      {{0, 0, 1000}, 0},  // exactly on the far plane
      {{0, 0, 0.999f}, kClipNear},
      {{0, 0, 1000.5f}, kClipFar},
      {{-100, 0, 10}, kClipLeft},
      {{100, 0, 10}, kClipRight},
      {{0, -100, 10}, kClipTop},
      {{0, 100, 10}, kClipBottom},
      {{-100, 100, 0.5f}, kClipLeft | kClipBottom | kClipNear},
  };
  // The codes are bit flags and add up: in the last case the point is still tested against the
  // side planes although it lies before the near plane.
  for (const Case& k : cases)
    EXPECT_EQ(c.ClipCode(k.p), k.code) << k.p.x << " " << k.p.y << " " << k.p.z;
}

TEST(CameraTest, OrthographicClipsAgainstInclusiveViewport) {
  CCamera c = ScreenCamera();
  c.SetKind(kCameraOrthographic);
  // With a scale of 1, camera units are pixels, so x on screen is simply x + 320.
  c.SetProjectionScale(C2DVector(1, 1));
  EXPECT_EQ(c.ClipCode(C3DVector(319, -240, 10)), 0);  // (639, 0)
  // This lands on pixel 640, one past the inclusive edge at 639.
  EXPECT_EQ(c.ClipCode(C3DVector(320, 0, 10)), kClipRight);
  EXPECT_EQ(c.ClipCode(C3DVector(-321, 0, 10)), kClipLeft);
  // The centre lands at -5. A radius of 6 reaches back to 1 and crosses the edge, while a radius
  // of 4 ends at -1, wholly outside.
  EXPECT_EQ(c.ClipCodeSphere(C3DVector(-325, 0, 10), 6), kClipLeft);
  EXPECT_EQ(c.ClipCodeSphere(C3DVector(-325, 0, 10), 4), kClipOutside);
  // Kind 2 ignores the field of view for its frustum: its planes do not move.
  const C3DVector left = c.LeftPlane();
  c.SetFov(0.2f, -1, 0, 0, 0);
  EXPECT_TRUE(c.LeftPlane() == left);
  // The projection scale does follow the angle, with 1 in place of a pixel width: about 4.98.
  EXPECT_FLOAT_EQ(c.ScaleX(), 1.0f / (2.0f * std::tan(0.1f)));
}

TEST(CameraTest, SphereAgainstSidePlane) {
  const CCamera c = ScreenCamera();
  // The normal points out of the view. With d the signed distance along it, the sphere is clear up
  // to d = -r, crosses up to and including d = r, and is outside beyond that.
  const C3DVector n = c.LeftPlane();
  // Along the plane's normal from a point of the plane at depth 100.
  const C3DVector onPlane(100 * c.LeftSlope(), 0, 100);
  EXPECT_EQ(c.ClipCodeSphere(onPlane - n * 5, 5), 0);          // touching from inside
  EXPECT_EQ(c.ClipCodeSphere(onPlane - n * 4, 5), kClipLeft);  // crossing
  EXPECT_EQ(c.ClipCodeSphere(onPlane + n * 5, 5), kClipLeft);  // outside by its radius
  EXPECT_EQ(c.ClipCodeSphere(onPlane + n * 5.5f, 5), kClipOutside);
}

TEST(CameraTest, DepthRuleForSpheresAndBoxes) {
  CCamera c = ScreenCamera();
  c.SetFar(50);
  // Centre before the near plane, reaching beyond the far plane.
  EXPECT_EQ(c.ClipCodeSphere(C3DVector(0, 0, 0.5f), 60),
            kClipNear | kClipFar | kClipLeft | kClipRight | kClipTop | kClipBottom);
  // The far side of the sphere reaches only 0.5 + 0.4 = 0.9, short of the near plane at 1.
  EXPECT_EQ(c.ClipCodeSphere(C3DVector(0, 0, 0.5f), 0.4f), kClipOutside);
  EXPECT_EQ(c.ClipCodeSphere(C3DVector(0, 0, 60), 9), kClipOutside);
  // 45 + 6 = 51 passes the far plane at 50 while the centre is still before it, so the sphere
  // crosses; at depth 60 with radius 9 it starts at 51 and is outside.
  EXPECT_EQ(c.ClipCodeSphere(C3DVector(0, 0, 45), 6), kClipFar);
  EXPECT_EQ(c.ClipCodeSphere(C3DVector(0, 0, 2), 1.01f), kClipNear);

  C3DTransform identity;
  COrientedBox deep(C3DVector(0, 0, 0.5f), C3DVector(1, 0, 0), C3DVector(0, 1, 0),
                    C3DVector(0, 0, 1), 0.1f, 0.1f, 60);
  // The box covers the same depths as the first sphere, -59.5 to 60.5, yet reports the near bit
  // without the far one. The mask keeps the side bits out of the comparison.
  EXPECT_EQ(c.ClipCodeOrientedBox(identity, deep) & (kClipNear | kClipFar), kClipNear);
  COrientedBox small(C3DVector(0, 0, 20), C3DVector(1, 0, 0), C3DVector(0, 1, 0),
                     C3DVector(0, 0, 1), 1, 1, 1);
  EXPECT_EQ(c.ClipCodeOrientedBox(identity, small), 0);
}

TEST(CameraTest, BoxInFrameAgreesWithTransformForm) {
  CCamera c = ScreenCamera();
  c.Frame().SetPosition(CFrame::Root(), C3DVector(2, 1, -30));
  c.Frame().SetOrientation(CFrame::Root(), CQuaternion(C3DVector(0, 1, 0), 0.3f));
  c.Frame().SetScale(CFrame::Root(), 1.5f);
  CFrame f(CFrame::Root(), C3DVector(0, 0, 0), CQuaternion(C3DVector(1, 1, 0), 0.7f), 2.0f);
  const COrientedBox boxes[] = {
      {C3DVector(0, 0, 0), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 1, 2, 3},
      {C3DVector(25, 0, 0), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 1, 1, 1},
      {C3DVector(0, 0, 0), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 30, 30, 30},
      {C3DVector(0, 0, 200), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 1, 1, 1},
  };
  int seen = 0;
  for (const COrientedBox& b : boxes) {
    // The camera's frame comes first. The code from this explicit transform must equal the one the
    // camera works out from the frame itself, with turns and differing scales on both sides.
    const C3DTransform t = C3DTransform::FromFrames(c.Frame(), f, C3DTransform::kFull);
    const int code = c.ClipCodeOrientedBoxInFrame(f, b);
    EXPECT_EQ(code, c.ClipCodeOrientedBox(t, b));
    // Bit 1 stands for inside, 2 for outside and 4 for crossing. Without this record the two forms
    // could agree merely because the boxes all fell into one class.
    seen |= code == 0 ? 1 : (code == kClipOutside ? 2 : 4);
  }
  EXPECT_EQ(seen, 7);  // inside, outside and crossing all met
  CAxisBox box(C3DVector(-1, -1, -1), C3DVector(1, 1, 1));
  EXPECT_EQ(c.ClipCodeAxisBoxInFrame(f, box), 0);
}

TEST(CameraTest, SetFromDescription) {
  DbCamera d;
  d.name = "cam01";
  d.fieldOfView = 0.9f;
  d.nearPlane = 0.2f;
  d.farPlane = 900.0f;
  d.orientation = CQuaternion(C3DVector(0, 1, 0), 0.5f);
  d.position = C3DVector(3, 4, 5);
  CCamera c;
  CCamera::SetFromDescription(d, c);
  EXPECT_EQ(c.Name(), "cam01");
  EXPECT_EQ(c.Fov(), 0.9f);
  // The description carries an angle but no size, so the default width stays.
  EXPECT_EQ(c.Width(), 640);
  // The described 0.2 is subject to the same lower limit as SetNear.
  EXPECT_EQ(c.Near(), 1.0f);
  EXPECT_EQ(c.Far(), 900.0f);
  EXPECT_TRUE(VectorNear(c.Frame().GetPosition(CFrame::Root()), d.position));
  EXPECT_TRUE(SameRotation(c.Frame().GetOrientation(CFrame::Root()), d.orientation));
  CCamera copy;
  // Assigned to an existing camera, so this goes through the assignment operator. The copy's frame
  // must hang under the same parent as the source's frame, not under the source.
  copy = c;
  EXPECT_EQ(copy.Name(), "cam01");
  EXPECT_EQ(copy.Frame().Parent(), c.Frame().Parent());
  EXPECT_TRUE(VectorNear(copy.Frame().GetPosition(CFrame::Root()), d.position));
}
