// 3DNow! path of the mesh pipeline in portable C++: the P6 path's stages on single-precision
// floats, every operation rounded to single precision in the pair arithmetic's order of sums,
// reciprocals and reciprocal square roots from the 14- and 15-bit estimates of MeshKernels.h,
// never refined. No transform timer in the bounds stage and no per-face occlusion pass.
#include <cmath>
#include <cstring>

#include "meshdraw/MeshKernels.h"
#include "meshdraw/OcclusionMap.h"

namespace Vorngen {

// Carries a mesh from object space to clip codes, face flags and screen vertices in single
// precision. CullAndTransform3DNow is the entry: it tests the bounding box, then the occlusion
// map, and then either computes clip codes per vertex, leaving faces and projection to later
// passes, or, for a box wholly inside the view, classifies and projects at once. The stages share
// this cached transform, and KernelStateWord says which parts of it are valid.
KernelTransform TransformCache3DNow;

// Clearing the word leaves the cached numbers in place but makes the next Build3DNow compute them
// afresh.
void ResetKernelState3DNow() { KernelStateWord = 0; }

namespace {

// While the cached bit is set, camera and frame are not looked at. After either changes, the word
// must be cleared or the transform rebuilt, or vertices go through the old matrix.
void Build3DNow(CCamera& camera, CFrame& frame) {
  if (!(KernelStateWord & kKernelTransformCached))
    BuildKernelTransform(camera.Frame(), frame, K3DRecip, TransformCache3DNow);
}

// (x', y') = fold of the first two columns, plus the third, plus (tx, ty);
// z' = (m22 z + tz) + (m20 x + m21 y).
void Apply3DNow(const KernelTransform& t, const C3DVector& p, float out[3]) {
  for (int r = 0; r < 2; ++r)
    out[r] = ((t.m[r][0] * p.x + t.m[r][1] * p.y) + t.m[r][2] * p.z) + t.t[r];
  // The grouping differs from the x and y rows on purpose of rounding: float addition is not
  // associative, so regrouping can change the last bits.
  out[2] = (t.m[2][2] * p.z + t.t[2]) + (t.m[2][0] * p.x + t.m[2][1] * p.y);
}

// A face with n . a = -0 is front-facing, one with +0 back-facing; the fourth float of the
// normal is a copy of nz.
bool BackFacing3DNow(const C3DVector4& a, const C3DVector4& b, const C3DVector4& c, C3DVector4& n) {
  const float e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
  const float e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
  n.x = e1y * e2z - e1z * e2y;
  n.y = e1z * e2x - e1x * e2z;
  n.z = e1x * e2y - e1y * e2x;
  n.w = n.z;
  // The camera sits at the origin, so corner a is also the view direction. With a = (0,0,5), b =
  // (0,1,5) and c = (1,0,5), n is (0,0,-1) and the sum is -5: front-facing.
  return !std::signbit((n.x * a.x + n.y * a.y) + n.z * a.z);
}

void TransformProjectVertices3DNow(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                                   const CRenderMesh& mesh) {
  Build3DNow(camera, frame);
  KernelTransform& t = TransformCache3DNow;
  // Works on the shared cache itself, not on a copy. With the scale folded into the rows, the loop
  // needs just one reciprocal and the centre offset.
  ScaleKernelRows(t, camera);
  const KernelCamera k(camera);
  for (size_t i = 0; i < mesh.vertexCount; ++i) {
    if (!(r.m_VertexCodes[i] & kVertexUsed)) continue;
    float p[3];
    Apply3DNow(t, mesh.vertices[i], p);
    // No near test is needed here: CullAndTransform3DNow takes this path only when the box test
    // reported no clip code.
    const float w = K3DRecip(p[2]);
    CScreenVertex& s = r.m_ScreenVertices[i];
    s.x = p[0] * w + k.cx;
    s.y = p[1] * w + k.cy;
    s.z = k.a - w * k.b;
    s.rhw = w;
  }
}

template <bool Clipped>
void ClassifyFacePlanes3DNow(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                             const CRenderMesh& mesh) {
  // Moving the eye into object space once lets faces be tested against their stored planes without
  // transforming any vertex.
  r.m_EyeObject = KernelEye(camera, frame);
  const C3DVector e = r.m_EyeObject;
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    const C3DPlane& p = mesh.facePlanes[f];
    // For a plane with normal (0,0,1) and d = 2, an eye at z = 5 gives 5 and sees the front; at z
    // = 1, d is greater and the eye is behind. An eye exactly on the plane does not count as
    // behind.
    const float dot = (p.normal.x * e.x + p.normal.y * e.y) + p.normal.z * e.z;
    CompleteKernelFace<Clipped>(r.m_VertexCodes.data(), r.m_FaceFlags[f], p.d > dot,
                                &mesh.faceIndices[3 * f]);
  }
}

}  // namespace

void CullAndTransform3DNow(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                           const CRenderMesh& mesh, DrawFlags& flags) {
  r.m_CodeOr = kRejectCode;
  const bool objectSpace = !(flags & kDrawCameraSpace);
  if ((flags & (kDrawTransform | kDrawBoxTest)) && objectSpace) {
    r.StartTimer(kTimerBoxTest);
    BuildKernelTransform(camera.Frame(), frame, K3DRecip, TransformCache3DNow);
    TransformKernelBox(TransformCache3DNow, mesh);
    r.m_CodeOr = TestKernelBox(camera, TransformCache3DNow);
    r.StopTimer(kTimerBoxTest);
  }
  // The rejection is passed on in m_CodeAnd, before any vertex work is done.
  if (r.m_CodeOr & kClipOutside) {
    r.m_CodeAnd = kRejectCode;
    return;
  }
  // The occlusion test projects the box held in the cache, so it needs the bit that marks that box
  // as valid.
  if (r.m_OcclusionMap && (flags & kDrawOcclusion) && objectSpace &&
      (KernelStateWord & kKernelBoxCached)) {
    r.StartTimer(kTimerOcclusion);
    const bool hidden = IsBoundsOccluded3DNow(r, camera);
    r.StopTimer(kTimerOcclusion);
    if (hidden) {
      r.m_CodeAnd = kRejectCode;
      return;
    }
  }
  if (r.m_CodeOr) {
    const uint32_t codes = TransformClipVertices3DNow(r, camera, frame, mesh, 0, mesh.vertexCount);
    r.m_CodeAnd = codes & 0xFF;
    r.m_CodeOr = codes >> 8;
  } else {
    r.m_CodeAnd = 0;
    // The order matters: codes are cleared, face classification marks the vertices in use, and
    // projection then handles just the marked ones.
    std::memset(r.m_VertexCodes.data(), 0, mesh.vertexCount);
    ClassifyFacesUnclipped3DNow(r, camera, frame, mesh);
    // The flags are the caller's own, so it learns that classification and projection are already
    // done.
    flags |= kDrawSkipFaces | kDrawSkipProjection;
    TransformProjectVertices3DNow(r, camera, frame, mesh);
  }
}

uint32_t TransformClipVertices3DNow(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                                    const CRenderMesh& mesh, size_t first, size_t count) {
  Build3DNow(camera, frame);
  const KernelTransform& t = TransformCache3DNow;
  const KernelCamera k(camera);
  uint32_t codeAnd = 0xFF, codeOr = 0;
  // The range is cut at the mesh's vertex count. An empty range returns 0x00FF, the starting
  // values of the two masks.
  const size_t end = std::min<size_t>(first + count, mesh.vertexCount);
  for (size_t i = first; i < end; ++i) {
    float p[3];
    Apply3DNow(t, mesh.vertices[i], p);
    C3DVector4& out = r.m_ViewVertices[i];
    out.x = p[0];
    out.y = p[1];
    out.z = p[2];
    // Strict greater-than on every lane; the far result inverted, so z' = far is outside.
    uint8_t code = 0;
    if (k.nearZ > p[2]) code |= kClipNear;
    if (!(k.farZ > p[2])) code |= kClipFar;
    // Comparing with slope times z avoids a division: with slope -1 and z = 10 the limit is -10,
    // so x = -12 is outside on the left.
    if (k.left * p[2] > p[0]) code |= kClipLeft;
    if (k.top * p[2] > p[1]) code |= kClipTop;
    if (p[0] > k.right * p[2]) code |= kClipRight;
    if (p[1] > k.bottom * p[2]) code |= kClipBottom;
    r.m_VertexCodes[i] = code;
    codeAnd &= code;
    codeOr |= code;
  }
  // Codes 0x01 and 0x05 combine to 0x0501: the low byte holds what all vertices share, the next
  // byte what at least one has.
  return codeAnd | (codeOr << 8);
}

bool IsBoundsOccluded3DNow(CMeshRenderer& r, CCamera& camera) {
  FaceRect rect;
  if (!ProjectKernelBox(camera, TransformCache3DNow, K3DRecip, rect)) return false;
  const CIntRect& vp = camera.Viewport();
  // False means not occluded, so a rectangle off the viewport is not reported as hidden; the map
  // is asked only about rectangles that touch the viewport.
  if (float(vp.left) > rect.right || float(vp.top) > rect.bottom || rect.left > float(vp.right) ||
      rect.top > float(vp.bottom))
    return false;
  return r.m_OcclusionMap && r.m_OcclusionMap->IsRectVisible3DNow(rect.left, rect.top, rect.right,
                                                                  rect.bottom, rect.w) == 0;
}

void ClassifyFaces3DNow(CMeshRenderer& r, CCamera& camera, CFrame& frame, const CRenderMesh& mesh) {
  ClassifyFacePlanes3DNow<true>(r, camera, frame, mesh);
}
void ClassifyFacesUnclipped3DNow(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                                 const CRenderMesh& mesh) {
  ClassifyFacePlanes3DNow<false>(r, camera, frame, mesh);
}
void ClassifyFacesView3DNow(CMeshRenderer& r, CCamera&, const CRenderMesh& mesh) {
  ClassifyViewFaces<true, true>(r, mesh, BackFacing3DNow);
}
void ClassifyFacesViewUnclipped3DNow(CMeshRenderer& r, CCamera&, const CRenderMesh& mesh) {
  ClassifyViewFaces<false, true>(r, mesh, BackFacing3DNow);
}

void ProjectPerspective3DNow(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh) {
  const KernelCamera k(camera);
  for (size_t i = 0; i < mesh.vertexCount; ++i) {
    // One comparison checks both bits: the vertex must be in use and not in front of the near
    // plane, where z may be zero or negative and the reciprocal useless.
    if ((r.m_VertexCodes[i] & (kVertexUsed | kClipNear)) != kVertexUsed) continue;
    const C3DVector4& v = r.m_ViewVertices[i];
    const float w = K3DRecip(v.z);
    CScreenVertex& s = r.m_ScreenVertices[i];
    // The view vertices are unscaled, unlike the rows in TransformProjectVertices3DNow, so the
    // scale is applied here.
    s.x = (v.x * k.sx) * w + k.cx;
    s.y = (v.y * k.sy) * w + k.cy;
    s.z = k.a - w * k.b;
    s.rhw = w;
  }
}

void TransformFrameList3DNow(CMeshRenderer& r, CCamera& camera, const std::vector<CFrame*>& frames,
                             const CRenderMesh& mesh) {
  // The shared walk is handed this path's own transform, which keeps its rounding and clip rules.
  WalkFrameList(r, camera, frames, mesh, TransformClipVertices3DNow);
}

void RebuildVertexNormals3DNow(CMeshRenderer& r, const CRenderMesh& mesh) {
  AccumulateKernelNormals(r, mesh, K3DRsqrt);
}

}  // namespace Vorngen
