// Writes ".db" scene files in any layout from version 0 to 11, for tests, fuzz seeds and tools.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "render3d/DbScene.h"

namespace authoring {

// Record lists in file order; unlike a DbScene they may repeat a key.
struct DbFileContents {
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::pair<std::string, Vorngen::DbMesh>> meshes;
  std::vector<std::pair<std::string, Vorngen::DbNode>> nodes;
  std::vector<std::pair<std::string, Vorngen::DbMaterial>> materials;
  std::vector<std::pair<std::string, Vorngen::DbAnimation>> animations;
  std::vector<std::pair<std::string, Vorngen::DbCamera>> cameras;
  std::vector<std::pair<std::string, Vorngen::DbLight>> lights;
  // Written only by scene versions 3 to 8.
  std::vector<std::pair<std::string, std::vector<uint32_t>>> legacyTable;

  static DbFileContents From(const Vorngen::DbScene& scene);
};

struct DbFileVersions {
  uint32_t scene = 11;
  uint32_t mesh = 11;
  uint32_t node = 11;
  uint32_t material = 11;
  uint32_t animation = 11;

  // Every record version equal to the scene version (at least 1 where records exist).
  static DbFileVersions All(uint32_t v);
};

// Data that old layouts carry and the reader skips is filled with non-zero patterns. Meshes of
// record version 5 or older store the normals of their facePlanes as the face normals.
std::string WriteDbFile(const DbFileContents& contents, const DbFileVersions& versions = {});
std::string WriteDbFile(const Vorngen::DbScene& scene, const DbFileVersions& versions = {});

// A small scene with one record of every kind, every list filled.
Vorngen::DbScene SampleDbScene();

}  // namespace authoring
