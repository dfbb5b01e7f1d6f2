// A script function wrapper made from its engine function's signature: each parameter type
// chooses its argument check and conversion, the return type how the result is pushed.
//
//   int32_t: integer (truncated)      float: float      const char*: string (nil is null)
//   bool: bool                        CScript*: the script object (nil is null)
//   Vector3D, Quaternion3D: values of the script classes (nil refused by the check)
//   const CQuaternion*, const C3DVector*: engine values (nil refused by the check)
// Results: void pushes nothing, int32_t and float a number, const char* a string (nil for
// null), bool 1 or nil, Vector3D and Quaternion3D a new object the script owns. An engine
// function that throws gives -1 (int32_t) or nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "render3d/3DVector.h"
#include "render3d/Quaternion.h"
#include "script/ScriptArgs.h"
#include "script/ScriptBindings.h"
#include "script/ScriptValueClasses.h"

namespace Vorngen {

class CScript;

// A function name as a template argument.
template <size_t N>
struct ScriptName {
  constexpr ScriptName(const char (&name)[N]) { std::copy_n(name, N, text); }
  char text[N];
};

template <class T>
struct ScriptArgType;

template <>
struct ScriptArgType<int32_t> {
  static bool Check(lua_State* L, int i, tolua_Error* e) { return IsScriptNumber(L, i, e); }
  static int32_t Get(lua_State* L, int i) { return ToScriptInt(L, i); }
};
template <>
struct ScriptArgType<float> {
  static bool Check(lua_State* L, int i, tolua_Error* e) { return IsScriptNumber(L, i, e); }
  static float Get(lua_State* L, int i) { return ToScriptFloat(L, i); }
};
template <>
struct ScriptArgType<const char*> {
  static bool Check(lua_State* L, int i, tolua_Error* e) { return IsScriptString(L, i, e); }
  static const char* Get(lua_State* L, int i) { return ToScriptString(L, i); }
};
template <>
struct ScriptArgType<bool> {
  static bool Check(lua_State* L, int i, tolua_Error* e) { return IsScriptBool(L, i, e); }
  static bool Get(lua_State* L, int i) { return ToScriptBool(L, i); }
};
template <>
struct ScriptArgType<CScript*> {
  static bool Check(lua_State* L, int i, tolua_Error* e) {
    return IsScriptUsertype(L, i, "CScript", e);
  }
  static CScript* Get(lua_State* L, int i) { return static_cast<CScript*>(ToScriptUsertype(L, i)); }
};
template <>
struct ScriptArgType<Vector3D> {
  static bool Check(lua_State* L, int i, tolua_Error* e) {
    return IsScriptValue(L, i, "Vector3D", e);
  }
  static Vector3D Get(lua_State* L, int i) { return ToVector3D(L, i); }
};
template <>
struct ScriptArgType<Quaternion3D> {
  static bool Check(lua_State* L, int i, tolua_Error* e) {
    return IsScriptValue(L, i, "Quaternion3D", e);
  }
  static Quaternion3D Get(lua_State* L, int i) { return ToQuaternion3D(L, i); }
};
template <>
struct ScriptArgType<const CQuaternion*> {
  static bool Check(lua_State* L, int i, tolua_Error* e) {
    return IsScriptValue(L, i, "CQuaternion", e);
  }
  static const CQuaternion* Get(lua_State* L, int i) {
    return static_cast<const CQuaternion*>(ToScriptUsertype(L, i));
  }
};
template <>
struct ScriptArgType<const C3DVector*> {
  static bool Check(lua_State* L, int i, tolua_Error* e) {
    return IsScriptValue(L, i, "C3DVector", e);
  }
  static const C3DVector* Get(lua_State* L, int i) {
    return static_cast<const C3DVector*>(ToScriptUsertype(L, i));
  }
};

inline int PushScriptResult(lua_State* L, int32_t value) {
  lua_pushnumber(L, value);
  return 1;
}
inline int PushScriptResult(lua_State* L, float value) {
  lua_pushnumber(L, value);
  return 1;
}
inline int PushScriptResult(lua_State* L, const char* value) {
  PushScriptString(L, value);
  return 1;
}
inline int PushScriptResult(lua_State* L, bool value) {
  if (value)
    lua_pushnumber(L, 1);
  else
    lua_pushnil(L);
  return 1;
}
inline int PushScriptResult(lua_State* L, const Vector3D& value) {
  PushVector3DClone(L, value);
  return 1;
}
inline int PushScriptResult(lua_State* L, const Quaternion3D& value) {
  PushQuaternion3DClone(L, value);
  return 1;
}

template <class R>
constexpr R ScriptFailureResult() {
  if constexpr (std::is_same_v<R, int32_t>)
    return -1;
  else
    return R{};
}

template <ScriptName Name, class R, class... Args, size_t... I>
int CallScriptFunction(lua_State* L, R (*fn)(Args...), std::index_sequence<I...>) {
  tolua_Error err;
  if (!((ScriptArgType<Args>::Check(L, static_cast<int>(I) + 1, &err) && ...) &&
        IsScriptEnd(L, static_cast<int>(sizeof...(Args)) + 1, &err)))
    return ScriptArgError(L, Name.text, &err);
  std::tuple<Args...> args{ScriptArgType<Args>::Get(L, static_cast<int>(I) + 1)...};
  if constexpr (std::is_void_v<R>) {
    ScriptCallEngine(Name.text, [&] { std::apply(fn, args); });
    return 0;
  } else {
    R result = ScriptFailureResult<R>();
    ScriptCallEngine(Name.text, [&] { result = std::apply(fn, args); });
    return PushScriptResult(L, result);
  }
}

template <ScriptName Name, auto Fn>
int ScriptWrapper(lua_State* L) {
  return [L]<class R, class... Args>(R (*fn)(Args...)) {
    return CallScriptFunction<Name>(L, fn, std::index_sequence_for<Args...>{});
  }(Fn);
}

// The registration row of a script function over its engine function.
template <ScriptName Name, auto Fn>
constexpr ScriptFunctionRegistration ScriptRow() {
  return {Name.text, &ScriptWrapper<Name, Fn>};
}

}  // namespace Vorngen
