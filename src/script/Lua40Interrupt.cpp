// A quit request stops the script that keeps running: an error raised at every event of the
// shared hook (Lua40Hooks.cpp), whose count mask the request adds.
#include <atomic>

#include "platform/DebugLog.h"
#include "platform/Quit.h"
#include "script/Lua40.h"
#include "script/Lua40Internal.h"

namespace Vorngen {
namespace {

const char kQuitError = 0;  // its address is the error value: not a text, so nothing reports it

std::atomic<lua_State*> g_state{nullptr};
bool g_told = false;  // the interruption was logged since the request

// Runs in signal context when a signal asked for the quit: lua_sethook only stores the hook, and
// the other users' mask is kept.
void ArmInterrupt() {
  if (lua_State* L = g_state.load())
    lua_sethook(L, lua40::Lua40Hook, lua_gethookmask(L) | LUA_MASKCOUNT, 1);
}

}  // namespace

void SetLua40InterruptState(lua_State* L) {
  g_state = L;
  SetQuitListener(L ? &ArmInterrupt : nullptr);
  if (L && ShouldInterruptScripts()) ArmInterrupt();
}

lua_State* GetLua40InterruptState() { return g_state.load(); }

namespace lua40 {

bool InterruptRequested(lua_State* L) { return L == g_state.load() && ShouldInterruptScripts(); }

bool StopForQuit(lua_State* L, int event) {
  if (!InterruptRequested(L)) {  // the shutdown has begun: scripts run normally again
    g_told = false;
    return false;
  }
  if (event != LUA_HOOKCOUNT) return true;
  if (!g_told) {
    g_told = true;
    luaL_where(L, 0);
    LogMessage("Info( Lua40 \\ Interrupt ) : arrêt demandé, script interrompu %s\n",
               lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  RaiseQuit(L);
  return true;
}

int RaiseQuit(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kQuitError));
  return lua_error(L);
}

}  // namespace lua40
}  // namespace Vorngen
