// Fuzz harness: the save blocks of the vending catalogue, the journal, the ideogram book and the
// combination history, each read from the start of the input.
// fuzz-libs: game platform host
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "driver/FuzzSeeds.h"
#include "game/SaveStream.h"
#include "game/stores/CombiHistory.h"
#include "game/stores/DistribCatalogue.h"
#include "game/stores/IdeogramBook.h"
#include "game/stores/Journal.h"

using namespace Vorngen;

namespace {

// The history takes the time as an argument both to save and to load. One constant for both keeps
// passing time from making two saves differ.
constexpr uint32_t kNow = 123456;

CDistribCatalogue Catalogue() {
  CDistribCatalogue c;
  c.SetDistribObjectPrice("Fusil", 120, 30, 40);
  c.SetDistribObjectPrice("Pile", 8, 2, 3);
  c.SetDistribObjectStock("Pile", 2);
  return c;
}

// One entry for each of three news kinds, with different fields left empty and a negative number
// among them.
CJournal Journal() {
  CJournal j;
  j.AddNewsEntry({kNewsText, 3001, "", ""});
  j.AddNewsEntry({kNewsVideo, 3002, "Spr\\v.spr", "v.hnm"});
  j.AddNewsEntry({kNewsSprite, -1, "Spr\\s.spr", ""});
  j.SetPages(1, 2);
  return j;
}

CIdeogramBook Book() {
  CIdeogramBook b;
  b.ResetIdeogramBook();
  b.LearnIdeogram(4);
  b.LearnIdeogram(0);
  return b;
}

// One operand has all its fields and the other only a name, so the saved block holds both full and
// defaulted objects.
CCombiHistory History() {
  CCombi combi;
  combi.operands.resize(2);
  combi.operands[0].object = {"Corde", 3, 100};
  combi.operands[1].object = {"Crochet"};
  combi.results.resize(1);
  combi.results[0].object = {"Grappin"};
  combi.info = "I_Grappin";
  CCombiHistory h;
  h.AddCombiHistoryEntry(combi);
  return h;
}

// The save step comes in as a callable because the stores share no interface: each has its own
// method name, and the history needs the time as well.
template <class Store, class SaveFn>
std::vector<uint8_t> Saved(const Store& store, SaveFn save) {
  CMemorySaveOutput w;
  if (!save(store, w)) std::abort();
  return w.Bytes();
}

// A refused block changes nothing; an accepted one saves to bytes that load back to themselves.
template <class Store, class SaveFn, class LoadFn>
void Check(Store store, const uint8_t* data, size_t size, SaveFn save, LoadFn load) {
  // The store already holds data before the load, so a loader that fails halfway and leaves part
  // of its changes behind is caught by the comparison.
  const std::vector<uint8_t> before = Saved(store, save);
  CMemorySaveInput r(data, size);
  if (!load(store, r)) {
    if (Saved(store, save) != before) std::abort();
    return;
  }
  // The second save is compared with this one and not with the input, which may have bytes left
  // over after the block.
  const std::vector<uint8_t> first = Saved(store, save);
  CMemorySaveInput again(first);
  // The same store is loaded again while it still holds these values, so a loader that added to
  // the old contents instead of replacing them would give different bytes.
  if (!load(store, again) || Saved(store, save) != first) std::abort();
}

auto SaveCatalogue = [](const CDistribCatalogue& c, CSaveOutput& w) {
  return c.SaveDistribCatalogue(w);
};
auto SaveJournal = [](const CJournal& j, CSaveOutput& w) { return j.SaveJournal(w); };
auto SaveBook = [](const CIdeogramBook& b, CSaveOutput& w) { return b.SaveIdeogramBook(w); };
auto SaveHistory = [](const CCombiHistory& h, CSaveOutput& w) {
  return h.SaveCombiHistory(w, kNow);
};

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  seeds.push_back(Saved(Catalogue(), SaveCatalogue));
  seeds.push_back(Saved(Journal(), SaveJournal));
  seeds.push_back(Saved(Book(), SaveBook));
  seeds.push_back(Saved(History(), SaveHistory));
}

// The input carries no mark of which store it belongs to, so all four try it. A seed of one store
// thus serves as a foreign block for the other three, and a refusal in one check does not stop the
// next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(Catalogue(), data, size, SaveCatalogue,
        [](CDistribCatalogue& c, CSaveInput& r) { return c.LoadDistribCatalogue(r); });
  Check(Journal(), data, size, SaveJournal,
        [](CJournal& j, CSaveInput& r) { return j.LoadJournal(r); });
  Check(Book(), data, size, SaveBook,
        [](CIdeogramBook& b, CSaveInput& r) { return b.LoadIdeogramBook(r); });
  Check(History(), data, size, SaveHistory,
        [](CCombiHistory& h, CSaveInput& r) { return h.LoadCombiHistory(r, kNow); });
  return 0;
}
