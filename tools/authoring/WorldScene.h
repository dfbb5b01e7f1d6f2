// The 3D world's reference scene (textured, lit, translucent and near-clipped faces) and a
// world host over in-memory or folder files, for the tests, render_db, the benchmark, the fuzz
// seeds and the sample data.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "image/MipImage.h"
#include "render3d/DbScene.h"
#include "world3d/WorldHost.h"

namespace authoring {

constexpr const char* kWorldSceneFile = "Db\\world.db";  // the demo root's folder case
constexpr const char* kWorldTextureName = "world.tga";
constexpr const char* kWorldTextureFile = "tga\\world.tga";

// Three cubes seen by the default camera: "Crate" (textured, lit) with its child "Lid",
// "Glass" (textured, translucent: drawn deferred), "Near" (crossing the near plane), and a
// directional light.
Vorngen::DbScene WorldReferenceScene();
// The 32 x 32 texture of the scene, as a TGA file of 32 bits (opaque alpha: the Direct3D path
// then draws its faces as alpha textures, unlit) or 24 (no alpha: lit there as in software).
std::string WorldReferenceTexture(int pixelDepth = 32);

// A host on the software path (unless set otherwise) with a back buffer it owns. Files come
// from the map first (names as given, backslashes), then from the folder, resolved as data
// names.
class CWorldFileHost : public Vorngen::I3DWorldHost {
 public:
  CWorldFileHost(int width, int height, int bitsPerPixel);
  // The reference scene and its texture in the map.
  void AddReferenceScene();

  std::istream* OpenStream(const std::string& name) override;
  void CloseStream(std::istream* stream) override;
  bool IsHardware() override { return hardware; }
  int GameWidth() override { return width; }
  int GameHeight() override { return height; }
  Vorngen::CPixelFormat TextureFormat() override { return backBuffer.format; }
  Vorngen::CImage& BackBuffer() override { return backBuffer; }
  IDirect3DDevice3* Device() override { return device; }
  Vorngen::C3DDeviceCaps DeviceCaps() override { return caps; }
  void SetDeviceViewport(const Vorngen::CIntRect& rect) override { viewports.push_back(rect); }

  std::map<std::string, std::string> files;
  std::string folder;  // empty: the map only
  bool hardware = false;
  int width, height;
  Vorngen::CMipImage backBuffer;
  IDirect3DDevice3* device = nullptr;
  Vorngen::C3DDeviceCaps caps;
  std::vector<Vorngen::CIntRect> viewports;
  int openStreams = 0;  // opened and not yet closed
};

}  // namespace authoring
