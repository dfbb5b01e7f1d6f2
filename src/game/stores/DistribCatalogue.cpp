// Vending catalogue operations and its save record.
#include "game/stores/DistribCatalogue.h"

#include <limits>
#include <utility>
#include <vector>

#include "game/SaveStream.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Keeps prices and stock by object name in one map, and saves the names and stocks but not the
// prices. SetDistribObjectPrice creates a missing entry, while the stock methods work only on
// names already present. Prices must therefore be set before a load for the saved stocks to take
// hold.
constexpr size_t kMinEntryBytes = 4 + 4;  // name length, stock

}  // namespace

CDistribEntry* CDistribCatalogue::Find(const std::string& name) {
  auto it = m_entries.find(name);
  return it == m_entries.end() ? nullptr : &it->second;
}

const CDistribEntry* CDistribCatalogue::Find(const std::string& name) const {
  auto it = m_entries.find(name);
  return it == m_entries.end() ? nullptr : &it->second;
}

void CDistribCatalogue::SetDistribObjectPrice(const std::string& name, int32_t buyPrice,
                                              int32_t sellPriceEmpty, int32_t sellPriceStocked) {
  // The index operator creates the entry on first use; for a known name only the prices change and
  // the stock is kept.
  CDistribEntry& entry = m_entries[name];
  entry.buyPrice = buyPrice;
  entry.sellPriceEmpty = sellPriceEmpty;
  entry.sellPriceStocked = sellPriceStocked;
}

int32_t CDistribCatalogue::GetDistribObjectBuyPrice(const std::string& name) const {
  const CDistribEntry* entry = Find(name);
  return entry ? entry->buyPrice : kAbsentPrice;
}

int32_t CDistribCatalogue::GetDistribObjectPrice(const std::string& name) const {
  const CDistribEntry* entry = Find(name);
  if (!entry) return kAbsentPrice;
  // A stock of 0 gives sellPriceEmpty, a stock of 3 gives sellPriceStocked.
  return entry->stock != 0 ? entry->sellPriceStocked : entry->sellPriceEmpty;
}

bool CDistribCatalogue::AddDistribObject(const std::string& name) {
  CDistribEntry* entry = Find(name);
  if (!entry) return false;
  // A full count stays at its maximum instead of overflowing. The result only tells that the name
  // is known.
  if (entry->stock < std::numeric_limits<int32_t>::max()) ++entry->stock;
  return true;
}

bool CDistribCatalogue::RemoveDistribObject(const std::string& name) {
  CDistribEntry* entry = Find(name);
  if (!entry) return false;
  // An empty stock stays at 0 and the answer is still true, so a caller that needs a real object
  // must check the stock first.
  if (entry->stock > 0) --entry->stock;
  return true;
}

int32_t CDistribCatalogue::GetDistribObjectStock(const std::string& name) const {
  const CDistribEntry* entry = Find(name);
  return entry ? entry->stock : 0;
}

bool CDistribCatalogue::SetDistribObjectStock(const std::string& name, int32_t count) {
  CDistribEntry* entry = Find(name);
  if (!entry) return false;
  entry->stock = count;
  return true;
}

void CDistribCatalogue::ResetDistribStock() {
  for (auto& [name, entry] : m_entries) entry.stock = 0;
}

bool CDistribCatalogue::SaveDistribCatalogue(CSaveOutput& file) const {
  bool written = WriteSaveInt32(file, static_cast<int32_t>(m_entries.size()));
  // Name, then stock: ReadDistribStocks reads them back in this order.
  for (auto it = m_entries.begin(); written && it != m_entries.end(); ++it)
    written = WriteName(file, it->first) && WriteSaveInt32(file, it->second.stock);
  if (!written)
    LogMessage(
        "Erreur( CDistribCatalogue \\ SaveDistribCatalogue ) : erreur d'ecriture du catalogue !");
  return written;
}

bool CDistribCatalogue::ReadDistribStocks(CSaveInput& file,
                                          std::vector<std::pair<std::string, int32_t>>& stocks) {
  std::vector<std::pair<std::string, int32_t>> read;
  size_t count;
  bool ok =
      ReadInt32Count(file, kMinEntryBytes, "CDistribCatalogue \\ LoadDistribCatalogue", count);
  if (ok) read.resize(count);
  for (size_t i = 0; ok && i < count; ++i)
    ok = ReadName(file, read[i].first) && ReadSaveInt32(file, read[i].second);
  if (!ok) {
    LogMessage("Erreur( CDistribCatalogue \\ LoadDistribCatalogue ) : catalogue illisible !");
    return false;
  }
  // The caller's list is replaced only once every entry has been read.
  stocks = std::move(read);
  return true;
}

bool CDistribCatalogue::LoadDistribCatalogue(CSaveInput& file) {
  std::vector<std::pair<std::string, int32_t>> stocks;
  if (!ReadDistribStocks(file, stocks)) return false;
  // No stock changes before the whole block is read. Names not in the catalogue are skipped,
  // entries missing from the block keep their stock, and for a repeated name the last value stays.
  for (const auto& [name, stock] : stocks) SetDistribObjectStock(name, stock);
  return true;
}

}  // namespace Vorngen
