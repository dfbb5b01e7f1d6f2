// luarun: runs script files in the Lua 4.0 dialect with the 4.0 standard library, without the
// engine. Prints what they print; exits with 1 when a file cannot be loaded or raises an error.
#include <cstdio>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "script/Lua40.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: luarun FILE...\n");
    return 2;
  }
  lua_State* L = luaL_newstate();
  if (!L) {
    std::fprintf(stderr, "luarun: cannot create a Lua state\n");
    return 1;
  }
  Vorngen::OpenLua40Libraries(L);
  int status = 0;
  for (int i = 1; i < argc && status == 0; ++i) status = Vorngen::DoLua40File(L, argv[i]);
  lua_close(L);
  std::fflush(stdout);
  return status == 0 ? 0 : 1;
}
