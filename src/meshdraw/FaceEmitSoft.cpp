// The software face emitters and near/far clippers: each face drawn now becomes one polygon of
// rasteriser vertex slots and one draw.
#include "meshdraw/FaceWalk.h"
#include "meshdraw/SoftRenderStates.h"
#include "meshdraw/SoftVertexPush.h"

namespace Vorngen {

using namespace facewalk;

namespace {

const C3DColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The slot's colour and stage-0 coordinates, white and 0 where the key carries none, then its
// position. Specular colours and stage-1 coordinates do not reach the rasteriser.
template <uint32_t Key>
void PutRasterVertex(Rasterizer& raster, const CScreenVertex& s, const C3DColor& color,
                     const CTexCoord& uv) {
  using A = FaceAttributes<Key>;
  SetVertexColor(raster, A::diffuse ? color : kWhite);
  SetVertexTexCoord(raster, A::uv0 ? uv.u : 0.0f, A::uv0 ? uv.v : 0.0f);
  PushVertex(raster, s);
}

// What WalkFaces calls for the software path. Faces are drawn as they are emitted, so the end of a
// run has nothing to flush and gives the material back with the same material and key that Select
// received.
template <uint32_t Key>
struct RasterOut {
  CMeshRenderer& r;
  Rasterizer& raster;
  CSoftRenderStates& states;

  int Select(CMaterial* m, uint32_t key) { return states.SetMaterial(raster, m, key, r.m_DrawTag); }
  void EndRun(CMaterial* m, uint32_t key) { states.ReleaseMaterial(raster, m, key); }
  void Emit() { r.EmitFaceSoft<Key>(); }
  void Clip(const CCamera& camera) { r.ClipFaceSoft<Key>(camera); }
};

}  // namespace

// Draws the face under the cursors that WalkFaces moves. The screen vertices must already be
// projected, and the face must not cross the near or far plane; those go to ClipFaceSoft.
template <uint32_t Key>
void CMeshRenderer::EmitFaceSoft() {
  using A = FaceAttributes<Key>;
  auto& raster = *static_cast<Rasterizer*>(m_Output);
  m_FaceClipCode = *m_FaceFlagCursor & kRejectCode;
  ResetVertices(raster);
  // Three different indexings meet here: positions go through the face's vertex indices, colours
  // through its split-vertex indices, and generated coordinates are stored per corner, so k alone
  // finds them once WalkFaces has moved the array to this face.
  for (int k = 0; k < 3; ++k)
    PutRasterVertex<Key>(raster, m_ScreenVertices[m_FaceVertexCursor[k]],
                         A::diffuse ? UnpackARGB(m_DiffuseOut[m_FaceWedgeCursor[k]]) : kWhite,
                         A::uv0 ? m_GenTexCoordsOut[0][k] : CTexCoord{});
  DrawTriangle(raster);
}

// Pushes the part of the face between the near and far planes as one polygon of up to five
// vertices. With corners near, inside and far, edge 2->0 gives two cuts, 0->1 a cut and corner 1,
// 1->2 a last cut: five in all.
template <uint32_t Key>
void CMeshRenderer::ClipFaceSoft(const CCamera& camera) {
  auto& raster = *static_cast<Rasterizer*>(m_Output);
  m_FaceClipCode = *m_FaceFlagCursor & kRejectCode;
  ResetVertices(raster);
  const FaceCorners<Key> c = GatherCorners<Key>(*this);
  WalkEdges(
      c.side, [&](int k) { PutRasterVertex<Key>(raster, *c.screen[k], c.diffuseF[k], c.uv0[k]); },
      [&](int prev, int cur, Side plane) {
        const CutPoint q = Cut<Key, false>(c, prev, cur, plane, camera);
        PutRasterVertex<Key>(raster, q.pos, q.diffuse, q.uv0);
      });
  DrawTriangle(raster);
}

template <uint32_t Key>
void CMeshRenderer::DrawFacesSoft(CCamera& camera, const CRenderMesh& mesh) {
  // Leaves before the walk, so neither the cursors nor the face counters move.
  if (!m_Output || !m_MaterialState) return;
  RasterOut<Key> out{*this, *static_cast<Rasterizer*>(m_Output),
                     *static_cast<CSoftRenderStates*>(m_MaterialState)};
  WalkFaces<Key>(*this, camera, mesh, out);
}

void CMeshRenderer::EmitFacesSoft(CCamera& camera, const CRenderMesh& mesh, DrawFlags flags) {
  StartTimer(kTimerEmission);
  // Turns the run-time key into a template argument, so the tests on carried attributes are
  // settled at compile time instead of per vertex.
  DispatchFaceKey(flags & kDrawKeyMask, [&]<uint32_t Key>() { DrawFacesSoft<Key>(camera, mesh); });
  StopTimer(kTimerEmission);
  // The tag serves one emission: Select has passed it on for the runs of this mesh, and the next
  // mesh starts from 0.
  m_DrawTag = 0;
}

#define INSTANTIATE(K)                                                         \
  template void CMeshRenderer::DrawFacesSoft<K>(CCamera&, const CRenderMesh&); \
  template void CMeshRenderer::EmitFaceSoft<K>();                              \
  template void CMeshRenderer::ClipFaceSoft<K>(const CCamera&);
// The template bodies live in this source file, so each key's variants are instantiated here for
// callers elsewhere to link to.
VORNGEN_FOR_EACH_FACE_KEY(INSTANTIATE)
#undef INSTANTIATE

}  // namespace Vorngen
