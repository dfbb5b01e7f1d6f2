// SSE path of the mesh pipeline: eight vertices per step from the mesh's position blocks, clip
// codes through BitExpandTable, face planes four at a time, projection of whole blocks, then
// the blocks holding used vertices widened in place to the ordinary vertex layout. Four lanes a
// step in SSE intrinsics; run under the SSE control word 0x7F80 (rounding toward zero) with the
// 12-bit reciprocal estimate of MeshKernels.h (computed the same way in every lane).
#include <xmmintrin.h>

#include <cassert>
#include <cstring>

#include "meshdraw/MeshKernels.h"
#include "meshdraw/OcclusionMap.h"

namespace Vorngen {

// Takes a mesh from object space to screen space, with the bounding box tested first and its code
// choosing between two routes. A box that meets a clip plane has its vertices transformed and
// coded, leaving faces and projection to separate steps; a box clear of the planes is classified
// and projected in one go. The steps share SseTransformCache, which holds good only as far as the
// bits of KernelStateWord say. The face pass has to precede the widening, which picks its blocks
// by the used marks in the vertex codes.
KernelTransform SseTransformCache;

namespace {

// Bit `plane` of each of the eight code bytes from an eight-lane mask.
uint64_t ExpandMask(unsigned mask, int plane) {
  // The table row holds a 0 or 1 byte per mask bit, so a shift of up to five stays inside each
  // byte. Mask 0x05 with plane 2 gives 0x04 in bytes 0 and 2 and zero elsewhere.
  uint64_t bytes;
  std::memcpy(&bytes, BitExpandTable[mask & 0xFF], 8);
  return bytes << plane;
}

bool BlockMarked(const uint8_t* codes, size_t block) {
  uint32_t four;
  std::memcpy(&four, codes + 4 * block, 4);
  return four & 0x80808080u;
}

float* Floats(void* p) { return static_cast<float*>(p); }

// Row r of the transform over four lanes: ((m0 x + m1 y) + m2 z) + t.
inline __m128 RowLanes(const KernelTransform& t, int r, __m128 x, __m128 y, __m128 z) {
  const __m128 xy =
      _mm_add_ps(_mm_mul_ps(_mm_set1_ps(t.m[r][0]), x), _mm_mul_ps(_mm_set1_ps(t.m[r][1]), y));
  return _mm_add_ps(_mm_add_ps(xy, _mm_mul_ps(_mm_set1_ps(t.m[r][2]), z)), _mm_set1_ps(t.t[r]));
}

}  // namespace

void ResetKernelStateSSE() {
  KernelStateWord = 0;
  // The last entry of the table doubles as its built flag; ExpandMask needs the table before the
  // first vertex is coded.
  if (BitExpandTable[255][7] != 1) InitBitExpandTable();
}

uint32_t CMeshRenderer::TestBoxSSE(CCamera& camera, CFrame& frame, const CRenderMesh& mesh) {
  if (!(KernelStateWord & kKernelBoxCached)) {
    BuildKernelTransform(camera.Frame(), frame, SseRecip, SseTransformCache);
    TransformKernelBox(SseTransformCache, mesh);
  }
  return TestKernelBox(camera, SseTransformCache);
}

bool CullBoundsSSE(CMeshRenderer& r, CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                   DrawFlags flags) {
  // Without a box test this code stays and sends the caller down the route that codes every
  // vertex.
  r.m_CodeOr = kRejectCode;
  if (flags & (kDrawTransform | kDrawBoxTest)) {
    r.StartTimer(kTimerBoxTest);
    r.m_CodeOr = r.TestBoxSSE(camera, frame, mesh);
    r.StopTimer(kTimerBoxTest);
  }
  if (r.m_CodeOr & kClipOutside) {
    r.m_CodeAnd = kRejectCode;
    return true;
  }
  if (r.m_OcclusionMap && (flags & kDrawOcclusion)) {
    r.StartTimer(kTimerOcclusion);
    // Called only for its side effect: the occlusion test projects the cached box, which may not
    // be there when the box test was switched off.
    if (!(KernelStateWord & kKernelBoxCached)) r.TestBoxSSE(camera, frame, mesh);
    const bool hidden = r.IsBoundsOccludedSSE(camera, mesh);
    r.StopTimer(kTimerOcclusion);
    if (hidden) {
      r.m_CodeAnd = kRejectCode;
      return true;
    }
  }
  return false;
}

void CMeshRenderer::CullAndTransformSSE(CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                                        DrawFlags& flags) {
  if (CullBoundsSSE(*this, camera, frame, mesh, flags)) return;
  StartTimer(kTimerTransform);
  if (m_CodeOr) {
    TransformClipBlocksSSE(camera, frame, mesh);
  } else {
    flags |= kDrawSkipProjection;
    m_CodeAnd = 0;
    // Rounded up to whole steps because BlockMarked reads four codes at a time: 13 vertices clear
    // 16 bytes, so no stale used mark survives behind the last vertex.
    std::memset(m_VertexCodes.data(), 0, 8 * ((size_t(mesh.vertexCount) + 7) / 8));
    // Runs between the clearing and the widening, because it sets the used marks that
    // ScreenBlocksToVerticesSSE looks for.
    ClassifyFacesUnclippedSSE(camera, frame, mesh);
    flags |= kDrawSkipFaces;
    TransformProjectBlocksSSE(camera, frame, mesh);
    ScreenBlocksToVerticesSSE(mesh);
  }
  StopTimer(kTimerTransform);
}

void CMeshRenderer::TransformClipBlocksSSE(CCamera& camera, CFrame& frame,
                                           const CRenderMesh& mesh) {
  if (!(KernelStateWord & kKernelTransformCached))
    BuildKernelTransform(camera.Frame(), frame, SseRecip, SseTransformCache);
  const KernelTransform& t = SseTransformCache;
  const float left = camera.LeftSlope(), right = camera.RightSlope();
  const float top = camera.TopSlope(), bottom = camera.BottomSlope();
  const float nearZ = camera.Near(), farZ = camera.Far();
  // 13 vertices make 2 steps, thus 4 position blocks and 16 codes. The mesh must hold an even
  // number of blocks, and filler lanes count in codeAnd and codeOr too.
  const size_t steps = (size_t(mesh.vertexCount) + 7) / 8;
  // Eight code bytes and two view blocks per step.
  assert(m_VertexCapacity % 2048 == 0 && 8 * steps <= m_VertexCapacity);
  float* view = Floats(m_ViewVertices.data());
  uint8_t* codes = m_VertexCodes.data();
  uint32_t codeAnd = 0xFF, codeOr = 0;
  for (size_t s = 0; s < steps; ++s) {
    unsigned masks[6] = {};
    for (size_t half = 0; half < 2; ++half) {
      const size_t block = 2 * s + half;
      const float* p = mesh.vertexBlocks[block].v;
      float* out = view + 12 * block;
      const __m128 x = _mm_loadu_ps(p), y = _mm_loadu_ps(p + 4), z = _mm_loadu_ps(p + 8);
      const __m128 o0 = RowLanes(t, 0, x, y, z), o1 = RowLanes(t, 1, x, y, z);
      const __m128 o2 = RowLanes(t, 2, x, y, z);
      _mm_storeu_ps(out, o0);
      _mm_storeu_ps(out + 4, o1);
      _mm_storeu_ps(out + 8, o2);
      const int shift = 4 * int(half);
      // The not-less-or-equal form puts a not-a-number outside, while a vertex exactly on the
      // plane is inside. With near at 1, a z of 0.5 sets the bit and a z of 1 does not.
      masks[4] |= unsigned(_mm_movemask_ps(_mm_cmpnle_ps(_mm_set1_ps(nearZ), o2))) << shift;
      masks[5] |= unsigned(_mm_movemask_ps(_mm_cmplt_ps(_mm_set1_ps(farZ), o2))) << shift;
      masks[0] |= unsigned(_mm_movemask_ps(_mm_cmpnle_ps(_mm_mul_ps(_mm_set1_ps(left), o2), o0)))
                  << shift;
      masks[1] |= unsigned(_mm_movemask_ps(_mm_cmpnle_ps(_mm_mul_ps(_mm_set1_ps(top), o2), o1)))
                  << shift;
      // Right, bottom and far use plain less-than, where a not-a-number leaves the bit clear; the
      // near, left and top tests already catch it.
      masks[2] |= unsigned(_mm_movemask_ps(_mm_cmplt_ps(_mm_mul_ps(_mm_set1_ps(right), o2), o0)))
                  << shift;
      masks[3] |= unsigned(_mm_movemask_ps(_mm_cmplt_ps(_mm_mul_ps(_mm_set1_ps(bottom), o2), o1)))
                  << shift;
    }
    uint64_t eight = 0;
    for (int plane = 0; plane < 6; ++plane) eight |= ExpandMask(masks[plane], plane);
    // Whole bytes are replaced, so used marks left from an earlier mesh vanish here.
    std::memcpy(codes + 8 * s, &eight, 8);
    for (int b = 0; b < 8; ++b) {
      codeAnd &= codes[8 * s + b];
      codeOr |= codes[8 * s + b];
    }
  }
  m_CodeAnd = codeAnd;
  m_CodeOr = codeOr;
}

void CMeshRenderer::TransformProjectBlocksSSE(CCamera& camera, CFrame& frame,
                                              const CRenderMesh& mesh) {
  if (!(KernelStateWord & kKernelTransformCached))
    BuildKernelTransform(camera.Frame(), frame, SseRecip, SseTransformCache);
  KernelTransform& t = SseTransformCache;
  // Folds the screen scale into the shared rows, so a vertex then needs only the reciprocal and
  // the centre. The cache stays scaled until it is rebuilt.
  ScaleKernelRows(t, camera);
  const float cx = camera.CenterX(), cy = camera.CenterY();
  const float a = camera.DepthA(), b = camera.DepthB();
  const size_t blocks = 2 * ((size_t(mesh.vertexCount) + 7) / 8);
  assert(4 * blocks <= m_VertexCapacity);
  float* screen = Floats(m_ScreenVertices.data());
  for (size_t k = 0; k < blocks; ++k) {
    const float* p = mesh.vertexBlocks[k].v;
    float* out = screen + 16 * k;
    const __m128 x = _mm_loadu_ps(p), y = _mm_loadu_ps(p + 4), z = _mm_loadu_ps(p + 8);
    // Takes the reciprocal without testing z, relying on the caller's zero box code, which means
    // the box does not cross the near plane.
    const __m128 w = SseRecipLanes(RowLanes(t, 2, x, y, z));
    _mm_storeu_ps(out, _mm_add_ps(_mm_mul_ps(RowLanes(t, 0, x, y, z), w), _mm_set1_ps(cx)));
    _mm_storeu_ps(out + 4, _mm_add_ps(_mm_mul_ps(RowLanes(t, 1, x, y, z), w), _mm_set1_ps(cy)));
    _mm_storeu_ps(out + 8, _mm_sub_ps(_mm_set1_ps(a), _mm_mul_ps(_mm_set1_ps(b), w)));
    _mm_storeu_ps(out + 12, w);
  }
}

bool CMeshRenderer::IsBoundsOccludedSSE(CCamera& camera, const CRenderMesh&) {
  return ProjectedBoxOccludedSSE(camera, SseTransformCache, m_OcclusionMap);
}

bool ProjectedBoxOccludedSSE(CCamera& camera, const KernelTransform& t, COcclusionMap* map) {
  FaceRect rect;
  // Each early exit answers "not occluded", so a box that cannot be projected or lies off the
  // viewport is not culled here.
  if (!ProjectKernelBox(camera, t, SseRecip, rect)) return false;
  const CIntRect& vp = camera.Viewport();
  if (!(rect.left <= float(vp.right) && float(vp.left) < rect.right &&
        rect.top <= float(vp.bottom) && float(vp.top) < rect.bottom))
    return false;
  return map && map->IsRectVisibleSSE(rect.left, rect.top, rect.right, rect.bottom, rect.w) == 0;
}

template <bool Clipped>
void CMeshRenderer::ClassifyFaceBlocksSSE(CCamera& camera, CFrame& frame, const CRenderMesh& mesh) {
  // With the eye in object space the stored planes serve as they are: a face is in front when
  // normal times eye exceeds its d, and an eye exactly in the plane culls it.
  m_EyeObject = KernelEye(camera, frame);
  const C3DVector e = m_EyeObject;
  const size_t blocks = (size_t(mesh.faceCount) + 3) / 4;
  assert(m_FaceCapacity % 2048 == 0 && 4 * blocks <= m_FaceCapacity);
  uint8_t* codes = m_VertexCodes.data();
  const __m128 ex = _mm_set1_ps(e.x), ey = _mm_set1_ps(e.y), ez = _mm_set1_ps(e.z);
  for (size_t k = 0; k < blocks; ++k) {
    const float* p = mesh.faceBlocks[k].v;
    const __m128 dot =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(p), ex), _mm_mul_ps(_mm_loadu_ps(p + 4), ey)),
                   _mm_mul_ps(_mm_loadu_ps(p + 8), ez));
    // filler lanes carry the largest d
    const int fronts = _mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(p + 12), dot));
    for (int lane = 0; lane < 4; ++lane) {
      const size_t f = 4 * k + lane;
      const bool front = (fronts >> lane) & 1;
      uint8_t& flag = m_FaceFlags[f];
      // The count check also keeps the index read below within the real faces: 5 faces fill 2
      // blocks, and lanes 5 to 7 are just marked culled.
      if (!front || f >= mesh.faceCount) {
        flag = kFaceCulled;
        continue;
      }
      CompleteKernelFace<Clipped>(codes, flag, false, &mesh.faceIndices[3 * f]);
    }
  }
}

void CMeshRenderer::ClassifyFacesSSE(CCamera& c, CFrame& f, const CRenderMesh& m) {
  ClassifyFaceBlocksSSE<true>(c, f, m);
}
void CMeshRenderer::ClassifyFacesUnclippedSSE(CCamera& c, CFrame& f, const CRenderMesh& m) {
  ClassifyFaceBlocksSSE<false>(c, f, m);
}

void CMeshRenderer::ProjectPerspectiveSSE(CCamera& camera, const CRenderMesh& mesh) {
  const float sx = camera.ScaleX(), sy = camera.ScaleY();
  const float cx = camera.CenterX(), cy = camera.CenterY();
  const float a = camera.DepthA(), b = camera.DepthB();
  const size_t blocks = (size_t(mesh.vertexCount) + 3) / 4;
  const uint8_t* codes = m_VertexCodes.data();
  const float* view = Floats(m_ViewVertices.data());
  float* screen = Floats(m_ScreenVertices.data());
  for (size_t k = 0; k < blocks; ++k) {
    // Needs the face pass to have run; a block without a used vertex keeps its old screen values.
    if (!BlockMarked(codes, k)) continue;
    const float* v = view + 12 * k;
    float* out = screen + 16 * k;
    const __m128 w = SseRecipLanes(_mm_loadu_ps(v + 8));
    _mm_storeu_ps(out, _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(v), _mm_set1_ps(sx)), w),
                                  _mm_set1_ps(cx)));
    _mm_storeu_ps(out + 4,
                  _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(v + 4), _mm_set1_ps(sy)), w),
                             _mm_set1_ps(cy)));
    _mm_storeu_ps(out + 8, _mm_sub_ps(_mm_set1_ps(a), _mm_mul_ps(_mm_set1_ps(b), w)));
    _mm_storeu_ps(out + 12, w);
  }
  // Has to wait for the loop to end, since widening overwrites the packed rows the loop reads.
  ViewBlocksToVerticesSSE(mesh);
  ScreenBlocksToVerticesSSE(mesh);
}

void CMeshRenderer::ViewBlocksToVerticesSSE(const CRenderMesh& mesh) {
  const size_t blocks = (size_t(mesh.vertexCount) + 3) / 4;
  float* view = Floats(m_ViewVertices.data());
  // Last block first, because the vertices take 16 floats where the packed rows took 12. Block 1
  // is read from floats 12 to 23 and written to 16 to 31, over the rows of block 2 at 24 to 35,
  // which must be finished by then.
  for (size_t k = blocks; k-- > 0;) {
    if (!BlockMarked(m_VertexCodes.data(), k)) continue;
    // The copy is needed because a block's output overlaps its own input; for block 0 both start
    // at float 0.
    float in[12];
    std::memcpy(in, view + 12 * k, sizeof in);
    for (int lane = 0; lane < 4; ++lane) {
      C3DVector4& out = m_ViewVertices[4 * k + lane];
      out.x = in[lane];
      out.y = in[4 + lane];
      out.z = in[8 + lane];
    }
  }
}

void CMeshRenderer::ScreenBlocksToVerticesSSE(const CRenderMesh& mesh) {
  const size_t blocks = (size_t(mesh.vertexCount) + 3) / 4;
  float* screen = Floats(m_ScreenVertices.data());
  for (size_t k = blocks; k-- > 0;) {
    if (!BlockMarked(m_VertexCodes.data(), k)) continue;
    float* p = screen + 16 * k;  // the block and its four vertices take the same bytes
    __m128 x = _mm_loadu_ps(p), y = _mm_loadu_ps(p + 4), z = _mm_loadu_ps(p + 8);
    __m128 w = _mm_loadu_ps(p + 12);
    // Turns four rows into one vertex per register, the first being x0, y0, z0, w0. Rows and
    // vertices both take 16 floats, so unlike the view blocks these could be walked in either
    // direction.
    _MM_TRANSPOSE4_PS(x, y, z, w);
    _mm_storeu_ps(p, x);
    _mm_storeu_ps(p + 4, y);
    _mm_storeu_ps(p + 8, z);
    _mm_storeu_ps(p + 12, w);
  }
}

}  // namespace Vorngen
