// A test core of 640x480 in 32 bits over a window's back buffer, with game files served from a
// folder, the game's fonts, and a script "W" whose SpriteNotify and WidgetNotify handlers write
// their calls to the journal ("lua sprite NAME OVER CLIC").
#pragma once

#include <gtest/gtest.h>
#include <lua.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "authoring/LooseGameFiles.h"
#include "authoring/SpriteWriter.h"
#include "core/CoreFakes.h"
#include "display/DirectDrawWindow.h"
#include "display/DisplayFixture.h"
#include "display/InputState.h"
#include "text/FontManager.h"
#include "text/GameFonts.h"
#include "world/SprLib.h"

namespace uitest {

using namespace Vorngen;

class WidgetCore : public coretest::TestCore {
 public:
  explicit WidgetCore(const std::string& folder) : TestCore(folder) {
    SetGameSize(640, 480);
    *m_screenFormat = CPixelFormat(kFormatX8R8G8B8);
  }
};

class WidgetTest : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    OpenWindow(640, 480, kFormatX8R8G8B8, 0);
    ASSERT_NE(BackBufferSurface.GetSurface(), nullptr);
    core = new WidgetCore(dir.Path().string());
    CCore::SetInstance(core);
    files =
        std::make_unique<authoring::CLooseGameFiles>(core->GetFileManager(), dir.Path().string());
    ASSERT_TRUE(core->GetFontManager().Create(10, kGameFonts, 0));
    InitializeSprLib();
    lua_State* L = core->GetScriptManager().GetLuaState();
    lua_pushlightuserdata(L, core);
    lua_pushcclosure(L, &Note, 1);
    lua_setglobal(L, "NOTE");
  }
  void TearDown() override {
    InputState.mouseX = InputState.mouseY = 0;
    InputState.buttons = 0;
    ReleaseSprLib();
    files.reset();
    CCore::SetInstance(nullptr);
    DisplayTest::TearDown();
  }

  // The script "W", made once; its handle.
  ScriptHandle Script() {
    if (m_script != kNoScript) return m_script;
    core->scriptFiles.files["Scp\\W.scp"] =
        "W = {}\n"
        "function W.SpriteNotify(s, over, clic) NOTE('sprite ' .. s .. ' ' .. over .. clic) end\n"
        "function W.WidgetNotify(cell, event, data, value) NOTE('widget ' .. cell .. ' ' .. "
        "event) end\n";
    m_script = CScriptManager::NewScriptHandle();
    EXPECT_TRUE(core->GetScriptManager().CreateScript(nullptr, m_script, "Scp\\W.scp"));
    return m_script;
  }

  // One frame with the mouse at the pixel of the game screen, the left button held or not.
  void Frame(CItem& item, int x, int y, bool left) {
    InputState.mouseX = x;
    InputState.mouseY = y;
    InputState.buttons = left ? 1 : 0;
    core->LatchButtons();
    item.Update(time += 20);
    core->GetScriptManager().FlushActionNotifies();
  }

  // The journal entries that start with the prefix, and the journal emptied.
  std::vector<std::string> Take(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& entry : core->journal)
      if (entry.compare(0, prefix.size(), prefix) == 0) out.push_back(entry);
    core->journal.clear();
    return out;
  }

  // A sprite file of solid frames of those sizes, each its own colour, served under the name.
  void AddSprite(const std::string& name, const std::vector<std::pair<int, int>>& sizes) {
    authoring::SprFixture fixture;
    uint32_t color = 0xFF102030;
    for (const auto& [w, h] : sizes) {
      authoring::SprFrameFixture frame;
      frame.picture.width = w;
      frame.picture.height = h;
      frame.picture.pixels.assign(static_cast<size_t>(w) * h, color);
      fixture.frames.push_back(frame);
      color += 0x00203040;
    }
    ASSERT_TRUE(files->Add(name, authoring::BuildSpr(fixture)));
  }

  static uint32_t Pixel(int x, int y) {
    IDirectDrawSurface4* s = BackBufferSurface.GetSurface();
    return reinterpret_cast<const uint32_t*>(s->Memory() + y * s->Pitch())[x] & 0xFFFFFF;
  }
  static void ClearScreen() { Clear(BackBufferSurface, CColor(0u)); }
  // FNV-1a over the back buffer's pixels, row by row.
  static uint64_t ScreenHash() {
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        uint32_t p = Pixel(x, y);
        for (int k = 0; k < 3; ++k) {
          hash ^= (p >> (8 * k)) & 0xFF;
          hash *= 1099511628211ull;
        }
      }
    return hash;
  }

  testsupport::TempDir dir;
  WidgetCore* core = nullptr;
  std::unique_ptr<authoring::CLooseGameFiles> files;
  int32_t time = 0;

 private:
  static int Note(lua_State* L) {
    auto* owner = static_cast<WidgetCore*>(lua_touserdata(L, lua_upvalueindex(1)));
    const char* text = lua_tostring(L, 1);
    owner->journal.push_back(std::string("lua ") + (text ? text : "nil"));
    return 0;
  }
  ScriptHandle m_script = kNoScript;
};

}  // namespace uitest
