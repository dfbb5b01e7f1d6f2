// 3D debug drawing: mesh faces with normals, planes, box trees and camera volumes.
#include "meshdraw/DebugDraw.h"

#include <cmath>

namespace Vorngen {

// Overlays wireframe aids on an image by breaking each shape into segments or boxes for the
// clipped 3D primitives. The Full forms clip to a rectangle whose right and bottom are the last
// pixel, 0, 0, 639, 479 for a 640 x 480 image. Plane lists go through DrawPlane to DrawPlaneAt,
// which does the drawing. Mesh faces are tested for facing first, and a camera volume is rebuilt
// from its viewport and projection kind.
CIntRect WholeImageRect(const CImage& image) {
  return CIntRect(0, 0, int(image.width) - 1, int(image.height) - 1);
}

void DrawMeshFace(CImage& image, CCamera& camera, CFrame& frame, const C3DMesh& mesh, uint32_t face,
                  const CIntRect& clip, const CColor& color) {
  // Face 2 uses indices 6 to 8, so it needs at least 9 entries and a plane at position 2;
  // otherwise nothing is drawn.
  if (face >= mesh.faceCount || mesh.faceIndices.size() < 3 * size_t(face) + 3 ||
      mesh.facePlanes.size() <= face)
    return;
  CFrame& view = camera.Frame();
  frame.UpdateWorld();
  view.UpdateWorld();
  const C3DVector eye = frame.WorldToLocal(view.WorldPosition());
  // A point one scaled unit along the view's z axis. Taking it and the eye into the mesh's space
  // and subtracting cancels the translation, which leaves a pure direction.
  const C3DVector ahead =
      RotateByQuaternion(view.WorldRotation(), C3DVector(0, 0, 1) * view.WorldScale()) +
      view.WorldPosition();
  const C3DVector forward = frame.WorldToLocal(ahead) - eye;
  const uint16_t* v = &mesh.faceIndices[3 * size_t(face)];
  const C3DVector& n = mesh.facePlanes[face].normal;
  const C3DVector& a = mesh.vertices[v[0]];
  const bool perspective = camera.Kind() & 1;
  // Perspective tests the ray from the eye to a corner, other kinds one shared direction. With the
  // eye at the origin and the corner at (0, 0, 10), normal (0, 0, -1) gives -10 and is drawn; (0,
  // 0, 1) gives 10 and is skipped, as is an edge-on face at 0.
  if (perspective ? C3DVector::Dot(n, a - eye) >= 0.0f : C3DVector::Dot(n, forward) >= 0.0f) return;
  Draw3DLineClipped(image, camera, frame, a, mesh.vertices[v[2]], clip, color);
  Draw3DLineClipped(image, camera, frame, a, mesh.vertices[v[1]], clip, color);
  Draw3DLineClipped(image, camera, frame, mesh.vertices[v[1]], mesh.vertices[v[2]], clip, color);
  if (mesh.splitVertexCount == 0 || mesh.cornerSplitVertices.size() < 3 * size_t(face) + 3) return;
  for (int k = 0; k < 3; ++k) {
    const uint16_t w = mesh.cornerSplitVertices[3 * size_t(face) + k];
    // An index beyond the normals drops only this corner's line, not the whole face.
    if (w >= mesh.normals.size()) continue;
    const C3DVector4& wn = mesh.normals[w];
    const C3DVector& p = mesh.vertices[v[k]];
    Draw3DLineClipped(image, camera, frame, p, p + C3DVector(wn.x, wn.y, wn.z) * 50.0f, clip,
                      CColor(kDebugNormalColor));
  }
}

void DrawMeshFaceFull(CImage& image, CCamera& camera, CFrame& frame, const C3DMesh& mesh,
                      uint32_t face, const CColor& color) {
  DrawMeshFace(image, camera, frame, mesh, face, WholeImageRect(image), color);
}

void DrawPlaneAt(CImage& image, CCamera& camera, CFrame& frame, const C3DPlane& plane,
                 const C3DVector& p, const CIntRect& clip, const CColor& color) {
  const C3DVector& n = plane.normal;
  Draw3DLineClipped(image, camera, frame, p, p + n * 15.0f, clip, color);
  // Swapping x and z with one sign changed makes u perpendicular to n. A normal along y would give
  // a zero vector, so the next line builds u from y and z instead: (0, 1, 0) gives (0, 0, 1).
  C3DVector u(n.z, 0.0f, -n.x);
  if (u.Length() < 0.00001f) u = C3DVector(0.0f, -n.z, n.y);
  const C3DVector w = CrossProduct(u, n);
  Draw3DLineClipped(image, camera, frame, p - u * 5.0f, p + u * 5.0f, clip, color);
  Draw3DLineClipped(image, camera, frame, p - w * 5.0f, p + w * 5.0f, clip, color);
}

void DrawPlaneAtFull(CImage& image, CCamera& camera, CFrame& frame, const C3DPlane& plane,
                     const C3DVector& point, const CColor& color) {
  DrawPlaneAt(image, camera, frame, plane, point, WholeImageRect(image), color);
}

void DrawPlane(CImage& image, CCamera& camera, CFrame& frame, const C3DPlane& plane,
               const CIntRect& clip, const CColor& color) {
  // The marker sits d along the normal from the origin: normal (0, 1, 0) with d 4 gives (0, 4, 0).
  DrawPlaneAt(image, camera, frame, plane, plane.normal * plane.d, clip, color);
}

void DrawPlaneFull(CImage& image, CCamera& camera, CFrame& frame, const C3DPlane& plane,
                   const CColor& color) {
  DrawPlane(image, camera, frame, plane, WholeImageRect(image), color);
}

void DrawPlaneList(CImage& image, CCamera& camera, CFrame& frame,
                   const std::vector<C3DPlane>& planes, const CIntRect& clip,
                   const CColor& color) {
  for (const C3DPlane& p : planes) DrawPlane(image, camera, frame, p, clip, color);
}

void DrawPlaneListFull(CImage& image, CCamera& camera, CFrame& frame,
                       const std::vector<C3DPlane>& planes, const CColor& color) {
  DrawPlaneList(image, camera, frame, planes, WholeImageRect(image), color);
}

void DrawBoxTree(CImage& image, CCamera& camera, CFrame& frame, const CollisionTreeNode* root,
                 const CIntRect& clip) {
  DrawTreeLeaves(image, camera, frame, root, clip, [&](const CollisionTreeNode& leaf) {
    DrawBoxClipped(image, camera, frame, leaf.box, clip, CColor(kDebugTreeColor));
    // The box midpoint, where DrawTreeLeaves puts the face count.
    return (leaf.box.min + leaf.box.max) * 0.5f;
  });
}

void DrawBoxTreeFull(CImage& image, CCamera& camera, CFrame& frame, const CollisionTreeNode* root) {
  DrawBoxTree(image, camera, frame, root, WholeImageRect(image));
}

void DrawCameraVolume(CImage& image, CCamera& camera, CCamera& other, const CIntRect& clip,
                      const CColor& color) {
  CFrame& f = other.Frame();
  DrawFrameAxesClipped(image, camera, f, other.Name().c_str(), clip);
  const CIntRect& vp = other.Viewport();
  const float xs[2] = {float(vp.left), float(vp.right)};
  const float ys[2] = {float(vp.top), float(vp.bottom)};
  auto segment = [&](const C3DVector& a, const C3DVector& b) {
    // Both ends are in the other camera's frame, not the viewing camera's.
    Draw3DSegmentClipped(image, camera, f, a, f, b, clip, color);
  };
  // Corners in the order (left, top), (right, top), (right, bottom), (left, bottom).
  C3DVector farCorners[4], nearCorners[4];
  const int order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Only the low four bits choose the shape; a kind matching no branch below gets just its axes.
  const int kind = other.Kind() & 0xF;
  for (int i = 0; i < 4; ++i) {
    const float x = xs[order[i][0]], y = ys[order[i][1]];
    farCorners[i] = other.UnprojectPoint(C3DVector(x, y, 1.0f / other.Far()));
    // Undoes the viewport scale and offset on the z = 0 plane: x 640 with centre 320 and scale 320
    // gives 1.
    nearCorners[i] = C3DVector((x - other.CenterX()) / other.ScaleX(),
                               (y - other.CenterY()) / other.ScaleY(), 0.0f);
  }
  auto rectangle = [&](const C3DVector* c) {
    // The modulo joins corner 3 back to corner 0 and closes the outline.
    for (int i = 0; i < 4; ++i) segment(c[i], c[(i + 1) % 4]);
  };
  if (kind == kCameraPerspective) {
    for (const C3DVector& c : farCorners) segment(C3DVector(), c);
    rectangle(farCorners);
  } else if (kind == kCameraOrthographic) {
    C3DVector moved[4];
    // The far corners moved to z = 0 form the opposite face, so the volume becomes a box with four
    // joining edges.
    for (int i = 0; i < 4; ++i) moved[i] = C3DVector(farCorners[i].x, farCorners[i].y, 0.0f);
    rectangle(farCorners);
    rectangle(moved);
    for (int i = 0; i < 4; ++i) segment(moved[i], farCorners[i]);
  } else if (kind == kCameraEyePoint || kind == kCameraEyePointFixedFar) {
    // These kinds use the corners on the z = 0 plane, joined to the eye point; the far corners
    // play no part.
    for (const C3DVector& c : nearCorners) segment(other.EyePoint(), c);
    rectangle(nearCorners);
  }
}

void DrawCameraVolumeFull(CImage& image, CCamera& camera, CCamera& other, const CColor& color) {
  DrawCameraVolume(image, camera, other, WholeImageRect(image), color);
}

}  // namespace Vorngen
