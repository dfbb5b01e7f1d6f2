// Lights, per-mesh light records, diffuse vertex lighting and the camera-space normal rebuild.
#include <algorithm>
#include <cmath>

#include "meshdraw/MeshMath.h"
#include "meshdraw/MeshRenderer.h"
#include "render3d/FastSqrt.h"

namespace Vorngen {

namespace {

// In the light's own frame this points back towards the light: lighting tests the normal against
// it with a positive dot product, so a vertex facing the axis is lit.
const C3DVector kLightAxis(0.0f, 0.0f, -1.0f);

// Goes from the light's frame to world and then into the target frame, rotation only. Both frames
// must have had UpdateWorld called first, as both setup functions do.
C3DVector AxisInFrame(CFrame& frame, CFrame& light) {
  return RotateByInverseQuaternion(frame.WorldRotation(),
                                   RotateByQuaternion(light.WorldRotation(), kLightAxis));
}

// 1/x, or 0 for a zero or non-finite x: the span it divides by is empty, so no value reads it.
float SafeReciprocal(float x) {
  // The division comes before the test on purpose: a denormal x passes a zero check yet overflows
  // to infinity, which isfinite catches.
  const float r = 1.0f / x;
  return (x != 0.0f && std::isfinite(r)) ? r : 0.0f;
}

// Attenuation factor 1/sum; a sum of 0 (or not a number) does not attenuate.
float AttenuationFactor(float sum) {
  const float r = 1.0f / sum;
  return (sum != 0.0f && std::isfinite(r)) ? r : 1.0f;
}

// What m_Falloff holds depends on the kind. Without kLightRange it carries the raw parameters;
// with it, point and spot lights replace some entries by reciprocals, so that no vertex has to
// divide by a span.
CLightRecord BaseRecord(const C3DLight& light) {
  CLightRecord r;
  r.m_Flags = light.kind;
  r.m_Ambient255 = light.ambient * 255.0f;
  r.m_Diffuse255 = light.diffuse * 255.0f;
  r.m_Specular255 = light.specular * 255.0f;
  r.m_Falloff[0] = light.range;
  r.m_Falloff[1] = light.paramA;
  r.m_Falloff[2] = light.paramB;
  r.m_Falloff[3] = light.paramC;
  r.m_ConeCos = light.coneCos;
  if (light.kind & kLightRange) {
    if (light.kind & kLightPoint)
      r.m_Falloff[2] = SafeReciprocal(r.m_Falloff[1] - r.m_Falloff[0]);
    else if (light.kind & kLightSpot) {
      // Entry 3 is the exponent of other spots, but here it becomes the slope of the cone edge. An
      // inner cosine of 0.9 and a cone cosine of 0.8 give 10.
      r.m_Falloff[3] = SafeReciprocal(r.m_Falloff[2] - r.m_ConeCos);
      r.m_InvRange = SafeReciprocal(r.m_Falloff[1]);
    }
  }
  return r;
}

}  // namespace

// A squared length of zero, which tiny vectors also reach by underflow, returns early and never
// gets to FastInvSqrt.
C3DVector Normalized(const C3DVector& v) {
  const float l2 = v.LengthSquared();
  if (l2 == 0.0f) return C3DVector();
  return v * FastInvSqrt(l2);
}

// The pointer is stored without a duplicate check, so a light added twice gets two records and
// counts twice; RemoveLight takes out one entry per call.
void CMeshRenderer::AddLight(C3DLight* light) {
  if (m_Lights.size() >= m_LightCapacity)
    Reserve(m_VertexCapacity, m_FaceCapacity, m_WedgeCapacity, m_LightCapacity + 8);
  m_Lights.push_back(light);
}

void CMeshRenderer::RemoveLight(C3DLight* light) {
  auto it = std::find(m_Lights.begin(), m_Lights.end(), light);
  if (it != m_Lights.end()) m_Lights.erase(it);
}

// Rebuilds the records from scratch in the mesh's space, or in camera space when the flag asks.
// LightVertices must later run with the same camera-space flag, since positions and normals have
// to share the records' space.
void CMeshRenderer::SetupLights(CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                                DrawFlags flags) {
  m_LightRecords.clear();
  if (flags & kDrawCameraSpace) {
    SetupLightsCameraSpace(camera, frame);
    return;
  }
  frame.UpdateWorld();
  for (C3DLight* light : m_Lights) {
    if (light->kind & kLightOff) continue;
    CFrame& placement = light->placement;
    placement.UpdateWorld();
    CLightRecord r = BaseRecord(*light);
    r.m_Position = frame.WorldToLocal(placement.WorldPosition());
    if (light->kind & (kLightDirectional | kLightSpot))
      r.m_Direction = AxisInFrame(frame, placement);
    // One direction serves the whole mesh, from the bounds centre to the light. It reads
    // r.m_Position, so it must follow that assignment.
    if (light->kind & kLightParallelPoint)
      r.m_Direction = Normalized(r.m_Position - mesh.bounds.centre);
    if ((light->kind & kLightAttenuationMask) == kLightConstant) {
      // A constant attenuation is folded into the colour.
      r.m_Flags &= ~uint32_t(kLightAttenuationMask);
      // Here range is the attenuation sum: 2 halves the diffuse colour, 0 leaves it unchanged.
      r.m_Diffuse255 = r.m_Diffuse255 * AttenuationFactor(light->range);
    }
    m_LightRecords.push_back(r);
  }
}

void CMeshRenderer::SetupLightsCameraSpace(CCamera& camera, CFrame& frame) {
  CFrame& view = camera.Frame();
  view.UpdateWorld();
  frame.UpdateWorld();
  // The mesh origin in camera space, not the bounds centre, anchors the parallel-point direction
  // on this path.
  const C3DVector meshOrigin = view.WorldToLocal(frame.WorldPosition());
  for (C3DLight* light : m_Lights) {
    if (light->kind & kLightOff) continue;
    CFrame& placement = light->placement;
    placement.UpdateWorld();
    CLightRecord r = BaseRecord(*light);
    if (light->kind & 0x701C) r.m_Position = view.WorldToLocal(placement.WorldPosition());
    if (light->kind & (kLightDirectional | kLightSpot))
      r.m_Direction = AxisInFrame(view, placement);
    if (light->kind & kLightParallelPoint) r.m_Direction = Normalized(r.m_Position - meshOrigin);
    m_LightRecords.push_back(r);
  }
}

// Adds one record's diffuse share to sum. m_DiffuseProduct must already hold the current
// material's product; flag combinations without a case add nothing.
void AccumulateDiffuseLight(C3DColor& sum, const CLightRecord& r, const C3DVector& p,
                            const C3DVector& n) {
  const C3DColor& c = r.m_DiffuseProduct;
  const C3DVector l = r.m_Position - p;
  const float ll = l.LengthSquared();
  const float d = FastSqrt(ll);
  const float w = C3DVector::Dot(n, l);
  const float u = C3DVector::Dot(n, r.m_Direction);
  const float a0 = r.m_Falloff[0], a1 = r.m_Falloff[1], a2 = r.m_Falloff[2];
  const float e = r.m_Falloff[3];
  // Cosine between the light axis and the direction to the light. Callers test w > 0 first, which
  // excludes a vertex lying on the light, where d would be zero.
  auto cone = [&]() { return C3DVector::Dot(r.m_Direction, l) / d; };
  switch (r.m_Flags & 0x2000707F) {
    case 0x2:
    case 0x4:
      if (u > 0.0f) sum = sum + c * u;
      break;
    case 0x8:
      if (w > 0.0f) sum = sum + c * (w / d);
      break;
    case 0x10:
      if (w > 0.0f) {
        const float k = cone();
        if (k > r.m_ConeCos) sum = sum + c * (std::pow(k, e) * (w / d));
      }
      break;
    case 0x1008:
    case 0x3008:
    case 0x7008:
      if (w > 0.0f) sum = sum + c * (w / d * AttenuationFactor(a0 + a1 * d + a2 * d * d));
      break;
    case 0x5008:
      if (w > 0.0f) sum = sum + c * (w / d * AttenuationFactor(a0 + a2 * d * d));
      break;
    case 0x1010:
    case 0x3010:
    case 0x7010:
    case 0x5010:
      if (w > 0.0f) {
        const float k = cone();
        if (k > r.m_ConeCos) {
          const float att =
              (r.m_Flags & 0x7000) == 0x5000 ? a0 + a2 * d * d : a0 + a1 * d + a2 * d * d;
          sum = sum + c * (std::pow(k, e) * (w / d) * AttenuationFactor(att));
        }
      }
      break;
    case 0x3004:
    case 0x5004:
    case 0x7004:
      if (u > 0.0f) {
        // The angle comes from the fixed direction; the distance to the light's position only
        // drives the attenuation.
        const float s = std::sqrt(ll);
        sum = sum + c * (u * AttenuationFactor(a0 + a1 * s + a2 * s * s));
      }
      break;
    case 0x20000008:
      if (d < r.m_Falloff[1] && w > 0.0f) {
        const float k = w / d;
        if (d <= r.m_Falloff[0]) {
          sum = sum + c * k;
        } else {
          // Smooth fade from full at m_Falloff[0] to nothing at m_Falloff[1]. With 10 and 30, a
          // distance of 20 gives t = 0.5 and a factor of 0.5; 15 gives t = 0.25 and about 0.84.
          const float t = (d - r.m_Falloff[0]) * r.m_Falloff[2];
          sum = sum + c * (k * (1.0f - t * t * (3.0f - 2.0f * t)));
        }
      }
      break;
    case 0x20000010:
      if (d < r.m_Falloff[1] && w > 0.0f) {
        const float k = C3DVector::Dot(r.m_Direction, l * (1.0f / d));
        if (k > r.m_ConeCos) {
          float f = (w / d) * k * (1.0f - d * r.m_InvRange);
          // Between the two cosines the light ramps linearly: with 0.8 and 0.9, k = 0.85 gives
          // 0.05 * 10 = 0.5. If the cosines are equal, k already exceeds both and the zero
          // reciprocal is not used.
          if (!(k > r.m_Falloff[2])) f *= (k - r.m_ConeCos) * r.m_Falloff[3];
          sum = sum + c * f;
        }
      }
      break;
    default:
      break;
  }
}

// Object-space normals are stored per wedge, while camera-space ones go through splitNormals to
// shared slots, which must have been rebuilt for this mesh beforehand.
void CMeshRenderer::WedgePointNormal(const CRenderMesh& mesh, size_t w, bool cameraSpace,
                                     C3DVector& p, C3DVector& n) const {
  const uint16_t v = mesh.splitPositions[w];
  if (cameraSpace) {
    const C3DVector4& vv = m_ViewVertices[v];
    const CNormalSlot& s = m_VertexNormals[mesh.splitNormals[w]];
    p = C3DVector(vv.x, vv.y, vv.z);
    n = C3DVector(s.x, s.y, s.z);
  } else {
    const C3DVector4& wn = mesh.normals[w];
    p = mesh.vertices[v];
    n = C3DVector(wn.x, wn.y, wn.z);
  }
}

void CMeshRenderer::RebuildNormalsTimed(const CRenderMesh& mesh) {
  StartTimer(kTimerNormals);
  RebuildVertexNormalsForPath(mesh);
  StopTimer(kTimerNormals);
}

// Sums unit face normals per slot, then normalises, so a face's area carries no weight. Needs the
// face flags, vertex codes and face normals of the current mesh.
void CMeshRenderer::RebuildVertexNormals(const CRenderMesh& mesh) {
  const size_t slots = std::min<size_t>(m_NormalSlotCount, m_VertexNormals.size());
  std::fill(m_VertexNormals.begin(), m_VertexNormals.begin() + slots, CNormalSlot{});
  // The slots are cleared before this exit, so a mesh with too few corner entries ends up with
  // cleared normals rather than those of the previous mesh.
  if (mesh.cornerNormals.size() < size_t(3) * mesh.faceCount) return;
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    const bool culled = m_FaceFlags[f] & kFaceCulled;
    bool computed = false;
    C3DVector n;
    for (size_t k = 0; k < 3; ++k) {
      // A culled face still contributes at corners that a visible face uses, which keeps the
      // smoothing right along the silhouette.
      if (culled && !(m_VertexCodes[mesh.faceIndices[3 * f + k]] & kVertexUsed)) continue;
      if (!computed) {
        const C3DVector4& fn = m_FaceNormals[f];
        n = Normalized(C3DVector(fn.x, fn.y, fn.z));
        computed = true;
      }
      CNormalSlot& s = m_VertexNormals[mesh.cornerNormals[3 * f + k]];
      s.x += n.x;
      s.y += n.y;
      s.z += n.z;
      s.marker = 1;
    }
  }
  for (size_t i = 0; i < slots; ++i) {
    CNormalSlot& s = m_VertexNormals[i];
    if (s.marker != 1) continue;
    const C3DVector n = Normalized(C3DVector(s.x, s.y, s.z));
    s.x = n.x;
    s.y = n.y;
    s.z = n.z;
  }
}

// Returns one packed colour per wedge, in storage the next call may overwrite. Without records,
// m_DiffuseOut is handed back untouched if set; otherwise groups are filled with their emissive
// colour.
const uint32_t* CMeshRenderer::LightVertices(CCamera&, CFrame&, const CRenderMesh& mesh,
                                             DrawFlags flags) {
  const size_t groups = std::min<size_t>(mesh.materialCount, mesh.materialSplitCounts.size());
  auto material = [&](size_t g) {
    return g < m_GroupMaterials.size() ? m_GroupMaterials[g] : nullptr;
  };
  if (m_LightRecords.empty()) {
    if (m_DiffuseOut) return m_DiffuseOut;
    size_t first = 0;
    for (size_t g = 0; g < groups; ++g) {
      const size_t count = mesh.materialSplitCounts[g];
      if (const CMaterial* m = material(g)) {
        const uint32_t packed = PackColor255(m->m_EmissiveColor * 255.0f);
        std::fill(m_Diffuse.begin() + first, m_Diffuse.begin() + first + count, packed);
      }
      first += count;
    }
    return m_Diffuse.data();
  }
  const bool cameraSpace = flags & kDrawCameraSpace;
  // Done only once records are known to exist, as the unlit exit reads no normals.
  if (cameraSpace) RebuildNormalsTimed(mesh);
  C3DColor ambient;
  for (const CLightRecord& r : m_LightRecords)
    if (r.m_Flags & kLightAmbient) ambient = ambient + r.m_Ambient255;

  size_t first = 0;
  for (size_t g = 0; g < groups; ++g) {
    const size_t count = mesh.materialSplitCounts[g];
    const CMaterial* m = material(g);
    if (!m) {
      // The group's colours stay as they were, but first must still advance or later groups would
      // light the wrong wedges.
      first += count;
      continue;
    }
    // When m_DiffuseOut is set, its colours are added per wedge in place of the emissive term.
    const C3DColor emissive = m_DiffuseOut ? C3DColor() : m->m_EmissiveColor * 255.0f;
    const C3DColor base = emissive + Times(m->m_AmbientColor, ambient);
    // Computed once per group and overwritten by the next, so the wedge loop must finish with this
    // material first.
    for (CLightRecord& r : m_LightRecords)
      r.m_DiffuseProduct = Times(m->m_DiffuseColor, r.m_Diffuse255);
    for (size_t w = first; w < first + count; ++w) {
      const uint16_t v = mesh.splitPositions[w];
      // Vertices with none of these bits are skipped and keep their old m_Diffuse entry; a near or
      // far clip code alone is enough to be lit.
      if (!(m_VertexCodes[v] & (kVertexUsed | kClipNear | kClipFar))) continue;
      C3DColor sum = base;
      if (m_DiffuseOut) sum = sum + UnpackColor255(m_DiffuseOut[w]);
      C3DVector p, n;
      WedgePointNormal(mesh, w, cameraSpace, p, n);
      for (const CLightRecord& r : m_LightRecords) AccumulateDiffuseLight(sum, r, p, n);
      m_Diffuse[w] = PackColor255(sum);
    }
    first += count;
  }
  return m_Diffuse.data();
}

}  // namespace Vorngen
