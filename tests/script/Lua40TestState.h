// Test helper: a Lua state with the 4.0 library whose error messages are collected.
#pragma once

#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "script/Lua40.h"

namespace scripttest {

class Lua40State {
 public:
  Lua40State() : L(luaL_newstate()) {
    Vorngen::OpenLua40Libraries(L);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &Lua40State::Collect, 1);
    lua_setglobal(L, "_ERRORMESSAGE");
  }
  ~Lua40State() { lua_close(L); }
  Lua40State(const Lua40State&) = delete;
  Lua40State& operator=(const Lua40State&) = delete;

  // Runs 4.0 source as a chunk named "=test"; returns the Lua status.
  int Run(const std::string& code) {
    return Vorngen::DoLua40Buffer(L, code.data(), code.size(), "=test");
  }
  // The 4.0 tostring of a global.
  std::string Global(const char* name) {
    lua_getglobal(L, "tostring");
    lua_getglobal(L, name);
    lua_call(L, 1, 1);
    std::string s = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return s;
  }
  const std::vector<std::string>& Errors() const { return m_errors; }

  lua_State* L;

 private:
  static int Collect(lua_State* L) {
    auto* self = static_cast<Lua40State*>(lua_touserdata(L, lua_upvalueindex(1)));
    const char* m = lua_tostring(L, 1);
    self->m_errors.push_back(m ? m : "");
    return 0;
  }
  std::vector<std::string> m_errors;
};

}  // namespace scripttest
