// Script dispatch: one Update handler call, and a flush of 100 queued action notifications,
// each beside a bare lua_pcall of the same handler body on plain Lua 5.1 (the field looked up
// from its table, called and its result read, as the manager does, without the manager's queue
// and checks).
// "^" in a loop under the 4.0 dialect (through its rewrite), beside plain Lua 5.1 running the
// same source.
// bench-libs: script
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "script/Lua40.h"
#include "script/ScriptManager.h"

namespace {

using Vorngen::CScriptManager;
using Vorngen::ScriptHandle;

// Both the manager and the bare Lua state run this same text, so the two sides do equal work. The
// event name sent by the benchmarks has to be exactly "Clic", or the addition is skipped. Values 0
// to 99 raise BENCH.events by 4950 for each batch of 100.
const char kHandlers[] = R"LUA(
      BENCH = { frames = 0, events = 0 }
      function BENCH.Update(ms)
        BENCH.frames = BENCH.frames + 1
        return ms > 0
      end
      function BENCH.ActionNotify(name, event, data, value)
        if event == "Clic" then BENCH.events = BENCH.events + value end
        return 1
      end
    )LUA";

class CSource : public Vorngen::IScriptSource {
 public:
  // The path is ignored, so whatever name is asked for gives the handlers above.
  bool ReadFile(const char*, std::string& bytes) override {
    bytes = kHandlers;
    return true;
  }
  bool ReadDiskFile(const char*, std::string&) override { return false; }
  std::string RootPath() override { return "\\"; }
};

struct Fixture {
  Fixture() {
    // The source is set before CreateScript, which is given a path and no script text.
    manager.SetSource(&source);
    manager.Create(nullptr);
    handle = CScriptManager::NewScriptHandle();
    manager.CreateScript(nullptr, handle, "scp\\bench.scp");
  }
  // The manager holds a pointer to the source. Members are destroyed in reverse order, so
  // declaring the source first keeps it alive until the manager is gone.
  CSource source;
  CScriptManager manager;
  ScriptHandle handle;
};

void BM_UpdateDispatch(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.manager.ScriptUpdate(f.handle, 16));
}
BENCHMARK(BM_UpdateDispatch);

void BM_FlushHundredNotifications(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    // Queueing lies inside the timed loop, so the result covers filling the queue as well as
    // flushing it.
    for (int i = 0; i < 100; ++i)
      f.manager.QueueActionNotify(f.handle, "button", "Clic", nullptr, i);
    f.manager.FlushActionNotifies();
  }
  // The factor must equal the bound of the inner loop for the rate to be per notification.
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FlushHundredNotifications);

// The handlers loaded on a plain Lua 5.1 state.
struct BareHandlers {
  BareHandlers() : L(luaL_newstate()) {
    luaL_openlibs(L);
    // Loading only compiles the text; the pcall then runs it and so defines BENCH. If either step
    // fails, loaded is false and BENCH may be missing.
    loaded = luaL_loadstring(L, kHandlers) == 0 && lua_pcall(L, 0, 0, 0) == 0;
  }
  ~BareHandlers() { lua_close(L); }
  BareHandlers(const BareHandlers&) = delete;
  BareHandlers& operator=(const BareHandlers&) = delete;
  // BENCH[name] pushed, or false.
  bool Push(const char* name) {
    lua_getglobal(L, "BENCH");
    lua_getfield(L, -1, name);
    // Removing the table leaves just the field on the stack. The field stays there even when it is
    // no function and the result is false.
    lua_remove(L, -2);
    return lua_isfunction(L, -1);
  }
  lua_State* L;
  bool loaded;
};

void BM_RefUpdateBarePcall(benchmark::State& state) {
  BareHandlers b;
  for (auto _ : state) {
    // loaded is tested first because lua_getfield on a nil BENCH would raise an error outside any
    // protected call.
    if (!b.loaded || !b.Push("Update")) {
      state.SkipWithError("no Update handler");
      return;
    }
    lua_pushnumber(b.L, 16);
    if (lua_pcall(b.L, 1, 1, 0) != 0) {
      state.SkipWithError(lua_tostring(b.L, -1));
      return;
    }
    benchmark::DoNotOptimize(lua_toboolean(b.L, -1));
    // The pcall has consumed the function and its argument, so popping the one result leaves the
    // stack level for the next iteration.
    lua_pop(b.L, 1);
  }
}
BENCHMARK(BM_RefUpdateBarePcall);

void BM_RefHundredNotificationsBarePcall(benchmark::State& state) {
  BareHandlers b;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      if (!b.loaded || !b.Push("ActionNotify")) {
        state.SkipWithError("no ActionNotify handler");
        return;
      }
      // The four pushes follow the handler's parameter order: name, event, data, value. The nil
      // stands where the queued version passes nullptr.
      lua_pushstring(b.L, "button");
      lua_pushstring(b.L, "Clic");
      lua_pushnil(b.L);
      lua_pushnumber(b.L, i);
      if (lua_pcall(b.L, 4, 1, 0) != 0) {
        state.SkipWithError(lua_tostring(b.L, -1));
        return;
      }
      benchmark::DoNotOptimize(lua_tonumber(b.L, -1));
      lua_pop(b.L, 1);
    }
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RefHundredNotificationsBarePcall);

// This must match the 10000 written in both chunks below, since it only scales the item count and
// doesn't drive the loops.
constexpr int kPowSteps = 10000;
const char kPowLiteral[] = "local x, y = 1.5, 0\nfor i = 1, 10000 do y = x^2 end\nreturn y";
// The exponent sits in a local here, while the literal chunk has it as a constant. Both compute
// 1.5^2 = 2.25.
const char kPowVariable[] = "local x, e, y = 1.5, 2, 0\nfor i = 1, 10000 do y = x^e end\nreturn y";

// One loaded chunk, run once an iteration.
class CPowLoop {
 public:
  CPowLoop(const char* code, bool dialect) : m_L(luaL_newstate()) {
    if (dialect) {
      Vorngen::OpenLua40Libraries(m_L);
      m_loaded = Vorngen::LoadLua40Buffer(m_L, code, std::strlen(code), "=bench") == 0;
    } else {
      luaL_openlibs(m_L);
      m_loaded = luaL_loadbuffer(m_L, code, std::strlen(code), "=bench") == 0;
    }
    // luaL_ref pops the top of the stack, which is the compiled chunk or, after a failed load, the
    // error message. Run therefore checks m_loaded before it uses the reference.
    m_chunk = luaL_ref(m_L, LUA_REGISTRYINDEX);
  }
  ~CPowLoop() { lua_close(m_L); }
  CPowLoop(const CPowLoop&) = delete;
  CPowLoop& operator=(const CPowLoop&) = delete;

  void Run(benchmark::State& state) {
    if (!m_loaded) {
      state.SkipWithError("the chunk does not load");
      return;
    }
    for (auto _ : state) {
      // lua_call consumes the function, so the chunk is fetched from the registry again for each
      // run.
      lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_chunk);
      lua_call(m_L, 0, 1);
      benchmark::DoNotOptimize(lua_tonumber(m_L, -1));
      lua_pop(m_L, 1);
    }
    state.SetItemsProcessed(state.iterations() * kPowSteps);
  }

 private:
  lua_State* m_L;
  bool m_loaded = false;
  int m_chunk = LUA_NOREF;
};

void BM_PowLiteralLua51(benchmark::State& state) { CPowLoop(kPowLiteral, false).Run(state); }
void BM_PowLiteralDialect(benchmark::State& state) { CPowLoop(kPowLiteral, true).Run(state); }
void BM_PowVariableLua51(benchmark::State& state) { CPowLoop(kPowVariable, false).Run(state); }
void BM_PowVariableDialect(benchmark::State& state) { CPowLoop(kPowVariable, true).Run(state); }
BENCHMARK(BM_PowLiteralLua51);
BENCHMARK(BM_PowLiteralDialect);
BENCHMARK(BM_PowVariableLua51);
BENCHMARK(BM_PowVariableDialect);

}  // namespace
