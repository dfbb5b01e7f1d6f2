// Runtime mesh builder: a ".db" mesh checked and completed into the layout the renderers read.
#pragma once

#include <vector>

#include "render3d/DbScene.h"
#include "render3d/MeshRecords.h"

namespace Vorngen {

// Build flags of MeshBuilder.
enum MeshBuildFlags : int {
  kBuildFaceData = 0x1,     // face materials and edge planes
  kBuildTextureData = 0x2,  // texture coordinates, auxiliary names, split vertices
  kBuildVertexMarks = 0x10,
};

// Fills target from source. Every index the lists hold is checked against the list it names; a
// mesh that fails is refused with a logged error, and target is then left empty. Returns
// whether the mesh was built.
bool MeshBuilder(const DbMesh& source, C3DMesh& target, int buildFlags);

// Re-expresses the marked vertices (given in frame's space) in the space of frame's parent,
// once; rebuilds the vertex terminator and blocks.
void BindFlaggedVertices(C3DMesh& mesh, CFrame& frame);
// Assigns every vertex to the node its vertex byte names, re-expresses it in that node's frame
// and regroups the vertices node by node (counts in nodeVertexCounts).
void BindVerticesToNodes(C3DMesh& mesh, const std::vector<CSceneNode*>& nodes, CFrame& frame);

// The four-wide vertex blocks and the vertex terminator, from the first vertexCount vertices.
void BuildVertexBlocks(C3DMesh& mesh);

}  // namespace Vorngen
