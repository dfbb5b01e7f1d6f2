// The mesh renderer: per-mesh working state and pipeline (bounds, transform with clip codes, face
// classification, projection, lighting, texture-coordinate generation and fog).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "meshdraw/DeferredFace.h"
#include "meshdraw/Material.h"
#include "render3d/AlignedArray.h"
#include "render3d/Camera.h"
#include "render3d/Light.h"
#include "render3d/MeshRecords.h"

namespace Vorngen {

class COcclusionMap;

// The flag word that travels with a mesh through the pipeline.
using DrawFlags = uint32_t;
enum DrawFlagBits : uint32_t {
  kDrawGenUV0 = 0x1,
  kDrawGenUV1 = 0x2,
  kDrawParallel = 0x200,
  kDrawCentral = 0x400,
  kDrawProjectionMask = 0xE00,
  kDrawSkipFaces = 0x1000,
  kDrawSkipProjection = 0x2000,
  kDrawUnclipped = 0x4000,
  kDrawDiffuse = 0x20000,
  kDrawSpecular = 0x40000,
  kDrawTwoFrames = 0x80000,
  kDrawTransform = 0x100000,
  kDrawBoxTest = 0x200000,
  kDrawLight = 0x400000,
  kDrawSpecularLight = 0x800000,
  kDrawCameraSpace = 0x1000000,
  kDrawOcclusion = 0x2000000,
  kDrawKeyMask = 0x60EFF,
};

// Clip-code and face-flag bits beyond the camera's plane bits.
constexpr uint8_t kVertexUsed = 0x80;
constexpr uint8_t kFaceCulled = 0x40;
constexpr uint32_t kRejectCode = 0x3F;
constexpr uint32_t kModeUnset = 0x10000000;

// Mesh flags the renderer reads.
constexpr uint32_t kMeshTwoFrames = 0x10;
constexpr uint32_t kMeshLit = 0x20;
constexpr uint32_t kMeshOwnTexCoords = 0x100;

// Light kinds and modifiers.
enum LightFlags : uint32_t {
  kLightAmbient = 0x1,
  kLightDirectional = 0x2,
  kLightParallelPoint = 0x4,
  kLightPoint = 0x8,
  kLightSpot = 0x10,
  kLightSpecular = 0x100,
  kLightAttenuationMask = 0x7000,
  kLightConstant = 0x1000,
  kLightOff = 0x10000000,
  kLightRange = 0x20000000,
};

// Texture-coordinate generation modes.
enum TexGenMode : uint32_t {
  kTexGenCopy = 0,
  kTexGenSphereMap = 1,
  kTexGenScaleOffset = 2,
  kTexGenLightSpot = 8,
  kTexGenPlanar = 16,
};

enum FogMode : uint32_t { kFogLinear = 1, kFogFull = 2 };

// Stage timers.
enum MeshTimer {
  kTimerBoxTest,
  kTimerLighting,
  kTimerNormals,
  kTimerTransform,
  kTimerFaces,
  kTimerTexGen,
  kTimerProjection,
  kTimerEmission,
  kTimerOcclusion,
  kTimerCount,
};

// Bytes 0..7 of entry i are bits 0..7 of i: the four-wide kernels turn comparison masks into
// code bytes with it.
extern uint8_t BitExpandTable[256][8];
// Shared by the processor-specific kernels; cleared before every mesh on their paths.
extern uint32_t KernelStateWord;
void InitBitExpandTable();

// A normal slot: camera-space normal and whether a face added to it.
struct CNormalSlot {
  float x = 0, y = 0, z = 0;
  uint32_t marker = 0;
};

// One light prepared for the current mesh.
struct CLightRecord {
  C3DVector m_Position;
  C3DVector m_Direction;
  uint32_t m_Flags = 0;
  C3DColor m_DiffuseProduct;
  C3DColor m_SpecularProduct;
  float m_Falloff[4] = {};
  C3DColor m_Ambient255;
  C3DColor m_Diffuse255;
  C3DColor m_Specular255;
  float m_InvRange = 0.0f;       // 1 / range end of a range spot
  float m_SpecularPower = 0.0f;  // the material's power, for specular lights
  float m_ConeCos = 0.0f;
};

struct CStageTimer {
  double start = 0.0;
  double total = 0.0;
};

C3DVector Normalized(const C3DVector& v);  // v times FastInvSqrt(v.v); zero stays zero
void AccumulateDiffuseLight(C3DColor& sum, const CLightRecord& r, const C3DVector& p,
                            const C3DVector& n);
void AccumulateSpecularLight(C3DColor& sum, const CLightRecord& r, const C3DVector& eye,
                             const C3DVector& p, const C3DVector& n);

class CMeshRenderer {
 public:
  CMeshRenderer(uint32_t maxVertices, uint32_t maxFaces, uint32_t maxLights);
  CMeshRenderer(const CMeshRenderer&) = delete;
  CMeshRenderer& operator=(const CMeshRenderer&) = delete;
  virtual ~CMeshRenderer() = default;

  // New arrays (filled with their initial values) for every group whose capacity changes; a
  // light count of 0 keeps the light records.
  void Reserve(uint32_t vertices, uint32_t faces, uint32_t wedges, uint32_t lights);
  void EnsureCapacity(const CRenderMesh& mesh);

  const uint8_t* BeginMesh(CCamera& camera, CFrame& frame, CRenderMesh& mesh, DrawFlags flags);
  // The vertices come in runs, one per frame of the list (mesh.nodeVertexCounts).
  const uint8_t* BeginMeshFrames(CCamera& camera, const std::vector<CFrame*>& frames,
                                 CRenderMesh& mesh, DrawFlags flags);
  const uint8_t* FinishFaces(const CRenderMesh& mesh, DrawFlags flags);
  uint32_t VertexColorFlag(CCamera& camera, CFrame& frame, CRenderMesh& mesh, DrawFlags flags);
  void EndMesh();
  bool Rejected() const { return (m_CodeAnd & kRejectCode) != 0; }

  // The stages of a mesh from BeginMesh to the face emitter, in pipeline order: the material
  // pass takes each group's material from the overrides or the mesh, then texture-coordinate
  // generation, colours, lighting and fog. Returns the flags the emitter is chosen by; after
  // a rejection (Rejected()) nothing is to be drawn. The caller ends with EndMesh.
  DrawFlags RunPipeline(CCamera& camera, CFrame& frame, CRenderMesh& mesh, bool cameraSpace);
  // The same stages for draw flags made by the caller.
  DrawFlags RunStages(CCamera& camera, CFrame& frame, CRenderMesh& mesh, DrawFlags flags);

  // The group materials of the mesh (m_GroupMaterials, then a null entry): the override
  // material, else the per-slot overrides, else the mesh's own. A material flagged
  // kMaterialSnapshot is drawn from a copy kept until the frame's lists are emptied.
  void PrepareMaterials(const CRenderMesh& mesh);
  // A runtime scene node's mesh on either back end: the stages for the flags, the emitter of
  // the draw key, EndMesh. The Direct3D form takes finished flags and clears the material
  // overrides afterwards; the software form makes its flags from the camera, the mesh and the
  // high twelve bits of flagsIn, and draws with the tag.
  void DrawMeshD3D(CCamera& camera, CFrame& frame, CRenderMesh& mesh, DrawFlags flags);
  void DrawMeshSoft(CCamera& camera, CFrame& frame, CRenderMesh& mesh, DrawFlags flagsIn,
                    uint32_t tag);

  // The deferred faces of the frame, farthest first (stable for equal depths), through the
  // vertex batch and render states, or the rasteriser and software states, of m_Output and
  // m_MaterialState; one state change per run of equal material and texture key. The lists
  // stay: ClearFrameLists empties them (with the material snapshots).
  void FlushDeferredFaces();
  void FlushDeferredFacesSoft();
  void ClearFrameLists();

  // A per-face enable mask for the next FinishFaces; refused there when shorter than the mesh.
  void SetFaceMask(const uint8_t* mask, size_t count) {
    m_FaceMask = mask;
    m_FaceMaskCount = count;
  }

  // Bounds stages.
  void CullAndTransform(CCamera& camera, CFrame& frame, const CRenderMesh& mesh, DrawFlags flags);
  void TransformTwoFrames(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void TransformFrameList(CCamera& camera, const std::vector<CFrame*>& frames,
                          const CRenderMesh& mesh);
  bool IsBoundsOccluded(CCamera& camera, const C3DTransform& t, const CRenderMesh& mesh);
  void OccludeFaces(CCamera& camera, const CRenderMesh& mesh);

  // Face passes.
  void ClassifyFaces(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void ClassifyFacesUnclipped(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void ClassifyFacesParallel(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void ClassifyFacesParallelUnclipped(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void ClassifyFacesCentral(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void ClassifyFacesCentralUnclipped(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void ClassifyFacesView(CCamera& camera, const CRenderMesh& mesh);
  void ClassifyFacesViewUnclipped(CCamera& camera, const CRenderMesh& mesh);
  void ClassifyFacesViewParallel(CCamera& camera, const CRenderMesh& mesh);
  void ClassifyFacesViewParallelUnclipped(CCamera& camera, const CRenderMesh& mesh);

  // Projection passes.
  void ProjectPerspective(CCamera& camera, const CRenderMesh& mesh);
  void ProjectParallel(CCamera& camera, const CRenderMesh& mesh);
  void ProjectCentral(CCamera& camera, const CRenderMesh& mesh);

  // Processor-specific stages (TransformSse.cpp, TransformP6.cpp, Transform3DNow.cpp,
  // TransformSseCamera.cpp), chosen per mesh by RunKernelStages (MeshKernels.cpp). It returns
  // false when the plain stages are to run instead.
  bool RunKernelStages(CCamera& camera, CFrame& frame, CRenderMesh& mesh, DrawFlags& flags);
  bool RunKernelFrameStages(CCamera& camera, const std::vector<CFrame*>& frames, CRenderMesh& mesh,
                            DrawFlags& flags);
  // Camera-space vertex normals of the path the current mesh took.
  void RebuildVertexNormalsForPath(const CRenderMesh& mesh);
  uint32_t TestBoxSSE(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void CullAndTransformSSE(CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                           DrawFlags& flags);
  bool IsBoundsOccludedSSE(CCamera& camera, const CRenderMesh& mesh);
  void ClassifyFacesSSE(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void ClassifyFacesUnclippedSSE(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void ProjectPerspectiveSSE(CCamera& camera, const CRenderMesh& mesh);
  void TransformClipBlocksSSE(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void TransformProjectBlocksSSE(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void ViewBlocksToVerticesSSE(const CRenderMesh& mesh);
  void ScreenBlocksToVerticesSSE(const CRenderMesh& mesh);
  void CullAndTransformP6(CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                          DrawFlags& flags);
  // Returns the AND of the codes in the low byte and their OR in the next.
  uint32_t TransformClipVerticesP6(CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                                   size_t first, size_t count);
  void TransformProjectVerticesP6(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  bool IsBoundsOccludedP6(CCamera& camera, const CRenderMesh& mesh);
  void ClassifyFacesP6(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void ClassifyFacesUnclippedP6(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  void ProjectPerspectiveP6(CCamera& camera, const CRenderMesh& mesh);
  uint32_t m_KernelPath = 0;  // the MeshPath of the current mesh

  // Lights and lighting.
  void AddLight(C3DLight* light);
  void RemoveLight(C3DLight* light);
  void ClearLights() { m_Lights.clear(); }
  void SetupLights(CCamera& camera, CFrame& frame, const CRenderMesh& mesh, DrawFlags flags);
  const uint32_t* LightVertices(CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                                DrawFlags flags);
  void RebuildVertexNormals(const CRenderMesh& mesh);
  const uint32_t* ComputeSpecular(CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                                  DrawFlags flags);
  uint32_t GenerateTexCoords(CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                             DrawFlags flags);
  uint32_t ComputeFog(CCamera& camera, CFrame& frame, const CRenderMesh& mesh, DrawFlags flags);

  // Wireframe face walkers: outlines into the CWirePolygon that m_Output points at.
  void DrawFacesWirePerspective(CCamera& camera, const CRenderMesh& mesh);
  void DrawFacesWireParallel(CCamera& camera, const CRenderMesh& mesh);
  void DrawFacesWireCentral(CCamera& camera, const CRenderMesh& mesh);

  // Face emitters. The variant of the draw key (flags & kDrawKeyMask, FaceKeys.h) walks the
  // mesh's groups: each face not culled is drawn now through m_Output (the CVertexBatch, with
  // the CD3DRenderStates in m_MaterialState; or the Rasterizer, with the CSoftRenderStates),
  // cut first when it crosses the near or far plane, or appended to the deferred lists. The
  // draw tag is 0 afterwards.
  void EmitFacesD3D(CCamera& camera, const CRenderMesh& mesh, DrawFlags flags);
  void EmitFacesSoft(CCamera& camera, const CRenderMesh& mesh, DrawFlags flags);
  template <uint32_t Key>
  void DrawFacesD3D(CCamera& camera, const CRenderMesh& mesh);
  template <uint32_t Key>
  void DrawFacesSoft(CCamera& camera, const CRenderMesh& mesh);
  // The current face (the face cursors and m_GenTexCoordsOut, which these do not move): drawn
  // whole, cut at both planes and drawn, or deferred whole or cut.
  template <uint32_t Key>
  void EmitFaceD3D();
  template <uint32_t Key>
  void ClipFaceD3D(const CCamera& camera);
  template <uint32_t Key>
  void EmitFaceSoft();
  template <uint32_t Key>
  void ClipFaceSoft(const CCamera& camera);
  template <uint32_t Key>
  void DeferFace(CMaterial* material, uint32_t textureKey);
  template <uint32_t Key>
  void ClipDeferredFace(const CCamera& camera, CMaterial* material, uint32_t textureKey);

  void StartTimer(MeshTimer t);
  void StopTimer(MeshTimer t);

  AlignedArray<C3DVector4> m_ViewVertices;
  AlignedArray<CScreenVertex> m_ScreenVertices;
  AlignedArray<uint8_t> m_VertexCodes;
  AlignedArray<uint8_t> m_FaceFlags;
  AlignedArray<uint8_t> m_MaskedFaceFlags;
  uint8_t* m_DrawFaceFlags = nullptr;
  AlignedArray<C3DVector4> m_FaceNormals;
  C3DVector m_EyeObject;
  C3DVector m_ViewDirObject;
  AlignedArray<CNormalSlot> m_VertexNormals;
  std::vector<CMaterial*> m_GroupMaterials;
  std::vector<C3DLight*> m_Lights;
  AlignedArray<CLightRecord> m_LightRecords;
  AlignedArray<uint32_t> m_Diffuse;
  uint32_t* m_DiffuseOut = nullptr;
  AlignedArray<uint32_t> m_Specular;
  uint32_t* m_SpecularOut = nullptr;
  uint32_t m_TexGenMode[2] = {0, kModeUnset};
  const CTexCoord* m_TexGenSource[2] = {nullptr, nullptr};
  size_t m_TexGenSourceCount[2] = {0, 0};  // corners the source holds
  CTexCoord m_TexGenOffset[2];
  CTexCoord m_TexGenScale[2];
  AlignedArray<CTexCoord> m_GenTexCoords[2];
  const CTexCoord* m_GenTexCoordsOut[2] = {nullptr, nullptr};
  uint32_t m_ColorMode = kModeUnset;
  uint32_t m_FogMode = kModeUnset;
  uint32_t m_CodeOr = 0;
  uint32_t m_CodeAnd = 0;
  COcclusionMap* m_OcclusionMap = nullptr;
  const uint8_t* m_FaceMask = nullptr;
  size_t m_FaceMaskCount = 0;
  uint32_t m_FaceCapacity = 0, m_VertexCapacity = 0, m_LightCapacity = 0, m_WedgeCapacity = 0;
  uint32_t m_NormalSlotCapacity = 0;
  uint32_t m_NormalSlotCount = 0;  // slots of the current mesh
  float m_FogStartW = 0.0f, m_FogEndW = 0.0f, m_FogScale = 0.0f;
  CStageTimer m_Timers[kTimerCount];
  uint32_t m_ProjectedVertexCount = 0;
  uint32_t m_MeshCount = 0;
  uint32_t m_VisibleMeshCount = 0;
  uint32_t m_FacesSeen = 0, m_FacesDrawn = 0;
  void* m_Output = nullptr;
  void* m_MaterialState = nullptr;
  CMaterial* m_MaterialOverride = nullptr;
  CMaterial* const* m_GroupMaterialOverrides = nullptr;

  // Face emission. Other names of these fields: pCurFace, pCurColorFace (the wedge indices),
  // pCurFaceFlags; materialKey and pFaceMaterialKeys (texture keys); drawTag; deferredFaces
  // and deferredVertices; and of the arrays they read: pFaceFlags m_DrawFaceFlags,
  // pCameraVertices m_ViewVertices, pVertexClip m_VertexCodes, pDiffuse/pSpecular
  // m_DiffuseOut/m_SpecularOut, pGenUV0/pGenUV1 m_GenTexCoordsOut, nFacesVisited/nFacesDrawn
  // m_FacesSeen/m_FacesDrawn, pRenderStates m_MaterialState.
  const uint16_t* m_FaceVertexCursor = nullptr;
  const uint16_t* m_FaceWedgeCursor = nullptr;
  const uint8_t* m_FaceFlagCursor = nullptr;
  uint32_t m_TextureKey = 0;                    // of every face when there is no key list
  const uint32_t* m_FaceTextureKeys = nullptr;  // one per face, or null
  uint32_t m_DrawTag = 0;                       // copied into every deferred face
  uint32_t m_FaceClipCode = 0;                  // software faces: flag byte & 0x3F
  std::vector<CDeferredVertex> m_DeferredVertices;
  std::vector<CDeferredFace> m_DeferredFaces;
  std::vector<const CDeferredFace*> m_DrawOrder;  // rebuilt by every flush
  std::deque<CMaterial> m_MaterialSnapshots;      // addresses stay while it grows
  CStageTimer m_FlushTimer;

 private:
  enum class Kind { Perspective, Parallel, Central };
  template <Kind K, bool Clipped>
  void ClassifyObjectSpace(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  template <bool Parallel, bool Clipped>
  void ClassifyCameraSpace(CCamera& camera, const CRenderMesh& mesh);
  template <bool Clipped>
  void ClassifyFaceBlocksSSE(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  template <bool Clipped>
  void ClassifyFacePlanesP6(CCamera& camera, CFrame& frame, const CRenderMesh& mesh);
  template <bool Clipped>
  void CompleteFace(size_t face, bool backFacing, const uint16_t* corners);
  template <Kind K>
  void Project(CCamera& camera, const CRenderMesh& mesh);
  template <Kind K>
  void DrawFacesWire(CCamera& camera, const CRenderMesh& mesh);
  void TransformCoded(CCamera& camera, const C3DTransform& t, const C3DVector* positions,
                      size_t first, size_t count);
  void StartCoding();
  void RunFacePass(CCamera& camera, CFrame* frame, const CRenderMesh& mesh, DrawFlags flags);
  void RunProjection(CCamera& camera, const CRenderMesh& mesh, DrawFlags flags);
  void SetupLightsCameraSpace(CCamera& camera, CFrame& frame);
  void RebuildNormalsTimed(const CRenderMesh& mesh);
  // The lit point and unit normal of wedge w in the working space.
  void WedgePointNormal(const CRenderMesh& mesh, size_t w, bool cameraSpace, C3DVector& p,
                        C3DVector& n) const;

  bool BuildDrawOrder();  // false when nothing is deferred or nothing is bound

  std::vector<C3DVector> m_SphereNormals;  // object-space sphere map scratch
};

}  // namespace Vorngen
