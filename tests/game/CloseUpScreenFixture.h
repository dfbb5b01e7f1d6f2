// The game started headless on the demo data root and left on the panorama "Lanterne", whose
// script logs each "EndPuzzle"; close-up screens are opened by name over it and driven through
// their cells and commands with the fake clock.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/Core.h"
#include "core/HeadlessEngineFixture.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "ui/LayoutCell.h"

namespace closeup {

class CloseUpScreenTest : public coretest::HeadlessEngineTest {
 protected:
  void TearDown() override {
    if (Vorngen::CCore::PeekInstance()) Vorngen::DestroyEngine();
    HeadlessEngineTest::TearDown();
  }
  // Starts the game and runs frames until the panorama scene is current, the menu put away.
  void StartInScene() {
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
    ASSERT_TRUE(Vorngen::CreateEngine(exe));
    game = Vorngen::CGameCore::Get();
    ASSERT_NE(game, nullptr);
    hud = Vorngen::CMainInterface::Get();
    ASSERT_NE(hud, nullptr);
    LeaveTheMainMenu(clock);
    RunPasses(clock, 30);
    ASSERT_STREQ(game->GetCurSceneName(), "Lanterne");
  }
  // Opens the screen by name and runs the frame that creates it; its interface, or null.
  template <class Screen>
  Screen* Open(const char* name) {
    if (!game->CreateModule(name)) return nullptr;
    Pass();
    return dynamic_cast<Screen*>(game->GetCurInterface());
  }
  void Pass(int passes = 1, uint32_t ms = 17) {
    for (int i = 0; i < passes; ++i) {
      clock.Advance(ms);
      RunTaskPass();
    }
  }
  std::string Puzzle() const {
    Vorngen::CScriptedObject* module = game->GetActiveModule();
    return module ? module->GetTypeName() : "";
  }
  void Do(const char* code) const { game->GetScriptManager().DoString(code); }
  // A left click and release on the cell, as the interface's mouse step sends them.
  static void Click(Vorngen::CInterface* screen, Vorngen::CLayoutCell* cell) {
    ASSERT_NE(cell, nullptr);
    screen->OnItemEvent(cell, Vorngen::kItemEventClic, 1);
    screen->OnItemEvent(cell, Vorngen::kItemEventRelease, 1);
  }
  Vorngen::CLayoutCell* HudCell(const char* name) const { return hud->GetHudCell(name); }
  static size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }

  testsupport::FakeClock clock;
  Vorngen::CGameCore* game = nullptr;
  Vorngen::CMainInterface* hud = nullptr;
};

}  // namespace closeup
