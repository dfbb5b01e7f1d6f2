// Test helper: a Lua state with the 4.0 library whose error messages are collected, and a table
// runner of chunks checked by the global x they leave.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "platform/Quit.h"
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

// A chunk and the text (the 4.0 tostring) that the global x holds once it has run.
struct GlobalX {
  std::string code;
  std::string x;
};

// Runs each chunk in a fresh state: it must succeed and leave x as given.
inline void ExpectGlobalX(const std::vector<GlobalX>& cases) {
  for (const auto& c : cases) {
    Lua40State lua;
    EXPECT_EQ(lua.Run(c.code), 0) << c.code << " " << (lua.Errors().empty() ? "" : lua.Errors()[0]);
    EXPECT_EQ(lua.Global("x"), c.x) << c.code;
  }
}

// A chunk and the start of the one error message it must stop with.
struct ErrorStart {
  std::string code;
  std::string message;
};

inline void ExpectErrorStart(const std::vector<ErrorStart>& cases) {
  for (const auto& c : cases) {
    Lua40State lua;
    EXPECT_NE(lua.Run(c.code), 0) << c.code;
    ASSERT_EQ(lua.Errors().size(), 1u) << c.code;
    EXPECT_EQ(lua.Errors()[0].compare(0, c.message.size(), c.message), 0) << lua.Errors()[0];
  }
}

// A script function that asks for a quit as a signal's handler would.
inline int RequestQuitFromScript(lua_State*) {
  RequestQuit(130);
  return 0;
}

}  // namespace scripttest
