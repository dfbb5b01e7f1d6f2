// The combination history: which records it keeps, clearing, its save block.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "SaveBytes.h"
#include "game/SaveStream.h"
#include "game/inventory/CombiManager.h"
#include "game/stores/CombiHistory.h"
#include "support/LogCapture.h"

using namespace Vorngen;

namespace {

using testsupport::Bytes;

// Builds combination records from bare names and checks what the history does with them when
// adding, clearing, saving and loading. Element and Combi make the records, Filled gives a fixed
// history of two, and Saved turns a history into bytes at a given clock. The save tests compare
// those bytes with a block written by hand, then feed whole, damaged and shortened blocks back
// through LoadCombiHistory. A history already holding records is used there, so that a failed load
// can be seen to leave them alone.
CCombiElement Element(const std::string& name, int32_t serial = -1, uint32_t time = 0) {
  CCombiElement e;
  e.object = CInventoryObject(name, serial, time);
  e.state = kCombiStateKnown;
  return e;
}

// Operands get serial 4 and time 100 while results keep the defaults -1 and 0, so a record carries
// both kinds of element through a save.
CCombi Combi(std::vector<std::string> operands, std::vector<std::string> results,
             std::string info = "") {
  CCombi c;
  for (const std::string& name : operands) c.operands.push_back(Element(name, 4, 100));
  for (const std::string& name : results) c.results.push_back(Element(name));
  c.info = std::move(info);
  return c;
}

// Two records.
CCombiHistory Filled() {
  CCombiHistory h;
  h.AddCombiHistoryEntry(Combi({"Corde", "Crochet"}, {"Grappin"}, "I_Grappin"));
  h.AddCombiHistoryEntry(Combi({"Bidon", "Acide", "Coton"}, {"Fulmicoton", "Bidon"}));
  return h;
}

std::vector<uint8_t> Saved(const CCombiHistory& h, uint32_t now) {
  CMemorySaveOutput w;
  EXPECT_TRUE(h.SaveCombiHistory(w, now));
  return w.Bytes();
}

// The filter compares the name exactly: "NULL" alone is refused, "null" is kept, and one real name
// beside "NULL" is enough. The expected size grows only for kept records, so a refused one that
// still reached the list would fail here.
TEST(CombiHistory, RecordsWithoutARealResultAreNotKept) {
  struct Case {
    const char* what;
    std::vector<std::string> results;
    bool added;
  };
  const Case cases[] = {
      {"no result", {}, false},
      {"only NULL", {"NULL"}, false},
      {"null in another case", {"null"}, true},
      {"NULL then another", {"NULL", "Fusil"}, true},
      {"one object", {"Fusil"}, true},
  };
  CCombiHistory h;
  size_t size = 0;
  for (const Case& k : cases) {
    EXPECT_EQ(h.AddCombiHistoryEntry(Combi({"A", "B"}, k.results)), k.added) << k.what;
    if (k.added) ++size;
    ASSERT_EQ(h.Records().size(), size) << k.what;
  }

  // The history keeps its own copy.
  CCombi record = Combi({"X"}, {"Y"});
  ASSERT_TRUE(h.AddCombiHistoryEntry(record));
  record.results[0].object.name = "Z";
  EXPECT_EQ(h.Records().back().results[0].Name(), "Y");

  h.SetPages(2, 3);
  h.ClearCombiHistory();
  EXPECT_TRUE(h.Records().empty());
  EXPECT_EQ(h.CurrentPage(), 2);  // the pages belong to the screen
}

TEST(CombiHistorySave, BlockIsTheCountThenEachCombinationRecord) {
  const CCombiHistory h = Filled();
  const uint32_t now = 900;
  CMemorySaveOutput expected;
  ASSERT_TRUE(WriteSaveUInt32(expected, 2));
  for (const CCombi& c : h.Records()) ASSERT_TRUE(CCombiManager::WriteCombi(c, expected, now));
  EXPECT_EQ(Saved(h, now), expected.Bytes());
  // An empty history still writes its count, a single 32-bit zero.
  EXPECT_EQ(Saved(CCombiHistory(), now), Bytes().I32(0).v);

  // Loading replaces what was there; the ages carry over to the new clock.
  CCombiHistory loaded;
  loaded.AddCombiHistoryEntry(Combi({"Old"}, {"Older"}));
  CMemorySaveInput r(expected.Bytes());
  ASSERT_TRUE(loaded.LoadCombiHistory(r, now + 50));
  ASSERT_EQ(loaded.Records().size(), 2u);
  EXPECT_EQ(loaded.Records()[1].results[0].Name(), "Fulmicoton");
  EXPECT_EQ(loaded.Records()[0].info, "I_Grappin");
  // Time 100 saved at clock 900 is an age of 800; loaded at clock 950 it becomes 150. Saving again
  // at 950 gives the age 800 once more, hence the same bytes below.
  EXPECT_EQ(loaded.Records()[0].operands[1].object.time, 150u);
  EXPECT_EQ(Saved(loaded, now + 50), expected.Bytes());
}

TEST(CombiHistorySave, DamagedBlocksFailWithALogAndChangeNothing) {
  Bytes one;  // a whole record: one operand, one result, no info
  one.I32(1).Element("A", 0, -1, 1).I32(1).Element("B").Name("");
  struct Case {
    const char* what;
    Bytes block;
    const char* log;
  };
  // The counts 5 and 0xFFFFFFFF are each followed by one record only. In the last case the first
  // record reads whole before the length -5 fails, so records must not reach the history one by
  // one as they are read.
  const Case cases[] = {
      {"count past the end", Bytes().I32(5).Append(one), "nombre d'entrees invalide"},
      {"huge count", Bytes().I32(0xFFFFFFFF).Append(one), "nombre d'entrees invalide"},
      {"bad element state", Bytes().I32(1).I32(1).Element("A", 0, -1, 7).I32(0).Name(""),
       "etat invalide"},
      {"element name too long", Bytes().I32(1).I32(1).I32(300).Append(one).Append(one),
       "longueur de nom invalide"},
      {"damage in the second record", Bytes().I32(2).Append(one).I32(1).I32(-5).Append(one),
       "longueur de nom invalide"},
  };
  for (const Case& k : cases) {
    // A new capture for each case keeps an earlier case's message from satisfying a later one.
    testsupport::LogCapture log;
    CCombiHistory h = Filled();
    CMemorySaveInput r(k.block.v);
    EXPECT_FALSE(h.LoadCombiHistory(r, 0)) << k.what;
    EXPECT_EQ(h.Records(), Filled().Records()) << k.what;
    EXPECT_TRUE(log.Contains(k.log)) << k.what;
    EXPECT_TRUE(log.Contains("Erreur( CCombiHistory \\ LoadCombiHistory )")) << k.what;
  }
}

TEST(CombiHistorySave, EveryCutFailsAndEveryWriteFailureIsReported) {
  const CCombiHistory saved = Filled();
  // Saving and loading both use clock 0, so times come back unchanged and whole records can be
  // compared at the end.
  const std::vector<uint8_t> whole = Saved(saved, 0);
  CCombiHistory h;
  h.AddCombiHistoryEntry(Combi({"Old"}, {"Older"}));
  testsupport::ExpectEveryCutFails(
      whole, [&h](CSaveInput& r) { return h.LoadCombiHistory(r, 0); },
      [&h] { return h.Records(); });
  // The history began with the "Old" record, so finding the saved ones here means the complete
  // block was loaded during the run of cuts.
  EXPECT_EQ(h.Records(), saved.Records());

  testsupport::ExpectEveryWriteFailureReported(
      whole.size(), [&saved](CSaveOutput& w) { return saved.SaveCombiHistory(w, 0); });
}

}  // namespace
