// The frame's deferred faces drawn farthest first: through the vertex batch and render states,
// or through the rasteriser's vertex slots under the state of each run.
#include <algorithm>

#include "meshdraw/MeshRenderer.h"
#include "meshdraw/RenderStates.h"
#include "meshdraw/SoftRenderStates.h"
#include "meshdraw/SoftVertexPush.h"
#include "meshdraw/VertexBatch.h"
#include "platform/HiResClock.h"

namespace Vorngen {

namespace {

// Scales a colour byte to the 0..1 range: 255 gives about 1, 128 about 0.502.
constexpr float kByteToUnit = 0.003921569f;

// The rasteriser state of a run of deferred faces. Without a material or a texture the faces
// are drawn flat (depth-tested with a depth buffer); a texture is locked and bound until
// UnbindSoftTexture and blended by the material's constant colour.
void SelectRun(Rasterizer& raster, const CSoftRenderStates& soft, CImageLockScope& locks,
               const CMaterial* m) {
  // The depth bits join both the flat and the textured state, so whether a run is depth-tested
  // does not depend on its having a texture.
  const RasterStateMask depth = soft.zBuffer ? rsInterpolateZ | rsZBuffer : 0;
  CImage* image = m ? SoftTextureImage(*m) : nullptr;
  raster.SetColor(CColor(m ? PackARGB(m->m_DiffuseColor) : 0xFFFFFFFFu));
  if (!image) {
    raster.SetState(rsFlat | depth);
    return;
  }
  const RasterStateMask mask = BindSoftTexture(
      raster, locks, *image, (m->flags & kMaterialAlphaTest) != 0, soft.textureLevel);
  raster.SetShadeColor(m->ConstantColor());
  raster.SetState(mask | rsVarTransparency | rsGouraudmono | depth);
}

}  // namespace

// Sets up either flush: sorts pointers instead of the records and starts the flush timer. The
// pointers lead into m_DeferredFaces, so no face may be added until the flush has ended. False
// means there is nothing to draw or nothing to draw with; the timer is then not started.
bool CMeshRenderer::BuildDrawOrder() {
  if (m_DeferredFaces.empty() || !m_Output || !m_MaterialState) return false;
  m_DrawOrder.clear();
  for (const CDeferredFace& f : m_DeferredFaces) m_DrawOrder.push_back(&f);
  // Ascending mean rhw is descending distance: a face at depth 100 (key 0.01) comes before one at
  // depth 10 (key 0.1). The stable sort keeps faces of equal key in the order they were deferred,
  // so coplanar layers do not swap.
  std::stable_sort(
      m_DrawOrder.begin(), m_DrawOrder.end(),
      [](const CDeferredFace* a, const CDeferredFace* b) { return a->depthKey < b->depthKey; });
  m_FlushTimer.start = double(CHiResClock::Now());
  return true;
}

void CMeshRenderer::FlushDeferredFaces() {
  if (!BuildDrawOrder()) return;
  auto& batch = *static_cast<CVertexBatch*>(m_Output);
  auto& states = *static_cast<CD3DRenderStates*>(m_MaterialState);
  const CMaterial* material = nullptr;
  uint32_t key = 0;
  for (const CDeferredFace* f : m_DrawOrder) {
    if (f->material != material || f->textureKey != key) {
      // Pending triangles were gathered under the previous material, so they must be drawn before
      // the states change.
      batch.Flush();
      states.ApplyMaterial(batch, f->material, f->textureKey, f->drawTag);
      material = f->material;
      key = f->textureKey;
    }
    // The count is compared with what is left after firstVertex, as a 32-bit sum of the two could
    // wrap. With 10 vertices stored, firstVertex 8 and count 3 compare 3 > 2 and the face is
    // skipped.
    if (f->vertexCount < 3 || f->firstVertex > m_DeferredVertices.size() ||
        f->vertexCount > m_DeferredVertices.size() - f->firstVertex)
      continue;
    // Draws the pending triangles first when the polygon's would not fit.
    batch.BeginPolygon(f->clipFlags, f->vertexCount);
    for (uint32_t i = 0; i < f->vertexCount; ++i) {
      const CDeferredVertex& v = m_DeferredVertices[f->firstVertex + i];
      if (f->vertexFormat & kDeferredDiffuse) batch.SetDiffuse(v.diffuse);
      if (f->vertexFormat & kDeferredSpecular) batch.SetSpecular(v.specular);
      if (f->vertexFormat & kDeferredUV0) batch.SetTexCoord0(v.u0, v.v0);
      if (f->vertexFormat & kDeferredUV1) batch.SetTexCoord1(v.u1, v.v1);
      batch.AddVertex(v.x, v.y, v.z, v.rhw);
    }
  }
  // No state change follows the last run, so its triangles are drawn here.
  batch.Flush();
  m_FlushTimer.total += double(CHiResClock::Now()) - m_FlushTimer.start;
}

void CMeshRenderer::FlushDeferredFacesSoft() {
  if (!BuildDrawOrder()) return;
  auto& raster = *static_cast<Rasterizer*>(m_Output);
  const auto& soft = *static_cast<CSoftRenderStates*>(m_MaterialState);
  CImageLockScope locks;
  const CMaterial* material = nullptr;
  uint32_t key = 0;
  // A first face with no material and key 0 equals the starting values of material and key; this
  // flag makes it select its state all the same.
  bool first = true;
  for (const CDeferredFace* f : m_DrawOrder) {
    if (first || f->material != material || f->textureKey != key) {
      // The previous run's texture is let go before the next one is locked and bound.
      UnbindSoftTexture(raster, locks, material);
      SelectRun(raster, soft, locks, f->material);
      material = f->material;
      key = f->textureKey;
      first = false;
    }
    if (f->vertexCount < 3 || f->firstVertex > m_DeferredVertices.size() ||
        f->vertexCount > m_DeferredVertices.size() - f->firstVertex)
      continue;
    m_FaceClipCode = f->clipFlags & kRejectCode;
    ResetVertices(raster);
    for (uint32_t i = 0; i < f->vertexCount; ++i) {
      const CDeferredVertex& v = m_DeferredVertices[f->firstVertex + i];
      // The alpha byte is dropped and 1 passed instead. For example 0x80FF8000 becomes red 1,
      // green 0.502, blue 0, alpha 1.
      const uint32_t c = (f->vertexFormat & kDeferredDiffuse) ? v.diffuse : 0xFFFFFFFFu;
      SetVertexColor(raster, C3DColor(float((c >> 16) & 0xFF) * kByteToUnit,
                                      float((c >> 8) & 0xFF) * kByteToUnit,
                                      float(c & 0xFF) * kByteToUnit, 1.0f));
      const bool uv = (f->vertexFormat & kDeferredUV0) != 0;
      SetVertexTexCoord(raster, uv ? v.u0 : 0.0f, uv ? v.v0 : 0.0f);
      PushVertex(raster, CScreenVertex{v.x, v.y, v.z, v.rhw});
    }
    DrawTriangle(raster);
  }
  UnbindSoftTexture(raster, locks, material);
  m_FlushTimer.total += double(CHiResClock::Now()) - m_FlushTimer.start;
}

// Faces refer to m_DeferredVertices by index, so both lists must be emptied together, and only
// after the flush. m_DrawOrder still points at the old records; it must not be read until
// BuildDrawOrder has refilled it.
void CMeshRenderer::ClearFrameLists() {
  m_DeferredVertices.clear();
  m_DeferredFaces.clear();
  m_MaterialSnapshots.clear();
}

}  // namespace Vorngen
