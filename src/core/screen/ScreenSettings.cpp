// The screen settings source and its back-buffer default.
#include "core/screen/ScreenSettings.h"

#include "display/DirectDrawWindow.h"

namespace Vorngen {

namespace {

// Null until a source is installed; installing null again brings back the back-buffer answer
// below.
ScreenSettingsSource g_source = nullptr;

}  // namespace

ScreenSettingsSource SetScreenSettingsSource(ScreenSettingsSource source) {
  ScreenSettingsSource previous = g_source;
  g_source = source;
  return previous;
}

ScreenSettings CurrentScreenSettings() {
  if (g_source != nullptr) return g_source();
  // The hardware member stays at its false default, so without a source ShadeRect, for one, shades
  // in memory.
  ScreenSettings settings;
  settings.gameWidth = static_cast<int>(BackBufferSurface.width);
  settings.gameHeight = static_cast<int>(BackBufferSurface.height);
  settings.screenFormat = BackBufferSurface.format;
  return settings;
}

}  // namespace Vorngen
