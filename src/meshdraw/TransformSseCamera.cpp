// Camera-space SSE set of the mesh pipeline: vertices one at a time from the ordinary positions
// into 16-byte camera-space vertices with codes, face normals from those vertices, projection
// of vertex pairs, the per-face occlusion pass and the camera-space normal rebuild. Written in
// C++ under the SSE control word 0x7F80 (rounding toward zero) with the 12-bit estimates of
// MeshKernels.h.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "meshdraw/MeshKernels.h"
#include "meshdraw/OcclusionMap.h"

namespace Vorngen {

namespace {

// s = (P0.z n.z + P0.x n.x) + P0.y n.y; front-facing when its sign bit is set (-0 included).
bool BackFacingSSE(const C3DVector4& a, const C3DVector4& b, const C3DVector4& c, C3DVector4& n) {
  const float e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
  const float e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
  n.x = e1y * e2z - e1z * e2y;
  n.y = e1z * e2x - e1x * e2z;
  n.z = e1x * e2y - e1y * e2x;
  return !std::signbit((a.z * n.z + a.x * n.x) + a.y * n.y);
}

}  // namespace

void CullAndTransformViewSSE(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                             const CRenderMesh& mesh, DrawFlags& flags) {
  // Camera-space meshes (the ones BeginMesh sends here) skip the box and occlusion tests: every
  // vertex is coded. Both sets share the transform cache and the box rows.
  constexpr DrawFlags kBoundsTests = kDrawTransform | kDrawBoxTest | kDrawOcclusion;
  if (CullBoundsSSE(r, camera, frame, mesh,
                    (flags & kDrawCameraSpace) ? flags & ~kBoundsTests : flags))
    return;
  r.StartTimer(kTimerTransform);
  if (r.m_CodeOr) {
    const uint32_t codes = TransformClipVerticesSSE(r, camera, frame, mesh, 0, mesh.vertexCount);
    r.m_CodeAnd = codes & 0xFF;
    r.m_CodeOr = codes >> 8;
  } else {
    r.m_CodeAnd = 0;
    std::fill_n(r.m_VertexCodes.begin(), mesh.vertexCount, uint8_t(0));
    TransformVerticesSSE(r, camera, frame, mesh);
  }
  r.StopTimer(kTimerTransform);
}

namespace {

// One vertex through the rotated-diagonal columns, in their order of sums.
C3DVector4 TransformSSE(const KernelTransform& t, const C3DVector& p) {
  C3DVector4 out;
  out.x = ((t.m[0][0] * p.x + t.m[0][1] * p.y) + t.m[0][2] * p.z) + t.t[0];
  out.y = ((t.m[1][1] * p.y + t.m[1][2] * p.z) + t.m[1][0] * p.x) + t.t[1];
  out.z = ((t.m[2][2] * p.z + t.m[2][0] * p.x) + t.m[2][1] * p.y) + t.t[2];
  return out;
}

}  // namespace

void TransformVerticesSSE(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                          const CRenderMesh& mesh) {
  if (!(KernelStateWord & kKernelTransformCached))
    BuildKernelTransform(camera.Frame(), frame, SseRecip, SseTransformCache);
  for (size_t i = 0; i < mesh.vertexCount; ++i) {
    const C3DVector4 v = TransformSSE(SseTransformCache, mesh.vertices[i]);
    C3DVector4& out = r.m_ViewVertices[i];
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
  }
}

uint32_t TransformClipVerticesSSE(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                                  const CRenderMesh& mesh, size_t first, size_t count) {
  if (!(KernelStateWord & kKernelTransformCached))
    BuildKernelTransform(camera.Frame(), frame, SseRecip, SseTransformCache);
  const KernelTransform& t = SseTransformCache;
  const KernelCamera k(camera);
  uint32_t codeAnd = 0xFF, codeOr = 0;
  const size_t end = std::min<size_t>(first + count, mesh.vertexCount);
  for (size_t i = first; i < end; ++i) {
    const C3DVector4 v = TransformSSE(t, mesh.vertices[i]);
    const float x = v.x, y = v.y, z = v.z;
    C3DVector4& out = r.m_ViewVertices[i];
    out.x = x;
    out.y = y;
    out.z = z;
    // Less-than tests; far, right and bottom inverted, so a vertex on them (or not a number)
    // is outside.
    uint8_t code = 0;
    if (z < k.nearZ) code |= kClipNear;
    if (!(z < k.farZ)) code |= kClipFar;
    if (x < k.left * z) code |= kClipLeft;
    if (y < k.top * z) code |= kClipTop;
    if (!(x < k.right * z)) code |= kClipRight;
    if (!(y < k.bottom * z)) code |= kClipBottom;
    r.m_VertexCodes[i] = code;
    codeAnd &= code;
    codeOr |= code;
  }
  return codeAnd | (codeOr << 8);
}

void TransformFrameListSSE(CMeshRenderer& r, CCamera& camera, const std::vector<CFrame*>& frames,
                           const CRenderMesh& mesh) {
  WalkFrameList(r, camera, frames, mesh, TransformClipVerticesSSE);
}

void ClassifyFacesViewSSE(CMeshRenderer& r, CCamera&, const CRenderMesh& mesh) {
  ClassifyViewFaces<true, false>(r, mesh, BackFacingSSE);
}
void ClassifyFacesViewUnclippedSSE(CMeshRenderer& r, CCamera&, const CRenderMesh& mesh) {
  ClassifyViewFaces<false, false>(r, mesh, BackFacingSSE);
}

void ProjectPerspectiveViewSSE(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh) {
  const KernelCamera k(camera);
  const size_t n = mesh.vertexCount;
  // Capacities are multiples of 2048: the slot after an odd last vertex exists.
  assert(r.m_VertexCapacity % 2 == 0 && n <= r.m_VertexCapacity);
  const uint8_t* codes = r.m_VertexCodes.data();
  auto drawn = [&](size_t i) { return i < n && (codes[i] & 0x90) == kVertexUsed; };
  for (size_t i = 0; i < n; i += 2) {
    if (!drawn(i) && !drawn(i + 1)) continue;
    for (size_t j = i; j < i + 2; ++j) {
      const C3DVector4& v = r.m_ViewVertices[j];
      const float w = SseRecip(v.z);
      CScreenVertex& s = r.m_ScreenVertices[j];
      s.x = (k.sx * v.x) * w + k.cx;
      s.y = (k.sy * v.y) * w + k.cy;
      s.z = k.a - k.b * w;
      s.rhw = w;
    }
  }
}

void OccludeFacesSSE(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh) {
  COcclusionMap* map = r.m_OcclusionMap;
  if (!map) return;
  const CIntRect& vp = camera.Viewport();
  const float left = float(vp.left), right = float(vp.right);
  const float top = float(vp.top), bottom = float(vp.bottom);
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    uint8_t& flag = r.m_FaceFlags[f];
    if (flag & (kClipNear | kClipFar | kFaceCulled)) continue;
    const FaceRect rect = ProjectedFaceRect(r, &mesh.faceIndices[3 * f]);
    // A face off the viewport is left as it is.
    if (r.m_CodeOr &&
        !(rect.left < right && rect.right >= left && rect.top < bottom && rect.bottom >= top))
      continue;
    if (map->IsRectVisibleSSE(rect.left, rect.top, rect.right, rect.bottom, rect.w) == 0)
      flag = kFaceCulled;
  }
}

void RebuildVertexNormalsSSE(CMeshRenderer& r, const CRenderMesh& mesh) {
  AccumulateKernelNormals(r, mesh, SseRsqrt);
}

}  // namespace Vorngen
