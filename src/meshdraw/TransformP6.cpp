// P6 path of the mesh pipeline: one vertex at a time on a transform cached per mesh, each
// formula evaluated in double precision (standing in for the x87 registers) and rounded only
// where it is stored; clip codes and back-face tests decided on the unrounded values, with the
// path's comparison strictness. Divisions are exact. Also the camera-space face passes, frame
// lists, the per-face occlusion pass and the camera-space normal rebuild.
#include <cstring>
#include <optional>

#include "meshdraw/FpuControl.h"
#include "meshdraw/MeshKernels.h"
#include "meshdraw/OcclusionMap.h"
#include "render3d/FastSqrt.h"

namespace Vorngen {

// Carries a mesh through culling, clip coding, face classification and projection, with decisions
// made in double precision. CullAndTransformP6 rejects by box and occlusion map first, then either
// clip-codes the vertices for later passes or, with the box wholly inside, classifies faces and
// projects straight away. View vertices feed ProjectPerspectiveP6, whose screen vertices in turn
// feed the per-face occlusion pass. The stages reuse this cached transform for as long as
// KernelStateWord marks it valid.
KernelTransform TransformCacheP6;

namespace {

float ExactRecip(float x) { return 1.0f / x; }

// Reuses the cache without comparing camera or frame, so a change to either needs
// ResetKernelStateP6 or a direct rebuild first.
void BuildP6(CCamera& camera, CFrame& frame) {
  if (!(KernelStateWord & kKernelTransformCached))
    BuildKernelTransform(camera.Frame(), frame, ExactRecip, TransformCacheP6);
}

// The casts make each product and the running sum double, so callers can compare the value before
// it is rounded to float.
double Row(const KernelTransform& t, int r, const C3DVector& p) {
  return double(t.m[r][0]) * p.x + double(t.m[r][1]) * p.y + double(t.m[r][2]) * p.z + t.t[r];
}

}  // namespace

void ResetKernelStateP6() { KernelStateWord = 0; }

void CMeshRenderer::CullAndTransformP6(CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                                       DrawFlags& flags) {
  // When the box test is skipped, this starting value is what the checks below read.
  m_CodeOr = kRejectCode;
  // Camera-space meshes skip the box and occlusion tests.
  const bool objectSpace = !(flags & kDrawCameraSpace);
  if ((flags & (kDrawTransform | kDrawBoxTest)) && objectSpace) {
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
  // The test reads the box stored in the cache, so it runs only while that box is marked valid.
  if (m_OcclusionMap && (flags & kDrawOcclusion) && objectSpace &&
      (KernelStateWord & kKernelBoxCached)) {
    StartTimer(kTimerOcclusion);
    const bool hidden = IsBoundsOccludedP6(camera, mesh);
    StopTimer(kTimerOcclusion);
    if (hidden) {
      m_CodeAnd = kRejectCode;
      return;
    }
  }
  // Both early returns lie above this point, so each start of the transform timer meets its stop.
  StartTimer(kTimerTransform);
  if (m_CodeOr) {
    const uint32_t codes = TransformClipVerticesP6(camera, frame, mesh, 0, mesh.vertexCount);
    m_CodeAnd = codes & 0xFF;
    m_CodeOr = codes >> 8;
  } else {
    m_CodeAnd = 0;
    std::memset(m_VertexCodes.data(), 0, mesh.vertexCount);
    // Must run after the codes are cleared and before projection, which skips vertices not marked
    // as used.
    ClassifyFacesUnclippedP6(camera, frame, mesh);
    // Tells the caller through its own flags that the face and projection passes have been done
    // here.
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
  // Limits the range to the mesh. With nothing in range the result is 0x00FF.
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
    // A vertex exactly on a plane counts as inside on all six sides: z equal to the far distance
    // gets no code. The tests use the unrounded values, so a vertex barely outside keeps its code
    // even if the stored float lands on the plane.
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
  // The shared codes go in the low byte and the combined ones above it: 0x04 and 0x0C give 0x0C04.
  return codeAnd | (codeOr << 8);
}

void CMeshRenderer::TransformProjectVerticesP6(CCamera& camera, CFrame& frame,
                                               const CRenderMesh& mesh) {
  BuildP6(camera, frame);
  KernelTransform& t = TransformCacheP6;
  // Folds the projection scale into the cached rows in place, which leaves one division and an
  // offset per vertex.
  ScaleKernelRows(t, camera);
  const double cx = camera.CenterX(), cy = camera.CenterY();
  const double a = camera.DepthA(), b = camera.DepthB();
  for (size_t i = 0; i < mesh.vertexCount; ++i) {
    if (!(m_VertexCodes[i] & kVertexUsed)) continue;
    const C3DVector& p = mesh.vertices[i];
    const double z = Row(t, 2, p);
    // A zero depth gives w = 0 instead of infinity, which puts the vertex at the screen centre.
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
  // The extremes start at the largest float of the opposite sign, so the first corner replaces
  // them.
  double minX = 3.4028235e38, minY = 3.4028235e38;
  double maxX = -3.4028235e38, maxY = -3.4028235e38, maxW = -3.4028235e38;
  for (int corner = 0; corner < 8; ++corner) {
    double p[3];
    for (int r = 0; r < 3; ++r) {
      const float* row = t.box[r];
      // Each row holds a centre and three half extents, and the bits of the corner number choose
      // their signs: corner 5, binary 101, adds the first and third and subtracts the second.
      p[r] = double(row[0]) + ((corner & 1) ? row[1] : -row[1]) +
             ((corner & 2) ? row[2] : -row[2]) + ((corner & 4) ? row[3] : -row[3]);
    }
    // A corner in front of the near plane has no usable projection, so the box is treated as not
    // occluded.
    if (p[2] < camera.Near()) return false;  // a corner on the near plane goes on
    const double w = 1.0 / p[2];
    minX = std::min(minX, p[0] * w);
    maxX = std::max(maxX, p[0] * w);
    minY = std::min(minY, p[1] * w);
    maxY = std::max(maxY, p[1] * w);
    // The largest 1/z belongs to the nearest corner: depths 4 and 10 give 0.25. The whole
    // rectangle is tested at that depth, so the box is not called hidden because of its farther
    // parts.
    maxW = std::max(maxW, w);
  }
  // Scale and centre are applied once to the four extremes, not to all eight corners.
  const float left = float(camera.ScaleX() * minX + camera.CenterX());
  const float right = float(camera.ScaleX() * maxX + camera.CenterX());
  const float top = float(camera.ScaleY() * minY + camera.CenterY());
  const float bottom = float(camera.ScaleY() * maxY + camera.CenterY());
  const CIntRect& vp = camera.Viewport();
  // Off the viewport the answer is false, not occluded; a rectangle that just touches an edge
  // still goes to the map.
  if (float(vp.left) > right || float(vp.right) < left || float(vp.top) > bottom ||
      float(vp.bottom) < top)
    return false;
  return m_OcclusionMap &&
         m_OcclusionMap->IsRectVisibleP6(left, top, right, bottom, float(maxW)) == 0;
}

template <bool Clipped>
void CMeshRenderer::ClassifyFacePlanesP6(CCamera& camera, CFrame& frame, const CRenderMesh& mesh) {
  // The eye is brought into object space and kept in the renderer, so faces can be judged from
  // their stored planes alone.
  m_EyeObject = KernelEye(camera, frame);
  const C3DVector e = m_EyeObject;
  // Stops at the face count as well as at the terminator record.
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    const C3DPlane& p = mesh.facePlanes[f];
    const double dot =
        double(p.normal.x) * e.x + double(p.normal.y) * e.y + double(p.normal.z) * e.z;
    // The eye is behind a face when its dot product is below d: with d = 2, a value of 1 is
    // behind, while 2 itself is not.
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
    // Skips unused vertices and those in front of the near plane, whose screen slots keep their
    // old contents.
    if ((m_VertexCodes[i] & (kVertexUsed | kClipNear)) != kVertexUsed) continue;
    const C3DVector4& v = m_ViewVertices[i];
    const double w = v.z == 0.0f ? 0.0 : 1.0 / v.z;
    CScreenVertex& s = m_ScreenVertices[i];
    // These view vertices come from unscaled rows, so the projection scale is applied here.
    s.x = float((v.x * sx) * w + cx);
    s.y = float((v.y * sy) * w + cy);
    s.z = float(a - b * w);
    s.rhw = float(w);
  }
}

namespace {

// Face normal (b - a) x (c - a) and n . a unrounded; a face with n . a = 0 is front-facing.
bool BackFacingP6(const C3DVector4& a, const C3DVector4& b, const C3DVector4& c, C3DVector4& n) {
  const double e1x = double(b.x) - a.x, e1y = double(b.y) - a.y, e1z = double(b.z) - a.z;
  const double e2x = double(c.x) - a.x, e2y = double(c.y) - a.y, e2z = double(c.z) - a.z;
  const double nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
  n.x = float(nx);
  n.y = float(ny);
  n.z = float(nz);
  // Decides on the double values, not on the rounded normal just stored. A face collapsed to a
  // point or a line has a zero normal and so passes as front-facing.
  return nx * a.x + ny * a.y + nz * a.z > 0.0;
}

// A zero-length normal gets the factor 0 and stays zero instead of becoming infinite; a value that
// is not a number also gives 0.
float InvSqrtP6(float x) { return x > 0.0f ? FastInvSqrt(x) : 0.0f; }

}  // namespace

void ClassifyFacesViewP6(CMeshRenderer& r, CCamera&, const CRenderMesh& mesh) {
  ClassifyViewFaces<true, false>(r, mesh, BackFacingP6);
}
void ClassifyFacesViewUnclippedP6(CMeshRenderer& r, CCamera&, const CRenderMesh& mesh) {
  ClassifyViewFaces<false, false>(r, mesh, BackFacingP6);
}

void TransformFrameListP6(CMeshRenderer& r, CCamera& camera, const std::vector<CFrame*>& frames,
                          const CRenderMesh& mesh) {
  // The transform is a member function here, so a lambda adapts it to the walk, which passes the
  // renderer as an argument.
  WalkFrameList(r, camera, frames, mesh,
                [](CMeshRenderer& r, CCamera& c, CFrame& f, const CRenderMesh& m, size_t first,
                   size_t count) { return r.TransformClipVerticesP6(c, f, m, first, count); });
}

// Needs face flags and screen vertices already in place, as it reads both. Hidden faces are marked
// culled; the others keep their flags.
void OccludeFacesP6(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh) {
  COcclusionMap* map = r.m_OcclusionMap;
  if (!map) return;
  // Only the variant with the viewport test loads the control word.
  const bool viewport = r.m_CodeOr != 0;
  // The optional lives until the function returns, so the control word covers the whole loop, not
  // just this branch.
  std::optional<ScopedX87Control> control;
  if (viewport) control.emplace(kKernelX87Control);
  const CIntRect& vp = camera.Viewport();
  const float left = float(vp.left), right = float(vp.right);
  const float top = float(vp.top), bottom = float(vp.bottom);
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    uint8_t& flag = r.m_FaceFlags[f];
    // Projection skips vertices in front of the near plane, so a rectangle built from them would
    // use old screen positions.
    if (flag & (kClipNear | kFaceCulled)) continue;  // far-clipped faces are tested
    const FaceRect rect = ProjectedFaceRect(r, &mesh.faceIndices[3 * f]);
    if (viewport &&
        (top > rect.bottom || bottom < rect.top || left > rect.right || right < rect.left)) {
      // Assigned, not combined, so the face's clip bits are dropped along with it.
      flag = kFaceCulled;
      continue;
    }
    if (map->IsRectVisibleP6(rect.left, rect.top, rect.right, rect.bottom, rect.w) == 0)
      flag = kFaceCulled;
  }
}

void RebuildVertexNormalsP6(CMeshRenderer& r, const CRenderMesh& mesh) {
  // The shared accumulation is given this path's inverse square root, with its guard for zero
  // length.
  AccumulateKernelNormals(r, mesh, InvSqrtP6);
}

}  // namespace Vorngen
