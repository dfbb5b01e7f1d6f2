// A headless test core with the script API installed, a loaded level "L" (file "l.lvl") whose
// decor "D" shows a scene "S" with a script of its own, sprites and items the tests place in it,
// and Lua calls evaluated to their result's text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "core/CoreFakes.h"
#include "scriptapi/ScriptApi.h"
#include "support/LogCapture.h"
#include "world/Scene.h"
#include "world/SpwItem.h"

namespace scriptapitest {

using namespace Vorngen;

// A sprite with animations of its own, recording its plays, hit where it is told.
class TestSprite : public CSpwItem {
 public:
  TestSprite(const std::string& name, AnimationMap animations, const std::string& current = "")
      : m_own(std::move(animations)) {
    m_name = name;
    m_animations = &m_own;
    if (!current.empty()) SelectAnim(current);
  }
  bool PlayAnim(const char* animation, int32_t start, bool restart) override {
    plays.push_back(std::string(animation) + " " + std::to_string(start) +
                    (restart ? " restart" : ""));
    return true;
  }
  bool PlayAnimNoTimeReset(const char* animation, int32_t start, bool) override {
    plays.push_back(std::string(animation) + " " + std::to_string(start) + " kept");
    return true;
  }
  void SetAnimPhase(const char* animation, int32_t phase) override {
    plays.push_back(std::string("phase ") + animation + " " + std::to_string(phase));
  }
  bool HitTestSprite(int x, int y) override { return x == hitX && y == hitY; }
  SpwAnimation& Animation(const std::string& name) { return m_own[name]; }

  std::vector<std::string> plays;
  int hitX = -1, hitY = -1;

 private:
  AnimationMap m_own;
};

// A scene whose camera, sprites and items the test sets.
class TestScene : public CScene {
 public:
  TestScene() { m_typeName = "S"; }
  ~TestScene() override {
    m_soundManager = nullptr;
    m_sprites.clear();
    m_items.clear();
    m_background = nullptr;
  }
  void AddSprite(CSpwItem* sprite) {
    sprite->SetScene(this);
    m_sprites.push_back(sprite);
  }
  void AddPlainItem(CItem* item) { m_items.push_back(item); }
  void GetCameraOrientation(CQuaternion& q) override {
    if (hasCamera) q = orientation;
  }
  void GetCameraPosition(C3DVector& p) override {
    if (hasCamera) p = position;
  }
  float GetFov() override { return hasCamera ? fov : 0.0f; }
  bool IsViewReached() override { return !smoothChanging; }
  void SetRunning(bool active, CSoundManagerEx* sounds) {
    m_active = active;
    m_soundManager = sounds;
  }

  bool hasCamera = false;
  CQuaternion orientation{0.5f, 0.5f, 0.5f, 0.5f};
  C3DVector position{1.0f, 2.0f, 3.0f};
  float fov = 1.25f;
  bool smoothChanging = false;
};

// Installs the wrappers before the test core opens the script package.
struct InstalledScriptApi {
  InstalledScriptApi() { EXPECT_TRUE(InstallScriptApi()); }
};

class WorldApiTest : public InstalledScriptApi, public coretest::CoreTest {
 protected:
  WorldApiTest() {
    core->scriptFiles.files["Scp\\Scene.scp"] = "SCENE = {}\nfunction SCENE.Initialize() end\n";
    level = new coretest::FakeLevel(core->journal, "L", "l.lvl");
    core->AddLevel(level);
  }
  ~WorldApiTest() override {
    core->SetInterfaces(nullptr, nullptr);
    level->decor.scene = nullptr;
  }

  // Makes "L" current with the test scene in its decor, the scene's script initialised.
  void EnterScene() {
    ASSERT_TRUE(core->SetCurLevelByName("L"));
    level->GiveDecor();
    level->decor.scene = &scene;
    ASSERT_TRUE(scene.CScriptedObject::Init("S", "Scp\\Scene.scp", 100.0f));
    ASSERT_TRUE(core->GetScriptManager().InitializeScript(scene.GetScriptHandle()));
  }

  lua_State* L() { return core->GetScriptManager().GetLuaState(); }

  // The text of a Lua expression's value ("nil" for nil); "error" when the code raised.
  std::string Eval(const std::string& expression) {
    Run("result = \"error\"\nresult = " + expression);
    lua_getglobal(L(), "result");
    std::string text = lua_isnil(L(), -1) ? "nil" : lua_tostring(L(), -1);
    lua_pop(L(), 1);
    return text;
  }
  void Run(const std::string& code) { core->GetScriptManager().DoString(code.c_str()); }
  // A number global, 0 when not a number.
  float Global(const char* name) {
    lua_getglobal(L(), name);
    float value = lua_isnumber(L(), -1) ? static_cast<float>(lua_tonumber(L(), -1)) : 0.0f;
    lua_pop(L(), 1);
    return value;
  }
  std::string GlobalText(const char* name) {
    lua_getglobal(L(), name);
    std::string text = lua_isnil(L(), -1) ? "nil" : lua_tostring(L(), -1);
    lua_pop(L(), 1);
    return text;
  }

  testsupport::LogCapture log;
  coretest::FakeLevel* level;
  TestScene scene;
};

// A current interface that answers commands and drags what it is told.
class DragInterface : public coretest::InventoryInterface {
 public:
  using InventoryInterface::InventoryInterface;
  CItem* GetDragged() override { return dragged; }
  void SetDragged(CItem* item) override {
    dragged = item;
    drags.push_back(item ? item->GetName() : "(null)");
  }
  void UndoDrag() override {
    drags.push_back("undo");
    dragged = nullptr;
  }
  const char* OnCommand(const char* command, const char* arguments) override {
    commands.push_back(std::string(command) + " " + (arguments ? arguments : "(null)"));
    return "done";
  }
  CItem* dragged = nullptr;
  std::vector<std::string> commands;
  std::vector<std::string> drags;  // SetDragged names and "undo", in order
};

}  // namespace scriptapitest
