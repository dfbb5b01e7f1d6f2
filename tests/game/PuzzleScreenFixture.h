// The game started headless on the core data root and left for its world (the scene "Lanterne",
// whose script logs each puzzle end), with files added to the root and a screen opened by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/SpriteWriter.h"
#include "core/Core.h"
#include "core/HeadlessEngineFixture.h"
#include "game/GameCore.h"
#include "host/CodePage.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"

namespace screentest {

class PuzzleScreenTest : public coretest::HeadlessEngineTest {
 protected:
  void TearDown() override {
    if (Vorngen::CCore::PeekInstance()) Vorngen::DestroyEngine();
    HeadlessEngineTest::TearDown();
  }
  // A file added to the root before the engine reads its install list.
  void AddFile(const std::string& name, const std::string& bytes) { PutLooseFile(name, bytes); }
  // An opaque sprite of that many frames, each 20 x 20.
  void AddSprite(const std::string& name, int frames) {
    authoring::SprFixture sprite;
    for (int f = 0; f < frames; ++f)
      sprite.frames.push_back(
          {{20, 20, std::vector<uint32_t>(400, 0xFF000000u | static_cast<uint32_t>(f * 20))}});
    AddFile(name, authoring::BuildSpr(sprite));
  }
  // A script's table with its Initialize and UnInitialize handlers and more code after.
  static std::string Script(const std::string& table, const std::string& more = "") {
    return table + " = {}\nfunction " + table + ".Initialize() end\nfunction " + table +
           ".UnInitialize() end\n" + more;
  }
  // The game on its world, the scene's script logging "Fin <puzzle>" for each puzzle end.
  void Start() {
    PutLooseFile(
        "Scp\\Lanterne.scp",
        Script("LANTERNE",
               "function LANTERNE.ActionNotify(name, event, data, value)\n"
               "  if event == \"EndPuzzle\" then Log(\"Fin \" .. name .. \"\\n\") end\nend\n"));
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
  // The screen of that name opened over the world and current, or null.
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
  static size_t Count(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
      ++count;
    return count;
  }

  testsupport::FakeClock clock;
  Vorngen::CGameCore* game = nullptr;
};

}  // namespace screentest
