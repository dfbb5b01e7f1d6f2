// The script API on a test core with the game's fonts over a 640x480 memory display: Lua calls
// evaluated to their result's text, the core's global items by name, and objects made script
// globals.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApiFixture.h"
#include "display/DisplayFixture.h"
#include "script/ScriptArgs.h"
#include "text/FontManager.h"
#include "text/GameFonts.h"

namespace scriptapitest {

// The memory display with a 640x480 window, opened before the core.
struct OpenDisplay : displaytest::DisplayTest {
  OpenDisplay() {
    SetUp();
    OpenWindow(640, 480, kFormatX8R8G8B8, 0);
  }
  ~OpenDisplay() override { TearDown(); }
  void TestBody() override {}
};

class DisplayedApiTest : public ::testing::Test {
 protected:
  DisplayedApiTest() {
    api.core->SetGameSize(640, 480);
    api.core->SetScreenFormat(kFormatX8R8G8B8);
    EXPECT_TRUE(api.core->GetFontManager().Create(10, kGameFonts, 0));
  }
  struct Api : ScriptApiTest {
    void TestBody() override {}
    using ScriptApiTest::AddSprite;
    using ScriptApiTest::core;
    using ScriptApiTest::dir;
    using ScriptApiTest::Eval;
    using ScriptApiTest::files;
    using ScriptApiTest::log;
    using ScriptApiTest::Run;
  };
  std::string Eval(const std::string& e) { return api.Eval(e); }
  const std::vector<CItem*>& Globals() { return api.core->GetGlobalItems(); }
  CItem* Global(const char* name) { return api.core->FindItem(name); }
  // Makes the object the script global of that name.
  void Hold(const char* global, void* object, const char* type = "CItem") {
    lua_State* L = api.core->GetScriptManager().GetLuaState();
    PushScriptObject(L, object, type);
    lua_setglobal(L, global);
  }

  OpenDisplay display;
  Api api;
};

}  // namespace scriptapitest
