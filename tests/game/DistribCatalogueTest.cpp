// The vending catalogue: prices and stock of known and absent names, key order, its save record.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "SaveBytes.h"
#include "game/SaveStream.h"
#include "game/stores/DistribCatalogue.h"
#include "support/LogCapture.h"

using namespace Vorngen;

namespace {

using testsupport::Bytes;

// "Fusil" in stock 2, "Gourde" at 0, "Pile" at 1.
CDistribCatalogue Stocked() {
  // The three prices are the buy price, the sell price while the stock is empty and the sell price
  // while there is stock. "Gourde" gets no stock call and so stays at 0.
  CDistribCatalogue c;
  c.SetDistribObjectPrice("Fusil", 120, 30, 40);
  c.SetDistribObjectPrice("Gourde", 15, 5, 7);
  c.SetDistribObjectPrice("Pile", 8, 2, 3);
  c.SetDistribObjectStock("Fusil", 2);
  c.SetDistribObjectStock("Pile", 1);
  return c;
}

std::vector<uint8_t> Saved(const CDistribCatalogue& c) {
  CMemorySaveOutput w;
  EXPECT_TRUE(c.SaveDistribCatalogue(w));
  return w.Bytes();
}

// Returns the result unchecked, because the callers expect success in some tests and refusal in
// others.
bool Load(CDistribCatalogue& c, const std::vector<uint8_t>& bytes) {
  CMemorySaveInput r(bytes);
  return c.LoadDistribCatalogue(r);
}

TEST(DistribCatalogue, PricesAndStockOfKnownAndAbsentNames) {
  CDistribCatalogue c = Stocked();
  struct Case {
    const char* name;
    int32_t buy, sell, stock;
  };
  // An absent name answers 10000 for both prices and 0 for the stock, so a stock of 0 alone
  // doesn't tell an absent name from an empty one.
  const Case cases[] = {
      {"Fusil", 120, 40, 2},                              // stocked: the stocked sell price
      {"Gourde", 15, 5, 0},                               // empty: the empty sell price
      {"Pile", 8, 3, 1},     {"fusil", 10000, 10000, 0},  // names are compared exactly
      {"", 10000, 10000, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.GetDistribObjectBuyPrice(k.name), k.buy) << k.name;
    EXPECT_EQ(c.GetDistribObjectPrice(k.name), k.sell) << k.name;
    EXPECT_EQ(c.GetDistribObjectStock(k.name), k.stock) << k.name;
  }

  // Setting the prices again keeps the stock; a new name starts at 0.
  c.SetDistribObjectPrice("Fusil", 1, 2, 3);
  EXPECT_EQ(c.GetDistribObjectStock("Fusil"), 2);
  // The earlier buy price of 120 is replaced although the stock of 2 is kept.
  EXPECT_EQ(c.GetDistribObjectBuyPrice("Fusil"), 1);
  c.SetDistribObjectPrice("Corde", -1, -1, -1);
  EXPECT_EQ(c.GetDistribObjectStock("Corde"), 0);
  // Negative prices are stored and returned as given; -1 here is the entry's own price, not the
  // 10000 of an absent name.
  EXPECT_EQ(c.GetDistribObjectPrice("Corde"), -1);
}

TEST(DistribCatalogue, StockChangesOnlyForKnownNamesAndNeverBelowZero) {
  CDistribCatalogue c = Stocked();
  EXPECT_TRUE(c.AddDistribObject("Gourde"));
  EXPECT_EQ(c.GetDistribObjectStock("Gourde"), 1);
  // With one unit in stock the sell price goes from 5 to 7: it follows the stock at each call.
  EXPECT_EQ(c.GetDistribObjectPrice("Gourde"), 7);
  EXPECT_TRUE(c.RemoveDistribObject("Gourde"));
  EXPECT_TRUE(c.RemoveDistribObject("Gourde"));  // already 0: true, stays 0
  EXPECT_EQ(c.GetDistribObjectStock("Gourde"), 0);

  // A copy of the whole table, so the comparison catches a new "Inconnu" entry as well as a
  // changed stock.
  const CDistribCatalogue::EntryTable before = c.Entries();
  EXPECT_FALSE(c.AddDistribObject("Inconnu"));
  EXPECT_FALSE(c.RemoveDistribObject("Inconnu"));
  EXPECT_FALSE(c.SetDistribObjectStock("Inconnu", 4));
  EXPECT_EQ(c.Entries(), before);

  // Adding at INT_MAX succeeds without changing the stock, since one more would overflow the
  // signed count.
  ASSERT_TRUE(c.SetDistribObjectStock("Pile", INT_MAX));
  EXPECT_TRUE(c.AddDistribObject("Pile"));
  EXPECT_EQ(c.GetDistribObjectStock("Pile"), INT_MAX);

  // The reset clears the stocks but keeps the three names and their prices.
  c.ResetDistribStock();
  for (const auto& [name, entry] : c.Entries()) EXPECT_EQ(entry.stock, 0) << name;
  EXPECT_EQ(c.GetDistribObjectBuyPrice("Fusil"), 120);
  EXPECT_EQ(c.Entries().size(), 3u);
}

// Names are ordered by byte value, so "Zinc" comes before "arc": capitals precede small letters.
// Entries with no stock are written too, hence the count of 6.
TEST(DistribCatalogueSave, RecordHoldsEveryNameInByteOrderWithItsStock) {
  CDistribCatalogue c = Stocked();
  c.SetDistribObjectPrice("\xE9tui", 1, 1, 1);  // a high byte sorts after every letter
  c.SetDistribObjectPrice("Zinc", 1, 1, 1);
  c.SetDistribObjectPrice("arc", 1, 1, 1);
  ASSERT_TRUE(c.SetDistribObjectStock("arc", 9));
  Bytes expected;
  expected.I32(6)
      .Name("Fusil")
      .I32(2)
      .Name("Gourde")
      .I32(0)
      .Name("Pile")
      .I32(1)
      .Name("Zinc")
      .I32(0)
      .Name("arc")
      .I32(9)
      .Name("\xE9tui")
      .I32(0);
  EXPECT_EQ(Saved(c), expected.v);
  // An empty catalogue still writes its count, so the record is never zero bytes long.
  EXPECT_EQ(Saved(CDistribCatalogue()), Bytes().I32(0).v);
}

TEST(DistribCatalogueSave, LoadSetsTheStockOfKnownNamesOnly) {
  CDistribCatalogue c = Stocked();
  c.SetDistribObjectPrice("Corde", 4, 4, 4);
  ASSERT_TRUE(c.SetDistribObjectStock("Corde", 6));
  Bytes record;
  // The unknown name stands between two known ones: its stock has to be read past for "Gourde" to
  // get its 3.
  record.I32(3).Name("Fusil").I32(0).Name("Inconnu").I32(5).Name("Gourde").I32(3);
  ASSERT_TRUE(Load(c, record.v));
  EXPECT_EQ(c.GetDistribObjectStock("Fusil"), 0);
  EXPECT_EQ(c.GetDistribObjectStock("Gourde"), 3);
  EXPECT_EQ(c.GetDistribObjectStock("Pile"), 1);   // not in the record: kept
  EXPECT_EQ(c.GetDistribObjectStock("Corde"), 6);  // likewise
  EXPECT_EQ(c.GetDistribObjectStock("Inconnu"), 0);
  // The stock query also gives 0 for an absent name, so the table itself is checked for an added
  // entry.
  EXPECT_EQ(c.Entries().count("Inconnu"), 0u);
  EXPECT_EQ(c.GetDistribObjectBuyPrice("Gourde"), 15);  // prices are not in the record

  // Round trip into a catalogue whose scripts set the same prices.
  CDistribCatalogue saved = Stocked();
  // The names and prices must be set before the load, which fills in stocks and creates no
  // entries.
  CDistribCatalogue fresh = Stocked();
  fresh.ResetDistribStock();
  ASSERT_TRUE(Load(fresh, Saved(saved)));
  EXPECT_EQ(fresh.Entries(), saved.Entries());
}

TEST(DistribCatalogueSave, DamagedRecordsFailWithALogAndChangeNothing) {
  struct Case {
    const char* what;
    Bytes record;
  };
  // Enough bytes follow the bad lengths 256 and -4 that the length itself is refused, not a lack
  // of data.
  Bytes padding;
  padding.v.assign(300, 'x');
  const Case cases[] = {
      {"negative count", Bytes().I32(-1)},
      {"count past the end", Bytes().I32(2).Name("Fusil").I32(0)},
      {"huge count", Bytes().I32(INT_MAX).Name("Fusil").I32(0)},
      {"name longer than 255", Bytes().I32(1).I32(256).Append(padding).I32(0)},
      {"negative name length", Bytes().I32(1).I32(-4).Append(padding)},
      {"name length past the end", Bytes().I32(1).I32(200).Append(Bytes().Name("Pile"))},
      {"damage after a good entry", Bytes().I32(2).Name("Fusil").I32(7).I32(INT_MIN)},
  };
  // A new log and catalogue for each case keep one refusal from hiding another. In the last case
  // "Fusil" is read with 7 before the damage, yet its stock must still be 2, so stocks can't be
  // applied while the record is being read.
  for (const Case& k : cases) {
    testsupport::LogCapture log;
    CDistribCatalogue c = Stocked();
    EXPECT_FALSE(Load(c, k.record.v)) << k.what;
    EXPECT_EQ(c.Entries(), Stocked().Entries()) << k.what;
    EXPECT_TRUE(log.Contains("Erreur( CDistribCatalogue \\ LoadDistribCatalogue )")) << k.what;
  }
}

TEST(DistribCatalogueSave, LongestNameRoundTripsAndEveryCutFails) {
  const std::string longest(255, 'n');
  CDistribCatalogue saved = Stocked();
  saved.SetDistribObjectPrice(longest, 1, 1, 1);
  ASSERT_TRUE(saved.SetDistribObjectStock(longest, 5));
  const std::vector<uint8_t> whole = Saved(saved);

  CDistribCatalogue c = Stocked();
  // The loading catalogue has to know the longest name too, or its stock of 5 would be skipped.
  c.SetDistribObjectPrice(longest, 1, 1, 1);
  testsupport::ExpectEveryCutFails(
      whole, [&c](CSaveInput& r) { return c.LoadDistribCatalogue(r); },
      [&c] { return c.Entries(); });
  // The stock of the longest name started at 0 here, so equality shows that the uncut record was
  // loaded as well.
  EXPECT_EQ(c.Entries(), saved.Entries());
}

TEST(DistribCatalogueSave, FailedWritesAndOverlongNamesAreReported) {
  CDistribCatalogue c = Stocked();
  // The size of a complete record gives the range of places where a write can fail.
  testsupport::ExpectEveryWriteFailureReported(
      Saved(c).size(), [&c](CSaveOutput& w) { return c.SaveDistribCatalogue(w); });

  testsupport::LogCapture log;
  // The catalogue accepts a name of 256 characters; it is the save that refuses it, one past the
  // 255 that a load allows.
  c.SetDistribObjectPrice(std::string(256, 'n'), 1, 1, 1);
  CMemorySaveOutput w;
  EXPECT_FALSE(c.SaveDistribCatalogue(w));
  EXPECT_TRUE(log.Contains("nom trop long"));
}

}  // namespace
