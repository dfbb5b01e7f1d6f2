// Fixtures of the renderer tests: a screen camera and meshes built by the mesh builder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "authoring/MeshFixtures.h"
#include "platform/CpuInfo.h"
#include "render3d/Camera.h"
#include "render3d/MeshBuilder.h"

namespace meshtest {

// Runs the mesh renderer's plain stages for the guard's lifetime (the processor paths differ
// from them within their stated errors, so pictures pinned by hashes are drawn on the plain one).
struct PlainStages {
  PlainStages() : saved(CpuFeatureFlags) { CpuFeatureFlags = 0; }
  ~PlainStages() { CpuFeatureFlags = saved; }
  uint32_t saved;
};

using namespace Vorngen;

// A 640x480 perspective camera at the origin looking down +z, near 1, far 1000.
inline CCamera ScreenCamera() {
  CCamera c;
  c.SetCenter(C2DVector(320, 240));
  c.SetViewport(CIntRect(0, 0, 639, 479));
  c.SetNear(1.0f);
  c.SetFar(1000.0f);
  return c;
}

inline void Build(const DbMesh& d, CRenderMesh& m, int flags = 3) {
  ASSERT_TRUE(MeshBuilder(d, m, flags));
}

// Triangles over the given vertices, faces as index triples.
inline DbMesh Triangles(const std::vector<C3DVector>& vertices,
                        const std::vector<uint16_t>& corners) {
  DbMesh d;
  d.name = "tris";
  d.vertices = vertices;
  d.faceIndices = corners;
  d.vertexCount = uint32_t(vertices.size());
  d.faceCount = uint32_t(corners.size() / 3);
  d.cornerCount = uint32_t(corners.size());
  d.materialNames = {"m"};
  d.materialFaceCounts = {uint16_t(d.faceCount)};
  if (!vertices.empty()) {
    C3DVector lo = vertices[0], hi = vertices[0];
    for (const C3DVector& v : vertices)
      for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], v[i]);
        hi[i] = std::max(hi[i], v[i]);
      }
    const C3DVector c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f;
    d.bounds =
        COrientedBox(c, C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), e.x, e.y, e.z);
  }
  return d;
}

}  // namespace meshtest
