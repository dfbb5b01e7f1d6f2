// The wrapper lists of the script API families, one source file each.
#pragma once

#include <span>

#include "script/ScriptBindings.h"

namespace Vorngen {

using ScriptWrapperList = std::span<const ScriptFunctionRegistration>;

// Each family file defines its list; ScriptApi.cpp installs them in this order.
// (Families add their declaration here and their call to kFamilies in ScriptApi.cpp.)
ScriptWrapperList GameControlScriptFunctions();
ScriptWrapperList DataBaseScriptFunctions();
ScriptWrapperList SoundScriptFunctions();
ScriptWrapperList InterfaceItemScriptFunctions();
ScriptWrapperList LevelScriptFunctions();
ScriptWrapperList CharacterScriptFunctions();
ScriptWrapperList ScreenScriptFunctions();
ScriptWrapperList SpriteScriptFunctions();
ScriptWrapperList SaveScriptFunctions();
ScriptWrapperList MenuScriptFunctions();

}  // namespace Vorngen
