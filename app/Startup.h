// The game's start-up and shutdown of the engine core, until the game object takes them over.
#pragma once

#include <string>

namespace Vorngen {

// Waits one second, creates the engine core over "config.ini" in exeFolder and the data root
// beside it, and starts it; false when the creation fails.
bool CreateEngine(const std::string& exeFolder);
// Deletes the engine core, then waits one second.
void DestroyEngine();
// Registers the init, exit and exception callbacks that run the two above.
void RegisterStartupCallbacks();

}  // namespace Vorngen
