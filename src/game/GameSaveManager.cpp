// The game's save manager: user values stored with the saves and listed with the slots.
#include "game/GameSaveManager.h"

#include <cstdio>
#include <filesystem>

namespace Vorngen {

bool CGameSaveManager::GetUserValue(int slot, int& value) {
  return slot >= 1 && ListedUserValue(slot, value);
}

std::string CGameSaveManager::TemporarySavePath(int slot, int userValue) const {
  char name[48];
  std::snprintf(name, sizeof name, "Save%03d_%02d.tmp", -slot, userValue);
  return (std::filesystem::path(ProfileFolder()) / name).string();
}

}  // namespace Vorngen
