// The script classes Vector3D and Quaternion3D: fields, new and delete, clones owned by Lua.
#include "script/ScriptValueClasses.h"

#include <tolua++.h>

#include "script/ScriptArgs.h"

namespace Vorngen {
namespace {

// After delete the userdata holds null and tolua forgets the address, so a later access is
// refused and a new object at the same address gets a userdata of its own.
void ForgetObject(lua_State* L, int index, void* object) {
  *static_cast<void**>(lua_touserdata(L, index)) = nullptr;
  // Both registry tables are keyed by object address: tolua_ubox finds the userdata already made
  // for an address, tolua_gc the collector to run for an object Lua owns. Clearing the second
  // matters when a script deletes a clone: with a stale entry, a later object from New at the same
  // address could be freed by the collector while the script still uses it.
  for (const char* table : {"tolua_ubox", "tolua_gc"}) {
    lua_pushstring(L, table);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // Table or nil, one value was pushed, so the pop below is outside the test.
    if (lua_istable(L, -1)) {
      lua_pushlightuserdata(L, object);
      lua_pushnil(L);
      // The key and the nil lie above the table, hence -3; rawset pops both.
      lua_rawset(L, -3);
    }
    lua_pop(L, 1);
  }
  // tolua++ can also keep a tolua_ubox in the class metatable. The pop of two covers the metatable
  // and the lookup result; without a metatable nothing was pushed. index must be absolute (Delete
  // passes 1), since these pushes would shift a relative one.
  if (lua_getmetatable(L, index)) {
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
      lua_pushlightuserdata(L, object);
      lua_pushnil(L);
      lua_rawset(L, -3);
    }
    lua_pop(L, 2);
  }
}

int InvalidSelf(lua_State* L, char letter) {
  char message[] = "invalid 'self' in accessing variable '?'";
  // The array ends with the question mark, a quote and the zero, so size minus 3 is the
  // placeholder.
  message[sizeof message - 3] = letter;
  return RaiseScriptError(L, message, nullptr);
}

// Declared without a body, so that New or Delete for a class with no specialisation fails to
// compile.
template <class T>
struct ClassInfo;
template <>
struct ClassInfo<Vector3D> {
  static constexpr const char* kName = "Vector3D";
};
template <>
struct ClassInfo<Quaternion3D> {
  static constexpr const char* kName = "Quaternion3D";
};

// Runs for objects passed to tolua_register_gc, which here are the clones; what New creates is not
// registered and is freed by Delete.
template <class T>
int Collect(lua_State* L) {
  delete static_cast<T*>(tolua_tousertype(L, 1, nullptr));
  return 0;
}

template <class T>
int New(lua_State* L) {
  tolua_Error err;
  // Argument 1 is the class table itself, as in Vector3D:new(), and nothing may follow it. The
  // first check that fails fills err, and the second is then not run.
  if (!tolua_isusertable(L, 1, ClassInfo<T>::kName, 0, &err) || !IsScriptEnd(L, 2, &err)) {
    return RaiseScriptError(L, "#ferror in function 'new'.", &err);
  }
  tolua_pushusertype(L, new T(), ClassInfo<T>::kName);  // belongs to the script until delete
  return 1;
}

template <class T>
int Delete(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, ClassInfo<T>::kName, 0, &err) || !IsScriptEnd(L, 2, &err)) {
    return RaiseScriptError(L, "#ferror in function 'delete'.", &err);
  }
  T* self = static_cast<T*>(tolua_tousertype(L, 1, nullptr));
  // A deleted userdata keeps its metatable and still passes the type check, but ForgetObject left
  // null in it. A second delete therefore ends here instead of freeing twice.
  if (!self) {
    return RaiseScriptError(L, "invalid 'self' in function 'delete'", nullptr);
  }
  // Must come before the delete, while the address still belongs to this object.
  ForgetObject(L, 1, self);
  delete self;
  return 0;
}

// Field readers and writers; the letter names the field in the error text.
template <class T, float T::*Field, char Letter>
int GetField(lua_State* L) {
  // A Lua C function receives nothing but the state, so the field and its letter are template
  // arguments and each field gets a function of its own.
  T* self = static_cast<T*>(tolua_tousertype(L, 1, nullptr));
  if (!self) return InvalidSelf(L, Letter);
  lua_pushnumber(L, static_cast<lua_Number>(self->*Field));
  return 1;
}

template <class T, float T::*Field, char Letter>
int SetField(lua_State* L) {
  T* self = static_cast<T*>(tolua_tousertype(L, 1, nullptr));
  if (!self) return InvalidSelf(L, Letter);
  tolua_Error err;
  // Argument 2 is the assigned value. Lua counts a string such as "1.5" as a number, so it passes
  // too; a missing value does not, because the default flag is 0.
  if (!tolua_isnumber(L, 2, 0, &err)) {
    return RaiseScriptError(L, "#vinvalid type in variable assignment.", &err);
  }
  self->*Field = ToScriptFloat(L, 2);
  return 0;
}

}  // namespace

void RegisterScriptValueClasses(lua_State* L) {
  // The class must exist before beginmodule can open it by name, and each beginmodule needs its
  // endmodule to restore the stack. The empty base name means no parent class.
  tolua_cclass(L, "Vector3D", "Vector3D", "", Collect<Vector3D>);
  tolua_beginmodule(L, "Vector3D");
  tolua_variable(L, "x", GetField<Vector3D, &Vector3D::x, 'x'>,
                 SetField<Vector3D, &Vector3D::x, 'x'>);
  tolua_variable(L, "y", GetField<Vector3D, &Vector3D::y, 'y'>,
                 SetField<Vector3D, &Vector3D::y, 'y'>);
  tolua_variable(L, "z", GetField<Vector3D, &Vector3D::z, 'z'>,
                 SetField<Vector3D, &Vector3D::z, 'z'>);
  tolua_function(L, "new", New<Vector3D>);
  tolua_function(L, "delete", Delete<Vector3D>);
  tolua_endmodule(L);

  tolua_cclass(L, "Quaternion3D", "Quaternion3D", "", Collect<Quaternion3D>);
  tolua_beginmodule(L, "Quaternion3D");
  tolua_variable(L, "x", GetField<Quaternion3D, &Quaternion3D::x, 'x'>,
                 SetField<Quaternion3D, &Quaternion3D::x, 'x'>);
  tolua_variable(L, "y", GetField<Quaternion3D, &Quaternion3D::y, 'y'>,
                 SetField<Quaternion3D, &Quaternion3D::y, 'y'>);
  tolua_variable(L, "z", GetField<Quaternion3D, &Quaternion3D::z, 'z'>,
                 SetField<Quaternion3D, &Quaternion3D::z, 'z'>);
  tolua_variable(L, "w", GetField<Quaternion3D, &Quaternion3D::w, 'w'>,
                 SetField<Quaternion3D, &Quaternion3D::w, 'w'>);
  tolua_function(L, "new", New<Quaternion3D>);
  tolua_function(L, "delete", Delete<Quaternion3D>);
  tolua_endmodule(L);
}

void PushVector3DClone(lua_State* L, const Vector3D& v) {
  tolua_pushusertype(L, new Vector3D(v), "Vector3D");
  // Records Collect for the userdata just pushed, at the top of the stack. Without this the copy
  // would never be freed, as scripts are not expected to delete it.
  tolua_register_gc(L, lua_gettop(L));
}

void PushQuaternion3DClone(lua_State* L, const Quaternion3D& q) {
  tolua_pushusertype(L, new Quaternion3D(q), "Quaternion3D");
  tolua_register_gc(L, lua_gettop(L));
}

Vector3D ToVector3D(lua_State* L, int index) {
  auto* v = static_cast<Vector3D*>(tolua_tousertype(L, index, nullptr));
  return v ? *v : Vector3D{};
}

Quaternion3D ToQuaternion3D(lua_State* L, int index) {
  auto* q = static_cast<Quaternion3D*>(tolua_tousertype(L, index, nullptr));
  // The fallback has all four fields at 0, w included, so it is not the identity rotation.
  return q ? *q : Quaternion3D{};
}

}  // namespace Vorngen
