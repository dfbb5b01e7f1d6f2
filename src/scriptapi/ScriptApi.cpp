#include "scriptapi/ScriptApi.h"

#include "platform/DebugLog.h"
#include "script/ScriptFunction.h"
#include "scriptapi/ScriptApiFamilies.h"
#include "scriptapi/WorldScriptFunctions.h"

namespace Vorngen {

bool InstallScriptApi() {
  static constexpr CScriptFunction::WorldFunctions kWorld = {
      WorldScript::SaveWarpState, WorldScript::RestaureOrientation, WorldScript::AddInventoryItem};
  CScriptFunction::SetWorldFunctions(&kWorld);
  // The package order: SendCommand, the levels, the rest of game control, then family by family;
  // the classes are declared after MoveCharacter, the first of the 3D characters.
  const ScriptWrapperList game = GameControlScriptFunctions();
  const ScriptWrapperList characters = CharacterScriptFunctions();
  const ScriptWrapperList beforeClasses[] = {
      game.first(1),
      LevelScriptFunctions(),
      game.subspan(1),
      ScreenScriptFunctions(),
      InterfaceItemScriptFunctions(),
      SoundScriptFunctions(),
      SaveScriptFunctions(),
      DataBaseScriptFunctions(),
      SpriteScriptFunctions(),
      MenuScriptFunctions(),
      characters.first(1),
  };
  const ScriptWrapperList afterClasses[] = {characters.subspan(1)};
  if (SetScriptFunctions(beforeClasses, afterClasses, HandWrittenDataBaseScriptFunctions()))
    return true;
  LogMessage("Erreur( InstallScriptApi ) : fonction de script sans wrapper !\n");
  return false;
}

}  // namespace Vorngen
