// The script functions whose wrappers need the engine above the script manager (core, world,
// interfaces, panoramas, 3D): installed into the binding table before the package is opened.
#pragma once

namespace Vorngen {

// Installs every family's wrappers (see ScriptApiFamilies.h); call once before
// CScriptManager::Create. False, after logging, when a wrapper names no free row of the table.
bool InstallScriptApi();

}  // namespace Vorngen
