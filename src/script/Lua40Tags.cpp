// 4.0 tags and tag methods, carried by 5.1 metatables.
//
// Each tag made by newtag owns one metatable (field "__tag40" holds the number). The metatable's
// event fields point to shared dispatchers, so two values of different tags still compare through
// "lt". Methods of the nil tag for "getglobal" and "setglobal" act through the globals' metatable.
#include <cstring>
#include <initializer_list>

#include "script/Lua40Internal.h"

namespace Vorngen::lua40 {
namespace {

// Keeps a table of event functions for each tag in the registry and lets 5.1 metamethods find them
// when a value is used. SetTagMethod stores a function, then refreshes the metatable of a newtag
// tag, or of the globals for the nil tag, so that a field is present just while an event behind it
// has a method. When 5.1 calls such a field, the dispatcher gets the operand's number from Tag and
// fetches the current function with PushMethod. OpenTags must run first, since it creates the
// registry tables, the counter and the dispatchers.
const char kMethodsKey = 0;   // registry: tag -> { event -> function }
const char kMetasKey = 0;     // registry: tag -> metatable (tags made by newtag)
const char kDispatchKey = 0;  // registry: 5.1 field -> shared dispatcher
const char kLastTagKey = 0;   // registry: the last tag made

const char* const kEvents[] = {"gettable", "settable", "index",  "getglobal", "setglobal",
                               "add",      "sub",      "mul",    "div",       "pow",
                               "unm",      "lt",       "concat", "gc",        "function"};

struct MetaField {
  const char* field;
  const char* events[2];
};
const MetaField kFields[] = {
    {"__index", {"gettable", "index"}}, {"__newindex", {"settable", nullptr}},
    {"__add", {"add", nullptr}},        {"__sub", {"sub", nullptr}},
    {"__mul", {"mul", nullptr}},        {"__div", {"div", nullptr}},
    {"__pow", {"pow", nullptr}},        {"__unm", {"unm", nullptr}},
    {"__lt", {"lt", nullptr}},          {"__concat", {"concat", nullptr}},
    {"__gc", {"gc", nullptr}},          {"__call", {"function", nullptr}},
};

bool IsEvent(const char* name) {
  for (const char* e : kEvents)
    if (std::strcmp(e, name) == 0) return true;
  return false;
}

// Pushes the method of tag for event (nil when none).
void PushMethod(lua_State* L, int tag, const char* event) {
  PushRegistryTable(L, &kMethodsKey);
  lua_rawgeti(L, -1, tag);
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, event);
    lua_replace(L, -3);
    lua_pop(L, 1);
  } else {
    lua_pop(L, 2);
    lua_pushnil(L);
  }
}

bool IsUserTag(lua_State* L, int tag) {
  PushRegistryTable(L, &kMetasKey);
  lua_rawgeti(L, -1, tag);
  bool user = lua_istable(L, -1);
  lua_pop(L, 2);
  return user;
}

// Binary and unary events: the first operand's tag, then the second's.
int DispatchArith(lua_State* L) {
  const char* event = lua_tostring(L, lua_upvalueindex(1));
  bool unary = std::strcmp(event, "unm") == 0;
  // Of the events bound to this dispatcher only pow starts with p. The call comes before the first
  // Tag, so the method is chosen from the operands as it leaves them.
  if (event[0] == 'p') UnwrapPowOperands(L);
  PushMethod(L, Tag(L, 1), event);
  // A first operand without a method hands over to the second: in 2 + t the number tag is asked
  // first, then the tag of t.
  if (lua_isnil(L, -1) && !unary) {
    lua_pop(L, 1);
    PushMethod(L, Tag(L, 2), event);
  }
  if (!lua_isfunction(L, -1)) return luaL_error(L, "unexpected type at `%s' event", event);
  lua_pushvalue(L, 1);
  // 5.1 passes the operand of __unm twice, so slot 2 is only a copy and the method gets nil in its
  // place.
  if (unary)
    lua_pushnil(L);
  else
    lua_pushvalue(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_call(L, 3, 1);
  return 1;
}

int DispatchIndex(lua_State* L) {
  int tag = Tag(L, 1);
  // gettable wins over index, because both events share the __index field and one function has to
  // answer.
  PushMethod(L, tag, "gettable");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    PushMethod(L, tag, "index");
  }
  if (!lua_isfunction(L, -1)) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_call(L, 2, 1);
  return 1;
}

int DispatchNewIndex(lua_State* L) {
  PushMethod(L, Tag(L, 1), "settable");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    lua_rawset(L, 1);
    return 0;
  }
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_call(L, 3, 0);
  return 0;
}

int DispatchCall(lua_State* L) {
  int n = lua_gettop(L);
  PushMethod(L, Tag(L, 1), "function");
  if (!lua_isfunction(L, -1)) return luaL_error(L, "attempt to call a non-function value");
  // 5.1 puts the called object before the arguments, so for t(a, b) n is 3 and the method receives
  // t, a and b. With the function below them the call consumes everything, and the final stack
  // height is the number of results.
  lua_insert(L, 1);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

int DispatchGc(lua_State* L) {
  PushMethod(L, Tag(L, 1), "gc");
  if (!lua_isfunction(L, -1)) return 0;
  lua_pushvalue(L, 1);
  if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);  // an error must not surface inside the collector
  return 0;
}

int GlobalGet(lua_State* L) {
  PushMethod(L, kTagNil, "getglobal");
  if (!lua_isfunction(L, -1)) {
    lua_pushnil(L);
    return 1;
  }
  // The second argument stands for the global's current value, which is nil here: 5.1 consults
  // __index only when the globals table lacks the key.
  lua_pushvalue(L, 2);
  lua_pushnil(L);
  lua_call(L, 2, 1);
  return 1;
}

int GlobalSet(lua_State* L) {
  PushMethod(L, kTagNil, "setglobal");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    lua_rawset(L, 1);
    return 0;
  }
  lua_pushvalue(L, 2);
  lua_pushnil(L);
  lua_pushvalue(L, 3);
  lua_call(L, 3, 0);
  return 0;
}

// Sets the metatable fields of a tag made by newtag from its methods.
void UpdateMetatable(lua_State* L, int tag) {
  PushRegistryTable(L, &kMetasKey);
  lua_rawgeti(L, -1, tag);
  int mt = lua_gettop(L);
  for (const MetaField& f : kFields) {
    // One method is enough to keep a field: __index stays while gettable or index is set and goes
    // when both are nil. Writing nil removes a dispatcher left by an earlier method.
    bool present = false;
    for (const char* e : f.events) {
      if (!e) continue;
      PushMethod(L, tag, e);
      present = present || !lua_isnil(L, -1);
      lua_pop(L, 1);
    }
    lua_pushstring(L, f.field);
    if (present)
      PushTagDispatcher(L, f.field);
    else
      lua_pushnil(L);
    lua_rawset(L, mt);
  }
  lua_pop(L, 2);
}

// An existing metatable of the globals is reused, so its other fields survive. For a new one the
// duplicate is needed, since lua_setmetatable pops one copy and the loop needs the other.
void UpdateGlobalsMetatable(lua_State* L) {
  if (!lua_getmetatable(L, LUA_GLOBALSINDEX)) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, LUA_GLOBALSINDEX);
  }
  int mt = lua_gettop(L);
  const struct {
    const char* field;
    const char* event;
    lua_CFunction fn;
  } kGlobal[] = {{"__index", "getglobal", GlobalGet}, {"__newindex", "setglobal", GlobalSet}};
  for (const auto& g : kGlobal) {
    PushMethod(L, kTagNil, g.event);
    bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    lua_pushstring(L, g.field);
    if (present)
      lua_pushcfunction(L, g.fn);
    else
      lua_pushnil(L);
    lua_rawset(L, mt);
  }
  lua_pop(L, 1);
}

// Tags from 0 to kFirstUserTag - 1 pass without a lookup; above that a number is valid only once
// NewTag has made its metatable.
int CheckTag(lua_State* L, int arg) {
  int tag = CheckInt(L, arg);
  if (tag < 0 || (tag >= kFirstUserTag && !IsUserTag(L, tag)))
    return luaL_argerror(L, arg, "invalid tag");
  return tag;
}

int TagFunction(lua_State* L) {
  luaL_checkany(L, 1);
  lua_pushnumber(L, Tag(L, 1));
  return 1;
}

int NewTagFunction(lua_State* L) {
  lua_pushnumber(L, NewTag(L));
  return 1;
}

int SetTagFunction(lua_State* L) {
  int type = lua_type(L, 1);
  luaL_argcheck(L, type == LUA_TTABLE || type == LUA_TUSERDATA, 1, "table or userdata expected");
  int tag = CheckTag(L, 2);
  lua_settop(L, 2);
  // Going back to the basic tag of the value's own type means removing its metatable, since Tag
  // then falls back to the type. Any other basic tag is refused, as there is no metatable to
  // attach for it.
  if (tag == (type == LUA_TTABLE ? kTagTable : kTagUserdata)) {
    lua_pushnil(L);
  } else if (tag >= kFirstUserTag) {
    PushRegistryTable(L, &kMetasKey);
    lua_rawgeti(L, -1, tag);
    lua_replace(L, -2);
  } else {
    return luaL_error(L, "cannot change tag to %d", tag);
  }
  lua_setmetatable(L, 1);
  lua_settop(L, 1);
  return 1;
}

int SetTagMethodFunction(lua_State* L) {
  int tag = CheckTag(L, 1);
  const char* event = luaL_checkstring(L, 2);
  luaL_argcheck(L, lua_isnoneornil(L, 3) || lua_isfunction(L, 3), 3, "function or nil expected");
  if (!IsEvent(event)) return luaL_error(L, "`%s' is not a valid event name", event);
  lua_settop(L, 3);
  PushMethod(L, tag, event);  // the old method is the result
  lua_pushvalue(L, 3);
  // SetTagMethod pops the new function, which leaves the old one, fetched before the store, on top
  // as the result.
  SetTagMethod(L, tag, event);
  return 1;
}

int GetTagMethodFunction(lua_State* L) {
  int tag = CheckTag(L, 1);
  const char* event = luaL_checkstring(L, 2);
  if (!IsEvent(event)) return luaL_error(L, "`%s' is not a valid event name", event);
  PushMethod(L, tag, event);
  return 1;
}

int CopyTagMethodsFunction(lua_State* L) {
  int to = CheckTag(L, 1);
  int from = CheckTag(L, 2);
  // Events that the source tag lacks are copied as nil, so the target's methods are replaced as a
  // whole, not merged.
  for (const char* e : kEvents) {
    PushMethod(L, from, e);
    SetTagMethod(L, to, e);
  }
  lua_pushnumber(L, to);
  return 1;
}

const luaL_Reg kTags[] = {
    {"tag", TagFunction},
    {"newtag", NewTagFunction},
    {"settag", SetTagFunction},
    {"settagmethod", SetTagMethodFunction},
    {"gettagmethod", GetTagMethodFunction},
    {"copytagmethods", CopyTagMethodsFunction},
    {nullptr, nullptr},
};

}  // namespace

// A number under __tag40 overrides the basic tag of a table or userdata. The field is read raw, so
// no metamethod can run during the lookup.
int Tag(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TTABLE:
    case LUA_TUSERDATA: {
      int tag = lua_type(L, index) == LUA_TTABLE ? kTagTable : kTagUserdata;
      if (lua_getmetatable(L, index)) {
        lua_pushstring(L, "__tag40");
        lua_rawget(L, -2);
        if (lua_type(L, -1) == LUA_TNUMBER) Lua40NumberToInteger(lua_tonumber(L, -1), &tag);
        lua_pop(L, 2);
      }
      return tag;
    }
    case LUA_TNIL:
      return kTagNil;
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) ? kTagNumber : kTagNil;
    case LUA_TNUMBER:
      return kTagNumber;
    case LUA_TSTRING:
      return kTagString;
    case LUA_TFUNCTION:
      return kTagFunction;
    default:
      return kTagUserdata;
  }
}

// The counter lives in the registry, so tags are numbered separately for each Lua state. OpenTags
// seeds it with kFirstUserTag - 1, which makes the first result kFirstUserTag.
int NewTag(lua_State* L) {
  PushRegistry(L, &kLastTagKey);
  int tag = 0;
  Lua40NumberToInteger(lua_tonumber(L, -1), &tag);
  ++tag;
  lua_pop(L, 1);
  lua_pushlightuserdata(L, const_cast<char*>(&kLastTagKey));
  lua_pushnumber(L, tag);
  lua_rawset(L, LUA_REGISTRYINDEX);
  PushRegistryTable(L, &kMetasKey);
  lua_newtable(L);
  lua_pushstring(L, "__tag40");
  lua_pushnumber(L, tag);
  lua_rawset(L, -3);
  lua_rawseti(L, -2, tag);
  lua_pop(L, 1);
  return tag;
}

// Expects the method, or nil to remove one, on top of the stack and pops it. The tag's method
// table is made on first use.
void SetTagMethod(lua_State* L, int tag, const char* event) {
  int value = lua_gettop(L);
  PushRegistryTable(L, &kMethodsKey);
  lua_rawgeti(L, -1, tag);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, tag);
  }
  lua_pushstring(L, event);
  lua_pushvalue(L, value);
  lua_rawset(L, -3);
  bool ownPow = lua_tocfunction(L, value) == DefaultPow;
  lua_settop(L, value - 1);
  if (tag == kTagNumber && std::strcmp(event, "pow") == 0) SetPowMode(L, ownPow);
  // Other basic tags have no metatable to refresh here, yet their methods still count:
  // DispatchArith can find a number's add when the other operand's metatable brings it in.
  if (tag >= kFirstUserTag)
    UpdateMetatable(L, tag);
  else if (tag == kTagNil)
    UpdateGlobalsMetatable(L);
}

void PushTagDispatcher(lua_State* L, const char* field) {
  PushRegistryTable(L, &kDispatchKey);
  lua_getfield(L, -1, field);
  lua_replace(L, -2);
}

void OpenTags(lua_State* L) {
  for (const char* key : {&kMethodsKey, &kMetasKey, &kDispatchKey}) {
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_pushlightuserdata(L, const_cast<char*>(&kLastTagKey));
  lua_pushnumber(L, kFirstUserTag - 1);
  lua_rawset(L, LUA_REGISTRYINDEX);

  PushRegistryTable(L, &kDispatchKey);
  for (const MetaField& f : kFields) {
    lua_pushstring(L, f.field);
    if (std::strcmp(f.field, "__index") == 0) {
      lua_pushcfunction(L, DispatchIndex);
    } else if (std::strcmp(f.field, "__newindex") == 0) {
      lua_pushcfunction(L, DispatchNewIndex);
    } else if (std::strcmp(f.field, "__call") == 0) {
      lua_pushcfunction(L, DispatchCall);
    } else if (std::strcmp(f.field, "__gc") == 0) {
      lua_pushcfunction(L, DispatchGc);
    } else {
      // The event name becomes upvalue 1, which DispatchArith reads, so one C function serves all
      // the operator fields.
      lua_pushstring(L, f.events[0]);
      lua_pushcclosure(L, DispatchArith, 1);
    }
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
  // 4.0 calls a tag method directly: its dispatcher does not show in call hooks.
  for (lua_CFunction f : {DispatchArith, DispatchIndex, DispatchNewIndex, DispatchCall, DispatchGc,
                          GlobalGet, GlobalSet})
    HideFromCallHook(L, f);
  SetGlobalFunctions(L, kTags);
}

}  // namespace Vorngen::lua40
