// The in-game interface as the game creates it, headless on the demo data root with the HUD's
// sprites written beside it: the fixture of the HUD's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/SpriteWriter.h"
#include "authoring/StringFileWriter.h"
#include "core/HeadlessEngineFixture.h"
#include "core/files/StringManager.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "support/FakeClock.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace hudtest {

namespace fs = std::filesystem;
using namespace Vorngen;

// A sprite of that many frames, each a w x h opaque square placed at (x, y).
inline std::string Sprite(int frames, int w, int h, int x = 0, int y = 0) {
  authoring::SprFixture fixture;
  for (int i = 0; i < frames; ++i) {
    authoring::SprFrameFixture frame;
    frame.picture.width = w;
    frame.picture.height = h;
    frame.picture.pixels.assign(static_cast<size_t>(w * h), 0xFF204060u + static_cast<uint32_t>(i));
    frame.dx = x;
    frame.dy = y;
    fixture.frames.push_back(frame);
  }
  return authoring::BuildSpr(fixture);
}

// The scene script of the panorama where the game starts: its actions are logged.
constexpr const char* kSceneScript =
    "LANTERNE = {}\n"
    "function LANTERNE.Initialize() end\n"
    "function LANTERNE.UnInitialize() end\n"
    "function LANTERNE.ActionNotify(name, event, data, value)\n"
    "  Log(\"Scene \" .. name .. \" \" .. event .. \" \" .. value .. \"\\n\")\n"
    "end\n";

class HudTest : public coretest::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    WriteHudSprites();
    Write("Scp\\Lanterne.scp", kSceneScript);
  }
  void TearDown() override {
    DestroyEngine();
    HeadlessEngineTest::TearDown();
  }
  // A game file, loose, which the install list takes (and no archive's) from the root.
  void Write(const std::string& name, const std::string& bytes) { PutLooseFile(name, bytes); }
  void WriteHudSprites() {
    Write("Spr\\I_saut_fond.SPR", Sprite(1, 40, 120, 919, 296));
    Write("Spr\\I_saut_barre.SPR", Sprite(1, 12, 98, 958, 312));
    Write("SPR\\I_Saut_slider.SPR", Sprite(1, 24, 8));
    Write("Spr\\I_atelier_bulles_fond.SPR", Sprite(1, 105, 139, 919, 296));
    Write("Spr\\I_atelier_bulles_barre.SPR", Sprite(1, 20, 90, 942, 316));
    Write("Spr\\I_Argent.spr", Sprite(1, 105, 139, 919, 442));
    for (int i = 1; i <= 4; ++i)
      Write("Spr\\I_Argent" + std::to_string(i) + ".spr", Sprite(10, 16, 24));
    Write("Spr\\I_Atelier_QI.SPR", Sprite(2, 102, 128, 11, 601));
    for (int i = 1; i <= 3; ++i)
      Write("Spr\\I_atelier_compteur_A_" + std::to_string(i) + ".SPR", Sprite(10, 16, 24));
    Write("spr\\A_Cadre_objet_tenu.SPR", Sprite(1, 100, 100));
    Write("spr\\A_prise_objet.SPR", Sprite(1, 100, 100));
  }
  void Start(std::map<std::string, std::string> options = {}) {
    options.emplace("LOG", "1");
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, options));
    ASSERT_TRUE(CreateEngine(exe));
    game = CGameCore::Get();
    ASSERT_NE(game, nullptr);
    hud = CMainInterface::Get();
    ASSERT_NE(hud, nullptr);
  }
  // Starts and runs frames until the panorama scene is current, the menu put away.
  void StartInScene() {
    Start();
    LeaveTheMainMenu(clock);
    RunPasses(clock, 30);
    ASSERT_STREQ(game->GetCurSceneName(), "Lanterne");
  }
  // Extra texts (and their sound files) in the engine's string table.
  void AddStrings(const std::vector<std::tuple<int, std::string, std::string>>& texts) {
    authoring::CStringFileWriter writer;
    for (const auto& [id, text, sound] : texts) writer.Add(id, text, sound);
    const std::string bytes = writer.Build();
    ASSERT_TRUE(game->GetStringManager().LoadFromMemory(bytes.data(), bytes.size()));
  }
  static int FrameOf(CLayoutCell* cell) {
    auto* sprite = cell ? dynamic_cast<CSprItem*>(cell->GetItem()) : nullptr;
    return sprite ? sprite->m_curFrame : -1;
  }
  std::string Digits(std::initializer_list<const char*> cells) {
    std::string shown;
    for (const char* name : cells) shown += std::to_string(FrameOf(hud->GetHudCell(name)));
    return shown;
  }
  // Whether the next pass runs the workshop screen; it is closed again.
  bool OpenedWorkshop() {
    RunPasses(clock, 1);
    CScriptedObject* module = game->GetActiveModule();
    if (!module || module->GetTypeName() != "Atelier") return false;
    game->CloseModule();
    RunPasses(clock, 2);
    return true;
  }
  static size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }

  testsupport::FakeClock clock;
  CGameCore* game = nullptr;
  CMainInterface* hud = nullptr;
};

}  // namespace hudtest
