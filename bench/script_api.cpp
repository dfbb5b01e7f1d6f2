// Bound script functions called from Lua: GetCurSceneName and IsSmoothChangingView on a core
// whose current level shows a scene, beside a bare C function called the same way.
// bench-libs: scriptapi
#include <benchmark/benchmark.h>

#include <string>

extern "C" {
#include <lua.h>
}

#include "IdleCore.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptApi.h"
#include "world/Scene.h"

namespace {

using namespace Vorngen;

class CGlobalScript : public IScriptSource {
 public:
  // Every path yields the same one-line script, which only creates an empty Global table.
  bool ReadFile(const char*, std::string& bytes) override {
    bytes = "Global = {}\n";
    return true;
  }
  bool ReadDiskFile(const char*, std::string&) override { return false; }
  std::string RootPath() override { return std::string(); }
};

class CBenchScene : public CScene {
 public:
  CBenchScene() { m_typeName = "scene"; }
};

class CSceneLevel : public CLevel {
 public:
  CSceneLevel() : CLevel("bench", "bench.lvl") {}
  CDecor* GetCurDecorPtr() override { return &m_decor; }

 private:
  struct Decor : CDecor {
    Decor() { Init(nullptr, "decor"); }
    // The scene is a member of the decor, so the returned pointer stays valid as long as the level
    // that holds both.
    CScene* PeekCurScene() override { return &scene; }
    CBenchScene scene;
  } m_decor;
};

class CApiCore : public CCore {
 public:
  explicit CApiCore(const std::string& folder) : CCore(folder) {
    // The source has to be in place before Create, which is given a script path.
    m_scriptManager->SetSource(&m_scripts);
    m_scriptManager->Create("Scp\\Global.scp");
    m_levels["bench"] = new CSceneLevel();
    // m_curLevel is an iterator into m_levels, so the level is inserted before it is looked up.
    m_curLevel = m_levels.find("bench");
    m_curLevelValid = true;
  }
  // Destroy runs in this destructor's body, while m_scripts still exists; the script manager was
  // given a pointer to it.
  ~CApiCore() override { CCore::Destroy(); }

 private:
  CGlobalScript m_scripts;
};

// Returning 1 tells Lua that the pushed number is the single result.
int Bare(lua_State* L) {
  lua_pushnumber(L, 0);
  return 1;
}

// Calls the global function once an iteration, without arguments, and drops its result.
void CallGlobal(benchmark::State& state, const char* name) {
  InstallScriptApi();
  benchcore::BenchFolder folder("vorngen_bench_script_api");
  auto* core = new CApiCore(folder.Path());
  CCore::SetInstance(core);
  lua_State* L = core->GetScriptManager().GetLuaState();
  // Bare goes into the same Lua state as the script functions, so each benchmark pays the same
  // global lookup, call and pop, and the difference lies in the function called.
  lua_register(L, "Bare", Bare);
  for (auto _ : state) {
    lua_getglobal(L, name);
    lua_call(L, 0, 1);
    benchmark::DoNotOptimize(lua_type(L, -1));
    lua_pop(L, 1);
  }
  // The instance is cleared while folder still exists, because the local is destroyed only when
  // the function returns.
  CCore::SetInstance(nullptr);
}

void BM_BareCFunction(benchmark::State& state) { CallGlobal(state, "Bare"); }
BENCHMARK(BM_BareCFunction);

void BM_GetCurSceneName(benchmark::State& state) { CallGlobal(state, "GetCurSceneName"); }
BENCHMARK(BM_GetCurSceneName);

void BM_IsSmoothChangingView(benchmark::State& state) { CallGlobal(state, "IsSmoothChangingView"); }
BENCHMARK(BM_IsSmoothChangingView);

}  // namespace
