// Shared pieces of the 4.0 library implementation (private to src/script).
//
// These functions run as Lua C functions: Lua errors leave them by longjmp, so no object with a
// destructor may be alive when they call anything that can raise an error.
#pragma once

#include "script/Lua40.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace Vorngen::lua40 {

// Tag numbers of the basic types; tags made by newtag start after them.
constexpr int kTagUserdata = 0;
constexpr int kTagNil = 1;
constexpr int kTagNumber = 2;
constexpr int kTagString = 3;
constexpr int kTagTable = 4;
constexpr int kTagFunction = 5;
constexpr int kFirstUserTag = 6;

void OpenBase(lua_State* L);
void OpenTags(lua_State* L);
void OpenIo(lua_State* L);
void OpenString(lua_State* L);
void OpenMath(lua_State* L);
void OpenDebug(lua_State* L);

// The registry's value under a light-userdata key (the address of a constant of the file that owns
// it); for PushRegistryTable a table, made and stored there when there is none yet.
void PushRegistry(lua_State* L, const char* key);
void PushRegistryTable(lua_State* L, const char* key);

// Registers functions as globals.
void SetGlobalFunctions(lua_State* L, const luaL_Reg* functions);

// Argument checks that take a comparison result for a number (true 1, false 0).
lua_Number CheckNumber(lua_State* L, int arg);
lua_Number OptNumber(lua_State* L, int arg, lua_Number def);
// An integer argument: the number truncated toward zero; NaN or a number beyond Int's range is an
// argument error ("number out of range").
template <class Int>
Int CheckInteger(lua_State* L, int arg) {
  Int value = 0;
  if (!Lua40NumberToInteger(CheckNumber(L, arg), &value))
    luaL_argerror(L, arg, "number out of range");
  return value;
}
template <class Int>
Int OptInteger(lua_State* L, int arg, Int def) {
  return lua_isnoneornil(L, arg) ? def : CheckInteger<Int>(L, arg);
}
inline int CheckInt(lua_State* L, int arg) { return CheckInteger<int>(L, arg); }
inline int OptInt(lua_State* L, int arg, int def) { return OptInteger<int>(L, arg, def); }

// Checks the integer arguments from first to last of a 5.1 routine before it runs: each one that
// holds a number (or a comparison result) is replaced by its value as an int, so that the routine
// never converts a number beyond int's range. Other values are left for the routine to refuse.
void CheckIntArguments(lua_State* L, int first, int last);

// A 4.0 function over the 5.1 routine *Routine (fetched by LibraryRoutine): its arguments from
// First to Last (0: to the last one given) are checked by CheckIntArguments, then the routine
// runs on the same stack.
template <lua_CFunction* Routine, int First, int Last>
int WithIntArguments(lua_State* L) {
  CheckIntArguments(L, First, Last == 0 ? lua_gettop(L) : Last);
  return (*Routine)(L);
}

// The size of a table as 4.0 counts it: its field "n" when that is a number, else the largest
// numeric key with a value (holes counted), truncated toward zero. A size beyond int's range (or
// INT_MAX, so that the size plus one stays an int) is an error.
int GetN(lua_State* L, int index);

// The 4.0 tag of the value at index.
int Tag(lua_State* L, int index);

// Makes a new tag with its metatable and returns it.
int NewTag(lua_State* L);

// Sets the method of tag for event to the value on top of the stack (popped).
void SetTagMethod(lua_State* L, int tag, const char* event);

// The shared dispatcher that a tag's metatable holds in field (such as "__pow").
void PushTagDispatcher(lua_State* L, const char* field);

// "^" (Lua40Pow.cpp). The number tag's own "pow" method; the rewritten operands' mode, set when
// the number tag's method changes (own: the method is DefaultPow); the operands of a "pow"
// dispatch taken out of their wrappers.
int DefaultPow(lua_State* L);
void OpenPow(lua_State* L);
void SetPowMode(lua_State* L, bool own);
void UnwrapPowOperands(lua_State* L);

// A C function of the layer that 4.0 has no counterpart for (a dispatcher between an operator and
// its tag method, a rewrite's helper): call hooks do not report its calls.
void HideFromCallHook(lua_State* L, lua_CFunction f);

// Runs a function of the library from C (the 5.1 ones kept privately), under no protection.
void PushLibraryFunction(lua_State* L, const char* table, const char* name);
// The C function of a kept 5.1 library routine, for a 4.0 function that calls it directly on
// its own stack (so that errors name the 4.0 function).
lua_CFunction LibraryRoutine(lua_State* L, const char* table, const char* name);

// Keeps a 5.1 library table out of the globals, reachable through PushLibraryFunction.
void StashLibrary(lua_State* L, const char* table);

// The message of an error re-raised by call, already reported once.
void Reraise(lua_State* L);

// Raises the error of a quit request (see SetLua40InterruptState).
int RaiseQuit(lua_State* L);
// Whether L is the state a pending quit request stops.
bool InterruptRequested(lua_State* L);
// The shared hook's event while its count mask is set: true while L is to be stopped, when a
// count event raises the quit error (logged once a request); false once that is over.
bool StopForQuit(lua_State* L, int event);

// The state's shared hook (Lua40Hooks.cpp): the hook function installed, the script hooks' mask
// (call, return, line), the mask's update from what every user wants, and the slot's creation.
void Lua40Hook(lua_State* L, lua_Debug* ar);
void SetScriptHookMask(lua_State* L, int mask);
void UpdateHook(lua_State* L);
void OpenHooks(lua_State* L);
// An event for the script hooks (Lua40DebugLib.cpp).
void ScriptHookEvent(lua_State* L, lua_Debug* ar);

// Pushes the 4.0 tostring of the value at index (numbers with 16 digits).
void PushToString(lua_State* L, int index);

}  // namespace Vorngen::lua40
