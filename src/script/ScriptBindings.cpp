// Opening and closing the binding package, in its registration phases.
#include "script/ScriptBindings.h"

#include <tolua++.h>

#include <set>
#include <string_view>

#include "script/ScriptValueClasses.h"

namespace Vorngen {
namespace {

// Fills a Lua state with the package and later takes its globals away again. Opening goes through
// tolua, the usertypes, the functions before the classes, the classes and the remaining functions.
// Closing walks the same table, so the table must not change between the two.
const char* const kUsertypes[] = {"CScript",      "CPage", "CItem",    "C3DVector",
                                  "Quaternion3D", "CMenu", "Vector3D", "CQuaternion"};

}  // namespace

std::span<const char* const> ScriptUsertypes() { return kUsertypes; }

void RegisterScriptUsertypes(lua_State* L) {
  for (const char* type : kUsertypes) tolua_usertype(L, type);
}

// The wrapper becomes a closure with one upvalue: the global's earlier value for an overload, nil
// otherwise. That value must be fetched before the global is overwritten.
void RegisterScriptFunction(lua_State* L, const char* name, lua_CFunction wrapper, bool overload) {
  if (overload)
    lua_getfield(L, LUA_GLOBALSINDEX, name);
  else
    lua_pushnil(L);
  lua_pushcclosure(L, wrapper, 1);
  lua_setfield(L, LUA_GLOBALSINDEX, name);
}

int OpenScriptBindings(lua_State* L) {
  tolua_open(L);
  RegisterScriptUsertypes(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  std::set<std::string_view> registered;
  auto functions = ScriptFunctionRegistrations();
  const size_t beforeClasses = ScriptFunctionsBeforeClasses();
  // With rows A, B, A, the second A is already in the set, so it is registered as an overload over
  // the first. A row without a wrapper is not recorded and does not count as an earlier form.
  auto reg = [&](const ScriptFunctionRegistration& r) {
    if (!r.wrapper) return;
    bool overload = !registered.insert(r.name).second;
    RegisterScriptFunction(L, r.name, r.wrapper, overload);
  };
  for (size_t i = 0; i < beforeClasses; ++i) reg(functions[i]);
  RegisterScriptValueClasses(L);
  for (size_t i = beforeClasses; i < functions.size(); ++i) reg(functions[i]);
  tolua_endmodule(L);
  return 1;
}

void CloseScriptBindings(lua_State* L) {
  auto clear = [L](const char* name) {
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
  };
  auto functions = ScriptFunctionRegistrations();
  const size_t beforeClasses = ScriptFunctionsBeforeClasses();
  for (size_t i = 0; i < beforeClasses; ++i) clear(functions[i].name);
  clear("Vector3D");
  clear("Quaternion3D");
  for (size_t i = beforeClasses; i < functions.size(); ++i) clear(functions[i].name);
}

}  // namespace Vorngen
