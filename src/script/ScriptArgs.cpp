// Argument checks, conversions and results of the script function wrappers.
#include "script/ScriptArgs.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

extern "C" {
#include <lauxlib.h>
}

#include "script/LiveObjects.h"
#include "script/Lua40.h"

namespace Vorngen {
namespace {

// The handle of a listed object: tolua reads the pointer in front, as in its own boxes (which
// hold the pointer alone, so the size tells the two apart among the userdata of a usertype).
struct ObjectHandle {
  void* object;
  uint64_t serial;
};

// Registry key of the weak table of handles by serial number.
const char kHandlesKey = 0;

void PushHandles(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kHandlesKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_newtable(L);
  lua_pushstring(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, const_cast<char*>(&kHandlesKey));
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// Whether the userdata's metatable is one tolua made for a usertype (tolua names it).
bool HasUsertype(lua_State* L, int index) {
  if (!lua_getmetatable(L, index)) return false;
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool named = lua_isstring(L, -1);
  lua_pop(L, 1);
  return named;
}

// The userdata's pointer, null when it is the handle of an object that is gone.
void* BoxedPointer(lua_State* L, int index) {
  void* box = lua_touserdata(L, index);
  if (!box) return nullptr;
  if (lua_objlen(L, index) != sizeof(ObjectHandle) || !HasUsertype(L, index))
    return *static_cast<void**>(box);
  const auto* handle = static_cast<const ObjectHandle*>(box);
  return CLiveObjects::Serial(handle->object) == handle->serial ? handle->object : nullptr;
}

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

void* ToScriptUsertype(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TUSERDATA ? BoxedPointer(L, index)
                                             : tolua_tousertype(L, index, nullptr);
}

void* ToScriptUserdata(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TLIGHTUSERDATA) return lua_touserdata(L, index);
  if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
  return BoxedPointer(L, index);
}

void PushScriptString(lua_State* L, const char* text) {
  if (text)
    lua_pushstring(L, text);
  else
    lua_pushnil(L);
}

void PushScriptObject(lua_State* L, void* object, const char* type) {
  if (!object) {
    lua_pushnil(L);
    return;
  }
  const uint64_t serial = CLiveObjects::Serial(object);
  if (serial == 0) {
    tolua_pushusertype(L, object, type);
    return;
  }
  luaL_getmetatable(L, type);
  if (!lua_istable(L, -1)) {  // a type this state does not know: tolua's own handle
    lua_pop(L, 1);
    tolua_pushusertype(L, object, type);
    return;
  }
  PushHandles(L);  // stack: mt handles
  const auto key = static_cast<lua_Number>(serial);
  lua_pushnumber(L, key);
  lua_rawget(L, -2);  // stack: mt handles handle
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    new (lua_newuserdata(L, sizeof(ObjectHandle))) ObjectHandle{object, serial};
    lua_pushvalue(L, -3);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, LUA_REGISTRYINDEX);  // no peer table, as tolua's handles
    lua_setfenv(L, -2);
    lua_pushnumber(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);  // stack: mt handles handle
  }
  lua_replace(L, -3);
  lua_pop(L, 1);
}

}  // namespace Vorngen
