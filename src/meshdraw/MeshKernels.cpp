// Path choice, transform set-up and box test shared by the processor-specific mesh paths, and
// the per-mesh dispatch to them.
#include "meshdraw/MeshKernels.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/CpuInfo.h"
#include "platform/DebugLog.h"
#include "render3d/3DMatrix.h"
#include "render3d/FastSqrt.h"

namespace Vorngen {

namespace {

// The bits of a float as an integer. The terminator 0xFFFFFFFF is a NaN, which compares unequal
// even to itself, so it has to be checked this way.
uint32_t FloatWord(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

}  // namespace

// The first feature found wins, so a processor with both SSE and CMOV takes the SSE path.
MeshPath SelectMeshPath() {
  if (CpuFeatureFlags & kCpuSse) return MeshPath::Sse;
  if (CpuFeatureFlags & kCpu3DNow) return MeshPath::K3D;
  if (CpuFeatureFlags & kCpuCmov) return MeshPath::P6;
  return MeshPath::Plain;
}

// Builds the step from mesh space to camera space: rotation and scale in t.m, translation in t.t,
// both divided by the camera's scale. With camera scale 2 and mesh scale 3, k is 1.5 and an offset
// of 10 along a camera axis becomes 5. recip is the calling path's own reciprocal.
void BuildKernelTransform(CFrame& camera, CFrame& mesh, float (*recip)(float), KernelTransform& t) {
  // Both frames are brought up to date before their world position, rotation and scale are read.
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

// Folds the projection scales into the x and y rows, so that projecting a vertex leaves just the
// multiplication by 1/z and the centre offset. It changes t in place and must run once per
// transform. ProjectKernelBox applies the scales itself, so t.box has to be made from the unscaled
// rows.
void ScaleKernelRows(KernelTransform& t, const CCamera& camera) {
  const float sx = camera.ScaleX(), sy = camera.ScaleY();
  for (int j = 0; j < 3; ++j) {
    t.m[0][j] *= sx;
    t.m[1][j] *= sy;
  }
  t.t[0] *= sx;
  t.t[1] *= sy;
}

// Takes the mesh's box through the transform. In each row of t.box, lane 0 is the centre and lanes
// 1 to 3 are the half axes.
void TransformKernelBox(KernelTransform& t, const CRenderMesh& mesh) {
  for (int r = 0; r < 3; ++r)
    for (int lane = 0; lane < 4; ++lane) {
      float v = (t.m[r][0] * mesh.boxRows[0][lane] + t.m[r][1] * mesh.boxRows[1][lane]) +
                t.m[r][2] * mesh.boxRows[2][lane];
      // The centre alone is a point and takes the translation; the half axes are directions.
      if (lane == 0) v += t.t[r];
      t.box[r][lane] = v;
    }
  KernelStateWord |= kKernelBoxCached;
}

// Compares the box with the six planes: kClipOutside when it lies wholly beyond one, else the bits
// of the planes it straddles, 0 when it needs no clipping.
uint32_t TestKernelBox(const CCamera& camera, const KernelTransform& t) {
  const float cz = t.box[2][0];
  // The box's reach along z on either side of its centre. With near 1 and r 1, a centre at z 3
  // gives e = -2 and no bit, z 1.5 gives e = -0.5 and kClipNear, and z -1 gives e = 2, outside.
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
    // The side planes pass through the eye, so a dot product without an offset gives the distance,
    // positive on the outer side. Left and right use x and z, top and bottom y and z.
    const float nu = i < 2 ? planes[i]->x : planes[i]->y, nz = planes[i]->z;
    float lanes[4];
    for (int lane = 0; lane < 4; ++lane) lanes[lane] = nu * t.box[row][lane] + nz * t.box[2][lane];
    // Same test as for depth: lanes[0] is the centre's distance from the plane and rho the box's
    // reach towards it.
    const float rho = std::fabs(lanes[1]) + std::fabs(lanes[2]) + std::fabs(lanes[3]);
    if (lanes[0] > rho) return kClipOutside;
    if (std::fabs(lanes[0]) < rho) code |= bits[i];
  }
  return code;
}

// Screen rectangle and largest 1/z of the transformed box. False, with rect untouched, as soon as
// one corner is not beyond the near plane, since its projection would not bound the box.
bool ProjectKernelBox(const CCamera& camera, const KernelTransform& t, float (*recip)(float),
                      FaceRect& rect) {
  float minX = 3.4028235e38f, minY = 3.4028235e38f;
  float maxX = -3.4028235e38f, maxY = -3.4028235e38f, maxW = -3.4028235e38f;
  for (int corner = 0; corner < 8; ++corner) {
    float p[3];
    for (int r = 0; r < 3; ++r) {
      const float* row = t.box[r];
      // The bits of corner choose the sign of each half axis: corner 3 adds the first two and
      // subtracts the third.
      p[r] = ((row[0] + ((corner & 1) ? row[1] : -row[1])) + ((corner & 2) ? row[2] : -row[2])) +
             ((corner & 4) ? row[3] : -row[3]);
    }
    // Written so that a depth that is not a number also fails.
    if (!(camera.Near() < p[2])) return false;
    const float w = recip(p[2]);
    const float px = p[0] * w, py = p[1] * w;
    minX = px < minX ? px : minX;
    maxX = px > maxX ? px : maxX;
    minY = py < minY ? py : minY;
    maxY = py > maxY ? py : maxY;
    maxW = w > maxW ? w : maxW;
  }
  rect.left = camera.ScaleX() * minX + camera.CenterX();
  rect.right = camera.ScaleX() * maxX + camera.CenterX();
  rect.top = camera.ScaleY() * minY + camera.CenterY();
  rect.bottom = camera.ScaleY() * maxY + camera.CenterY();
  rect.w = maxW;
  return true;
}

// The camera's position in the mesh's own space, where faces can be tested against it without
// transforming their planes. Both frames are updated first because the result depends on both
// world transforms.
C3DVector KernelEye(CCamera& camera, CFrame& frame) {
  CFrame& cameraFrame = camera.Frame();
  frame.UpdateWorld();
  cameraFrame.UpdateWorld();
  return frame.WorldToLocal(cameraFrame.WorldPosition());
}

// Checks that the arrays end in the terminators at which the processor loops stop; without them a
// loop would run past the end. With blocks, the packed copies of vertices and face planes are
// checked too. A mesh that fails is logged and goes through the plain stages.
bool KernelMeshUsable(const CRenderMesh& mesh, bool blocks) {
  const size_t n = mesh.vertexCount, f = mesh.faceCount;
  bool ok = mesh.vertices.size() >= n && mesh.faceIndices.size() >= 3 * f + 1 &&
            mesh.facePlanes.size() >= f + 1;
  // The sizes were checked first: ok short-circuits, so the terminator slots are not read from
  // arrays that are too short.
  ok = ok && mesh.faceIndices[3 * f] == 0xFFFF &&
       FloatWord(mesh.facePlanes[f].normal.x) == 0xFFFFFFFFu;
  // Corner normals are optional: an empty array passes, a filled one needs its own terminator.
  if (ok && !mesh.cornerNormals.empty())
    ok = mesh.cornerNormals.size() >= 3 * f + 1 && mesh.cornerNormals[3 * f] == 0xFFFF;
  if (ok && blocks) {
    // Vertices take two blocks per started group of eight, faces one per started group of four.
    // Ten vertices give vb = 2 * (17 / 8) = 4 and ten faces fb = 13 / 4 = 3, and the terminator
    // sits in the block after those.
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

// Transforms a mesh whose vertices lie in consecutive runs, one run per frame, with lengths from
// nodeVertexCounts. run handles one stretch, and its clip codes are merged into m_CodeAnd and
// m_CodeOr for the whole mesh.
void WalkFrameList(CMeshRenderer& r, CCamera& camera, const std::vector<CFrame*>& frames,
                   const CRenderMesh& mesh, KernelRunFn run) {
  r.StartTimer(kTimerTransform);
  // Neutral starting values: all ones for the AND, 0 for the OR.
  r.m_CodeAnd = 0xFFFFFFFFu;
  r.m_CodeOr = 0;
  const AlignedArray<uint16_t>& counts = mesh.nodeVertexCounts;
  size_t total = 0;
  bool framesOk = frames.size() >= counts.size();
  for (size_t k = 0; k < counts.size(); ++k) {
    total += counts[k];
    // A frame without vertices may be null, as its run is skipped below.
    framesOk = framesOk && (counts[k] == 0 || frames[k]);
  }
  if (total != mesh.vertexCount || !framesOk) {
    LogMessage("Maillage %s refusé : %zu sommets par cadre pour %u sommets\n", mesh.name.c_str(),
               total, mesh.vertexCount);
    // Marks the mesh as rejected, so that RunKernelFrameStages stops before it uses vertices that
    // were not transformed.
    r.m_CodeAnd = kRejectCode;
    r.StopTimer(kTimerTransform);
    return;
  }
  size_t first = 0;
  for (size_t k = 0; k < counts.size() && first < mesh.vertexCount; ++k) {
    const size_t count = std::min<size_t>(counts[k], mesh.vertexCount - first);
    if (count == 0) continue;
    KernelStateWord = 0;  // each frame's run gets its own transform
    const uint32_t codes = run(r, camera, *frames[k], mesh, first, count);
    // run packs two bytes: the AND of its vertices' codes in the low one and the OR above it. A
    // result of 0x0301 means AND 0x01 and OR 0x03.
    r.m_CodeAnd &= codes & 0xFF;
    r.m_CodeOr |= codes >> 8;
    first += count;
  }
  r.StopTimer(kTimerTransform);
}

// Rebuilds vertex normals from the face normals in m_FaceNormals. Each contributing face is
// brought to unit length before it is added, so large and small faces weigh the same, and the sums
// are normalised at the end. rsqrt is the calling path's reciprocal square root.
void AccumulateKernelNormals(CMeshRenderer& r, const CRenderMesh& mesh, float (*rsqrt)(float)) {
  const size_t slots = std::min<size_t>(r.m_NormalSlotCount, r.m_VertexNormals.size());
  std::fill(r.m_VertexNormals.begin(), r.m_VertexNormals.begin() + slots, CNormalSlot{});
  const AlignedArray<uint16_t>& named = mesh.cornerNormals;
  // Without terminated corner normals the slots stay cleared.
  if (named.size() < size_t(3) * mesh.faceCount + 1) return;
  const uint8_t* codes = r.m_VertexCodes.data();
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    const uint16_t* v = &mesh.faceIndices[3 * f];
    // A culled face still counts when one of its corners is marked used, so a vertex on the
    // silhouette is shaded from all its neighbours and not just the drawn ones.
    const bool taken = !(r.m_FaceFlags[f] & kFaceCulled) ||
                       ((codes[v[0]] | codes[v[1]] | codes[v[2]]) & kVertexUsed);
    if (taken) {
      const C3DVector4& fn = r.m_FaceNormals[f];
      const float k = rsqrt(fn.x * fn.x + fn.y * fn.y + fn.z * fn.z);
      for (int c = 0; c < 3; ++c) {
        const uint16_t slot = named[3 * f + c];
        if (slot >= slots) continue;
        CNormalSlot& s = r.m_VertexNormals[slot];
        s.x += fn.x * k;
        s.y += fn.y * k;
        s.z += fn.z * k;
        // Tells the last loop that this slot holds a sum. Unmarked slots are still zero and must
        // not reach rsqrt.
        s.marker = 0xFFFFFFFFu;
      }
    }
    // Looks at the entry after this face's corners. For the last face that is index 3 * faceCount,
    // which the size test above has covered.
    if (named[3 * f + 3] == 0xFFFF) break;
  }
  for (size_t i = 0; i < slots; ++i) {
    CNormalSlot& s = r.m_VertexNormals[i];
    if (!s.marker) continue;
    const float k = rsqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    s.x *= k;
    s.y *= k;
    s.z *= k;
  }
}

// Screen bounds of one face and the rhw of its nearest corner. Starting from the first corner
// avoids sentinel extremes.
FaceRect ProjectedFaceRect(const CMeshRenderer& r, const uint16_t* corners) {
  const CScreenVertex& a = r.m_ScreenVertices[corners[0]];
  FaceRect rect{a.x, a.y, a.x, a.y, a.rhw};
  for (int k = 1; k < 3; ++k) {
    const CScreenVertex& s = r.m_ScreenVertices[corners[k]];
    rect.left = std::min(rect.left, s.x);
    rect.right = std::max(rect.right, s.x);
    rect.top = std::min(rect.top, s.y);
    rect.bottom = std::max(rect.bottom, s.y);
    rect.w = std::max(rect.w, s.rhw);
  }
  return rect;
}

namespace {

using CullFn = void (*)(CMeshRenderer&, CCamera&, CFrame&, const CRenderMesh&, DrawFlags&);
using FacesFn = void (*)(CMeshRenderer&, CCamera&, CFrame*, const CRenderMesh&, DrawFlags);
using ProjectFn = void (*)(CMeshRenderer&, CCamera&, const CRenderMesh&);
using FrameListFn = void (*)(CMeshRenderer&, CCamera&, const std::vector<CFrame*>&,
                             const CRenderMesh&);

// The stages of one processor path; the face pass picks its variant from the flags.
struct KernelStages {
  // Takes the flags by reference, so the bounds stage can change them for the stages after it.
  CullFn cull;
  // The frame is null for frame-list meshes, whose vertices are already in camera space.
  FacesFn faces;
  ProjectFn project;
  FrameListFn frameList;
  // Run before each mesh, so that nothing cached for the previous one is reused.
  void (*reset)();
};

using ViewFacesFn = void (*)(CMeshRenderer&, CCamera&, const CRenderMesh&);
// Both variants are template arguments and the flag picks one at run time; the unclipped one is
// for meshes with no vertex outside a clip plane.
template <ViewFacesFn Clipped, ViewFacesFn Unclipped>
void ViewFaces(CMeshRenderer& r, CCamera& c, const CRenderMesh& m, DrawFlags flags) {
  (flags & kDrawUnclipped ? Unclipped : Clipped)(r, c, m);
}

const KernelStages kP6Stages = {
    [](CMeshRenderer& r, CCamera& c, CFrame& f, const CRenderMesh& m, DrawFlags& fl) {
      r.CullAndTransformP6(c, f, m, fl);
    },
    [](CMeshRenderer& r, CCamera& c, CFrame* f, const CRenderMesh& m, DrawFlags fl) {
      // Without a frame, or with camera-space vertices, faces are classified from the transformed
      // vertices; otherwise the mesh's frame is handed on.
      if ((fl & kDrawCameraSpace) || !f)
        ViewFaces<ClassifyFacesViewP6, ClassifyFacesViewUnclippedP6>(r, c, m, fl);
      else if (fl & kDrawUnclipped)
        r.ClassifyFacesUnclippedP6(c, *f, m);
      else
        r.ClassifyFacesP6(c, *f, m);
    },
    [](CMeshRenderer& r, CCamera& c, const CRenderMesh& m) { r.ProjectPerspectiveP6(c, m); },
    TransformFrameListP6,
    ResetKernelStateP6,
};

const KernelStages k3DNowStages = {
    CullAndTransform3DNow,
    [](CMeshRenderer& r, CCamera& c, CFrame* f, const CRenderMesh& m, DrawFlags fl) {
      if ((fl & kDrawCameraSpace) || !f)
        ViewFaces<ClassifyFacesView3DNow, ClassifyFacesViewUnclipped3DNow>(r, c, m, fl);
      else if (fl & kDrawUnclipped)
        ClassifyFacesUnclipped3DNow(r, c, *f, m);
      else
        ClassifyFaces3DNow(r, c, *f, m);
    },
    ProjectPerspective3DNow,
    TransformFrameList3DNow,
    ResetKernelState3DNow,
};

// The first SSE set: position and face-plane blocks.
const KernelStages kSseStages = {
    [](CMeshRenderer& r, CCamera& c, CFrame& f, const CRenderMesh& m, DrawFlags& fl) {
      r.CullAndTransformSSE(c, f, m, fl);
    },
    [](CMeshRenderer& r, CCamera& c, CFrame* f, const CRenderMesh& m, DrawFlags fl) {
      // f is dereferenced unchecked: ChooseStages gives this set out only when viewVertices is
      // false, and RunKernelFrameStages, which passes a null frame, asks with true.
      if (fl & kDrawUnclipped)
        r.ClassifyFacesUnclippedSSE(c, *f, m);
      else
        r.ClassifyFacesSSE(c, *f, m);
    },
    [](CMeshRenderer& r, CCamera& c, const CRenderMesh& m) { r.ProjectPerspectiveSSE(c, m); },
    TransformFrameListSSE,
    ResetKernelStateSSE,
};

// The camera-space SSE set: ordinary vertices.
const KernelStages kSseViewStages = {
    CullAndTransformViewSSE,
    [](CMeshRenderer& r, CCamera& c, CFrame*, const CRenderMesh& m, DrawFlags fl) {
      ViewFaces<ClassifyFacesViewSSE, ClassifyFacesViewUnclippedSSE>(r, c, m, fl);
    },
    ProjectPerspectiveViewSSE,
    TransformFrameListSSE,
    ResetKernelStateSSE,
};

// The path of the current mesh, or null for the plain stages: the processor paths cover the
// perspective kind of meshes that have the terminators (and, for the first SSE set, the
// blocks) their loops stop at.
const KernelStages* ChooseStages(const CRenderMesh& mesh, DrawFlags flags, bool viewVertices,
                                 MeshPath& path) {
  path = SelectMeshPath();
  // A projection bit means something other than the perspective kind, which these paths do not
  // cover.
  if (flags & kDrawProjectionMask) path = MeshPath::Plain;
  if (path == MeshPath::Plain) return nullptr;
  const bool blocks = path == MeshPath::Sse && !viewVertices;
  if (!KernelMeshUsable(mesh, blocks)) {
    // path goes back to the caller and into m_KernelPath, so it must name the stages really used.
    path = MeshPath::Plain;
    return nullptr;
  }
  switch (path) {
    case MeshPath::P6:
      return &kP6Stages;
    case MeshPath::K3D:
      return &k3DNowStages;
    default:
      if (!viewVertices) return &kSseStages;
      path = MeshPath::SseView;
      return &kSseViewStages;
  }
}

}  // namespace

// Runs bounds, face and projection stages on the processor's path. False means that nothing was
// done and the plain stages must take the mesh; true means that it was handled, which includes
// being rejected.
bool CMeshRenderer::RunKernelStages(CCamera& camera, CFrame& frame, CRenderMesh& mesh,
                                    DrawFlags& flags) {
  const bool twoFrames = flags & kDrawTwoFrames;
  // Two-frame and camera-space meshes come out of the bounds stage as ordinary vertices.
  const bool viewVertices = twoFrames || (flags & kDrawCameraSpace);
  MeshPath path;
  const KernelStages* stages = ChooseStages(mesh, flags, viewVertices, path);
  m_KernelPath = uint32_t(path);
  if (!stages) return false;
  // Optional, so that just the SSE paths load the control word; the guard lasts until the function
  // returns, covering every stage.
  std::optional<ScopedSseControl> control;
  if (path == MeshPath::Sse || path == MeshPath::SseView) control.emplace(kKernelSseControl);
  stages->reset();
  if (twoFrames)
    TransformTwoFrames(camera, frame, mesh);
  else
    stages->cull(*this, camera, frame, mesh, flags);
  if (Rejected()) return true;
  ++m_VisibleMeshCount;
  // No vertex lies outside a plane, so the faces can take the unclipped variant. The caller sees
  // this flag too.
  if (m_CodeOr == 0) flags |= kDrawUnclipped;
  StartTimer(kTimerFaces);
  if (!(flags & kDrawSkipFaces)) stages->faces(*this, camera, &frame, mesh, flags);
  StopTimer(kTimerFaces);
  StartTimer(kTimerProjection);
  if (!(flags & kDrawSkipProjection)) stages->project(*this, camera, mesh);
  StopTimer(kTimerProjection);
  return true;
}

// The same sequence for a mesh spread over several frames, with the same meaning of the result. It
// asks for viewVertices because the frame-list stage leaves its vertices in camera space.
bool CMeshRenderer::RunKernelFrameStages(CCamera& camera, const std::vector<CFrame*>& frames,
                                         CRenderMesh& mesh, DrawFlags& flags) {
  MeshPath path;
  const KernelStages* stages = ChooseStages(mesh, flags, true, path);
  m_KernelPath = uint32_t(path);
  if (!stages) return false;
  std::optional<ScopedSseControl> control;
  if (path == MeshPath::Sse || path == MeshPath::SseView) control.emplace(kKernelSseControl);
  stages->reset();
  stages->frameList(*this, camera, frames, mesh);
  if (Rejected()) return true;
  if (m_CodeOr == 0) flags |= kDrawUnclipped;
  StartTimer(kTimerFaces);
  // kDrawCameraSpace is added for this call alone and does not reach the caller's flags.
  stages->faces(*this, camera, nullptr, mesh, flags | kDrawCameraSpace);
  StopTimer(kTimerFaces);
  StartTimer(kTimerProjection);
  stages->project(*this, camera, mesh);
  StopTimer(kTimerProjection);
  return true;
}

// Follows the path recorded by the last RunKernelStages or RunKernelFrameStages, so it must be
// called for that same mesh before another one is run.
void CMeshRenderer::RebuildVertexNormalsForPath(const CRenderMesh& mesh) {
  switch (MeshPath(m_KernelPath)) {
    case MeshPath::P6:
      RebuildVertexNormalsP6(*this, mesh);
      break;
    case MeshPath::K3D:
      RebuildVertexNormals3DNow(*this, mesh);
      break;
    case MeshPath::Sse:
    case MeshPath::SseView: {
      // The guard of the stage run ended with that function, so the control word is loaded again
      // here.
      ScopedSseControl control(kKernelSseControl);
      RebuildVertexNormalsSSE(*this, mesh);
      break;
    }
    default:
      RebuildVertexNormals(mesh);
      break;
  }
}

}  // namespace Vorngen
