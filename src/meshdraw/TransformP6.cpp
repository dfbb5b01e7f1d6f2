// P6 path of the mesh pipeline: one vertex at a time on a transform cached per mesh, each
// formula evaluated in double precision (standing in for the x87 registers) and rounded only
// where it is stored; clip codes and back-face tests decided on the unrounded values, with the
// path's comparison strictness. Divisions are exact.
#include <cstring>

#include "meshdraw/MeshKernels.h"
#include "meshdraw/OcclusionMap.h"

namespace Vorngen {

KernelTransform TransformCacheP6;

namespace {

float ExactRecip(float x) { return 1.0f / x; }

void BuildP6(CCamera& camera, CFrame& frame) {
  if (!(KernelStateWord & kKernelTransformCached))
    BuildKernelTransform(camera.Frame(), frame, ExactRecip, TransformCacheP6);
}

double Row(const KernelTransform& t, int r, const C3DVector& p) {
  return double(t.m[r][0]) * p.x + double(t.m[r][1]) * p.y + double(t.m[r][2]) * p.z + t.t[r];
}

}  // namespace

void ResetKernelStateP6() { KernelStateWord = 0; }

void CMeshRenderer::CullAndTransformP6(CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                                       DrawFlags& flags) {
  m_CodeOr = kRejectCode;
  if (flags & (kDrawTransform | kDrawBoxTest)) {
    StartTimer(kTimerBoxTest);
    BuildKernelTransform(camera.Frame(), frame, ExactRecip, TransformCacheP6);
    TransformKernelBox(TransformCacheP6, mesh);
    m_CodeOr = TestKernelBox(camera, TransformCacheP6);
    StopTimer(kTimerBoxTest);
  }
  if (m_CodeOr & kClipOutside) {
    m_CodeAnd = kRejectCode;
    return;
  }
  if (m_OcclusionMap && (flags & kDrawOcclusion) && (KernelStateWord & kKernelBoxCached)) {
    StartTimer(kTimerOcclusion);
    const bool hidden = IsBoundsOccludedP6(camera, mesh);
    StopTimer(kTimerOcclusion);
    if (hidden) {
      m_CodeAnd = kRejectCode;
      return;
    }
  }
  StartTimer(kTimerTransform);
  if (m_CodeOr) {
    const uint32_t codes = TransformClipVerticesP6(camera, frame, mesh, 0, mesh.vertexCount);
    m_CodeAnd = codes & 0xFF;
    m_CodeOr = codes >> 8;
  } else {
    m_CodeAnd = 0;
    std::memset(m_VertexCodes.data(), 0, mesh.vertexCount);
    ClassifyFacesUnclippedP6(camera, frame, mesh);
    flags |= kDrawSkipFaces | kDrawSkipProjection;
    TransformProjectVerticesP6(camera, frame, mesh);
  }
  StopTimer(kTimerTransform);
}

uint32_t CMeshRenderer::TransformClipVerticesP6(CCamera& camera, CFrame& frame,
                                                const CRenderMesh& mesh, size_t first,
                                                size_t count) {
  BuildP6(camera, frame);
  const KernelTransform& t = TransformCacheP6;
  const double left = camera.LeftSlope(), right = camera.RightSlope();
  const double top = camera.TopSlope(), bottom = camera.BottomSlope();
  const double nearZ = camera.Near(), farZ = camera.Far();
  uint32_t codeAnd = 0xFF, codeOr = 0;
  const size_t end = std::min<size_t>(first + count, mesh.vertexCount);
  for (size_t i = first; i < end; ++i) {
    const C3DVector& p = mesh.vertices[i];
    const double x = Row(t, 0, p), y = Row(t, 1, p), z = Row(t, 2, p);
    C3DVector4& out = m_ViewVertices[i];
    out.x = float(x);
    out.y = float(y);
    out.z = float(z);
    // Unordered comparisons count as less-than: a coordinate that is not a number gets 0x2C.
    uint8_t code = 0;
    if (z < nearZ) code |= kClipNear;
    if (!(z <= farZ)) code |= kClipFar;
    if (x < z * left) code |= kClipLeft;
    if (!(x <= z * right)) code |= kClipRight;
    if (y < z * top) code |= kClipTop;
    if (!(y <= z * bottom)) code |= kClipBottom;
    m_VertexCodes[i] = code;
    codeAnd &= code;
    codeOr |= code;
  }
  return codeAnd | (codeOr << 8);
}

void CMeshRenderer::TransformProjectVerticesP6(CCamera& camera, CFrame& frame,
                                               const CRenderMesh& mesh) {
  BuildP6(camera, frame);
  KernelTransform& t = TransformCacheP6;
  const float sx = camera.ScaleX(), sy = camera.ScaleY();
  for (int j = 0; j < 3; ++j) {
    t.m[0][j] *= sx;
    t.m[1][j] *= sy;
  }
  t.t[0] *= sx;
  t.t[1] *= sy;
  const double cx = camera.CenterX(), cy = camera.CenterY();
  const double a = camera.DepthA(), b = camera.DepthB();
  for (size_t i = 0; i < mesh.vertexCount; ++i) {
    if (!(m_VertexCodes[i] & kVertexUsed)) continue;
    const C3DVector& p = mesh.vertices[i];
    const double z = Row(t, 2, p);
    const double w = z == 0.0 ? 0.0 : 1.0 / z;
    CScreenVertex& s = m_ScreenVertices[i];
    s.x = float(Row(t, 0, p) * w + cx);
    s.y = float(Row(t, 1, p) * w + cy);
    s.z = float(a - b * w);
    s.rhw = float(w);
  }
}

bool CMeshRenderer::IsBoundsOccludedP6(CCamera& camera, const CRenderMesh&) {
  const KernelTransform& t = TransformCacheP6;
  double minX = 3.4028235e38, minY = 3.4028235e38;
  double maxX = -3.4028235e38, maxY = -3.4028235e38, maxW = -3.4028235e38;
  for (int corner = 0; corner < 8; ++corner) {
    double p[3];
    for (int r = 0; r < 3; ++r) {
      const float* row = t.box[r];
      p[r] = double(row[0]) + ((corner & 1) ? row[1] : -row[1]) +
             ((corner & 2) ? row[2] : -row[2]) + ((corner & 4) ? row[3] : -row[3]);
    }
    if (p[2] < camera.Near()) return false;  // a corner on the near plane goes on
    const double w = 1.0 / p[2];
    minX = std::min(minX, p[0] * w);
    maxX = std::max(maxX, p[0] * w);
    minY = std::min(minY, p[1] * w);
    maxY = std::max(maxY, p[1] * w);
    maxW = std::max(maxW, w);
  }
  const float left = float(camera.ScaleX() * minX + camera.CenterX());
  const float right = float(camera.ScaleX() * maxX + camera.CenterX());
  const float top = float(camera.ScaleY() * minY + camera.CenterY());
  const float bottom = float(camera.ScaleY() * maxY + camera.CenterY());
  const CIntRect& vp = camera.Viewport();
  if (float(vp.left) > right || float(vp.right) < left || float(vp.top) > bottom ||
      float(vp.bottom) < top)
    return false;
  return m_OcclusionMap &&
         m_OcclusionMap->IsRectVisibleP6(left, top, right, bottom, float(maxW)) == 0;
}

template <bool Clipped>
void CMeshRenderer::ClassifyFacePlanesP6(CCamera& camera, CFrame& frame, const CRenderMesh& mesh) {
  CFrame& cameraFrame = camera.Frame();
  frame.UpdateWorld();
  cameraFrame.UpdateWorld();
  m_EyeObject = frame.WorldToLocal(cameraFrame.WorldPosition());
  const C3DVector e = m_EyeObject;
  // Stops at the face count as well as at the terminator record.
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    const C3DPlane& p = mesh.facePlanes[f];
    const double dot =
        double(p.normal.x) * e.x + double(p.normal.y) * e.y + double(p.normal.z) * e.z;
    CompleteKernelFace<Clipped>(m_VertexCodes.data(), m_FaceFlags[f], dot < p.d,
                                &mesh.faceIndices[3 * f]);
  }
}

void CMeshRenderer::ClassifyFacesP6(CCamera& c, CFrame& f, const CRenderMesh& m) {
  ClassifyFacePlanesP6<true>(c, f, m);
}
void CMeshRenderer::ClassifyFacesUnclippedP6(CCamera& c, CFrame& f, const CRenderMesh& m) {
  ClassifyFacePlanesP6<false>(c, f, m);
}

void CMeshRenderer::ProjectPerspectiveP6(CCamera& camera, const CRenderMesh& mesh) {
  const double sx = camera.ScaleX(), sy = camera.ScaleY();
  const double cx = camera.CenterX(), cy = camera.CenterY();
  const double a = camera.DepthA(), b = camera.DepthB();
  for (size_t i = 0; i < mesh.vertexCount; ++i) {
    if ((m_VertexCodes[i] & (kVertexUsed | kClipNear)) != kVertexUsed) continue;
    const C3DVector4& v = m_ViewVertices[i];
    const double w = v.z == 0.0f ? 0.0 : 1.0 / v.z;
    CScreenVertex& s = m_ScreenVertices[i];
    s.x = float((v.x * sx) * w + cx);
    s.y = float((v.y * sy) * w + cy);
    s.z = float(a - b * w);
    s.rhw = float(w);
  }
}

}  // namespace Vorngen
