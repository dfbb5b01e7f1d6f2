// The 4.0 debug library: activation records, locals, and the call and line hooks of scripts.
#include "script/Lua40Internal.h"

namespace Vorngen::lua40 {
namespace {

const char kCallHookKey = 0;
const char kLineHookKey = 0;

bool PushHook(lua_State* L, const char* key) {
  lua_pushlightuserdata(L, const_cast<char*>(key));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_isfunction(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

void ScriptHook(lua_State* L, lua_Debug* ar) {
  if (ar->event == LUA_HOOKLINE) {
    if (!PushHook(L, &kLineHookKey)) return;
    lua_pushnumber(L, ar->currentline);
  } else {
    if (!PushHook(L, &kCallHookKey)) return;
    bool call = ar->event == LUA_HOOKCALL;
    lua_pushstring(L, call ? "call" : "return");
  }
  lua_call(L, 1, 0);
}

void InstallHooks(lua_State* L) {
  int mask = 0;
  if (PushHook(L, &kCallHookKey)) {
    lua_pop(L, 1);
    mask |= LUA_MASKCALL | LUA_MASKRET;
  }
  if (PushHook(L, &kLineHookKey)) {
    lua_pop(L, 1);
    mask |= LUA_MASKLINE;
  }
  lua_sethook(L, mask ? ScriptHook : nullptr, mask, 0);
}

// Stores the new hook and returns the old one.
int SetHook(lua_State* L, const char* key) {
  lua_settop(L, 1);
  luaL_argcheck(L, lua_isnil(L, 1) || lua_isfunction(L, 1), 1, "function or nil expected");
  lua_pushlightuserdata(L, const_cast<char*>(key));
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(L, const_cast<char*>(key));
  lua_pushvalue(L, 1);
  lua_rawset(L, LUA_REGISTRYINDEX);
  InstallHooks(L);
  return 1;
}

int SetCallHook(lua_State* L) { return SetHook(L, &kCallHookKey); }
int SetLineHook(lua_State* L) { return SetHook(L, &kLineHookKey); }

// 5.1's routines, run on the caller's stack once their level and local numbers are checked.
lua_CFunction g_getinfo = nullptr;
lua_CFunction g_getlocal = nullptr;
lua_CFunction g_setlocal = nullptr;

}  // namespace

void OpenDebug(lua_State* L) {
  lua_pushcfunction(L, luaopen_debug);
  lua_call(L, 0, 0);
  StashLibrary(L, "debug");
  g_getinfo = LibraryRoutine(L, "debug", "getinfo");
  g_getlocal = LibraryRoutine(L, "debug", "getlocal");
  g_setlocal = LibraryRoutine(L, "debug", "setlocal");
  const luaL_Reg own[] = {{"getinfo", WithIntArguments<&g_getinfo, 1, 1>},
                          {"getlocal", WithIntArguments<&g_getlocal, 1, 2>},
                          {"setlocal", WithIntArguments<&g_setlocal, 1, 2>},
                          {"setcallhook", SetCallHook},
                          {"setlinehook", SetLineHook},
                          {nullptr, nullptr}};
  SetGlobalFunctions(L, own);
}

}  // namespace Vorngen::lua40
