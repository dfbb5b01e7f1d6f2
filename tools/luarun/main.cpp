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

#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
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

int Run(int argc, char** argv) {
  tools::CToolArgs args("luarun", kUsage);
  if (!args.Parse(argc, argv, {{"--debug", tools::OptionSpec::kOptionalValue}}))
    return args.Status();
  const std::vector<std::string>& files = args.Operands();
  if (files.empty()) return args.Bad("no script file given");
  for (const std::string& file : files)
    if (!tools::CheckInputFile("luarun", file)) return 1;
  std::unique_ptr<Vorngen::CLuaDebugServer> debugger;
  if (args.Has("--debug")) {
    const std::string* path = args.Value("--debug");
    debugger = std::make_unique<Vorngen::CLuaDebugServer>(
        std::make_unique<Vorngen::CSocketDebugLink>(path ? path->c_str() : ""));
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
  for (size_t i = 0; i < files.size() && status == 0; ++i) {
    if (debugger) debugger->SetCurrentFile(files[i].c_str());
    status = Vorngen::DoLua40File(L, files[i].c_str());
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

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("luarun", argc, argv, Run); }
