// The 4.0 debug library: call and line hooks as 4.0 reports them, getinfo's fields, locals, and
// the one 5.1 hook shared with the quit interrupt and the debugger.
#include <gtest/gtest.h>

#include <string>

#include "Lua40TestState.h"
#include "platform/Quit.h"
#include "support/TempDir.h"

namespace {

using scripttest::Lua40State;

// Each event appends "event:name" (or the kind of function when it has no name).
const char kTrace[] =
    "out = ''\n"
    "function trace(e) local i = getinfo(2, 'nS') out = out .. e .. ':' .. (i.name or i.what) .. "
    "' ' end\n";

TEST(Lua40Debug, CallHookReportsWhat4_0Reports) {
  const struct {
    const char* code;
    const char* out;
  } cases[] = {
      // The calls running when the hook is set (setcallhook too) report no return; the calls
      // begun under a hook report theirs, also to the hook set at their return, none when unset.
      {"function g() end\n"
       "function f() setcallhook(trace) g() return 1 end\n"
       "f() g()\n"
       "function r() setcallhook(nil) g() setcallhook(trace) return 1 end\n"
       "r() setcallhook(nil)",
       "call:g return:g call:g return:g call:r call:setcallhook return:r call:setcallhook "},
      // No tail calls in 4.0; no calls for traversals, "%" copies and operator dispatch.
      {"function inner(a) return a end\n"
       "function tail(a) return inner(a) end\n"
       "local n = 1\n"
       "t = newtag() settagmethod(t, 'add', function(a, b) return 1 end) o = settag({}, t)\n"
       "setcallhook(trace)\n"
       "tail(1)\n"
       "for k, v in {1} do end\n"
       "f = function() return %n end\n"
       "y = o + 1\n"
       "z = gsub('a', 'a', function(s) return s end)\n"
       "setcallhook(nil)",
       "call:tail call:inner return:inner return:tail call:Lua return:Lua call:gsub call:Lua "
       "return:Lua return:gsub call:setcallhook "},
      // A call left by an error reports no return; the error method is called as in 4.0. A
      // function called from C (here by call) has no name.
      {"function bad() error('x') end\n"
       "function g() end\n"
       "setcallhook(trace)\n"
       "call(bad, {}, 'x')\n"
       "g() t = {} function t:m() end t:m() true = g true()\n"
       "setcallhook(nil)",
       "call:call call:Lua call:error call:C return:C return:call call:g return:g call:m "
       "return:m call:true return:true call:setcallhook "},
  };
  for (const auto& c : cases) {
    Lua40State lua;
    ASSERT_EQ(lua.Run(std::string(kTrace) + c.code), 0) << c.code;
    EXPECT_EQ(lua.Global("out"), c.out) << c.code;
  }
}

TEST(Lua40Debug, GetinfoAtCallAndReturnEventsGivesLineMinusOne) {
  Lua40State lua;
  ASSERT_EQ(lua.Run("out = ''\n"
                    "function hook(e)\n"
                    "  local i = getinfo(2)\n"
                    "  out = out .. e .. ' ' .. i.currentline .. ' ' .. i.source .. ' ' ..\n"
                    "    i.short_src .. ' ' .. i.linedefined .. ' ' .. i.what .. ' ' .. i.nups ..\n"
                    "    ' ' .. tostring(i.name) .. ' ' .. i.namewhat .. ' ' ..\n"
                    "    tostring(i.func == f) .. ' ' .. getinfo(3, 'l').currentline .. '|'\n"
                    "end\n"
                    "local k = 1\n"
                    "function f() return %k end\n"
                    "setcallhook(hook)\n"
                    "f()\n"
                    "setcallhook(nil)\n"),
            0);
  EXPECT_EQ(lua.Global("out"),
            "call -1 =test test 10 Lua 1 f global 1 12|"
            "return -1 =test test 10 Lua 1 f global 1 12|"
            "call -1 =C C -1 C 0 setcallhook global nil 13|");
}

TEST(Lua40Debug, GetinfoGivesLua40Fields) {
  testsupport::TempDir dir;
  std::string longName(60, 'n');
  auto shortPath = dir.Write("s.lua", "i = getinfo(1, 'S')");
  auto longPath = dir.Write(longName + ".lua", "i = getinfo(1, 'S')");
  scripttest::ExpectGlobalX({
      {"i = getinfo(1) x = i.source .. '|' .. i.short_src .. '|' .. i.what .. '|' .. "
       "i.linedefined .. '|' .. tostring(i.lastlinedefined) .. tostring(i.activelines)",
       "=test|test|main|0|nilnil"},
      {"i = getinfo(print) x = i.source .. i.short_src .. i.what .. i.currentline .. i.linedefined",
       "=CCC-1-1"},
      {"function f() end i = getinfo(f) x = i.what .. i.linedefined .. i.currentline .. "
       "tostring(i.name) .. i.namewhat .. '|'",
       "Lua1-1nil|"},
      {"local a, b = 1, 2 f = function() return %a + %b end x = getinfo(f, 'u').nups", "2"},
      {"t = {} function t:m() return getinfo(1, 'n') end i = t:m() x = i.name .. i.namewhat",
       "mfield"},
      {"dostring('i = getinfo(1, \"S\")') x = i.source .. '|' .. i.short_src",
       "i = getinfo(1, \"S\")|string \"i = getinfo(1, \"S\")\""},
      {"dostring('i = getinfo(1, \"S\")\\n') x = i.short_src",
       "string \"i = getinfo(1, \"S\")...\""},
      {"dostring('i = getinfo(1, \"S\") -- ' .. strrep('x', 40)) x = i.short_src",
       "string \"i = getinfo(1, \"S\") -- xxxxxxxxxxxxxxxxxxxx...\""},
      {"dofile('" + shortPath.string() + "') x = i.short_src", "file `" + shortPath.string() + "'"},
      {"dofile('" + longPath.string() + "') x = i.short_src",
       "file `..." + longPath.string().substr(longPath.string().size() - 47) + "'"},
      {"x = tostring(getinfo(50))", "nil"},
      // levels as 4.0 counts them: a tag method and gsub call the function themselves
      {"t = newtag() settagmethod(t, 'add', function() return getinfo(2, 'n').name end) "
       "function adder() return settag({}, t) + 1 end x = adder()",
       "adder"},
      {"function f() return gsub('a', 'a', function() g = getinfo(2, 'n').name end) end "
       "f() x = g",
       "gsub"},
      {"x = call(getinfo, {1, 'L'}, 'x') or 'refused'", "refused"},
  });
}

// The rewrite's own local (the "^" mode) is not one of 4.0's locals.
TEST(Lua40Debug, LocalsAreThoseOfTheSource) {
  scripttest::ExpectGlobalX({
      {"function f(a) local b = a^2 local n1, v1 = getlocal(1, 1) local n2, v2 = getlocal(1, 2) "
       "return n1 .. v1 .. n2 .. v2 .. tostring(getlocal(1, 7)) end x = f(3)",
       "a3b9nil"},
      {"local q = 2^2 n, v = getlocal(1, 1) x = n .. v", "q4"},
      {"function f() local b = 2^2 return setlocal(1, 1, 7) .. b end x = f()", "b7"},
  });
}

TEST(Lua40Debug, LineHookSkipsTheRewritesWrappers) {
  Lua40State lua;
  ASSERT_EQ(lua.Run("lines = '' setlinehook(function(l) lines = lines .. l .. ' ' end)\n"
                    "local v = 1\n"
                    "f = function() return %v end\n"
                    "setlinehook(nil)"),
            0);
  EXPECT_EQ(lua.Global("lines"), "2 3 4 ");
}

int g_hostLines = 0;
void CountLines(lua_State*, lua_Debug*) { ++g_hostLines; }

// 5.1 has one hook per state: the quit interrupt, the script's hooks and the host's share it.
TEST(Lua40Debug, QuitInterruptScriptHooksAndHostHookShareTheHook) {
  ResetQuitForTest();
  Lua40State lua;
  Vorngen::SetLua40InterruptState(lua.L);
  lua_register(lua.L, "quit", &scripttest::RequestQuitFromScript);
  g_hostLines = 0;
  Vorngen::SetLua40HostHook(lua.L, &CountLines, LUA_MASKLINE);
  ASSERT_EQ(lua.Run("calls = 0\n"
                    "setcallhook(function(e) if e == 'call' then calls = calls + 1 end end)"),
            0);
  // A request while the script loops stops it, hooks or not.
  EXPECT_NE(lua.Run("quit()\nwhile 1 do end"), 0);
  // Resetting the host's hook (as the debugger does after each file) keeps the interrupt.
  Vorngen::SetLua40HostHook(lua.L, nullptr, 0);
  EXPECT_NE(lua.Run("n = 0 while n < 1000000 do n = n + 1 end"), 0);
  BeginShutdown();
  EXPECT_EQ(lua.Global("n"), "nil");
  // Afterwards every hook works again.
  Vorngen::SetLua40HostHook(lua.L, &CountLines, LUA_MASKLINE);
  int lines = g_hostLines;
  EXPECT_EQ(lua.Run("c = calls function f() end\nf()\nf()\nx = calls - c"), 0);
  EXPECT_EQ(lua.Global("x"), "2");
  EXPECT_GT(g_hostLines, lines);
  EXPECT_TRUE(lua.Errors().empty());
  Vorngen::SetLua40InterruptState(nullptr);
  ResetQuitForTest();
}

}  // namespace
