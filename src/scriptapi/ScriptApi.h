// The script functions whose wrappers need the engine above the script manager (core, world,
// interfaces, panoramas, 3D): handed to the package before it is opened.
#pragma once

namespace Vorngen {

// Hands every family's rows to the package (see ScriptApiFamilies.h); call before
// CScriptManager::Create. False, after logging, when a row has no wrapper.
bool InstallScriptApi();

}  // namespace Vorngen
