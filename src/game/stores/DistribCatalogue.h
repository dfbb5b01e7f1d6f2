// The vending catalogue: stock and prices of the objects the vending machine deals in.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vorngen {
class CSaveInput;
class CSaveOutput;

struct CDistribEntry {
  int32_t stock = 0;
  int32_t buyPrice = 0;          // what the player pays for one unit
  int32_t sellPriceEmpty = 0;    // what the machine pays while its stock is 0
  int32_t sellPriceStocked = 0;  // what the machine pays while it has some

  bool operator==(const CDistribEntry&) const = default;
};

// Entries are added and changed, never removed. Names are compared exactly, byte by byte, and
// iterated in that order. Absent names give a price of kAbsentPrice, a stock of 0, or false.
class CDistribCatalogue {
 public:
  using EntryTable = std::map<std::string, CDistribEntry>;
  static constexpr int32_t kAbsentPrice = 10000;

  // Creates the entry with stock 0 when absent; an existing entry keeps its stock.
  void SetDistribObjectPrice(const std::string& name, int32_t buyPrice, int32_t sellPriceEmpty,
                             int32_t sellPriceStocked);
  int32_t GetDistribObjectBuyPrice(const std::string& name) const;
  // The sell price for the current stock.
  int32_t GetDistribObjectPrice(const std::string& name) const;
  bool AddDistribObject(const std::string& name);
  // Never takes the stock below 0; true for every known name.
  bool RemoveDistribObject(const std::string& name);
  int32_t GetDistribObjectStock(const std::string& name) const;
  bool SetDistribObjectStock(const std::string& name, int32_t count);
  // Every stock to 0; prices stay.
  void ResetDistribStock();

  const EntryTable& Entries() const { return m_entries; }

  // Record: int32 entry count, then per entry in name order its name (int32 length, bytes) and
  // int32 stock. Prices are not saved. Fails on the first failed write or on a name longer
  // than a record holds.
  bool SaveDistribCatalogue(CSaveOutput& file) const;
  // Sets the stock of every named entry the catalogue has; other names are skipped and unnamed
  // entries keep their stock. A short or damaged record fails with a logged error and changes
  // nothing.
  bool LoadDistribCatalogue(CSaveInput& file);
  // The record's names and stocks, in its order; false, logged, for a short or damaged record.
  static bool ReadDistribStocks(CSaveInput& file,
                                std::vector<std::pair<std::string, int32_t>>& stocks);

 private:
  CDistribEntry* Find(const std::string& name);
  const CDistribEntry* Find(const std::string& name) const;

  EntryTable m_entries;
};

}  // namespace Vorngen
