// The 4.0 debug library: activation records and locals as 4.0 describes them, and the call and
// line hooks of scripts.
//
// 4.0 reports the return of a call only when a call hook was set as the call began (to the hook
// set at the return). Each call reported begins a record: its position in the call stack, its
// function and 4.0 name, so that its return is found again, tail calls included (4.0 has none:
// after "return f()" 5.1 reports the returns of both functions at the caller's position), and
// getinfo describes the function at both events as 4.0 does (current line -1). Records of calls
// left by an error are dropped at the next event. The hook's call and return events stay on while
// records are left, and calls that 4.0 does not make (the rewrite's helpers, the dispatchers
// between an operator and its tag method, the "for" traversal) are not reported; their C
// functions do not count as levels either.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "script/Lua40Internal.h"
#include "script/Lua40Rewriter.h"

namespace Vorngen::lua40 {
namespace {

const char kCallHookKey = 0;
const char kLineHookKey = 0;
const char kRecordsKey = 0;  // registry: 4 slots a record: function, name, namewhat, position
const char kStateKey = 0;    // registry: CallHookState
const char kHiddenKey = 0;   // registry: C functions left out of call hooks, as light userdata

constexpr int kSlots = 4;

struct CallHookState {
  int count = 0;        // records
  int lastReturn = 0;   // the position of the last return event: tail returns follow it
  int eventCi = -1;     // while the call hook runs: the position of the function it is told of
  int eventRecord = 0;  // and its record
};

bool PushHook(lua_State* L, const char* key) {
  PushRegistry(L, key);
  if (lua_isfunction(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

bool HasHook(lua_State* L, const char* key) {
  bool set = PushHook(L, key);
  if (set) lua_pop(L, 1);
  return set;
}

CallHookState* State(lua_State* L) {
  PushRegistry(L, &kStateKey);
  auto* state = static_cast<CallHookState*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return state;
}

bool IsMainThread(lua_State* L) {
  bool main = lua_pushthread(L) == 1;
  lua_pop(L, 1);
  return main;
}

bool StartsWith(const char* s, const char* prefix) {
  return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// 5.1's name of a called function as 4.0 gives it: a method is a field, an upvalue (only the
// rewrite's copies are) and the rewrite's own names have none, "true" and "false" are themselves.
void Lua40Name(const char** name, const char** namewhat) {
  if (std::strcmp(*namewhat, "method") == 0) *namewhat = "field";
  if (std::strcmp(*namewhat, "upvalue") == 0 || (*name && (*name)[0] == '(')) {
    *name = nullptr;
    *namewhat = "";
  }
  if (*name && std::strcmp(*name, kLua40TrueName) == 0) *name = "true";
  if (*name && std::strcmp(*name, kLua40FalseName) == 0) *name = "false";
}

// The record's k-th slot (0: function, 1: name, 2: namewhat, 3: position) of the table at R.
void PushSlot(lua_State* L, int R, int k, int slot) {
  lua_rawgeti(L, R, (k - 1) * kSlots + 1 + slot);
}

int RecordCi(lua_State* L, int R, int k) {
  PushSlot(L, R, k, 3);
  int ci = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return ci;
}

void SetRecordCi(lua_State* L, int R, int k, int ci) {
  lua_pushinteger(L, ci);
  lua_rawseti(L, R, (k - 1) * kSlots + 4);
}

void DropRecord(lua_State* L, int R, CallHookState* st) {
  for (int slot = 1; slot <= kSlots; ++slot) {
    lua_pushnil(L);
    lua_rawseti(L, R, (st->count - 1) * kSlots + slot);
  }
  --st->count;
}

// The records at position ci when the activation there is not the one that began them: a tail
// call (moved, the function at ci - 1 is a Lua function) or one left by an error (dropped).
void SettleRecordsAt(lua_State* L, int R, CallHookState* st, int ci, bool moved) {
  for (int k = st->count; k > 0 && RecordCi(L, R, k) == ci; --k) {
    if (moved)
      SetRecordCi(L, R, k, ci - 1);
    else
      DropRecord(L, R, st);
  }
}

// Whether the function on top of the stack (popped) is one of the layer's own C functions.
bool PopHiddenFunction(lua_State* L) {
  lua_CFunction c = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  if (!c) return false;
  PushRegistry(L, &kHiddenKey);
  lua_pushlightuserdata(L, reinterpret_cast<void*>(c));
  lua_rawget(L, -2);
  bool hidden = lua_toboolean(L, -1);
  lua_pop(L, 2);
  return hidden;
}

// 4.0's activation record at level: 5.1's, without the layer's own C functions between.
bool GetStack(lua_State* L, int level, lua_Debug* ar) {
  for (int at = 0; lua_getstack(L, at, ar); ++at) {
    if (at > 0 && lua_getinfo(L, "f", ar) && PopHiddenFunction(L)) continue;
    if (level-- == 0) return true;
  }
  return false;
}

bool IsHiddenCall(lua_State* L, lua_Debug* ar) {
  lua_getinfo(L, "nf", ar);
  if (ar->name && std::strcmp(ar->name, "(for generator)") == 0) {
    lua_pop(L, 1);
    return true;
  }
  if (lua_iscfunction(L, -1)) return PopHiddenFunction(L);
  lua_pop(L, 1);
  const char* first = lua_getlocal(L, ar, 1);  // "%name" copies: the parameters of a wrapper
  if (first) lua_pop(L, 1);
  return StartsWith(first, kLua40UpvaluePrefix);
}

void Report(lua_State* L, CallHookState* st, const char* event, int ci, int record) {
  if (!PushHook(L, &kCallHookKey)) return;
  st->eventCi = ci;
  st->eventRecord = record;
  lua_pushstring(L, event);
  int status = lua_pcall(L, 1, 0, 0);
  st->eventCi = -1;
  st->eventRecord = 0;
  if (status != 0) lua_error(L);
}

void CallEvent(lua_State* L, lua_Debug* ar, CallHookState* st, int R) {
  int ci = ar->i_ci;
  while (st->count > 0 && RecordCi(L, R, st->count) > ci) DropRecord(L, R, st);
  if (st->count > 0 && RecordCi(L, R, st->count) == ci) {
    lua_Debug caller;
    bool lua = lua_getstack(L, 1, &caller) && lua_getinfo(L, "S", &caller) && *caller.what != 'C';
    SettleRecordsAt(L, R, st, ci, lua);
  }
  if (!HasHook(L, &kCallHookKey) || IsHiddenCall(L, ar)) return;
  const char* name = ar->name;
  const char* namewhat = ar->namewhat;
  Lua40Name(&name, &namewhat);
  int base = st->count * kSlots;
  lua_getinfo(L, "f", ar);
  lua_rawseti(L, R, base + 1);
  if (name) {
    lua_pushstring(L, name);
    lua_rawseti(L, R, base + 2);
  }
  lua_pushstring(L, namewhat);
  lua_rawseti(L, R, base + 3);
  lua_pushinteger(L, ci);
  lua_rawseti(L, R, base + 4);
  ++st->count;
  Report(L, st, "call", ci, st->count);
}

void ReturnEvent(lua_State* L, lua_Debug* ar, CallHookState* st, int R) {
  int ci = st->lastReturn;  // a tail return carries no position
  if (ar->event != LUA_HOOKTAILRET) {
    ci = st->lastReturn = ar->i_ci;
    while (st->count > 0 && RecordCi(L, R, st->count) > ci + 1) DropRecord(L, R, st);
    if (st->count > 0 && RecordCi(L, R, st->count) == ci + 1)
      SettleRecordsAt(L, R, st, ci + 1, lua_getinfo(L, "S", ar) && *ar->what != 'C');
  }
  if (st->count == 0 || RecordCi(L, R, st->count) != ci) return;
  Report(L, st, "return", ci, st->count);
  DropRecord(L, R, st);
}

void LineEvent(lua_State* L, lua_Debug* ar) {
  const char* first = lua_getlocal(L, ar, 1);
  if (first) lua_pop(L, 1);
  if (StartsWith(first, kLua40UpvaluePrefix)) return;  // a wrapper of "%name" copies
  if (!PushHook(L, &kLineHookKey)) return;
  lua_pushnumber(L, ar->currentline);
  lua_call(L, 1, 0);
}

void UpdateScriptMask(lua_State* L) {
  int mask = 0;
  if (HasHook(L, &kCallHookKey) || State(L)->count > 0) mask |= LUA_MASKCALL | LUA_MASKRET;
  if (HasHook(L, &kLineHookKey)) mask |= LUA_MASKLINE;
  SetScriptHookMask(L, mask);
}

// Stores the new hook and returns the old one.
int SetHook(lua_State* L, const char* key) {
  lua_settop(L, 1);
  luaL_argcheck(L, lua_isnil(L, 1) || lua_isfunction(L, 1), 1, "function or nil expected");
  PushRegistry(L, key);
  lua_pushlightuserdata(L, const_cast<char*>(key));
  lua_pushvalue(L, 1);
  lua_rawset(L, LUA_REGISTRYINDEX);
  UpdateScriptMask(L);
  return 1;
}

int SetCallHook(lua_State* L) { return SetHook(L, &kCallHookKey); }
int SetLineHook(lua_State* L) { return SetHook(L, &kLineHookKey); }

// The record of the function that the call hook is being told of, when it is at position ci.
int EventRecord(lua_State* L, int ci) {
  CallHookState* st = State(L);
  return st->eventRecord != 0 && st->eventCi == ci && IsMainThread(L) ? st->eventRecord : 0;
}

// 4.0's short form of a chunk name (60 characters at most).
std::string ShortSource(const char* source) {
  constexpr size_t kSize = 60;
  if (*source == '=') return std::string(source + 1).substr(0, kSize - 1);
  if (*source == '@') {
    std::string name(source + 1);
    constexpr size_t kRoom = kSize - sizeof("file `...%s'");
    if (name.size() > kRoom) return "file `..." + name.substr(name.size() - kRoom) + "'";
    return "file `" + name + "'";
  }
  constexpr size_t kRoom = kSize - sizeof("string \"%.*s...\"");
  size_t len = std::min(std::strcspn(source, "\n"), kRoom);
  if (source[len] != '\0') return "string \"" + std::string(source, len) + "...\"";
  return "string \"" + std::string(source) + "\"";
}

void SetString(lua_State* L, const char* key, const char* value) {
  lua_pushstring(L, value);
  lua_setfield(L, -2, key);
}

void SetNumber(lua_State* L, const char* key, int value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, key);
}

// getinfo(level or function [, options]): the fields of 4.0's options "S", "l", "u", "n", "f".
int GetInfo(lua_State* L) {
  const char* options = luaL_optstring(L, 2, "flnSu");
  for (const char* o = options; *o; ++o)
    if (!std::strchr("Slunf", *o)) return luaL_argerror(L, 2, "invalid option");
  lua_settop(L, 2);
  lua_Debug ar;
  if (IsLua40Number(L, 1)) {
    if (!GetStack(L, CheckInt(L, 1), &ar)) {
      lua_pushnil(L);
      return 1;
    }
    if (int record = EventRecord(L, ar.i_ci)) {
      PushRegistry(L, &kRecordsKey);
      int R = lua_gettop(L);
      PushSlot(L, R, record, 1);  // R + 1: name
      PushSlot(L, R, record, 2);  // R + 2: namewhat
      PushSlot(L, R, record, 0);  // the function
      lua_pushvalue(L, -1);
      lua_getinfo(L, ">Su", &ar);
      ar.currentline = -1;
      ar.name = lua_tostring(L, R + 1);
      ar.namewhat = lua_tostring(L, R + 2);
    } else {
      lua_getinfo(L, "Slnuf", &ar);
      Lua40Name(&ar.name, &ar.namewhat);
    }
  } else {
    luaL_argcheck(L, lua_isfunction(L, 1), 1, "function or level expected");
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 1);
    lua_getinfo(L, ">Slnu", &ar);
  }
  int function = lua_gettop(L);
  const char* source = std::strcmp(ar.source, "=[C]") == 0 ? "=C" : ar.source;
  lua_newtable(L);
  for (const char* o = options; *o; ++o) {
    switch (*o) {
      case 'S':
        SetString(L, "source", source);
        SetString(L, "short_src", ShortSource(source).c_str());
        SetNumber(L, "linedefined", ar.linedefined);
        SetString(L, "what", ar.what);
        break;
      case 'l':
        SetNumber(L, "currentline", ar.currentline);
        break;
      case 'u':
        SetNumber(L, "nups", ar.nups);
        break;
      case 'n':
        SetString(L, "name", ar.name);
        SetString(L, "namewhat", ar.namewhat);
        break;
      default:  // 'f'
        lua_pushvalue(L, function);
        lua_setfield(L, -2, "func");
        break;
    }
  }
  return 1;
}

// The 5.1 number of the n-th local that 4.0 sees (the rewrite's and the temporaries left out), 0
// when there is none.
int LocalIndex(lua_State* L, lua_Debug* ar, int n) {
  for (int i = 1;; ++i) {
    const char* name = lua_getlocal(L, ar, i);
    if (!name) return 0;
    lua_pop(L, 1);
    if (std::strcmp(name, kLua40PowLocal) == 0 || std::strcmp(name, "(*temporary)") == 0) continue;
    if (--n == 0) return i;
  }
}

int GetLocal(lua_State* L) {
  lua_Debug ar;
  if (!GetStack(L, CheckInt(L, 1), &ar)) return luaL_argerror(L, 1, "level out of range");
  int i = LocalIndex(L, &ar, CheckInt(L, 2));
  const char* name = i ? lua_getlocal(L, &ar, i) : nullptr;
  if (!name) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushstring(L, name);
  lua_insert(L, -2);
  return 2;
}

int SetLocal(lua_State* L) {
  lua_Debug ar;
  if (!GetStack(L, CheckInt(L, 1), &ar)) return luaL_argerror(L, 1, "level out of range");
  int i = LocalIndex(L, &ar, CheckInt(L, 2));
  luaL_checkany(L, 3);
  lua_settop(L, 3);
  if (!i) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushstring(L, lua_setlocal(L, &ar, i));
  return 1;
}

}  // namespace

void HideFromCallHook(lua_State* L, lua_CFunction f) {
  PushRegistryTable(L, &kHiddenKey);
  lua_pushlightuserdata(L, reinterpret_cast<void*>(f));
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void ScriptHookEvent(lua_State* L, lua_Debug* ar) {
  if (ar->event == LUA_HOOKLINE) {
    LineEvent(L, ar);
    return;
  }
  if (!IsMainThread(L)) return;  // 4.0 has no coroutines: positions are the main thread's
  CallHookState* st = State(L);
  PushRegistry(L, &kRecordsKey);
  int R = lua_gettop(L);
  if (ar->event == LUA_HOOKCALL)
    CallEvent(L, ar, st, R);
  else
    ReturnEvent(L, ar, st, R);
  lua_settop(L, R - 1);
  UpdateScriptMask(L);
}

void OpenDebug(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kStateKey));
  new (lua_newuserdata(L, sizeof(CallHookState))) CallHookState;
  lua_rawset(L, LUA_REGISTRYINDEX);
  PushRegistryTable(L, &kRecordsKey);
  lua_pop(L, 1);
  OpenHooks(L);
  const luaL_Reg own[] = {{"getinfo", GetInfo},         {"getlocal", GetLocal},
                          {"setlocal", SetLocal},       {"setcallhook", SetCallHook},
                          {"setlinehook", SetLineHook}, {nullptr, nullptr}};
  SetGlobalFunctions(L, own);
}

}  // namespace Vorngen::lua40
