// luarun: runs script files in the Lua 4.0 dialect with the 4.0 standard library, without the
// engine. Prints what they print; exits with 1 when a file cannot be loaded or raises an error,
// and with the script's status when it calls exit.
// With --debug the files run under the debugger server, linked to a waiting scriptdbg (at its
// default socket, or at the path given as --debug=PATH).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "platform/Quit.h"
#include "script/Lua40.h"
#include "script/LuaDebugLink.h"
#include "script/LuaDebugRecords.h"
#include "script/LuaDebugServer.h"

namespace {

const char kUsage[] =
    "usage: luarun [--debug[=SOCKET]] FILE...\n"
    "runs Lua 4.0 script files in order, with the 4.0 standard library, outside the engine;\n"
    "exits with 1 when a file cannot be loaded or raises an error. --debug runs them under the\n"
    "debugger, linked to a waiting scriptdbg (at its default socket, or at SOCKET).\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  int first = 1;
  std::unique_ptr<Vorngen::CLuaDebugServer> debugger;
  if (argc > 1 && std::strncmp(argv[1], "--debug", 7) == 0) {
    const char* path = argv[1][7] == '=' ? argv[1] + 8 : "";
    debugger = std::make_unique<Vorngen::CLuaDebugServer>(
        std::make_unique<Vorngen::CSocketDebugLink>(path));
    first = 2;
  }
  if (argc <= first) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  lua_State* L = luaL_newstate();
  if (!L) {
    std::fprintf(stderr, "luarun: cannot create a Lua state\n");
    return 1;
  }
  Vorngen::OpenLua40Libraries(L);
  Vorngen::SetLua40InterruptState(L);  // exit stops the script even inside call
  if (debugger) debugger->Connect(L);
  int status = 0;
  for (int i = first; i < argc && status == 0; ++i) {
    if (debugger) debugger->SetCurrentFile(argv[i]);
    status = Vorngen::DoLua40File(L, argv[i]);
    if (debugger) debugger->ClearHooks();
  }
  if (debugger && debugger->IsConnected()) {
    debugger->SendAndWait(Vorngen::kDebugToClientBye, 0, nullptr);
    debugger->Disconnect();
  }
  Vorngen::SetLua40InterruptState(nullptr);
  lua_close(L);
  std::fflush(stdout);
  if (IsQuitRequested()) return RequestedQuitStatus();
  return status == 0 ? 0 : 1;
}
