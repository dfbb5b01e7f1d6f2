// The binding package: script functions, usertypes and the script classes in the Lua state.
#pragma once

#include <cstddef>
#include <span>

extern "C" {
#include <lua.h>
}

namespace Vorngen {

// One global registration: the name and its wrapper (null while its family is not built).
struct ScriptFunctionRegistration {
  const char* name;
  lua_CFunction wrapper;
};

// Every global registration in package order; the classes are declared after the first
// kScriptFunctionsBeforeClasses of them.
std::span<const ScriptFunctionRegistration> ScriptFunctionRegistrations();
inline constexpr size_t kScriptFunctionRegistrationCount = 281;
inline constexpr size_t kScriptFunctionsBeforeClasses = 257;

// The Lua host functions that the script manager registers itself, beside the package.
std::span<const ScriptFunctionRegistration> HandWrittenScriptFunctions();

// Fills the table's empty rows with the wrappers of a library above the script manager, each
// into the first empty row of its name (overloads in order); a wrapper already installed is
// kept. Call before the package is opened. False when a name has no row left or a wrapper is null.
bool InstallScriptWrappers(std::span<const ScriptFunctionRegistration> wrappers);

// The usertypes, in registration order.
std::span<const char* const> ScriptUsertypes();

// Opens the package: tolua, the usertypes, the functions and the classes. Returns 1.
int OpenScriptBindings(lua_State* L);

// Sets to nil every global the package created (the usertypes and tolua's tables stay).
void CloseScriptBindings(lua_State* L);

void RegisterScriptUsertypes(lua_State* L);

// Registers wrapper as the global name. With overload set, the wrapper falls back to the value
// the global held (an earlier form of the same name) when its own argument check fails.
void RegisterScriptFunction(lua_State* L, const char* name, lua_CFunction wrapper, bool overload);

}  // namespace Vorngen
