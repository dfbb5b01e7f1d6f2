// ".db" mesh fixtures: a cube and a grid, with the lists the mesh builder derives from.
#include "authoring/MeshFixtures.h"

#include <cmath>
#include <utility>

#include "render3d/Geometry.h"

namespace authoring {

using Vorngen::C3DVector;
using Vorngen::DbMesh;

namespace {

// Adds a triangle; its winding is turned so that its normal points along outward.
void AddTriangle(DbMesh& m, uint16_t a, uint16_t b, uint16_t c, const C3DVector& outward) {
  // The first cross product serves only to test the winding. Swapping b and c reverses it, so the
  // normal is computed again afterwards from the final order.
  C3DVector n = Vorngen::CrossProduct(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
  if (C3DVector::Dot(n, outward) < 0.0f) std::swap(b, c);
  n = Vorngen::NormalizeVector(
      Vorngen::CrossProduct(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]));
  for (uint16_t v : {a, b, c}) {
    m.faceIndices.push_back(v);
    m.cornerNormals.push_back(n);
  }
  // The distance is n · a, so a point x lies on the plane when n · x equals it.
  m.facePlanes.push_back(Vorngen::C3DPlane(n, C3DVector::Dot(n, m.vertices[a])));
  m.faceMaterials.push_back(0);
}

void Finish(DbMesh& m, const C3DVector& half) {
  m.vertexCount = uint32_t(m.vertices.size());
  m.faceCount = uint32_t(m.faceIndices.size() / 3);
  m.cornerCount = uint32_t(m.faceIndices.size());
  m.materialNames = {m.name};
  // Held in 16 bits, which limits a mesh to 65535 triangles: a grid of side 182 has 65522.
  m.materialFaceCounts = {uint16_t(m.faceCount)};
  m.bounds = Vorngen::COrientedBox(C3DVector(), C3DVector(1, 0, 0), C3DVector(0, 1, 0),
                                   C3DVector(0, 0, 1), half.x, half.y, half.z);
}

}  // namespace

DbMesh CubeDbMesh(float h) {
  DbMesh m;
  m.name = "cube";
  // Bit 0 of the index chooses the side in x, bit 1 in y and bit 2 in z, so vertex 5 is (h, -h,
  // h).
  for (int i = 0; i < 8; ++i)
    m.vertices.push_back(C3DVector(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h));
  // Per axis and side: the four vertices of that face as two triangles.
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      uint16_t q[4];
      int k = 0;
      // Collected in rising index order, which makes q[0] and q[3] opposite corners. For axis 0,
      // side 1 this gives 1, 3, 5, 7, and both triangles below share the diagonal 1-7.
      for (uint16_t i = 0; i < 8; ++i)
        if (((i >> axis) & 1) == side) q[k++] = i;
      C3DVector out;
      out[axis] = side ? 1.0f : -1.0f;
      AddTriangle(m, q[0], q[1], q[3], out);
      AddTriangle(m, q[0], q[3], q[2], out);
    }
  Finish(m, C3DVector(h, h, h));
  return m;
}

DbMesh GridDbMesh(uint32_t side) {
  DbMesh m;
  m.name = "grid";
  // Half the grid's extent: a side of 3 gives 1, and coordinates from -1 to 1.
  const float o = 0.5f * float(side - 1);
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x)
      m.vertices.push_back(C3DVector(float(x) - o, float(y) - o, 0));
  const C3DVector out(0, 0, -1);
  for (uint32_t y = 0; y + 1 < side; ++y)
    for (uint32_t x = 0; x + 1 < side; ++x) {
      // a and b are neighbours in row y, c and d the ones below them in row y + 1; the cell is
      // split along a-d.
      const uint16_t a = uint16_t(y * side + x), b = uint16_t(a + 1), c = uint16_t(a + side),
                     d = uint16_t(c + 1);
      AddTriangle(m, a, b, d, out);
      AddTriangle(m, a, d, c, out);
    }
  Finish(m, C3DVector(o, o, 0.0f));
  return m;
}

Vorngen::DbScene SceneWithMesh(const DbMesh& mesh) {
  Vorngen::DbScene s;
  s.version = Vorngen::DbScene::kLatestVersion;
  s.meshes[mesh.name] = mesh;
  // The mesh fixtures list their own name as their material, so the key must be that name for the
  // faces to find it.
  Vorngen::DbMaterial& material = s.materials[mesh.name];
  material.name = mesh.name;
  material.colour0 = 0xFF202020;
  material.colour1 = 0xFFC0C0C0;
  material.colour2 = 0xFF404040;
  material.colour3 = 0xFF000000;
  material.materialValue = 8.0f;
  return s;
}

}  // namespace authoring
