// Specular colours, texture-coordinate generation and fog of the mesh pipeline.
#include <cmath>

#include "meshdraw/MeshMath.h"
#include "meshdraw/MeshRenderer.h"
#include "platform/DebugLog.h"
#include "render3d/FastSqrt.h"

namespace Vorngen {

namespace {

// Fills vertex colours, texture coordinates and fog for a mesh that is about to be drawn. Specular
// light and fog both write m_Specular, one entry per wedge, so fog replaces colours computed
// before it. Texture coordinates are stored per face corner instead, for two stages. The code
// leans on earlier passes: specular light skips vertices not marked kVertexUsed, texture
// generation skips faces flagged kFaceCulled, and linear fog reads the clip codes and projected
// rhw. Light-spot generation can also reject the whole mesh through m_CodeAnd.
bool IsSpecularKey(uint32_t key) {
  return key == 0x100 || key == 0x1100 || key == 0x3100 || key == 0x5100 || key == 0x7100;
}

}  // namespace

void AccumulateSpecularLight(C3DColor& sum, const CLightRecord& r, const C3DVector& eye,
                             const C3DVector& p, const C3DVector& n) {
  // The mask keeps bit 0x100 and the field 0x7000: flags 0x3142 give key 0x3100, which passes,
  // while key 0x2100 adds no light.
  const uint32_t key = r.m_Flags & 0x7100;
  if (!IsSpecularKey(key)) return;
  const C3DVector l = Normalized(r.m_Position - p);
  if (!(C3DVector::Dot(n, l) > 0.0f)) return;
  const C3DVector e = Normalized(eye - p);
  // The highlight follows the vector half-way between the directions to the eye and the light. Its
  // cosine must be positive before it reaches pow.
  const C3DVector h = Normalized(e + Normalized(l));
  const float s = C3DVector::Dot(n, h);
  if (!(s > 0.0f)) return;
  float k = std::pow(s, r.m_SpecularPower);
  // A bare 0x100 key has no distance falloff. For the others, falloff {1, 0, 0.01} at distance 10
  // gives att = 2 and halves k; a zero att leaves k unscaled.
  if (key != 0x100) {
    const C3DVector d = r.m_Position - p;
    const float dd = d.LengthSquared();
    const float att = r.m_Falloff[0] + r.m_Falloff[1] * std::sqrt(dd) + r.m_Falloff[2] * dd;
    if (att != 0.0f) k *= 1.0f / att;
  }
  sum = sum + r.m_SpecularProduct * k;
}

const uint32_t* CMeshRenderer::ComputeSpecular(CCamera&, CFrame&, const CRenderMesh& mesh,
                                               DrawFlags flags) {
  if (m_LightRecords.empty()) return m_Specular.data();
  const bool cameraSpace = flags & kDrawCameraSpace;
  if (cameraSpace) RebuildNormalsTimed(mesh);
  // Eye, points and light records must share one space. In camera space the eye is the origin;
  // otherwise ClassifyObjectSpace must have set m_EyeObject first.
  const C3DVector eye = cameraSpace ? C3DVector() : m_EyeObject;
  const size_t groups = std::min<size_t>(mesh.materialCount, mesh.materialSplitCounts.size());
  size_t first = 0;
  for (size_t g = 0; g < groups; ++g) {
    const size_t count = mesh.materialSplitCounts[g];
    const CMaterial* m = g < m_GroupMaterials.size() ? m_GroupMaterials[g] : nullptr;
    // A group without a material keeps its old entries but still moves first on: with counts 4 and
    // 6, group 1 starts at wedge 4 either way.
    if (!m) {
      first += count;
      continue;
    }
    for (CLightRecord& r : m_LightRecords)
      if (r.m_Flags & kLightSpecular) {
        r.m_SpecularProduct = Times(m->m_SpecularColor, r.m_Specular255);
        r.m_SpecularPower = m->m_Power;
      }
    if (flags & kDrawSpecularLight) {
      for (size_t w = first; w < first + count; ++w) {
        const uint16_t v = mesh.splitPositions[w];
        if (!(m_VertexCodes[v] & kVertexUsed)) continue;
        C3DVector p, n;
        WedgePointNormal(mesh, w, cameraSpace, p, n);
        C3DColor sum;
        for (const CLightRecord& r : m_LightRecords)
          if (r.m_Flags & kLightSpecular) AccumulateSpecularLight(sum, r, eye, p, n);
        m_Specular[w] = PackColor255(sum);
      }
    }
    first += count;
  }
  return m_Specular.data();
}

// Bit s of the result is set when stage s ends with a non-null pointer in m_GenTexCoordsOut, so 3
// means that both stages have coordinates.
uint32_t CMeshRenderer::GenerateTexCoords(CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                                          DrawFlags flags) {
  StartTimer(kTimerTexGen);
  const size_t faces = mesh.faceCount;
  const size_t corners = 3 * faces;
  const bool cameraSpace = flags & kDrawCameraSpace;
  uint32_t result = 0;
  for (int s = 0; s < 2; ++s) {
    const CTexCoord* source = nullptr;
    size_t sourceCount = 0;
    if (m_TexGenSource[s]) {
      source = m_TexGenSource[s];
      sourceCount = m_TexGenSourceCount[s];
    } else if (mesh.flags & kMeshOwnTexCoords) {
      source = mesh.texCoords.data();
      sourceCount = mesh.texCoords.size();
    }
    // The modes index source by face corner, so a shorter array would be read past its end. Once
    // dropped, copy and scale-offset yield no coordinates.
    if (source && sourceCount < corners) {
      LogMessage("Coordonnées de texture refusées : %zu pour %zu coins\n", sourceCount, corners);
      source = nullptr;
    }
    CTexCoord* gen = m_GenTexCoords[s].data();
    const CTexCoord* out = nullptr;
    // The three entries of a culled face in gen are not written and hold whatever was there
    // before.
    auto handled = [&](size_t f) { return !(m_DrawFaceFlags[f] & kFaceCulled); };
    switch (m_TexGenMode[s]) {
      case kTexGenCopy:
        out = source;
        break;
      case kTexGenSphereMap: {
        if (mesh.splitVertexCount == 0) break;  // no normals to map
        if (cameraSpace) {
          RebuildNormalsTimed(mesh);
          for (size_t f = 0; f < faces; ++f)
            if (handled(f))
              for (size_t k = 0; k < 3; ++k) {
                const CNormalSlot& n = m_VertexNormals[mesh.cornerNormals[3 * f + k]];
                // Maps a normal component from -1..1 to 0..1, so x = 0 gives u = 0.5.
                gen[3 * f + k] = CTexCoord{(n.x + 1.0f) * 0.5f, (n.y + 1.0f) * 0.5f};
              }
        } else {
          const C3DTransform r =
              C3DTransform::FromFrames(camera.Frame(), frame, C3DTransform::kRotationOnly);
          m_SphereNormals.resize(std::max(m_SphereNormals.size(), size_t(mesh.splitVertexCount)));
          for (size_t w = 0; w < mesh.splitVertexCount; ++w) {
            const C3DVector4& n = mesh.normals[w];
            m_SphereNormals[w] = r.rotation.Transform(C3DVector(n.x, n.y, n.z));
          }
          for (size_t f = 0; f < faces; ++f)
            if (handled(f))
              for (size_t k = 0; k < 3; ++k) {
                const C3DVector& n = m_SphereNormals[mesh.cornerSplitVertices[3 * f + k]];
                gen[3 * f + k] = CTexCoord{(n.x + 1.0f) * 0.5f, (n.y + 1.0f) * 0.5f};
              }
        }
        out = gen;
        break;
      }
      case kTexGenScaleOffset: {
        if (!source) break;  // nothing to scale: no coordinates
        const CTexCoord o = m_TexGenOffset[s], sc = m_TexGenScale[s];
        for (size_t f = 0; f < faces; ++f)
          if (handled(f))
            for (size_t k = 0; k < 3; ++k) {
              const CTexCoord& t = source[3 * f + k];
              gen[3 * f + k] = CTexCoord{o.u + sc.u * t.u, o.v + sc.v * t.v};
            }
        out = gen;
        break;
      }
      case kTexGenLightSpot: {
        // Set before the early exits, so a rejected mesh still reports this stage; the rejection
        // itself travels in m_CodeAnd.
        out = gen;
        if (m_Lights.empty()) {
          m_CodeAnd = kRejectCode;
          break;
        }
        CFrame& light = m_Lights[0]->placement;
        light.UpdateWorld();
        frame.UpdateWorld();
        // The light position in mesh space: remove the mesh position, undo its rotation, then its
        // scale.
        const C3DVector q =
            DivideVector3(frame.WorldScale(),
                          RotateByInverseQuaternion(frame.WorldRotation(),
                                                    light.WorldPosition() - frame.WorldPosition()));
        const float r = m_TexGenScale[s].u;
        // With r = 10 and a bounding radius of 5, a mesh whose centre is 25 or more from the light
        // is rejected.
        const float reach = 2.0f * r + mesh.bounds.radius;
        if (!(reach * reach - (mesh.bounds.centre - q).LengthSquared() > 0.0f)) {
          m_CodeAnd = kRejectCode;
          break;
        }
        const CTexCoord o = m_TexGenOffset[s];
        for (size_t f = 0; f < faces; ++f) {
          if (!handled(f)) continue;
          const C3DPlane& plane = mesh.facePlanes[f];
          const float dist = C3DVector::Dot(plane.normal, q) - plane.d;
          // A plane at distance r or more is out of the light's sphere. Culling here also hides
          // the face from a later stage, and passing guarantees a positive value under the root
          // below.
          if (!(std::fabs(dist) < r)) {
            m_DrawFaceFlags[f] = kFaceCulled;
            continue;
          }
          const C3DVector centre = q - plane.normal * dist;
          // The sphere cuts the plane in a circle around centre, whose edge lands half a texture
          // from the offset: r = 10 and dist = 6 give radius 8, k = 0.0625 and 8 * k = 0.5.
          const float k = 0.5f / FastSqrt(r * r - dist * dist);
          const C3DVector& p0 = mesh.vertices[mesh.faceIndices[3 * f]];
          const C3DVector& p1 = mesh.vertices[mesh.faceIndices[3 * f + 1]];
          const C3DVector e1 = Normalized(p1 - p0);
          const C3DVector e2 = CrossProduct(e1, plane.normal);
          for (size_t c = 0; c < 3; ++c) {
            const C3DVector rel = mesh.vertices[mesh.faceIndices[3 * f + c]] - centre;
            gen[3 * f + c] =
                CTexCoord{o.u + C3DVector::Dot(rel, e1) * k, o.v + C3DVector::Dot(rel, e2) * k};
          }
        }
        break;
      }
      case kTexGenPlanar:
        for (size_t f = 0; f < faces; ++f) {
          if (!handled(f)) continue;
          const C3DVector& n = mesh.facePlanes[f].normal;
          C3DVector a = CrossProduct(n, C3DVector(0.0f, 0.0f, 1.0f));
          // A unit normal within about two degrees of the z axis makes this cross product too
          // short to serve as an axis, so another reference axis is tried.
          if (a.LengthSquared() < 0.001f) a = CrossProduct(n, C3DVector(0.0f, 1.0f, 0.0f));
          if (a.LengthSquared() < 0.001f) a = CrossProduct(n, C3DVector(1.0f, 0.0f, 0.0f));
          const C3DVector b = CrossProduct(n, a);
          for (size_t c = 0; c < 3; ++c) {
            const C3DVector& p = mesh.vertices[mesh.faceIndices[3 * f + c]];
            gen[3 * f + c] =
                CTexCoord{C3DVector::Dot(p, a) * 0.004f, C3DVector::Dot(p, b) * 0.004f};
          }
        }
        out = gen;
        break;
      default:
        break;
    }
    m_GenTexCoordsOut[s] = out;
    if (out) result |= 1u << s;
  }
  StopTimer(kTimerTexGen);
  return result;
}

uint32_t CMeshRenderer::ComputeFog(CCamera&, CFrame&, const CRenderMesh& mesh, DrawFlags) {
  const size_t wedges = mesh.splitVertexCount;
  if (m_FogMode == kFogFull) {
    std::fill(m_Specular.begin(), m_Specular.begin() + wedges, 0xFFFFFFFFu);
  } else if (m_FogMode == kFogLinear) {
    for (size_t w = 0; w < wedges; ++w) {
      const uint16_t v = mesh.splitPositions[w];
      const uint8_t code = m_VertexCodes[v];
      uint32_t value = 0xFF000000u;
      // The clip code is tested first because projection skips near-clipped vertices, which leaves
      // their rhw out of date.
      if (code & kClipNear) {
        value = 0xFF000000u;
      } else if (code & kClipFar) {
        value = 0;
      } else {
        const float z = m_ScreenVertices[v].rhw;
        // rhw is 1/z, so a smaller value is farther away: below m_FogEndW the alpha is 0, and from
        // m_FogStartW up it stays 255.
        if (z < m_FogEndW) {
          value = 0;
        } else if (z < m_FogStartW) {
          // The ramp is held to 0..255, whatever the scale.
          const float ramp = (m_FogStartW - z) * m_FogScale;
          // With m_FogStartW 0.5, m_FogScale 400 and z 0.25 the ramp is 100 and the alpha 155. A
          // NaN ramp counts as 0.
          const uint32_t t = !(ramp > 0.0f) ? 0 : ramp >= 255.0f ? 255 : uint32_t(ramp);
          value = (255 - t) << 24;
        }
      }
      m_Specular[w] = value;
    }
  } else {
    return 0;
  }
  m_SpecularOut = m_Specular.data();
  return kDrawSpecular;
}

}  // namespace Vorngen
