// Sprite library start and release for the current screen format, and its cache of decoded
// animated-sprite frames.
#pragma once

namespace Vorngen {

inline void InitializeSprLib() {}
inline bool ReleaseSprLib() { return true; }
// Empties the cache of decompressed animated-sprite frames.
inline void Spw_FlushComp() {}

}  // namespace Vorngen
