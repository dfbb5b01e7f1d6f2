// The game's save manager: every save carries the user value it was made with, the listing
// reads it back for each slot, and temporary saves are named after it.
#pragma once

#include <string>

#include "core/save/SaveManager.h"

namespace Vorngen {

class CGameSaveManager : public CSaveManager {
 public:
  // The value stored with the save of listed slot 1 or above (-1 for a save without one);
  // false for slot 0 and outside the listing.
  bool GetUserValue(int slot, int& value) override;

 protected:
  bool WritesUserValue() const override { return true; }
  // "Save%03d_%02d.tmp": minus the slot, then the user value.
  std::string TemporarySavePath(int slot, int userValue) const override;
};

}  // namespace Vorngen
