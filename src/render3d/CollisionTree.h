// Binary tree of axis-aligned boxes over mesh faces or over an array of boxes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render3d/Geometry.h"

namespace Vorngen {

struct DbMesh;

class CollisionTreeNode {
 public:
  CollisionTreeNode() = default;
  explicit CollisionTreeNode(const CAxisBox& b) : box(b) {}
  CollisionTreeNode(const CollisionTreeNode&) = delete;
  CollisionTreeNode& operator=(const CollisionTreeNode&) = delete;
  // Frees the subtree without recursion, so degenerate (deep) trees cannot exhaust the stack.
  virtual ~CollisionTreeNode();

  bool IsLeaf() const { return !child0; }

  CAxisBox box;
  std::unique_ptr<CollisionTreeNode> child0;
  std::unique_ptr<CollisionTreeNode> child1;
};

class CollisionTreeLeaf : public CollisionTreeNode {
 public:
  explicit CollisionTreeLeaf(const CAxisBox& b) : CollisionTreeNode(b) {}
  std::vector<uint16_t> items;  // face numbers, or indices into the box array
};

// Items are numbered with 16 bits.
constexpr uint32_t kMaxCollisionTreeItems = 65535;

// Each deletes the tree held by slot and builds a new one; a leaf size of 0 counts as 1. More
// than 65535 items are refused with a log: the slot is then left empty and false returned.
bool BuildMeshCollisionTree(const DbMesh& mesh, std::unique_ptr<CollisionTreeNode>& slot,
                            unsigned leafSize);
bool BuildBoxTree(const CAxisBox* boxes, uint32_t count, std::unique_ptr<CollisionTreeNode>& slot,
                  unsigned leafSize);
// Recomputes the boxes from the same array; true when any box changed.
bool RefitBoxTree(const CAxisBox* boxes, std::unique_ptr<CollisionTreeNode>& slot);

// Box helpers of the tree builders.
C3DVector ComponentMin(const C3DVector& a, const C3DVector& b);  // ties take b
C3DVector ComponentMax(const C3DVector& a, const C3DVector& b);  // ties take b
CAxisBox BoxUnion(const CAxisBox& a, const CAxisBox& b);
inline CAxisBox BoxFromFloats(float x0, float y0, float z0, float x1, float y1, float z1) {
  return CAxisBox(C3DVector(x0, y0, z0), C3DVector(x1, y1, z1));
}

}  // namespace Vorngen
