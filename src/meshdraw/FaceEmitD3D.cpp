// The Direct3D-style face emitters and near/far clippers: faces drawn now go into the vertex
// batch as triangle lists, one DrawPrimitive per material group or run of equal texture keys.
#include "meshdraw/FaceWalk.h"
#include "meshdraw/RenderStates.h"
#include "meshdraw/VertexBatch.h"

namespace Vorngen {

using namespace facewalk;

namespace {

// Every field of the vertex at the cursor, the ones the key does not carry at their defaults,
// then its position.
template <uint32_t Key>
void PutBatchVertex(CVertexBatch& batch, const CScreenVertex& s, uint32_t diffuse,
                    uint32_t specular, const CTexCoord& uv0, const CTexCoord& uv1) {
  using A = FaceAttributes<Key>;
  batch.SetDiffuse(A::diffuse ? diffuse : kDefaultDiffuse);
  batch.SetSpecular(A::specular ? specular : kDefaultSpecular);
  batch.SetTexCoord0(A::uv0 ? uv0.u : 0.0f, A::uv0 ? uv0.v : 0.0f);
  batch.SetTexCoord1(A::uv1 ? uv1.u : 0.0f, A::uv1 ? uv1.v : 0.0f);
  batch.AddVertex(s);
}

template <uint32_t Key>
struct BatchOut {
  CMeshRenderer& r;
  CVertexBatch& batch;
  CD3DRenderStates& states;

  int Select(CMaterial* m, uint32_t key) { return states.SetMaterial(batch, m, key, r.m_DrawTag); }
  void EndRun(CMaterial*, uint32_t) { batch.Flush(); }
  void Emit() { r.EmitFaceD3D<Key>(); }
  void Clip(const CCamera& camera) { r.ClipFaceD3D<Key>(camera); }
};

}  // namespace

template <uint32_t Key>
void CMeshRenderer::EmitFaceD3D() {
  using A = FaceAttributes<Key>;
  auto& batch = *static_cast<CVertexBatch*>(m_Output);
  batch.BeginPolygon(*m_FaceFlagCursor, 3);
  for (int k = 0; k < 3; ++k) {
    const uint16_t w = A::colors ? m_FaceWedgeCursor[k] : 0;
    PutBatchVertex<Key>(batch, m_ScreenVertices[m_FaceVertexCursor[k]],
                        A::diffuse ? m_DiffuseOut[w] : 0, A::specular ? m_SpecularOut[w] : 0,
                        A::uv0 ? m_GenTexCoordsOut[0][k] : CTexCoord{},
                        A::uv1 ? m_GenTexCoordsOut[1][k] : CTexCoord{});
  }
}

template <uint32_t Key>
void CMeshRenderer::ClipFaceD3D(const CCamera& camera) {
  using A = FaceAttributes<Key>;
  auto& batch = *static_cast<CVertexBatch*>(m_Output);
  // Up to five vertices, nine slots: the pending triangles are drawn first when they do not fit.
  batch.BeginPolygon(*m_FaceFlagCursor, 5);
  const FaceCorners<Key> c = GatherCorners<Key>(*this);
  WalkEdges(
      c.side,
      [&](int k) {
        PutBatchVertex<Key>(batch, *c.screen[k], c.diffuse[k], c.specular[k], c.uv0[k], c.uv1[k]);
      },
      [&](int prev, int cur, Side plane) {
        const CutPoint q = Cut<Key, false>(c, prev, cur, plane, camera);
        PutBatchVertex<Key>(batch, q.pos, A::diffuse ? PackARGB(q.diffuse) : 0,
                            A::specular ? PackARGB(q.specular) : 0, q.uv0, q.uv1);
      });
}

template <uint32_t Key>
void CMeshRenderer::DrawFacesD3D(CCamera& camera, const CRenderMesh& mesh) {
  if (!m_Output || !m_MaterialState) return;
  BatchOut<Key> out{*this, *static_cast<CVertexBatch*>(m_Output),
                    *static_cast<CD3DRenderStates*>(m_MaterialState)};
  WalkFaces<Key>(*this, camera, mesh, out);
}

void CMeshRenderer::EmitFacesD3D(CCamera& camera, const CRenderMesh& mesh, DrawFlags flags) {
  StartTimer(kTimerEmission);
  DispatchFaceKey(flags & kDrawKeyMask, [&]<uint32_t Key>() { DrawFacesD3D<Key>(camera, mesh); });
  StopTimer(kTimerEmission);
  m_DrawTag = 0;
}

#define INSTANTIATE(K)                                                        \
  template void CMeshRenderer::DrawFacesD3D<K>(CCamera&, const CRenderMesh&); \
  template void CMeshRenderer::EmitFaceD3D<K>();                              \
  template void CMeshRenderer::ClipFaceD3D<K>(const CCamera&);
VORNGEN_FOR_EACH_FACE_KEY(INSTANTIATE)
#undef INSTANTIATE

}  // namespace Vorngen
