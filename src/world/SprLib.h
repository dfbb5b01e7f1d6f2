// Sprite library start and release for the current screen format.
#pragma once

namespace Vorngen {

inline void InitializeSprLib() {}
inline bool ReleaseSprLib() { return true; }

}  // namespace Vorngen
