#include "scriptapi/ScriptApi.h"

#include "platform/DebugLog.h"
#include "scriptapi/ScriptApiFamilies.h"

namespace Vorngen {

bool InstallScriptApi() {
  using Family = ScriptWrapperList (*)();
  static constexpr Family kFamilies[] = {
      nullptr,  // families are listed here
      GameControlScriptFunctions,
      DataBaseScriptFunctions,
      SoundScriptFunctions,
      InterfaceItemScriptFunctions,
  };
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
