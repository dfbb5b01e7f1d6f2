// ".db" conversions: lights, derived mesh lists, compaction, tangents and baking.
#include <gtest/gtest.h>

#include "Near3D.h"
#include "authoring/DbFileWriter.h"
#include "render3d/DbScene.h"
#include "render3d/Light.h"

using namespace Vorngen;
using testsupport::QuatNear;
using testsupport::VectorNear;

// Fills plain structs in memory, runs one conversion and checks the fields it changed: a light
// record into a C3DLight, a mesh's corner data into split vertices and normal groups, animation
// keys into tangents, and a version 4 scene into version 11. The mesh tests start from TwoFaces
// and damage or vary its arrays before BuildDerived, so their expected numbers refer to the same
// two triangles. BuildDerived, ComputeTangents and Upgrade work in place, so a test that needs the
// earlier state copies it first.
TEST(ConvertDbLightTest, FlagsColorsAndKeptValues) {
  // The low five bits pass unchanged, higher ones move to other positions (0x300 becomes 0x3000),
  // and 0x20, 0x80 and 0x800 add nothing.
  struct Case {
    uint32_t flags, kind;
  } cases[] = {{0x440, 0x5100},
               {0x300, 0x3000},
               {0x1F, 0x1F},
               {0x10000000, 0x20000000},
               {0x20 | 0x80 | 0x800, 0}};
  for (const Case& c : cases) {
    DbLight l;
    l.flags = c.flags;
    C3DLight out;
    ConvertDbLight(l, out);
    EXPECT_EQ(out.kind, c.kind) << std::hex << c.flags;
  }
  DbLight l;
  l.name = "lamp";
  l.diffuse = 0xFF808080;
  l.ambient = 0x80FF2010;
  l.intensity = 2.0f;
  l.range = 0;
  l.paramA = 0;
  l.paramB = -1;
  l.coneAngle = 0.5f;
  l.position = C3DVector(1, 2, 3);
  C3DLight out;
  // Distinct values set beforehand tell a kept field from a copied one: the 3 in paramA must give
  // way to 0.
  out.range = 7;
  out.paramA = 3;
  out.paramB = 4;
  ConvertDbLight(l, out);
  EXPECT_EQ(out.name, "lamp");
  // 0x80 / 255 is about 0.502, and intensity 2 lifts it to about 1.004, so diffuse is not clamped
  // at 1.
  EXPECT_NEAR(out.diffuse.r, 0x80 / 255.0f * 2, 1e-6f);
  EXPECT_FLOAT_EQ(out.diffuse.a, 2.0f);
  // Intensity leaves ambient alone: red 0xFF gives 1, not 2.
  EXPECT_FLOAT_EQ(out.ambient.r, 1.0f);
  EXPECT_FLOAT_EQ(out.ambient.a, 0x80 * 0.003921569f);
  EXPECT_EQ(out.range, 7.0f);   // not positive: kept
  EXPECT_EQ(out.paramA, 0.0f);  // zero is copied
  EXPECT_EQ(out.paramB, 4.0f);  // negative: kept
  EXPECT_FLOAT_EQ(out.coneCos, std::cos(0.5f));
  EXPECT_EQ(out.paramC, 4.0f);
  EXPECT_TRUE(VectorNear(out.placement.GetPosition(CFrame::Root()), C3DVector(1, 2, 3)));
  const C3DColor c = UnpackARGB(0x80FF0000);
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.g, 0.0f);
  EXPECT_EQ(c.a, 0.5019608f);
}

namespace {

// Two triangles over four vertices, vertex 0 unused.
DbMesh TwoFaces() {
  DbMesh m;
  m.vertices = {C3DVector(9, 9, 9), C3DVector(0, 0, 0), C3DVector(1, 0, 0), C3DVector(0, 1, 0),
                C3DVector(1, 1, 0)};
  // The 5 belongs to the unused vertex, so a byte list not compacted along with the positions
  // would show it.
  m.vertexBytes = {5, 1, 2, 3, 4};
  m.vertexCount = 5;
  m.faceCount = 2;
  m.cornerCount = 6;
  m.materialNames = {"a", "b"};
  m.faceMaterials = {0, 0};
  m.faceIndices = {1, 2, 3, 2, 4, 3};
  m.cornerNormals = std::vector<C3DVector>(6, C3DVector(0, 0, 1));
  return m;
}

}  // namespace

TEST(DbMeshTest, CompactionDropsUnusedVertices) {
  DbMesh m = TwoFaces();
  m.BuildDerived();
  EXPECT_EQ(m.vertexCount, 4u);
  EXPECT_EQ(m.vertices.front(), C3DVector(0, 0, 0));
  // With vertex 0 gone each index drops by one: 2, 4, 3 becomes 1, 3, 2.
  EXPECT_EQ(m.faceIndices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
  EXPECT_EQ(m.vertexBytes, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(m.splitVertexPositions, (std::vector<uint16_t>{0, 1, 2, 3}));
  EXPECT_EQ(m.materialFaceCounts, (std::vector<uint16_t>{2, 0}));
  EXPECT_EQ(m.materialSplitCounts, (std::vector<uint16_t>{4, 0}));
  EXPECT_EQ(m.cornerSplitVertices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
  EXPECT_EQ(m.normals.size(), 4u);  // one normal group per vertex
  EXPECT_EQ(m.splitVertexNormals, (std::vector<uint16_t>{0, 1, 2, 3}));
}

TEST(DbMeshTest, SplitVerticesByNormalAndMaterial) {
  // A split vertex stands for one combination of position, normal group and material. With
  // material 1 the second face shares none with the first, so 3 + 3 corners give 6.
  struct Case {
    C3DVector second;
    uint8_t material;
    size_t splits, normals;
  } cases[] = {
      {{0, 0.03f, 0.9995f}, 0, 4, 4},  // close normals share a group
      {{0, 0.04f, 0.9992f}, 0, 5, 5},  // apart: vertex 2 gets a second group
      {{0, 0, 1}, 1, 6, 4},            // other material: vertices 2 and 3 split, sharing normals
  };
  for (const Case& c : cases) {
    DbMesh m = TwoFaces();
    m.cornerNormals[3] = c.second;  // the second face's corner on vertex 2
    m.faceMaterials[1] = c.material;
    m.BuildDerived();
    EXPECT_EQ(m.splitVertexPositions.size(), c.splits);
    EXPECT_EQ(m.normals.size(), c.normals);
    EXPECT_EQ(m.splitVertexNormals.size(), c.splits);
  }
}

TEST(DbMeshTest, BrokenIndicesDoNotReadOutside) {
  for (uint32_t faces : {50u, 0xFFFFFFFFu}) {  // the walk stops at the stored faces
    DbMesh m = TwoFaces();
    // This was the sole reference to vertex 4, so three positions remain after compaction.
    m.faceIndices[4] = 999;
    // Three corners for each of 0xFFFFFFFF faces would not fit in 32 bits.
    m.faceCount = faces;
    m.cornerNormals.resize(4);
    m.faceMaterials = {0};
    m.BuildDerived();
    EXPECT_EQ(m.cornerSplitVertices.size(), 6u);
    EXPECT_EQ(m.splitVertexPositions, (std::vector<uint16_t>{0, 1, 2})) << faces;
  }
}

TEST(DbAnimationTest, TwoRotationKeysWithZeroParameters) {
  DbAnimation a;
  const CQuaternion q0(C3DVector(0, 0, 1), 0.2f), q1(C3DVector(1, 0, 0), 1.3f);
  a.rotationKeys = {{0, q0, {}, {}, 0, {}}, {10, q1, {}, {}, 0, {}}};
  a.ComputeTangents();
  EXPECT_TRUE(QuatNear(a.rotationKeys[0].tangentOut, q0));
  EXPECT_TRUE(QuatNear(a.rotationKeys[1].tangentIn, q1));
}

TEST(DbAnimationTest, PositionTangents) {
  DbAnimation a;
  // Uneven gaps of 10 and 20 frames make the incoming and outgoing factors differ.
  a.positionKeys = {{0, C3DVector(0, 0, 0), {}, {}, {}},
                    {10, C3DVector(1, 0, 0), {}, {}, {}},
                    {30, C3DVector(1, 2, 0), {}, {}, {}}};
  a.ComputeTangents();
  // First: 2 D+; last: 2 D-; interior: FA/2 (D- + D+) with F = 10/15, E = 20/15.
  EXPECT_TRUE(VectorNear(a.positionKeys[0].tangentOut, C3DVector(2, 0, 0)));
  EXPECT_TRUE(VectorNear(a.positionKeys[2].tangentIn, C3DVector(0, 4, 0)));
  // D- is (1, 0, 0) and D+ is (0, 2, 0), so the incoming tangent is (1, 2, 0) / 3 and the outgoing
  // one twice that.
  EXPECT_TRUE(VectorNear(a.positionKeys[1].tangentIn, C3DVector(1, 2, 0) * (10.0f / 15 / 2)));
  EXPECT_TRUE(VectorNear(a.positionKeys[1].tangentOut, C3DVector(1, 2, 0) * (20.0f / 15 / 2)));
  // Neighbours on one frame: a finite result.
  a.positionKeys[2].frame = 0;
  // Frames 0, 10, 0 put both neighbours zero frames apart, and half that span is the divisor in F
  // and E.
  a.ComputeTangents();
  EXPECT_TRUE(std::isfinite(a.positionKeys[1].tangentIn.x));
}

TEST(DbSceneUpgradeTest, UpgradeWithAndWithoutBaking) {
  for (int options : {0, 1}) {
    DbScene s = authoring::SampleDbScene();
    s.version = 4;
    const DbAnimation before = s.animations.at("root");
    s.Upgrade(options);
    EXPECT_EQ(s.version, 11u);
    const DbMesh& m = s.meshes.at("box");
    // The per-face source data is dropped in both modes once the upgrade is done.
    EXPECT_TRUE(m.facePlanes.empty() && m.edgePlanes.empty() && m.faceMaterials.empty() &&
                m.cornerNormals.empty());
    const DbAnimation& a = s.animations.at("root");
    if (options == 0) {
      EXPECT_EQ(a.rotationKeys.size(), 2u);
      EXPECT_EQ(a.linearPositionKeys.size(), before.linearPositionKeys.size());
      EXPECT_TRUE(VectorNear(a.positionKeys[0].tangentOut, C3DVector(2, 0, 0)));
    } else {
      // Baking replaces the curved keys with linear ones, while morph and text keys stay.
      EXPECT_TRUE(a.rotationKeys.empty() && a.positionKeys.empty() && a.scaleKeys.empty());
      EXPECT_EQ(a.linearRotationKeys.size(), 2u);
      EXPECT_EQ(a.linearPositionKeys.size(), 3u);
      EXPECT_EQ(a.linearScaleKeys.size(), 2u);
      EXPECT_EQ(a.linearPositionKeys[1].frame, 15u);
      EXPECT_EQ(a.morphKeys.size(), 1u);
      EXPECT_EQ(a.textKeys.size(), 2u);
    }
  }
}
