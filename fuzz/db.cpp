// Fuzz harness: the ".db" scene reader, its round trip, the dump, the upgrade and key tracks.
// fuzz-libs: render3d authoring platform host
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/DbFileWriter.h"
#include "driver/FuzzSeeds.h"
#include "platform/Exception.h"
#include "render3d/CollisionTree.h"
#include "render3d/DbScene.h"
#include "render3d/KeyTrack.h"

using namespace Vorngen;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::string Save(const DbScene& s) {
  std::ostringstream out;
  s.Save(out);
  return out.str();
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const DbScene sample = authoring::SampleDbScene();
  for (uint32_t v : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 10u, 11u})
    seeds.push_back(Bytes(authoring::WriteDbFile(sample, authoring::DbFileVersions::All(v))));
  // A mesh whose header counts far more faces than it stores, upgraded from an old layout.
  DbScene counted = sample;
  counted.meshes.at("box").faceCount = 0xFFFFFFFF;
  seeds.push_back(Bytes(authoring::WriteDbFile(counted, authoring::DbFileVersions::All(3))));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DbScene scene;
  {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
      scene.Load(in);
    } catch (const CException&) {
      return 0;
    }
  }
  // What was read writes back to a file that reads back to the same bytes.
  const std::string first = Save(scene);
  DbScene again;
  std::istringstream in(first);
  again.Load(in);
  if (Save(again) != first) std::abort();

  std::ostringstream dump;
  dump << scene;

  for (const auto& entry : scene.animations) {
    KeyTrack k;
    KeyTrack::BuildFromDb(entry.second, k);
    SplineKeyTrack s;
    SplineKeyTrack::BuildFromDb(entry.second, s);
    CFrame f;
    for (float t : {-1.0f, 0.0f, 7.5f, 1e6f}) {
      KeyTrack::ApplyToFrame(k, t, f, 0);
      SplineKeyTrack::ApplyToFrame(s, t, f, 0);
      (void)KeyTrack::GetTextAt(k, t);
    }
  }
  for (const auto& entry : scene.meshes) {
    std::unique_ptr<CollisionTreeNode> tree;
    BuildMeshCollisionTree(entry.second, tree, 1);
  }
  scene.Upgrade(1);
  (void)Save(scene);
  return 0;
}
