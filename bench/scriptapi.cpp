// Script functions called from Lua through their wrappers: tonumber, GetString and PlaySnd on an
// idle core, beside a bare C function that returns its argument. Each iteration is a loop of 100
// calls in one chunk.
// bench-libs: scriptapi authoring
#include <benchmark/benchmark.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "IdleCore.h"
#include "authoring/StringFileWriter.h"
#include "core/files/StringManager.h"
#include "scriptapi/ScriptApi.h"
#include "sound/SoundManagerEx.h"

namespace {

using namespace Vorngen;

// A sound manager whose sounds play at once: the measure is the script function's own cost.
class SilentSounds : public CSoundManagerEx {
 public:
  bool PlaySound(const char*, int, int) override { return true; }
};

class ApiCore : public CCore {
 public:
  explicit ApiCore(const std::string& folder) : CCore(folder) { m_soundManager = &sounds; }
  ~ApiCore() override { m_soundManager = nullptr; }
  SilentSounds sounds;
};

int Bare(lua_State* L) {
  lua_pushvalue(L, 1);
  return 1;
}

struct Fixture {
  Fixture() : core(new ApiCore(folder.Path())) {
    InstallScriptApi();
    CCore::SetInstance(core);
    authoring::CStringFileWriter writer;
    writer.Add(5, "Le Heron cendre");
    std::string bytes = writer.Build();
    core->GetStringManager().LoadFromMemory(bytes.data(), bytes.size());
    core->GetScriptManager().Create(nullptr);
    L = core->GetScriptManager().GetLuaState();
    lua_pushcfunction(L, Bare);
    lua_setglobal(L, "Bare");
  }
  ~Fixture() { CCore::SetInstance(nullptr); }

  void Run(benchmark::State& state, const std::string& call) {
    const std::string code = "for i = 1, 100 do local r = " + call + " end";
    luaL_loadbuffer(L, code.data(), code.size(), "=bench");
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
      if (lua_pcall(L, 0, 0, 0) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        break;
      }
    }
    state.SetItemsProcessed(state.iterations() * 100);
  }

  benchcore::BenchFolder folder{"vorngen_bench_scriptapi"};
  ApiCore* core;
  lua_State* L = nullptr;
};

void BM_BareCFunction(benchmark::State& state) { Fixture().Run(state, "Bare('3.9')"); }
BENCHMARK(BM_BareCFunction);

void BM_ToNumber(benchmark::State& state) { Fixture().Run(state, "tonumber('3.9')"); }
BENCHMARK(BM_ToNumber);

void BM_GetString(benchmark::State& state) { Fixture().Run(state, "GetString(5)"); }
BENCHMARK(BM_GetString);

void BM_PlaySnd(benchmark::State& state) { Fixture().Run(state, "PlaySnd('door', 1)"); }
BENCHMARK(BM_PlaySnd);

}  // namespace
