// Camera: projection of camera-space points to pixels and back, and frustum clip codes.
#pragma once

#include <string>

#include "render3d/2DVector.h"
#include "render3d/Frame.h"
#include "render3d/Geometry.h"
#include "render3d/IntRect.h"

namespace Vorngen {

struct DbCamera;

// A projected vertex: screen pixels, depth-buffer value and the reciprocal camera-space depth.
struct CScreenVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f, rhw = 0.0f;
};

// Outcode bits of the clip-code operations.
enum ClipCodeBits {
  kClipLeft = 1,
  kClipTop = 2,
  kClipRight = 4,
  kClipBottom = 8,
  kClipNear = 16,
  kClipFar = 32,
  kClipOutside = 64,
};

// Projection kinds (low four bits of the kind).
enum CameraKind {
  kCameraPerspective = 1,
  kCameraOrthographic = 2,
  kCameraEyePoint = 4,
  kCameraEyePointFixedFar = 8,
};

class CCamera {
 public:
  CCamera();
  CCamera(const CCamera& other);
  CCamera& operator=(const CCamera& other);
  ~CCamera() = default;

  void SetNear(float n);
  void SetFar(float f);
  void SetCenter(const C2DVector& c);
  void SetProjectionScale(const C2DVector& s);
  // A width of -1 changes only the angle.
  void SetFov(float fov, int width, int height, int aspectX, int aspectY);
  void SetViewport(const CIntRect& r);
  void SetKind(int kind);
  void SetWidth(int w);
  void SetHeight(int h);
  void SetAspectX(int a);
  void SetAspectY(int a);
  void SetEyePoint(const C3DVector& e);
  void SetName(const std::string& name) { m_name = name; }

  C3DVector ProjectPoint(const C3DVector& p) const;    // (screen x, screen y, 1/z)
  C3DVector UnprojectPoint(const C3DVector& s) const;  // from (screen x, screen y, 1/z)
  // The perspective screen vertex of a camera-space point: depth A - B/z, rhw 1/z.
  CScreenVertex ProjectToScreen(const C3DVector& p) const;

  int ClipCode(const C3DVector& p) const;
  int ClipCodeSphere(const C3DVector& centre, float radius) const;
  int ClipCodeOrientedBoxInFrame(CFrame& f, const COrientedBox& b);
  int ClipCodeOrientedBox(const C3DTransform& t, const COrientedBox& b) const;
  int ClipCodeAxisBoxInFrame(CFrame& f, const CAxisBox& b);

  // The camera takes the record's field of view, depth range, placement and name.
  static void SetFromDescription(const DbCamera& d, CCamera& c);
  // The part of a's viewport that b sees, in a's pixels.
  static CClipRect ProjectViewRect(CCamera& a, CCamera& b);

  CFrame& Frame() { return m_frame; }
  const CFrame& Frame() const { return m_frame; }
  float ScaleX() const { return m_scaleX; }
  float ScaleY() const { return m_scaleY; }
  float CenterX() const { return m_centerX; }
  float CenterY() const { return m_centerY; }
  float InvScaleX() const { return m_invScaleX; }
  float InvScaleY() const { return m_invScaleY; }
  float Near() const { return m_near; }
  float Far() const { return m_far; }
  float LeftSlope() const { return m_leftSlope; }
  float TopSlope() const { return m_topSlope; }
  float RightSlope() const { return m_rightSlope; }
  float BottomSlope() const { return m_bottomSlope; }
  const C3DVector& LeftPlane() const { return m_leftPlane; }
  const C3DVector& RightPlane() const { return m_rightPlane; }
  const C3DVector& TopPlane() const { return m_topPlane; }
  const C3DVector& BottomPlane() const { return m_bottomPlane; }
  float DepthA() const { return m_depthA; }
  float DepthB() const { return m_depthB; }
  float Fov() const { return m_fov; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int AspectX() const { return m_aspectX; }
  int AspectY() const { return m_aspectY; }
  const CIntRect& Viewport() const { return m_viewport; }
  int Kind() const { return m_kind; }
  const std::string& Name() const { return m_name; }
  const C3DVector& EyePoint() const { return m_eyePoint; }

 private:
  void UpdateProjection();
  void UpdateFrustum();
  int ProjectionKind() const { return m_kind & 0xF; }
  bool DepthCode(float z, float rz, bool sphere, int& code) const;
  int BoxCode(const C3DVector& centre, const C3DVector h[3]) const;

  float m_scaleX = 0.0f, m_scaleY = 0.0f;
  float m_centerX = 0.0f, m_centerY = 0.0f;
  float m_invScaleX = 0.0f, m_invScaleY = 0.0f;
  float m_near = 1.0f;
  float m_far = 32000.0f;
  float m_leftSlope = 0.0f, m_topSlope = 0.0f, m_rightSlope = 0.0f, m_bottomSlope = 0.0f;
  C3DVector m_leftPlane, m_rightPlane, m_topPlane, m_bottomPlane;
  float m_depthA = 0.0f, m_depthB = 0.0f;
  CFrame m_frame;
  float m_fov = 0.0f;
  int m_width = 0, m_height = 0;
  int m_aspectX = 0, m_aspectY = 0;
  CIntRect m_viewport;
  int m_kind = kCameraPerspective;
  std::string m_name;
  C3DVector m_eyePoint;
  float m_eyeFar = 32000.0f;  // set by SetFar; defined before the first call
};

}  // namespace Vorngen
