// Fuzz harness: the inventory part of a save file's section 7 with its combination block.
// fuzz-libs: game platform host
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "driver/FuzzSeeds.h"
#include "game/SaveStream.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "host/Clock.h"

using namespace Vorngen;

namespace {

// Object ages are stored: the clock stands still so that saves compare.
class StillClock : public host::IClockSource {
 public:
  uint64_t Nanoseconds() override { return 123456789000000ull; }
};

CCombiManager& Combis() {
  static StillClock clock;
  static bool installed = (host::SetClockSource(&clock), true);
  static CCombiManager combis;
  (void)installed;
  SetInventoryCombiManager(&combis);
  return combis;
}

std::vector<uint8_t> Save() {
  CMemorySaveOutput w;
  if (!SaveInventory(w)) std::abort();
  return w.Bytes();
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  CCombiManager& combis = Combis();
  InitInventory();
  seeds.push_back(Save());
  CInventoryState& s = CInventoryState::Instance();
  s.tabs[0][{0, 0}] = {"Corde", 4, TimeGetTime() - 10};
  s.tabs[11][{5, 2}] = {"Miroir"};
  AddObjectToCaph("Baton", -1);
  AddObjectToCaph("Clef", 7);
  PutObjectInHand({"Pile", 9, TimeGetTime()});
  s.currentTab = 3;
  SetInventoryFlag("Porte", 2);
  s.performedRules = {"Combi020"};
  int a, b;
  int32_t serial;
  combis.FindMatchingCombis({"FruitDeGladiata", 1, 10}, {"Casserole", 2, 20}, a, b, serial);
  seeds.push_back(Save());
  DiscardHandObject();
  InitInventory();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Combis();
  const std::vector<uint8_t> before = Save();
  CMemorySaveInput r(data, size);
  if (!LoadInventory(r)) {
    if (Save() != before) std::abort();  // a refused section changes nothing
    return 0;
  }
  // What was accepted writes back in a form that reads back to the same bytes.
  const std::vector<uint8_t> first = Save();
  CMemorySaveInput again(first);
  if (!LoadInventory(again) || Save() != first) std::abort();
  return 0;
}
