// Projection of rectangles from camera to camera and of oriented boxes to screen rectangles.
#include "render3d/ViewProjection.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Vorngen {

namespace {
// Carries pixel rectangles and oriented boxes into a camera's pixels. Corners are moved into that
// camera's space, those in front of the near plane are projected directly, and an edge that passes
// behind it adds its crossing point instead of the hidden corner. Bounds grow from inverted start
// values and get a one-pixel margin after truncation. ProjectViewRect runs the rectangle step
// twice, there and back, while ProjectBoxExtent treats a box in floats and also reports its
// largest inverse depth.
constexpr float kFloatMax = 3.4028235e38f;
constexpr double kPixelLimit = double(INT_MAX - 1);
}  // namespace

int TruncateToPixel(float v) {
  if (v != v) return 0;
  // Done in double because INT_MAX - 1 has no exact float; at the limit, the margin of 1 gives
  // INT_MAX and does not overflow.
  const double d = std::clamp(double(v), -kPixelLimit, kPixelLimit);
  return int(d);
}

namespace {

// Bounds kept as ints as the rectangle projection keeps them.
struct IntBounds {
  int xmin = INT_MAX, ymin = INT_MAX, xmax = -INT_MAX, ymax = -INT_MAX;
  void Add(const C3DVector& s) {
    const int u = TruncateToPixel(s.x), v = TruncateToPixel(s.y);
    xmin = std::min(xmin, u);
    xmax = std::max(xmax, u);
    ymin = std::min(ymin, v);
    ymax = std::max(ymax, v);
  }
};

C3DVector NearCrossing(float nearZ, const C3DVector& n, const C3DVector& c) {
  // k is the fraction of the way from n to c: near 1, n.z 3 and c.z -1 give (1 - 3) / (-1 - 3) =
  // 0.5. The ends must differ in z, which holds when they lie on opposite sides of the plane.
  const float k = (nearZ - n.z) / (c.z - n.z);
  return C3DVector(n.x + k * (c.x - n.x), n.y + k * (c.y - n.y), nearZ);
}

}  // namespace

// The projected rectangle; visible is false (and the rectangle all zero) when no corner lies
// in front of to's near plane.
static CIntRect ProjectRect(CCamera& to, CCamera& from, const CIntRect& r, bool& visible) {
  visible = false;
  const C3DTransform t = C3DTransform::FromFrames(to.Frame(), from.Frame(), C3DTransform::kFull);
  const float invDepth = 0.0001f;
  // The corners run round the rectangle, so the entries before and after one, modulo 4, are its
  // edge neighbours in the second pass.
  const C3DVector screen[4] = {
      C3DVector(float(r.left), float(r.top), invDepth),
      C3DVector(float(r.right), float(r.top), invDepth),
      C3DVector(float(r.right), float(r.bottom), invDepth),
      C3DVector(float(r.left), float(r.bottom), invDepth),
  };
  C3DVector corner[4];
  int code[4];
  bool anyVisible = false;
  IntBounds bounds;
  for (int i = 0; i < 4; ++i) {
    corner[i] = t.Apply(from.UnprojectPoint(screen[i]));
    code[i] = to.ClipCode(corner[i]);
    if (!(code[i] & kClipNear)) {
      anyVisible = true;
      bounds.Add(to.ProjectPoint(corner[i]));
    }
  }
  if (!anyVisible) return CIntRect();
  visible = true;
  for (int i = 0; i < 4; ++i) {
    if (!(code[i] & kClipNear)) continue;
    const int neighbours[2] = {(i + 3) % 4, (i + 1) % 4};
    for (int n : neighbours)
      if (!(code[n] & kClipNear))
        bounds.Add(to.ProjectPoint(NearCrossing(to.Near(), corner[n], corner[i])));
  }
  return CIntRect(bounds.xmin - 1, bounds.ymin - 1, bounds.xmax + 1, bounds.ymax + 1);
}

CIntRect ProjectRectBetweenCameras(CCamera& to, CCamera& from, const CIntRect& r) {
  bool visible;
  return ProjectRect(to, from, r, visible);
}

// A projection with no visible corner counts as empty: its all-zero rectangle would otherwise
// overlap pixel (0, 0) of the other viewport.
CClipRect CCamera::ProjectViewRect(CCamera& a, CCamera& b) {
  bool visible;
  // The image of a's viewport is clipped to b's viewport before it is carried back, so the result
  // covers only the part of a's viewport that b can share.
  const CIntRect seen = ProjectRect(b, a, a.Viewport(), visible);
  if (!visible) return CClipRect();
  const CClipRect c = IntersectRects(seen, b.Viewport());
  if (!c.notEmpty) return CClipRect();
  const CIntRect back = ProjectRect(a, b, c.rect, visible);
  if (!visible) return CClipRect();
  const CClipRect result = IntersectRects(back, a.Viewport());
  if (!result.notEmpty) return CClipRect();
  return result;
}

void ExtendRectByNearCrossing(const CCamera& c, PixelBounds& bounds, const C3DVector& a,
                              const C3DVector& b) {
  const C3DVector s = c.ProjectPoint(NearCrossing(c.Near(), a, b));
  bounds.xmin = std::min(bounds.xmin, s.x);
  bounds.xmax = std::max(bounds.xmax, s.x);
  bounds.ymin = std::min(bounds.ymin, s.y);
  bounds.ymax = std::max(bounds.ymax, s.y);
}

BoxScreenExtent ProjectBoxExtent(CCamera& c, CFrame& f, const COrientedBox& b) {
  const C3DTransform t = C3DTransform::FromFrames(c.Frame(), f, C3DTransform::kFull);
  const int code = c.ClipCodeOrientedBox(t, b);
  if (code & kClipOutside) return BoxScreenExtent(BoxScreenExtent(CIntRect(), -kFloatMax), false);

  const C3DVector m = t.Apply(b.centre);
  C3DVector h[3];
  // Scaled half axes in camera space: each corner is then the centre plus or minus three vectors
  // and needs no transform of its own.
  for (int i = 0; i < 3; ++i) h[i] = t.rotation.Transform(b.axis[i] * b.extent[i]);
  static const int kSigns[8][3] = {{-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},
                                   {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
  // Corners that differ in exactly one sign and so share a box edge; the rows must be kept in step
  // with kSigns.
  static const int kNeighbours[8][3] = {{1, 3, 4}, {0, 2, 5}, {1, 3, 6}, {2, 0, 7},
                                        {5, 7, 0}, {4, 6, 1}, {5, 7, 2}, {6, 4, 3}};
  C3DVector corner[8];
  int cornerCode[8];
  for (int k = 0; k < 8; ++k) {
    corner[k] =
        m + h[0] * float(kSigns[k][0]) + h[1] * float(kSigns[k][1]) + h[2] * float(kSigns[k][2]);
    cornerCode[k] = code == 0 ? 0 : c.ClipCode(corner[k]);
  }

  float minX = kFloatMax, minY = kFloatMax, maxX = -kFloatMax, maxY = -kFloatMax;
  float nearestInvZ = -kFloatMax;
  bool anyVisible = false;
  for (int k = 0; k < 8; ++k) {
    if (cornerCode[k] & kClipNear) continue;
    anyVisible = true;
    const float invZ = 1.0f / corner[k].z;
    const float px = corner[k].x * invZ, py = corner[k].y * invZ;
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
    nearestInvZ = std::max(nearestInvZ, invZ);
  }
  // Minimum and maximum stay in order only while both scales are positive; a negative one would
  // swap them.
  PixelBounds pixels{c.ScaleX() * minX + c.CenterX(), c.ScaleX() * maxX + c.CenterX(),
                     c.ScaleY() * minY + c.CenterY(), c.ScaleY() * maxY + c.CenterY()};
  if (!anyVisible) return BoxScreenExtent(BoxScreenExtent(CIntRect(), nearestInvZ), false);

  if (code & kClipNear) {
    // The box reaches through the near plane, so its nearest visible point is taken at the near
    // distance.
    nearestInvZ = 1.0f / c.Near();
    for (int k = 0; k < 8; ++k) {
      if (!(cornerCode[k] & kClipNear)) continue;
      for (int n : kNeighbours[k])
        if (!(cornerCode[n] & kClipNear)) ExtendRectByNearCrossing(c, pixels, corner[n], corner[k]);
    }
  }
  // Truncation moves 20.7 to 20 and the margin then gives 21; at the low side -0.5 becomes 0 and
  // then -1.
  const CIntRect rect(TruncateToPixel(pixels.xmin) - 1, TruncateToPixel(pixels.ymin) - 1,
                      TruncateToPixel(pixels.xmax) + 1, TruncateToPixel(pixels.ymax) + 1);
  return BoxScreenExtent(BoxScreenExtent(rect, nearestInvZ), true);
}

CClipRect ProjectBoxRect(CCamera& c, CFrame& f, const COrientedBox& b) {
  const BoxScreenExtent e = ProjectBoxExtent(c, f, b);
  return CClipRect(e.rect, e.visible);
}

}  // namespace Vorngen
