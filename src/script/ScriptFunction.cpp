// The script functions over the script manager: script globals by name and the inventory add.
#include "script/ScriptFunction.h"

extern "C" {
#include <lua.h>
}

#include "platform/DebugLog.h"
#include "script/Lua40.h"
#include "script/Lua40Internal.h"
#include "script/ScriptManager.h"

namespace Vorngen {
namespace {

// Lets engine code read and write Lua globals by name and passes level, mouse and exit requests to
// the host. The script state and the host are looked up through the installed source at each call
// and not kept, so a recreated state is picked up at once. What needs the scene or the main
// interface goes through g_world instead. Without a source, manager, state or host, nothing is
// read, written or queued.
ScriptManagerSource g_source = nullptr;

// The script state for an access to a named global; null, logged, when there is none.
lua_State* GlobalsState(const char* function, const char* name) {
  CScriptManager* manager = g_source != nullptr ? g_source() : nullptr;
  lua_State* L = manager != nullptr ? manager->GetLuaState() : nullptr;
  if (L == nullptr) {
    LogMessage("\nErreur ( CScriptFunction \\ %s ) : pas d'état de script pour %s !\n", function,
               name != nullptr ? name : "(null)");
  } else if (name == nullptr) {
    LogMessage("\nErreur ( CScriptFunction \\ %s ) : nom de variable invalide !\n", function);
    L = nullptr;
  }
  return L;
}

// Runs read with the global on top of the stack, then puts the stack back.
template <typename Read>
bool ReadGlobal(const char* function, const char* name, Read read) {
  lua_State* L = GlobalsState(function, name);
  if (L == nullptr) return false;
  // The saved top lets read push as many values as it needs: lua_settop drops them together with
  // the global.
  const int top = lua_gettop(L);
  lua_pushstring(L, name);
  lua_rawget(L, LUA_GLOBALSINDEX);
  read(L);
  lua_settop(L, top);
  return true;
}

// push must leave exactly one value on the stack, because lua_rawset takes the name and that value
// and so restores the stack's height.
template <typename Push>
bool WriteGlobal(const char* function, const char* name, Push push) {
  lua_State* L = GlobalsState(function, name);
  if (L == nullptr) return false;
  lua_pushstring(L, name);
  push(L);
  lua_rawset(L, LUA_GLOBALSINDEX);
  return true;
}

}  // namespace

namespace {
IScriptHost* Host() {
  CScriptManager* manager = g_source != nullptr ? g_source() : nullptr;
  return manager != nullptr ? manager->GetHost() : nullptr;
}
}  // namespace

int CScriptFunction::LoadLevel(const char* file) {
  IScriptHost* host = Host();
  return file != nullptr && host != nullptr && host->LoadLevel(file) ? 0 : -1;
}

int CScriptFunction::SetStateLevel(const char* level, const char* decor, const char* scene,
                                   const char* view) {
  if (IScriptHost* host = Host()) host->SetCurLevel(level, decor, scene, view);
  return 0;
}

namespace {
// The pointer is kept, not the struct's content, so the installed struct must outlive its use
// here. Each entry may be null on its own.
const CScriptFunction::WorldFunctions* g_world = nullptr;
}  // namespace

void CScriptFunction::SetWorldFunctions(const WorldFunctions* functions) { g_world = functions; }

void CScriptFunction::SaveWarpState() {
  if (g_world && g_world->save) g_world->save();
}

int CScriptFunction::RestaureWarpState() {
  std::string file, level, decor, scene;
  // A missing global still makes GetGlobalString return true with an empty text, so the empty test
  // is what catches a state that was not saved.
  if (!GetGlobalString("CurLevelFile", file) || file.empty()) return -1;
  // The load is asked for before the switch, and a refusal returns before the current level is
  // touched.
  if (LoadLevel(file.c_str()) != 0) return -1;
  GetGlobalString("CurLevel", level);
  GetGlobalString("CurDecor", decor);
  GetGlobalString("CurScene", scene);
  if (IScriptHost* host = Host())
    host->SetCurLevel(level.c_str(), decor.c_str(), scene.c_str(), "");
  return 0;
}

int CScriptFunction::RestaureOrientation() {
  return g_world && g_world->restoreOrientation ? g_world->restoreOrientation() : 0;
}

int CScriptFunction::CenterMouse() {
  if (IScriptHost* host = Host()) host->CenterMouse();
  return 0;
}

void CScriptFunction::ExitGame() {
  if (IScriptHost* host = Host()) host->ExitGame();
}

void CScriptFunction::Log(const char* text) {
  // The text goes in as an argument and not as the format, so a percent sign in it is written as
  // it is.
  if (text) LogMessage("%s", text);
}

ScriptManagerSource CScriptFunction::SetScriptManagerSource(ScriptManagerSource source) {
  ScriptManagerSource previous = g_source;
  g_source = source;
  return previous;
}

bool CScriptFunction::GetGlobalFloat(const char* name, float& value) {
  value = 0.0f;
  return ReadGlobal("GetGlobalFloat", name, [&value](lua_State* L) {
    if (IsLua40Number(L, -1)) value = static_cast<float>(ToLua40Number(L, -1));
  });
}

bool CScriptFunction::GetGlobalString(const char* name, std::string& value) {
  value.clear();
  return ReadGlobal("GetGlobalString", name, [&value](lua_State* L) {
    const int type = lua_type(L, -1);
    const bool isTrue = type == LUA_TBOOLEAN && lua_toboolean(L, -1);  // 4.0's 1; false was nil
    if (type != LUA_TSTRING && type != LUA_TNUMBER && !isTrue) return;
    // The text is read from the new top of the stack and copied with its length, so embedded zeros
    // survive and nothing points into Lua once ReadGlobal puts the stack back.
    lua40::PushToString(L, -1);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    value.assign(text, length);
  });
}

bool CScriptFunction::GetGlobalBool(const char* name, bool& value) {
  value = false;
  return ReadGlobal("GetGlobalBool", name, [&value](lua_State* L) {
    // The comparison is exact: 1 gives true, while 2 or 0 gives false.
    value = IsLua40Number(L, -1) && ToLua40Number(L, -1) == 1.0;
  });
}

bool CScriptFunction::SetGlobalFloat(const char* name, float value) {
  return WriteGlobal("SetGlobalFloat", name, [value](lua_State* L) { lua_pushnumber(L, value); });
}

bool CScriptFunction::SetGlobalString(const char* name, const char* value) {
  // lua_pushstring turns null into nil, which would delete the global instead of setting it.
  if (value == nullptr) {
    LogMessage("\nErreur ( CScriptFunction \\ SetGlobalString ) : texte invalide !\n");
    return false;
  }
  return WriteGlobal("SetGlobalString", name, [value](lua_State* L) { lua_pushstring(L, value); });
}

bool CScriptFunction::SetGlobalBool(const char* name, bool value) {
  return WriteGlobal("SetGlobalBool", name,
                     [value](lua_State* L) { lua_pushnumber(L, value ? 1 : 0); });
}

int CScriptFunction::AddInventoryItem(const char* name) {
  if (g_world && g_world->addInventoryItem && g_world->addInventoryItem(name) == 0) return 0;
  LogMessage("\nErreur ( CScriptFunction \\ AddInventoryItem ) : ajout de %s impossible !\n",
             name != nullptr ? name : "(null)");
  return -1;
}

}  // namespace Vorngen
