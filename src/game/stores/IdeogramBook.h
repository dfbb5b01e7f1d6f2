// The known-ideogram table and the ideogram book's entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorngen {
class CSaveInput;
class CSaveOutput;

struct CBookEntry {
  static constexpr int32_t kText = 0;
  static constexpr int32_t kSprite = 1;

  int32_t kind = kText;
  int32_t id = -1;          // text: string id; sprite: -1
  std::string file;         // sprite: the alphabet sprite file; text: empty
  bool breakAfter = false;  // the page column ends after this entry

  bool operator==(const CBookEntry&) const = default;
};

// Ideograms 0..21, each with a text and, but for the last, a picture. The table holds for each
// the order in which it was learnt (1, 2, ...) or kNotLearnt; the last ideogram is known from
// the start with order 1 and has no book entries. The book starts empty, on page 1 of 1.
class CIdeogramBook {
 public:
  static constexpr int kIdeogramCount = 22;
  static constexpr int32_t kNotLearnt = -1;
  static constexpr int32_t kFirstTextId = 2077;
  using OrderTable = std::array<int32_t, kIdeogramCount>;

  CIdeogramBook();

  // False outside 0..21. An ideogram not yet learnt takes the order after the highest; its book
  // entries are added either way unless they are there already.
  bool LearnIdeogram(int index);
  bool IsIdeogramKnown(int index) const;
  static int32_t GetIdeogramTextId(int index);      // -1 outside 0..21
  static std::string GetIdeogramSprite(int index);  // empty for 21 and outside 0..21
  int FindIdeogramByOrder(int32_t order) const;     // -1 when none
  // Only the five opening texts remain; page 1 of 1. The table stays.
  void ClearIdeogramBook();
  // None learnt but the last, and the book cleared.
  void ResetIdeogramBook();

  const OrderTable& Orders() const { return m_orders; }
  const std::vector<CBookEntry>& Entries() const { return m_entries; }
  int32_t CurrentPage() const { return m_currentPage; }
  int32_t PageCount() const { return m_pageCount; }
  void SetPages(int32_t currentPage, int32_t pageCount);

  // Record: the 22 table entries as int32, ideogram 0 first; no count and no tag.
  bool SaveIdeogramBook(CSaveOutput& file) const;
  // Sets the table from the record and adds the book entries of every known ideogram in index
  // order, after those already there. A short record, or an entry that is neither kNotLearnt
  // nor an order from 1 to the number of ideograms the record has learnt, fails with a logged
  // error and changes nothing.
  bool LoadIdeogramBook(CSaveInput& file);

 private:
  void InitTable();
  void AddTextEntry(int32_t id, bool breakAfter);
  void AddIdeogramEntries(int index);

  OrderTable m_orders;
  std::vector<CBookEntry> m_entries;
  int32_t m_currentPage = 1;
  int32_t m_pageCount = 1;
};

}  // namespace Vorngen
