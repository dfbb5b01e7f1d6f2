// The in-game interface as the game creates it, headless on the demo data root with the HUD's
// sprites written beside it and the scene's actions logged: the fixture of the HUD's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "authoring/SpriteWriter.h"
#include "game/GameScreenFixture.h"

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

class HudTest : public screentest::GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    WriteHudSprites();
    AddFile("Scp\\Lanterne.scp", kSceneScript);
  }
  void WriteHudSprites() {
    AddFile("Spr\\I_saut_fond.SPR", Sprite(1, 40, 120, 919, 296));
    AddFile("Spr\\I_saut_barre.SPR", Sprite(1, 12, 98, 958, 312));
    AddFile("SPR\\I_Saut_slider.SPR", Sprite(1, 24, 8));
    AddFile("Spr\\I_atelier_bulles_fond.SPR", Sprite(1, 105, 139, 919, 296));
    AddFile("Spr\\I_atelier_bulles_barre.SPR", Sprite(1, 20, 90, 942, 316));
    AddFile("Spr\\I_Argent.spr", Sprite(1, 105, 139, 919, 442));
    for (int i = 1; i <= 4; ++i)
      AddFile("Spr\\I_Argent" + std::to_string(i) + ".spr", Sprite(10, 16, 24));
    AddFile("Spr\\I_Atelier_QI.SPR", Sprite(2, 102, 128, 11, 601));
    for (int i = 1; i <= 3; ++i)
      AddFile("Spr\\I_atelier_compteur_A_" + std::to_string(i) + ".SPR", Sprite(10, 16, 24));
    AddFile("spr\\A_Cadre_objet_tenu.SPR", Sprite(1, 100, 100));
    AddFile("spr\\A_prise_objet.SPR", Sprite(1, 100, 100));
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
};

}  // namespace hudtest
