// Mesh builder: checked indices, derived planes and split vertices, blocks and terminators, and
// the two re-expressions of vertex positions.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "authoring/MeshFixtures.h"
#include "render3d/FastSqrt.h"
#include "render3d/MeshBuilder.h"
#include "render3d/Near3D.h"
#include "support/LogCapture.h"

using namespace Vorngen;

namespace {

// Bit pattern that ends the float arrays.
constexpr uint32_t kAllBits = 0xFFFFFFFFu;

// A fan of triangles (0, i, i + 1) over n vertices placed along a parabola.
DbMesh FanMesh(uint32_t n) {
  // n vertices give n - 2 faces. No three points of a parabola are collinear, so no face is
  // degenerate, and x equals the vertex number, which lets tests read from x which vertex a lane
  // holds. Indices are 16 bits wide, so n must stay within that range.
  DbMesh m;
  m.name = "fan";
  for (uint32_t i = 0; i < n; ++i) m.vertices.push_back(C3DVector(float(i), float(i * i), 1.0f));
  for (uint32_t i = 1; i + 1 < n; ++i)
    for (uint32_t v : {0u, i, i + 1}) m.faceIndices.push_back(uint16_t(v));
  m.vertexCount = n;
  m.faceCount = uint32_t(m.faceIndices.size() / 3);
  m.cornerCount = uint32_t(m.faceIndices.size());
  return m;
}

// A block holds four vertices component by component: four x values, then four y, then four z.
// Component 0 therefore starts at v[0] and component 1 at v[4].
std::vector<float> Lanes(const CVertexBlock& b, int component) {
  return {b.v[4 * component], b.v[4 * component + 1], b.v[4 * component + 2],
          b.v[4 * component + 3]};
}

// All bits set is a NaN, which compares unequal even to itself, so the test has to look at the
// bits.
bool IsTerminator(float f) { return FloatBits(f) == kAllBits; }

}  // namespace

TEST(MeshBuilderTest, VertexBlocksRepeatTheLastVertexAndPadToAnEvenCount) {
  struct Case {
    uint32_t vertices;
    std::vector<std::vector<float>> xLanes;  // x of each record before the terminator
  };
  // Five vertices fill one block and a quarter of the next, whose free lanes repeat vertex 4. Nine
  // need three blocks, and a fourth of zeros makes the count even. Eight fit exactly and get no
  // padding.
  const Case cases[] = {
      {5, {{0, 1, 2, 3}, {4, 4, 4, 4}}},
      {9, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 8, 8, 8}, {0, 0, 0, 0}}},
      {8, {{0, 1, 2, 3}, {4, 5, 6, 7}}},
  };
  for (const Case& c : cases) {
    C3DMesh m;
    ASSERT_TRUE(MeshBuilder(FanMesh(c.vertices), m, 0));
    // The extra block is the terminator, which comes after the padding and is not part of the even
    // count.
    ASSERT_EQ(m.vertexBlocks.size(), c.xLanes.size() + 1) << c.vertices;
    for (size_t r = 0; r < c.xLanes.size(); ++r)
      EXPECT_EQ(Lanes(m.vertexBlocks[r], 0), c.xLanes[r]);
    EXPECT_EQ(Lanes(m.vertexBlocks[1], 1)[3], c.xLanes[1][3] * c.xLanes[1][3]);  // y = x * x
    EXPECT_TRUE(IsTerminator(m.vertexBlocks.end()[-1].v[0]));
    // The plain vertex array also carries one entry past the last vertex as its terminator.
    ASSERT_EQ(m.vertices.size(), c.vertices + 1);
    EXPECT_TRUE(IsTerminator(m.vertices[c.vertices].x));
  }
}

TEST(MeshBuilderTest, FaceBlocksFillMissingPlacesWithTheLastFaceAndTheLargestDistance) {
  C3DMesh m;
  ASSERT_TRUE(MeshBuilder(FanMesh(8), m, 0));  // 6 faces
  // Six faces take one full block, one block with two faces, and the terminator.
  ASSERT_EQ(m.faceBlocks.size(), 3u);
  const CFaceBlock& partial = m.faceBlocks[1];
  for (int lane = 0; lane < 4; ++lane) {
    // Lanes 0 and 1 hold faces 4 and 5. Lanes 2 and 3 repeat the normal of face 5, but with
    // FLT_MAX as distance.
    const C3DPlane& p = m.facePlanes[lane < 2 ? 4 + lane : 5];
    EXPECT_EQ(partial.v[lane], p.normal.x);
    EXPECT_EQ(partial.v[8 + lane], p.normal.z);
    EXPECT_EQ(partial.v[12 + lane], lane < 2 ? p.d : FLT_MAX);
  }
  EXPECT_TRUE(IsTerminator(m.faceBlocks[2].v[0]));
  ASSERT_EQ(m.facePlanes.size(), 7u);
  EXPECT_TRUE(IsTerminator(m.facePlanes[6].normal.x));
  // Six faces have 18 corners, and the 16-bit index list ends with 0xFFFF.
  EXPECT_EQ(m.faceIndices.size(), 19u);
  EXPECT_EQ(m.faceIndices[18], 0xFFFF);
}

TEST(MeshBuilderTest, DegenerateFacesAndEdgesGiveFinitePlanes) {
  DbMesh d = FanMesh(3);
  // With b = c the cross product of the sides is zero. Normalising it would divide by zero and
  // spread NaN into the planes, so the builder falls back to the normal (0, 0, 1).
  d.vertices = {C3DVector(0, 0, 0), C3DVector(1, 1, 1), C3DVector(1, 1, 1)};  // b = c
  d.materialNames = {"m"};
  C3DMesh m;
  ASSERT_TRUE(MeshBuilder(d, m, 1));
  EXPECT_EQ(m.facePlanes[0].normal, C3DVector(0, 0, 1));
  ASSERT_EQ(m.edgePlanes.size(), 3u);
  for (const C3DPlane& p : m.edgePlanes) {
    EXPECT_TRUE(std::isfinite(p.normal.x) && std::isfinite(p.normal.y) &&
                std::isfinite(p.normal.z) && std::isfinite(p.d));
  }
  EXPECT_EQ(m.edgePlanes[1], C3DPlane());  // the zero-length edge b -> c excludes nothing
}

TEST(MeshBuilderTest, FaceMaterialsFollowTheMaterialFaceCounts) {
  DbMesh d = FanMesh(7);  // 5 faces
  d.materialNames = {"a", "b"};
  // The counts run over the faces in order: the first two belong to material 0 and the next three
  // to material 1. They add up to the five faces of the fan.
  d.materialFaceCounts = {2, 3};
  C3DMesh m;
  ASSERT_TRUE(MeshBuilder(d, m, 3));
  EXPECT_EQ(std::vector<uint16_t>(m.faceMaterials.begin(), m.faceMaterials.end()),
            (std::vector<uint16_t>{0, 0, 1, 1, 1}));
  EXPECT_EQ(m.materialCount, 2u);
  EXPECT_EQ(m.splitVertexCount, 0u);  // no split data and no corner normals
  EXPECT_TRUE(m.cornerNormals.empty());
  EXPECT_EQ(m.flags, uint32_t(kMeshFaceData | kMeshTextureData));
}

TEST(MeshBuilderTest, SplitVerticesFromCornerNormalsGiveOneNormalPerSplitVertex) {
  const DbMesh cube = authoring::CubeDbMesh();
  C3DMesh m;
  ASSERT_TRUE(MeshBuilder(cube, m, 2));
  // Each cube vertex meets three faces with three normals.
  EXPECT_EQ(m.splitVertexCount, 24u);
  // Eight vertices times three faces make 24 split vertices, while the 36 corners plus a
  // terminator give the 37 entries checked below.
  EXPECT_EQ(m.normalCount, 24u);
  EXPECT_EQ(m.flags & kMeshSplitVertices, uint32_t(kMeshSplitVertices));
  ASSERT_EQ(m.cornerNormals.size(), 37u);
  EXPECT_EQ(m.cornerNormals[36], 0xFFFF);
  for (size_t c = 0; c < 36; ++c) {
    // Going from a corner to its split vertex must lead back to the same position and the same
    // normal. Otherwise merging corners would have changed the shape or the shading.
    const uint16_t s = m.cornerSplitVertices[c];
    EXPECT_EQ(m.splitPositions[s], cube.faceIndices[c]);
    EXPECT_EQ(m.cornerNormals[c], m.splitNormals[s]);
    const C3DVector4& n = m.normals[s];
    EXPECT_TRUE(testsupport::VectorNear(C3DVector(n.x, n.y, n.z), cube.cornerNormals[c]));
  }
  EXPECT_EQ(m.materialSplitCounts.size(), 1u);
  EXPECT_EQ(m.materialSplitCounts[0], 24u);
}

TEST(MeshBuilderTest, BoxVectorsComeFromTheBounds) {
  DbMesh d = authoring::CubeDbMesh(2.0f);
  // The first two axes are swapped, so a builder that assumed x, y, z order would put 4 and 5 in
  // the wrong components.
  d.bounds = COrientedBox(C3DVector(1, 2, 3), C3DVector(0, 1, 0), C3DVector(1, 0, 0),
                          C3DVector(0, 0, 1), 4, 5, 6);
  C3DMesh m;
  ASSERT_TRUE(MeshBuilder(d, m, 0));
  EXPECT_EQ(m.boxAxes[0].y, 4.0f);
  EXPECT_EQ(m.boxAxes[1].x, 5.0f);
  EXPECT_EQ(m.boxCentre.z, 3.0f);
  // Each row gathers one coordinate of the centre and of the three scaled axes. For x that is 1
  // from the centre, 0 * 4, 1 * 5 and 0 * 6.
  const float rowX[4] = {1, 0, 5, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.boxRows[0][i], rowX[i]);
  EXPECT_EQ(m.boxRows[2][3], 6.0f);
}

TEST(MeshBuilderTest, OutOfRangeIndicesRefuseTheMesh) {
  // Each case damages one thing in a fresh, valid cube. The flags select the build steps that read
  // the damaged data.
  struct Case {
    const char* what;
    void (*damage)(DbMesh&);
    int flags;
  };
  const Case cases[] = {
      {"face index", [](DbMesh& d) { d.faceIndices[4] = 8; }, 0},
      {"short vertex list", [](DbMesh& d) { d.vertices.pop_back(); }, 0},
      {"corner count", [](DbMesh& d) { d.cornerCount = 35; }, 0},
      {"short face planes", [](DbMesh& d) { d.facePlanes.pop_back(); }, 0},
      {"face material", [](DbMesh& d) { d.faceMaterials[3] = 1; }, 1},
      {"face counts", [](DbMesh& d) { d.materialFaceCounts = {13}; }, 2},
      {"vertex byte",
       [](DbMesh& d) {
         // With a single name the only valid byte is 0, so 1 is the first value out of range.
         d.auxNames = {"a"};
         d.vertexBytes.assign(8, 0);
         d.vertexBytes[7] = 1;
       },
       2},
      {"split position",
       [](DbMesh& d) {
         // The split data is complete and consistent except for position 9, which lies beyond the
         // cube's eight vertices. The next two cases likewise break one link each.
         d.cornerSplitVertices.assign(36, 0);
         d.splitVertexPositions = {9};
         d.splitVertexNormals = {0};
         d.normals = {C3DVector(0, 0, 1)};
       },
       2},
      {"split normal",
       [](DbMesh& d) {
         d.cornerSplitVertices.assign(36, 0);
         d.splitVertexPositions = {0};
         d.splitVertexNormals = {1};
         d.normals = {C3DVector(0, 0, 1)};
       },
       2},
      {"corner split vertex",
       [](DbMesh& d) {
         d.cornerSplitVertices.assign(36, 0);
         d.cornerSplitVertices[5] = 1;
         d.splitVertexPositions = {0};
         d.splitVertexNormals = {0};
         d.normals = {C3DVector(0, 0, 1)};
       },
       2},
      {"texture coordinates", [](DbMesh& d) { d.texCoords0.assign(35, {}); }, 2},
  };
  for (const Case& c : cases) {
    DbMesh d = authoring::CubeDbMesh();
    c.damage(d);
    C3DMesh m;
    // An old name in the output shows that a refused build clears the mesh and does not leave
    // earlier contents behind.
    m.name = "old";
    testsupport::LogCapture log;
    EXPECT_FALSE(MeshBuilder(d, m, c.flags)) << c.what;
    EXPECT_TRUE(log.Contains("Maillage cube refusé")) << c.what;
    EXPECT_TRUE(m.name.empty() && m.vertices.empty() && m.faceIndices.empty()) << c.what;
  }
}

TEST(MeshBuilderTest, EmptyMeshBuildsTerminatorsOnly) {
  // No vertices and no faces is a valid mesh, not an error, and each array checked here still gets
  // its terminator, so loops that run up to it end at once.
  DbMesh d;
  C3DMesh m;
  ASSERT_TRUE(MeshBuilder(d, m, 3));
  EXPECT_EQ(m.vertexBlocks.size(), 1u);
  EXPECT_EQ(m.faceBlocks.size(), 1u);
  EXPECT_EQ(m.vertices.size(), 1u);
  EXPECT_EQ(m.faceIndices.size(), 1u);
}

TEST(MeshBuilderTest, FlaggedVerticesMoveToTheParentOnceWithTheirBlocks) {
  DbMesh d = authoring::CubeDbMesh();
  d.cornerWords.assign(36, 0);
  // Marks are set per corner in the source but per vertex in the result, so all corners that use
  // vertex 7 carry the word.
  for (size_t c = 0; c < 36; ++c)
    if (d.faceIndices[c] == 7) d.cornerWords[c] = 0x00FF0000;
  C3DMesh m;
  ASSERT_TRUE(MeshBuilder(d, m, kBuildVertexMarks));
  EXPECT_EQ(m.vertexMarks[7], 1);
  EXPECT_EQ(m.vertexMarks[6], 0);

  CFrame parent;
  parent.SetPosition(CFrame::Root(), C3DVector(10, 0, 0));
  CFrame frame(&parent, C3DVector(0, 5, 0), CQuaternion(), 2.0f);
  // The second pass must change nothing. Applied again, the transform would take (2, 7, 2) to (4,
  // 19, 4). The parent's own offset of 10 does not enter, because the result is in parent space
  // and not in world space.
  for (int pass = 0; pass < 2; ++pass) BindFlaggedVertices(m, frame);
  // Vertex 7 = (1, 1, 1) in frame: (2, 2, 2) + (0, 5, 0) in the parent.
  EXPECT_TRUE(testsupport::VectorNear(m.vertices[7], C3DVector(2, 7, 2)));
  EXPECT_EQ(m.vertices[6], C3DVector(-1, 1, 1));
  EXPECT_EQ(m.flags & 0x10000010u, 0x10000010u);
  ASSERT_EQ(m.vertices.size(), 9u);
  EXPECT_TRUE(IsTerminator(m.vertices[8].x));
  // Vertex 7 sits in lane 3 of block 1, with x at v[3] and y at v[7]. The blocks are a second copy
  // of the positions and must follow each move.
  EXPECT_EQ(m.vertexBlocks[1].v[3], m.vertices[7].x);
  EXPECT_EQ(m.vertexBlocks[1].v[7], m.vertices[7].y);
}

TEST(MeshBuilderTest, VerticesRegroupedByNodeKeepFacesAndBlocksConsistent) {
  DbMesh d = authoring::CubeDbMesh();
  d.auxNames = {"left", "right"};
  d.vertexBytes.resize(8);
  for (int v = 0; v < 8; ++v) d.vertexBytes[v] = (v & 1) ? 1 : 0;  // +x vertices to "right"
  C3DMesh m;
  ASSERT_TRUE(MeshBuilder(d, m, 2));
  CSceneNode right, left;
  right.name = "right";
  left.name = "left";
  right.frame.SetPosition(CFrame::Root(), C3DVector(1, 0, 0));
  CFrame meshFrame;
  // The call reorders the vertices and rewrites the face indices in place, so both are copied
  // first, without their terminators.
  const std::vector<C3DVector> before(m.vertices.begin(), m.vertices.begin() + 8);
  const std::vector<uint16_t> corners(m.faceIndices.begin(), m.faceIndices.begin() + 36);
  // The nodes are passed as right, left while the names are stored as left, right, so the match
  // has to go by name and not by position.
  BindVerticesToNodes(m, {&right, &left}, meshFrame);

  ASSERT_EQ(m.nodeVertexCounts.size(), 2u);
  EXPECT_EQ(m.nodeVertexCounts[0], 4);
  EXPECT_EQ(m.nodeVertexCounts[1], 4);
  // From here on the vertex bytes number the nodes passed in, so the old names no longer apply.
  EXPECT_TRUE(m.auxNames.empty());
  for (size_t c = 0; c < 36; ++c) {
    // Each corner still names its old position, now expressed in its node's frame.
    const uint16_t old = corners[c];
    const C3DVector offset = (old & 1) ? C3DVector(1, 0, 0) : C3DVector();
    EXPECT_TRUE(testsupport::VectorNear(m.vertices[m.faceIndices[c]] + offset, before[old]));
    // Odd old vertices went to "right", which is node 0 in the list, so their byte changes from 1
    // to 0.
    EXPECT_EQ(m.vertexBytes[m.faceIndices[c]], (old & 1) ? 0 : 1);
  }
  for (size_t s = 0; s < m.splitVertexCount; ++s) EXPECT_LT(m.splitPositions[s], 8);
  ASSERT_EQ(m.vertices.size(), 9u);
  EXPECT_TRUE(IsTerminator(m.vertices[8].x));
  EXPECT_EQ(m.vertexBlocks[0].v[0], m.vertices[0].x);
  EXPECT_EQ(m.vertexBlocks[1].v[11], m.vertices[7].z);
}
