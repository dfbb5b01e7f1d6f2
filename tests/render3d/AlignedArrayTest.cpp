// Aligned arrays: alignment, growth, exact-sized copies; box helpers and mesh records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "render3d/AlignedArray.h"
#include "render3d/MeshRecords.h"

using namespace Vorngen;

namespace {

// Compares the address of the first element with that of the raw block it was carved from. The
// start may be moved up by at most 63 bytes to reach a multiple of 64: a block at 0x1010 gives a
// start at 0x1040, which is 48 bytes in.
template <class T>
::testing::AssertionResult WellPlaced(const AlignedArray<T>& a) {
  const auto begin = reinterpret_cast<uintptr_t>(a.data());
  const auto block = reinterpret_cast<uintptr_t>(a.BlockAddress());
  if (begin % 64 != 0) return ::testing::AssertionFailure() << "begin not aligned";
  if (begin < block || begin - block >= 64)
    return ::testing::AssertionFailure() << "begin not within the alignment slack";
  return ::testing::AssertionSuccess();
}

template <class T>
void GrowAndCheck() {
  AlignedArray<T> a;
  EXPECT_EQ(a.data(), nullptr);
  size_t expectedCapacity = 0;
  for (size_t i = 0; i < 40; ++i) {
    T value{};
    // The fill byte is i + 1, so it runs from 1 to 40: it fits one byte for the smallest element
    // type and differs for each element.
    std::memset(static_cast<void*>(&value), int(i + 1), sizeof value);
    a.push_back(value);
    // When i equals the capacity the array was full before this push, so it must have doubled:
    // growth falls at i = 0, 1, 2, 4, 8, 16 and 32, ending at 64.
    if (i == expectedCapacity) expectedCapacity = expectedCapacity ? expectedCapacity * 2 : 1;
    EXPECT_EQ(a.capacity(), expectedCapacity);
    EXPECT_TRUE(WellPlaced(a));
  }
  // Read back only after the last growth, so the early elements have been through several moves to
  // a new block.
  for (size_t i = 0; i < 40; ++i)
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&a[i])[0], uint8_t(i + 1));
}

}  // namespace

TEST(AlignedArrayTest, GrowthAndAlignmentForEveryElementSize) {
  GrowAndCheck<uint8_t>();
  GrowAndCheck<uint16_t>();
  GrowAndCheck<C3DVector>();
  GrowAndCheck<C3DPlane>();
  GrowAndCheck<CTexCoord>();
  GrowAndCheck<CVertexBlock>();
  GrowAndCheck<CFaceBlock>();
}

TEST(AlignedArrayTest, ReserveInsertClearCopyRelease) {
  AlignedArray<uint16_t> a;
  a.reserve(10);
  EXPECT_EQ(a.capacity(), 10u);
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(WellPlaced(a));
  for (uint16_t i = 0; i < 5; ++i) a.push_back(i);
  a.reserve(8);  // not above the capacity: nothing moves
  EXPECT_EQ(a.capacity(), 10u);
  // 5 + 3 elements still fit the capacity of 10, so the tail 2, 3, 4 has to shift up by three
  // within the same block.
  a.insert(a.begin() + 2, 3, 99);
  const std::vector<uint16_t> expected = {0, 1, 99, 99, 99, 2, 3, 4};
  EXPECT_EQ(std::vector<uint16_t>(a.begin(), a.end()), expected);
  // 8 + 5 = 13 exceeds 10. The position passed in points into the old block, which the insertion
  // has to replace.
  a.insert(a.end(), 5, 7);  // beyond the capacity
  EXPECT_EQ(a.size(), 13u);
  EXPECT_TRUE(WellPlaced(a));

  AlignedArray<uint16_t> b;
  for (uint16_t i = 0; i < 5; ++i) b.push_back(i);
  // Five pushes grow the capacity 1, 2, 4, 8; the copy below is sized by the element count instead
  // and gets 5.
  EXPECT_EQ(b.capacity(), 8u);
  const AlignedArray<uint16_t> copy(b);
  EXPECT_EQ(copy.capacity(), 5u);
  EXPECT_EQ(std::vector<uint16_t>(copy.begin(), copy.end()),
            (std::vector<uint16_t>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(WellPlaced(copy));

  b.clear();
  EXPECT_EQ(b.size(), 0u);
  EXPECT_EQ(b.capacity(), 8u);
  b.Release();
  EXPECT_EQ(b.data(), nullptr);
  AlignedArray<uint16_t> never;
  never.Release();  // frees nothing
  EXPECT_EQ(never.capacity(), 0u);
  // Appending a value that lives in the array itself while it grows.
  AlignedArray<uint16_t> self;
  self.push_back(42);
  // The array is full at capacity 1, so this push must grow while its argument refers to the old
  // block. The value has to be read before that block is freed.
  self.push_back(self[0]);
  EXPECT_EQ(self[1], 42);
}

TEST(BoxHelpersTest, MinMaxAndUnion) {
  // Ties take the second operand: visible with signed zeros.
  EXPECT_TRUE(std::signbit(ComponentMin(C3DVector(0.0f, 1, 1), C3DVector(-0.0f, 2, 0)).x));
  EXPECT_TRUE(std::signbit(ComponentMax(C3DVector(0.0f, 1, 1), C3DVector(-0.0f, 2, 0)).x));
  EXPECT_TRUE(ComponentMin(C3DVector(0, 1, 1), C3DVector(-1, 2, 0)) == C3DVector(-1, 1, 0));
  const CAxisBox u =
      BoxUnion(BoxFromFloats(0, 0, 0, 1, 1, 1), BoxFromFloats(-1, 0.5f, 0.5f, 0.5f, 3, 0.7f));
  EXPECT_TRUE(u == BoxFromFloats(-1, 0, 0, 1, 3, 1));
  // A default box is the single point at the origin, not an inverted empty box, so a union started
  // from it would take in the origin as well.
  EXPECT_TRUE(CAxisBox() == BoxFromFloats(0, 0, 0, 0, 0, 0));
}

TEST(MeshRecordsTest, LifeCycle) {
  C3DMesh m;
  EXPECT_TRUE(m.name.empty());
  EXPECT_TRUE(m.bounds.axis[0] == C3DVector());
  EXPECT_EQ(m.vertexCount, 0u);
  for (int i = 0; i < 3; ++i) m.vertices.push_back(C3DVector(float(i), 0, 0));
  EXPECT_EQ(m.vertices.capacity(), 4u);
  const C3DMesh copy(m);
  EXPECT_EQ(copy.vertices.size(), 3u);
  EXPECT_EQ(copy.vertices.capacity(), 3u);
  // Separate storage: each mesh frees its own vertices.
  EXPECT_NE(copy.vertices.data(), m.vertices.data());

  auto mesh = std::make_unique<CCollisionMesh>();
  EXPECT_EQ(mesh->collisionTree, nullptr);
  const CAxisBox boxes[2] = {BoxFromFloats(0, 0, 0, 1, 1, 1), BoxFromFloats(2, 0, 0, 3, 1, 1)};
  ASSERT_TRUE(BuildBoxTree(boxes, 2, mesh->collisionTree, 1));
  // The mesh is now owned through its base type, so reset reaches the tree only because the
  // destructor is virtual.
  std::unique_ptr<C3DMesh> asBase = std::move(mesh);
  asBase.reset();  // the tree goes with the mesh (the leak check would see it otherwise)

  CSceneNode node;
  EXPECT_EQ(node.frame.Parent(), CFrame::Root());
  EXPECT_EQ(node.mesh, nullptr);
}

TEST(MeshRecordsTest, CollisionViewCoversCompleteTriangles) {
  C3DMesh m;
  for (int i = 0; i < 6; ++i) m.vertices.push_back(C3DVector(float(i), 0, 0));
  for (uint16_t i = 0; i < 6; ++i) m.faceIndices.push_back(i);
  m.facePlanes.push_back(C3DPlane());
  m.facePlanes.push_back(C3DPlane());
  for (int i = 0; i < 4; ++i) m.edgePlanes.push_back(C3DPlane());  // only the first triangle's
  const CollisionMeshView v = m.CollisionView();
  // Six indices and two face planes would allow two triangles, but the edge planes cover one, and
  // the shortest array sets the count.
  EXPECT_EQ(v.triangleCount, 1u);
  EXPECT_TRUE(v.HasTriangle(0));
  EXPECT_FALSE(v.HasTriangle(1));
}
