// Camera projection, frustum planes and the outcodes of points, spheres and boxes.
#include "render3d/Camera.h"

#include <cmath>

#include "render3d/DbScene.h"

namespace Vorngen {

namespace {

// The default field of view: 76 degrees as the engine has always rounded it.
constexpr float kDefaultFov = 3.14159265358979f * 0.42222222f;

// A zero vector comes back unchanged instead of being divided by zero.
C3DVector Normalised(const C3DVector& v) {
  const float len = v.Length();
  return len > 0.0f ? v * (1.0f / len) : v;
}

// One side plane of a volume: false when the volume lies wholly outside it.
bool PlaneRule(float d, float rho, int bit, int& code) {
  // d is the signed distance of the centre, positive outside, and rho the reach of the volume
  // towards the plane. With rho = 3, d = 4 is outside, d = 2 and d = -2 set the bit, and d = -5
  // leaves it clear.
  if (d > 0.0f) {
    if (d > rho) return false;
    code |= bit;
  } else if (rho > -d) {
    code |= bit;
  }
  return true;
}

}  // namespace

CCamera::CCamera() { SetFov(kDefaultFov, 640, 480, 4, 3); }

CCamera::CCamera(const CCamera& other) : m_frame() { *this = other; }

// Derived slopes, planes and depth factors are copied as they stand, with no recomputation. The
// copy constructor also comes through here, so a field added to the class must be added to this
// list or copies will lack it.
CCamera& CCamera::operator=(const CCamera& other) {
  if (&other == this) return *this;
  m_scaleX = other.m_scaleX;
  m_scaleY = other.m_scaleY;
  m_centerX = other.m_centerX;
  m_centerY = other.m_centerY;
  m_invScaleX = other.m_invScaleX;
  m_invScaleY = other.m_invScaleY;
  m_near = other.m_near;
  m_far = other.m_far;
  m_leftSlope = other.m_leftSlope;
  m_topSlope = other.m_topSlope;
  m_rightSlope = other.m_rightSlope;
  m_bottomSlope = other.m_bottomSlope;
  m_leftPlane = other.m_leftPlane;
  m_rightPlane = other.m_rightPlane;
  m_topPlane = other.m_topPlane;
  m_bottomPlane = other.m_bottomPlane;
  m_depthA = other.m_depthA;
  m_depthB = other.m_depthB;
  m_frame = other.m_frame;
  m_fov = other.m_fov;
  m_width = other.m_width;
  m_height = other.m_height;
  m_aspectX = other.m_aspectX;
  m_aspectY = other.m_aspectY;
  m_viewport = other.m_viewport;
  m_kind = other.m_kind;
  m_name = other.m_name;
  m_eyePoint = other.m_eyePoint;
  m_eyeFar = other.m_eyeFar;
  return *this;
}

void CCamera::SetNear(float n) {
  // Near is kept at 1 or more, so 0.25 becomes 1; the depth factors and the near tests rely on it
  // being positive.
  m_near = n < 1.0f ? 1.0f : n;
  UpdateFrustum();
}

void CCamera::SetFar(float f) {
  // m_eyeFar keeps the requested value because UpdateFrustum overwrites m_far for kCameraEyePoint
  // and must be able to derive it afresh each time.
  m_far = m_eyeFar = f;
  UpdateFrustum();
}

void CCamera::SetCenter(const C2DVector& c) {
  m_centerX = c.x;
  m_centerY = c.y;
  UpdateFrustum();
}

// This calls UpdateFrustum rather than UpdateProjection, which would replace the scales for
// perspective and orthographic cameras. For those kinds a later change of field of view, size,
// aspect, kind or viewport replaces them anyway.
void CCamera::SetProjectionScale(const C2DVector& s) {
  m_scaleX = s.x;
  m_scaleY = s.y;
  UpdateFrustum();
}

void CCamera::SetFov(float fov, int width, int height, int aspectX, int aspectY) {
  m_fov = fov;
  // A width of -1 keeps the stored size and aspect, and the other three arguments are then
  // ignored.
  if (width != -1) {
    m_width = width;
    m_height = height;
    m_aspectX = aspectX;
    m_aspectY = aspectY;
  }
  UpdateProjection();
}

void CCamera::SetViewport(const CIntRect& r) {
  m_viewport = r;
  UpdateProjection();
}

void CCamera::SetKind(int kind) {
  m_kind = kind;
  UpdateProjection();
}
void CCamera::SetWidth(int w) {
  m_width = w;
  UpdateProjection();
}
void CCamera::SetHeight(int h) {
  m_height = h;
  UpdateProjection();
}
void CCamera::SetAspectX(int a) {
  m_aspectX = a;
  UpdateProjection();
}
void CCamera::SetAspectY(int a) {
  m_aspectY = a;
  UpdateProjection();
}

void CCamera::SetEyePoint(const C3DVector& e) {
  m_eyePoint = e;
  UpdateFrustum();
}

void CCamera::UpdateProjection() {
  const int kind = ProjectionKind();
  if (kind == kCameraPerspective || kind == kCameraOrthographic) {
    // A 90 degree field gives t = 2, so a perspective width of 640 yields a scale of 320.
    // Orthographic scales start from 1 instead of the width.
    const float t = 2.0f * std::tan(m_fov * 0.5f);
    m_scaleX = (kind == kCameraPerspective ? float(m_width) : 1.0f) / t;
    const float ratio = float(m_width) / float(m_height);
    const float aspect = float(m_aspectX) / float(m_aspectY);
    // Corrects for pixels that are not square: 640 by 480 shown at 4:3 keeps m_scaleY at 320,
    // while 16:9 gives 320 * 1.333 / 1.778 = 240.
    m_scaleY = m_scaleX * ratio / aspect;
  }
  UpdateFrustum();
}

// Must run after any change to the scales, centre, viewport, near, far or eye point, since the
// clip tests read the values derived here. Orthographic cameras leave the slopes and side planes
// untouched.
void CCamera::UpdateFrustum() {
  m_invScaleX = 1.0f / m_scaleX;
  m_invScaleY = 1.0f / m_scaleY;
  const float left = float(m_viewport.left), top = float(m_viewport.top);
  const float right = float(m_viewport.right), bottom = float(m_viewport.bottom);
  const int kind = ProjectionKind();
  if (kind == kCameraPerspective) {
    // Slopes are x / z or y / z at the viewport edges, widened by one pixel. With left 0, centre
    // 320 and scale 320 the left slope is -321 / 320.
    m_leftSlope = (left - m_centerX - 1.0f) / m_scaleX;
    m_rightSlope = (right - m_centerX + 1.0f) / m_scaleX;
    m_topSlope = (top - m_centerY - 1.0f) / m_scaleY;
    m_bottomSlope = (bottom - m_centerY + 1.0f) / m_scaleY;
    // The normals point out of the view and the planes pass through the origin, so a plain dot
    // product gives the signed distance. Unit length is needed because PlaneRule compares it with
    // a radius.
    m_leftPlane = Normalised(C3DVector(-1.0f, 0.0f, m_leftSlope));
    m_rightPlane = Normalised(C3DVector(1.0f, 0.0f, -m_rightSlope));
    m_topPlane = Normalised(C3DVector(0.0f, -1.0f, m_topSlope));
    m_bottomPlane = Normalised(C3DVector(0.0f, 1.0f, -m_bottomSlope));
  } else if (kind == kCameraEyePoint || kind == kCameraEyePointFixedFar) {
    const C3DVector& e = m_eyePoint;
    // a and b run from two opposite viewport corners, placed at z = 0, to the eye point. The
    // planes built from them pass through the eye point, which is why BoxCode subtracts it first.
    const C3DVector a(e.x - (left - m_centerX) / m_scaleX, e.y - (top - m_centerY) / m_scaleY, e.z);
    const C3DVector b(e.x - (right - m_centerX) / m_scaleX, e.y - (bottom - m_centerY) / m_scaleY,
                      e.z);
    m_leftPlane = Normalised(C3DVector(-a.z, 0.0f, a.x));
    m_topPlane = Normalised(C3DVector(0.0f, -a.z, a.y));
    m_rightPlane = Normalised(C3DVector(b.z, 0.0f, -b.x));
    m_bottomPlane = Normalised(C3DVector(0.0f, b.z, -b.y));
    // The far limit is measured back from the eye: with e.z = 1000 and m_eyeFar = 100, m_far
    // becomes 900.
    if (kind == kCameraEyePoint) m_far = e.z - m_eyeFar;
  }
  // Depth is m_depthA - m_depthB / z, which gives 0 at near and 1 at far. For near 1 and far 101
  // both factors are 1.01, and z = 101 gives 1.01 - 0.01. Near and far must differ.
  m_depthA = m_far / (m_far - m_near);
  m_depthB = m_near * m_depthA;
}

// The third component is 1 / z, which UnprojectPoint needs to recover the depth, so p.z must not
// be zero.
C3DVector CCamera::ProjectPoint(const C3DVector& p) const {
  switch (ProjectionKind()) {
    case kCameraPerspective:
      return C3DVector(p.x * m_scaleX / p.z + m_centerX, p.y * m_scaleY / p.z + m_centerY,
                       1.0f / p.z);
    case kCameraOrthographic:
      return C3DVector(p.x * m_scaleX + m_centerX, p.y * m_scaleY + m_centerY, 1.0f / p.z);
    case kCameraEyePoint:
    case kCameraEyePointFixedFar: {
      const C3DVector& e = m_eyePoint;
      // Finds where the line through the eye and p meets z = 0. With e = (0, 0, 100) and p at x =
      // 10, z = 50, k is -1 and x becomes 2 * 10 = 20 before scaling.
      const float k = p.z / (p.z - e.z);
      return C3DVector(m_centerX + m_scaleX * (k * e.x + (1.0f - k) * p.x),
                       m_centerY + m_scaleY * ((1.0f - k) * p.y + k * e.y), 1.0f / p.z);
    }
    default:
      return C3DVector();
  }
}

// Applies the perspective divide whatever the camera kind, and maps depth to 0 at near and 1 at
// far.
CScreenVertex CCamera::ProjectToScreen(const C3DVector& p) const {
  const float w = 1.0f / p.z;
  return CScreenVertex{p.x * m_scaleX * w + m_centerX, p.y * m_scaleY * w + m_centerY,
                       m_depthA - w * m_depthB, w};
}

C3DVector CCamera::UnprojectPoint(const C3DVector& s) const {
  switch (ProjectionKind()) {
    case kCameraPerspective: {
      // s.z is the reciprocal that ProjectPoint returned. With s.z = 0.01, centre and scale 320
      // and s.x = 480, z is 100 and x is 100 * 160 / 320 = 50.
      const float z = 1.0f / s.z;
      return C3DVector(z * (s.x - m_centerX) * m_invScaleX, z * (s.y - m_centerY) * m_invScaleY, z);
    }
    case kCameraOrthographic:
      return C3DVector((s.x - m_centerX) * m_invScaleX, (s.y - m_centerY) * m_invScaleY,
                       1.0f / s.z);
    default:
      return C3DVector();
  }
}

int CCamera::ClipCode(const C3DVector& p) const {
  const int kind = ProjectionKind();
  if (kind != kCameraPerspective && kind != kCameraOrthographic && kind != kCameraEyePoint &&
      kind != kCameraEyePointFixedFar)
    return 0;
  int code = 0;
  if (p.z < m_near)
    code |= kClipNear;
  else if (p.z > m_far)
    code |= kClipFar;
  if (kind == kCameraPerspective) {
    // Comparing against z times the slope avoids a division and includes the one-pixel margin. The
    // other kinds below are compared with the bare viewport edges.
    if (p.x < p.z * m_leftSlope)
      code |= kClipLeft;
    else if (p.x > p.z * m_rightSlope)
      code |= kClipRight;
    if (p.y < p.z * m_topSlope)
      code |= kClipTop;
    else if (p.y > p.z * m_bottomSlope)
      code |= kClipBottom;
    return code;
  }
  const C3DVector s = ProjectPoint(p);
  if (s.x < float(m_viewport.left))
    code |= kClipLeft;
  else if (s.x > float(m_viewport.right))
    code |= kClipRight;
  if (s.y < float(m_viewport.top))
    code |= kClipTop;
  else if (s.y > float(m_viewport.bottom))
    code |= kClipBottom;
  return code;
}

// The depth rule of volumes; false when the volume lies wholly outside.
bool CCamera::DepthCode(float z, float rz, bool sphere, int& code) const {
  bool farPart = true;
  if (z <= m_near) {
    // A volume that just touches the near plane from in front counts as outside, whereas one just
    // touching the far plane from beyond counts as crossing.
    if (z + rz <= m_near) return false;
    code |= kClipNear;
    // A box centred before the near plane skips the far test, a sphere does not. With near 10, far
    // 20, z = 8 and a reach of 15, a sphere gets both bits and a box just the near one.
    farPart = sphere;
  } else if (z - rz <= m_near) {
    code |= kClipNear;
  }
  if (!farPart) return true;
  if (z >= m_far) {
    if (z - rz > m_far) return false;
    code |= kClipFar;
  } else if (z + rz > m_far) {
    code |= kClipFar;
  }
  return true;
}

// Zero means no side is crossed, and kClipOutside replaces the bits as soon as one side excludes
// the sphere. Kinds other than perspective and orthographic also return 0.
int CCamera::ClipCodeSphere(const C3DVector& c, float r) const {
  const int kind = ProjectionKind();
  int code = 0;
  if (kind == kCameraPerspective) {
    if (!DepthCode(c.z, r, true, code)) return kClipOutside;
    if (!PlaneRule(C3DVector::Dot(m_leftPlane, c), r, kClipLeft, code)) return kClipOutside;
    if (!PlaneRule(C3DVector::Dot(m_rightPlane, c), r, kClipRight, code)) return kClipOutside;
    if (!PlaneRule(C3DVector::Dot(m_topPlane, c), r, kClipTop, code)) return kClipOutside;
    if (!PlaneRule(C3DVector::Dot(m_bottomPlane, c), r, kClipBottom, code)) return kClipOutside;
    return code;
  }
  if (kind == kCameraOrthographic) {
    if (!DepthCode(c.z, r, true, code)) return kClipOutside;
    const C3DVector s = ProjectPoint(c);
    // The radius is converted to screen units on each axis. With m_scaleX = 2 and r = 3, rx is 6,
    // so a centre 4 left of the edge still reaches in and sets kClipLeft.
    const float rx = r * m_scaleX, ry = r * m_scaleY;
    const float left = float(m_viewport.left), right = float(m_viewport.right);
    const float top = float(m_viewport.top), bottom = float(m_viewport.bottom);
    if (s.x < left) {
      if (!(left <= s.x + rx)) return kClipOutside;
      code |= kClipLeft;
    } else if (s.x > right) {
      if (!(right >= s.x - rx)) return kClipOutside;
      code |= kClipRight;
    }
    if (s.y < top) {
      if (!(top <= s.y + ry)) return kClipOutside;
      code |= kClipTop;
    } else if (s.y > bottom) {
      if (!(bottom >= s.y - ry)) return kClipOutside;
      code |= kClipBottom;
    }
    return code;
  }
  return 0;
}

// Box in camera space given by its centre and three half-axes (kinds 1, 4 and 8).
int CCamera::BoxCode(const C3DVector& c, const C3DVector h[3]) const {
  int code = 0;
  const float rz = std::fabs(h[0].z) + std::fabs(h[1].z) + std::fabs(h[2].z);
  if (!DepthCode(c.z, rz, false, code)) return kClipOutside;
  // Perspective side planes pass through the origin, the others through the eye point, so the
  // centre is made relative to that point before the dot products.
  const C3DVector rel = ProjectionKind() == kCameraPerspective ? c : c - m_eyePoint;
  const C3DVector* planes[4] = {&m_leftPlane, &m_rightPlane, &m_topPlane, &m_bottomPlane};
  const int bits[4] = {kClipLeft, kClipRight, kClipTop, kClipBottom};
  for (int i = 0; i < 4; ++i) {
    const C3DVector& n = *planes[i];
    // The reach of a box along n is the sum of its half-axes' absolute projections, which is
    // tighter than its bounding sphere.
    const float rho = std::fabs(C3DVector::Dot(n, h[0])) + std::fabs(C3DVector::Dot(n, h[1])) +
                      std::fabs(C3DVector::Dot(n, h[2]));
    if (!PlaneRule(C3DVector::Dot(n, rel), rho, bits[i], code)) return kClipOutside;
  }
  return code;
}

int CCamera::ClipCodeOrientedBoxInFrame(CFrame& f, const COrientedBox& b) {
  const int kind = ProjectionKind();
  if (kind != kCameraPerspective && kind != kCameraOrthographic && kind != kCameraEyePoint &&
      kind != kCameraEyePointFixedFar)
    return 0;
  // Both frames must be current before their world values are read. This may modify the camera's
  // own frame, so the method is not const.
  m_frame.UpdateWorld();
  f.UpdateWorld();
  const CQuaternion& camRot = m_frame.WorldRotation();
  const float camScale = m_frame.WorldScale();
  // The centre is scaled, rotated and moved into the world, then taken through the camera's
  // transform in reverse order: subtract, rotate back, divide by scale.
  const C3DVector world =
      f.WorldPosition() + RotateByQuaternion(f.WorldRotation(), b.centre * f.WorldScale());
  const C3DVector centre =
      DivideVector3(camScale, RotateByInverseQuaternion(camRot, world - m_frame.WorldPosition()));
  // Orthographic cameras have no side planes kept up to date, so the box is tested through its
  // bounding sphere in screen units.
  if (kind == kCameraOrthographic) {
    const float r = NonZeroScale(b.radius) * NonZeroScale(f.WorldScale()) / NonZeroScale(camScale);
    return ClipCodeSphere(centre, r);
  }
  const float s = ScaleQuotient(camScale, ScaleProduct(f.WorldScale(), 1.0f));
  C3DVector h[3];
  // Half-axes are directions, so they are rotated and scaled but never translated.
  for (int i = 0; i < 3; ++i)
    h[i] = RotateByInverseQuaternion(
        camRot, RotateByQuaternion(f.WorldRotation(), b.axis[i] * b.extent[i] * s));
  return BoxCode(centre, h);
}

// t must lead straight from box space to camera space; the camera's own frame is not consulted.
int CCamera::ClipCodeOrientedBox(const C3DTransform& t, const COrientedBox& b) const {
  const int kind = ProjectionKind();
  if (kind != kCameraPerspective && kind != kCameraOrthographic && kind != kCameraEyePoint &&
      kind != kCameraEyePointFixedFar)
    return 0;
  const C3DVector centre = t.Apply(b.centre);
  if (kind == kCameraOrthographic)
    return ClipCodeSphere(centre, NonZeroScale(t.scale * NonZeroScale(b.radius)));
  C3DVector h[3];
  for (int i = 0; i < 3; ++i) h[i] = t.rotation.Transform(b.axis[i] * b.extent[i]);
  return BoxCode(centre, h);
}

int CCamera::ClipCodeAxisBoxInFrame(CFrame& f, const CAxisBox& b) {
  m_frame.UpdateWorld();
  f.UpdateWorld();
  const C3DVector mid = (b.min + b.max) * 0.5f;
  // The box is replaced by the sphere around it, which needs no rotated axes but is looser. Sides
  // of 2, 4 and 4 have a diagonal of 6 and so a radius of 3.
  const float radius = NonZeroScale((b.min - b.max).Length() * 0.5f);
  const C3DVector world =
      f.WorldPosition() + RotateByQuaternion(f.WorldRotation(), mid * f.WorldScale());
  const C3DVector centre = DivideVector3(
      m_frame.WorldScale(),
      RotateByInverseQuaternion(m_frame.WorldRotation(), world - m_frame.WorldPosition()));
  const float r = ScaleQuotient(m_frame.WorldScale(), ScaleProduct(radius, f.WorldScale()));
  return ClipCodeSphere(centre, r);
}

void CCamera::SetFromDescription(const DbCamera& d, CCamera& c) {
  // The -1 width keeps the size and aspect c already has, so the 4 and 3 have no effect here.
  c.SetFov(d.fieldOfView, -1, -1, 4, 3);
  c.SetNear(d.nearPlane);
  c.SetFar(d.farPlane);
  // Orientation and position are given relative to the root frame, so they are world values even
  // if the camera's frame has a parent.
  c.m_frame.SetOrientation(CFrame::Root(), d.orientation);
  c.m_frame.SetPosition(CFrame::Root(), d.position);
  c.m_name = d.name;
}

}  // namespace Vorngen
