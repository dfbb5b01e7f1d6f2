// Runtime mesh records on aligned arrays: the mesh, its render and collision forms, scene nodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render3d/AlignedArray.h"
#include "render3d/CollisionMeshView.h"
#include "render3d/CollisionTree.h"
#include "render3d/Frame.h"
#include "render3d/Geometry.h"

namespace Vorngen {

class CMaterial;
class CSceneNode;

struct C3DVector4 {
  float x = 0, y = 0, z = 0, w = 0;
};
struct CTexCoord {
  float u = 0, v = 0;
};
// Four vertices component by component: x0..x3, y0..y3, z0..z3.
struct CVertexBlock {
  float v[12] = {};
};
// Four face planes component by component: nx[4], ny[4], nz[4], d[4].
struct CFaceBlock {
  float v[16] = {};
};
static_assert(sizeof(C3DVector4) == 16 && sizeof(CTexCoord) == 8);
static_assert(sizeof(CVertexBlock) == 48 && sizeof(CFaceBlock) == 64);

// Mesh flag bits.
enum MeshFlags : uint32_t {
  kMeshFaceData = 0x1,
  kMeshTextureData = 0x2,
  kMeshFlaggedVertices = 0x10,
  kMeshSplitVertices = 0x20,
  kMeshTexCoords = 0x100,
  kMeshFlaggedDone = 0x10000000,
};

class C3DMesh {
 public:
  C3DMesh();
  virtual ~C3DMesh() = default;
  C3DMesh(const C3DMesh&) = default;  // every list copied exact-sized
  C3DMesh& operator=(const C3DMesh&) = default;

  // The triangle arrays as the collision tests read them.
  CollisionMeshView CollisionView() const;
  // The mesh builder's re-expressions of vertex positions (render3d/MeshBuilder.h).
  void BindFlaggedVertices(CFrame& frame);
  void BindVerticesToNodes(const std::vector<CSceneNode*>& nodes, CFrame& frame);

  std::string name;
  COrientedBox bounds;
  uint32_t flags = 0;
  float boxRows[3][4] = {};
  C3DVector4 boxAxes[3];
  C3DVector4 boxCentre;
  uint32_t vertexCount = 0;
  uint32_t faceCount = 0;
  uint32_t cornerCount = 0;
  uint32_t splitVertexCount = 0;
  uint32_t normalCount = 0;
  uint32_t materialCount = 0;
  AlignedArray<C3DVector> vertices;
  AlignedArray<uint8_t> vertexMarks;
  AlignedArray<uint8_t> vertexBytes;
  AlignedArray<uint16_t> materialFaceCounts;
  std::vector<uint32_t> wordList;
  AlignedArray<C3DPlane> facePlanes;
  AlignedArray<uint16_t> faceMaterials;
  AlignedArray<uint16_t> faceIndices;
  AlignedArray<uint16_t> cornerSplitVertices;
  AlignedArray<uint16_t> cornerNormals;
  AlignedArray<CTexCoord> texCoords;
  AlignedArray<C3DPlane> edgePlanes;
  AlignedArray<uint16_t> materialSplitCounts;
  AlignedArray<uint16_t> splitPositions;
  AlignedArray<uint16_t> splitNormals;
  AlignedArray<C3DVector4> normals;
  std::vector<std::string> auxNames;
  AlignedArray<uint16_t> nodeVertexCounts;
  AlignedArray<CVertexBlock> vertexBlocks;
  AlignedArray<CFaceBlock> faceBlocks;
};

// The materials belong to the world's material registry.
class CRenderMesh : public C3DMesh {
 public:
  std::vector<CMaterial*> materials;
};

class CCollisionMesh : public C3DMesh {
 public:
  std::unique_ptr<CollisionTreeNode> collisionTree;  // deleted with the mesh
};

class CSceneNode {
 public:
  CSceneNode() = default;
  CSceneNode(CFrame* parent, const C3DVector& position, const CQuaternion& rotation, float scale)
      : frame(parent, position, rotation, scale) {}

  CFrame frame;
  std::string name;
  uint32_t flags = 0;
  C3DMesh* mesh = nullptr;  // a CRenderMesh or a CCollisionMesh of a registry; null when absent
};

}  // namespace Vorngen
