// The script classes Vector3D and Quaternion3D and their conversions at the binding boundary.
#pragma once

extern "C" {
#include <lua.h>
}

#include "render3d/3DVector.h"
#include "render3d/Quaternion.h"

namespace Vorngen {

// Three 32-bit floats, laid out as the engine's 3D vector.
struct Vector3D {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Four 32-bit floats, laid out as the engine's quaternion.
struct Quaternion3D {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
};

static_assert(sizeof(Vector3D) == sizeof(C3DVector) && sizeof(Quaternion3D) == sizeof(CQuaternion));

inline C3DVector ToEngine(const Vector3D& v) { return C3DVector(v.x, v.y, v.z); }
inline CQuaternion ToEngine(const Quaternion3D& q) { return CQuaternion(q.x, q.y, q.z, q.w); }
inline Vector3D FromEngine(const C3DVector& v) { return Vector3D{v.x, v.y, v.z}; }
inline Quaternion3D FromEngine(const CQuaternion& q) { return Quaternion3D{q.x, q.y, q.z, q.w}; }

// Declares both classes (fields, new, delete) in the current tolua module.
void RegisterScriptValueClasses(lua_State* L);

// A fresh copy owned by Lua (freed when the collector takes the userdata).
void PushVector3DClone(lua_State* L, const Vector3D& v);
void PushQuaternion3DClone(lua_State* L, const Quaternion3D& q);

// The value of a checked, non-nil argument.
Vector3D ToVector3D(lua_State* L, int index);
Quaternion3D ToQuaternion3D(lua_State* L, int index);

}  // namespace Vorngen
