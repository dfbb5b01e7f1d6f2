// Wireframe front end: the renderer's face walkers and the entries that draw a mesh's outline.
#include "meshdraw/WireFrame.h"

#include "image/Draw.h"
#include "meshdraw/DebugDraw.h"
#include "meshdraw/MeshMath.h"

namespace Vorngen {

namespace {

// Draws the faces of a mesh as closed outlines of clipped lines. An entry such as DrawMeshWire
// puts the target, clip rectangle and colour into the one shared polygon, has the shared renderer
// begin the mesh, then locks the image and walks the faces. Walk chooses the face walker by the
// projection bits that ProjectionKind moves from the camera's kind into the draw flags. Since
// renderer and polygon are single static objects, each draw overwrites the settings of the last
// one, and two draws must not overlap.
DrawFlags ProjectionKind(const CCamera& camera) { return DrawFlags(camera.Kind() & 6) << 8; }

}  // namespace

CMeshRenderer& RasterContext() {
  static CMeshRenderer context(2048, 2048, 0);
  return context;
}

CWirePolygon& WirePolygon() {
  static CWirePolygon polygon;
  return polygon;
}

// Works from the face flags, vertex codes and view and screen vertices held by the renderer, which
// must already belong to this mesh. Each face is gathered into the polygon as a point list and
// drawn before the next face reuses that list.
template <CMeshRenderer::Kind K>
void CMeshRenderer::DrawFacesWire(CCamera& camera, const CRenderMesh& mesh) {
  auto* polygon = static_cast<CWirePolygon*>(m_Output);
  if (!polygon || !polygon->target) return;
  const float sx = camera.ScaleX(), sy = camera.ScaleY();
  const float cx = camera.CenterX(), cy = camera.CenterY();
  const C3DVector& centre = camera.EyePoint();
  // Points past the capacity are dropped. A triangle adds at most three points per corner, two
  // crossings and the corner itself, so nine at most.
  auto append = [&](int x, int y) {
    if (polygon->count < CWirePolygon::kCapacity)
      polygon->points[polygon->count++] = CIntPoint(x, y);
  };
  auto appendScreen = [&](uint16_t v) {
    const CScreenVertex& s = m_ScreenVertices[v];
    append(TruncateToInt(s.x), TruncateToInt(s.y));
  };
  // Where the segment from vertex p to vertex c meets the plane z = plane, projected.
  auto crossing = [&](uint16_t p, uint16_t c, float plane) {
    const C3DVector4& a = m_ViewVertices[p];
    const C3DVector4& b = m_ViewVertices[c];
    // The walk below asks for a plane when the codes of the two ends differ for it. With a.z = 2,
    // b.z = 10 and plane = 4, t is 0.25, a quarter of the way from a to b.
    const float t = (plane - a.z) / (b.z - a.z);
    const float x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
    float X, Y;
    if (K == Kind::Perspective) {
      // The crossing lies on the plane, so its depth is the plane's own z and one reciprocal
      // serves both axes.
      const float w = 1.0f / plane;
      X = (sx * x) * w + cx;
      Y = (sy * y) * w + cy;
    } else if (K == Kind::Parallel) {
      X = sx * x + cx;
      Y = sy * y + cy;
    } else {
      // The line from the centre through the crossing is followed to z = 0. With centre.z = -10
      // and plane = 10, h is 0.5 and the result lies midway between centre and crossing. The plane
      // must differ from centre.z.
      const float h = plane / (plane - centre.z);
      X = sx * (h * centre.x + (1.0f - h) * x) + cx;
      Y = sy * (h * centre.y + (1.0f - h) * y) + cy;
    }
    append(TruncateToInt(X), TruncateToInt(Y));
  };
  const float nearZ = camera.Near(), farZ = camera.Far();
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    ++m_FacesSeen;
    const uint8_t flag = m_DrawFaceFlags[f];
    if (flag & kFaceCulled) continue;
    ++m_FacesDrawn;
    polygon->count = 0;
    const uint16_t* v = &mesh.faceIndices[3 * f];
    // With no near or far code the projected corners serve as they are; the image edges are left
    // to DrawLineClipped.
    if (!(flag & (kClipNear | kClipFar))) {
      for (int k = 0; k < 3; ++k) appendScreen(v[k]);
    } else {
      for (int k = 0; k < 3; ++k) {
        // The edge into corner k comes from the corner before it; for k = 0 that is corner 2.
        const uint16_t cur = v[k], prev = v[(k + 2) % 3];
        const uint8_t c = m_VertexCodes[cur] & (kClipNear | kClipFar);
        const uint8_t p = m_VertexCodes[prev] & (kClipNear | kClipFar);
        // Crossings are added in the order met on the way from prev to cur, so the outline keeps
        // its order: from beyond far to before near, the far plane comes first. If only corner 0
        // is before near, the points are crossing 2-0, crossing 0-1, corner 1, corner 2.
        if (c & kClipNear) {
          if (p & kClipFar) crossing(prev, cur, farZ);
          if (!(p & kClipNear)) crossing(prev, cur, nearZ);
        } else if (c & kClipFar) {
          if (p & kClipNear) crossing(prev, cur, nearZ);
          if (!(p & kClipFar)) crossing(prev, cur, farZ);
        } else {
          if (p & kClipNear) crossing(prev, cur, nearZ);
          if (p & kClipFar) crossing(prev, cur, farZ);
          appendScreen(cur);
        }
      }
    }
    // A face wholly on the outer side of one plane adds no points and ends here.
    if (polygon->count < 3) continue;
    for (int k = 0; k < polygon->count; ++k) {
      // Point 0 is joined to the last point, which closes the outline.
      const CIntPoint& to = polygon->points[k == 0 ? polygon->count - 1 : k - 1];
      DrawLineClipped(*polygon->target, polygon->points[k], to, polygon->clip, polygon->color);
    }
  }
}

void CMeshRenderer::DrawFacesWirePerspective(CCamera& c, const CRenderMesh& m) {
  DrawFacesWire<Kind::Perspective>(c, m);
}
void CMeshRenderer::DrawFacesWireParallel(CCamera& c, const CRenderMesh& m) {
  DrawFacesWire<Kind::Parallel>(c, m);
}
void CMeshRenderer::DrawFacesWireCentral(CCamera& c, const CRenderMesh& m) {
  DrawFacesWire<Kind::Central>(c, m);
}

namespace {

// Any projection value other than parallel or central takes the perspective walker.
void Walk(CMeshRenderer& context, CCamera& camera, const CRenderMesh& mesh, DrawFlags flags) {
  switch (flags & kDrawKeyMask & kDrawProjectionMask) {
    case kDrawParallel:
      context.DrawFacesWireParallel(camera, mesh);
      break;
    case kDrawCentral:
      context.DrawFacesWireCentral(camera, mesh);
      break;
    default:
      context.DrawFacesWirePerspective(camera, mesh);
      break;
  }
}

// Has to run before the mesh is begun and walked: the walker casts m_Output back to CWirePolygon
// and returns at once if it or its target is null.
CMeshRenderer& Prepare(CImage* target, const CIntRect& clip, const CColor& color) {
  CWirePolygon& polygon = WirePolygon();
  polygon.target = target;
  polygon.clip = clip;
  polygon.color = color;
  CMeshRenderer& context = RasterContext();
  context.m_Output = &polygon;
  return context;
}

}  // namespace

void DrawMeshWire(CImage* target, CCamera& camera, CFrame& frame, CRenderMesh& mesh,
                  const CIntRect& clip, const CColor& color) {
  if (!target) return;
  CMeshRenderer& context = Prepare(target, clip, color);
  DrawFlags flags = kDrawTransform | kDrawBoxTest | kDrawOcclusion | ProjectionKind(camera);
  if (mesh.flags & kMeshTwoFrames) flags |= kDrawCameraSpace | kDrawTwoFrames;
  context.BeginMesh(camera, frame, mesh, flags);
  // A rejected mesh leaves before the image is locked. The lock then covers the whole walk and
  // ends with the scope.
  if (context.Rejected()) return;
  CImageLockScope lock;
  lock.Add(*target, CImage::kLockWrite);
  context.StartTimer(kTimerEmission);
  Walk(context, camera, mesh, flags);
  context.StopTimer(kTimerEmission);
}

void DrawMeshWireFull(CImage* target, CCamera& camera, CFrame& frame, CRenderMesh& mesh,
                      const CColor& color) {
  // The test has to come first because WholeImageRect is given the image by reference.
  if (target) DrawMeshWire(target, camera, frame, mesh, WholeImageRect(*target), color);
}

void DrawMeshFramesWire(CImage* target, CCamera& camera, const std::vector<CFrame*>& frames,
                        CRenderMesh& mesh, const CIntRect& clip, const CColor& color) {
  if (!target) return;
  CMeshRenderer& context = Prepare(target, clip, color);
  // The same flags go to the renderer and to Walk, so both work with one projection. Camera space
  // is set here for every mesh, not just for two-frame ones.
  const DrawFlags flags =
      kDrawTransform | kDrawBoxTest | kDrawOcclusion | kDrawCameraSpace | ProjectionKind(camera);
  context.BeginMeshFrames(camera, frames, mesh, flags);
  if (context.Rejected()) return;
  CImageLockScope lock;
  lock.Add(*target, CImage::kLockWrite);
  Walk(context, camera, mesh, flags);
}

void DrawMeshFramesWireFull(CImage* target, CCamera& camera, const std::vector<CFrame*>& frames,
                            CRenderMesh& mesh, const CColor& color) {
  if (target) DrawMeshFramesWire(target, camera, frames, mesh, WholeImageRect(*target), color);
}

}  // namespace Vorngen
