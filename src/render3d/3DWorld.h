// 3D world object as the engine core and the decors hold it: device set-up, the display-reset
// hooks, ".db" loading and shading; the real world is installed through a factory hook.
#pragma once

#include <string>

namespace Vorngen {

class DbScene;

class C3DWorld {
 public:
  C3DWorld() = default;
  virtual ~C3DWorld() = default;
  C3DWorld(const C3DWorld&) = delete;
  C3DWorld& operator=(const C3DWorld&) = delete;

  virtual void SetupDevice() {}
  virtual void ReleaseDeviceResources() {}
  virtual void RestoreDeviceResources() {}
  // Reads "db\" + name + ".db" into scene; false when it does not open or is refused (logged).
  virtual bool LoadDb(const std::string& name, DbScene& scene);
  // Textured opaque faces modulated by the vertex colour (on the active path).
  virtual void SetTextureModulate(bool) {}
};

// Makes the world the engine core holds; installed at start-up by the program.
using C3DWorldFactory = C3DWorld* (*)();
// Returns the factory installed before; null restores the stand-in, which draws nothing.
C3DWorldFactory Set3DWorldFactory(C3DWorldFactory factory);
// The installed factory's world, or the stand-in.
C3DWorld* New3DWorld();

}  // namespace Vorngen
