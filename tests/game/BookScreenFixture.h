// The game started headless on the demo data root and left for its world, where the journal and
// the ideogram book open over the scene; files added to the root before the start.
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
#include "game/MainInterface.h"
#include "script/ScriptFunction.h"
#include "support/FakeClock.h"
#include "ui/LayoutCell.h"
#include "world/Item.h"

namespace booktest {

class BookScreenTest : public coretest::HeadlessEngineTest {
 protected:
  void TearDown() override {
    if (Vorngen::CCore::PeekInstance()) Vorngen::DestroyEngine();
    HeadlessEngineTest::TearDown();
  }
  // A file of the root, listed in its install list.
  void AddFile(const std::string& name, const std::string& bytes) { PutLooseFile(name, bytes); }
  // An opaque sprite of one frame of that size.
  void AddSprite(const std::string& name, int width, int height) {
    authoring::SprFixture sprite;
    sprite.frames.push_back(
        {{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0xFF808080u)}});
    AddFile(name, authoring::BuildSpr(sprite));
  }
  // The game in its world, on the scene the main menu's new game leads to.
  void Start() {
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
    ASSERT_TRUE(Vorngen::CreateEngine(exe));
    game = Vorngen::CGameCore::Get();
    ASSERT_NE(game, nullptr);
    hud = Vorngen::CMainInterface::Get();
    ASSERT_NE(hud, nullptr);
    LeaveTheMainMenu(clock);
    RunPasses(clock, 3);
  }
  // Opens the screen by its name and runs the frame that creates it.
  void Open(const char* name) {
    ASSERT_NE(game->CreateModule(name), nullptr) << name;
    RunPasses(clock, 1);
  }
  std::string Puzzle() const {
    Vorngen::CScriptedObject* module = game->GetActiveModule();
    return module ? module->GetTypeName() : "";
  }
  // The names of a column's cells, top to bottom.
  static std::vector<std::string> CellNames(const Vorngen::CCompositeCell* column) {
    std::vector<std::string> names;
    if (column)
      for (const Vorngen::CLayoutCell* cell : column->GetChildren()) names.push_back(cell->m_name);
    return names;
  }
  static bool Enabled(const Vorngen::CLayoutCell* cell) {
    Vorngen::CLayoutCell* live = const_cast<Vorngen::CLayoutCell*>(cell);
    return live && live->GetItem() && live->GetItem()->IsEnabled();
  }
  // The centre of a cell in pixels of the game screen.
  void Centre(const Vorngen::CLayoutCell& cell, int& x, int& y) const {
    x = static_cast<int>((cell.m_x + cell.m_width / 2) * game->GetGameWidth());
    y = static_cast<int>((cell.m_y + cell.m_height / 2) * game->GetGameHeight());
  }

  testsupport::FakeClock clock;
  Vorngen::CGameCore* game = nullptr;
  Vorngen::CMainInterface* hud = nullptr;
};

}  // namespace booktest
