// Fuzz harness: ".db" scenes through the mesh builder (build flags 2 and 3) and one lit pass
// of the mesh pipeline, with a wireframe of every mesh that builds.
// fuzz-libs: meshdraw render3d authoring platform host
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/DbFileWriter.h"
#include "authoring/MeshFixtures.h"
#include "driver/FuzzSeeds.h"
#include "image/MipImage.h"
#include "meshdraw/MeshRenderer.h"
#include "meshdraw/WireFrame.h"
#include "platform/Exception.h"
#include "render3d/DbScene.h"
#include "render3d/MeshBuilder.h"

using namespace Vorngen;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Built once and shared by all inputs. The renderer is given the addresses of the lights beside
// it, so a Stage must not be copied or moved.
struct Stage {
  Stage() : renderer(2048, 2048, 16), image(64, 48, CPixelFormat(154)) {
    // Half of the 64 by 48 image; the viewport below names its last pixels, 63 and 47.
    camera.SetCenter(C2DVector(32, 24));
    camera.SetViewport(CIntRect(0, 0, 63, 47));
    frame.SetPosition(CFrame::Root(), C3DVector(0, 0, 5));
    sun.kind = 0x102;  // directional, specular
    sun.diffuse = sun.specular = C3DColor(1, 1, 1, 1);
    lamp.kind = 0x20000018;  // range spot
    lamp.paramA = 20;
    lamp.placement.SetPosition(CFrame::Root(), C3DVector(0, 0, 1));
    renderer.AddLight(&sun);
    renderer.AddLight(&lamp);
    material.m_DiffuseColor = C3DColor(1, 1, 1, 1);
  }
  CMeshRenderer renderer;
  CCamera camera;
  CFrame frame;
  C3DLight sun, lamp;
  CMaterial material;
  CMipImage image;
};

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  seeds.push_back(Bytes(authoring::WriteDbFile(authoring::SceneWithMesh(authoring::CubeDbMesh()))));
  seeds.push_back(
      Bytes(authoring::WriteDbFile(authoring::SceneWithMesh(authoring::GridDbMesh(5)))));
  seeds.push_back(Bytes(authoring::WriteDbFile(authoring::SampleDbScene())));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DbScene scene;
  {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    // A CException is the loader's normal refusal of bad data. Any other exception escapes and
    // counts as a finding.
    try {
      scene.Load(in);
    } catch (const CException&) {
      return 0;
    }
  }
  static Stage stage;
  for (const auto& entry : scene.meshes) {
    CRenderMesh plain;
    // Only the build itself is of interest here. It gets a mesh of its own, so the second build
    // starts from an empty one.
    MeshBuilder(entry.second, plain, kBuildTextureData);
    CRenderMesh mesh;
    if (!MeshBuilder(entry.second, mesh, kBuildFaceData | kBuildTextureData)) continue;
    // Every material slot the build counted gets the same valid pointer, so none is left null for
    // the pipeline.
    mesh.materials.assign(mesh.materialCount, &stage.material);
    CMeshRenderer& r = stage.renderer;
    // The renderer outlives the input, so its modes are set again for each mesh instead of relying
    // on what the last one left.
    r.m_TexGenMode[0] = kTexGenPlanar;
    r.m_TexGenMode[1] = kTexGenSphereMap;
    r.m_FogMode = kFogLinear;
    r.m_FogStartW = 0.5f;
    r.m_FogScale = 1000.0f;
    // Both passes use the same mesh, so the second starts from what the first left in it. Each
    // RunPipeline is closed by its EndMesh before the next begins.
    for (bool cameraSpace : {false, true}) {
      mesh.flags |= kMeshLit;
      r.RunPipeline(stage.camera, stage.frame, mesh, cameraSpace);
      r.EndMesh();
    }
    DrawMeshWireFull(&stage.image, stage.camera, stage.frame, mesh, CColor(0xFFFFFFFFu));
  }
  return 0;
}
