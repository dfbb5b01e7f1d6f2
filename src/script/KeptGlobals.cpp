// Script globals kept in the registry and put back raw.
#include "script/KeptGlobals.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "script/ScriptManager.h"

namespace Vorngen {

namespace {
// Fields of the kept table: the values, then the globals table they belong to.
constexpr int kValues = 1;
constexpr int kGlobals = 2;
}  // namespace

CKeptGlobals::CKeptGlobals(CScriptManager& scripts, const char* name)
    : m_scripts(scripts),
      m_L(scripts.GetLuaState()),
      m_ref(LUA_NOREF),
      m_every(name == nullptr),
      m_name(name != nullptr ? name : "") {
  lua_State* L = m_L;
  if (L == nullptr) return;
  lua_createtable(L, 2, 0);
  lua_newtable(L);
  if (m_every) {
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
      // Copies the key and moves the copy below the value: lua_rawset takes both off the stack,
      // and lua_next still needs the key.
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, -4);
    }
  } else {
    lua_pushstring(L, m_name.c_str());
    lua_pushvalue(L, -1);
    lua_rawget(L, LUA_GLOBALSINDEX);
    // A nil global leaves the values table empty, so Restore reads nil and removes the global
    // again.
    lua_rawset(L, -3);
  }
  lua_rawseti(L, -2, kValues);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_rawseti(L, -2, kGlobals);
  m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

CKeptGlobals::~CKeptGlobals() {
  // State() is null once the script manager holds another state, and the old pointer is then not
  // used.
  if (lua_State* L = State()) luaL_unref(L, LUA_REGISTRYINDEX, m_ref);
}

bool CKeptGlobals::IsKept() const { return m_ref != LUA_NOREF && m_ref != LUA_REFNIL; }

lua_State* CKeptGlobals::State() const {
  return IsKept() && m_scripts.GetLuaState() == m_L ? m_L : nullptr;
}

void CKeptGlobals::Restore() {
  lua_State* L = State();
  if (L == nullptr) return;
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
  lua_rawgeti(L, -1, kValues);
  lua_rawgeti(L, -2, kGlobals);
  const int values = top + 2, globals = top + 3;
  if (m_every) {
    // Globals made since are removed (clearing fields while traversing is allowed).
    lua_pushnil(L);
    // A key with no kept value belongs to a global made later. The key stays on the stack for the
    // next lua_next.
    while (lua_next(L, globals) != 0) {
      lua_pop(L, 1);
      lua_pushvalue(L, -1);
      lua_rawget(L, values);
      const bool made = lua_isnil(L, -1);
      lua_pop(L, 1);
      if (made) {
        lua_pushvalue(L, -1);
        lua_pushnil(L);
        lua_rawset(L, globals);
      }
    }
    lua_pushnil(L);
    while (lua_next(L, values) != 0) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, globals);
    }
    // Makes the kept table the globals table again, after its contents have been put back.
    lua_pushvalue(L, globals);
    lua_replace(L, LUA_GLOBALSINDEX);
  } else {
    lua_pushstring(L, m_name.c_str());
    lua_pushvalue(L, -1);
    lua_rawget(L, values);
    // Writes into the table that held the globals at the time of keeping; the current globals
    // table is not switched here.
    lua_rawset(L, globals);
  }
  lua_settop(L, top);
}

}  // namespace Vorngen
