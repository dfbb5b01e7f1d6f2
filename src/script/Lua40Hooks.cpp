// The one hook of a 5.1 state, shared by the quit interrupt, the script's call and line hooks and
// the host's hook (the debugger).
//
// 5.1 keeps a single hook function and mask per state. The dialect installs Lua40Hook with the
// union of what each user asks for and hands every event to those that asked for it. The quit
// interrupt adds the count mask from signal context (only lua_sethook may run there), so whoever
// installs the mask here adds the count mask back when a request came meanwhile.
#include <new>

#include "script/Lua40Internal.h"

namespace Vorngen {
namespace lua40 {
namespace {

const char kSlotKey = 0;  // registry: the state's HookSlot

struct HookSlot {
  lua_Hook host = nullptr;
  int hostMask = 0;
  int scriptMask = 0;
};

HookSlot* Slot(lua_State* L) {
  PushRegistry(L, &kSlotKey);
  auto* slot = static_cast<HookSlot*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (slot) return slot;
  lua_pushlightuserdata(L, const_cast<char*>(&kSlotKey));
  slot = new (lua_newuserdata(L, sizeof(HookSlot))) HookSlot;
  lua_rawset(L, LUA_REGISTRYINDEX);
  return slot;
}

int EventMask(int event) {
  switch (event) {
    case LUA_HOOKCALL:
      return LUA_MASKCALL;
    case LUA_HOOKRET:
    case LUA_HOOKTAILRET:
      return LUA_MASKRET;
    case LUA_HOOKLINE:
      return LUA_MASKLINE;
    default:
      return LUA_MASKCOUNT;
  }
}

}  // namespace

void UpdateHook(lua_State* L) {
  HookSlot* slot = Slot(L);
  int mask = (slot->host ? slot->hostMask : 0) | slot->scriptMask;
  bool stop = InterruptRequested(L);
  if (stop) mask |= LUA_MASKCOUNT;
  lua_sethook(L, mask ? Lua40Hook : nullptr, mask, stop ? 1 : 0);
  if (!stop && InterruptRequested(L) && !(lua_gethookmask(L) & LUA_MASKCOUNT))
    lua_sethook(L, Lua40Hook, lua_gethookmask(L) | LUA_MASKCOUNT, 1);
}

void SetScriptHookMask(lua_State* L, int mask) {
  HookSlot* slot = Slot(L);
  if (slot->scriptMask == mask) return;
  slot->scriptMask = mask;
  UpdateHook(L);
}

void OpenHooks(lua_State* L) { Slot(L); }

void Lua40Hook(lua_State* L, lua_Debug* ar) {
  if (lua_gethookmask(L) & LUA_MASKCOUNT) {
    // While the state is to be stopped, the next instruction raises and nothing else runs.
    if (StopForQuit(L, ar->event)) return;
    UpdateHook(L);
    if (ar->event == LUA_HOOKCOUNT) return;
  }
  HookSlot* slot = Slot(L);
  int bit = EventMask(ar->event);
  if (slot->host && (slot->hostMask & bit)) slot->host(L, ar);
  if (slot->scriptMask & bit) ScriptHookEvent(L, ar);
}

}  // namespace lua40

void SetLua40HostHook(lua_State* L, lua_Hook hook, int mask) {
  lua40::HookSlot* slot = lua40::Slot(L);
  slot->host = hook;
  slot->hostMask = hook ? mask & (LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE) : 0;
  lua40::UpdateHook(L);
}

}  // namespace Vorngen
