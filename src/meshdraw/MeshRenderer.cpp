// The mesh renderer's arrays, capacities, per-mesh entries and pipeline order.
#include "meshdraw/MeshRenderer.h"

#include <algorithm>
#include <cstring>

#include "platform/CpuInfo.h"
#include "platform/DebugLog.h"
#include "platform/HiResClock.h"

namespace Vorngen {

// Takes a mesh through the stages that come before drawing, then hands it to the face emitter of
// one back end. RunStages is the spine: BeginMesh sizes the arrays, transforms, classifies faces
// and projects, and materials, texture coordinates, colours, lighting and fog follow. A flag word
// carries the choices between stages while results stay in the renderer's own arrays, so it works
// on one mesh at a time. Rejected() cuts the sequence short. EndMesh must close a mesh, or its
// modes and output pointers carry over to the next.
uint8_t BitExpandTable[256][8];
uint32_t KernelStateWord = 0;

// Entry 5 (binary 101) becomes the bytes 1,0,1,0,0,0,0,0: lowest bit first.
void InitBitExpandTable() {
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 8; ++j) BitExpandTable[i][j] = uint8_t((i >> j) & 1);
}

namespace {

// Grown has this same step built in as a shift by 11, so the two must change together.
constexpr uint32_t kCapacityStep = 2048;

template <class T>
void Refill(AlignedArray<T>& a, size_t n, const T& fill) {
  // The old contents are dropped, not copied, so a pointer into the array must be fetched again
  // after a refill.
  a.Release();
  if (n == 0) return;
  a.reserve(n);
  a.insert(a.begin(), n, fill);
}

// Rounds up to a multiple of 2048 strictly above count: 5000 gives (2 + 1) * 2048 = 6144, and 2048
// gives 4096. A count that fits leaves the current capacity alone.
uint32_t Grown(uint32_t count, uint32_t current) {
  return count > current ? ((count >> 11) + 1) << 11 : current;
}

// Normal slots the mesh's corners and wedges name.
uint32_t NormalSlotCount(const CRenderMesh& mesh) {
  uint32_t slots = 0;
  const size_t corners = std::min<size_t>(mesh.cornerCount, mesh.cornerNormals.size());
  // The highest index plus one, since slots are addressed directly; a mesh that names no normals
  // gives 0.
  for (size_t c = 0; c < corners; ++c)
    slots = std::max<uint32_t>(slots, mesh.cornerNormals[c] + 1u);
  for (uint16_t s : mesh.splitNormals) slots = std::max<uint32_t>(slots, s + 1u);
  return slots;
}

}  // namespace

// Wedges start with the vertex capacity, as EnsureCapacity also measures them against it.
CMeshRenderer::CMeshRenderer(uint32_t maxVertices, uint32_t maxFaces, uint32_t maxLights) {
  Reserve(maxVertices, maxFaces, maxVertices, maxLights);
  m_DeferredVertices.reserve(kCapacityStep);
  m_DeferredFaces.reserve(kCapacityStep);
  if (CpuFeatureFlags & kCpuSse) InitBitExpandTable();
}

void CMeshRenderer::Reserve(uint32_t vertices, uint32_t faces, uint32_t wedges, uint32_t lights) {
  // Each group is compared for inequality, so a smaller request also reallocates, and an unchanged
  // one keeps its contents.
  if (vertices != m_VertexCapacity) {
    Refill(m_ViewVertices, vertices, C3DVector4{});
    Refill(m_ScreenVertices, vertices, CScreenVertex{});
    Refill(m_VertexCodes, vertices, uint8_t(0));
    m_VertexCapacity = vertices;
  }
  if (faces != m_FaceCapacity) {
    Refill(m_FaceFlags, faces, uint8_t(0));
    Refill(m_MaskedFaceFlags, faces, uint8_t(0));
    Refill(m_FaceNormals, faces, C3DVector4{0.0f, 0.0f, 1.0f, 0.0f});
    for (auto& g : m_GenTexCoords) Refill(g, size_t(3) * faces, CTexCoord{});
    m_FaceCapacity = faces;
    // The draw pointer may still refer to the storage just released, so it is aimed at the new
    // flags.
    m_DrawFaceFlags = m_FaceFlags.data();
  }
  if (wedges != m_WedgeCapacity) {
    Refill(m_Diffuse, wedges, 0u);
    Refill(m_Specular, wedges, 0u);
    m_WedgeCapacity = wedges;
  }
  // The normals are indexed by normal slot: as many as there are wedges or slots.
  const uint32_t normals = std::max(m_WedgeCapacity, Grown(m_NormalSlotCount, 0));
  if (normals != m_NormalSlotCapacity) {
    Refill(m_VertexNormals, normals, CNormalSlot{});
    m_NormalSlotCapacity = normals;
  }
  if (lights != 0 && lights != m_LightCapacity) {
    // The records get capacity but no elements; the other arrays are filled to their full size.
    Refill(m_LightRecords, 0, CLightRecord{});
    m_LightRecords.reserve(lights);
    m_LightCapacity = lights;
  }
}

// Must run before any stage writes to the arrays, because growth discards what they hold.
void CMeshRenderer::EnsureCapacity(const CRenderMesh& mesh) {
  const uint32_t vertices = Grown(mesh.vertexCount, m_VertexCapacity);
  const uint32_t faces = Grown(mesh.faceCount, m_FaceCapacity);
  const uint32_t wedges = Grown(mesh.splitVertexCount, m_VertexCapacity);
  // Stored before the call to Reserve, which takes no normal count and works it out from this
  // member with the same formula as below.
  m_NormalSlotCount = NormalSlotCount(mesh);
  const uint32_t normals = std::max(wedges, Grown(m_NormalSlotCount, 0));
  if (vertices != m_VertexCapacity || faces != m_FaceCapacity || wedges != m_WedgeCapacity ||
      normals != m_NormalSlotCapacity)
    Reserve(vertices, faces, wedges, m_LightCapacity);
}

void CMeshRenderer::StartTimer(MeshTimer t) { m_Timers[t].start = double(CHiResClock::Now()); }
void CMeshRenderer::StopTimer(MeshTimer t) {
  // Time adds up over all start and stop pairs. There is one start value per timer, so a timer
  // cannot be nested within itself.
  m_Timers[t].total += double(CHiResClock::Now()) - m_Timers[t].start;
}

void CMeshRenderer::RunFacePass(CCamera& camera, CFrame* frame, const CRenderMesh& mesh,
                                DrawFlags flags) {
  const DrawFlags pass = flags & (kDrawCameraSpace | kDrawUnclipped | kDrawProjectionMask);
  // Camera space is tested first because these passes need no frame, and BeginMeshFrames passes
  // null for it.
  if (pass & kDrawCameraSpace) {
    switch (pass & ~DrawFlags(kDrawCameraSpace)) {
      case 0:
        ClassifyFacesView(camera, mesh);
        break;
      case kDrawUnclipped:
        ClassifyFacesViewUnclipped(camera, mesh);
        break;
      case kDrawParallel:
        ClassifyFacesViewParallel(camera, mesh);
        break;
      case kDrawUnclipped | kDrawParallel:
        ClassifyFacesViewParallelUnclipped(camera, mesh);
        break;
      default:
        break;  // the central camera-space passes do no work
    }
    return;
  }
  if (!frame) return;
  switch (pass) {
    case 0:
      ClassifyFaces(camera, *frame, mesh);
      break;
    case kDrawUnclipped:
      ClassifyFacesUnclipped(camera, *frame, mesh);
      break;
    case kDrawParallel:
      ClassifyFacesParallel(camera, *frame, mesh);
      break;
    case kDrawUnclipped | kDrawParallel:
      ClassifyFacesParallelUnclipped(camera, *frame, mesh);
      break;
    case kDrawCentral:
      ClassifyFacesCentral(camera, *frame, mesh);
      break;
    case kDrawUnclipped | kDrawCentral:
      ClassifyFacesCentralUnclipped(camera, *frame, mesh);
      break;
    // A mask with both projection bits, or with its third bit 0x800, matches no case and leaves
    // the face flags untouched.
    default:
      break;
  }
}

void CMeshRenderer::RunProjection(CCamera& camera, const CRenderMesh& mesh, DrawFlags flags) {
  switch (flags & kDrawProjectionMask) {
    case kDrawParallel:
      ProjectParallel(camera, mesh);
      break;
    case kDrawCentral:
      ProjectCentral(camera, mesh);
      break;
    default:
      ProjectPerspective(camera, mesh);
      break;
  }
}

const uint8_t* CMeshRenderer::BeginMesh(CCamera& camera, CFrame& frame, CRenderMesh& mesh,
                                        DrawFlags flags) {
  EnsureCapacity(mesh);
  ++m_MeshCount;
  // When the processor-specific stages return true, the plain ones below are skipped. They receive
  // flags by reference and may alter them.
  if ((flags & kDrawTransform) && !RunKernelStages(camera, frame, mesh, flags)) {
    if (flags & kDrawTwoFrames)
      TransformTwoFrames(camera, frame, mesh);
    else
      CullAndTransform(camera, frame, mesh, flags);
    if (!Rejected()) {
      ++m_VisibleMeshCount;
      // An OR of zero means that no vertex carries a clip bit, so the cheaper unclipped face
      // passes suffice. The bit is set in the local copy of the flags and does not reach the
      // caller.
      if (m_CodeOr == 0) flags |= kDrawUnclipped;
      StartTimer(kTimerFaces);
      if (!(flags & kDrawSkipFaces)) RunFacePass(camera, &frame, mesh, flags);
      StopTimer(kTimerFaces);
      StartTimer(kTimerProjection);
      if (!(flags & kDrawSkipProjection)) RunProjection(camera, mesh, flags);
      StopTimer(kTimerProjection);
    }
  }
  return FinishFaces(mesh, flags);
}

const uint8_t* CMeshRenderer::BeginMeshFrames(CCamera& camera, const std::vector<CFrame*>& frames,
                                              CRenderMesh& mesh, DrawFlags flags) {
  EnsureCapacity(mesh);
  if ((flags & kDrawTransform) && !RunKernelFrameStages(camera, frames, mesh, flags)) {
    TransformFrameList(camera, frames, mesh);
    if (!Rejected()) {
      if (m_CodeOr == 0) flags |= kDrawUnclipped;
      StartTimer(kTimerFaces);
      // The vertices come from several frames and share no single object space, so faces are
      // classified in camera space whatever the caller asked for.
      RunFacePass(camera, nullptr, mesh, flags | kDrawCameraSpace);
      StopTimer(kTimerFaces);
      StartTimer(kTimerProjection);
      RunProjection(camera, mesh, flags);
      StopTimer(kTimerProjection);
    }
  }
  return FinishFaces(mesh, flags);
}

const uint8_t* CMeshRenderer::FinishFaces(const CRenderMesh& mesh, DrawFlags) {
  const size_t faces = std::min<size_t>(mesh.faceCount, m_FaceCapacity);
  // A short mask would be read past its end below, so it is dropped and the mesh keeps its plain
  // face flags.
  if (m_FaceMask && m_FaceMaskCount < faces) {
    LogMessage("Masque de faces refusé : %zu octets pour %zu faces\n", m_FaceMaskCount, faces);
    m_FaceMask = nullptr;
  }
  if (m_FaceMask) {
    for (size_t i = 0; i < faces; ++i)
      m_MaskedFaceFlags[i] = m_FaceMask[i] ? m_FaceFlags[i] : kFaceCulled;
    m_DrawFaceFlags = m_MaskedFaceFlags.data();
  } else {
    m_DrawFaceFlags = m_FaceFlags.data();
  }
  // The mask serves one mesh. BeginMesh comes through here even after a rejection, so a mask never
  // lingers for the next one.
  m_FaceMask = nullptr;
  m_FaceMaskCount = 0;
  return m_DrawFaceFlags;
}

uint32_t CMeshRenderer::VertexColorFlag(CCamera&, CFrame&, CRenderMesh&, DrawFlags) {
  return m_ColorMode == 1 ? uint32_t(kDrawDiffuse) : 0u;
}

void CMeshRenderer::EndMesh() {
  // RunStages reads a non-null pointer here as ready vertex colours, so a leftover would colour
  // the next unlit mesh.
  m_DiffuseOut = nullptr;
  m_SpecularOut = nullptr;
  for (int s = 0; s < 2; ++s) {
    m_TexGenMode[s] = 0;
    m_TexGenSource[s] = nullptr;
    m_TexGenSourceCount[s] = 0;
  }
  m_ColorMode = kModeUnset;
  m_FogMode = kModeUnset;
}

DrawFlags CMeshRenderer::RunPipeline(CCamera& camera, CFrame& frame, CRenderMesh& mesh,
                                     bool cameraSpace) {
  DrawFlags flags = kDrawTransform | kDrawBoxTest | kDrawLight;
  if (cameraSpace) flags |= kDrawCameraSpace;
  if (mesh.flags & kMeshTwoFrames) flags |= kDrawCameraSpace | kDrawTwoFrames;
  // Camera kind bits 2 and 4 shift onto 0x200 (kDrawParallel) and 0x400 (kDrawCentral); neither
  // bit means perspective.
  flags |= DrawFlags(camera.Kind() & 6) << 8;
  if (m_Lights.empty()) flags &= ~DrawFlags(kDrawLight | kDrawSpecularLight);
  return RunStages(camera, frame, mesh, flags);
}

DrawFlags CMeshRenderer::RunStages(CCamera& camera, CFrame& frame, CRenderMesh& mesh,
                                   DrawFlags flags) {
  BeginMesh(camera, frame, mesh, flags);
  if (Rejected()) return flags;

  PrepareMaterials(mesh);
  flags |= GenerateTexCoords(camera, frame, mesh, flags);
  if (Rejected()) return flags;

  if (mesh.flags & kMeshLit) {
    if (m_ColorMode != kModeUnset) {
      flags |= VertexColorFlag(camera, frame, mesh, flags);
      // Provisional output: if lighting runs, the result of LightVertices replaces it; otherwise
      // the branch below turns it into kDrawDiffuse.
      m_DiffuseOut = m_Diffuse.data();
    }
    if (flags & kDrawLight) {
      StartTimer(kTimerLighting);
      SetupLights(camera, frame, mesh, flags);
      if (flags & kDrawSpecularLight) {
        m_SpecularOut = const_cast<uint32_t*>(ComputeSpecular(camera, frame, mesh, flags));
        // Set before LightVertices is called, which therefore sees that specular colours exist.
        flags |= kDrawSpecular;
      }
      m_DiffuseOut = const_cast<uint32_t*>(LightVertices(camera, frame, mesh, flags));
      flags |= kDrawDiffuse;
      StopTimer(kTimerLighting);
    } else if (m_DiffuseOut) {
      flags |= kDrawDiffuse;
    }
    if (m_FogMode != kModeUnset) flags |= ComputeFog(camera, frame, mesh, flags);
  }
  return flags;
}

void CMeshRenderer::PrepareMaterials(const CRenderMesh& mesh) {
  m_GroupMaterials.clear();
  CMaterial* overrideCopy = nullptr;
  auto snapshot = [this](CMaterial* m) {
    if (!m || !(m->flags & kMaterialSnapshot)) return m;
    m_MaterialSnapshots.push_back(*m);
    // The address stays valid as later copies are added, because a deque does not move its
    // elements when it grows at the end.
    return &m_MaterialSnapshots.back();
  };
  for (size_t g = 0; g < mesh.materialCount; ++g) {
    if (m_MaterialOverride) {
      // One copy serves all groups of the mesh, whereas per-group overrides are copied once for
      // each flagged group.
      if (!overrideCopy) overrideCopy = snapshot(m_MaterialOverride);
      m_GroupMaterials.push_back(overrideCopy);
    } else if (m_GroupMaterialOverrides) {
      // The override list has no stored length and must hold at least materialCount entries.
      m_GroupMaterials.push_back(snapshot(m_GroupMaterialOverrides[g]));
    } else {
      m_GroupMaterials.push_back(snapshot(g < mesh.materials.size() ? mesh.materials[g] : nullptr));
    }
  }
  // The closing null makes the list one longer than the group count, so it is never empty.
  m_GroupMaterials.push_back(nullptr);
}

void CMeshRenderer::DrawMeshD3D(CCamera& camera, CFrame& frame, CRenderMesh& mesh,
                                DrawFlags flags) {
  flags = RunStages(camera, frame, mesh, flags);
  if (!Rejected()) EmitFacesD3D(camera, mesh, flags);
  EndMesh();
  // Overrides last for one call, even when the mesh was rejected; DrawMeshSoft leaves them set.
  m_MaterialOverride = nullptr;
  m_GroupMaterialOverrides = nullptr;
}

void CMeshRenderer::DrawMeshSoft(CCamera& camera, CFrame& frame, CRenderMesh& mesh,
                                 DrawFlags flagsIn, uint32_t tag) {
  m_DrawTag = tag;
  DrawFlags flags = (mesh.flags & kMeshTwoFrames) ? kDrawCameraSpace | kDrawTwoFrames : 0u;
  flags |= DrawFlags(camera.Kind() & 6) << 8;
  // Keeps kDrawTransform and the bits above it; the caller's projection and generation bits are
  // ignored, so 0x00700E01 contributes 0x00700000.
  flags |= flagsIn & 0xFFF00000u;
  // With the bits that can be set at this point, the mask removes just kDrawLight and
  // kDrawSpecularLight.
  if (m_Lights.empty()) flags &= 0xFF380600u;
  flags = RunStages(camera, frame, mesh, flags);
  if (!Rejected()) EmitFacesSoft(camera, mesh, flags);
  EndMesh();
}

}  // namespace Vorngen
