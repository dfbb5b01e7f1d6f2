// Construction of runtime mesh records and their collision view.
#include "render3d/MeshRecords.h"

namespace Vorngen {

C3DMesh::C3DMesh() {
  for (C3DVector& a : bounds.axis) a = C3DVector();
}

CollisionMeshView C3DMesh::CollisionView() const {
  CollisionMeshView v;
  v.positions = vertices.data();
  v.vertexCount = vertices.size();
  v.corners = faceIndices.data();
  v.facePlanes = facePlanes.data();
  v.edgePlanes = edgePlanes.data();
  // Only triangles whose corners, face plane and three edge planes are all present.
  size_t n = faceIndices.size() / 3;
  if (facePlanes.size() < n) n = facePlanes.size();
  if (edgePlanes.size() / 3 < n) n = edgePlanes.size() / 3;
  v.triangleCount = n;
  return v;
}

}  // namespace Vorngen
