// The world model's side of the engine core's world link.
#pragma once

namespace Vorngen {

// Installs the link through which the core reads level files and registers the world's item
// loaders. The program calls it once before creating the core.
void InstallWorldLink();

}  // namespace Vorngen
