// Camera-space SSE set of the mesh pipeline: vertices one at a time from the ordinary positions
// into 16-byte camera-space vertices with codes, face normals from those vertices, projection
// of vertex pairs, the per-face occlusion pass and the camera-space normal rebuild. The transform,
// the face pass and the projection in SSE intrinsics, the rest in C++, under the SSE control word
// 0x7F80 (rounding toward zero) with the 12-bit estimates of MeshKernels.h.
#include <xmmintrin.h>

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

// The transform as rotated diagonals: lane k of ((d0 p + d1 p') + d2 p'') + t, where p' and p''
// are the position turned by one and two lanes.
struct DiagonalTransform {
  __m128 d0, d1, d2, t;
  explicit DiagonalTransform(const KernelTransform& k)
      : d0(_mm_setr_ps(k.m[0][0], k.m[1][1], k.m[2][2], 0)),
        d1(_mm_setr_ps(k.m[0][1], k.m[1][2], k.m[2][0], 0)),
        d2(_mm_setr_ps(k.m[0][2], k.m[1][0], k.m[2][1], 0)),
        t(_mm_setr_ps(k.t[0], k.t[1], k.t[2], 0)) {}
  // x, y, z in the low three lanes.
  __m128 operator()(const C3DVector& p) const {
    const __m128 a = _mm_setr_ps(p.x, p.y, p.z, 0), b = _mm_setr_ps(p.y, p.z, p.x, 0);
    const __m128 c = _mm_setr_ps(p.z, p.x, p.y, 0);
    return _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(d0, a), _mm_mul_ps(d1, b)), _mm_mul_ps(d2, c)), t);
  }
};

// Writes x, y and z of a camera-space vertex, leaving its w.
inline void StoreXyz(C3DVector4& out, __m128 v) {
  _mm_storel_pi(reinterpret_cast<__m64*>(&out.x), v);
  _mm_store_ss(&out.z, _mm_movehl_ps(v, v));
}

}  // namespace

void TransformVerticesSSE(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                          const CRenderMesh& mesh) {
  if (!(KernelStateWord & kKernelTransformCached))
    BuildKernelTransform(camera.Frame(), frame, SseRecip, SseTransformCache);
  const DiagonalTransform transform(SseTransformCache);
  for (size_t i = 0; i < mesh.vertexCount; ++i)
    StoreXyz(r.m_ViewVertices[i], transform(mesh.vertices[i]));
}

uint32_t TransformClipVerticesSSE(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                                  const CRenderMesh& mesh, size_t first, size_t count) {
  if (!(KernelStateWord & kKernelTransformCached))
    BuildKernelTransform(camera.Frame(), frame, SseRecip, SseTransformCache);
  const KernelTransform& t = SseTransformCache;
  const KernelCamera k(camera);
  uint32_t codeAnd = 0xFF, codeOr = 0;
  const size_t end = std::min<size_t>(first + count, mesh.vertexCount);
  const DiagonalTransform transform(t);
  for (size_t i = first; i < end; ++i) {
    C3DVector4& out = r.m_ViewVertices[i];
    StoreXyz(out, transform(mesh.vertices[i]));
    const float x = out.x, y = out.y, z = out.z;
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

namespace {

// The camera-space face pass four faces a step where no terminator falls inside the four (the
// faces are then completed in order, as one at a time would), one face a step elsewhere.
template <bool Clipped>
void ClassifyViewFacesSSE(CMeshRenderer& r, const CRenderMesh& mesh) {
  const uint16_t* idx = mesh.faceIndices.data();
  const C3DVector4* view = r.m_ViewVertices.data();
  size_t f = 0;
  while (f < mesh.faceCount) {
    if (f + 4 <= mesh.faceCount && idx[3 * f + 3] != 0xFFFF && idx[3 * f + 6] != 0xFFFF &&
        idx[3 * f + 9] != 0xFFFF) {
      // Corner k of the four faces, as x, y and z rows.
      __m128 x[3], y[3], z[3];
      for (int k = 0; k < 3; ++k) {
        __m128 v0 = _mm_loadu_ps(&view[idx[3 * f + k]].x);
        __m128 v1 = _mm_loadu_ps(&view[idx[3 * f + 3 + k]].x);
        __m128 v2 = _mm_loadu_ps(&view[idx[3 * f + 6 + k]].x);
        __m128 v3 = _mm_loadu_ps(&view[idx[3 * f + 9 + k]].x);
        _MM_TRANSPOSE4_PS(v0, v1, v2, v3);
        x[k] = v0;
        y[k] = v1;
        z[k] = v2;
      }
      const __m128 e1x = _mm_sub_ps(x[1], x[0]), e1y = _mm_sub_ps(y[1], y[0]);
      const __m128 e1z = _mm_sub_ps(z[1], z[0]);
      const __m128 e2x = _mm_sub_ps(x[2], x[0]), e2y = _mm_sub_ps(y[2], y[0]);
      const __m128 e2z = _mm_sub_ps(z[2], z[0]);
      __m128 nx = _mm_sub_ps(_mm_mul_ps(e1y, e2z), _mm_mul_ps(e1z, e2y));
      __m128 ny = _mm_sub_ps(_mm_mul_ps(e1z, e2x), _mm_mul_ps(e1x, e2z));
      __m128 nz = _mm_sub_ps(_mm_mul_ps(e1x, e2y), _mm_mul_ps(e1y, e2x));
      const __m128 side =
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(z[0], nz), _mm_mul_ps(x[0], nx)), _mm_mul_ps(y[0], ny));
      const int front = _mm_movemask_ps(side);  // sign bits, -0 included
      __m128 nw = _mm_setzero_ps();
      _MM_TRANSPOSE4_PS(nx, ny, nz, nw);
      const __m128 normals[4] = {nx, ny, nz, nw};
      for (int j = 0; j < 4; ++j) {
        StoreXyz(r.m_FaceNormals[f + j], normals[j]);
        CompleteKernelFace<Clipped>(r.m_VertexCodes.data(), r.m_FaceFlags[f + j],
                                    !((front >> j) & 1), idx + 3 * (f + j));
      }
      f += 4;
      if (idx[3 * f] == 0xFFFF) break;
      continue;
    }
    const uint16_t* corners = idx + 3 * f;
    const bool back =
        BackFacingSSE(view[corners[0]], view[corners[1]], view[corners[2]], r.m_FaceNormals[f]);
    CompleteKernelFace<Clipped>(r.m_VertexCodes.data(), r.m_FaceFlags[f], back, corners);
    if (idx[3 * f + 3] == 0xFFFF) break;
    ++f;
  }
}

}  // namespace

void ClassifyFacesViewSSE(CMeshRenderer& r, CCamera&, const CRenderMesh& mesh) {
  ClassifyViewFacesSSE<true>(r, mesh);
}
void ClassifyFacesViewUnclippedSSE(CMeshRenderer& r, CCamera&, const CRenderMesh& mesh) {
  ClassifyViewFacesSSE<false>(r, mesh);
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
    // The pair's x, y, z and w rows, projected as four lanes of two vertices.
    __m128 x = _mm_loadu_ps(&r.m_ViewVertices[i].x), y = _mm_loadu_ps(&r.m_ViewVertices[i + 1].x);
    __m128 z = _mm_setzero_ps(), w = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(x, y, z, w);
    const __m128 rhw = SseRecipLanes(z);
    __m128 sx = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(k.sx), x), rhw), _mm_set1_ps(k.cx));
    __m128 sy = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(k.sy), y), rhw), _mm_set1_ps(k.cy));
    __m128 sz = _mm_sub_ps(_mm_set1_ps(k.a), _mm_mul_ps(_mm_set1_ps(k.b), rhw));
    __m128 sw = rhw;
    _MM_TRANSPOSE4_PS(sx, sy, sz, sw);
    _mm_storeu_ps(&r.m_ScreenVertices[i].x, sx);
    _mm_storeu_ps(&r.m_ScreenVertices[i + 1].x, sy);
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
