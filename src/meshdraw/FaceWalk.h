// The group walk and the near/far cut shared by the Direct3D-style and software face emitters
// and the deferred clippers (private to meshdraw).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "meshdraw/FaceKeys.h"
#include "meshdraw/MeshRenderer.h"
#include "platform/DebugLog.h"
#include "render3d/Light.h"

namespace Vorngen::facewalk {

constexpr uint8_t kCrossesDepthPlanes = kClipNear | kClipFar;
constexpr float kOneThird = 0.33333334f;

// Where a vertex lies along the view axis; a code with both plane bits counts as near.
enum class Side : uint8_t { Inside, Near, Far };
inline Side SideOf(uint8_t code) {
  return (code & kClipNear) ? Side::Near : (code & kClipFar) ? Side::Far : Side::Inside;
}

// The current face's corners with the attributes its key carries.
template <uint32_t Key>
struct FaceCorners {
  const C3DVector4* view[3];
  const CScreenVertex* screen[3];
  Side side[3];
  uint32_t diffuse[3] = {kDefaultDiffuse, kDefaultDiffuse, kDefaultDiffuse};
  uint32_t specular[3] = {};
  C3DColor diffuseF[3], specularF[3];
  CTexCoord uv0[3], uv1[3];
};

template <uint32_t Key>
FaceCorners<Key> GatherCorners(const CMeshRenderer& r) {
  using A = FaceAttributes<Key>;
  FaceCorners<Key> c;
  for (int k = 0; k < 3; ++k) {
    const uint16_t v = r.m_FaceVertexCursor[k];
    c.view[k] = &r.m_ViewVertices[v];
    c.screen[k] = &r.m_ScreenVertices[v];
    c.side[k] = SideOf(r.m_VertexCodes[v]);
    if constexpr (A::diffuse) {
      c.diffuse[k] = r.m_DiffuseOut[r.m_FaceWedgeCursor[k]];
      c.diffuseF[k] = UnpackARGB(c.diffuse[k]);
    }
    if constexpr (A::specular) {
      c.specular[k] = r.m_SpecularOut[r.m_FaceWedgeCursor[k]];
      c.specularF[k] = UnpackARGB(c.specular[k]);
    }
    if constexpr (A::uv0) c.uv0[k] = r.m_GenTexCoordsOut[0][k];
    if constexpr (A::uv1) c.uv1[k] = r.m_GenTexCoordsOut[1][k];
  }
  return c;
}

// A point where an edge meets a depth plane, projected, with its interpolated attributes.
struct CutPoint {
  CScreenVertex pos;
  C3DColor diffuse, specular;
  CTexCoord uv0, uv1;
};

inline CTexCoord Lerp(const CTexCoord& a, const CTexCoord& b, float t) {
  return CTexCoord{a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

// The cut of edge prev -> cur at the plane (Near or Far). The attributes run from prev towards
// cur, or, FromVisible, from the end on the visible side of that plane.
template <uint32_t Key, bool FromVisible>
CutPoint Cut(const FaceCorners<Key>& c, int prev, int cur, Side plane, const CCamera& camera) {
  using A = FaceAttributes<Key>;
  const float p = plane == Side::Near ? camera.Near() : camera.Far();
  int a = prev, b = cur;
  if constexpr (FromVisible)
    if (c.side[cur] != plane) std::swap(a, b);
  const C3DVector4& va = *c.view[a];
  const C3DVector4& vb = *c.view[b];
  const float t = (p - va.z) / (vb.z - va.z);
  CutPoint q;
  q.pos = camera.ProjectToScreen(C3DVector(va.x + (vb.x - va.x) * t, va.y + (vb.y - va.y) * t, p));
  if constexpr (A::diffuse) q.diffuse = c.diffuseF[a] + (c.diffuseF[b] - c.diffuseF[a]) * t;
  if constexpr (A::specular) q.specular = c.specularF[a] + (c.specularF[b] - c.specularF[a]) * t;
  if constexpr (A::uv0) q.uv0 = Lerp(c.uv0[a], c.uv0[b], t);
  if constexpr (A::uv1) q.uv1 = Lerp(c.uv1[a], c.uv1[b], t);
  return q;
}

// The polygon left of a triangle between the near and far planes, in the triangle's winding:
// edges 2->0, 0->1, 1->2; corner(k) for a corner that stays, cut(prev, cur, plane) for each
// crossing in the order the edge meets the planes.
template <class Corner, class CutAt>
void WalkEdges(const Side side[3], Corner&& corner, CutAt&& cut) {
  for (int cur = 0; cur < 3; ++cur) {
    const int prev = cur == 0 ? 2 : cur - 1;
    const Side p = side[prev], c = side[cur];
    if (c == Side::Inside) {
      if (p != Side::Inside) cut(prev, cur, p);
      corner(cur);
    } else if (p == Side::Inside) {
      cut(prev, cur, c);
    } else if (p != c) {
      cut(prev, cur, p);
      cut(prev, cur, c);
    }
  }
}

// Whether the arrays the walk of Key reads cover the mesh's faces (logged when not).
template <uint32_t Key>
bool FacesServe(const CMeshRenderer& r, const CRenderMesh& mesh) {
  using A = FaceAttributes<Key>;
  const char* missing = nullptr;
  size_t faces = 0;
  if (mesh.materialFaceCounts.size() < mesh.materialCount) {
    missing = "groupes";
  } else {
    for (size_t g = 0; g < mesh.materialCount; ++g) faces += mesh.materialFaceCounts[g];
    if (faces > mesh.faceCount || mesh.faceIndices.size() < 3 * faces || faces > r.m_FaceCapacity ||
        mesh.vertexCount > r.m_VertexCapacity || !r.m_DrawFaceFlags)
      missing = "faces";
    else if (A::colors && (mesh.cornerSplitVertices.size() < 3 * faces ||
                            mesh.splitVertexCount > r.m_WedgeCapacity))
      missing = "sommets éclatés";
    else if ((A::diffuse && !r.m_DiffuseOut) || (A::specular && !r.m_SpecularOut))
      missing = "couleurs";
    else if ((A::uv0 && !r.m_GenTexCoordsOut[0]) || (A::uv1 && !r.m_GenTexCoordsOut[1]))
      missing = "coordonnées de texture";
  }
  if (missing)
    LogMessage("Faces de \"%s\" non dessinées : %s manquants\n", mesh.name.c_str(), missing);
  return missing == nullptr;
}

// The group walk. Out<Key> draws now: Select(material, key) -> 1 draw now, 2 defer;
// EndRun(material, key) after a run drawn now; Emit() and Clip(camera) the current face.
template <uint32_t Key, class Out>
void WalkFaces(CMeshRenderer& r, const CCamera& camera, const CRenderMesh& mesh, Out& out) {
  using A = FaceAttributes<Key>;
  if (!FacesServe<Key>(r, mesh)) return;
  r.m_FaceVertexCursor = mesh.faceIndices.data();
  r.m_FaceFlagCursor = r.m_DrawFaceFlags;
  if constexpr (A::colors) r.m_FaceWedgeCursor = mesh.cornerSplitVertices.data();
  const uint32_t* keys = r.m_FaceTextureKeys;
  for (size_t g = 0; g < mesh.materialCount; ++g) {
    CMaterial* material = g < r.m_GroupMaterials.size() ? r.m_GroupMaterials[g] : nullptr;
    const size_t count = mesh.materialFaceCounts[g];
    uint32_t key = keys && count ? *keys : r.m_TextureKey;
    int answer = out.Select(material, key);
    for (size_t i = 0; i < count; ++i) {
      if (keys) {
        if (*keys != key) {
          if (answer == 1) out.EndRun(material, key);
          key = *keys;
          answer = out.Select(material, key);
        }
        ++keys;
      }
      ++r.m_FacesSeen;
      const uint8_t flags = *r.m_FaceFlagCursor;
      if (!(flags & kFaceCulled)) {
        ++r.m_FacesDrawn;
        if (answer == 1) {
          if (flags & kCrossesDepthPlanes)
            out.Clip(camera);
          else
            out.Emit();
        } else if (flags & kCrossesDepthPlanes) {
          r.template ClipDeferredFace<Key>(camera, material, key);
        } else {
          r.template DeferFace<Key>(material, key);
        }
      }
      r.m_FaceVertexCursor += 3;
      ++r.m_FaceFlagCursor;
      if constexpr (A::colors) r.m_FaceWedgeCursor += 3;
      if constexpr (A::uv0) r.m_GenTexCoordsOut[0] += 3;
      if constexpr (A::uv1) r.m_GenTexCoordsOut[1] += 3;
    }
    if (answer == 1) out.EndRun(material, key);
  }
}

}  // namespace Vorngen::facewalk
