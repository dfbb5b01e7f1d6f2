// 3D world object as the engine core holds it: device set-up and the display-reset hooks.
#pragma once

namespace Vorngen {

class C3DWorld {
 public:
  C3DWorld() = default;
  virtual ~C3DWorld() = default;
  C3DWorld(const C3DWorld&) = delete;
  C3DWorld& operator=(const C3DWorld&) = delete;

  virtual void SetupDevice() {}
  virtual void ReleaseDeviceResources() {}
  virtual void RestoreDeviceResources() {}
};

}  // namespace Vorngen
