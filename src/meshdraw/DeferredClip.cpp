// Deferred faces of both back ends: a face stored whole, or cut at the near and far planes, as
// one record and its vertices in the renderer's deferred lists.
#include "meshdraw/FaceWalk.h"

namespace Vorngen {

using namespace facewalk;

namespace {

template <uint32_t Key>
CDeferredVertex DeferredVertex(const CScreenVertex& s, uint32_t diffuse, uint32_t specular,
                               const CTexCoord& uv0, const CTexCoord& uv1) {
  using A = FaceAttributes<Key>;
  CDeferredVertex v;
  v.x = s.x;
  v.y = s.y;
  v.z = s.z;
  v.rhw = s.rhw;
  if constexpr (A::diffuse) v.diffuse = diffuse;
  if constexpr (A::specular) v.specular = specular;
  if constexpr (A::uv0) {
    v.u0 = uv0.u;
    v.v0 = uv0.v;
  }
  if constexpr (A::uv1) {
    v.u1 = uv1.u;
    v.v1 = uv1.v;
  }
  return v;
}

}  // namespace

template <uint32_t Key>
void CMeshRenderer::DeferFace(CMaterial* material, uint32_t textureKey) {
  using A = FaceAttributes<Key>;
  CDeferredFace f;
  f.clipFlags = *m_FaceFlagCursor;
  f.vertexFormat = A::format;
  f.vertexCount = 3;
  f.material = material;
  f.textureKey = textureKey;
  f.firstVertex = uint32_t(m_DeferredVertices.size());
  f.drawTag = m_DrawTag;
  float sum = 0.0f;
  for (int k = 0; k < 3; ++k) {
    const CScreenVertex& s = m_ScreenVertices[m_FaceVertexCursor[k]];
    const uint16_t w = A::colors ? m_FaceWedgeCursor[k] : 0;
    m_DeferredVertices.push_back(
        DeferredVertex<Key>(s, A::diffuse ? m_DiffuseOut[w] : 0, A::specular ? m_SpecularOut[w] : 0,
                            A::uv0 ? m_GenTexCoordsOut[0][k] : CTexCoord{},
                            A::uv1 ? m_GenTexCoordsOut[1][k] : CTexCoord{}));
    sum += s.rhw;
  }
  f.depthKey = sum * kOneThird;
  m_DeferredFaces.push_back(f);
}

template <uint32_t Key>
void CMeshRenderer::ClipDeferredFace(const CCamera& camera, CMaterial* material,
                                     uint32_t textureKey) {
  using A = FaceAttributes<Key>;
  CDeferredFace f;
  f.clipFlags = *m_FaceFlagCursor;
  f.vertexFormat = A::format;
  f.material = material;
  f.textureKey = textureKey;
  f.firstVertex = uint32_t(m_DeferredVertices.size());
  f.drawTag = m_DrawTag;
  float sum = 0.0f;
  const FaceCorners<Key> c = GatherCorners<Key>(*this);
  // Both planes are cut, each crossing interpolated from the end on its visible side.
  WalkEdges(
      c.side,
      [&](int k) {
        m_DeferredVertices.push_back(
            DeferredVertex<Key>(*c.screen[k], c.diffuse[k], c.specular[k], c.uv0[k], c.uv1[k]));
        sum += c.screen[k]->rhw;
        ++f.vertexCount;
      },
      [&](int prev, int cur, Side plane) {
        const CutPoint q = Cut<Key, true>(c, prev, cur, plane, camera);
        m_DeferredVertices.push_back(
            DeferredVertex<Key>(q.pos, A::diffuse ? PackARGB(q.diffuse) : 0,
                                A::specular ? PackARGB(q.specular) : 0, q.uv0, q.uv1));
        sum += q.pos.rhw;
        ++f.vertexCount;
      });
  // A face cut away entirely has no depth to sort by: it is not stored.
  if (f.vertexCount == 0) return;
  f.depthKey = sum / float(f.vertexCount);
  m_DeferredFaces.push_back(f);
}

#define INSTANTIATE(K)                                             \
  template void CMeshRenderer::DeferFace<K>(CMaterial*, uint32_t); \
  template void CMeshRenderer::ClipDeferredFace<K>(const CCamera&, CMaterial*, uint32_t);
VORNGEN_FOR_EACH_FACE_KEY(INSTANTIATE)
#undef INSTANTIATE

}  // namespace Vorngen
