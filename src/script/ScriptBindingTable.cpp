// The package's script functions as the binding libraries hand them over, and Log, the script
// manager's own.
//
// A name listed more than once is an overload: each later form falls back to the earlier ones.
#include <string_view>
#include <vector>

#include "script/ScriptArgs.h"
#include "script/ScriptBindings.h"
#include "script/ScriptFunction.h"

namespace Vorngen {
namespace {

// Holds the one list of script functions that a Lua state is filled from, split at the point where
// the classes are declared, plus a separate list of host functions. SetScriptFunctions replaces
// the whole content and the getters hand out views into it, so a view taken earlier does not
// survive the next replacement.
struct Package {
  std::vector<ScriptFunctionRegistration> functions{{"Log", LogScriptFunction}};
  size_t beforeClasses = 1;
  std::vector<ScriptFunctionRegistration> handWritten;
};

Package& ThePackage() {
  static Package package;
  return package;
}

}  // namespace

int LogScriptFunction(lua_State* L) {
  tolua_Error err;
  if (!IsScriptString(L, 1, &err) || !IsScriptEnd(L, 2, &err))
    return ScriptArgError(L, "Log", &err);
  const char* text = ToScriptString(L, 1);
  ScriptCallEngine("Log", [&] { CScriptFunction::Log(text); });
  return 0;
}

std::span<const ScriptFunctionRegistration> ScriptFunctionRegistrations() {
  return ThePackage().functions;
}

size_t ScriptFunctionsBeforeClasses() { return ThePackage().beforeClasses; }

std::span<const ScriptFunctionRegistration> HandWrittenScriptFunctions() {
  return ThePackage().handWritten;
}

bool SetScriptFunctions(std::span<const ScriptFunctionRows> beforeClasses,
                        std::span<const ScriptFunctionRows> afterClasses,
                        ScriptFunctionRows handWritten) {
  // The lists are cleared before the rows are read, so the rows must not be views into this
  // package. Names are kept as pointers, and their text has to outlive the package.
  Package& package = ThePackage();
  package.functions.clear();
  for (ScriptFunctionRows rows : beforeClasses)
    package.functions.insert(package.functions.end(), rows.begin(), rows.end());
  package.beforeClasses = package.functions.size();
  for (ScriptFunctionRows rows : afterClasses)
    package.functions.insert(package.functions.end(), rows.begin(), rows.end());
  package.handWritten.assign(handWritten.begin(), handWritten.end());
  bool all = true;
  for (const ScriptFunctionRegistration& row : package.functions)
    if (!row.wrapper) all = false;
  // Names are compared by text, since equal names may sit at different addresses. A clash matters
  // because CScriptManager::Create sets these functions after the package and would replace the
  // global.
  for (const ScriptFunctionRegistration& row : package.handWritten) {
    if (!row.wrapper) all = false;
    for (const ScriptFunctionRegistration& global : package.functions)
      if (std::string_view(global.name) == row.name) all = false;
  }
  return all;
}

}  // namespace Vorngen
