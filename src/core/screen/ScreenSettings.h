// What the screen fill and the transitions read of the engine core: the game size, the screen
// pixel format and whether frames are drawn through Direct3D.
#pragma once

#include "image/PixelFormat.h"

namespace Vorngen {

struct ScreenSettings {
  int gameWidth = 0;
  int gameHeight = 0;
  CPixelFormat screenFormat;
  bool hardware = false;
};

using ScreenSettingsSource = ScreenSettings (*)();

// The engine core installs its source; without one the settings describe the back buffer
// (its size and format) and the software path. Returns the previous source.
ScreenSettingsSource SetScreenSettingsSource(ScreenSettingsSource source);
ScreenSettings CurrentScreenSettings();

}  // namespace Vorngen
