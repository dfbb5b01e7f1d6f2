// One loaded script file: loading, the handler flags, and the handler calls with typed arguments.
#include "script/Script.h"

#include <cstring>
#include <new>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "host/CodePage.h"
#include "platform/DebugLog.h"
#include "script/LiveObjects.h"
#include "script/Lua40.h"
#include "script/LuaDebugServer.h"
#include "script/ScriptManager.h"

namespace Vorngen {
namespace {

// Runs one script file in the manager's Lua state and calls the handler functions of the global
// table it creates. Create runs the file, flags the notifications found in that table and keeps
// the names as registry references. A notification tests its flag, lets PushHandler look the
// function up, pushes its arguments, runs CallHandler and restores the stack height. Initialize
// and UnInitialize run a line of Lua text instead, and Release shuts the handlers off. This array
// is indexed by ScriptNotifyKind, with Update last at kScriptUpdateHandler, so both orders must
// stay the same.
const char* const kHandlerNames[kScriptHandlers] = {
    "ZoneClicNotify", "SoundNotify", "SpriteAnimNotify", "SpriteNotify", "ActionNotify",
    "WidgetNotify",   "Update"};

// Handlers receive 1 or 0, not a Lua boolean. In Lua the number 0 counts as true, so a script has
// to compare the value.
void PushFlag(lua_State* L, bool flag) { lua_pushnumber(L, flag ? 1 : 0); }

void HandlerError(const char* handler, const std::string& table) {
  LogMessage(
      "Erreur dans CScript::%s() : l'exécution d'une fonction du script %s a rencontré une "
      "erreur !",
      handler, table.c_str());
}

// Counts a handler call so that the script outlives it even when destroyed from inside.
class CRunning {
 public:
  // Counting in constructor and destructor keeps BeginCall and EndCall paired on every return
  // path, including the early return when PushHandler finds nothing.
  explicit CRunning(CScript& s) : m_script(s) { m_script.BeginCall(); }
  ~CRunning() { m_script.EndCall(); }
  CRunning(const CRunning&) = delete;
  CRunning& operator=(const CRunning&) = delete;

 private:
  CScript& m_script;
};

}  // namespace

// LUA_NOREF marks the references as not kept: PushHandler then refuses to look anything up, and
// luaL_unref ignores the value.
CScript::CScript(CScriptManager& manager) : m_manager(manager), m_tableRef(LUA_NOREF) {
  for (int& ref : m_handlerRefs) ref = LUA_NOREF;
}

CScript::~CScript() { Release(); }

// "SCP\GLOBAL.SCP" has its last backslash at 3, which leaves "GLOBAL.SCP", and dropping four
// characters gives "GLOBAL". The four characters are cut without looking for a dot, so files need
// a three-letter extension.
std::string CScript::TableNameOf(const std::string& upperFile) {
  size_t slash = upperFile.rfind('\\');
  std::string base = slash == std::string::npos ? upperFile : upperFile.substr(slash + 1);
  if (base.size() < 4) return base;
  return base.substr(0, base.size() - 4);
}

bool CScript::Create(void* owner, const char* file, const char* rootPath) {
  try {
    std::string upper = host::ToUpper1252(file ? file : "");
    if (upper.empty() || !rootPath) return false;
    m_owner = owner;
    m_ownerSerial = CLiveObjects::Serial(owner);
    // A name already set means a file was tried before, even if that load failed, so the call is
    // refused.
    if (!m_tableName.empty()) return false;
    m_tableName = TableNameOf(upper);
    lua_State* L = m_manager.GetLuaState();
    IScriptSource* source = m_manager.GetSource();
    IScriptHost* host = m_manager.GetHost();
    if (!L || !source) return false;
    std::string bytes;
    std::string& chunkName = m_chunkName;
    int status;
    if (host && host->IsDevMode()) {
      // For "MAIN.SCP" the path is the root followed by "CMN\CMN\MAIN.SCP". The "@" tells Lua that
      // the chunk name is a file name, while the "=" of the other branch has it shown as it
      // stands.
      m_path = source->RootPath() + "CMN\\CMN\\" + upper;
      chunkName = "@" + m_path;
      NotifyDebugger();
      bool read = source->ReadDiskFile(m_path.c_str(), bytes);
      status =
          read ? m_manager.RunBuffer(bytes.data(), bytes.size(), chunkName.c_str()) : LUA_ERRFILE;
      // Needed after a failed read too, since the debugger was notified before reading. The
      // archive branch reads first and can return without this.
      ClearDebugger();
    } else {
      if (!source->ReadFile(upper.c_str(), bytes)) return false;
      m_path = upper;
      chunkName = "=" + upper;
      NotifyDebugger();
      status = m_manager.RunBuffer(bytes.data(), bytes.size(), chunkName.c_str());
      ClearDebugger();
    }
    if (status != 0) return false;  // the error has been logged by the error function

    int base = lua_gettop(L);
    lua_pushlstring(L, m_tableName.data(), m_tableName.size());
    lua_rawget(L, LUA_GLOBALSINDEX);
    bool table = lua_istable(L, -1);
    // Any value but nil sets the flag; whether it is a function is tested by PushHandler at each
    // call. Update has no flag and is looked up each time.
    for (int i = 0; table && i < kScriptNotifyKinds; ++i) {
      lua_pushstring(L, kHandlerNames[i]);
      lua_rawget(L, -2);
      m_handlers[i] = !lua_isnil(L, -1);
      lua_pop(L, 1);
    }
    lua_settop(L, base);
    if (table) KeepNames(L);
    if (!table) {  // it ran but made no table of its name: nothing could reach its handlers
      LogMessage(
          "Erreur ( CScript \\ Create ) : L'execution du script %s a rencontrée une "
          "erreur !\n",
          m_path.c_str());
      return false;
    }
    return true;
  } catch (const std::exception&) {
    LogMessage(
        "Erreur ( CScript \\ Create ) : L'execution du script %s a rencontrée une erreur !\n",
        m_path.c_str());
    return false;
  }
}

void CScript::NotifyDebugger() {
  if (CLuaDebugServer* d = GetLuaDebugServer()) d->SetCurrentFile(m_chunkName.c_str());
}

void CScript::ClearDebugger() {
  if (CLuaDebugServer* d = GetLuaDebugServer()) d->ClearHooks();
}

// The references hold the names, not the table or the functions, so a script that replaces a
// handler while running has the new one called next time. Old references are released first so
// that they do not pile up in the registry.
void CScript::KeepNames(lua_State* L) {
  ForgetNames();
  lua_pushlstring(L, m_tableName.data(), m_tableName.size());
  m_tableRef = luaL_ref(L, LUA_REGISTRYINDEX);
  for (int i = 0; i < kScriptHandlers; ++i) {
    lua_pushstring(L, kHandlerNames[i]);
    m_handlerRefs[i] = luaL_ref(L, LUA_REGISTRYINDEX);
  }
}

void CScript::ForgetNames() {
  lua_State* L = m_manager.GetLuaState();
  if (L) {
    luaL_unref(L, LUA_REGISTRYINDEX, m_tableRef);
    for (int ref : m_handlerRefs) luaL_unref(L, LUA_REGISTRYINDEX, ref);
  }
  m_tableRef = LUA_NOREF;
  for (int& ref : m_handlerRefs) ref = LUA_NOREF;
}

// On success the stack holds, from base + 1, the message handler, the table and the function, or
// just the last two when the caller supplies the message handler. Callers must have checked that
// the Lua state exists.
bool CScript::PushHandler(int handler, bool messageHandler) {
  if (m_tableRef == LUA_NOREF) return false;
  lua_State* L = m_manager.GetLuaState();
  if (messageHandler) m_manager.PushMessageHandler();
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_tableRef);
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_handlerRefs[handler]);
    lua_rawget(L, -2);
    if (lua_isfunction(L, -1)) return true;
    lua_pop(L, 1);
  }
  // One value is the table, or whatever was found in its place; the second is the message handler
  // if it was pushed here.
  lua_pop(L, messageHandler ? 2 : 1);
  return false;
}

bool CScript::CallHandler(int base, int nargs, int nresults, int messageHandler) {
  NotifyDebugger();
  int status = m_manager.CallUnder(messageHandler ? messageHandler : base + 1, nargs, nresults);
  ClearDebugger();
  return status == 0;
}

// Table "GLOBAL" and handler "Initialize" give the text "GLOBAL.Initialize()", so the table name
// must be a valid Lua identifier. A missing function shows up as a failed run.
bool CScript::RunChunk(const char* handler) {
  std::string chunk = m_tableName + "." + handler + "()";
  NotifyDebugger();
  int status = m_manager.RunBuffer(chunk.data(), chunk.size(), chunk.c_str());
  ClearDebugger();
  return status == 0;
}

bool CScript::Initialize() {
  lua_State* L = m_manager.GetLuaState();
  if (!L) return false;
  CRunning running(*this);
  int base = lua_gettop(L);
  lua_pushlstring(L, m_tableName.data(), m_tableName.size());
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (!lua_istable(L, -1)) {
    lua_settop(L, base);
    return false;
  }
  // The table gets its "this" field before the script's Initialize runs, so that function can
  // already use it.
  lua_pushstring(L, "this");
  tolua_pushusertype(L, this, "CScript");
  lua_rawset(L, -3);
  lua_settop(L, base);
  return RunChunk("Initialize");
}

bool CScript::UnInitialize() {
  if (!m_manager.GetLuaState()) return false;
  CRunning running(*this);
  return RunChunk("UnInitialize");
}

bool CScript::Update(uint32_t ms) {
  lua_State* L = m_manager.GetLuaState();
  if (!L) return true;
  CRunning running(*this);
  int base = lua_gettop(L);
  if (!PushHandler(kScriptUpdateHandler)) return true;
  lua_pushnumber(L, ms);
  bool result = true;
  if (!CallHandler(base, 1, 1)) {
    HandlerError("Update", m_tableName);
  } else {
    double n;
    // A result that does not read as a number gives false, as does 0. A failed call keeps the true
    // set above, as does a missing function.
    result = ResultAsLua40Number(L, -1, &n) && n != 0;
  }
  lua_settop(L, base);
  return result;
}

bool CScript::ZoneClicNotify(const char* zone, bool over, bool clicked) {
  lua_State* L = m_manager.GetLuaState();
  // The flag spares scripts without this handler any work in Lua; they answer true.
  if (!HasHandler(ScriptNotifyKind::ZoneClicNotify) || !L) return true;
  CRunning running(*this);
  int base = lua_gettop(L);
  if (!PushHandler(ScriptNotifyKind::ZoneClicNotify)) return true;
  lua_pushstring(L, zone);
  PushFlag(L, over);
  PushFlag(L, clicked);
  bool result = true;
  if (!CallHandler(base, 3, 1)) {
    HandlerError("ZoneClicNotify", m_tableName);
  } else {
    double n;
    result = ResultAsLua40Number(L, -1, &n) && n != 0;
  }
  lua_settop(L, base);
  return result;
}

void CScript::SoundNotify(const char* sound, bool looped, bool ended, uint8_t category) {
  lua_State* L = m_manager.GetLuaState();
  if (!HasHandler(ScriptNotifyKind::SoundNotify) || !L) return;
  CRunning running(*this);
  int base = lua_gettop(L);
  if (!PushHandler(ScriptNotifyKind::SoundNotify)) return;
  lua_pushstring(L, sound);
  PushFlag(L, looped);
  PushFlag(L, ended);
  lua_pushnumber(L, category);
  if (!CallHandler(base, 4, 0)) HandlerError("SoundNotify", m_tableName);
  lua_settop(L, base);
}

void CScript::SpriteAnimNotify(const char* sprite, const char* animation, bool a, bool b, bool c) {
  lua_State* L = m_manager.GetLuaState();
  if (!HasHandler(ScriptNotifyKind::SpriteAnimNotify) || !L) return;
  CRunning running(*this);
  int base = lua_gettop(L);
  if (!PushHandler(ScriptNotifyKind::SpriteAnimNotify)) return;
  lua_pushstring(L, sprite);
  lua_pushstring(L, animation);
  PushFlag(L, a);
  PushFlag(L, b);
  PushFlag(L, c);
  if (!CallHandler(base, 5, 0)) HandlerError("SpriteAnimNotify", m_tableName);
  lua_settop(L, base);
}

void CScript::SpriteNotify(const char* sprite, bool over, bool clicked) {
  lua_State* L = m_manager.GetLuaState();
  if (!HasHandler(ScriptNotifyKind::SpriteNotify) || !L) return;
  CRunning running(*this);
  int base = lua_gettop(L);
  if (!PushHandler(ScriptNotifyKind::SpriteNotify)) return;
  lua_pushstring(L, sprite);
  PushFlag(L, over);
  PushFlag(L, clicked);
  if (!CallHandler(base, 3, 0)) HandlerError("SpriteNotify", m_tableName);
  lua_settop(L, base);
}

bool CScript::ActionNotify(const char* name, const char* event, void* data, int32_t value) {
  // The final 0 makes the longer form push its own message handler. Null texts get length 0.
  return ActionNotify(name, name ? std::strlen(name) : 0, event, event ? std::strlen(event) : 0,
                      data, value, 0);
}

bool CScript::ActionNotify(const char* name, size_t nameLength, const char* event,
                           size_t eventLength, void* data, int32_t value, int messageHandler) {
  lua_State* L = m_manager.GetLuaState();
  if (!HasHandler(ScriptNotifyKind::ActionNotify) || !L) return true;
  CRunning running(*this);
  int base = lua_gettop(L);
  if (!PushHandler(static_cast<int>(ScriptNotifyKind::ActionNotify), messageHandler == 0))
    return false;
  m_manager.PushText(name, nameLength);
  m_manager.PushText(event, eventLength);
  // A null pointer arrives as a light userdata, not as nil.
  lua_pushlightuserdata(L, data);
  // The cast makes negative values large positive ones: -1 reaches the script as 4294967295.
  lua_pushnumber(L, static_cast<uint32_t>(value));
  // Unlike ZoneClicNotify, a failed call answers false here.
  bool result = false;
  if (!CallHandler(base, 4, 1, messageHandler)) {
    HandlerError("ActionNotify", m_tableName);
  } else {
    double n;
    // So nil gives true, 5 gives true and 0 gives false.
    result = !ResultAsLua40Number(L, -1, &n) || n != 0;  // anything but a number means true
  }
  lua_settop(L, base);
  return result;
}

void CScript::WidgetNotify(const char* cell, const char* event, const char* itemName,
                           const char* argument) {
  lua_State* L = m_manager.GetLuaState();
  if (!HasHandler(ScriptNotifyKind::WidgetNotify) || !L) return;
  CRunning running(*this);
  int base = lua_gettop(L);
  // Reached when the flag was set at load but the table or function is no longer there, or the
  // value was never a function.
  if (!PushHandler(ScriptNotifyKind::WidgetNotify)) {
    LogMessage("Erreur dans CScript::WidgetNotify() : script %s, fonction introuvable !",
               m_tableName.c_str());
    return;
  }
  lua_pushstring(L, cell);
  lua_pushstring(L, event);
  // A cell without an item gives the script an empty text, where a null pointer would have arrived
  // as nil.
  lua_pushstring(L, itemName ? itemName : "");
  lua_pushstring(L, argument);
  if (!CallHandler(base, 4, 0)) HandlerError("WidgetNotify", m_tableName);
  lua_settop(L, base);
}

void CScript::Release() {
  if (m_released) return;
  // Set before any script code runs, so a Release from inside UnInitialize, or the later one from
  // the destructor, returns at once.
  m_released = true;
  // Must come before the table name is cleared, because the chunk text is built from it. Its
  // result is ignored: the release goes on even if the script fails.
  UnInitialize();
  for (bool& h : m_handlers) h = false;
  ForgetNames();
  m_tableName.clear();
}

}  // namespace Vorngen
