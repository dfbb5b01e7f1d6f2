// The 4.0 string library: global functions over 5.1's string routines, with the 4.0 differences.
#include <cstring>

#include "script/Lua40Internal.h"

namespace Vorngen::lua40 {
namespace {

// 5.1's routines, called directly on the caller's stack so that errors name the 4.0 function.
lua_CFunction g_find = nullptr;
lua_CFunction g_gsub = nullptr;

long RelativePosition(long pos, size_t len) {
  return pos >= 0 ? pos : static_cast<long>(len) + pos + 1;
}

int StrByte(lua_State* L) {
  size_t len;
  const char* s = luaL_checklstring(L, 1, &len);
  long pos = RelativePosition(static_cast<long>(OptNumber(L, 2, 1)), len);
  luaL_argcheck(L, pos > 0 && static_cast<size_t>(pos) <= len, 2, "out of range");
  lua_pushnumber(L, static_cast<unsigned char>(s[pos - 1]));
  return 1;
}

// A fourth argument, whatever its value, asks for a plain search as in 4.0.
int StrFind(lua_State* L) {
  if (lua_gettop(L) > 3) {
    lua_settop(L, 4);
    lua_pushboolean(L, 1);
    lua_replace(L, 4);
  }
  return g_find(L);
}

// A replacement function whose result is not a string or a number removes the match.
int GsubReplacement(lua_State* L) {
  int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, n, 1);
  if (!lua_isstring(L, -1)) {
    lua_pop(L, 1);
    lua_pushstring(L, "");
  }
  return 1;
}

int Gsub(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  luaL_argcheck(L, lua_isstring(L, 3) || lua_isfunction(L, 3), 3, "string or function expected");
  if (lua_isfunction(L, 3)) {
    lua_pushvalue(L, 3);
    lua_pushcclosure(L, GsubReplacement, 1);
    lua_replace(L, 3);
  }
  return g_gsub(L);
}

void Alias(lua_State* L, const char* name, const char* fn) {
  PushLibraryFunction(L, "string", fn);
  lua_setfield(L, LUA_GLOBALSINDEX, name);
}

}  // namespace

void OpenString(lua_State* L) {
  lua_pushcfunction(L, luaopen_string);
  lua_call(L, 0, 0);
  StashLibrary(L, "string");
  PushLibraryFunction(L, "string", "find");
  g_find = lua_tocfunction(L, -1);
  PushLibraryFunction(L, "string", "gsub");
  g_gsub = lua_tocfunction(L, -1);
  lua_pop(L, 2);

  Alias(L, "strlen", "len");
  Alias(L, "strsub", "sub");
  Alias(L, "strlower", "lower");
  Alias(L, "strupper", "upper");
  Alias(L, "strchar", "char");
  Alias(L, "strrep", "rep");
  Alias(L, "format", "format");
  const luaL_Reg own[] = {
      {"strbyte", StrByte}, {"ascii", StrByte}, {"strfind", StrFind},
      {"gsub", Gsub},       {nullptr, nullptr},
  };
  SetGlobalFunctions(L, own);
}

}  // namespace Vorngen::lua40
