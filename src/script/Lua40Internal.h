// Shared pieces of the 4.0 library implementation (private to src/script).
//
// These functions run as Lua C functions: Lua errors leave them by longjmp, so no object with a
// destructor may be alive when they call anything that can raise an error.
#pragma once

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

// Registers functions as globals.
void SetGlobalFunctions(lua_State* L, const luaL_Reg* functions);

// Argument checks that take a comparison result for a number (true 1, false 0).
lua_Number CheckNumber(lua_State* L, int arg);
lua_Number OptNumber(lua_State* L, int arg, lua_Number def);
int CheckInt(lua_State* L, int arg);
int OptInt(lua_State* L, int arg, int def);

// The size of a table as 4.0 counts it: its field "n" when that is a number, else the largest
// numeric key with a value (holes counted).
int GetN(lua_State* L, int index);

// The 4.0 tag of the value at index.
int Tag(lua_State* L, int index);

// Makes a new tag with its metatable and returns it.
int NewTag(lua_State* L);

// Sets the method of tag for event to the value on top of the stack (popped).
void SetTagMethod(lua_State* L, int tag, const char* event);

// Runs a function of the library from C (the 5.1 ones kept privately), under no protection.
void PushLibraryFunction(lua_State* L, const char* table, const char* name);

// Keeps a 5.1 library table out of the globals, reachable through PushLibraryFunction.
void StashLibrary(lua_State* L, const char* table);

// The message of an error re-raised by call, already reported once.
void Reraise(lua_State* L);

// Raises the error of a quit request (see SetLua40InterruptState).
int RaiseQuit(lua_State* L);

// Pushes the 4.0 tostring of the value at index (numbers with 16 digits).
void PushToString(lua_State* L, int index);

}  // namespace Vorngen::lua40
