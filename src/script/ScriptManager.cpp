// The script manager: the Lua state's lifetime, the scripts by handle, dispatch and the queue.
#include "script/ScriptManager.h"

#include <cstring>
#include <new>
#include <utility>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "platform/DebugLog.h"
#include "script/Lua40.h"
#include "script/LuaDebugLink.h"
#include "script/LuaDebugServer.h"
#include "script/Script.h"
#include "script/ScriptBindings.h"

namespace Vorngen {
namespace {

// Owns one Lua state and the scripts filed in it by handle, and carries engine events to them.
// Create opens the state, binds the functions and runs the main script; CreateScript then files
// scripts, and the notify methods find one by handle, call it and afterwards free scripts that
// were destroyed while they ran. m_depth counts the running calls and m_flushing marks a queue
// pass; while either is set, Create and Destroy refuse, because they would close the state under a
// running script. Queued notifications wait until FlushActionNotifies delivers them in order.
int32_t g_nextHandle = 0;  // never reset: handles stay unique for the whole run

const char* const kTableNotifyError =
    "Erreur dans CScriptManager::Notify() : l'exécution d'une fonction du script %s a rencontré "
    "une erreur !";
const char* const kGlobalNotifyError =
    "Erreur dans CScriptManager::Notify() : l'exécution de la fonction %s a rencontré une erreur !";

void NotFound(const char* operation) {
  LogMessage("Erreur ( CScriptManager \\ %s ) : Script introuvable !\n", operation);
}

// Pushes one Lua value for each known letter of the format and returns how many. Both d and f read
// a double, so an int must be passed under i. For "i,s" with 7 and "door", the comma is skipped
// and 2 values are pushed; a null format pushes none. A null text becomes nil and still counts.
int PushArguments(lua_State* L, const char* format, va_list args) {
  int n = 0;
  for (const char* p = format; p && *p; ++p) {
    switch (*p) {
      case 'd':
      case 'f':
        lua_pushnumber(L, va_arg(args, double));
        break;
      case 'i':
        lua_pushnumber(L, va_arg(args, int));
        break;
      case 's':
        lua_pushstring(L, va_arg(args, const char*));
        break;
      default:
        continue;  // takes no value and adds no argument
    }
    ++n;
  }
  return n;
}

void DebuggerFile(const char* path) {
  if (CLuaDebugServer* d = GetLuaDebugServer()) d->SetCurrentFile(path);
}

void DebuggerClear() {
  if (CLuaDebugServer* d = GetLuaDebugServer()) d->ClearHooks();
}

}  // namespace

// Both texts lie in one block, each with its terminating zero, and the event begins right after
// the name's zero. Name "door" and event "open" give m_eventAt 5 and need 5 + 4 + 1 = 10 bytes. If
// m_texts is too small, m_spill takes them instead. Neither text may be null, which
// QueueActionNotify checks before it builds a record.
CActionNotify::CActionNotify(ScriptHandle handle, const char* name, const char* event, void* data,
                             int32_t value)
    : handle(handle), data(data), value(value) {
  const size_t nameLength = std::strlen(name), eventLength = std::strlen(event);
  m_eventAt = nameLength + 1;
  m_eventLength = eventLength;
  char* out = m_texts;
  if (m_eventAt + eventLength + 1 > sizeof m_texts) {
    m_spill.resize(m_eventAt + eventLength);  // its own terminating zero ends the event
    out = m_spill.data();
  }
  std::memcpy(out, name, nameLength + 1);
  std::memcpy(out + m_eventAt, event, eventLength + 1);
}

std::unique_ptr<ILuaDebugLink> IScriptHost::CreateDebugLink() {
  return std::make_unique<CSocketDebugLink>();
}

CScriptManager::CScriptManager() { SetLuaDebugServer(nullptr); }

CScriptManager::~CScriptManager() {
  // A destructor cannot refuse, so the two guards are reset to make Destroy go through.
  m_depth = 0;
  m_flushing = false;
  Destroy();
}

ScriptHandle CScriptManager::NewScriptHandle() { return g_nextHandle++; }

void CScriptManager::SetRootPath(const char* path) {
  if (!path) {
    LogMessage("Erreur ( CScriptManager \\ SetRootPath ) : Argument invalide !\n");
    return;
  }
  m_rootPath = path;
}

int CScriptManager::Call(int nargs, int nresults) {
  ++m_depth;
  int status = CallLua40(m_L, nargs, nresults);
  --m_depth;
  return status;
}

// handlerIndex is the stack position of a message handler already pushed below the function; 0
// means none, as lua_pcall takes it.
int CScriptManager::CallUnder(int handlerIndex, int nargs, int nresults) {
  ++m_depth;
  int status = lua_pcall(m_L, nargs, nresults, handlerIndex);
  --m_depth;
  return status;
}

void CScriptManager::PushMessageHandler() {
  lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_messageHandlerRef);
}

// Pushes a text, keeping short ones in the registry so that a repeated text is fetched by
// reference instead of being built again. Length and bytes are both compared, so texts with
// embedded zeros match correctly. The kept slots are refilled in turn, and after the last one the
// index wraps to 0.
void CScriptManager::PushText(const char* text, size_t length) {
  if (!text) return lua_pushnil(m_L);
  for (const KeptText& kept : m_keptTexts)
    if (kept.ref != LUA_NOREF && kept.text.size() == length &&
        std::memcmp(kept.text.data(), text, length) == 0) {
      lua_rawgeti(m_L, LUA_REGISTRYINDEX, kept.ref);
      return;
    }
  lua_pushlstring(m_L, text, length);
  if (length > kKeptTextLength) return;
  KeptText& kept = m_keptTexts[m_nextKeptText];
  m_nextKeptText = (m_nextKeptText + 1) % m_keptTexts.size();
  // The old reference is given up before the slot is reused, otherwise its string would stay in
  // the registry until the state closes. A second copy is pushed because luaL_ref pops what it
  // stores, and the caller still needs the text on the stack.
  luaL_unref(m_L, LUA_REGISTRYINDEX, kept.ref);
  lua_pushvalue(m_L, -1);
  kept.ref = luaL_ref(m_L, LUA_REGISTRYINDEX);
  kept.text.assign(text, length);
}

int CScriptManager::RunBuffer(const char* data, size_t size, const char* chunkName,
                              std::string* message) {
  ++m_depth;
  int status = DoLua40Buffer(m_L, data, size, chunkName, message);
  --m_depth;
  return status;
}

bool CScriptManager::Create(const char* file) {
  if (m_depth > 0 || m_flushing) {
    LogMessage("Erreur ( CScriptManager \\ Create ) : un script est en cours d'exécution !\n");
    return false;
  }
  // Destroy also clears the root path, so SetRootPath has to be called after Create and before the
  // scripts that need it.
  Destroy();
  m_L = luaL_newstate();
  if (!m_L) return false;
  OpenLua40Libraries(m_L);
  PushLua40MessageHandler(m_L);
  m_messageHandlerRef = luaL_ref(m_L, LUA_REGISTRYINDEX);
  SetLua40InterruptState(m_L);
  lua_pushstring(m_L, "_ERRORMESSAGE");
  lua_pushcfunction(m_L, LogLua40ErrorMessage);
  lua_rawset(m_L, LUA_GLOBALSINDEX);
  OpenScriptBindings(m_L);
  // The debugger is connected before the main script runs, so that the script can already be
  // followed. A host that gives no link gets the socket one.
  if (m_host && m_host->IsDebuggerEnabled()) {
    std::unique_ptr<ILuaDebugLink> link = m_host->CreateDebugLink();
    if (!link) link = std::make_unique<CSocketDebugLink>();
    m_debugger = std::make_unique<CLuaDebugServer>(std::move(link));
    SetLuaDebugServer(m_debugger.get());
    m_debugger->Connect(m_L);
  }
  // These are set after the package and without a fallback upvalue, so a hand-written function
  // replaces a package global of the same name.
  for (const ScriptFunctionRegistration& r : HandWrittenScriptFunctions()) {
    if (!r.wrapper) continue;
    lua_pushcfunction(m_L, r.wrapper);
    lua_setfield(m_L, LUA_GLOBALSINDEX, r.name);
  }
  if (!file) return true;
  m_mainScript = file;
  // A main script that fails leaves the state open, so ReInit can run it again.
  return RunMainScript(true);
}

bool CScriptManager::ReInit() {
  if (!m_L || m_mainScript.empty()) return false;
  return RunMainScript(false);
}

// Runs the main script: from the disk folders in developer mode, else through the file manager.
// Both the creation and the re-initialisation run the whole file.
bool CScriptManager::RunMainScript(bool creating) {
  std::string bytes;
  std::string shown;
  int status;
  m_mainScriptError.clear();
  if (m_host && m_host->IsDevMode()) {
    shown = (m_source ? m_source->RootPath() : std::string()) + "CMN\\CMN\\" + m_mainScript;
    DebuggerFile(shown.c_str());
    bool read = m_source && m_source->ReadDiskFile(shown.c_str(), bytes);
    // Lua shows a chunk name after @ as a file name and one after = as it stands; error messages
    // carry the result.
    std::string chunkName = "@" + shown;
    status = read ? RunBuffer(bytes.data(), bytes.size(), chunkName.c_str(), &m_mainScriptError)
                  : LUA_ERRFILE;
    DebuggerClear();
  } else {
    shown = m_mainScript;
    if (!m_source || !m_source->ReadFile(m_mainScript.c_str(), bytes)) {
      m_mainScriptError = "fichier introuvable ou illisible";
      return false;
    }
    std::string chunkName = "=" + m_mainScript;
    DebuggerFile(chunkName.c_str());
    status = RunBuffer(bytes.data(), bytes.size(), chunkName.c_str(), &m_mainScriptError);
    DebuggerClear();
  }
  if (status == 0) return true;
  if (status == LUA_ERRFILE) m_mainScriptError = "fichier introuvable ou illisible";
  if (creating) {
    LogMessage("%s", shown.c_str());
    LogMessage(
        "\nErreur ( CScriptManager \\ Create ) : Création de table de script impossible !\n");
  } else {
    LogMessage("CScriptManager::ReInit() : erreur lors de l'exécution de %s", shown.c_str());
  }
  return false;
}

void CScriptManager::Destroy() {
  if (m_depth > 0 || m_flushing) {
    LogMessage("Erreur ( CScriptManager \\ Destroy ) : un script est en cours d'exécution !\n");
    return;
  }
  // The debugger goes first, while the Lua state it is connected to is still open. The global
  // pointer is cleared before the object is freed, so that DebuggerFile and DebuggerClear find no
  // server.
  if (m_debugger) {
    m_debugger->SendAndWait(3, 0, nullptr);
    m_debugger->Disconnect();
    SetLuaDebugServer(nullptr);
    m_debugger.reset();
  }
  while (!m_scripts.empty()) {  // one at a time: an UnInitialize handler may change the map
    auto it = m_scripts.begin();
    // The script leaves the map before it is deleted, so its handler no longer finds it by handle,
    // and the loop also takes scripts that a handler files meanwhile.
    std::unique_ptr<CScript> script = std::move(it->second);
    m_scripts.erase(it);
    script.reset();
  }
  // The map and the retired scripts have to be emptied before lua_close, since deleting a script
  // can still run Lua code.
  m_retired.clear();
  if (m_L) {
    for (const char* name : {"SetCurChapter", "SetCurSubChapter", "GetCard"}) {
      lua_pushnil(m_L);
      lua_setfield(m_L, LUA_GLOBALSINDEX, name);
    }
    CloseScriptBindings(m_L);
    if (GetLua40InterruptState() == m_L) SetLua40InterruptState(nullptr);
    lua_close(m_L);
    m_L = nullptr;
  }
  // The references belong to the closed state and would name other values in a new one.
  for (KeptText& kept : m_keptTexts) kept = {};
  m_nextKeptText = 0;
  m_rootPath.clear();
  m_queue.clear();
  m_incoming.clear();
}

bool CScriptManager::CreateScript(void* owner, ScriptHandle handle, const char* file) {
  if (!m_L) {
    LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Erreur objet LUA non ouvert !\n");
    return false;
  }
  if (!file) {
    LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Argument invalide !\n");
    return false;
  }
  if (m_scripts.count(handle)) {
    LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Handle de script déja utilisé !\n");
    return false;
  }
  std::unique_ptr<CScript> script;
  try {
    script = std::make_unique<CScript>(*this);
  } catch (const std::bad_alloc&) {
    LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Erreur d'allocation mémoire !\n");
    return false;
  }
  if (!script->Create(owner, file, m_rootPath.c_str())) {
    LogMessage(
        "Erreur ( CScriptManager \\ CreateScript ) : Erreur de chargement du script '%s' !\n",
        file);
    return false;  // the script is deleted here; its UnInitialize chunk runs as at every deletion
  }
  if (m_scripts.count(handle)) {  // the file's run filed another script under this handle
    LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Handle de script déja utilisé !\n");
    return false;
  }
  m_scripts[handle] = std::move(script);
  return true;
}

// Takes the script out of the map at once, so the handle is free again. A script with a call in
// progress is kept in m_retired, because that call still uses the object when it returns;
// otherwise the object is deleted at the end of this method.
bool CScriptManager::DestroyScript(ScriptHandle handle) {
  auto it = m_scripts.find(handle);
  if (it == m_scripts.end()) {
    NotFound("DestroyScript");
    return false;
  }
  std::unique_ptr<CScript> script = std::move(it->second);
  m_scripts.erase(it);
  if (script && script->IsRunning()) {
    script->Release();  // its UnInitialize runs now; the object goes when its call returns
    m_retired.push_back(std::move(script));
  }
  return true;
}

// The index stays put after an erase, because the next script slides into the freed place. Call it
// after a notification has returned and its script is no longer used.
void CScriptManager::ReleaseRetired() {
  for (size_t i = 0; i < m_retired.size();) {
    if (m_retired[i]->IsRunning()) {
      ++i;
    } else {
      m_retired.erase(m_retired.begin() + static_cast<long>(i));
    }
  }
}

CScript* CScriptManager::FindScript(ScriptHandle handle) const {
  auto it = m_scripts.find(handle);
  return it == m_scripts.end() ? nullptr : it->second.get();
}

int CScriptManager::DoString(const char* text) {
  if (!m_L) return LUA_ERRRUN;
  return RunBuffer(text ? text : "", text ? std::char_traits<char>::length(text) : 0, text);
}

bool CScriptManager::InitializeScript(ScriptHandle handle) {
  CScript* s = FindScript(handle);
  if (!s) {
    NotFound("InitializeScript");
    return false;
  }
  // The result is taken before ReleaseRetired, which may free s if the handler destroyed its own
  // script. The other notify methods keep the same order.
  bool result = s->Initialize();
  ReleaseRetired();
  return result;
}

bool CScriptManager::UnInitializeScript(ScriptHandle handle) {
  CScript* s = FindScript(handle);
  if (!s) {
    NotFound("UnInitializeScript");
    return false;
  }
  bool result = s->UnInitialize();
  ReleaseRetired();
  return result;
}

bool CScriptManager::ScriptUpdate(ScriptHandle handle, uint32_t ms) {
  CScript* s = FindScript(handle);
  if (!s) {
    NotFound("ScriptUpdate");
    return false;
  }
  bool result = s->Update(ms);
  ReleaseRetired();
  return result;
}

bool CScriptManager::ZoneClicNotifyScript(ScriptHandle handle, const char* zone, bool over,
                                          bool clicked) {
  CScript* s = FindScript(handle);
  if (!s) {
    NotFound("ZoneClicNotifyScript");
    return false;
  }
  bool result = s->ZoneClicNotify(zone, over, clicked);
  ReleaseRetired();
  return result;
}

void CScriptManager::SoundNotifyScript(ScriptHandle handle, const char* sound, bool looped,
                                       bool ended, uint8_t category) {
  CScript* s = FindScript(handle);
  if (!s) return NotFound("SoundNotifyScript");
  s->SoundNotify(sound, looped, ended, category);
  ReleaseRetired();
}

void CScriptManager::SpriteAnimNotifyScript(ScriptHandle handle, const char* sprite,
                                            const char* animation, bool a, bool b, bool c) {
  CScript* s = FindScript(handle);
  if (!s) return NotFound("SpriteAnimNotifyScript");
  s->SpriteAnimNotify(sprite, animation, a, b, c);
  ReleaseRetired();
}

void CScriptManager::SpriteNotifyScript(ScriptHandle handle, const char* sprite, bool over,
                                        bool clicked) {
  auto it = m_scripts.find(handle);
  if (it == m_scripts.end()) return NotFound("SpriteNotifyScript");
  if (!it->second) {
    LogMessage("Erreur ( CScriptManager \\ SpriteNotifyScript ) : Pointeur de script invalide !\n");
    return;
  }
  it->second->SpriteNotify(sprite, over, clicked);
  ReleaseRetired();
}

// Delivers at once, past the queue, and with no shared message handler, hence the 0. A null name
// or event is given the length 0.
bool CScriptManager::ActionNotifyScript(ScriptHandle handle, const char* name, const char* event,
                                        void* data, int32_t value) {
  return DeliverActionNotify(handle, name, name ? std::strlen(name) : 0, event,
                             event ? std::strlen(event) : 0, data, value, 0);
}

bool CScriptManager::DeliverActionNotify(ScriptHandle handle, const char* name, size_t nameLength,
                                         const char* event, size_t eventLength, void* data,
                                         int32_t value, int messageHandler) {
  auto it = m_scripts.find(handle);
  if (it == m_scripts.end()) {
    NotFound("ActionNotifyScript");
    return false;
  }
  if (!it->second) {
    LogMessage("Erreur ( CScriptManager \\ ActionNotifyScript ) : Pointeur de script invalide !\n");
    return false;
  }
  bool result =
      it->second->ActionNotify(name, nameLength, event, eventLength, data, value, messageHandler);
  ReleaseRetired();
  return result;
}

void CScriptManager::WidgetNotifyScript(ScriptHandle handle, const char* cell, const char* event,
                                        const char* itemName, const char* argument) {
  auto it = m_scripts.find(handle);
  if (it == m_scripts.end()) return NotFound("WidgetNotifyScript");
  if (!it->second) {
    LogMessage("Erreur ( CScriptManager \\ WidgetNotifyScript ) : Pointeur de script invalide !\n");
    return;
  }
  it->second->WidgetNotify(cell, event, itemName, argument);
  ReleaseRetired();
}

// The function to call is on top of the stack and base is the height below it, so resetting to
// base drops the result or the error value alike. True needs a result that reads as a number other
// than 0: 1 gives true, 0 gives false. With a null path the debugger is not told of a file.
bool CScriptManager::NotifyCall(int base, const char* path, const char* message,
                                const char* subject, const char* format, va_list args) {
  int n = PushArguments(m_L, format, args);
  if (path) DebuggerFile(path);
  int status = Call(n, 1);
  if (path) DebuggerClear();
  bool result = false;
  if (status != 0) {
    LogMessage(message, subject);
  } else {
    double number;
    result = ResultAsLua40Number(m_L, -1, &number) && number != 0;
  }
  lua_settop(m_L, base);
  return result;
}

bool CScriptManager::Notify(ScriptHandle handle, const char* function, const char* format, ...) {
  CScript* s = FindScript(handle);
  if (!s || !m_L || !function) return false;
  int base = lua_gettop(m_L);
  const std::string& table = s->GetTableName();
  lua_pushlstring(m_L, table.data(), table.size());
  lua_rawget(m_L, LUA_GLOBALSINDEX);
  // The raw lookups keep metamethods out, and removing the table leaves just the function above
  // base. A missing function gives a plain false without a log line, so a script need not define
  // every handler.
  if (lua_istable(m_L, -1)) {
    lua_pushstring(m_L, function);
    lua_rawget(m_L, -2);
    lua_remove(m_L, -2);
  }
  if (!lua_isfunction(m_L, -1)) {
    lua_settop(m_L, base);
    return false;
  }
  // Between BeginCall and EndCall the script counts as running, so a DestroyScript from inside the
  // handler retires it, and both s and table stay valid until EndCall.
  s->BeginCall();
  va_list args;
  va_start(args, format);
  bool result =
      NotifyCall(base, s->GetChunkName().c_str(), kTableNotifyError, table.c_str(), format, args);
  va_end(args);
  s->EndCall();
  ReleaseRetired();
  return result;
}

bool CScriptManager::Notify(const char* function, const char* format, ...) {
  if (!m_L || !function) return false;
  int base = lua_gettop(m_L);
  lua_pushstring(m_L, function);
  lua_rawget(m_L, LUA_GLOBALSINDEX);
  if (!lua_isfunction(m_L, -1)) {
    lua_settop(m_L, base);
    return false;
  }
  va_list args;
  va_start(args, format);
  bool result = NotifyCall(base, nullptr, kGlobalNotifyError, function, format, args);
  va_end(args);
  ReleaseRetired();
  return result;
}

// Kind 0 clears the global and ignores value, 1 reads a float, and 2 reads a const char pointer
// through value, so the caller passes the address of its pointer and not the text.
bool CScriptManager::SetValueWithName(const char* name, int kind, const void* value) {
  if (!name || (!value && kind != 0)) {
    LogMessage("Erreur ( CScriptManager \\ SetValueWithName ) : Argument invalide !");
    return false;
  }
  if (kind < 0 || kind > 2) {
    LogMessage(
        "Erreur ( CScriptManager \\ SetValueWithName ) : Type %d non supporté par cette "
        "fonction !",
        kind);
    return false;  // the global is left as it was
  }
  if (!m_L) return false;
  lua_pushstring(m_L, name);
  if (kind == 0)
    lua_pushnil(m_L);
  else if (kind == 1)
    lua_pushnumber(m_L, *static_cast<const float*>(value));
  else
    lua_pushstring(m_L, *static_cast<const char* const*>(value));
  lua_rawset(m_L, LUA_GLOBALSINDEX);
  return true;
}

bool CScriptManager::GetValueWithName(const char* name, ScriptValue* value) {
  if (!name) {
    LogMessage("Erreur ( CScriptManager \\ GetValueWithName ) : Argument 1 invalide !");
    return false;
  }
  if (!value || !m_L) return false;
  lua_pushstring(m_L, name);
  lua_rawget(m_L, LUA_GLOBALSINDEX);
  // The type is checked before reading, so a number such as 12 comes back as kind 1 and is not
  // turned into text. Numbers are narrowed to float.
  switch (lua_type(m_L, -1)) {
    case LUA_TNIL:
      value->kind = 0;
      break;
    case LUA_TBOOLEAN:  // a comparison result: true is 1, false was nil
      value->kind = lua_toboolean(m_L, -1) ? 1 : 0;
      if (value->kind) value->number = 1.0f;
      break;
    case LUA_TNUMBER:
      value->kind = 1;
      value->number = static_cast<float>(lua_tonumber(m_L, -1));
      break;
    case LUA_TSTRING: {
      size_t len = 0;
      const char* s = lua_tolstring(m_L, -1, &len);
      value->kind = 2;
      value->text.assign(s, len);  // a copy: the Lua string may go away
      break;
    }
    default:
      LogMessage(
          "Erreur ( CScriptManager \\ GetValueWithName ) : Type non supporté par cette "
          "fonction !");
      break;
  }
  lua_pop(m_L, 1);
  return true;
}

// Calls the script function of the same name with file as light userdata, which Lua neither owns
// nor frees. Without that function it returns false and logs nothing; an error inside it is
// logged.
bool CScriptManager::LoadGlobalArray(void* file) {
  if (!m_L) return false;
  int base = lua_gettop(m_L);
  lua_pushstring(m_L, "LoadGlobalArray");
  lua_rawget(m_L, LUA_GLOBALSINDEX);
  if (!lua_isfunction(m_L, -1)) {
    lua_settop(m_L, base);
    return false;
  }
  lua_pushlightuserdata(m_L, file);
  DebuggerFile("scp\\savearrays.scp");
  int status = Call(1, 0);
  DebuggerClear();
  lua_settop(m_L, base);
  ReleaseRetired();
  if (status != 0) {
    LogMessage("Erreur lors de l'execution de LoadGlobalArray");
    return false;
  }
  return true;
}

// Works as LoadGlobalArray does, with name as a second argument.
bool CScriptManager::SaveGlobalArray(void* file, const char* name) {
  if (!m_L) return false;
  int base = lua_gettop(m_L);
  lua_pushstring(m_L, "SaveGlobalArray");
  lua_rawget(m_L, LUA_GLOBALSINDEX);
  if (!lua_isfunction(m_L, -1)) {
    lua_settop(m_L, base);
    return false;
  }
  lua_pushlightuserdata(m_L, file);
  lua_pushstring(m_L, name);
  DebuggerFile("scp\\savearrays.scp");
  int status = Call(2, 0);
  DebuggerClear();
  lua_settop(m_L, base);
  ReleaseRetired();
  if (status != 0) {
    LogMessage("Erreur lors de l'execution de SaveGlobalArray");
    return false;
  }
  return true;
}

void CScriptManager::QueueActionNotify(ScriptHandle handle, const char* name, const char* event,
                                       void* data, int32_t value) {
  // Null is refused here because CActionNotify measures both texts with strlen. The record copies
  // them, so the caller's buffers may go after the call; data is kept as a bare pointer and must
  // still be valid at delivery.
  if (!name || !event) {
    LogMessage("Erreur ( CScriptManager \\ QueueActionNotify ) : Argument invalide !\n");
    return;
  }
  // During a flush the records being delivered stay in place: new ones wait beside them.
  (m_flushing ? m_incoming : m_queue).emplace_back(handle, name, event, data, value);
}

// With 3 records queued and the second one queueing 2 more, those 2 wait in m_incoming; after the
// third the lists are swapped, next goes back to 0 and both are delivered, 5 in all. The count
// runs on across swaps, so handlers that keep queueing cannot hold the pass forever.
void CScriptManager::FlushActionNotifies() {
  if (m_flushing) return;  // a flush from inside a delivery: the running one goes on
  m_flushing = true;
  // One reporting handler under every delivery of the pass.
  int messageHandler = 0;
  if (m_L && !m_queue.empty()) {
    PushMessageHandler();
    messageHandler = lua_gettop(m_L);
  }
  size_t delivered = 0, next = 0;
  // What is queued meanwhile comes in this pass, after what was queued before.
  for (;;) {
    if (next == m_queue.size()) {
      if (m_incoming.empty()) break;
      m_queue.clear();
      next = 0;
      m_queue.swap(m_incoming);
    }
    if (delivered == kMaxFlushedNotifies) {
      LogMessage(
          "Erreur ( CScriptManager \\ FlushActionNotifies ) : %u notifications délivrées "
          "en un passage, les %u suivantes attendent le prochain !\n",
          static_cast<unsigned>(delivered),
          static_cast<unsigned>(m_queue.size() - next + m_incoming.size()));
      break;
    }
    // The reference stays good during the delivery because new records go to m_incoming, and
    // Destroy, which clears the queue, refuses while m_flushing is set.
    const CActionNotify& n = m_queue[next];
    if (m_host) m_host->OnScriptEvent(n.handle, n.Name(), n.Event(), n.data, n.value);
    if (n.handle != kNoScript)
      DeliverActionNotify(n.handle, n.Name(), n.NameLength(), n.Event(), n.EventLength(), n.data,
                          n.value, messageHandler);
    ++next;
    ++delivered;
  }
  // Delivered records go, and the rest stay in front of what arrived meanwhile, which keeps the
  // order for the next pass.
  m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<long>(next));
  for (CActionNotify& n : m_incoming) m_queue.push_back(std::move(n));
  m_incoming.clear();
  if (messageHandler) lua_settop(m_L, messageHandler - 1);
  m_flushing = false;
}

}  // namespace Vorngen
