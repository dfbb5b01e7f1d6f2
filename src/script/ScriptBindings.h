// The binding package: script functions, usertypes and the script classes in the Lua state.
#pragma once

#include <cstddef>
#include <span>

extern "C" {
#include <lua.h>
}

namespace Vorngen {

// One registration: a script function's name and its wrapper.
struct ScriptFunctionRegistration {
  const char* name;
  lua_CFunction wrapper;
};

// The rows a binding library hands over: its script functions in registration order.
using ScriptFunctionRows = std::span<const ScriptFunctionRegistration>;

// Sets the package's script functions from the binding libraries' rows: the global
// registrations, those before the classes then those after them, each list in order, and the
// host functions the script manager registers by hand. Until it is called the package holds Log
// alone. Call before the package is opened. False when a row has no wrapper (it stays
// unregistered) or a hand-written name is also a global registration.
bool SetScriptFunctions(std::span<const ScriptFunctionRows> beforeClasses,
                        std::span<const ScriptFunctionRows> afterClasses,
                        ScriptFunctionRows handWritten);

// Every global registration in package order; the classes are declared after the first
// ScriptFunctionsBeforeClasses() of them.
std::span<const ScriptFunctionRegistration> ScriptFunctionRegistrations();
size_t ScriptFunctionsBeforeClasses();

// The Lua host functions that the script manager registers itself, beside the package.
std::span<const ScriptFunctionRegistration> HandWrittenScriptFunctions();

// The wrapper of Log, the script manager's own script function, for the rows that list it.
int LogScriptFunction(lua_State* L);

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
