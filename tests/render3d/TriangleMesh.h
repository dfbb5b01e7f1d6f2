// Test fixture: a collision mesh of given triangles with their face and inward edge planes.
#pragma once

#include <vector>

#include "render3d/CollisionMeshView.h"
#include "render3d/Geometry.h"

namespace testsupport {

// Builds one face plane and three edge planes per triangle from a flat corner list and exposes
// them through raw pointers. The arrays run in parallel: triangle t owns face t and the positions,
// corner indices and edges 3t to 3t+2. A view points into the mesh's own vectors, so it is usable
// only while that mesh exists.
class TriangleMesh {
 public:
  // Each triangle counter-clockwise seen from its front.
  explicit TriangleMesh(const std::vector<Vorngen::C3DVector>& corners) {
    using Vorngen::C3DPlane;
    using Vorngen::C3DVector;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
      const C3DVector v[3] = {corners[i], corners[i + 1], corners[i + 2]};
      const C3DVector n = Vorngen::NormalizeVector(Vorngen::CrossProduct(v[1] - v[0], v[2] - v[0]));
      m_faces.emplace_back(n, C3DVector::Dot(n, v[0]));
      for (int k = 0; k < 3; ++k) {
        m_positions.push_back(v[k]);
        m_corners.push_back(uint16_t(i + size_t(k)));
        // With n = (0,0,1) and an edge along (1,0,0) the product is (0,1,0), the side on which a
        // counter-clockwise triangle lies.
        const C3DVector e =
            Vorngen::NormalizeVector(Vorngen::CrossProduct(n, v[(k + 1) % 3] - v[k]));
        m_edges.emplace_back(e, C3DVector::Dot(e, v[k]));
      }
    }
  }
  Vorngen::CollisionMeshView View() const {
    Vorngen::CollisionMeshView view;
    view.positions = m_positions.data();
    view.vertexCount = m_positions.size();
    view.corners = m_corners.data();
    view.facePlanes = m_faces.data();
    view.edgePlanes = m_edges.data();
    view.triangleCount = m_faces.size();
    return view;
  }

 private:
  std::vector<Vorngen::C3DVector> m_positions;
  std::vector<uint16_t> m_corners;
  std::vector<Vorngen::C3DPlane> m_faces;
  std::vector<Vorngen::C3DPlane> m_edges;
};

}  // namespace testsupport
