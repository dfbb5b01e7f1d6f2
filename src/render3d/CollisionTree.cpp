// Building and refitting collision trees; nodes are split along the most even of nine directions.
#include "render3d/CollisionTree.h"

#include <climits>
#include <cstdlib>

#include "platform/DebugLog.h"
#include "render3d/BoundingBoxes.h"
#include "render3d/DbScene.h"

namespace Vorngen {

// Builds binary trees of axis-aligned boxes over mesh faces or over an array of boxes, and refits
// the boxes later without changing the tree's shape. The two build functions check the item count,
// wrap their input in an item source and hand a numbered list to a shared builder, which halves
// the list until it fits a leaf. The item sources refer to the caller's data without owning it, so
// that data must stay alive during a call. Refitting reads a box array through the same adapter
// and relies on the item numbers stored in the leaves at build time.
CollisionTreeNode::~CollisionTreeNode() {
  std::vector<std::unique_ptr<CollisionTreeNode>> pending;
  if (child0) pending.push_back(std::move(child0));
  if (child1) pending.push_back(std::move(child1));
  while (!pending.empty()) {
    std::unique_ptr<CollisionTreeNode> node = std::move(pending.back());
    pending.pop_back();
    // Moving the children out first means the node dies childless at the end of this pass, so its
    // own destructor finds nothing to queue and the nesting stays one level deep.
    if (node->child0) pending.push_back(std::move(node->child0));
    if (node->child1) pending.push_back(std::move(node->child1));
  }
}

C3DVector ComponentMin(const C3DVector& a, const C3DVector& b) {
  return C3DVector(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}

C3DVector ComponentMax(const C3DVector& a, const C3DVector& b) {
  return C3DVector(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

CAxisBox BoxUnion(const CAxisBox& a, const CAxisBox& b) {
  return CAxisBox(ComponentMin(a.min, b.min), ComponentMax(a.max, b.max));
}

namespace {

// Three axes and six face diagonals. They are not unit length, which is harmless because Split
// looks only at the sign of the dot product.
const C3DVector kDirections[9] = {{1, 0, 0}, {0, 1, 0},  {0, 0, 1}, {1, 1, 0}, {1, -1, 0},
                                  {1, 0, 1}, {1, 0, -1}, {0, 1, 1}, {0, 1, -1}};

// What a tree is built over: item centres and the box of a list of items.
class ItemSource {
 public:
  virtual ~ItemSource() = default;
  virtual C3DVector Centre(uint16_t item) const = 0;
  virtual CAxisBox BoxOf(const std::vector<uint16_t>& items) const = 0;
};

// Treats each face as an item, placed at the average of its three corners. It holds a reference,
// so the mesh must outlive it.
class MeshItems : public ItemSource {
 public:
  explicit MeshItems(const DbMesh& m) : m_mesh(m) {}
  // A corner that names no vertex counts as the origin.
  C3DVector Corner(uint16_t face, int k) const {
    const size_t c = size_t(face) * 3 + size_t(k);
    if (c >= m_mesh.faceIndices.size()) return C3DVector();
    const uint16_t v = m_mesh.faceIndices[c];
    return v < m_mesh.vertices.size() ? m_mesh.vertices[v] : C3DVector();
  }
  C3DVector Centre(uint16_t f) const override {
    return (Corner(f, 0) + Corner(f, 1) + Corner(f, 2)) * 0.33333334f;
  }
  CAxisBox BoxOf(const std::vector<uint16_t>& items) const override {
    std::vector<C3DVector> points;
    points.reserve(items.size() * 3);
    for (uint16_t f : items)
      for (int k = 0; k < 3; ++k) points.push_back(Corner(f, k));
    return AxisBoxOfPoints(points);
  }

 private:
  const DbMesh& m_mesh;
};

class BoxItems : public ItemSource {
 public:
  explicit BoxItems(const CAxisBox* boxes) : m_boxes(boxes) {}
  C3DVector Centre(uint16_t i) const override { return (m_boxes[i].min + m_boxes[i].max) * 0.5f; }
  CAxisBox BoxOf(const std::vector<uint16_t>& items) const override {
    // An empty list has no first box to start the union from. BuildBoxTree reaches this with a
    // count of 0 and then gets a single empty leaf.
    if (items.empty()) return CAxisBox();
    CAxisBox b = m_boxes[items[0]];
    for (size_t i = 1; i < items.size(); ++i) b = BoxUnion(b, m_boxes[items[i]]);
    return b;
  }

 private:
  const CAxisBox* m_boxes;
};

// Divides items by the plane through the mean of their centres, using the direction that leaves
// the two sides closest in number. The list must not be empty, since the mean divides by its size;
// Build calls this with at least two items.
void Split(const ItemSource& src, const std::vector<uint16_t>& items, std::vector<uint16_t>& first,
           std::vector<uint16_t>& second) {
  std::vector<C3DVector> centres;
  centres.reserve(items.size());
  C3DVector sum;
  for (uint16_t i : items) {
    centres.push_back(src.Centre(i));
    sum += centres.back();
  }
  const C3DVector mean = sum * (1.0f / float(items.size()));
  int best = INT_MAX;
  int bestDir = 0;
  int bestPositive = 0, bestNegative = 0;
  for (int d = 0; d < 9; ++d) {
    int positive = 0;
    // A centre exactly on the plane counts as positive. The distribution below must use the same
    // test, or the recorded counts would not match the lists.
    for (const C3DVector& c : centres)
      if (C3DVector::Dot(c - mean, kDirections[d]) >= 0.0f) ++positive;
    const int negative = int(centres.size()) - positive;
    const int imbalance = std::abs(positive - negative);
    // The strict comparison keeps the earliest direction on a tie. With four items, a 3/1 split
    // scores 2 and a 2/2 split scores 0, so the latter wins.
    if (imbalance < best) {
      best = imbalance;
      bestDir = d;
      bestPositive = positive;
      bestNegative = negative;
    }
  }
  first.clear();
  second.clear();
  if (bestPositive && bestNegative) {
    for (size_t k = 0; k < items.size(); ++k)
      (C3DVector::Dot(centres[k] - mean, kDirections[bestDir]) >= 0.0f ? second : first)
          .push_back(items[k]);
  } else {
    // One side is empty even in the best direction, as when the centres coincide, so the items are
    // dealt out alternately. Five items give three and two; both lists get something, which
    // guarantees that Build ends.
    for (size_t k = 0; k < items.size(); ++k) (k % 2 ? second : first).push_back(items[k]);
  }
}

// Built with an explicit stack: a degenerate item set can make the tree as deep as it is long.
std::unique_ptr<CollisionTreeNode> Build(const ItemSource& src, const CAxisBox& rootBox,
                                         std::vector<uint16_t> rootItems, unsigned leafSize) {
  struct Work {
    // Points at the root pointer or at a child pointer inside a heap node, so it stays valid when
    // the stack reallocates.
    std::unique_ptr<CollisionTreeNode>* slot;
    CAxisBox box;
    std::vector<uint16_t> items;
  };
  std::unique_ptr<CollisionTreeNode> root;
  std::vector<Work> stack;
  stack.push_back({&root, rootBox, std::move(rootItems)});
  while (!stack.empty()) {
    Work w = std::move(stack.back());
    stack.pop_back();
    if (w.items.size() <= leafSize) {
      auto leaf = std::make_unique<CollisionTreeLeaf>(w.box);
      leaf->items = std::move(w.items);
      *w.slot = std::move(leaf);
      continue;
    }
    std::vector<uint16_t> first, second;
    Split(src, w.items, first, second);
    auto node = std::make_unique<CollisionTreeNode>(w.box);
    // Both boxes are computed before the lists are moved into the stack entries below.
    const CAxisBox firstBox = src.BoxOf(first), secondBox = src.BoxOf(second);
    // The raw pointer is kept because ownership passes to the slot on the next line, while the
    // child slots are still needed.
    CollisionTreeNode* n = node.get();
    *w.slot = std::move(node);
    // The second half is pushed first so that the first half is popped and built first.
    stack.push_back({&n->child1, secondBox, std::move(second)});
    stack.push_back({&n->child0, firstBox, std::move(first)});
  }
  return root;
}

bool CheckItemCount(uint32_t count, const char* what) {
  if (count <= kMaxCollisionTreeItems) return true;
  LogMessage("Arbre de collision refusé : %u %s (65535 au plus)\n", count, what);
  return false;
}

// The cast loses nothing because CheckItemCount has already limited the count to 65535.
std::vector<uint16_t> Numbers(uint32_t count) {
  std::vector<uint16_t> items(count);
  for (uint32_t i = 0; i < count; ++i) items[i] = uint16_t(i);
  return items;
}

}  // namespace

bool BuildMeshCollisionTree(const DbMesh& mesh, std::unique_ptr<CollisionTreeNode>& slot,
                            unsigned leafSize) {
  slot.reset();
  if (!CheckItemCount(mesh.faceCount, "faces")) return false;
  const MeshItems items(mesh);
  // The root box covers every vertex of the mesh, including ones no face uses, so it can be larger
  // than the union of its children's boxes.
  slot = Build(items, AxisBoxOfPoints(mesh.vertices), Numbers(mesh.faceCount),
               leafSize ? leafSize : 1);
  return true;
}

bool BuildBoxTree(const CAxisBox* boxes, uint32_t count, std::unique_ptr<CollisionTreeNode>& slot,
                  unsigned leafSize) {
  slot.reset();
  if (!CheckItemCount(count, "boîtes")) return false;
  const BoxItems items(boxes);
  const std::vector<uint16_t> all = Numbers(count);
  // The list is copied rather than moved: argument evaluation order is unspecified, and a move
  // could empty it before BoxOf reads it.
  slot = Build(items, items.BoxOf(all), all, leafSize ? leafSize : 1);
  return true;
}

// Leaf items index the array directly, so the tree must come from BuildBoxTree and the array must
// keep the same numbering. Leaves are recomputed from their items, inner nodes from their
// children.
bool RefitBoxTree(const CAxisBox* boxes, std::unique_ptr<CollisionTreeNode>& slot) {
  if (!slot) return false;
  const BoxItems items(boxes);
  // Post-order walk with an explicit stack; each entry notes whether its children are done.
  struct Visit {
    CollisionTreeNode* node;
    bool childrenDone;
  };
  std::vector<Visit> stack{{slot.get(), false}};
  std::vector<bool> changed;  // results of finished nodes, in completion order
  while (!stack.empty()) {
    Visit& v = stack.back();
    CollisionTreeNode* n = v.node;
    if (n->IsLeaf()) {
      stack.pop_back();
      const auto* leaf = static_cast<const CollisionTreeLeaf*>(n);
      // Nothing can be recomputed for an empty leaf, so it keeps its box and reports no change.
      if (leaf->items.empty()) {
        changed.push_back(false);
        continue;
      }
      const CAxisBox b = items.BoxOf(leaf->items);
      const float now[6] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
      const float old[6] = {n->box.min.x, n->box.min.y, n->box.min.z,
                            n->box.max.x, n->box.max.y, n->box.max.z};
      bool differs = false;
      for (int i = 0; i < 6 && !differs; ++i) differs = now[i] != old[i];
      if (differs) n->box = b;
      changed.push_back(differs);
      continue;
    }
    if (!v.childrenDone) {
      // Set before the pushes below, which may reallocate the stack and invalidate the reference
      // v.
      v.childrenDone = true;
      CollisionTreeNode* c0 = n->child0.get();
      CollisionTreeNode* c1 = n->child1.get();
      // Lying under child0 on the stack, child1 finishes last, so its result ends up on top of the
      // results list.
      if (c1) stack.push_back({c1, false});
      stack.push_back({c0, false});
      continue;
    }
    stack.pop_back();
    // Results come off in reverse order of completion: child1 first, then child0. A node with one
    // child has left only one result.
    const bool second = n->child1 ? changed.back() : false;
    if (n->child1) changed.pop_back();
    const bool first = changed.back();
    changed.pop_back();
    // If neither child changed, the stored box still holds and the union is skipped.
    if (first || second) {
      n->box = n->child1 ? BoxUnion(n->child0->box, n->child1->box) : n->child0->box;
    }
    changed.push_back(first || second);
  }
  // Each inner node replaces its children's results with one of its own, so the root's result is
  // the one left.
  return changed.back();
}

}  // namespace Vorngen
