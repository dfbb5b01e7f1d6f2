// Debug drawings through a camera: point transform and projection, and the drawing steps.
#include "image/Draw3D.h"

#include <algorithm>
#include <cmath>

#include "image/Draw.h"
#include "render3d/Quaternion.h"

namespace Vorngen {
namespace {

// Draws points, lines, boxes, polygons, text, axes and spheres, given in the coordinates of a
// frame, into an image as a camera sees them. Every drawing goes through ProjectPoint, which
// carries a point from its frame to the world, into the camera's view and on to a pixel; a 2D
// primitive then does the clipping and writing. The forms without a clip argument pass the whole
// image as the clip. Nothing here locks the image or tests depth, so the caller must hold the
// lock, and later drawings cover earlier ones.
CIntRect WholeImage(const CImage& image) {
  return CIntRect(0, 0, static_cast<int>(std::min<uint32_t>(image.width, 0x7FFFFFFF)) - 1,
                  static_cast<int>(std::min<uint32_t>(image.height, 0x7FFFFFFF)) - 1);
}

// Projected pixels far off the screen are held to a range the 2D clipping handles exactly.
int ToPixel(float v) {
  // 2 to the 28th is exact as a float, and the difference of two such pixels still fits an int.
  constexpr float kLimit = 1 << 28;
  return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

// The pixel of a point given in frame; false when it lies nearer than the near distance.
bool ProjectPoint(CCamera& camera, CFrame& frame, const C3DVector& p, CIntPoint& pixel) {
  CFrame& view = camera.Frame();
  // A frame that reports itself invalid is updated before its world values are read; this is why
  // the camera and the frame are not const.
  if (!view.IsValid()) view.UpdateWorld();
  if (!frame.IsValid()) frame.UpdateWorld();
  // Scale, then rotation, then translation: the point in world coordinates.
  C3DVector w =
      RotateByQuaternion(frame.WorldRotation(), p * frame.WorldScale()) + frame.WorldPosition();
  // Undoes the camera's own transform in the opposite order. With the camera at (0, 0, -10),
  // unrotated and at scale 2, the world point (4, 0, 10) becomes (4, 0, 20) and then (2, 0, 10).
  C3DVector v = RotateByInverseQuaternion(view.WorldRotation(), w - view.WorldPosition()) *
                (1.0f / view.WorldScale());
  // Just the near bit is tested. Points outside the other sides of the view still get a pixel, so
  // that a line towards them can be clipped in 2D.
  if (camera.ClipCode(v) & kClipNear) return false;
  C3DVector s = camera.ProjectPoint(v);
  // std::clamp lets a NaN through, and converting it to int in ToPixel would be undefined.
  if (std::isnan(s.x) || std::isnan(s.y)) return false;
  pixel = CIntPoint(ToPixel(s.x), ToPixel(s.y));
  return true;
}

void Line(CImage& image, CCamera& camera, CFrame& f0, const C3DVector& p0, CFrame& f1,
          const C3DVector& p1, const CIntRect& clip, const CColor& color) {
  CIntPoint a, b;
  bool near0 = !ProjectPoint(camera, f0, p0, a);
  bool near1 = !ProjectPoint(camera, f1, p1, b);
  // A segment with one end too near is dropped whole; it is not cut at the near distance.
  if (near0 || near1) return;
  DrawLineClipped(image, a, b, clip, color);
}

// The twelve edges of eight corners: the two faces, then the four edges between them.
void Edges(CImage& image, CCamera& camera, CFrame& frame, const C3DVector k[8],
           const CIntRect& clip, const CColor& color) {
  // Relies on the corner order: 0 to 3 run round one face, and corner i + 4 lies opposite corner
  // i. The remainder closes each ring, joining corner 3 to corner 0.
  for (int i = 0; i < 4; ++i) {
    Line(image, camera, frame, k[i], frame, k[(i + 1) % 4], clip, color);
  }
  for (int i = 0; i < 4; ++i) {
    Line(image, camera, frame, k[4 + i], frame, k[4 + (i + 1) % 4], clip, color);
  }
  for (int i = 0; i < 4; ++i) Line(image, camera, frame, k[i], frame, k[i + 4], clip, color);
}

}  // namespace

void Draw3DPointClipped(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& point,
                        const CIntRect& clip, const CColor& color) {
  CIntPoint p;
  if (ProjectPoint(camera, frame, point, p)) PlotPixelClipped(image, p, clip, color);
}

void Draw3DPoint(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& point,
                 const CColor& color) {
  Draw3DPointClipped(image, camera, frame, point, WholeImage(image), color);
}

void Draw3DLineClipped(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& from,
                       const C3DVector& to, const CIntRect& clip, const CColor& color) {
  Line(image, camera, frame, from, frame, to, clip, color);
}

void Draw3DLine(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& from,
                const C3DVector& to, const CColor& color) {
  Line(image, camera, frame, from, frame, to, WholeImage(image), color);
}

// Each end is carried through its own frame, so the line can join points of two frames that move
// independently.
void Draw3DSegmentClipped(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& from,
                          CFrame& otherFrame, const C3DVector& to, const CIntRect& clip,
                          const CColor& color) {
  Line(image, camera, frame, from, otherFrame, to, clip, color);
}

void Draw3DSegment(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& from,
                   CFrame& otherFrame, const C3DVector& to, const CColor& color) {
  Line(image, camera, frame, from, otherFrame, to, WholeImage(image), color);
}

void DrawOrientedBoxClipped(CImage& image, CCamera& camera, CFrame& frame, const COrientedBox& box,
                            const CIntRect& clip, const CColor& color) {
  // The first four corners run round the face on the positive side of axis 2, the last four round
  // the opposite face in the same order, as Edges requires.
  static const float kSigns[8][3] = {{-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},
                                     {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
  C3DVector k[8];
  for (int i = 0; i < 8; ++i) {
    k[i] = box.centre;
    // The extent is applied to both sides of the centre, so it is a half length: along axis (1, 0,
    // 0), a centre at x = 5 and an extent of 2 give corners at x = 3 and x = 7.
    for (int a = 0; a < 3; ++a) k[i] += box.axis[a] * (kSigns[i][a] * box.extent[a]);
  }
  Edges(image, camera, frame, k, clip, color);
}

void DrawOrientedBox(CImage& image, CCamera& camera, CFrame& frame, const COrientedBox& box,
                     const CColor& color) {
  DrawOrientedBoxClipped(image, camera, frame, box, WholeImage(image), color);
}

void DrawBoxClipped(CImage& image, CCamera& camera, CFrame& frame, const CAxisBox& box,
                    const CIntRect& clip, const CColor& color) {
  const C3DVector& a = box.min;
  const C3DVector& b = box.max;
  // The face at the largest y comes first, then the one at the smallest y in the same order, to
  // suit Edges.
  const C3DVector k[8] = {{a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z},
                          {a.x, a.y, a.z}, {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, a.y, a.z}};
  Edges(image, camera, frame, k, clip, color);
}

void DrawBox(CImage& image, CCamera& camera, CFrame& frame, const CAxisBox& box,
             const CColor& color) {
  DrawBoxClipped(image, camera, frame, box, WholeImage(image), color);
}

void DrawPolygonsClipped(CImage& image, CCamera& camera, CFrame& frame,
                         const std::vector<C3DVector>& vertices, const PolygonList& polygons,
                         const CIntRect& clip, const CColor& color) {
  auto side = [&](uint32_t i, uint32_t j) {
    // A side with an index beyond the vertex list is skipped; the polygon's other sides are still
    // drawn.
    if (i < vertices.size() && j < vertices.size())
      Line(image, camera, frame, vertices[i], frame, vertices[j], clip, color);
  };
  for (const std::vector<uint32_t>& polygon : polygons) {
    // front and back are undefined on an empty vector.
    if (polygon.empty()) continue;
    for (size_t i = 0; i + 1 < polygon.size(); ++i) side(polygon[i], polygon[i + 1]);
    // Closes the outline. With a single index this draws one dot, and with two it repeats the same
    // edge.
    side(polygon.front(), polygon.back());
  }
}

void DrawPolygons(CImage& image, CCamera& camera, CFrame& frame,
                  const std::vector<C3DVector>& vertices, const PolygonList& polygons,
                  const CColor& color) {
  DrawPolygonsClipped(image, camera, frame, vertices, polygons, WholeImage(image), color);
}

void Draw3DTextClipped(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& point,
                       const char* text, const CIntRect& clip, const CColor& color) {
  CIntPoint p;
  // Only the anchor point is projected, so the text keeps its pixel size at any distance.
  if (ProjectPoint(camera, frame, point, p)) DrawBitmapTextClipped(image, p, text, clip, color);
}

void Draw3DText(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& point,
                const char* text, const CColor& color) {
  Draw3DTextClipped(image, camera, frame, point, text, WholeImage(image), color);
}

void DrawFrameAxesClipped(CImage& image, CCamera& camera, CFrame& frame, const char* label,
                          const CIntRect& clip) {
  const C3DVector points[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
  CIntPoint p[4];
  // All four points are projected before anything is drawn, so the axes appear complete or not at
  // all.
  for (int i = 0; i < 4; ++i)
    if (!ProjectPoint(camera, frame, points[i], p[i])) return;
  // Red, green and blue mark the frame's x, y and z axes, each 10 of its units long.
  DrawLineClipped(image, p[0], p[1], clip, CColor(0xFFFF0000));
  DrawLineClipped(image, p[0], p[2], clip, CColor(0xFF00FF00));
  DrawLineClipped(image, p[0], p[3], clip, CColor(0xFF0000FF));
  // A null label is ignored by the text routine, leaving the axes alone.
  DrawBitmapTextClipped(image, p[0], label, clip, CColor(0xFFFFFFFF));
}

void DrawFrameAxes(CImage& image, CCamera& camera, CFrame& frame, const char* label) {
  DrawFrameAxesClipped(image, camera, frame, label, WholeImage(image));
}

void Draw3DSphere(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& centre,
                  float radius, const CColor& color) {
  CIntRect clip = WholeImage(image);
  // The centre is white whatever the colour passed in.
  Draw3DPointClipped(image, camera, frame, centre, clip, CColor(0xFFFFFFFF));
  constexpr float kDegree = 3.14159265358979f / 180.0f;
  for (int a = 0; a < 360; a += 20) {
    for (int b = 0; b < 180; b += 20) {
      float ca = std::cos(a * kDegree), sa = std::sin(a * kDegree);
      float cb = std::cos(b * kDegree), sb = std::sin(b * kDegree);
      // a turns around the z axis and b tilts away from the xy plane; a = 0 and b = 0 give the
      // point one radius along x from the centre. The dots are not joined by lines.
      C3DVector p = centre + C3DVector(ca * cb, sa * cb, sb) * radius;
      Draw3DPointClipped(image, camera, frame, p, clip, color);
    }
  }
}

}  // namespace Vorngen
