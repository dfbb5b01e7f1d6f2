// The 4.0 base library: calls and chunks, globals, traversal, 4.0 table sizes, sorting, errors.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/Lua40.h"
#include "script/Lua40Internal.h"

namespace Vorngen::lua40 {
namespace {

// 4.0 traversal functions stop on a result that is neither nil nor false (false was nil).
bool IsSomething(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }

// Turns the outcome of a load or call into script results. oldtop is the stack height before it
// ran, so whatever lies above is a result on success. A failure gives nil and an error name, so
// the placeholder for an empty success must not be nil.
int PassResults(lua_State* L, int status, int oldtop) {
  if (status == 0) {
    int n = lua_gettop(L) - oldtop;
    if (n > 0) return n;
    lua_pushlightuserdata(L, nullptr);  // at least one result: no error
    return 1;
  }
  // Indexed by the 5.1 status code: LUA_ERRRUN is 2, LUA_ERRSYNTAX 3, LUA_ERRMEM 4, LUA_ERRERR 5
  // and LUA_ERRFILE 6.
  static const char* const kNames[] = {"ok",           "run-time error", "run-time error",
                                       "syntax error", "memory error",   "error in error handling",
                                       "file error"};
  // Drops the message the failed load or call left on the stack; the script gets only the kind of
  // error.
  lua_settop(L, oldtop);
  lua_pushnil(L);
  lua_pushstring(L, (status >= 0 && status <= 6) ? kNames[status] : "run-time error");
  return 2;
}

// call(f, args [, options [, errmethod]]): spreads the table args into arguments and returns all
// results of f. With 'x' in options a failure yields nil instead of going on to the caller.
int Call(lua_State* L) {
  const char* options = luaL_optstring(L, 3, "");
  luaL_checktype(L, 2, LUA_TTABLE);
  int n = GetN(L, 2);
  int saved = 0;
  // Tests the argument count, not the value, so an explicit nil also replaces _ERRORMESSAGE. saved
  // holds the stack index of the old method; 0 can mean "not replaced" because stack indexes start
  // at 1.
  if (lua_gettop(L) >= 4) {  // a new error method for the duration of the call
    lua_pushstring(L, "_ERRORMESSAGE");
    lua_rawget(L, LUA_GLOBALSINDEX);
    saved = lua_gettop(L);
    lua_pushstring(L, "_ERRORMESSAGE");
    lua_pushvalue(L, 4);
    lua_rawset(L, LUA_GLOBALSINDEX);
  }
  // Taken after the old error method was pushed, so that value is not counted among the results.
  int oldtop = lua_gettop(L);
  lua_pushvalue(L, 1);
  if (n > 0) luaL_checkstack(L, n, "too many arguments");
  for (int i = 1; i <= n; ++i) lua_rawgeti(L, 2, i);
  int status = CallLua40(L, n > 0 ? n : 0, LUA_MULTRET);
  // CallLua40 returns a status instead of raising, so the old method is put back after a failed
  // call too. This must stay ahead of the status check, whose branches leave the function.
  if (saved != 0) {
    lua_pushstring(L, "_ERRORMESSAGE");
    lua_pushvalue(L, saved);
    lua_rawset(L, LUA_GLOBALSINDEX);
  }
  if (status != 0) {
    if (std::strchr(options, 'x')) {
      lua_pushnil(L);
      return 1;
    }
    Reraise(L);  // already reported: no second message
  }
  if (std::strchr(options, 'p')) return luaL_error(L, "obsolete option `p' in `call'");
  return lua_gettop(L) - oldtop;
}

// Without a second argument the source text itself is the chunk name. Load and call share one
// status, so PassResults handles a syntax error and a run-time error alike.
int DoString(lua_State* L) {
  size_t len;
  const char* s = luaL_checklstring(L, 1, &len);
  const char* chunkName = luaL_optstring(L, 2, s);
  int oldtop = lua_gettop(L);
  int status = LoadLua40Buffer(L, s, len, chunkName);
  if (status == 0) status = CallLua40(L, 0, LUA_MULTRET);
  return PassResults(L, status, oldtop);
}

int DoFile(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  int oldtop = lua_gettop(L);
  int status = LoadLua40File(L, path);
  if (status == 0) status = CallLua40(L, 0, LUA_MULTRET);
  return PassResults(L, status, oldtop);
}

// lua_getfield honours metamethods of the globals table, unlike the raw reads of _ERRORMESSAGE,
// _ALERT and tostring in the other functions here.
int GetGlobal(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, luaL_checkstring(L, 1));
  return 1;
}

int SetGlobal(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  luaL_checkany(L, 2);
  // Drops extra arguments: lua_setfield takes its value from the top of the stack.
  lua_settop(L, 2);
  lua_setfield(L, LUA_GLOBALSINDEX, name);
  return 0;
}

int RawGet(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_rawget(L, 1);
  return 1;
}

int RawSet(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  luaL_checkany(L, 3);
  lua_settop(L, 3);
  lua_rawset(L, 1);
  // lua_rawset popped the key and value, so the table is on top again and becomes the result.
  return 1;
}

int Next(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Fills a missing key with nil, which makes lua_next start at the first pair. After the last
  // pair lua_next pushes nothing, hence the explicit nil below.
  lua_settop(L, 2);
  if (lua_next(L, 1)) return 2;
  lua_pushnil(L);
  return 1;
}

// Calls the function at `function` (the top argument) with each key and value of `table` until
// it returns something, which is then the result.
int CallForEachPair(lua_State* L, int table, int function) {
  lua_settop(L, function);
  lua_pushnil(L);
  while (lua_next(L, table)) {
    // The stack is key, value, function here, so -3 is the key; once the key is copied, -3 is the
    // value.
    lua_pushvalue(L, function);
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_call(L, 2, 1);
    if (IsSomething(L, -1)) return 1;
    // Removes the result and the value but keeps the key, from which lua_next finds the following
    // pair.
    lua_pop(L, 2);
  }
  return 0;
}

int ForEach(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  return CallForEachPair(L, 1, 2);
}

int ForEachI(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  // The size is read once: entries the callback appends are not visited, and a nil entry within
  // the size is still passed to it.
  int n = GetN(L, 1);
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, 2);
    lua_pushnumber(L, i);
    lua_rawgeti(L, 1, i);
    lua_call(L, 2, 1);
    if (IsSomething(L, -1)) return 1;
    lua_pop(L, 1);
  }
  return 0;
}

int GetNFunction(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushnumber(L, GetN(L, 1));
  return 1;
}

// tinsert(t [, pos], value). With size 3 and pos 2, n becomes 4, t[3] moves to t[4], t[2] to t[3],
// and the value goes into t[2]. Without pos the value goes to size + 1 and nothing moves.
int TInsert(lua_State* L) {
  int v = lua_gettop(L);  // the last argument is the value
  luaL_checktype(L, 1, LUA_TTABLE);
  int n = GetN(L, 1);
  int pos = v == 2 ? n + 1 : CheckInt(L, 2);
  lua_pushstring(L, "n");
  lua_pushnumber(L, n + 1);
  lua_rawset(L, 1);
  // Runs from the end downwards so that no entry is overwritten before it has been copied.
  for (; n >= pos; --n) {
    lua_rawgeti(L, 1, n);
    lua_rawseti(L, 1, n + 1);
  }
  lua_pushvalue(L, v);
  lua_rawseti(L, 1, pos);
  return 0;
}

// tremove(t [, pos]), where pos defaults to the last entry. With size 3 and pos 1, t[2] moves to
// t[1], t[3] to t[2], n becomes 2 and t[3] is cleared. An empty table gives no result.
int TRemove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  int n = GetN(L, 1);
  int pos = OptInt(L, 2, n);
  if (n <= 0) return 0;
  // The removed value stays on the stack beneath the shifting, which pops all it pushes, and is on
  // top again at the return.
  lua_rawgeti(L, 1, pos);
  for (; pos < n; ++pos) {
    lua_rawgeti(L, 1, pos + 1);
    lua_rawseti(L, 1, pos);
  }
  lua_pushstring(L, "n");
  lua_pushnumber(L, n - 1);
  lua_rawset(L, 1);
  lua_pushnil(L);
  lua_rawseti(L, 1, n);
  return 1;
}

// Pops two values: the top one goes to t[i], the one below it to t[j]. AuxSort pushes two entries
// and picks i and j so that this swaps them.
void Set2(lua_State* L, int i, int j) {
  lua_rawseti(L, 1, i);
  lua_rawseti(L, 1, j);
}

// a and b must be negative indexes. Each push moves the operands one further from the top: for a =
// -1, b = -2 the copies come from -2 and, with two values pushed, -4. Slot 2 holds the order
// function, or nil for the plain "<" comparison.
bool SortLess(lua_State* L, int a, int b) {
  if (!lua_isnil(L, 2)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, a - 1);
    lua_pushvalue(L, b - 2);
    lua_call(L, 2, 1);
    bool less = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return less;
  }
  return lua_lessthan(L, a, b) != 0;
}

// Quicksort of t[l..u] with the median of the first, middle and last entries as pivot. The table
// is at index 1, and each pass leaves the stack as it found it.
void AuxSort(lua_State* L, int l, int u) {
  while (l < u) {
    lua_rawgeti(L, 1, l);
    lua_rawgeti(L, 1, u);
    if (SortLess(L, -1, -2))
      Set2(L, l, u);
    else
      lua_pop(L, 2);
    // Two entries are in order after the first comparison; likewise three are after the median
    // step, where the loop breaks at u - l == 2.
    if (u - l == 1) break;
    int i = l + (u - l) / 2;
    lua_rawgeti(L, 1, i);
    lua_rawgeti(L, 1, l);
    if (SortLess(L, -2, -1)) {
      Set2(L, i, l);
    } else {
      lua_pop(L, 1);
      lua_rawgeti(L, 1, u);
      if (SortLess(L, -1, -2))
        Set2(L, i, u);
      else
        lua_pop(L, 2);
    }
    if (u - l == 2) break;
    // One copy of the pivot stays on the stack for the comparisons while the entry itself is
    // parked at u - 1, outside the range being partitioned.
    lua_rawgeti(L, 1, i);  // pivot
    lua_pushvalue(L, -1);
    lua_rawgeti(L, 1, u - 1);
    Set2(L, i, u - 1);
    i = l;
    int j = u - 1;
    for (;;) {
      // With a consistent order the pivot at u - 1 stops this scan, and t[l], not greater than the
      // pivot, stops the one below. Only an inconsistent order function can run past them, which
      // the bounds checks turn into an error.
      while (lua_rawgeti(L, 1, ++i), SortLess(L, -1, -2)) {
        if (i > u) luaL_error(L, "invalid order function for sorting");
        lua_pop(L, 1);
      }
      // The stack now holds the pivot at -3, t[i] at -2 and t[j] at -1.
      while (lua_rawgeti(L, 1, --j), SortLess(L, -3, -1)) {
        if (j < l) luaL_error(L, "invalid order function for sorting");
        lua_pop(L, 1);
      }
      if (j < i) {
        lua_pop(L, 3);
        break;
      }
      Set2(L, i, j);
    }
    // Moves the pivot from u - 1 to its final place i: nothing before it is greater and nothing
    // after it is less.
    lua_rawgeti(L, 1, u - 1);
    lua_rawgeti(L, 1, i);
    Set2(L, u - 1, i);
    // Recurses into the smaller part and loops on the larger, which keeps the recursion depth
    // logarithmic. With l = 1, u = 10 and the pivot at 4, the call sorts 1 to 3 and the loop goes
    // on with 5 to 10.
    if (i - l < u - i) {
      j = l;
      i = i - 1;
      l = i + 2;
    } else {
      j = i + 1;
      i = u;
      u = j - 2;
    }
    AuxSort(L, j, i);
  }
}

int Sort(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  int n = GetN(L, 1);
  luaL_checkstack(L, 40, "");
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  // Makes slot 2 exist, as nil without an order function, since SortLess reads it at each
  // comparison.
  lua_settop(L, 2);
  AuxSort(L, 1, n);
  return 0;
}

int Alert(lua_State* L) {
  std::fputs(luaL_checkstring(L, 1), stderr);
  return 0;
}

// The default error method: the message and a traceback, written through _ALERT.
int ErrorMessage(lua_State* L) {
  luaL_checkstring(L, 1);
  lua_pushstring(L, "_ALERT");
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (!lua_isfunction(L, -1)) return 0;  // no _ALERT: no loop of errors
  // _ALERT sits at base; everything above it is joined into its single argument.
  int base = lua_gettop(L);
  lua_pushstring(L, "error: ");
  lua_pushvalue(L, 1);
  lua_pushstring(L, "\n");
  lua_Debug ar;
  bool header = false;
  // Level 0 is this function itself, so the traceback starts at 1; it ends after level 23 at the
  // latest.
  for (int level = 1; lua_getstack(L, level, &ar) && level < 24; ++level) {
    lua_getinfo(L, "Snl", &ar);
    if (*ar.what == 'C' && !ar.name) continue;
    if (!header) {
      lua_pushstring(L, "stack traceback:\n");
      header = true;
    }
    if (ar.currentline > 0)
      lua_pushfstring(L, "   %s:%d: ", ar.short_src, ar.currentline);
    else
      lua_pushfstring(L, "   %s: ", ar.short_src);
    if (*ar.what == 'm')
      lua_pushstring(L, "in main chunk\n");
    else if (ar.name)
      lua_pushfstring(L, "in function `%s'\n", ar.name);
    else
      lua_pushfstring(L, "in function <%s:%d>\n", ar.short_src, ar.linedefined);
    // Folds the text so far into one string per level, so a deep traceback does not use up the
    // stack.
    lua_concat(L, lua_gettop(L) - base);
  }
  lua_concat(L, lua_gettop(L) - base);
  lua_call(L, 1, 0);
  return 0;
}

int Error(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    // The argument may be absent altogether, and lua_error needs a value on top.
    lua_pushnil(L);
  } else {
    luaL_checkstring(L, 1);
    lua_settop(L, 1);
  }
  return lua_error(L);  // the message as given, without a position
}

int Globals(lua_State* L) {
  // Pushed before the replacement, so the result is the old table even when a new one is set.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  if (!lua_isnone(L, 1)) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushvalue(L, 1);
    lua_replace(L, LUA_GLOBALSINDEX);
  }
  return 1;
}

// The first result is the memory in use in kilobytes; the second is simply twice that, not a
// threshold read from the collector.
int GcInfo(lua_State* L) {
  int count = lua_gc(L, LUA_GCCOUNT, 0);
  lua_pushnumber(L, count);
  lua_pushnumber(L, count * 2);
  return 2;
}

int CollectGarbage(lua_State* L) {
  // Collects only for a missing or zero argument; any other limit has no effect.
  if (OptInt(L, 1, 0) == 0) lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}

int Assert(lua_State* L) {
  luaL_checkany(L, 1);
  if (!lua_toboolean(L, 1)) return luaL_error(L, "assertion failed!  %s", luaL_optstring(L, 2, ""));
  return 0;
}

int Print(lua_State* L) {
  int n = lua_gettop(L);
  // Looked up on every call, so a script's own tostring takes effect in print. It stays on top of
  // the arguments for the whole loop.
  lua_pushstring(L, "tostring");
  lua_rawget(L, LUA_GLOBALSINDEX);
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    const char* s = lua_tostring(L, -1);
    if (!s) return luaL_error(L, "`tostring' must return a string to `print'");
    if (i > 1) std::fputs("\t", stdout);
    std::fputs(s, stdout);
    lua_pop(L, 1);
  }
  std::fputs("\n", stdout);
  std::fflush(stdout);
  return 0;
}

int Type(lua_State* L) {
  luaL_checkany(L, 1);
  const char* name;
  switch (lua_type(L, 1)) {
    case LUA_TNIL:
      name = "nil";
      break;
    // Comparisons yield 5.1 booleans, which scripts must see as 4.0 values: true as a number,
    // false as nil. ToString and ToNumber follow the same mapping.
    case LUA_TBOOLEAN:
      name = lua_toboolean(L, 1) ? "number" : "nil";
      break;
    case LUA_TNUMBER:
      name = "number";
      break;
    case LUA_TSTRING:
      name = "string";
      break;
    case LUA_TTABLE:
      name = "table";
      break;
    case LUA_TFUNCTION:
      name = "function";
      break;
    default:
      name = "userdata";
      break;
  }
  lua_pushstring(L, name);
  return 1;
}

int ToString(lua_State* L) {
  luaL_checkany(L, 1);
  PushToString(L, 1);
  return 1;
}

// tonumber(value [, base]). In base 10 true gives 1, while false and text that is not numeric fall
// through to the nil at the end; other bases parse the argument as text.
int ToNumber(lua_State* L) {
  int base = OptInt(L, 2, 10);
  if (base == 10) {
    luaL_checkany(L, 1);
    if (lua_isboolean(L, 1)) {
      if (lua_toboolean(L, 1)) {
        lua_pushnumber(L, 1);
        return 1;
      }
    } else if (lua_isnumber(L, 1)) {
      lua_pushnumber(L, lua_tonumber(L, 1));
      return 1;
    }
  } else {
    const char* s1 = luaL_checkstring(L, 1);
    luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
    char* s2;
    unsigned long n = std::strtoul(s1, &s2, base);
    if (s1 != s2) {
      while (*s2 == ' ' || (*s2 >= '\t' && *s2 <= '\r')) ++s2;
      // The whole text must be used up, trailing blanks aside: "ff " in base 16 gives 255, but
      // "19" in base 8 stops at the 9 and gives nil.
      if (*s2 == '\0') {
        lua_pushnumber(L, static_cast<lua_Number>(n));
        return 1;
      }
    }
  }
  lua_pushnil(L);
  return 1;
}

// The functions that 4.0 marks deprecated: a call stops the script, as 4.0's library does.
const char* const kDeprecated[] = {"foreachvar", "nextvar", "rawgetglobal", "rawsetglobal"};

// One C function serves all the deprecated names: OpenBase gives each closure its name as upvalue
// 1.
int Deprecated(lua_State* L) {
  lua_pushfstring(L, "function `%s' is deprecated", lua_tostring(L, lua_upvalueindex(1)));
  return lua_error(L);
}

const luaL_Reg kBase[] = {
    {"call", Call},           {"dostring", DoString},
    {"dofile", DoFile},       {"getglobal", GetGlobal},
    {"setglobal", SetGlobal}, {"rawget", RawGet},
    {"rawset", RawSet},       {"rawgettable", RawGet},
    {"rawsettable", RawSet},  {"next", Next},
    {"foreach", ForEach},     {"foreachi", ForEachI},
    {"getn", GetNFunction},   {"tinsert", TInsert},
    {"tremove", TRemove},     {"sort", Sort},
    {"_ALERT", Alert},        {"_ERRORMESSAGE", ErrorMessage},
    {"error", Error},         {"globals", Globals},
    {"gcinfo", GcInfo},       {"collectgarbage", CollectGarbage},
    {"assert", Assert},       {"print", Print},
    {"type", Type},           {"tostring", ToString},
    {"tonumber", ToNumber},   {nullptr, nullptr},
};

}  // namespace

// Pushes exactly one string for the value at index and leaves the value unchanged. tostring is
// built on it.
void PushToString(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNUMBER: {
      char buf[64];
      // Sixteen significant digits show 2^53 in full as 9007199254740992, while 0.1 + 0.2 still
      // reads 0.3.
      std::snprintf(buf, sizeof buf, "%.16g", lua_tonumber(L, index));
      lua_pushstring(L, buf);
      break;
    }
    case LUA_TSTRING:
      lua_pushvalue(L, index);
      break;
    case LUA_TNIL:
      lua_pushstring(L, "nil");
      break;
    case LUA_TBOOLEAN:
      lua_pushstring(L, lua_toboolean(L, index) ? "1" : "nil");
      break;
    case LUA_TTABLE:
      lua_pushfstring(L, "table: %p", lua_topointer(L, index));
      break;
    case LUA_TFUNCTION:
      lua_pushfstring(L, "function: %p", lua_topointer(L, index));
      break;
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
      lua_pushfstring(L, "userdata(%d): %p", Tag(L, index), lua_touserdata(L, index));
      break;
    default:
      lua_pushfstring(L, "thread: %p", lua_topointer(L, index));
      break;
  }
}

void OpenBase(lua_State* L) {
  SetGlobalFunctions(L, kBase);
  // The string pushed here becomes the upvalue that Deprecated names in its error.
  for (const char* name : kDeprecated) {
    lua_pushstring(L, name);
    lua_pushcclosure(L, Deprecated, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
  }
  lua_pushstring(L, "Lua 4.0");
  lua_setfield(L, LUA_GLOBALSINDEX, "_VERSION");
}

}  // namespace Vorngen::lua40
