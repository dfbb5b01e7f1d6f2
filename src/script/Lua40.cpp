// The dialect's loaders, protected calls, error reporting and boundary values.
#include "script/Lua40.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/DebugLog.h"
#include "script/Lua40Internal.h"
#include "script/Lua40Rewriter.h"

namespace Vorngen {
namespace {

// Runs Lua 4.0 dialect source on a 5.1 state: a buffer is rewritten, parsed and then called under
// a shared message handler, which reports errors through the script's _ERRORMESSAGE. The loaders
// leave one value on the stack, the chunk or the message, and the Do functions take it off again.
// The lua40 helpers convert arguments and keep library tables in the registry, out of the globals.
// The three keys serve by their addresses, so they must stay separate objects.
const char kHandlerKey = 0;
const char kReraiseKey = 0;
const char kStashKey = 0;

// The message handler of every protected call: reports the error once, keeps the message.
int MessageHandler(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kReraiseKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  // Without the nil test, an absent mark would equal an error raised with nil. The mark is cleared
  // once it has matched, so the same text raised later is reported again.
  bool reraised = !lua_isnil(L, -1) && lua_rawequal(L, -1, 1);
  lua_pop(L, 1);
  if (reraised) {
    lua_pushlightuserdata(L, const_cast<char*>(&kReraiseKey));
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
  } else {
    ReportLua40Error(L, 1);
  }
  lua_settop(L, 1);
  return 1;
}

}  // namespace

// The handler is created once and then kept in the registry; both paths leave exactly one function
// on the stack.
void PushLua40MessageHandler(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kHandlerKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_isfunction(L, -1)) return;
  lua_pop(L, 1);
  lua_pushcfunction(L, MessageHandler);
  lua_pushlightuserdata(L, const_cast<char*>(&kHandlerKey));
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

namespace {

bool IsPrecompiled(const char* data, size_t size) { return size > 0 && data[0] == '\x1b'; }

// The chunk's name as 5.1 writes it before a line number.
std::string ChunkId(const char* source) {
  constexpr size_t kSize = 80;  // the parser's buffer
  std::string_view s(source);
  if (s.substr(0, 1) == "=") return std::string(s.substr(1, kSize - 1));
  if (s.substr(0, 1) == "@") {
    s.remove_prefix(1);
    // 80 less the 8 bytes of the pattern leaves 72: a longer path keeps its last 72 characters
    // after three dots, because the file name is at the end.
    constexpr size_t kRoom = kSize - sizeof(" '...' ");
    if (s.size() <= kRoom) return std::string(s);
    return "..." + std::string(s.substr(s.size() - kRoom));
  }
  constexpr size_t kRoom = kSize - sizeof(" [string \"...\"] ");
  size_t len = std::min(s.find_first_of("\n\r"), s.size());
  if (len > kRoom) len = kRoom;
  std::string first(s.substr(0, len));
  // Dots mark a cut, by length or at the first line break: a source whose first line is x = 1,
  // with more lines after it, gives [string "x = 1..."].
  return "[string \"" + first + (len < s.size() ? "...\"]" : "\"]");
}

int RefusePrecompiled(lua_State* L, const char* data, size_t size, const char* chunkName) {
  const char* name = chunkName ? chunkName : "?";
  if (*name == '@' || *name == '=') ++name;
  bool v40 = size >= 5 && std::memcmp(data + 1, "Lua", 3) == 0 && data[4] == 0x40;
  LogMessage(
      "Erreur ( Lua40 \\ Load ) : le script %s est un bloc précompilé%s, non pris en "
      "charge : seule la source est acceptée !\n",
      name, v40 ? " Lua 4.0" : "");
  lua_pushfstring(L, "%s: precompiled chunk refused (only source is accepted)", name);
  ReportLua40Error(L, -1);
  return LUA_ERRSYNTAX;
}

}  // namespace

int LoadLua40Buffer(lua_State* L, const char* data, size_t size, const char* chunkName) {
  if (!data) size = 0;
  if (IsPrecompiled(data, size)) return RefusePrecompiled(L, data, size, chunkName);
  const char* name = chunkName ? chunkName : "=?";
  int status;
  char only40[256] = "";  // an error that only 4.0 sees; the parser's come first
  {
    // These strings end with the block. The message goes into a plain array because a Lua call
    // further down can leave by a long jump, which would skip their destructors.
    Lua40SyntaxError error;
    std::string text = RewriteLua40Source(std::string_view(data ? data : "", size), &error);
    status = luaL_loadbuffer(L, text.data(), text.size(), name);
    if (status == 0 && error.line != 0)
      std::snprintf(only40, sizeof only40, "%s:%d: %s", ChunkId(name).c_str(), error.line,
                    error.message.c_str());
  }
  if (only40[0] != '\0') {
    // The parser accepted the text, so the compiled chunk is on the stack and has to give way to
    // the message.
    lua_pop(L, 1);
    lua_pushstring(L, only40);
    status = LUA_ERRSYNTAX;
  }
  if (status != 0) ReportLua40Error(L, -1);
  return status;
}

int LoadLua40File(lua_State* L, const char* path) {
  std::string bytes;
  bool opened = false;
  if (path) {
    if (FILE* f = std::fopen(path, "rb")) {
      opened = true;
      char buf[16384];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
      // A read that fails midway counts as unreadable, so a partial script is not loaded.
      if (std::ferror(f)) opened = false;
      std::fclose(f);
    }
  }
  if (!opened) {
    lua_pushfstring(L, "cannot read %s", path ? path : "(null)");
    ReportLua40Error(L, -1);
    return LUA_ERRFILE;
  }
  if (!bytes.empty() && bytes[0] == '#') bytes.insert(0, "--");  // a first "#" line is skipped
  std::string chunkName = std::string("@") + path;
  return LoadLua40Buffer(L, bytes.data(), bytes.size(), chunkName.c_str());
}

int CallLua40(lua_State* L, int nargs, int nresults) {
  // Index of the function: with top 5 and 2 arguments it is 3. The handler is inserted there and
  // the function moves to 4; removing index 3 afterwards leaves just the results or the message.
  int base = lua_gettop(L) - nargs;
  PushLua40MessageHandler(L);
  lua_insert(L, base);
  int status = lua_pcall(L, nargs, nresults, base);
  lua_remove(L, base);
  return status;
}

int DoLua40Buffer(lua_State* L, const char* data, size_t size, const char* chunkName,
                  std::string* message) {
  int status = LoadLua40Buffer(L, data, size, chunkName);
  if (status == 0) status = CallLua40(L, 0, 0);
  if (status != 0) {
    // An error value that is not a string is passed on as empty text; on success the caller's
    // string is left alone.
    if (message) message->assign(lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "");
    lua_pop(L, 1);
  }
  return status;
}

int DoLua40String(lua_State* L, const char* text) {
  if (!text) text = "";
  return DoLua40Buffer(L, text, std::strlen(text), text);
}

int DoLua40File(lua_State* L, const char* path) {
  int status = LoadLua40File(L, path);
  if (status == 0) status = CallLua40(L, 0, 0);
  if (status != 0) lua_pop(L, 1);
  return status;
}

void ReportLua40Error(lua_State* L, int index) {
  if (!lua_isstring(L, index)) return;  // 4.0 reported text messages only
  index = index < 0 ? lua_gettop(L) + index + 1 : index;
  lua_pushstring(L, "_ERRORMESSAGE");
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushvalue(L, index);
  // Called without a message handler, so an error inside _ERRORMESSAGE is dropped and not reported
  // through itself.
  if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
}

int LogLua40ErrorMessage(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  LogMessage("\n/** LUA ERROR\n%s", message ? message : "");
  return 0;
}

bool IsLua40Number(lua_State* L, int index) {
  return lua_isnumber(L, index) || lua_isboolean(L, index);
}

double ToLua40Number(lua_State* L, int index) {
  if (lua_isboolean(L, index)) return lua_toboolean(L, index) ? 1.0 : 0.0;
  return lua_tonumber(L, index);
}

// Only true and real numbers count. False, numeric strings and other types return false and leave
// the output unchanged, unlike in ToLua40Number.
bool ResultAsLua40Number(lua_State* L, int index, double* number) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      if (!lua_toboolean(L, index)) return false;  // false was nil
      *number = 1.0;
      return true;
    case LUA_TNUMBER:
      *number = lua_tonumber(L, index);
      return true;
    default:
      return false;
  }
}

void OpenLua40Libraries(lua_State* L) {
  lua40::HideFromCallHook(L, MessageHandler);
  lua40::OpenBase(L);
  lua40::OpenTags(L);
  lua40::OpenIo(L);
  lua40::OpenString(L);
  lua40::OpenMath(L);
  lua40::OpenDebug(L);
}

namespace lua40 {

void SetGlobalFunctions(lua_State* L, const luaL_Reg* functions) {
  for (; functions->name; ++functions) {
    lua_pushcfunction(L, functions->func);
    lua_setfield(L, LUA_GLOBALSINDEX, functions->name);
  }
}

lua_Number CheckNumber(lua_State* L, int arg) {
  if (lua_isboolean(L, arg)) return lua_toboolean(L, arg) ? 1 : 0;
  return luaL_checknumber(L, arg);
}

lua_Number OptNumber(lua_State* L, int arg, lua_Number def) {
  return lua_isnoneornil(L, arg) ? def : CheckNumber(L, arg);
}

void CheckIntArguments(lua_State* L, int first, int last) {
  for (int arg = first; arg <= last; ++arg) {
    if (!lua_isnumber(L, arg) && !lua_isboolean(L, arg)) continue;
    lua_pushnumber(L, CheckInt(L, arg));
    lua_replace(L, arg);
  }
}

int GetN(lua_State* L, int index) {
  index = index < 0 ? lua_gettop(L) + index + 1 : index;
  lua_pushstring(L, "n");
  lua_rawget(L, index);
  lua_Number size = 0;
  if (lua_type(L, -1) == LUA_TNUMBER) {
    size = lua_tonumber(L, -1);
  } else {
    lua_pushnil(L);
    while (lua_next(L, index)) {
      // Without a numeric n field, the largest positive numeric key is the size, whatever the
      // holes: keys 1, 2 and 7 give 7. A string key "7" is not counted.
      if (lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) > size) size = lua_tonumber(L, -2);
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  int n = 0;
  // INT_MAX is refused as well, so n + 1 still fits an int.
  if (!Lua40NumberToInteger(size, &n) || n == INT_MAX) luaL_error(L, "table size out of range");
  return n;
}

void PushRegistry(lua_State* L, const char* key) {
  lua_pushlightuserdata(L, const_cast<char*>(key));
  lua_rawget(L, LUA_REGISTRYINDEX);
}

void PushRegistryTable(lua_State* L, const char* key) {
  PushRegistry(L, key);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushlightuserdata(L, const_cast<char*>(key));
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

void StashLibrary(lua_State* L, const char* table) {
  PushRegistryTable(L, &kStashKey);
  lua_getfield(L, LUA_GLOBALSINDEX, table);
  lua_setfield(L, -2, table);
  lua_pop(L, 1);
  lua_pushnil(L);
  lua_setfield(L, LUA_GLOBALSINDEX, table);
}

void PushLibraryFunction(lua_State* L, const char* table, const char* name) {
  PushRegistry(L, &kStashKey);
  lua_getfield(L, -1, table);
  lua_getfield(L, -1, name);
  // Puts the function into the stash's slot, so that popping the library table leaves only the
  // function. StashLibrary must have run for that table first, or indexing nil raises an error.
  lua_replace(L, -3);
  lua_pop(L, 1);
}

lua_CFunction LibraryRoutine(lua_State* L, const char* table, const char* name) {
  PushLibraryFunction(L, table, name);
  lua_CFunction routine = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  return routine;
}

void Reraise(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kReraiseKey));
  // Expects the message on top of the stack. The mark tells MessageHandler that it was already
  // reported, so the enclosing protected call passes it on silently.
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_error(L);
}

}  // namespace lua40
}  // namespace Vorngen
