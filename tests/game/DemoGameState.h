// What a save of the sample game must bring back, as text that two processes compare: where the
// player stands and looks, the story's variables (an unset one shows empty), the journal, the
// inventory with the HUD's object list, the money and the QI the HUD shows, the ideogram book
// and the vending machine's stock.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/inventory/Inventory.h"
#include "game/stores/IdeogramBook.h"
#include "game/stores/Journal.h"
#include "script/ScriptFunction.h"

namespace demotest {

// The story's variables the scenes test.
inline const char* const kStoryVariables[] = {
    "nArgent",         "nQI",
    "nCarburant",      "bPorteNezOuverte",
    "bBidonsPeses",    "bCoquillageCree",
    "bCoquillagePris", "bPrisZoneCoquillage",
    "bPrisCoffre",     "bStationAppelee",
    "bLampeAllumee",   "gEnqueteNouvel",
    "bArgentJoueur",   "bArgentGardien",
    "gQIDonnes",
};

inline std::string GameState() {
  using namespace Vorngen;
  CCore* core = CCore::GetInstance();
  CGameCore* game = CGameCore::Get();
  std::ostringstream out;
  const char* scene = core->GetCurSceneName();
  out << "scene " << (scene ? scene : "") << "\n";
  // The view as the engine keeps it for a save (a panorama's camera; a fixed view has none).
  CScriptFunction::SaveWarpState();
  for (const char* name : {"CurViewQuaternion0", "CurViewQuaternion1", "CurViewQuaternion2",
                           "CurViewQuaternion3", "CurViewFOV"}) {
    float value = 0;
    CScriptFunction::GetGlobalFloat(name, value);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    out << name << " " << text << "\n";
  }
  for (const char* name : kStoryVariables) {
    std::string value;
    CScriptFunction::GetGlobalString(name, value);
    out << name << " " << value << "\n";
  }
  for (const CNewsEntry& entry : game->GetJournal().Entries())
    out << "journal " << entry.kind << " " << entry.id << " " << entry.first << "\n";
  const CInventoryState& inventory = CInventoryState::Instance();
  for (const CInventoryObject& object : inventory.caph) out << "new object " << object.name << "\n";
  for (const InventoryTab& tab : inventory.tabs)
    for (const auto& [cell, object] : tab) out << "object " << object.name << "\n";
  out << "hand " << inventory.hand.name << "\n";
  for (const std::string& rule : inventory.performedRules) out << "rule " << rule << "\n";
  CMainInterface* hud = CMainInterface::Get();
  for (const char* name = hud->EnumObjectNames(true); name; name = hud->EnumObjectNames(false))
    out << "hud object " << name << "\n";
  out << "money " << hud->GetArgent() << "\nQI " << hud->GetQI() << "\n";
  for (int32_t order : game->GetIdeogramBook().Orders()) out << order << " ";
  out << "ideograms\nrope stock " << game->GetDistribCatalogue().GetDistribObjectStock("Corde")
      << "\n";
  return out.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace demotest
