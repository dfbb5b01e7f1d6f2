// Runtime scenes: the node trees, meshes shared by name across scenes, the default camera,
// lights from their own template, node draw flags, meshes too large for a collision tree.
#include <gtest/gtest.h>

#include "authoring/DbFileWriter.h"
#include "authoring/MeshFixtures.h"
#include "authoring/WorldScene.h"
#include "support/LogCapture.h"
#include "world3d/3DScene.h"
#include "world3d/MeshWorld.h"

using namespace Vorngen;

namespace {

DbNode Node(const std::string& name, const std::string& mesh, const std::string& parent) {
  DbNode n;
  n.name = name;
  n.meshName = mesh;
  n.parentName = parent;
  n.position = C3DVector(0.0f, 0.0f, 20.0f);
  return n;
}

struct Scenes : ::testing::Test {
  Scenes() : host(64, 48, 16), world(host) { world.SetupDevice(); }
  C3DScene* Make(const std::string& key, const DbScene& scene) {
    host.files["db\\" + key + ".db"] = authoring::WriteDbFile(scene);
    return world.CreateScene(key, "db\\" + key + ".db");
  }
  authoring::CWorldFileHost host;
  CMeshWorld world;
};

size_t LitPixels(const CMipImage& image) {
  size_t lit = 0;
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x)
      lit += reinterpret_cast<const uint16_t*>(image.Row(int(y)))[x] != 0;
  return lit;
}

}  // namespace

TEST_F(Scenes, NodesFollowTheHierarchyDepthFirstAndAMissingParentMeansTheRoot) {
  DbScene s = authoring::SceneWithMesh(authoring::CubeDbMesh());
  // Keys sort C, B, A, D: the tree order is still A, B, C, then the orphan D.
  s.nodes["3"] = Node("A", "cube", "");
  s.nodes["2"] = Node("B", "", "A");
  s.nodes["1"] = Node("C", "cube", "B");
  s.nodes["4"] = Node("D", "cube", "Nobody");
  s.nodes["5"] = Node("E", "cube", "E");  // its own parent: never placed
  C3DScene* scene = Make("tree", s);
  ASSERT_NE(scene, nullptr);
  std::vector<std::string> order;
  for (const CSceneNode& n : scene->RenderNodes()) order.push_back(n.name);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
  const auto& nodes = scene->RenderNodes();
  auto it = nodes.begin();
  const CSceneNode& a = *it++;
  const CSceneNode& b = *it++;
  const CSceneNode& c = *it;
  EXPECT_EQ(b.frame.Parent(), &a.frame);
  EXPECT_EQ(c.frame.Parent(), &b.frame);
  EXPECT_EQ(b.mesh, nullptr);
  EXPECT_EQ(scene->FindEmptyNode("B"), &b);
  EXPECT_EQ(scene->FindMeshNode("B"), nullptr);
  EXPECT_EQ(scene->FindMeshNode("C"), &c);
  EXPECT_EQ(scene->CollisionNodes().size(), 3u);
  EXPECT_EQ(dynamic_cast<CCollisionMesh*>(scene->CollisionNodes().front().mesh),
            &world.m_CollisionMeshes["cube"]);
}

TEST_F(Scenes, ScenesShareMeshesByNameAndBuildEachCollisionMeshOnce) {
  testsupport::LogCapture log;
  DbScene first = authoring::SceneWithMesh(authoring::CubeDbMesh(1.0f));
  first.nodes["A"] = Node("A", "cube", "");
  DbScene second = authoring::SceneWithMesh(authoring::CubeDbMesh(3.0f));
  second.nodes["A"] = Node("A", "cube", "");
  C3DScene* one = Make("one", first);
  C3DScene* two = Make("two", second);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->RenderNodes().front().mesh, two->RenderNodes().front().mesh);
  EXPECT_EQ(world.m_Meshes.size(), 1u);
  const std::string& text = log.Text();
  const std::string line = "Building collision mesh: cube";
  EXPECT_EQ(text.find(line), text.rfind(line));
  EXPECT_NE(text.find(line), std::string::npos);
}

TEST_F(Scenes, AFileWithoutCamerasHasTheDefaultCameraOnTheGameScreen) {
  DbScene s = authoring::SceneWithMesh(authoring::CubeDbMesh());
  DbCamera extra;
  extra.name = "Haut";
  extra.fieldOfView = 1.0f;
  extra.nearPlane = 2.0f;
  extra.farPlane = 900.0f;
  C3DScene* plain = Make("plain", s);
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(plain->Cameras().size(), 1u);
  const CCamera& c = plain->Camera();
  EXPECT_EQ(c.Name(), "Default");
  EXPECT_FLOAT_EQ(c.Near(), 5.0f);
  EXPECT_FLOAT_EQ(c.Far(), 50000.0f);
  EXPECT_FLOAT_EQ(c.CenterX(), 32.0f);
  EXPECT_FLOAT_EQ(c.CenterY(), 24.0f);
  EXPECT_FLOAT_EQ(c.Fov(), 1.3264502f);
  s.cameras["Haut"] = extra;
  C3DScene* withCamera = Make("camera", s);
  ASSERT_EQ(withCamera->Cameras().size(), 2u);
  EXPECT_EQ(withCamera->Cameras()[1].Name(), "Haut");
  EXPECT_EQ(withCamera->Camera().Name(), "Default");
}

// Each light starts from a fresh template: a range the record leaves out (0) is the template's
// 1.0, not the previous light's 10.
TEST_F(Scenes, EachLightStartsFromTheTemplate) {
  DbScene s = authoring::SceneWithMesh(authoring::CubeDbMesh());
  DbLight a;
  a.name = "a";
  a.range = 10.0f;
  a.paramA = 3.0f;
  DbLight b;
  b.name = "b";
  b.range = 0.0f;
  b.paramA = -1.0f;
  b.paramB = -1.0f;
  s.lights["a"] = a;
  s.lights["b"] = b;
  C3DScene* scene = Make("lights", s);
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->Lights().size(), 2u);
  EXPECT_FLOAT_EQ(scene->Lights()[0].range, 10.0f);
  EXPECT_FLOAT_EQ(scene->Lights()[1].range, 1.0f);
  EXPECT_FLOAT_EQ(scene->Lights()[1].paramA, 0.0f);
  EXPECT_FLOAT_EQ(scene->Lights()[1].paramB, 0.000001f);
}

TEST(SceneFlags, RequestZeroDrawsInObjectSpaceAnyOtherInCameraSpace) {
  EXPECT_EQ(SceneDrawFlags(0), 0x700000u);
  EXPECT_EQ(SceneDrawFlags(1), 0x1700000u);
  EXPECT_EQ(SceneDrawFlags(-3), 0x1700000u);
}

// The mesh builder refuses more than 65,535 faces (the collision tree's limit too): the mesh
// is in neither registry, its node draws nothing, and the rest of the scene is drawn.
TEST_F(Scenes, AMeshTheBuilderRefusesLeavesTheRestOfTheSceneDrawn) {
  DbMesh grid = authoring::GridDbMesh(184);  // 2 x 183^2 = 66,978 faces
  grid.name = "grid";
  DbScene s = authoring::SceneWithMesh(grid);
  s.meshes["cube"] = authoring::CubeDbMesh(4.0f);
  s.nodes["G"] = Node("G", "grid", "");
  s.nodes["C"] = Node("C", "cube", "");
  testsupport::LogCapture log;
  C3DScene* scene = Make("grid", s);
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(log.Contains("Maillage grid refusé"));
  EXPECT_EQ(world.m_Meshes.count("grid"), 0u);
  EXPECT_EQ(world.m_CollisionMeshes.count("grid"), 0u);
  EXPECT_EQ(world.m_CollisionMeshes.count("cube"), 1u);
  EXPECT_EQ(scene->FindEmptyNode("G")->name, "G");
  world.BeginFrame();
  scene->Draw(0);
  world.EndFrame();
  EXPECT_GT(LitPixels(host.backBuffer), 0u);
}

TEST_F(Scenes, ADamagedFileBuildsNoSceneAndClosesItsStream) {
  std::string bytes = authoring::WriteDbFile(authoring::WorldReferenceScene());
  bytes.resize(bytes.size() - 7);
  host.files["db\\cut.db"] = bytes;
  testsupport::LogCapture log;
  EXPECT_EQ(world.CreateScene("cut", "db\\cut.db"), nullptr);
  EXPECT_EQ(world.GetScene("cut"), nullptr);
  EXPECT_EQ(host.openStreams, 0);
  EXPECT_TRUE(log.Contains("C3DScene \\ Build"));
}
