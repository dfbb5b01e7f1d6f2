// SSE path of the mesh pipeline: eight vertices per step from the mesh's position blocks, clip
// codes through BitExpandTable, face planes four at a time, projection of whole blocks, then
// the blocks holding used vertices widened in place to the ordinary vertex layout. Written
// lane by lane in C++; run under the SSE control word 0x7F80 (rounding toward zero) with the
// 12-bit reciprocal estimate of MeshKernels.h.
#include <cassert>
#include <cstring>

#include "meshdraw/MeshKernels.h"
#include "meshdraw/OcclusionMap.h"

namespace Vorngen {

KernelTransform SseTransformCache;

namespace {

// Bit `plane` of each of the eight code bytes from an eight-lane mask.
uint64_t ExpandMask(unsigned mask, int plane) {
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

}  // namespace

void ResetKernelStateSSE() {
  KernelStateWord = 0;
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
    std::memset(m_VertexCodes.data(), 0, 8 * ((size_t(mesh.vertexCount) + 7) / 8));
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
      for (int lane = 0; lane < 4; ++lane) {
        const float x = p[lane], y = p[4 + lane], z = p[8 + lane];
        float o[3];
        for (int r = 0; r < 3; ++r)
          o[r] = ((t.m[r][0] * x + t.m[r][1] * y) + t.m[r][2] * z) + t.t[r];
        out[lane] = o[0];
        out[4 + lane] = o[1];
        out[8 + lane] = o[2];
        const unsigned bit = 1u << (4 * half + lane);
        if (!(nearZ <= o[2])) masks[4] |= bit;
        if (farZ < o[2]) masks[5] |= bit;
        if (!(left * o[2] <= o[0])) masks[0] |= bit;
        if (!(top * o[2] <= o[1])) masks[1] |= bit;
        if (right * o[2] < o[0]) masks[2] |= bit;
        if (bottom * o[2] < o[1]) masks[3] |= bit;
      }
    }
    uint64_t eight = 0;
    for (int plane = 0; plane < 6; ++plane) eight |= ExpandMask(masks[plane], plane);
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
  ScaleKernelRows(t, camera);
  const float cx = camera.CenterX(), cy = camera.CenterY();
  const float a = camera.DepthA(), b = camera.DepthB();
  const size_t blocks = 2 * ((size_t(mesh.vertexCount) + 7) / 8);
  assert(4 * blocks <= m_VertexCapacity);
  float* screen = Floats(m_ScreenVertices.data());
  for (size_t k = 0; k < blocks; ++k) {
    const float* p = mesh.vertexBlocks[k].v;
    float* out = screen + 16 * k;
    for (int lane = 0; lane < 4; ++lane) {
      const float x = p[lane], y = p[4 + lane], z = p[8 + lane];
      const float zc = ((t.m[2][0] * x + t.m[2][1] * y) + t.m[2][2] * z) + t.t[2];
      const float w = SseRecip(zc);
      out[lane] = ((((t.m[0][0] * x + t.m[0][1] * y) + t.m[0][2] * z) + t.t[0]) * w) + cx;
      out[4 + lane] = ((((t.m[1][0] * x + t.m[1][1] * y) + t.m[1][2] * z) + t.t[1]) * w) + cy;
      out[8 + lane] = a - b * w;
      out[12 + lane] = w;
    }
  }
}

bool CMeshRenderer::IsBoundsOccludedSSE(CCamera& camera, const CRenderMesh&) {
  return ProjectedBoxOccludedSSE(camera, SseTransformCache, m_OcclusionMap);
}

bool ProjectedBoxOccludedSSE(CCamera& camera, const KernelTransform& t, COcclusionMap* map) {
  FaceRect rect;
  if (!ProjectKernelBox(camera, t, SseRecip, rect)) return false;
  const CIntRect& vp = camera.Viewport();
  if (!(rect.left <= float(vp.right) && float(vp.left) < rect.right &&
        rect.top <= float(vp.bottom) && float(vp.top) < rect.bottom))
    return false;
  return map && map->IsRectVisibleSSE(rect.left, rect.top, rect.right, rect.bottom, rect.w) == 0;
}

template <bool Clipped>
void CMeshRenderer::ClassifyFaceBlocksSSE(CCamera& camera, CFrame& frame, const CRenderMesh& mesh) {
  m_EyeObject = KernelEye(camera, frame);
  const C3DVector e = m_EyeObject;
  const size_t blocks = (size_t(mesh.faceCount) + 3) / 4;
  assert(m_FaceCapacity % 2048 == 0 && 4 * blocks <= m_FaceCapacity);
  uint8_t* codes = m_VertexCodes.data();
  for (size_t k = 0; k < blocks; ++k) {
    const float* p = mesh.faceBlocks[k].v;
    for (int lane = 0; lane < 4; ++lane) {
      const size_t f = 4 * k + lane;
      const float dot = (p[lane] * e.x + p[4 + lane] * e.y) + p[8 + lane] * e.z;
      const bool front = p[12 + lane] < dot;  // filler lanes carry the largest d
      uint8_t& flag = m_FaceFlags[f];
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
    if (!BlockMarked(codes, k)) continue;
    const float* v = view + 12 * k;
    float* out = screen + 16 * k;
    for (int lane = 0; lane < 4; ++lane) {
      const float w = SseRecip(v[8 + lane]);
      out[lane] = ((v[lane] * sx) * w) + cx;
      out[4 + lane] = ((v[4 + lane] * sy) * w) + cy;
      out[8 + lane] = a - b * w;
      out[12 + lane] = w;
    }
  }
  ViewBlocksToVerticesSSE(mesh);
  ScreenBlocksToVerticesSSE(mesh);
}

void CMeshRenderer::ViewBlocksToVerticesSSE(const CRenderMesh& mesh) {
  const size_t blocks = (size_t(mesh.vertexCount) + 3) / 4;
  float* view = Floats(m_ViewVertices.data());
  for (size_t k = blocks; k-- > 0;) {
    if (!BlockMarked(m_VertexCodes.data(), k)) continue;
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
    float in[16];
    std::memcpy(in, screen + 16 * k, sizeof in);
    for (int lane = 0; lane < 4; ++lane) {
      CScreenVertex& out = m_ScreenVertices[4 * k + lane];
      out.x = in[lane];
      out.y = in[4 + lane];
      out.z = in[8 + lane];
      out.rhw = in[12 + lane];
    }
  }
}

}  // namespace Vorngen
