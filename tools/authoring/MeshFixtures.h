// ".db" meshes for tests, tools, fuzz seeds and benchmarks: a cube and a grid of triangles.
#pragma once

#include <cstdint>

#include "render3d/DbScene.h"

namespace authoring {

// An axis-aligned cube of half-size h around the origin: 8 vertices, 12 outward triangles,
// one material "cube", a face plane and a corner normal (its face's) per corner, and the
// bounding box.
Vorngen::DbMesh CubeDbMesh(float h = 1.0f);

// A flat grid of side x side vertices at spacing 1 in the z = 0 plane, facing -z, centred on
// the origin: 2 (side - 1)^2 triangles with corner normals (0, 0, -1), one material.
Vorngen::DbMesh GridDbMesh(uint32_t side);

// A scene holding the mesh under its own name and a material of that name.
Vorngen::DbScene SceneWithMesh(const Vorngen::DbMesh& mesh);

}  // namespace authoring
