// Mesh renderer: capacities, the pipeline's entries, transform with clip codes, face passes and
// projection on the plain path.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include "meshdraw/MeshFixtures.h"
#include "meshdraw/MeshRenderer.h"
#include "platform/CpuInfo.h"
#include "support/LogCapture.h"

using namespace meshtest;

namespace {

// Runs the mesh renderer stage by stage and reads its member arrays back: capacities first, then
// view vertices, clip codes, face flags and screen vertices. Some tests enter through BeginMesh or
// BeginMeshFrames, others call one stage directly, after EnsureCapacity and sometimes with
// hand-written input. The renderer keeps its arrays between calls, so a test that runs two passes
// must copy or check the first before starting the second. These three flags are the usual
// request: transform, box test and light.
constexpr DrawFlags kPipeline = kDrawTransform | kDrawBoxTest | kDrawLight;

// Sets the counts only and leaves the arrays empty, so the result suits sizing but not drawing.
CRenderMesh Counts(uint32_t vertices, uint32_t faces, uint32_t wedges) {
  CRenderMesh m;
  m.vertexCount = vertices;
  m.faceCount = faces;
  m.splitVertexCount = wedges;
  return m;
}

// The plain stages, whatever the processor.

struct RendererFixture : ::testing::Test {
  // Members are constructed in declaration order, so plain exists before the renderer and is
  // destroyed after it.
  RendererFixture() : renderer(2048, 2048, 16), camera(ScreenCamera()) {}
  PlainStages plain;
  CMeshRenderer renderer;
  CCamera camera;
  CFrame frame;
};

}  // namespace

TEST(MeshRendererCapacityTest, CapacitiesGrowInStepsOf2048AndWedgesFollowTheVertices) {
  CMeshRenderer r(2048, 2048, 16);
  struct Step {
    uint32_t vertices, faces, wedges;
    uint32_t vertexCapacity, faceCapacity, wedgeCapacity;
  };
  // The rows share one renderer, so each starts from the capacities the row before left;
  // reordering them changes the expected numbers. In the first row the vertices grow to 4096 while
  // the wedges stay at 2048.
  const Step steps[] = {
      {2049, 10, 100, 4096, 2048, 2048},
      {100, 2049, 5000, 4096, 4096, 6144},
      {100, 10, 100, 4096, 4096, 4096},  // wedges back to the vertex capacity; nothing shrinks
  };
  for (const Step& s : steps) {
    r.EnsureCapacity(Counts(s.vertices, s.faces, s.wedges));
    EXPECT_EQ(r.m_VertexCapacity, s.vertexCapacity);
    EXPECT_EQ(r.m_FaceCapacity, s.faceCapacity);
    EXPECT_EQ(r.m_WedgeCapacity, s.wedgeCapacity);
    EXPECT_EQ(r.m_ViewVertices.size(), s.vertexCapacity);
    // Generated texture coordinates are held per face corner, three to a face, not per vertex.
    EXPECT_EQ(r.m_GenTexCoords[1].size(), 3 * s.faceCapacity);
    EXPECT_EQ(r.m_Diffuse.size(), s.wedgeCapacity);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.m_ScreenVertices.data()) % 64, 0u);
  }
  CMeshRenderer fresh(2048, 2048, 16);
  // A count exactly on a step still gets one step more when the array has to grow: 4096 / 2048 + 1
  // = 3 steps, or 6144.
  fresh.EnsureCapacity(Counts(4096, 10, 10));
  EXPECT_EQ(fresh.m_VertexCapacity, 6144u);
}

TEST(MeshRendererCapacityTest, VertexNormalsCoverEveryNormalSlot) {
  CMeshRenderer r(2048, 2048, 16);
  // The counts alone would fit the initial capacities. Only the index 5000 in cornerNormals asks
  // for more, so the normal array must be sized by the largest index, 5000 + 1, while the wedge
  // capacity stays at 2048.
  CRenderMesh m = Counts(10, 1, 3);
  m.cornerCount = 3;
  m.cornerNormals.push_back(5000);  // a slot far past the wedges
  m.cornerNormals.push_back(0);
  m.cornerNormals.push_back(1);
  r.EnsureCapacity(m);
  EXPECT_EQ(r.m_WedgeCapacity, 2048u);
  EXPECT_GE(r.m_VertexNormals.size(), 5001u);
}

TEST(MeshRendererCapacityTest, LightRecordsGrowByEightWhenTheListIsFull) {
  CMeshRenderer r(2048, 2048, 0);
  EXPECT_EQ(r.m_LightCapacity, 0u);
  EXPECT_EQ(r.m_LightRecords.capacity(), 0u);
  // Sized once and never grown, because the renderer's list holds the addresses of these elements.
  std::vector<C3DLight> lights(9);
  r.AddLight(&lights[0]);
  EXPECT_EQ(r.m_LightCapacity, 8u);
  // Lights 2 to 8 fill the first eight records; the ninth finds the list full and takes the
  // capacity from 8 to 16.
  for (size_t i = 1; i < 9; ++i) r.AddLight(&lights[i]);
  EXPECT_EQ(r.m_LightCapacity, 16u);
  r.RemoveLight(&lights[8]);
  r.RemoveLight(&lights[8]);  // not in the list: nothing changes
  EXPECT_EQ(r.m_Lights.size(), 8u);
  EXPECT_EQ(r.m_Lights[7], &lights[7]);
}

TEST(MeshRendererTest, BitExpandTableAndTheCallersRoundingMode) {
  // The SSE control register belongs to the thread and outlives the test, so it is put back at the
  // end.
  const unsigned saved = _mm_getcsr();
  _mm_setcsr(0x1F80);  // round to nearest
  CMeshRenderer r(2048, 2048, 16);
  InitBitExpandTable();
  // 0xA5 is 10100101 in binary, expanded to one byte per bit; the pattern reads the same from
  // either end.
  const uint8_t expected[8] = {1, 0, 1, 0, 0, 1, 0, 1};
  for (int j = 0; j < 8; ++j) EXPECT_EQ(BitExpandTable[0xA5][j], expected[j]);
  CCamera camera = ScreenCamera();
  CFrame frame;
  CRenderMesh mesh;
  Build(authoring::CubeDbMesh(), mesh);
  frame.SetPosition(CFrame::Root(), C3DVector(0, 0, 10));
  r.BeginMesh(camera, frame, mesh, kPipeline);
  // The mask drops the low six bits, the sticky exception flags that ordinary arithmetic may set,
  // and compares the rest, rounding mode included.
  EXPECT_EQ(_mm_getcsr() & 0xFFC0u, 0x1F80u);
  _mm_setcsr(saved);
}

TEST_F(RendererFixture, CubeVerticesProjectAsProjectToScreenGivesThem) {
  CRenderMesh mesh;
  Build(authoring::CubeDbMesh(), mesh);
  frame.SetPosition(CFrame::Root(), C3DVector(1, -2, 10));
  frame.SetOrientation(CFrame::Root(), CQuaternion(C3DVector(0.6f, 0.8f, 0), 0.7f));
  const uint8_t* faces = renderer.BeginMesh(camera, frame, mesh, kPipeline);
  ASSERT_FALSE(renderer.Rejected());
  EXPECT_EQ(renderer.m_CodeOr, 0u);  // wholly inside: unclipped passes
  // The expected values take the same transform and projection calls and are compared for exact
  // equality, so a reordering of the float arithmetic in the plain stages can fail this test.
  const C3DTransform t = C3DTransform::FromFrames(camera.Frame(), frame, C3DTransform::kFull);
  int used = 0;
  for (uint32_t v = 0; v < 8; ++v) {
    // Equality rather than a bit test: the vertex must be marked as used and carry no clip bit.
    // The used mark does not enter m_CodeOr, which is 0 above.
    if (renderer.m_VertexCodes[v] != kVertexUsed) continue;
    ++used;
    const CScreenVertex s = camera.ProjectToScreen(t.Apply(mesh.vertices[v]));
    const CScreenVertex& got = renderer.m_ScreenVertices[v];
    EXPECT_EQ(got.x, s.x);
    EXPECT_EQ(got.y, s.y);
    EXPECT_EQ(got.z, s.z);
    EXPECT_EQ(got.rhw, s.rhw);
  }
  int visible = 0;
  for (uint32_t f = 0; f < 12; ++f) {
    EXPECT_TRUE(faces[f] == 0 || faces[f] == kFaceCulled) << f;
    visible += faces[f] == 0;
  }
  EXPECT_EQ(visible, 6);  // three sides of a turned cube
  // Three sides meeting at one corner touch 4 + 2 + 1 = 7 vertices; the eighth belongs to culled
  // faces only and is not projected.
  EXPECT_EQ(used, 7);
  EXPECT_EQ(renderer.m_ProjectedVertexCount, 7u);
  EXPECT_EQ(renderer.m_VisibleMeshCount, 1u);
}

TEST_F(RendererFixture, ClipCodesOfSingleVertices) {
  const float z = 10.0f;
  // An edge slope times the depth gives the view coordinate of that edge at z = 10. A point on an
  // edge counts as inside, so the outside cases step 0.01 beyond it. The top is the smaller y: t -
  // 0.01 is above the view.
  const float l = camera.LeftSlope() * z, r = camera.RightSlope() * z;
  const float t = camera.TopSlope() * z, b = camera.BottomSlope() * z;
  struct Case {
    C3DVector v;
    uint8_t code;
  };
  const Case cases[] = {
      {{0, 0, 1.0f}, 0},  // on the near plane: inside
      {{0, 0, 0.9999f}, kClipNear},
      {{0, 0, 1000.0f}, 0},
      {{0, 0, 1000.1f}, kClipFar},
      {{l - 0.01f, 0, z}, kClipLeft},
      {{r + 0.01f, t - 0.01f, z}, kClipRight | kClipTop},
      {{0, b + 0.01f, z}, kClipBottom},
      {{l, b, z}, 0},
  };
  std::vector<C3DVector> vertices;
  for (const Case& c : cases) vertices.push_back(c.v);
  CRenderMesh mesh;
  Build(Triangles(vertices, {}), mesh);
  renderer.EnsureCapacity(mesh);
  // The flags come to 0. The stage is entered without BeginMesh, so no face pass adds used marks
  // to the codes compared below.
  renderer.CullAndTransform(camera, frame, mesh, kDrawTransform & 0);  // no box test: codes
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(renderer.m_VertexCodes[i], cases[i].code) << i;
  // One inside vertex clears the AND, while the cases together set each of the six clip bits in
  // the OR.
  EXPECT_EQ(renderer.m_CodeAnd, 0u);
  EXPECT_EQ(renderer.m_CodeOr, 0x3Fu);
}

TEST_F(RendererFixture, FaceFlagsCarryTheCodesOfTheirVertices) {
  const float z = 10.0f;
  const float l = camera.LeftSlope() * z - 1, r = camera.RightSlope() * z + 1;
  // 0..2: all left; 3..5: left, right, inside (front-facing); 6 shares vertex 5; edge-on face.
  const std::vector<C3DVector> v = {{l, 0, z}, {l, 1, z}, {l - 1, 0, z}, {l, 0, z}, {r, 0, z},
                                    {0, 3, z}, {1, 4, z}, {0, 0, 5},     {0, 1, 6}, {0, 0, 7}};
  CRenderMesh mesh;
  // Faces wound to face the eye at the origin: (b - a) x (c - a) . a < 0.
  Build(Triangles(v, {0, 2, 1, 5, 3, 6, 3, 5, 4, 7, 8, 9}), mesh);
  renderer.BeginMesh(camera, frame, mesh, kPipeline);
  ASSERT_FALSE(renderer.Rejected());
  // The winding does face the eye: (-1, 0, 0) x (0, 1, 0) = (0, 0, -1), and its dot product with
  // the first vertex is -10. The face goes because its three vertices share the left bit.
  EXPECT_EQ(renderer.m_FaceFlags[0], kFaceCulled);  // wholly left
  EXPECT_EQ(renderer.m_FaceFlags[1], kClipLeft);    // 5, 3, 6: only 3 is outside
  // Vertices 3 and 5 were already marked by face 1 when this face combined its codes, hence
  // kVertexUsed here and not there. The flags therefore depend on the order of the faces.
  EXPECT_EQ(renderer.m_FaceFlags[2], kClipLeft | kClipRight | kVertexUsed);
  // (0, 1, 1) x (0, 0, 2) = (2, 0, 0), whose dot product with (0, 0, 5) is 0; the test is strict,
  // so an edge-on face is culled.
  EXPECT_EQ(renderer.m_FaceFlags[3], kFaceCulled);  // in the plane x = 0 through the eye
  EXPECT_EQ(renderer.m_VertexCodes[7] & kVertexUsed, 0);
  EXPECT_EQ(renderer.m_ScreenVertices[7].rhw, 0.0f);  // used by no visible face: not projected
}

TEST_F(RendererFixture, EmptyMeshIsRejectedOnTheCodedPath) {
  CRenderMesh mesh;
  Build(Triangles({}, {}), mesh);
  renderer.EnsureCapacity(mesh);
  renderer.CullAndTransform(camera, frame, mesh, 0);
  // The AND starts with all bits set and no vertex clears any, so an empty mesh looks like one
  // wholly outside.
  EXPECT_EQ(renderer.m_CodeAnd, 0xFFFFFFFFu);
  EXPECT_TRUE(renderer.Rejected());
}

TEST_F(RendererFixture, TwoFramesWithoutMarksMatchTheSingleFrame) {
  CRenderMesh mesh;
  Build(authoring::CubeDbMesh(), mesh);
  CFrame parent;
  parent.SetPosition(CFrame::Root(), C3DVector(5, 0, 0));
  CFrame child(&parent, C3DVector(0, 0, 12), CQuaternion(C3DVector(0, 1, 0), 0.4f), 1.0f);
  renderer.EnsureCapacity(mesh);
  renderer.CullAndTransform(camera, child, mesh, 0);
  // Copied, because the two-frame pass writes the same m_ViewVertices array.
  const std::vector<C3DVector4> single(renderer.m_ViewVertices.begin(),
                                       renderer.m_ViewVertices.begin() + 8);
  // One mark per vertex: 0 follows the child frame, 1 its parent.
  mesh.vertexMarks.insert(mesh.vertexMarks.begin(), 8, 0);
  renderer.TransformTwoFrames(camera, child, mesh);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(renderer.m_ViewVertices[i].x, single[i].x);
    EXPECT_EQ(renderer.m_ViewVertices[i].z, single[i].z);
  }
  mesh.vertexMarks[3] = 1;  // follows the parent: (1, 1, -1) + (5, 0, 0)
  renderer.TransformTwoFrames(camera, child, mesh);
  EXPECT_FLOAT_EQ(renderer.m_ViewVertices[3].x, 6.0f);
  EXPECT_FLOAT_EQ(renderer.m_ViewVertices[3].z, -1.0f);
  EXPECT_TRUE(renderer.m_VertexCodes[3] & kClipNear);
}

TEST_F(RendererFixture, FrameListsAreCheckedAgainstTheVertexCount) {
  CRenderMesh mesh;
  Build(authoring::CubeDbMesh(), mesh);
  CFrame a, b;
  a.SetPosition(CFrame::Root(), C3DVector(0, 0, 10));
  b.SetPosition(CFrame::Root(), C3DVector(0, 0, 20));
  // Each count is the length of a run of consecutive vertices that follows one frame, and the runs
  // must add up to the mesh's 8 vertices; 4 + 3 leaves one without a frame.
  mesh.nodeVertexCounts.push_back(4);
  mesh.nodeVertexCounts.push_back(3);  // one vertex short
  testsupport::LogCapture log;
  renderer.BeginMeshFrames(camera, {&a, &b}, mesh, kDrawTransform | kDrawCameraSpace);
  EXPECT_TRUE(renderer.Rejected());
  EXPECT_TRUE(log.Contains("sommets par cadre"));
  mesh.nodeVertexCounts[1] = 4;
  renderer.BeginMeshFrames(camera, {&a}, mesh, kDrawTransform | kDrawCameraSpace);
  EXPECT_TRUE(renderer.Rejected());  // fewer frames than runs
  renderer.BeginMeshFrames(camera, {&a, &b}, mesh, kDrawTransform | kDrawCameraSpace);
  // A refusal does not stick: the next valid call clears it.
  ASSERT_FALSE(renderer.Rejected());
  EXPECT_FLOAT_EQ(renderer.m_ViewVertices[3].z, 9.0f);  // (1, 1, -1) in a
  // Vertex 4 opens the second run, so it follows b: 1 + 20 = 21.
  EXPECT_FLOAT_EQ(renderer.m_ViewVertices[4].z, 21.0f);
}

TEST_F(RendererFixture, CentralProjectionKeepsPointsOnTheScreenPlane) {
  CCamera c = ScreenCamera();
  c.SetKind(kCameraEyePoint);
  c.SetEyePoint(C3DVector(0, 0, -50));
  CRenderMesh mesh;
  Build(Triangles({{3, 4, 0}, {3, 4, 50}}, {}), mesh);
  renderer.EnsureCapacity(mesh);
  for (int i = 0; i < 2; ++i) {
    // The transform and face passes are not run here, so view positions and used marks are written
    // by hand.
    renderer.m_ViewVertices[i] = C3DVector4{3, 4, i ? 50.0f : 0.0f, 0};
    renderer.m_VertexCodes[i] = kVertexUsed;
  }
  // Points move towards the eye's axis by h = 50 / (50 + z), with the eye 50 in front of the plane
  // z = 0. At z = 0 h is 1 and x stays 3; at z = 50 it is 0.5 and x becomes 1.5.
  renderer.ProjectCentral(c, mesh);
  EXPECT_EQ(renderer.m_ScreenVertices[0].x, c.CenterX() + c.ScaleX() * 3);
  EXPECT_EQ(renderer.m_ScreenVertices[0].y, c.CenterY() + c.ScaleY() * 4);
  // Halfway to the centre for z = 50 (h = 0.5).
  EXPECT_FLOAT_EQ(renderer.m_ScreenVertices[1].x, c.CenterX() + c.ScaleX() * 1.5f);
}

TEST_F(RendererFixture, FaceMasksApplyToOneMeshOnly) {
  CRenderMesh mesh;
  Build(authoring::CubeDbMesh(), mesh);
  frame.SetPosition(CFrame::Root(), C3DVector(0, 0, 10));
  std::vector<uint8_t> mask(12, 1);
  // A zero hides the face; a nonzero entry lets its computed flag through.
  mask[0] = mask[1] = 0;
  renderer.SetFaceMask(mask.data(), mask.size());
  const uint8_t* faces = renderer.BeginMesh(camera, frame, mesh, kPipeline);
  // The masked result goes to an array of its own, so m_FaceFlags still holds the unmasked flags
  // for the comparison below.
  EXPECT_EQ(faces, renderer.m_MaskedFaceFlags.data());
  for (int f = 0; f < 12; ++f)
    EXPECT_EQ(faces[f], mask[f] ? renderer.m_FaceFlags[f] : kFaceCulled) << f;
  EXPECT_EQ(renderer.BeginMesh(camera, frame, mesh, kPipeline), renderer.m_FaceFlags.data());

  // A rejected mesh still consumes its mask.
  frame.SetPosition(CFrame::Root(), C3DVector(0, 0, -10));
  renderer.SetFaceMask(mask.data(), mask.size());
  EXPECT_EQ(renderer.BeginMesh(camera, frame, mesh, kPipeline), renderer.m_MaskedFaceFlags.data());
  EXPECT_TRUE(renderer.Rejected());
  EXPECT_EQ(renderer.m_FaceMask, nullptr);

  // A mask shorter than the mesh is refused.
  testsupport::LogCapture log;
  // Eleven entries for twelve faces. The cube is still behind the eye, so only the returned array
  // and the log tell the refusal apart.
  renderer.SetFaceMask(mask.data(), 11);
  EXPECT_EQ(renderer.BeginMesh(camera, frame, mesh, kPipeline), renderer.m_FaceFlags.data());
  EXPECT_TRUE(log.Contains("Masque de faces refusé"));
}

TEST_F(RendererFixture, WithoutTheTransformBitOnlyTheMeshIsCounted) {
  CRenderMesh mesh;
  Build(authoring::CubeDbMesh(), mesh);
  frame.SetPosition(CFrame::Root(), C3DVector(0, 0, 10));
  renderer.BeginMesh(camera, frame, mesh, kDrawBoxTest);
  EXPECT_EQ(renderer.m_MeshCount, 1u);
  EXPECT_EQ(renderer.m_VisibleMeshCount, 0u);
  EXPECT_EQ(renderer.m_ProjectedVertexCount, 0u);
  // No stage wrote a code, so the slot still reads 0.
  EXPECT_EQ(renderer.m_VertexCodes[0], 0);
}

TEST_F(RendererFixture, EndMeshReturnsThePerMeshRequestsToRest) {
  // Each request gets a value other than its resting one, which is kModeUnset for the fog but 0
  // for texture generation. The colour mode is observed through VertexColorFlag.
  renderer.m_ColorMode = 1;
  renderer.m_FogMode = kFogLinear;
  renderer.m_TexGenMode[1] = kTexGenPlanar;
  CRenderMesh mesh;
  EXPECT_EQ(renderer.VertexColorFlag(camera, frame, mesh, 0), uint32_t(kDrawDiffuse));
  renderer.EndMesh();
  EXPECT_EQ(renderer.VertexColorFlag(camera, frame, mesh, 0), 0u);
  EXPECT_EQ(renderer.m_FogMode, kModeUnset);
  EXPECT_EQ(renderer.m_TexGenMode[1], 0u);
}
