// The combination history: every combination the player has performed, in the order first made.
#pragma once

#include <cstdint>
#include <vector>

#include "game/inventory/Combi.h"

namespace Vorngen {
class CSaveInput;
class CSaveOutput;

// The history owns copies of the records it is given. Its page numbers are kept between
// openings of the screen that shows it; both start at 1.
class CCombiHistory {
 public:
  // False, and nothing kept, for a record without results or whose only result is "NULL"
  // (compared exactly); otherwise appends a copy.
  bool AddCombiHistoryEntry(const CCombi& combi);
  void ClearCombiHistory();

  const std::vector<CCombi>& Records() const { return m_records; }
  int32_t CurrentPage() const { return m_currentPage; }
  int32_t PageCount() const { return m_pageCount; }
  void SetPages(int32_t currentPage, int32_t pageCount);

  // Block: uint32 record count, then each record as CCombiManager::WriteCombi writes it; `now`
  // is the millisecond clock, from which object ages are stored. Fails on the first failed write.
  bool SaveCombiHistory(CSaveOutput& file, uint32_t now) const;
  // Replaces the records with those of the block, in its order. A short or damaged block fails
  // with a logged error and changes nothing.
  bool LoadCombiHistory(CSaveInput& file, uint32_t now);

 private:
  std::vector<CCombi> m_records;
  int32_t m_currentPage = 1;
  int32_t m_pageCount = 1;
};

}  // namespace Vorngen
