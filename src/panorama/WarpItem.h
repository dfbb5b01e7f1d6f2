// Panorama item statics the engine core uses: loader, mouse screen areas, shared resources and
// the centred-look flag.
#pragma once

#include "world/Item.h"

namespace Vorngen {

class CWarpItem : public CItem {
 public:
  static bool RegisterLoader() { return true; }
  // Normalised screen rectangle in which the mouse steers the panorama.
  static void SetCameraScreen(float x0, float x1, float y0, float y1) {
    s_screen[0] = x0, s_screen[1] = x1, s_screen[2] = y0, s_screen[3] = y1;
  }
  // Central rectangle in which the mouse does not pan.
  static void SetCameraDeadScreen(float x0, float x1, float y0, float y1) {
    s_deadScreen[0] = x0, s_deadScreen[1] = x1, s_deadScreen[2] = y0, s_deadScreen[3] = y1;
  }
  // Releases the shared cube-face textures and warp resources.
  static void ReleaseStatics() {}

  static void SetCenteredLook(bool on) { s_centeredLook = on; }
  static bool IsCenteredLook() { return s_centeredLook; }
  static const float* GetCameraScreen() { return s_screen; }
  static const float* GetCameraDeadScreen() { return s_deadScreen; }

 private:
  static inline bool s_centeredLook = false;
  static inline float s_screen[4] = {0, 1, 0, 1};
  static inline float s_deadScreen[4] = {0, 1, 0, 1};
};

}  // namespace Vorngen
