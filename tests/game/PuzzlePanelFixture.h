// The game started headless on the demo data root and left for the lamp room, with one puzzle
// screen opened by its name: passes of the fake clock, the cells by name, the commands the
// screen sends to the HUD and the lines the scripts log (the HUD's sound events, the scene's
// "EndPuzzle").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/Core.h"
#include "core/HeadlessEngineFixture.h"
#include "game/GameCore.h"
#include "game/screens/PuzzleParts.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "ui/LayoutCell.h"

namespace puzzletest {

class PuzzleScreenTest : public coretest::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    Vorngen::puzzle::SetHudCommandObserver(
        [this](const std::string& command, const std::string& arguments) {
          commands.emplace_back(command, arguments);
        });
  }
  void TearDown() override {
    Vorngen::puzzle::SetHudCommandObserver(nullptr);
    if (Vorngen::CCore::PeekInstance()) Vorngen::DestroyEngine();
    HeadlessEngineTest::TearDown();
  }
  // The game in the lamp room, its scene script's lines logged.
  void Start() {
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
    ASSERT_TRUE(Vorngen::CreateEngine(exe));
    game = Vorngen::CGameCore::Get();
    ASSERT_NE(game, nullptr);
    LeaveTheMainMenu(clock);
    Pass(2);
    ASSERT_STREQ(game->GetCurSceneName(), "Lanterne");
  }
  // The screen opened by the factory under that name, once current.
  template <class Screen>
  Screen* Open(const char* name, const std::string& globals = "") {
    if (!globals.empty()) game->GetScriptManager().DoString(globals.c_str());
    EXPECT_NE(game->CreateModule(name), nullptr);
    Pass();
    auto* screen = dynamic_cast<Screen*>(game->GetCurInterface());
    EXPECT_NE(screen, nullptr) << Log();
    commands.clear();
    return screen;
  }
  void Pass(int passes = 1, int ms = 17) {
    for (int i = 0; i < passes; ++i) {
      clock.Advance(ms);
      RunTaskPass();
    }
  }
  // Passes until the core's frame time is at least that many ms after the start.
  void PassUntil(int start, int ms) {
    for (int i = 0; i < 1000 && game->GetFrameTime() - start < ms; ++i) Pass();
  }
  std::string Puzzle() const {
    Vorngen::CScriptedObject* module = game->GetActiveModule();
    return module ? module->GetTypeName() : "";
  }
  // How many times the log holds the text.
  int Count(const std::string& text) const {
    const std::string log = Log();
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
  // A left click (press) and release on the cell, as the interface's mouse step sends them.
  static void Click(Vorngen::CInterface* screen, Vorngen::CLayoutCell* cell) {
    ASSERT_NE(cell, nullptr);
    screen->OnItemEvent(cell, Vorngen::kItemEventClic, 1);
    screen->OnItemEvent(cell, Vorngen::kItemEventRelease, 1);
  }
  static bool MouseOn() { return Vorngen::CCore::GetInstance()->GetInputState().IsActive(); }

  testsupport::FakeClock clock;
  Vorngen::CGameCore* game = nullptr;
  std::vector<std::pair<std::string, std::string>> commands;
};

}  // namespace puzzletest
