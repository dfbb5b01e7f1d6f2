// The puzzle screens started headless in the game's world: the screen's scripts and sprites
// added to the data root, the scene's script logging "EndPuzzle", and frames at chosen times.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/SpriteWriter.h"
#include "core/Core.h"
#include "core/HeadlessEngineFixture.h"
#include "game/GameCore.h"
#include "support/FakeClock.h"

namespace puzzletest {

class PuzzleScreenTest : public coretest::HeadlessEngineTest {
 protected:
  void TearDown() override {
    if (Vorngen::CCore::PeekInstance()) Vorngen::DestroyEngine();
    HeadlessEngineTest::TearDown();
  }
  // A file added to the root (or put in place of the sample game's) before the engine reads its
  // install list.
  void AddFile(const std::string& name, const std::string& bytes) { PutLooseFile(name, bytes); }
  // An opaque sprite of that many frames, each 20 x 20.
  void AddSprite(const std::string& name, int frames) {
    authoring::SprFixture sprite;
    for (int f = 0; f < frames; ++f)
      sprite.frames.push_back({{20, 20, std::vector<uint32_t>(400, 0xFF000000u | (f * 4))}});
    AddFile(name, authoring::BuildSpr(sprite));
  }
  // A script table with empty Initialize and UnInitialize handlers.
  void AddScript(const std::string& file, const std::string& table) {
    AddFile(file, table + " = {}\nfunction " + table + ".Initialize() end\nfunction " + table +
                      ".UnInitialize() end\n");
  }
  // The game in its world on the scene "Lanterne", whose script logs "EndPuzzle".
  void Start() {
    PutLooseFile("Scp\\Lanterne.scp",
                 "LANTERNE = {}\nfunction LANTERNE.Initialize() end\n"
                 "function LANTERNE.UnInitialize() end\n"
                 "function LANTERNE.ActionNotify(name, event, data, value)\n"
                 "  if event == \"EndPuzzle\" then Log(\"Fin \" .. name .. \" \" .. value .. "
                 "\"\\n\") end\nend\n");
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
    ASSERT_TRUE(Vorngen::CreateEngine(exe));
    game = Vorngen::CGameCore::Get();
    ASSERT_NE(game, nullptr);
    LeaveTheMainMenu(clock);
    Pass();
    ASSERT_STREQ(game->GetCurSceneName(), "Lanterne");
  }
  void Pass(int passes = 1) {
    for (int i = 0; i < passes; ++i) {
      clock.Advance(17);
      RunTaskPass();
    }
  }
  std::string Puzzle() const {
    Vorngen::CScriptedObject* module = game->GetActiveModule();
    return module ? module->GetTypeName() : "";
  }
  // Times the log holds that line.
  size_t LogCount(const std::string& line) const {
    const std::string log = Log();
    size_t count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    return count;
  }
  bool CursorShown() const { return game->GetInputState().IsActive(); }

  testsupport::FakeClock clock;
  Vorngen::CGameCore* game = nullptr;
};

}  // namespace puzzletest
