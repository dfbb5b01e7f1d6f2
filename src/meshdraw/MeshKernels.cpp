// Path choice, transform set-up and box test shared by the processor-specific mesh paths, and
// the per-mesh dispatch to them.
#include "meshdraw/MeshKernels.h"

#include <cmath>

#include "platform/CpuInfo.h"
#include "platform/DebugLog.h"
#include "render3d/3DMatrix.h"

namespace Vorngen {

namespace {

uint32_t FloatWord(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

}  // namespace

MeshPath SelectMeshPath() {
  if (CpuFeatureFlags & kCpuSse) return MeshPath::Sse;
  if (CpuFeatureFlags & kCpu3DNow) return MeshPath::K3D;
  if (CpuFeatureFlags & kCpuCmov) return MeshPath::P6;
  return MeshPath::Plain;
}

void BuildKernelTransform(CFrame& camera, CFrame& mesh, float (*recip)(float), KernelTransform& t) {
  camera.UpdateWorld();
  mesh.UpdateWorld();
  const float rc = recip(NonZeroScale(camera.WorldScale()));
  const CQuaternion& qc = camera.WorldRotation();
  const C3DVector d = RotateByInverseQuaternion(qc, mesh.WorldPosition() - camera.WorldPosition());
  t.q = qc.InverseTimes(mesh.WorldRotation());
  t.k = rc * mesh.WorldScale();
  C3DMatrix r;
  r.FromQuaternion(t.q);
  for (int i = 0; i < 3; ++i) {
    t.t[i] = d[i] * rc;
    for (int j = 0; j < 3; ++j) t.m[i][j] = r.At(i, j) * t.k;
  }
  KernelStateWord |= kKernelTransformCached;
}

void TransformKernelBox(KernelTransform& t, const CRenderMesh& mesh) {
  for (int r = 0; r < 3; ++r)
    for (int lane = 0; lane < 4; ++lane) {
      float v = (t.m[r][0] * mesh.boxRows[0][lane] + t.m[r][1] * mesh.boxRows[1][lane]) +
                t.m[r][2] * mesh.boxRows[2][lane];
      if (lane == 0) v += t.t[r];
      t.box[r][lane] = v;
    }
  KernelStateWord |= kKernelBoxCached;
}

uint32_t TestKernelBox(const CCamera& camera, const KernelTransform& t) {
  const float cz = t.box[2][0];
  const float r = std::fabs(t.box[2][1]) + std::fabs(t.box[2][2]) + std::fabs(t.box[2][3]);
  uint32_t code = 0;
  float e = camera.Near() - cz;
  if (e > r) return kClipOutside;
  if (-r < e) code |= kClipNear;
  e = cz - camera.Far();
  if (e > r) return kClipOutside;
  if (-r < e) code |= kClipFar;
  const C3DVector* planes[4] = {&camera.LeftPlane(), &camera.RightPlane(), &camera.TopPlane(),
                                &camera.BottomPlane()};
  const uint32_t bits[4] = {kClipLeft, kClipRight, kClipTop, kClipBottom};
  for (int i = 0; i < 4; ++i) {
    const int row = i < 2 ? 0 : 1;  // left and right act on x, top and bottom on y
    const float nu = i < 2 ? planes[i]->x : planes[i]->y, nz = planes[i]->z;
    float lanes[4];
    for (int lane = 0; lane < 4; ++lane) lanes[lane] = nu * t.box[row][lane] + nz * t.box[2][lane];
    const float rho = std::fabs(lanes[1]) + std::fabs(lanes[2]) + std::fabs(lanes[3]);
    if (lanes[0] > rho) return kClipOutside;
    if (std::fabs(lanes[0]) < rho) code |= bits[i];
  }
  return code;
}

bool KernelMeshUsable(const CRenderMesh& mesh, bool blocks) {
  const size_t n = mesh.vertexCount, f = mesh.faceCount;
  bool ok = mesh.vertices.size() >= n && mesh.faceIndices.size() >= 3 * f + 1 &&
            mesh.facePlanes.size() >= f + 1;
  ok = ok && mesh.faceIndices[3 * f] == 0xFFFF &&
       FloatWord(mesh.facePlanes[f].normal.x) == 0xFFFFFFFFu;
  if (ok && !mesh.cornerNormals.empty())
    ok = mesh.cornerNormals.size() >= 3 * f + 1 && mesh.cornerNormals[3 * f] == 0xFFFF;
  if (ok && blocks) {
    const size_t vb = 2 * ((n + 7) / 8), fb = (f + 3) / 4;
    ok = mesh.vertexBlocks.size() >= vb + 1 && mesh.faceBlocks.size() >= fb + 1 &&
         FloatWord(mesh.vertexBlocks[vb].v[0]) == 0xFFFFFFFFu &&
         FloatWord(mesh.faceBlocks[fb].v[0]) == 0xFFFFFFFFu;
  }
  if (!ok)
    LogMessage("Maillage %s : terminateurs ou blocs absents, étapes ordinaires\n",
               mesh.name.c_str());
  return ok;
}

}  // namespace Vorngen

namespace Vorngen {

bool CMeshRenderer::RunKernelStages(CCamera& camera, CFrame& frame, CRenderMesh& mesh,
                                    DrawFlags& flags) {
  MeshPath path = SelectMeshPath();
  // The processor paths cover the perspective kind with the one-frame transform.
  if (flags & (kDrawTwoFrames | kDrawProjectionMask)) path = MeshPath::Plain;
  const bool cameraSpace = flags & kDrawCameraSpace;
  if (path == MeshPath::Sse && !cameraSpace && !KernelMeshUsable(mesh, true))
    path = MeshPath::Plain;
  if (path == MeshPath::P6 && !cameraSpace && !KernelMeshUsable(mesh, false))
    path = MeshPath::Plain;
  m_KernelPath = uint32_t(path);
  // The stages of a processor path, in the order of the plain ones.
  auto run = [&](auto cull, auto facesUnclipped, auto faces, auto project) {
    (this->*cull)(camera, frame, mesh, flags);
    if (Rejected()) return true;
    ++m_VisibleMeshCount;
    if (m_CodeOr == 0) flags |= kDrawUnclipped;
    StartTimer(kTimerFaces);
    if (!(flags & kDrawSkipFaces))
      (this->*(flags & kDrawUnclipped ? facesUnclipped : faces))(camera, frame, mesh);
    StopTimer(kTimerFaces);
    StartTimer(kTimerProjection);
    if (!(flags & kDrawSkipProjection)) (this->*project)(camera, mesh);
    StopTimer(kTimerProjection);
    return true;
  };
  if (path == MeshPath::P6 && !cameraSpace) {
    ResetKernelStateP6();
    return run(&CMeshRenderer::CullAndTransformP6, &CMeshRenderer::ClassifyFacesUnclippedP6,
               &CMeshRenderer::ClassifyFacesP6, &CMeshRenderer::ProjectPerspectiveP6);
  }
  if (path != MeshPath::Sse || cameraSpace) {
    m_KernelPath = uint32_t(MeshPath::Plain);
    return false;
  }
  ScopedSseControl control(kKernelSseControl);
  ResetKernelStateSSE();
  return run(&CMeshRenderer::CullAndTransformSSE, &CMeshRenderer::ClassifyFacesUnclippedSSE,
             &CMeshRenderer::ClassifyFacesSSE, &CMeshRenderer::ProjectPerspectiveSSE);
}

bool CMeshRenderer::RunKernelFrameStages(CCamera&, const std::vector<CFrame*>&, CRenderMesh&,
                                         DrawFlags&) {
  m_KernelPath = uint32_t(MeshPath::Plain);
  return false;
}

void CMeshRenderer::RebuildVertexNormalsForPath(const CRenderMesh& mesh) {
  RebuildVertexNormals(mesh);
}

}  // namespace Vorngen
