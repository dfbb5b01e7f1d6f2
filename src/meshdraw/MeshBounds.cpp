// Occlusion tests of the mesh pipeline: a mesh's box against the map, and projected faces.
#include <algorithm>
#include <cfloat>

#include "meshdraw/MeshRenderer.h"
#include "meshdraw/OcclusionMap.h"

namespace Vorngen {

namespace {

// The comparisons are strict, so a rectangle that merely touches the viewport's edge is not
// outside: right 0 against vp.left 0 gives false.
bool OutsideViewport(const CIntRect& vp, float left, float top, float right, float bottom) {
  return right < float(vp.left) || float(vp.right) < left || bottom < float(vp.top) ||
         float(vp.bottom) < top;
}

}  // namespace

// True when the mesh need not be drawn: the screen rectangle around its eight projected box
// corners misses the viewport, or the map finds it hidden. Without a map the viewport alone
// decides.
bool CMeshRenderer::IsBoundsOccluded(CCamera& camera, const C3DTransform& t,
                                     const CRenderMesh& mesh) {
  const COrientedBox& box = mesh.bounds;
  const C3DVector c = t.Apply(box.centre);
  C3DVector a[3];
  // The half axes are directions, so they are rotated but not translated; the centre carries the
  // position.
  for (int i = 0; i < 3; ++i) a[i] = t.rotation.Transform(box.axis[i] * box.extent[i]);
  float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX, maxW = -FLT_MAX;
  for (int corner = 0; corner < 8; ++corner) {
    // The bits of corner pick the signs: corner 5 (binary 101) is c + a[0] - a[1] + a[2].
    const C3DVector p = c + a[0] * ((corner & 1) ? 1.0f : -1.0f) +
                        a[1] * ((corner & 2) ? 1.0f : -1.0f) + a[2] * ((corner & 4) ? 1.0f : -1.0f);
    if (!(p.z > camera.Near())) return false;  // reaches the near plane: taken as visible
    const float w = 1.0f / p.z;
    const float px = w * p.x, py = w * p.y;
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
    // The largest 1/z belongs to the nearest corner, so the whole box is tested as if it lay that
    // close and is not hidden too early.
    maxW = std::max(maxW, w);
  }
  const float left = camera.ScaleX() * minX + camera.CenterX();
  const float right = camera.ScaleX() * maxX + camera.CenterX();
  const float top = camera.ScaleY() * minY + camera.CenterY();
  const float bottom = camera.ScaleY() * maxY + camera.CenterY();
  if (OutsideViewport(camera.Viewport(), left, top, right, bottom)) return true;
  return m_OcclusionMap && m_OcclusionMap->TestRect(left, top, right, bottom, maxW) == 0;
}

void CMeshRenderer::OccludeFaces(CCamera& camera, const CRenderMesh& mesh) {
  if (!m_OcclusionMap) return;
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    uint8_t& flag = m_FaceFlags[f];
    // A corner beyond a depth plane gives no dependable screen rectangle, so such faces stay for
    // the clipper; culled ones need no second test.
    if (flag & (kClipNear | kClipFar | kFaceCulled)) continue;
    const uint16_t* corners = &mesh.faceIndices[3 * f];
    float left = FLT_MAX, right = -FLT_MAX, top = FLT_MAX, bottom = -FLT_MAX, depth = -FLT_MAX;
    for (int k = 0; k < 3; ++k) {
      const CScreenVertex& s = m_ScreenVertices[corners[k]];
      left = std::min(left, s.x);
      right = std::max(right, s.x);
      top = std::min(top, s.y);
      bottom = std::max(bottom, s.y);
      depth = std::max(depth, s.rhw);
    }
    // When m_CodeOr is 0 no vertex lies outside a clip plane, and the viewport test is spared.
    if (m_CodeOr && OutsideViewport(camera.Viewport(), left, top, right, bottom)) {
      flag = kFaceCulled;
      continue;
    }
    if (m_OcclusionMap->TestRect(left, top, right, bottom, depth) == 0) flag = kFaceCulled;
  }
}

}  // namespace Vorngen
