// The game screen's size as the items read it, and screen fractions turned into its pixels.
#pragma once

#include "core/Engine.h"

namespace Vorngen::items {

inline int GameWidth() {
  IEngine* core = PeekEngine();
  return core ? core->GetGameWidth() : 640;
}

inline int GameHeight() {
  IEngine* core = PeekEngine();
  return core ? core->GetGameHeight() : 480;
}

// The pixel of a fraction of a screen side of that size.
inline int Pixels(int size, float fraction) { return static_cast<int>(size * fraction + 0.5f); }

}  // namespace Vorngen::items
