// The row lists of the script API families, one source file each.
#pragma once

#include <span>

#include "script/ScriptBindings.h"

namespace Vorngen {

using ScriptWrapperList = ScriptFunctionRows;

// Each family file lists its rows, name and wrapper, in package order; ScriptApi.cpp hands the
// lists over in the package's order (a new family adds its declaration here and its place there).
ScriptWrapperList GameControlScriptFunctions();
ScriptWrapperList DataBaseScriptFunctions();
// The database's host functions that the script manager registers by hand.
ScriptWrapperList HandWrittenDataBaseScriptFunctions();
ScriptWrapperList SoundScriptFunctions();
ScriptWrapperList InterfaceItemScriptFunctions();
ScriptWrapperList LevelScriptFunctions();
ScriptWrapperList CharacterScriptFunctions();
ScriptWrapperList ScreenScriptFunctions();
ScriptWrapperList SpriteScriptFunctions();
ScriptWrapperList SaveScriptFunctions();
ScriptWrapperList MenuScriptFunctions();

}  // namespace Vorngen
