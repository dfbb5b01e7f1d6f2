// Collision trees over mesh faces and box arrays: shape, split rule, refit, limits.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "render3d/CollisionTree.h"
#include "render3d/DbScene.h"
#include "support/LogCapture.h"

using namespace Vorngen;

namespace {

CAxisBox BoxAt(float x, float y, float z, float half = 0.1f) {
  return CAxisBox(C3DVector(x - half, y - half, z - half), C3DVector(x + half, y + half, z + half));
}

// A strip of n triangles along x.
DbMesh Strip(int n) {
  DbMesh m;
  for (int i = 0; i <= n; ++i) {
    m.vertices.emplace_back(float(i), 0, 0);
    m.vertices.emplace_back(float(i), 1, 0);
  }
  for (int i = 0; i < n; ++i) {
    const uint16_t a = uint16_t(2 * i);
    m.faceIndices.insert(m.faceIndices.end(), {a, uint16_t(a + 2), uint16_t(a + 1)});
  }
  m.faceCount = uint32_t(n);
  return m;
}

void Leaves(const CollisionTreeNode* n, std::vector<const CollisionTreeLeaf*>& out) {
  if (n->IsLeaf()) {
    out.push_back(static_cast<const CollisionTreeLeaf*>(n));
    return;
  }
  Leaves(n->child0.get(), out);
  Leaves(n->child1.get(), out);
}

bool Encloses(const CAxisBox& outer, const CAxisBox& inner) {
  return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z &&
         outer.max.x >= inner.max.x && outer.max.y >= inner.max.y && outer.max.z >= inner.max.z;
}

}  // namespace

TEST(CollisionTreeTest, MeshWithoutFacesIsOneEmptyLeaf) {
  DbMesh m;
  m.vertices = {C3DVector(1, 2, 3), C3DVector(-1, 0, 5)};
  std::unique_ptr<CollisionTreeNode> tree;
  ASSERT_TRUE(BuildMeshCollisionTree(m, tree, 1));
  ASSERT_TRUE(tree->IsLeaf());
  EXPECT_TRUE(static_cast<CollisionTreeLeaf*>(tree.get())->items.empty());
  EXPECT_TRUE(tree->box == CAxisBox(C3DVector(-1, 0, 3), C3DVector(1, 2, 5)));
}

TEST(CollisionTreeTest, LeafSizeOneGivesOneFacePerLeaf) {
  const DbMesh m = Strip(37);
  std::unique_ptr<CollisionTreeNode> tree;
  ASSERT_TRUE(BuildMeshCollisionTree(m, tree, 1));
  std::vector<const CollisionTreeLeaf*> leaves;
  Leaves(tree.get(), leaves);
  std::set<uint16_t> seen;
  for (const CollisionTreeLeaf* l : leaves) {
    ASSERT_EQ(l->items.size(), 1u);
    seen.insert(l->items[0]);
  }
  EXPECT_EQ(seen.size(), 37u);
  // Every node's box encloses its children's.
  std::function<void(const CollisionTreeNode*)> check = [&](const CollisionTreeNode* n) {
    if (n->IsLeaf()) return;
    EXPECT_TRUE(Encloses(n->box, n->child0->box));
    EXPECT_TRUE(Encloses(n->box, n->child1->box));
    check(n->child0.get());
    check(n->child1.get());
  };
  check(tree.get());
  // A leaf size of 0 counts as 1 instead of dividing forever.
  ASSERT_TRUE(BuildMeshCollisionTree(m, tree, 0));
  leaves.clear();
  Leaves(tree.get(), leaves);
  EXPECT_EQ(leaves.size(), 37u);
  // Larger leaves hold up to that many faces.
  ASSERT_TRUE(BuildMeshCollisionTree(m, tree, 8));
  leaves.clear();
  Leaves(tree.get(), leaves);
  for (const CollisionTreeLeaf* l : leaves) EXPECT_LE(l->items.size(), 8u);
}

TEST(CollisionTreeTest, SplitRule) {
  std::unique_ptr<CollisionTreeNode> tree;
  auto rootItems = [&](int child) {
    const CollisionTreeNode* c = child ? tree->child1.get() : tree->child0.get();
    return static_cast<const CollisionTreeLeaf*>(c)->items;
  };
  // Two items with one centre are divided by alternation.
  const CAxisBox same[2] = {BoxAt(1, 1, 1), BoxAt(1, 1, 1, 0.5f)};
  ASSERT_TRUE(BuildBoxTree(same, 2, tree, 1));
  EXPECT_EQ(rootItems(0), std::vector<uint16_t>{0});
  EXPECT_EQ(rootItems(1), std::vector<uint16_t>{1});
  // Equal imbalance along x and y (and no direction better): x, the earlier, is used; item 1
  // lies exactly on the mean along x and goes to child1. Along y it would be {0, 1} | {2}.
  const CAxisBox tie[3] = {BoxAt(-2, -2, 0, 0.5f), BoxAt(-1, -2, 0, 0.5f), BoxAt(0, -1, 0, 0.5f)};
  ASSERT_TRUE(BuildBoxTree(tie, 3, tree, 2));
  EXPECT_EQ(rootItems(0), std::vector<uint16_t>{0});
  EXPECT_EQ(rootItems(1), (std::vector<uint16_t>{1, 2}));
  // A balanced split along the diagonal (1, 1, 0) beats both axes.
  const CAxisBox cross[4] = {BoxAt(1, 0, 0), BoxAt(-1, 0, 0), BoxAt(0, 1, 0), BoxAt(0, -1, 0)};
  ASSERT_TRUE(BuildBoxTree(cross, 4, tree, 2));
  EXPECT_EQ(rootItems(0), (std::vector<uint16_t>{1, 3}));
  EXPECT_EQ(rootItems(1), (std::vector<uint16_t>{0, 2}));
  // The most even direction wins: here the diagonal (1, -1, 0).
  const CAxisBox diagonal[4] = {BoxAt(1, -1, 0), BoxAt(2, -2, 0), BoxAt(-1, 1, 0), BoxAt(-2, 2, 0)};
  ASSERT_TRUE(BuildBoxTree(diagonal, 4, tree, 2));
  EXPECT_EQ(rootItems(0), (std::vector<uint16_t>{2, 3}));
  EXPECT_EQ(rootItems(1), (std::vector<uint16_t>{0, 1}));
  EXPECT_TRUE(tree->box == CAxisBox(C3DVector(-2.1f, -2.1f, -0.1f), C3DVector(2.1f, 2.1f, 0.1f)));
}

TEST(CollisionTreeTest, RefitTouchesOnlyTheChangedPath) {
  std::vector<CAxisBox> boxes;
  for (int i = 0; i < 16; ++i) boxes.push_back(BoxAt(float(i), float(i % 4), 0));
  std::unique_ptr<CollisionTreeNode> tree;
  ASSERT_TRUE(BuildBoxTree(boxes.data(), 16, tree, 1));
  EXPECT_FALSE(RefitBoxTree(boxes.data(), tree));

  // Record every node's box, move one item, and compare.
  std::vector<std::pair<const CollisionTreeNode*, CAxisBox>> before;
  std::function<void(const CollisionTreeNode*)> record = [&](const CollisionTreeNode* n) {
    before.emplace_back(n, n->box);
    if (!n->IsLeaf()) {
      record(n->child0.get());
      record(n->child1.get());
    }
  };
  record(tree.get());
  boxes[5] = BoxAt(5, 1, 9);
  EXPECT_TRUE(RefitBoxTree(boxes.data(), tree));
  std::function<bool(const CollisionTreeNode*)> holdsFive = [&](const CollisionTreeNode* n) {
    if (n->IsLeaf())
      return static_cast<const CollisionTreeLeaf*>(n)->items == std::vector<uint16_t>{5};
    return holdsFive(n->child0.get()) || holdsFive(n->child1.get());
  };
  int changed = 0;
  for (const auto& [node, box] : before) {
    const bool onPath = holdsFive(node);
    EXPECT_EQ(!(node->box == box), onPath);
    changed += onPath;
    if (onPath) {
      EXPECT_TRUE(Encloses(node->box, boxes[5]));
    }
  }
  EXPECT_GE(changed, 2);
  EXPECT_FALSE(RefitBoxTree(boxes.data(), tree));
  std::unique_ptr<CollisionTreeNode> empty;
  EXPECT_FALSE(RefitBoxTree(boxes.data(), empty));
}

TEST(CollisionTreeTest, TooManyItemsAreRefused) {
  testsupport::LogCapture log;
  std::vector<CAxisBox> boxes(65536, BoxAt(0, 0, 0));
  std::unique_ptr<CollisionTreeNode> tree;
  ASSERT_TRUE(BuildBoxTree(boxes.data(), 2, tree, 1));
  EXPECT_FALSE(BuildBoxTree(boxes.data(), 65536, tree, 1));
  EXPECT_EQ(tree, nullptr);  // the old tree is gone too
  EXPECT_TRUE(log.Contains("65536"));
  DbMesh big;
  big.faceCount = 70000;
  EXPECT_FALSE(BuildMeshCollisionTree(big, tree, 1));
  EXPECT_TRUE(BuildBoxTree(boxes.data(), 65535, tree, 4));
}

TEST(CollisionTreeTest, MissingCornersCountAsOrigin) {
  DbMesh m = Strip(4);
  m.faceIndices[4] = 999;
  m.faceIndices.resize(9);  // the last face has no corners at all
  std::unique_ptr<CollisionTreeNode> tree;
  ASSERT_TRUE(BuildMeshCollisionTree(m, tree, 1));
  std::vector<const CollisionTreeLeaf*> leaves;
  Leaves(tree.get(), leaves);
  EXPECT_EQ(leaves.size(), 4u);
}
