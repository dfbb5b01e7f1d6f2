// Fuzz harness: the 4.0 source rewrite and the chunk loader on arbitrary script bytes.
// fuzz-libs: script
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "driver/FuzzSeeds.h"
#include "script/Lua40.h"
#include "script/Lua40Rewriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  std::string out = Vorngen::RewriteLua40Source(source);
  // Every line keeps its number, and the text grows by a bounded factor (no copies of copies).
  if (std::count(out.begin(), out.end(), '\n') != std::count(source.begin(), source.end(), '\n'))
    std::abort();
  if (out.size() > 32 * source.size() + 64) std::abort();
  lua_State* L = luaL_newstate();
  Vorngen::LoadLua40Buffer(L, source.data(), source.size(), "=fuzz");
  lua_close(L);
  return 0;
}

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const char* const sources[] = {
      "function f(a) local b = 1 return function(x) return %a + %b + x end end\n",
      "obj = {}\nfunction obj:m(y) return %g .. y end\nfor k, v in obj\ndo print(k) end\n",
      "s = [[a [[b]] c]] --[[ comment\nt = { true = 1, false = 2 } t.true = 3 x = 'q\\'\"'\n",
      "repeat local f = function() return %z end until f() while 1 do break end if x then end\n",
      "\x1bLua\x40\x01\x04\x04\x04",
      "y = -x^2^-3 * (a.b[c]:d(e)^f) .. 'q'^%g\nz = ((u^v)^w)^2 function p(k) return k^k end\n",
      "x = concat\n(a, b) t = {1, 2,; n = 2} local q\n(f)() s = f{}\n(1) u = {x = 1, 2}\n",
  };
  for (const char* s : sources) seeds.emplace_back(s, s + std::char_traits<char>::length(s));
}
