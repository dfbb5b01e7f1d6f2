// The game started headless on the core's data root, left for its world, with the files a screen
// needs added to the root: scripts, sprites of a number of frames, strings.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/SpriteWriter.h"
#include "core/Core.h"
#include "core/HeadlessEngineFixture.h"
#include "game/GameCore.h"
#include "support/FakeClock.h"

namespace screentest {

class PagedScreenTest : public coretest::HeadlessEngineTest {
 protected:
  void TearDown() override {
    if (Vorngen::CCore::PeekInstance()) Vorngen::DestroyEngine();
    HeadlessEngineTest::TearDown();
  }
  // A file added to the root before the engine reads its install list.
  void AddFile(const std::string& name, const std::string& bytes) { PutLooseFile(name, bytes); }
  // A script whose table has Initialize (running the code) and UnInitialize, plus more code.
  void AddScript(const std::string& file, const std::string& table,
                 const std::string& initialize = "", const std::string& more = "") {
    AddFile(file, table + " = {}\nfunction " + table + ".Initialize() " + initialize +
                      " end\nfunction " + table + ".UnInitialize() end\n" + more);
  }
  // An opaque sprite of that many frames, each 20 x 20.
  void AddSprite(const std::string& name, int frames) {
    authoring::SprFixture sprite;
    for (int f = 0; f < frames; ++f)
      sprite.frames.push_back(
          {{20, 20, std::vector<uint32_t>(400, 0xFF000000u | static_cast<uint32_t>(f * 20 + 1))}});
    AddFile(name, authoring::BuildSpr(sprite));
  }
  // The game started, its main menu left for the scene "Lanterne".
  void Start() {
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
    ASSERT_TRUE(Vorngen::CreateEngine(exe));
    game = Vorngen::CGameCore::Get();
    ASSERT_NE(game, nullptr);
    LeaveTheMainMenu(clock);
    Pass();
  }
  void Pass(int passes = 1) {
    for (int i = 0; i < passes; ++i) {
      clock.Advance(17);
      RunTaskPass();
    }
  }
  // Opens the screen by its name; its interface once it is current, else null.
  template <class Screen>
  Screen* Open(const char* name) {
    if (!game->CreateModule(name)) return nullptr;
    Pass();
    return dynamic_cast<Screen*>(game->GetCurInterface());
  }
  std::string Puzzle() const {
    Vorngen::CScriptedObject* module = game->GetActiveModule();
    return module ? module->GetTypeName() : "";
  }
  static std::string Answer(const char* result) { return result ? result : "(null)"; }

  testsupport::FakeClock clock;
  Vorngen::CGameCore* game = nullptr;
};

}  // namespace screentest
