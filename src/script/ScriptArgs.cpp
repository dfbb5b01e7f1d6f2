// Argument checks, conversions and results of the script function wrappers.
#include "script/ScriptArgs.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "script/Lua40.h"

namespace Vorngen {
namespace {

bool Fail(tolua_Error* err, int index, const char* type) {
  err->index = index;
  err->array = 0;
  err->type = type;
  return false;
}

}  // namespace

bool IsScriptNumber(lua_State* L, int index, tolua_Error* err) {
  if (lua_isnumber(L, index) || lua_isboolean(L, index)) return true;
  return Fail(err, index, kScriptNumberType);
}

bool IsScriptString(lua_State* L, int index, tolua_Error* err) {
  if (lua_isnil(L, index) || lua_isstring(L, index)) return true;
  return Fail(err, index, kScriptStringType);
}

bool IsScriptBool(lua_State* L, int index, tolua_Error* err) {
  int t = lua_type(L, index);
  if (t == LUA_TNIL || t == LUA_TNUMBER || t == LUA_TBOOLEAN) return true;
  return Fail(err, index, kScriptBoolType);
}

bool IsScriptUsertype(lua_State* L, int index, const char* type, tolua_Error* err) {
  return tolua_isusertype(L, index, type, 0, err) != 0;
}

bool IsScriptValue(lua_State* L, int index, const char* type, tolua_Error* err) {
  if (!lua_isnil(L, index) && tolua_isusertype(L, index, type, 0, err)) return true;
  return Fail(err, index, type);
}

bool IsScriptUserdata(lua_State* L, int index, tolua_Error* err) {
  if (lua_isnil(L, index) || lua_isuserdata(L, index)) return true;
  return Fail(err, index, kScriptUserdataType);
}

bool IsScriptEnd(lua_State* L, int index, tolua_Error* err) {
  return tolua_isnoobj(L, index, err) != 0;
}

int ScriptArgError(lua_State* L, const char* name, tolua_Error* err) {
  if (lua_isfunction(L, lua_upvalueindex(1))) {  // an earlier form of the same name
    int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);
    return lua_gettop(L);
  }
  char message[160];
  std::snprintf(message, sizeof message, "#ferror in function '%s'.", name);
  return RaiseScriptError(L, message, err);
}

int RaiseScriptError(lua_State* L, const char* message, const tolua_Error* err) {
  if (message[0] == '#' && err && (message[1] == 'f' || message[1] == 'v')) {
    const char* provided = tolua_typename(L, err->index);
    if (message[1] == 'f')
      lua_pushfstring(L, "%s\n     argument #%d is '%s'; '%s' expected.\n", message + 2, err->index,
                      provided, err->type);
    else
      lua_pushfstring(L, "%s\n     value is '%s'; '%s' expected.\n", message + 2, provided,
                      err->type);
  } else {
    lua_pushstring(L, message);
  }
  return lua_error(L);
}

int32_t ToScriptInt(lua_State* L, int index) {
  double d = lua_isboolean(L, index) ? lua_toboolean(L, index) : lua_tonumber(L, index);
  int32_t value;
  return Lua40NumberToInteger(d, &value) ? value : INT32_MIN;  // the x86 conversion's result
}

float ToScriptFloat(lua_State* L, int index) {
  double d = lua_isboolean(L, index) ? lua_toboolean(L, index) : lua_tonumber(L, index);
  if (d > FLT_MAX) return INFINITY;
  if (d < -FLT_MAX) return -INFINITY;
  return static_cast<float>(d);
}

const char* ToScriptString(lua_State* L, int index) {
  return lua_isnil(L, index) ? nullptr : lua_tostring(L, index);
}

bool ToScriptBool(lua_State* L, int index) {
  if (lua_isboolean(L, index)) return lua_toboolean(L, index) != 0;
  return lua_tonumber(L, index) != 0;
}

void* ToScriptUsertype(lua_State* L, int index) { return tolua_tousertype(L, index, nullptr); }

void* ToScriptUserdata(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TLIGHTUSERDATA) return lua_touserdata(L, index);
  if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
  return *static_cast<void**>(lua_touserdata(L, index));  // a usertype's box holds the pointer
}

void PushScriptString(lua_State* L, const char* text) {
  if (text)
    lua_pushstring(L, text);
  else
    lua_pushnil(L);
}

void PushScriptObject(lua_State* L, void* object, const char* type) {
  if (object)
    tolua_pushusertype(L, object, type);
  else
    lua_pushnil(L);
}

}  // namespace Vorngen
