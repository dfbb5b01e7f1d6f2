// Pieces shared by the processor-specific transform paths of the mesh renderer: path choice,
// the software stand-ins for the processors' reciprocal estimates, the scoped SSE control word,
// the cached object-to-camera transform and the box test.
#pragma once

#include <xmmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "meshdraw/MeshRenderer.h"

namespace Vorngen {

// Chosen per mesh from CpuFeatureFlags: SSE, then 3DNow!, then CMOV. SseView is the SSE
// processor's camera-space set, taken by meshes that come out of their bounds stage as ordinary
// vertices.
enum class MeshPath { Plain, P6, K3D, Sse, SseView };
MeshPath SelectMeshPath();

// Estimates of 1/x and 1/sqrt(x): the exact single-precision value with its mantissa cut to
// `bits` bits (truncation toward zero), so the relative error stays below 2^-bits and the
// result is the same on every processor. A zero (or, for the square root, a negative or zero)
// argument gives 0, like the plain path's table functions for a zero length, so no infinity
// reaches codes or colours.
inline float CutMantissa(float v, int bits) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  u &= ~((1u << (23 - bits)) - 1u);
  std::memcpy(&v, &u, 4);
  return v;
}
inline float EstimateRecip(float x, int bits) {
  return x == 0.0f ? 0.0f : CutMantissa(1.0f / x, bits);
}
inline float EstimateRsqrt(float x, int bits) {
  return x > 0.0f ? CutMantissa(1.0f / __builtin_sqrtf(x), bits) : 0.0f;
}
// SSE rcpss/rsqrtss stand-ins (12 bits, within 1.5 x 2^-12).
inline float SseRecip(float x) { return EstimateRecip(x, 12); }
inline float SseRsqrt(float x) { return EstimateRsqrt(x, 12); }
// SseRecip in four lanes.
inline __m128 SseRecipLanes(__m128 x) {
  const __m128 cut = _mm_set1_ps(std::bit_cast<float>(~((1u << (23 - 12)) - 1u)));
  const __m128 q = _mm_and_ps(_mm_div_ps(_mm_set1_ps(1.0f), x), cut);
  return _mm_andnot_ps(_mm_cmpeq_ps(x, _mm_setzero_ps()), q);
}
// 3DNow! PFRCP (14 bits) and PFRSQRT (15 bits) stand-ins.
inline float K3DRecip(float x) { return EstimateRecip(x, 14); }
inline float K3DRsqrt(float x) { return EstimateRsqrt(x, 15); }

// SSE control: exceptions masked, rounding toward zero, no flush-to-zero.
constexpr uint32_t kKernelSseControl = 0x7F80;

// Loads an SSE control word and gives the caller's back when it goes.
class ScopedSseControl {
 public:
  explicit ScopedSseControl(uint32_t word) : m_saved(_mm_getcsr()) { _mm_setcsr(word); }
  ~ScopedSseControl() { _mm_setcsr(m_saved); }
  ScopedSseControl(const ScopedSseControl&) = delete;
  ScopedSseControl& operator=(const ScopedSseControl&) = delete;

 private:
  uint32_t m_saved;
};

// KernelStateWord bits.
constexpr uint32_t kKernelTransformCached = 0x1;
constexpr uint32_t kKernelBoxCached = 0x2;

// Object-to-camera transform of the current mesh (p' = M p + t) and its camera-space box.
struct KernelTransform {
  float m[3][3] = {};
  float t[3] = {};
  float k = 1.0f;        // mesh scale over camera scale
  CQuaternion q;         // relative rotation
  float box[3][4] = {};  // x, y, z rows: centre, a1, a2, a3
};

// The camera's projection constants and frustum as the kernels read them.
struct KernelCamera {
  explicit KernelCamera(const CCamera& c)
      : sx(c.ScaleX()),
        sy(c.ScaleY()),
        cx(c.CenterX()),
        cy(c.CenterY()),
        a(c.DepthA()),
        b(c.DepthB()),
        left(c.LeftSlope()),
        right(c.RightSlope()),
        top(c.TopSlope()),
        bottom(c.BottomSlope()),
        nearZ(c.Near()),
        farZ(c.Far()) {}
  float sx, sy, cx, cy, a, b;
  float left, right, top, bottom, nearZ, farZ;
};

// Multiplies the first two rows of M and of t by sx and sy, in place: the fused transform and
// projection of a mesh inside every plane; the cache is no camera-space transform afterwards.
void ScaleKernelRows(KernelTransform& t, const CCamera& camera);

// Builds the transform from the frames (brought up to date first); recip gives 1 / camera
// scale. A zero or undefined camera scale counts as 1, as the plain box and sphere tests take it.
void BuildKernelTransform(CFrame& camera, CFrame& mesh, float (*recip)(float), KernelTransform& t);
// Transforms the mesh's box rows into the cache (translation on the centre lane only).
void TransformKernelBox(KernelTransform& t, const CRenderMesh& mesh);
// The box test of the processor paths: touching the near plane from outside gives 0x10,
// touching it from inside nothing, touching a side plane from outside nothing.
uint32_t TestKernelBox(const CCamera& camera, const KernelTransform& t);

extern KernelTransform SseTransformCache;
extern KernelTransform TransformCacheP6;
extern KernelTransform TransformCache3DNow;

// Per-mesh resets: clear KernelStateWord (the SSE control word is loaded by the caller's guard).
void ResetKernelStateSSE();
void ResetKernelStateP6();
void ResetKernelState3DNow();

// A screen rectangle and the largest reciprocal depth inside it.
struct FaceRect {
  float left, top, right, bottom, w;
};
// The rectangle of the eight corners of t's camera-space box projected with recip; false when
// a corner is not beyond the near plane.
bool ProjectKernelBox(const CCamera& camera, const KernelTransform& t, float (*recip)(float),
                      FaceRect& rect);
// m_EyeObject of the object-space face passes: the camera's position in the mesh frame, both
// frames brought up to date first.
C3DVector KernelEye(CCamera& camera, CFrame& frame);

// The box occlusion test of the SSE paths on the camera-space box of t; true = hidden.
bool ProjectedBoxOccludedSSE(CCamera& camera, const KernelTransform& t, COcclusionMap* map);

// Whether a mesh has the entries the terminator-driven loops stop at, and the blocks the SSE
// kernels read, all matching its counts; a mesh lacking them is drawn by the plain stages.
bool KernelMeshUsable(const CRenderMesh& mesh, bool blocks);

// The codes of a face being completed by a processor path: front faces with clipping get the
// OR of their codes after marking.
template <bool Clipped>
inline void CompleteKernelFace(uint8_t* codes, uint8_t& flag, bool back, const uint16_t* corners) {
  flag = kFaceCulled;
  if (back) return;
  uint8_t& a = codes[corners[0]];
  uint8_t& b = codes[corners[1]];
  uint8_t& c = codes[corners[2]];
  if (!Clipped) {
    flag = 0;
    a = b = c = kVertexUsed;
    return;
  }
  if ((a & b & c) & kRejectCode) return;
  a |= kVertexUsed;
  b |= kVertexUsed;
  c |= kVertexUsed;
  flag = a | b | c;
}

// The stages the processor paths add beside the renderer's members, on the renderer's arrays.
// Camera-space face passes: normals from the view vertices, back-face rule of the path.
void ClassifyFacesViewP6(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh);
void ClassifyFacesViewUnclippedP6(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh);
// Frame lists: each frame's run of vertices with its own transform; a mesh whose counts do not
// add up to its vertex count, or that lacks a frame, is rejected as by the plain stage.
void TransformFrameListP6(CMeshRenderer& r, CCamera& camera, const std::vector<CFrame*>& frames,
                          const CRenderMesh& mesh);
// Per-face occlusion of projected faces; the viewport test runs under the x87 word 0x0E7F.
void OccludeFacesP6(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh);
void RebuildVertexNormalsP6(CMeshRenderer& r, const CRenderMesh& mesh);

// 3DNow! path (Transform3DNow.cpp): single precision, 14-bit reciprocals, 15-bit reciprocal
// square roots.
void CullAndTransform3DNow(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                           const CRenderMesh& mesh, DrawFlags& flags);
uint32_t TransformClipVertices3DNow(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                                    const CRenderMesh& mesh, size_t first, size_t count);
bool IsBoundsOccluded3DNow(CMeshRenderer& r, CCamera& camera);
void ClassifyFaces3DNow(CMeshRenderer& r, CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
void ClassifyFacesUnclipped3DNow(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                                 const CRenderMesh& mesh);
void ClassifyFacesView3DNow(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh);
void ClassifyFacesViewUnclipped3DNow(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh);
void ProjectPerspective3DNow(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh);
void TransformFrameList3DNow(CMeshRenderer& r, CCamera& camera, const std::vector<CFrame*>& frames,
                             const CRenderMesh& mesh);
void RebuildVertexNormals3DNow(CMeshRenderer& r, const CRenderMesh& mesh);

// The bounds tests of both SSE sets (TransformSse.cpp), as the draw flags ask: the box codes
// into m_CodeOr (0x3F untested), then the box occlusion test on the cached camera-space box;
// true when the mesh is rejected (m_CodeAnd = 0x3F).
bool CullBoundsSSE(CMeshRenderer& r, CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                   DrawFlags flags);

// SSE camera-space set (TransformSseCamera.cpp): ordinary 16-byte vertices one at a time.
// Meshes without the camera-space bit get the box test (a mesh wholly outside a plane is
// rejected) and, with the occlusion bit and a map, the box occlusion test; a mesh inside every
// plane is then transformed without codes (all cleared).
void CullAndTransformViewSSE(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                             const CRenderMesh& mesh, DrawFlags& flags);
uint32_t TransformClipVerticesSSE(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                                  const CRenderMesh& mesh, size_t first, size_t count);
void TransformVerticesSSE(CMeshRenderer& r, CCamera& camera, CFrame& frame,
                          const CRenderMesh& mesh);
void TransformFrameListSSE(CMeshRenderer& r, CCamera& camera, const std::vector<CFrame*>& frames,
                           const CRenderMesh& mesh);
void ClassifyFacesViewSSE(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh);
void ClassifyFacesViewUnclippedSSE(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh);
// Vertex pairs holding a used vertex are projected whole (the slot after an odd last vertex
// included).
void ProjectPerspectiveViewSSE(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh);
void OccludeFacesSSE(CMeshRenderer& r, CCamera& camera, const CRenderMesh& mesh);
void RebuildVertexNormalsSSE(CMeshRenderer& r, const CRenderMesh& mesh);

// Shared loops of the paths.
// Transforms and codes a run of vertices with the transform of one frame: the AND of the codes
// in the low byte, their OR in the next.
using KernelRunFn = uint32_t (*)(CMeshRenderer&, CCamera&, CFrame&, const CRenderMesh&, size_t,
                                 size_t);
void WalkFrameList(CMeshRenderer& r, CCamera& camera, const std::vector<CFrame*>& frames,
                   const CRenderMesh& mesh, KernelRunFn run);

// Camera-space faces, stopping at the face count and at the 0xFFFF entry (tested before every
// face when TerminatorFirst, else after each). back(a, b, c, n) fills the face normal n and
// says whether the face is back-facing.
template <bool Clipped, bool TerminatorFirst, class BackFn>
void ClassifyViewFaces(CMeshRenderer& r, const CRenderMesh& mesh, BackFn back) {
  const uint16_t* idx = mesh.faceIndices.data();
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    if (TerminatorFirst && idx[3 * f] == 0xFFFF) break;
    const uint16_t* corners = idx + 3 * f;
    const bool isBack = back(r.m_ViewVertices[corners[0]], r.m_ViewVertices[corners[1]],
                             r.m_ViewVertices[corners[2]], r.m_FaceNormals[f]);
    CompleteKernelFace<Clipped>(r.m_VertexCodes.data(), r.m_FaceFlags[f], isBack, corners);
    if (!TerminatorFirst && idx[3 * f + 3] == 0xFFFF) break;
  }
}

// The camera-space normal rebuild of the paths: every face not culled, or culled with a used
// corner, adds its unit normal to all three of its slots (marked 0xFFFFFFFF); then each marked
// slot is normalised. rsqrt must give 0 for 0, so zero normals stay zero.
void AccumulateKernelNormals(CMeshRenderer& r, const CRenderMesh& mesh, float (*rsqrt)(float));

// Screen rectangle of a projected face: smallest and largest x and y, largest rhw.
FaceRect ProjectedFaceRect(const CMeshRenderer& r, const uint16_t* corners);

}  // namespace Vorngen
