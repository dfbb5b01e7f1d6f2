// One wrapper template for the script functions: the engine function's signature gives the
// argument checks, the conversions and how its result is pushed.
//
// ScriptRow<"Name", &Fn>() makes the table row of a script function whose arguments are
//   int32_t: integer (truncated)      float: float      const char*: string (nil is null)
//   bool: bool                        an object pointer of a usertype (ScriptObjectType names it)
//   Vector3D, Quaternion3D: values of the script classes (nil refused by the check)
//   const CQuaternion*, const C3DVector*: engine values (nil refused by the check)
// Every argument is checked before any is converted; a call with wrong types or a wrong count
// goes to ScriptArgError. The result is pushed as its type says: a number for integer, unsigned
// and float results, a string or nil for const char*, 1 or nil for bool, a new object the script
// owns for Vector3D and Quaternion3D, nothing for void. An exception out of the engine function
// is logged and gives the failure result (-1, nil, false, a zero value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "render3d/3DVector.h"
#include "render3d/Quaternion.h"
#include "script/ScriptArgs.h"
#include "script/ScriptBindings.h"
#include "script/ScriptValueClasses.h"

namespace Vorngen {

// A script function name as a template argument.
template <size_t N>
struct ScriptName {
  char text[N];
  constexpr ScriptName(const char (&name)[N]) {
    for (size_t i = 0; i < N; ++i) text[i] = name[i];
  }
};

// The usertype of an object argument or result.
template <class T>
struct ScriptObjectType;

class CItem;
class CMenu;
class CPage;
class CScript;

template <>
struct ScriptObjectType<CItem> {
  static constexpr const char* kName = "CItem";
};

template <>
struct ScriptObjectType<CMenu> {
  static constexpr const char* kName = "CMenu";
};

template <>
struct ScriptObjectType<CPage> {
  static constexpr const char* kName = "CPage";
};

template <>
struct ScriptObjectType<CScript> {
  static constexpr const char* kName = "CScript";
};

namespace scriptwrap {

template <class T>
struct Arg;

template <>
struct Arg<int32_t> {
  static bool Check(lua_State* L, int i, tolua_Error* err) { return IsScriptNumber(L, i, err); }
  static int32_t Get(lua_State* L, int i) { return ToScriptInt(L, i); }
};

template <>
struct Arg<float> {
  static bool Check(lua_State* L, int i, tolua_Error* err) { return IsScriptNumber(L, i, err); }
  static float Get(lua_State* L, int i) { return ToScriptFloat(L, i); }
};

template <>
struct Arg<const char*> {
  static bool Check(lua_State* L, int i, tolua_Error* err) { return IsScriptString(L, i, err); }
  static const char* Get(lua_State* L, int i) { return ToScriptString(L, i); }
};

template <>
struct Arg<bool> {
  static bool Check(lua_State* L, int i, tolua_Error* err) { return IsScriptBool(L, i, err); }
  static bool Get(lua_State* L, int i) { return ToScriptBool(L, i); }
};

template <>
struct Arg<Vector3D> {
  static bool Check(lua_State* L, int i, tolua_Error* err) {
    return IsScriptValue(L, i, "Vector3D", err);
  }
  static Vector3D Get(lua_State* L, int i) { return ToVector3D(L, i); }
};

template <>
struct Arg<Quaternion3D> {
  static bool Check(lua_State* L, int i, tolua_Error* err) {
    return IsScriptValue(L, i, "Quaternion3D", err);
  }
  static Quaternion3D Get(lua_State* L, int i) { return ToQuaternion3D(L, i); }
};

template <>
struct Arg<const CQuaternion*> {
  static bool Check(lua_State* L, int i, tolua_Error* err) {
    return IsScriptValue(L, i, "CQuaternion", err);
  }
  static const CQuaternion* Get(lua_State* L, int i) {
    return static_cast<const CQuaternion*>(ToScriptUsertype(L, i));
  }
};

template <>
struct Arg<const C3DVector*> {
  static bool Check(lua_State* L, int i, tolua_Error* err) {
    return IsScriptValue(L, i, "C3DVector", err);
  }
  static const C3DVector* Get(lua_State* L, int i) {
    return static_cast<const C3DVector*>(ToScriptUsertype(L, i));
  }
};

template <class T>
struct Arg<T*> {
  static bool Check(lua_State* L, int i, tolua_Error* err) {
    return IsScriptUsertype(L, i, ScriptObjectType<T>::kName, err);
  }
  static T* Get(lua_State* L, int i) { return static_cast<T*>(ToScriptUsertype(L, i)); }
};

// How a result is pushed, and the result of a call that threw.
template <class R>
struct Result {
  static_assert(std::is_arithmetic_v<R>);
  static constexpr R kFailure = static_cast<R>(-1);
  static int Push(lua_State* L, R value) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
    return 1;
  }
};

template <>
struct Result<const char*> {
  static constexpr const char* kFailure = nullptr;
  static int Push(lua_State* L, const char* text) {
    PushScriptString(L, text);
    return 1;
  }
};

template <>
struct Result<bool> {
  static constexpr bool kFailure = false;
  static int Push(lua_State* L, bool value) {
    if (value)
      lua_pushnumber(L, 1);
    else
      lua_pushnil(L);
    return 1;
  }
};

template <>
struct Result<Vector3D> {
  static inline const Vector3D kFailure{};
  static int Push(lua_State* L, const Vector3D& value) {
    PushVector3DClone(L, value);
    return 1;
  }
};

template <>
struct Result<Quaternion3D> {
  static inline const Quaternion3D kFailure{};
  static int Push(lua_State* L, const Quaternion3D& value) {
    PushQuaternion3DClone(L, value);
    return 1;
  }
};

template <class T>
struct Result<T*> {
  static constexpr T* kFailure = nullptr;
  static int Push(lua_State* L, T* object) {
    PushScriptObject(L, object, ScriptObjectType<T>::kName);
    return 1;
  }
};

template <class F>
struct Signature;

template <class R, class... A>
struct Signature<R (*)(A...)> {
  using ResultType = R;
  using Args = std::tuple<A...>;
  static constexpr size_t kCount = sizeof...(A);
};

template <class Args, size_t... I>
bool CheckAll(lua_State* L, tolua_Error* err, std::index_sequence<I...>) {
  return (Arg<std::tuple_element_t<I, Args>>::Check(L, static_cast<int>(I) + 1, err) && ...) &&
         IsScriptEnd(L, static_cast<int>(sizeof...(I)) + 1, err);
}

template <class Args, size_t... I>
Args GetAll([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
  return Args{Arg<std::tuple_element_t<I, Args>>::Get(L, static_cast<int>(I) + 1)...};
}

}  // namespace scriptwrap

template <ScriptName Name, auto Fn>
int ScriptWrapper(lua_State* L) {
  using Sig = scriptwrap::Signature<decltype(Fn)>;
  using R = typename Sig::ResultType;
  using Indices = std::make_index_sequence<Sig::kCount>;
  static_assert(std::is_trivially_destructible_v<typename Sig::Args>);
  tolua_Error err;
  if (!scriptwrap::CheckAll<typename Sig::Args>(L, &err, Indices{}))
    return ScriptArgError(L, Name.text, &err);
  auto args = scriptwrap::GetAll<typename Sig::Args>(L, Indices{});
  if constexpr (std::is_void_v<R>) {
    ScriptCallEngine(Name.text, [&] { std::apply(Fn, args); });
    return 0;
  } else {
    R result = scriptwrap::Result<R>::kFailure;
    ScriptCallEngine(Name.text, [&] { result = std::apply(Fn, args); });
    return scriptwrap::Result<R>::Push(L, result);
  }
}

template <ScriptName Name, auto Fn>
constexpr ScriptFunctionRegistration ScriptRow() {
  return {Name.text, &ScriptWrapper<Name, Fn>};
}

// A text result that outlives the engine function: pushed at once by the wrapper, before any
// other script function can run.
const char* ScriptResultText(std::string text);

}  // namespace Vorngen
