#include "scriptapi/ScriptApi.h"

#include "platform/DebugLog.h"
#include "script/ScriptFunction.h"
#include "scriptapi/ScriptApiFamilies.h"
#include "scriptapi/WorldScriptFunctions.h"

namespace Vorngen {

bool InstallScriptApi() {
  using Family = ScriptWrapperList (*)();
  static constexpr Family kFamilies[] = {
      nullptr,  // families are listed here
      GameControlScriptFunctions,
      DataBaseScriptFunctions,
      SoundScriptFunctions,
      InterfaceItemScriptFunctions,
      LevelScriptFunctions,
      ScreenScriptFunctions,
      SpriteScriptFunctions,
      CharacterScriptFunctions,
      SaveScriptFunctions,
      MenuScriptFunctions,
  };
  static constexpr CScriptFunction::WorldFunctions kWorld = {
      WorldScript::SaveWarpState, WorldScript::RestaureOrientation, WorldScript::AddInventoryItem};
  CScriptFunction::SetWorldFunctions(&kWorld);
  bool all = true;
  for (Family family : kFamilies) {
    if (!family) continue;
    if (!InstallScriptWrappers(family())) all = false;
  }
  if (!all)
    LogMessage("Erreur( InstallScriptApi ) : fonction de script sans place dans la table !\n");
  return all;
}

}  // namespace Vorngen
