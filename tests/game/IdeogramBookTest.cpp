// The known-ideogram table and the book: learning, lookups, clearing, resetting, the save record.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "SaveBytes.h"
#include "game/SaveStream.h"
#include "game/stores/IdeogramBook.h"
#include "support/LogCapture.h"

using namespace Vorngen;

namespace {

using testsupport::Bytes;

// What a book holds apart from its page numbers: a copy of the order table and of the entry list.
// Two of them compare equal when both parts match, so a test can show that a refused call changed
// nothing; the current page and page count must be checked on their own.
struct Snapshot {
  CIdeogramBook::OrderTable orders;
  std::vector<CBookEntry> entries;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Snap(const CIdeogramBook& b) { return {b.Orders(), b.Entries()}; }

// The entry the book should hold for a text: an id and an empty sprite name. The flag marks a text
// after which the page ends, as after the title.
CBookEntry Text(int32_t id, bool breakAfter = false) {
  return {CBookEntry::kText, id, "", breakAfter};
}

// The entry for an ideogram's picture, with -1 as its text id. The sprite name is asked of the
// book's own table, so the names themselves are checked as literals in TextIdsAndSprites.
CBookEntry Picture(int index) {
  return {CBookEntry::kSprite, -1, CIdeogramBook::GetIdeogramSprite(index), false};
}

const std::vector<CBookEntry> kOpening = {Text(2129, true), Text(1853), Text(1854), Text(1855),
                                          Text(1856, true)};

// A record: the given orders at their indexes, -1 elsewhere.
Bytes Record(std::initializer_list<std::pair<int, int64_t>> orders) {
  // The table starts at -1, the mark of an ideogram not known, so a case names just the orders it
  // needs. The values are 64 bits wide here and INT_MIN and INT_MAX still pass through I32
  // unchanged.
  int64_t table[CIdeogramBook::kIdeogramCount];
  for (int64_t& o : table) o = -1;
  for (auto [index, order] : orders) table[index] = order;
  Bytes b;
  for (int64_t o : table) b.I32(o);
  return b;
}

std::vector<uint8_t> Saved(const CIdeogramBook& b) {
  CMemorySaveOutput w;
  EXPECT_TRUE(b.SaveIdeogramBook(w));
  return w.Bytes();
}

bool Load(CIdeogramBook& b, const std::vector<uint8_t>& bytes) {
  CMemorySaveInput r(bytes);
  return b.LoadIdeogramBook(r);
}

TEST(IdeogramBook, OnlyTheLastIdeogramIsKnownAtFirstAndItAddsNoEntries) {
  CIdeogramBook b;
  // The loop goes one index past both ends of the table: -1 and 22 must answer false, not read
  // outside it.
  for (int i = -1; i <= 22; ++i) EXPECT_EQ(b.IsIdeogramKnown(i), i == 21) << i;
  EXPECT_EQ(b.FindIdeogramByOrder(1), 21);
  EXPECT_EQ(b.FindIdeogramByOrder(2), -1);
  EXPECT_TRUE(b.Entries().empty());
  EXPECT_EQ(b.CurrentPage(), 1);
  EXPECT_EQ(b.PageCount(), 1);
  // Index 21 already has order 1; learning it succeeds, keeps that order and adds neither picture
  // nor text.
  EXPECT_TRUE(b.LearnIdeogram(21));
  EXPECT_TRUE(b.Entries().empty());
  EXPECT_EQ(b.Orders()[21], 1);
}

TEST(IdeogramBook, TextIdsAndSprites) {
  struct Case {
    int index;
    int32_t textId;
    const char* sprite;
  };
  // Text ids follow the index from 2077, so index 12 gives 2077 + 12 = 2089. Index 21 has a text
  // but no sprite, and indexes outside the table give -1 and an empty name.
  const Case cases[] = {
      {0, 2077, "SPR\\I_alphabet_nourriture.SPR"},
      {12, 2089, "SPR\\I_alphabet_grandlunaire.SPR"},
      {20, 2097, "SPR\\I_alphabet_spores.SPR"},
      {21, 2098, ""},
      {22, -1, ""},
      {-1, -1, ""},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CIdeogramBook::GetIdeogramTextId(k.index), k.textId) << k.index;
    EXPECT_EQ(CIdeogramBook::GetIdeogramSprite(k.index), k.sprite) << k.index;
  }
}

TEST(IdeogramBook, LearningGivesTheNextOrderAndAddsEachEntryOnce) {
  CIdeogramBook b;
  ASSERT_TRUE(b.LearnIdeogram(5));
  ASSERT_TRUE(b.LearnIdeogram(2));
  // Order 1 belongs to index 21 from the start, so the first ideogram learnt here gets 2 and the
  // second gets 3.
  EXPECT_EQ(b.Orders()[5], 2);
  EXPECT_EQ(b.Orders()[2], 3);
  EXPECT_EQ(b.FindIdeogramByOrder(3), 2);
  ASSERT_TRUE(b.LearnIdeogram(5));
  EXPECT_EQ(b.Orders()[5], 2);
  // An ideogram adds its picture, then its text, in the order of learning: 5 gives text 2082, then
  // 2 gives 2079. The second LearnIdeogram(5) adds nothing.
  const std::vector<CBookEntry> expected = {Picture(5), Text(2082), Picture(2), Text(2079)};
  EXPECT_EQ(b.Entries(), expected);

  const Snapshot before = Snap(b);
  EXPECT_FALSE(b.LearnIdeogram(22));
  EXPECT_FALSE(b.LearnIdeogram(-1));
  EXPECT_TRUE(Snap(b) == before);
}

TEST(IdeogramBook, ClearingKeepsTheTableAndResettingForgetsIt) {
  CIdeogramBook b;
  b.LearnIdeogram(7);
  // Moves the page numbers away from 1, so that their return to 1 shows the clearing did it.
  b.SetPages(3, 4);
  b.ClearIdeogramBook();
  EXPECT_EQ(b.Entries(), kOpening);
  EXPECT_EQ(b.CurrentPage(), 1);
  EXPECT_EQ(b.PageCount(), 1);
  EXPECT_TRUE(b.IsIdeogramKnown(7));
  b.ClearIdeogramBook();
  EXPECT_EQ(b.Entries(), kOpening);  // the opening texts are not repeated
  b.LearnIdeogram(7);                // learnt again: its entries come back
  EXPECT_EQ(b.Entries().size(), kOpening.size() + 2);

  b.SetPages(2, 2);
  b.ResetIdeogramBook();
  EXPECT_EQ(b.Entries(), kOpening);
  EXPECT_EQ(b.PageCount(), 1);
  EXPECT_FALSE(b.IsIdeogramKnown(7));
  EXPECT_TRUE(Snap(b).orders == CIdeogramBook().Orders());
}

TEST(IdeogramBookSave, TableIsWrittenInitialisedEvenBeforeAnyOtherOperation) {
  EXPECT_EQ(Saved(CIdeogramBook()), Record({{21, 1}}).v);
  CIdeogramBook b;
  b.LearnIdeogram(3);
  b.LearnIdeogram(0);
  // The record is laid out by index, not by order of learning: index 0 comes first in the bytes
  // although it was learnt last.
  EXPECT_EQ(Saved(b), Record({{21, 1}, {3, 2}, {0, 3}}).v);
}

TEST(IdeogramBookSave, LoadRestoresOrdersAndListsIdeogramsInIndexOrder) {
  CIdeogramBook learnt;
  learnt.LearnIdeogram(3);
  learnt.LearnIdeogram(1);
  const std::vector<uint8_t> record = Saved(learnt);

  CIdeogramBook b;
  b.ResetIdeogramBook();
  // Gives the list an ideogram the record lacks: loading replaces the order table but appends to
  // the entries.
  b.LearnIdeogram(9);
  ASSERT_TRUE(Load(b, record));
  EXPECT_EQ(b.Orders(), learnt.Orders());
  EXPECT_FALSE(b.IsIdeogramKnown(9));  // -1 in the record
  std::vector<CBookEntry> expected = kOpening;
  for (const CBookEntry& e :
       {Picture(9), Text(2086), Picture(1), Text(2078), Picture(3), Text(2080)})
    expected.push_back(e);
  EXPECT_EQ(b.Entries(), expected);  // what was there stays, then 1 before 3

  // Learning after the load goes on from the highest stored order.
  ASSERT_TRUE(b.LearnIdeogram(4));
  // The record holds orders 1, 2 and 3, so the next one is 4.
  EXPECT_EQ(b.Orders()[4], 4);

  // A full table learnt to the last order loads, and nothing goes past it.
  CIdeogramBook full;
  for (int i = 0; i < CIdeogramBook::kIdeogramCount; ++i) full.LearnIdeogram(i);
  CIdeogramBook back;
  ASSERT_TRUE(Load(back, Saved(full)));
  EXPECT_EQ(back.Orders(), full.Orders());
  // Indexes 0 to 20 took orders 2 to 22 while 21 kept order 1, so the last order belongs to index
  // 20.
  EXPECT_EQ(back.FindIdeogramByOrder(22), 20);
}

TEST(IdeogramBookSave, DamagedRecordsFailWithALogAndChangeNothing) {
  struct Case {
    const char* what;
    Bytes record;
  };
  // Valid orders run from 1 to the number of ideograms known, with -1 for the others. With two
  // known, order 3 is already too high.
  const Case cases[] = {
      {"order 0", Record({{21, 1}, {4, 0}})},
      {"order -2", Record({{21, 1}, {4, -2}})},
      {"order past the number learnt", Record({{21, 1}, {4, 3}})},
      {"order INT_MAX", Record({{21, 1}, {4, INT_MAX}})},
      {"order INT_MIN", Record({{21, INT_MIN}})},
  };
  CIdeogramBook start;
  start.ResetIdeogramBook();
  start.LearnIdeogram(6);
  for (const Case& k : cases) {
    testsupport::LogCapture log;
    CIdeogramBook b = start;
    EXPECT_FALSE(Load(b, k.record.v)) << k.what;
    EXPECT_TRUE(Snap(b) == Snap(start)) << k.what;
    EXPECT_TRUE(log.Contains("ordre d'ideogramme invalide")) << k.what;
  }

  CIdeogramBook b = start;
  testsupport::ExpectEveryCutFails(
      Record({{21, 1}, {0, 2}}).v, [&b](CSaveInput& r) { return b.LoadIdeogramBook(r); },
      [&b] { return Snap(b); });
  // The starting book never learnt ideogram 0, so knowing it now shows that the uncut record was
  // loaded at the end.
  EXPECT_TRUE(b.IsIdeogramKnown(0));

  // Each order takes four bytes, which makes 4 x 22 = 88 bytes for the whole table.
  testsupport::ExpectEveryWriteFailureReported(
      4 * CIdeogramBook::kIdeogramCount,
      [&start](CSaveOutput& w) { return start.SaveIdeogramBook(w); });
}

}  // namespace
