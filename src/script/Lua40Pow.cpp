// "^" as 4.0 computes it: always through the "pow" tag methods, numbers included.
//
// 5.1 computes "^" on two numbers itself, so the rewrite (Lua40Rewriter.h) makes an operand of
// each "^" depend on a mode: while the number tag keeps its own method (DefaultPow) the mode is 0
// and the operand is itself, so 5.1's own "^" runs; otherwise the mode is a sentinel table and
// the operand becomes a wrapper table, whose "__pow" runs the 4.0 dispatch on the unwrapped
// values. Functions read the mode into their local __pow40 when they start, and a change of the
// number's method rewrites that local in every running function.
#include <cmath>
#include <cstring>

#include "script/Lua40Internal.h"
#include "script/Lua40Rewriter.h"

namespace Vorngen::lua40 {
namespace {

const char kSentinelKey = 0;  // registry: the mode while the number tag has another method
const char kWrapperKey = 0;   // registry: the wrappers' metatable
const char kModeKey = 0;      // registry: the table kept in the global __pow40g

// Replaces the value at index by a wrapper holding it.
void Wrap(lua_State* L, int index) {
  lua_createtable(L, 1, 0);
  lua_pushvalue(L, index);
  lua_rawseti(L, -2, 1);
  PushRegistry(L, &kWrapperKey);
  lua_setmetatable(L, -2);
  lua_replace(L, index);
}

// The sentinel's "__sub": "k - sentinel" (and "sentinel - v") is the wrapped number.
int SentinelSub(lua_State* L) {
  PushRegistry(L, &kSentinelKey);
  int operand = lua_rawequal(L, -1, 1) ? 2 : 1;
  lua_pop(L, 1);
  Wrap(L, operand);
  lua_settop(L, operand);
  return 1;
}

// __pow40g(v): v itself, or wrapped while the mode is the sentinel.
int ChooseOperand(lua_State* L) {
  lua_settop(L, 2);
  lua_rawgeti(L, 1, 1);
  bool own = lua_type(L, -1) == LUA_TNUMBER;
  lua_pop(L, 1);
  if (!own) Wrap(L, 2);
  return 1;
}

bool IsWrapper(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE || !lua_getmetatable(L, index)) return false;
  PushRegistry(L, &kWrapperKey);
  bool wrapper = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return wrapper;
}

// Every running function's __pow40 takes the mode now in the global's table.
void UpdateRunningFunctions(lua_State* L) {
  lua_Debug ar;
  for (int level = 0; lua_getstack(L, level, &ar); ++level) {
    for (int n = 1;; ++n) {
      const char* name = lua_getlocal(L, &ar, n);
      if (!name) break;
      lua_pop(L, 1);
      if (std::strcmp(name, kLua40PowLocal) != 0) continue;
      PushRegistry(L, &kModeKey);
      lua_rawgeti(L, -1, 1);
      lua_remove(L, -2);
      lua_setlocal(L, &ar, n);
      break;
    }
  }
}

}  // namespace

int DefaultPow(lua_State* L) {
  lua_pushnumber(L, std::pow(CheckNumber(L, 1), CheckNumber(L, 2)));
  return 1;
}

void UnwrapPowOperands(lua_State* L) {
  for (int i = 1; i <= 2; ++i) {
    if (!IsWrapper(L, i)) continue;
    lua_rawgeti(L, i, 1);
    lua_replace(L, i);
  }
}

void SetPowMode(lua_State* L, bool own) {
  PushRegistry(L, &kModeKey);
  if (!lua_istable(L, -1)) {  // not opened yet
    lua_pop(L, 1);
    return;
  }
  if (own)
    lua_pushnumber(L, 0);
  else
    PushRegistry(L, &kSentinelKey);
  lua_rawseti(L, -2, 1);
  lua_pop(L, 1);
  UpdateRunningFunctions(L);
}

void OpenPow(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kWrapperKey));
  lua_createtable(L, 0, 1);
  PushTagDispatcher(L, "__pow");
  lua_setfield(L, -2, "__pow");
  lua_rawset(L, LUA_REGISTRYINDEX);

  lua_pushlightuserdata(L, const_cast<char*>(&kSentinelKey));
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, SentinelSub);
  lua_setfield(L, -2, "__sub");
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);

  lua_pushlightuserdata(L, const_cast<char*>(&kModeKey));
  lua_createtable(L, 1, 0);
  lua_pushnumber(L, 0);
  lua_rawseti(L, -2, 1);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, ChooseOperand);
  lua_setfield(L, -2, "__call");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_GLOBALSINDEX, kLua40PowGlobal);
  lua_rawset(L, LUA_REGISTRYINDEX);

  // A number and a value of another kind: the number's "__pow" runs the 4.0 dispatch, which
  // tries the first operand's tag, as 4.0 does, even when the other operand has its own "__pow".
  lua_pushnumber(L, 0);
  lua_createtable(L, 0, 1);
  PushTagDispatcher(L, "__pow");
  lua_setfield(L, -2, "__pow");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);

  HideFromCallHook(L, SentinelSub);
  HideFromCallHook(L, ChooseOperand);
}

}  // namespace Vorngen::lua40
