// A hand-laid renderer state for the face emitter tests: camera-space vertices with their codes
// and screen vertices, faces in groups, colours per wedge (the wedge of a corner is its vertex)
// and per-corner coordinates.
#pragma once

#include <vector>

#include "meshdraw/MeshFixtures.h"
#include "meshdraw/MeshRenderer.h"

namespace meshtest {

struct FaceRig {
  FaceRig() : renderer(2048, 2048, 16), camera(ScreenCamera()) {}

  // Vertex i at camera-space p, coded against the near (1) and far (1000) planes.
  void Vertex(uint16_t i, const C3DVector& p) {
    renderer.m_ViewVertices[i] = C3DVector4{p.x, p.y, p.z, 1.0f};
    uint8_t code = kVertexUsed;
    if (p.z < camera.Near()) code |= kClipNear;
    if (p.z > camera.Far()) code |= kClipFar;
    renderer.m_VertexCodes[i] = code;
    if (!(code & kClipNear)) renderer.m_ScreenVertices[i] = camera.ProjectToScreen(p);
    if (i >= mesh.vertexCount) mesh.vertexCount = mesh.splitVertexCount = i + 1u;
  }
  // Faces as corner triples, in groups of the given sizes; flags are their corners' codes.
  void Faces(const std::vector<uint16_t>& corners, const std::vector<uint16_t>& groups) {
    mesh.faceIndices = AlignedArray<uint16_t>();
    mesh.cornerSplitVertices = AlignedArray<uint16_t>();
    for (uint16_t c : corners) {
      mesh.faceIndices.push_back(c);
      mesh.cornerSplitVertices.push_back(c);
    }
    mesh.faceCount = uint32_t(corners.size() / 3);
    mesh.materialFaceCounts = AlignedArray<uint16_t>();
    for (uint16_t g : groups) mesh.materialFaceCounts.push_back(g);
    mesh.materialCount = uint32_t(groups.size());
    for (size_t f = 0; f < mesh.faceCount; ++f)
      renderer.m_FaceFlags[f] = renderer.m_VertexCodes[corners[3 * f]] |
                                renderer.m_VertexCodes[corners[3 * f + 1]] |
                                renderer.m_VertexCodes[corners[3 * f + 2]];
    renderer.m_DrawFaceFlags = renderer.m_FaceFlags.data();
    renderer.m_GroupMaterials.assign(groups.size(), nullptr);
  }
  void Diffuse(uint16_t i, uint32_t argb) {
    renderer.m_Diffuse[i] = argb;
    renderer.m_DiffuseOut = renderer.m_Diffuse.data();
  }
  void Specular(uint16_t i, uint32_t argb) {
    renderer.m_Specular[i] = argb;
    renderer.m_SpecularOut = renderer.m_Specular.data();
  }
  // Corner k of face f: stage 0 (u, v), stage 1 (v, u).
  void TexCoords(size_t f, int k, float u, float v) {
    renderer.m_GenTexCoords[0][3 * f + k] = CTexCoord{u, v};
    renderer.m_GenTexCoords[1][3 * f + k] = CTexCoord{v, u};
    ResetTexCoords();
  }
  void ResetTexCoords() {
    renderer.m_GenTexCoordsOut[0] = renderer.m_GenTexCoords[0].data();
    renderer.m_GenTexCoordsOut[1] = renderer.m_GenTexCoords[1].data();
  }
  // The face cursors on face f, as an emitter sets them.
  void AtFace(size_t f) {
    renderer.m_FaceVertexCursor = mesh.faceIndices.data() + 3 * f;
    renderer.m_FaceWedgeCursor = mesh.cornerSplitVertices.data() + 3 * f;
    renderer.m_FaceFlagCursor = renderer.m_DrawFaceFlags + f;
    renderer.m_GenTexCoordsOut[0] = renderer.m_GenTexCoords[0].data() + 3 * f;
    renderer.m_GenTexCoordsOut[1] = renderer.m_GenTexCoords[1].data() + 3 * f;
  }
  // Where edge a -> b of camera-space points meets the plane at z, projected.
  CScreenVertex CutAt(uint16_t a, uint16_t b, float z) const {
    const C3DVector4& p = renderer.m_ViewVertices[a];
    const C3DVector4& q = renderer.m_ViewVertices[b];
    const float t = (z - p.z) / (q.z - p.z);
    return camera.ProjectToScreen(C3DVector(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, z));
  }

  CMeshRenderer renderer;
  CCamera camera;
  CRenderMesh mesh;
};

// The vertex lists of the near/far cut: corner classes and the polygon they leave.
// A polygon vertex of the cut table: corner k, or the cut of edge prev -> cur at a plane.
struct PolyVertex {
  int corner;  // -1 for a cut
  int prev, cur;
  bool nearPlane;
};
inline PolyVertex C(int k) { return {k, 0, 0, false}; }
inline PolyVertex N(int p, int c) { return {-1, p, c, true}; }
inline PolyVertex F(int p, int c) { return {-1, p, c, false}; }

enum Where { kIn, kNear, kFar };
inline C3DVector At(int k, Where w) {
  const float z = w == kIn ? 10.0f : w == kNear ? 0.5f : 2000.0f;
  const float x[3] = {-4.0f, 6.0f, 1.0f}, y[3] = {-3.0f, -2.0f, 5.0f};
  return C3DVector(x[k] * z * 0.1f, y[k] * z * 0.1f, z);
}

struct CutRow {
  Where corners[3];
  std::vector<PolyVertex> polygon;
};
inline const CutRow kCutRows[] = {
    {{kNear, kIn, kIn}, {N(2, 0), N(0, 1), C(1), C(2)}},
    {{kIn, kIn, kNear}, {N(2, 0), C(0), C(1), N(1, 2)}},
    {{kNear, kNear, kIn}, {N(2, 0), N(1, 2), C(2)}},
    {{kFar, kIn, kIn}, {F(2, 0), F(0, 1), C(1), C(2)}},
    {{kNear, kFar, kIn}, {N(2, 0), N(0, 1), F(0, 1), F(1, 2), C(2)}},
    {{kNear, kNear, kFar}, {F(2, 0), N(2, 0), N(1, 2), F(1, 2)}},
    {{kNear, kNear, kNear}, {}},
};

// The polygon's screen vertices as the cut table gives them.
inline std::vector<CScreenVertex> ExpectedPolygon(const FaceRig& rig, const CutRow& row) {
  std::vector<CScreenVertex> expected;
  for (const PolyVertex& p : row.polygon)
    expected.push_back(p.corner >= 0
                           ? rig.renderer.m_ScreenVertices[p.corner]
                           : rig.CutAt(uint16_t(p.prev), uint16_t(p.cur),
                                       p.nearPlane ? rig.camera.Near() : rig.camera.Far()));
  return expected;
}

}  // namespace meshtest
