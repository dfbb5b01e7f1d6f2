// The 4.0 string library: global functions over 5.1's string routines, with the 4.0 differences.
#include <cstring>

#include "script/Lua40Internal.h"

namespace Vorngen::lua40 {
namespace {

// 5.1's routines, called directly on the caller's stack so that errors name the 4.0 function.
lua_CFunction g_find = nullptr;
lua_CFunction g_gsub = nullptr;
lua_CFunction g_sub = nullptr;
lua_CFunction g_rep = nullptr;
lua_CFunction g_char = nullptr;
lua_CFunction g_format = nullptr;

long RelativePosition(long pos, size_t len) {
  return pos >= 0 ? pos : static_cast<long>(len) + pos + 1;
}

int StrByte(lua_State* L) {
  size_t len;
  const char* s = luaL_checklstring(L, 1, &len);
  long pos = RelativePosition(OptInt(L, 2, 1), len);
  luaL_argcheck(L, pos > 0 && static_cast<size_t>(pos) <= len, 2, "out of range");
  lua_pushnumber(L, static_cast<unsigned char>(s[pos - 1]));
  return 1;
}

// A fourth argument, whatever its value, asks for a plain search as in 4.0.
int StrFind(lua_State* L) {
  CheckIntArguments(L, 3, 3);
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
  CheckIntArguments(L, 4, 4);
  luaL_argcheck(L, lua_isstring(L, 3) || lua_isfunction(L, 3), 3, "string or function expected");
  if (lua_isfunction(L, 3)) {
    lua_pushvalue(L, 3);
    lua_pushcclosure(L, GsubReplacement, 1);
    lua_replace(L, 3);
  }
  return g_gsub(L);
}

// Skips the flags, width and precision of a conversion as the 5.1 routine reads them; null when
// the routine will refuse them.
const char* SkipConversionSpec(const char* p, const char* end) {
  const char* flags = p;
  while (p < end && *p != '\0' && std::strchr("-+ #0", *p)) ++p;
  if (p - flags > 5) return nullptr;
  auto digits = [&] {
    for (int i = 0; i < 2 && p < end && *p >= '0' && *p <= '9'; ++i) ++p;
  };
  digits();
  if (p < end && *p == '.') {
    ++p;
    digits();
  }
  if (p == end || (*p >= '0' && *p <= '9')) return nullptr;
  return p;
}

// The integer conversions of the 5.1 routine convert their number unchecked: each one is checked
// here first, "%c" against int's range and the others against long's.
int Format(lua_State* L) {
  size_t len;
  const char* p = luaL_checklstring(L, 1, &len);
  const char* end = p + len;
  int arg = 1;
  while (p < end) {
    if (*p++ != '%') continue;
    if (p < end && *p == '%') {
      ++p;
      continue;
    }
    if (++arg > lua_gettop(L) || !(p = SkipConversionSpec(p, end))) break;
    char conversion = *p++;
    if (conversion == 'c') {
      lua_pushnumber(L, CheckInt(L, arg));
    } else if (conversion != '\0' && std::strchr("diouxX", conversion)) {
      lua_pushnumber(L, static_cast<lua_Number>(CheckInteger<long>(L, arg)));
    } else {
      continue;
    }
    lua_replace(L, arg);
  }
  return g_format(L);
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
  HideFromCallHook(L, GsubReplacement);  // 4.0's gsub calls the replacement function itself
  g_find = LibraryRoutine(L, "string", "find");
  g_gsub = LibraryRoutine(L, "string", "gsub");
  g_sub = LibraryRoutine(L, "string", "sub");
  g_rep = LibraryRoutine(L, "string", "rep");
  g_char = LibraryRoutine(L, "string", "char");
  g_format = LibraryRoutine(L, "string", "format");

  Alias(L, "strlen", "len");
  Alias(L, "strlower", "lower");
  Alias(L, "strupper", "upper");
  const luaL_Reg own[] = {
      {"strbyte", StrByte},
      {"ascii", StrByte},
      {"strfind", StrFind},
      {"gsub", Gsub},
      {"strsub", WithIntArguments<&g_sub, 2, 3>},
      {"strrep", WithIntArguments<&g_rep, 2, 2>},
      {"strchar", WithIntArguments<&g_char, 1, 0>},
      {"format", Format},
      {nullptr, nullptr},
  };
  SetGlobalFunctions(L, own);
}

}  // namespace Vorngen::lua40
