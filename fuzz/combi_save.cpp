// Fuzz harness: the combination manager's save block and the single combination record.
// fuzz-libs: game platform host
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "driver/FuzzSeeds.h"
#include "game/SaveStream.h"
#include "game/inventory/CombiManager.h"

using namespace Vorngen;

namespace {

constexpr uint32_t kNow = 123456;

std::vector<uint8_t> Save(const CCombiManager& m) {
  CMemorySaveOutput w;
  if (!m.Save(w, kNow)) std::abort();
  return w.Bytes();
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  CCombiManager m;
  seeds.push_back(Save(m));
  int a, b;
  int32_t serial, done, decomposed;
  m.FindMatchingCombis({"FruitDeGladiata", 1, 10}, {"Casserole", 2, 20}, a, b, serial);
  m.PlaceObjectInCombi(serial, {"FruitDeMephitia", 3, 30});
  m.FindMatchingCombis({"BidonDAcide", 4, 40}, {"CotonLunaire", 5, 50}, a, b, done);
  m.CompleteCombi(done);
  m.DeleteCombi(done);
  m.DecomposeObject({"PoudreAFusil"}, decomposed);
  seeds.push_back(Save(m));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    CMemorySaveInput r(data, size);
    CCombi combi;
    CCombiManager::ReadCombi(combi, r, kNow);
  }
  CCombiManager m;
  std::vector<uint8_t> before = Save(m);
  CMemorySaveInput r(data, size);
  if (!m.Load(r, kNow)) {
    if (Save(m) != before) std::abort();  // a refused block changes nothing
    return 0;
  }
  // What was accepted writes back in a form that reads back to the same bytes.
  std::vector<uint8_t> first = Save(m);
  CCombiManager n;
  CMemorySaveInput again(first);
  if (!n.Load(again, kNow) || Save(n) != first) std::abort();
  return 0;
}
