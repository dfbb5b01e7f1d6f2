// The game's start-up and shutdown of the engine core, until the game object takes them over.
#pragma once

#include <string>

namespace Vorngen {

// Waits one second, creates the engine core over "config.ini" in exeFolder and the data root
// beside it, and starts it; false when the creation fails.
bool CreateEngine(const std::string& exeFolder);
// Deletes the engine core, terminates the sound system, then waits one second.
void DestroyEngine();
// Registers the init, exit and exception callbacks that run the two above on the executable's
// folder (or on exeFolder). When the creation fails, init prints one line on stderr naming the
// file and the reason, shows it in a message box when a display exists and quits with status 1;
// when a quit was requested meanwhile (a script's exit, a signal), it quits with that status.
void RegisterStartupCallbacks();
void RegisterStartupCallbacks(const std::string& exeFolder);

}  // namespace Vorngen
