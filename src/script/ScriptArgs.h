// Argument checks, conversions and results of the script function wrappers.
//
// A wrapper checks every argument first (the checks only look), then converts, calls its engine
// function under ScriptCallEngine and pushes the result. A failed check goes to ScriptArgError,
// which tries the wrapper registered before under the same name or raises the function's error:
// "error in function 'Name'." followed by the position and types of the wrong argument.
// Wrappers run as Lua C functions: nothing with a destructor may be alive when a check fails.
#pragma once

#include <cstdint>
#include <exception>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "platform/DebugLog.h"

namespace Vorngen {

// Type names of the checks, as they appear in the error texts.
inline constexpr const char* kScriptNumberType = "number";
inline constexpr const char* kScriptStringType = "string";
inline constexpr const char* kScriptBoolType = "bool";
inline constexpr const char* kScriptUserdataType = "userdata";

// A number, a string Lua converts to a number, or a comparison result (true 1, false 0).
bool IsScriptNumber(lua_State* L, int index, tolua_Error* err);
// A string, a number (converted to its text) or nil (a null text).
bool IsScriptString(lua_State* L, int index, tolua_Error* err);
// A number, nil or a comparison result; true when non-zero.
bool IsScriptBool(lua_State* L, int index, tolua_Error* err);
// A userdata of that usertype (or one derived from it), or nil (a null pointer).
bool IsScriptUsertype(lua_State* L, int index, const char* type, tolua_Error* err);
// A value of a script class passed by value: nil is refused, there is nothing to copy.
bool IsScriptValue(lua_State* L, int index, const char* type, tolua_Error* err);
// Any userdata (full or light), or nil.
bool IsScriptUserdata(lua_State* L, int index, tolua_Error* err);
// No argument at index: the previous one was the last.
bool IsScriptEnd(lua_State* L, int index, tolua_Error* err);

// Falls back to the earlier registration of the running wrapper's name, or raises the error of
// function name. Returns the fallback's result count; does not return after raising.
int ScriptArgError(lua_State* L, const char* name, tolua_Error* err);

// Raises a binding error as tolua words it, without a position: "#f" messages add the wrong
// argument's position and types, "#v" messages the assigned value's type. Does not return.
int RaiseScriptError(lua_State* L, const char* message, const tolua_Error* err);

// Conversions (call after the checks).
int32_t ToScriptInt(lua_State* L, int index);         // truncated toward zero
float ToScriptFloat(lua_State* L, int index);         // narrowed to 32 bits
const char* ToScriptString(lua_State* L, int index);  // null for nil; owned by Lua
bool ToScriptBool(lua_State* L, int index);
// Null for nil, and for the handle of a listed object that is gone (see PushScriptObject).
void* ToScriptUsertype(lua_State* L, int index);
void* ToScriptUserdata(lua_State* L, int index);

// Results.
void PushScriptString(lua_State* L, const char* text);  // nil for null
// Nil for null. An object of the live-object registry is pushed in a handle that carries its
// serial number, one handle per object: once the object is gone the handle reads as nil, even
// when a new object has taken the address.
void PushScriptObject(lua_State* L, void* object, const char* type);

// Runs the engine function: a C++ exception never crosses the Lua frames. An exception is
// logged with the function's name and makes the result false.
template <class Fn>
bool ScriptCallEngine(const char* name, Fn&& fn) noexcept {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    LogMessage("\nErreur ( CScriptFunction \\ %s ) : exception : %s !\n", name, e.what());
  } catch (...) {
    LogMessage("\nErreur ( CScriptFunction \\ %s ) : exception inconnue !\n", name);
  }
  return false;
}

}  // namespace Vorngen
