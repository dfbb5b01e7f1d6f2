// The game started headless on the demo data root and left for its world (the scene "Lanterne"),
// with files added to the root before the start and screens opened over the world by name:
// passes of the fake clock, clicks on cells, the commands the screens send to the HUD, texts
// added to the string table and the lines the scripts log.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/SpriteWriter.h"
#include "authoring/StringFileWriter.h"
#include "core/HeadlessEngineFixture.h"
#include "core/files/StringManager.h"
#include "engine/Core.h"
#include "game/DrawnRects.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/screens/PuzzleParts.h"
#include "items/Item.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace screentest {

class GameScreenTest : public coretest::HeadlessEngineTest {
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

  // A file added to the root (or put in place of the sample game's) before the engine reads its
  // install list.
  void AddFile(const std::string& name, const std::string& bytes) { PutLooseFile(name, bytes); }
  // A script's table with its Initialize (running that code) and UnInitialize handlers, then
  // more code.
  static std::string Script(const std::string& table, const std::string& initialize = "",
                            const std::string& more = "") {
    return table + " = {}\nfunction " + table + ".Initialize() " + initialize + " end\nfunction " +
           table + ".UnInitialize() end\n" + more;
  }
  void AddScript(const std::string& file, const std::string& table,
                 const std::string& initialize = "", const std::string& more = "") {
    AddFile(file, Script(table, initialize, more));
  }
  // An opaque sprite of that many frames, each width x height.
  void AddSprite(const std::string& name, int frames, int width = 20, int height = 20) {
    authoring::SprFixture sprite;
    for (int f = 0; f < frames; ++f)
      sprite.frames.push_back(
          {{width, height,
            std::vector<uint32_t>(static_cast<size_t>(width) * height,
                                  0xFF000000u | static_cast<uint32_t>(f * 20 + 1))}});
    AddFile(name, authoring::BuildSpr(sprite));
  }
  // The scene "Lanterne" logs "Fin <puzzle> <value>" for each puzzle end.
  void LogPuzzleEnds() {
    AddScript("Scp\\Lanterne.scp", "LANTERNE", "",
              "function LANTERNE.ActionNotify(name, event, data, value)\n"
              "  if event == \"EndPuzzle\" then Log(\"Fin \" .. name .. \" \" .. value .. \"\\n\") "
              "end\nend\n");
  }

  // The engine created with these options (the log on), on its main menu.
  void StartEngine(std::map<std::string, std::string> options = {}) {
    options.emplace("LOG", "1");
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, options));
    ASSERT_TRUE(Vorngen::CreateEngine(exe));
    game = Vorngen::CGameCore::Get();
    ASSERT_NE(game, nullptr);
    hud = Vorngen::CMainInterface::Get();
    ASSERT_NE(hud, nullptr);
  }
  // The game started, its main menu left for the scene "Lanterne".
  void Start() {
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    LeaveTheMainMenu(clock);
    Pass();
    ASSERT_STREQ(game->GetCurSceneName(), "Lanterne");
  }
  // Started, then frames until the panorama has settled and its transitions are over.
  void StartInScene() {
    ASSERT_NO_FATAL_FAILURE(Start());
    RunPasses(clock, 29);
  }

  void Pass(int passes = 1, uint32_t ms = 17) {
    for (int i = 0; i < passes; ++i) {
      clock.Advance(ms);
      RunTaskPass();
    }
  }
  // What the cell's item covers when drawn: a sprite's picture, else the pixels that change when
  // the cell is drawn.
  drawn::Rect Covered(Vorngen::CLayoutCell& cell) {
    if (auto* sprite = dynamic_cast<Vorngen::CSprItem*>(cell.GetItem()))
      return drawn::Drawn(*sprite);
    const std::vector<uint32_t> with = drawn::Grab(drawn::kScreen);
    cell.SetActive(false);
    Pass();
    const drawn::Rect changed = drawn::Changed(drawn::Grab(drawn::kScreen), with, drawn::kScreen);
    cell.SetActive(true);
    Pass();
    return changed;
  }
  // The column's entries as the frame shows them, whose pictures leave it or cover one another
  // (see drawn::Crowded); empty when each lies inside, apart.
  std::string Crowded(const Vorngen::CCompositeCell& column) {
    Pass();
    return drawn::Crowded(column, [this](Vorngen::CLayoutCell& cell) { return Covered(cell); });
  }
  // Passes until the core's frame time is at least that many ms after the start.
  void PassUntil(int start, int ms) {
    for (int i = 0; i < 1000 && game->GetFrameTime() - start < ms; ++i) Pass();
  }
  // The screen opened by the factory under that name (after running the globals' code), once
  // current; the commands it sent while opening are dropped.
  template <class Screen = Vorngen::CInterface>
  Screen* Open(const char* name, const std::string& globals = "") {
    if (!globals.empty()) game->GetScriptManager().DoString(globals.c_str());
    if (!game->CreateModule(name)) {
      ADD_FAILURE() << "no screen " << name << "\n" << Log();
      return nullptr;
    }
    Pass();
    auto* screen = dynamic_cast<Screen*>(game->GetCurInterface());
    EXPECT_NE(screen, nullptr) << name << "\n" << Log();
    commands.clear();
    return screen;
  }
  std::string Puzzle() const {
    Vorngen::CScriptedObject* module = game->GetActiveModule();
    return module ? module->GetTypeName() : "";
  }
  void Do(const char* code) const { game->GetScriptManager().DoString(code); }

  // A left click (press) and release on the cell, as the interface's mouse step sends them.
  static void Click(Vorngen::CInterface* screen, Vorngen::CLayoutCell* cell) {
    ASSERT_NE(cell, nullptr);
    screen->OnItemEvent(cell, Vorngen::kItemEventClic, 1);
    screen->OnItemEvent(cell, Vorngen::kItemEventRelease, 1);
  }
  static bool MouseOn() { return Vorngen::CCore::GetInstance()->GetInputState().IsActive(); }
  Vorngen::CLayoutCell* HudCell(const char* name) const { return hud->GetHudCell(name); }
  // The centre of a cell in pixels of the game screen.
  void Centre(const Vorngen::CLayoutCell& cell, int& x, int& y) const {
    x = static_cast<int>((cell.m_x + cell.m_width / 2) * game->GetGameWidth());
    y = static_cast<int>((cell.m_y + cell.m_height / 2) * game->GetGameHeight());
  }
  // The frame the cell's sprite shows, -1 without one.
  static int FrameOf(Vorngen::CLayoutCell* cell) {
    auto* sprite = cell ? dynamic_cast<Vorngen::CSprItem*>(cell->GetItem()) : nullptr;
    return sprite ? sprite->m_curFrame : -1;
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

  // Extra texts (and their sound files) in the engine's string table.
  void AddStrings(const std::vector<std::tuple<int, std::string, std::string>>& texts) {
    authoring::CStringFileWriter writer;
    for (const auto& [id, text, sound] : texts) writer.Add(id, text, sound);
    const std::string bytes = writer.Build();
    ASSERT_TRUE(game->GetStringManager().LoadFromMemory(bytes.data(), bytes.size()));
  }
  // A command's answer as text.
  static std::string Answer(const char* result) { return result ? result : "(null)"; }
  // How many times the text holds the piece; the log, the piece.
  static size_t Count(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
      ++count;
    return count;
  }
  int Count(const std::string& piece) const { return static_cast<int>(Count(Log(), piece)); }

  testsupport::FakeClock clock;
  Vorngen::CGameCore* game = nullptr;
  Vorngen::CMainInterface* hud = nullptr;
  std::vector<std::pair<std::string, std::string>> commands;  // those sent to the HUD
};

}  // namespace screentest
