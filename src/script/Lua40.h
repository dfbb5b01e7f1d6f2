// The Lua 4.0 dialect on Lua 5.1: loading through the rewrite, the 4.0 libraries, protected calls.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>

struct lua_State;
struct lua_Debug;
using lua_Hook = void (*)(lua_State*, lua_Debug*);

namespace Vorngen {

// Opens the 4.0 standard library in a fresh state: base, io, string, math and debug, in this
// order, with the tag methods. The 5.1 library tables are not left as globals.
void OpenLua40Libraries(lua_State* L);

// Loads one chunk of 4.0 source through the rewrite. Precompiled chunks are refused with a
// logged error. Returns 0 with the function on the stack, or a Lua error code with the message
// on the stack; a refused or unreadable chunk has been reported like any other error.
int LoadLua40Buffer(lua_State* L, const char* data, size_t size, const char* chunkName);

// Loads a file from disk as LoadLua40Buffer does; the chunk name is "@" followed by path.
int LoadLua40File(lua_State* L, const char* path);

// Calls the function below its nargs arguments under lua_pcall with the reporting handler, which
// passes every error message to the script's _ERRORMESSAGE. Returns the lua_pcall status; on
// failure the message is left on the stack.
int CallLua40(lua_State* L, int nargs, int nresults);
// Pushes that reporting handler, for a caller that places it below the function itself and
// passes its index to lua_pcall.
void PushLua40MessageHandler(lua_State* L);

// Load and call without results; the stack is as before. Return 0 or the error code; message,
// when given, receives the error's text (empty for an error that is not a text).
int DoLua40Buffer(lua_State* L, const char* data, size_t size, const char* chunkName,
                  std::string* message = nullptr);
int DoLua40String(lua_State* L, const char* text);
int DoLua40File(lua_State* L, const char* path);

// Passes the error message at index to _ERRORMESSAGE, as a failed load or call does.
void ReportLua40Error(lua_State* L, int index);

// An _ERRORMESSAGE that logs "\n/** LUA ERROR\n" and the message through LogMessage.
int LogLua40ErrorMessage(lua_State* L);

// The state a quit request stops (platform/Quit.h): from the request until the shutdown begins,
// the chunk running in it raises an error at every instruction, which no handler reports, so a
// script that never returns cannot keep the program from quitting. Null for none.
void SetLua40InterruptState(lua_State* L);
lua_State* GetLua40InterruptState();

// The state's one 5.1 hook is shared by the quit interrupt, the script's call and line hooks and
// one host hook (the debugger's): the host sets its hook here, never with lua_sethook. mask holds
// LUA_MASKCALL, LUA_MASKRET and LUA_MASKLINE; a null hook removes it.
void SetLua40HostHook(lua_State* L, lua_Hook hook, int mask);

// Values at the engine boundary: a comparison result counts as a number (true 1), nil and false
// count as 0 where a number or a flag is expected.
bool IsLua40Number(lua_State* L, int index);  // number, numeric string or boolean
double ToLua40Number(lua_State* L, int index);

// A handler's result as 4.0 gave it: true is the number 1, false is nil. Returns whether the
// value is a number and stores it.
bool ResultAsLua40Number(lua_State* L, int index, double* number);

// A script number as an integer of type Int, truncated toward zero; false, storing nothing, when
// the number is NaN or the truncated value does not fit Int. Every conversion of a script number
// to an integer goes through it.
template <class Int>
bool Lua40NumberToInteger(double number, Int* out) {
  static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
  constexpr double kEnd = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
  constexpr double kStart = std::is_signed_v<Int> ? -kEnd : 0.0;
  double whole = std::trunc(number);
  if (!(whole >= kStart && whole < kEnd)) return false;
  *out = static_cast<Int>(whole);
  return true;
}

}  // namespace Vorngen
