// Fuzz harness: ".db" bytes built into a runtime scene of the 3D world and drawn as one
// software frame at 64x48 (with the reference texture served).
// fuzz-libs: world3d authoring render3d platform host
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/DbFileWriter.h"
#include "authoring/MeshFixtures.h"
#include "authoring/WorldScene.h"
#include "driver/FuzzSeeds.h"
#include "world3d/3DScene.h"
#include "world3d/MeshWorld.h"

using namespace Vorngen;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  seeds.push_back(Bytes(authoring::WriteDbFile(authoring::WorldReferenceScene())));
  seeds.push_back(Bytes(authoring::WriteDbFile(authoring::SceneWithMesh(authoring::CubeDbMesh()))));
  seeds.push_back(Bytes(authoring::WriteDbFile(authoring::SampleDbScene())));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  authoring::CWorldFileHost host(64, 48, 16);
  host.files[authoring::kWorldSceneFile] = std::string(reinterpret_cast<const char*>(data), size);
  host.files[authoring::kWorldTextureFile] = authoring::WorldReferenceTexture();
  CMeshWorld world(host);
  world.SetupDevice();
  C3DScene* scene = world.CreateScene("fuzz", authoring::kWorldSceneFile);
  if (!scene) return 0;
  scene->AddLights();
  world.BeginFrame();
  scene->Draw(0);
  scene->Draw(1);
  scene->DrawCollisionNodes(0);
  world.EndFrame();
  world.ClearLights();
  return 0;
}
