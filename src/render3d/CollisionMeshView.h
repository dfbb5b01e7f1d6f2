// The arrays of a collision mesh as the triangle tests read them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render3d/Geometry.h"

namespace Vorngen {

// Triangle i has corners corners[3i..3i+2], face plane facePlanes[i] (normal to the front) and
// edge planes edgePlanes[3i + k] for the edge from corner k to corner k + 1, normals inwards.
struct CollisionMeshView {
  const C3DVector* positions = nullptr;
  size_t vertexCount = 0;
  const uint16_t* corners = nullptr;
  const C3DPlane* facePlanes = nullptr;
  const C3DPlane* edgePlanes = nullptr;
  size_t triangleCount = 0;

  // False for a triangle index past the arrays or a corner naming no vertex.
  bool HasTriangle(uint16_t i) const {
    if (i >= triangleCount) return false;
    for (int k = 0; k < 3; ++k)
      if (corners[size_t(i) * 3 + size_t(k)] >= vertexCount) return false;
    return true;
  }
  const C3DVector& Corner(uint16_t i, int k) const {
    return positions[corners[size_t(i) * 3 + size_t(k)]];
  }
  const C3DPlane& Face(uint16_t i) const { return facePlanes[i]; }
  const C3DPlane& Edge(uint16_t i, int k) const { return edgePlanes[size_t(i) * 3 + size_t(k)]; }
};

}  // namespace Vorngen
