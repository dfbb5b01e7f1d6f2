// A headless test core whose script state has the script API installed, with Lua calls run in it
// and their results shown as text, and the engine calls the core's seams receive recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

#include <memory>

#include "authoring/LooseGameFiles.h"
#include "authoring/SpriteWriter.h"
#include "core/CoreFakes.h"
#include "scriptapi/ScriptApi.h"
#include "support/LogCapture.h"
#include "world/SprLib.h"

namespace scriptapitest {

using namespace Vorngen;

// Installs the wrappers before the core creates its script state.
struct InstalledApi {
  InstalledApi() { EXPECT_TRUE(InstallScriptApi()); }
};

class ApiCore : public coretest::TestCore {
 public:
  using TestCore::TestCore;
  const char* OnCommand(const char* name, const char* args) override {
    journal.push_back(std::string("command ") + name + " " + args);
    return commandResult;
  }
  CScriptedObject* CreateModule(const char* name) override {
    journal.push_back(std::string("create module ") + name);
    return nullptr;
  }
  void CloseModule() override { journal.push_back("close module"); }
  void CloseActiveModule() override { journal.push_back("close active module"); }
  void RequestRecreateWindow() override {
    journal.push_back("recreate window");
    CCore::RequestRecreateWindow();
  }
  void ExitGame() override { journal.push_back("exit game"); }
  void OnReInitGame() override { journal.push_back("reinit game"); }
  void SetActiveModule(CScriptedObject* module) { m_activeModule = module; }
  // The core's own sound manager (borrowed), registered as the core registers its own.
  void SetSoundManager(CSoundManagerEx* manager) {
    if (m_soundManager) UnRegisterSoundManager(m_soundManager);
    m_soundManager = manager;
    if (manager) RegisterSoundManager(manager);
  }

  const char* commandResult = nullptr;
};

class ScriptApiTest : public ::testing::Test {
 protected:
  ScriptApiTest() : core(new ApiCore(dir.Path().string())), instance(core) {}
  ~ScriptApiTest() override {
    if (files) ReleaseSprLib();
  }

  // Serves a sprite file of that many solid 8x8 frames under the name (the sprite library is
  // started with the first).
  void AddSprite(const std::string& name, int frames) {
    if (!files) {
      files =
          std::make_unique<authoring::CLooseGameFiles>(core->GetFileManager(), dir.Path().string());
      InitializeSprLib();
    }
    authoring::SprFixture fixture;
    for (int i = 0; i < frames; ++i) {
      authoring::SprFrameFixture frame;
      frame.picture.width = frame.picture.height = 8;
      frame.picture.pixels.assign(64, 0xFF102030u + 0x00203040u * static_cast<uint32_t>(i));
      fixture.frames.push_back(frame);
    }
    ASSERT_TRUE(files->Add(name, authoring::BuildSpr(fixture)));
  }

  // Runs the chunk ("return ..." for results) and gives its results as text: numbers as %.10g,
  // strings quoted, nil, userdata as "object"; a raised error as "error: " and its message.
  std::vector<std::string> Run(const std::string& code) {
    lua_State* L = core->GetScriptManager().GetLuaState();
    const int top = lua_gettop(L);
    std::vector<std::string> out;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 ||
        lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
      const char* message = lua_tostring(L, -1);
      out.push_back(std::string("error: ") + (message ? message : "?"));
    } else {
      for (int i = top + 1; i <= lua_gettop(L); ++i) out.push_back(Show(L, i));
    }
    lua_settop(L, top);
    return out;
  }
  // The single result of an expression.
  std::string Eval(const std::string& expression) {
    std::vector<std::string> results = Run("return " + expression);
    if (results.size() != 1) return "(" + std::to_string(results.size()) + " results)";
    return results[0];
  }
  bool Logged(const std::string& entry) const {
    for (const std::string& e : core->journal)
      if (e == entry) return true;
    return false;
  }

  static std::string Show(lua_State* L, int i) {
    switch (lua_type(L, i)) {
      case LUA_TNUMBER: {
        char text[32];
        std::snprintf(text, sizeof text, "%.10g", lua_tonumber(L, i));
        return text;
      }
      case LUA_TSTRING:
        return "'" + std::string(lua_tostring(L, i)) + "'";
      case LUA_TNIL:
        return "nil";
      case LUA_TUSERDATA:
        return "object";
      case LUA_TBOOLEAN:
        return lua_toboolean(L, i) ? "true" : "false";
      default:
        return lua_typename(L, lua_type(L, i));
    }
  }

  InstalledApi installed;
  testsupport::TempDir dir;
  ApiCore* core;
  coretest::CoreInstance instance;
  testsupport::LogCapture log;
  std::unique_ptr<authoring::CLooseGameFiles> files;
};

}  // namespace scriptapitest
