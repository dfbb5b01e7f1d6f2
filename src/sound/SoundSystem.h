// Sound system start-up for the engine window.
#pragma once

namespace Vorngen {

inline bool OpenSoundSystem(void* /*window*/) { return true; }

}  // namespace Vorngen
