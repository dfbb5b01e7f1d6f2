// Save records of held objects and of the combination manager: layout, round trips, damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "SaveBytes.h"
#include "game/SaveStream.h"
#include "game/inventory/CombiManager.h"
#include "support/LogCapture.h"

using namespace Vorngen;

namespace {

using testsupport::Bytes;
using testsupport::LimitedWriter;

// A save stores ages relative to now, so the same state saved at another time can give other
// bytes. EXPECT is used because ASSERT cannot appear in a function that returns a value.
std::vector<uint8_t> Saved(const CCombiManager& m, uint32_t now) {
  CMemorySaveOutput w;
  EXPECT_TRUE(m.Save(w, now));
  return w.Bytes();
}

// Hands the result back unchecked, since the damage cases expect a failure.
bool LoadBytes(CCombiManager& m, const std::vector<uint8_t>& bytes, uint32_t now) {
  CMemorySaveInput r(bytes);
  return m.Load(r, now);
}

// Fields of a small hand-made block; each damage case changes one.
struct BlockFields {
  // The fields are 64 bits wide so that one type can hold negative counts as well as 0xFFFFFFFF.
  int64_t markedCount = 1;
  int64_t ruleCount = 1;
  int64_t operandCount = 2;
  int64_t state = 1;
  int64_t nameLength = 1;  // of the first operand, whose name is "A"
  int64_t pendingCount = 1;
  int64_t phase = 0;
  int64_t doneCount = 0;
};

// Writes the sections in the order Load expects: marked names, rules, pending combinations,
// finished ones and the serial counter. The defaults give a valid block with one marked name, one
// rule, one pending combination and none finished.
Bytes Block(const BlockFields& f = {}) {
  Bytes b;
  b.I32(f.markedCount).Name("C");
  b.I32(f.ruleCount).Name("Combi500");
  b.I32(f.operandCount);
  // The length is written apart from the single letter, so that a case can claim a length the data
  // does not have.
  b.I32(f.nameLength).v.push_back('A');
  // The rest of the first element, written by hand: age, serial, state and kept flag.
  b.I32(0).I32(-1).I32(f.state).I32(0);
  b.Element("B", 0, -1, 0, 1).I32(1).Element("[C]").Name("I_Info");
  b.I32(f.pendingCount).I32(9);
  // The pending combination follows "Combi020", which the block does not contain; the loading test
  // relies on that.
  b.I32(1).Element("A", 250, 4, 2, 0).I32(0).Name("").Name("Combi020").I32(f.phase);
  b.I32(f.doneCount);
  b.I32(33);
  return b;
}

TEST(CombiSaveLayout, UnusedManagerWritesMarkedResultsRulesTwoEmptyMapsAndTheCounter) {
  CCombiManager m;
  const uint32_t now = 5000;
  std::vector<uint8_t> bytes = Saved(m, now);
  CMemorySaveInput r(bytes);
  int32_t count;
  ASSERT_TRUE(ReadSaveInt32(r, count));
  // This count and the 77 below describe the declared table. Adding a marked result or a rule
  // means changing them, the 77 in the byte comparison further down and the golden file.
  EXPECT_EQ(count, 17);
  // Adds up the size of the first section, 4 bytes for the count and then 4 plus the length for
  // each name, to find where the rules begin.
  size_t markedBytes = 4;
  for (const auto& [name, flag] : m.MarkedResults()) {
    std::string read;
    ASSERT_TRUE(ReadName(r, read));
    EXPECT_EQ(read, name);
    markedBytes += 4 + name.size();
  }
  ASSERT_TRUE(ReadSaveInt32(r, count));
  EXPECT_EQ(count, 77);
  for (const auto& [id, rule] : m.Rules()) {
    std::string read;
    CCombi combi;
    ASSERT_TRUE(ReadName(r, read));
    EXPECT_EQ(read, id);
    // Reading with the same now as the save brings back the unset time: age 5001 gives 5000 -
    // 5001, which wraps to the highest 32-bit value.
    ASSERT_TRUE(CCombiManager::ReadCombi(combi, r, now));
    EXPECT_EQ(combi, rule) << id;
  }
  int32_t pending, done, serial;
  ASSERT_TRUE(ReadSaveInt32(r, pending) && ReadSaveInt32(r, done) && ReadSaveInt32(r, serial));
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(r.Remaining(), 0u);
  // The saved number is the next serial to hand out, so the first one drawn after the save equals
  // it.
  EXPECT_EQ(CCombiManager::NewObjectSerial(), serial);

  // The first rule, byte for byte: a slot's unset time is written as the age now + 1.
  Bytes first;
  first.I32(77)
      .Name("Combi001")
      .I32(2)
      .Element("SangleCourte", now + 1)
      .Element("SangleMoyenne", now + 1);
  first.I32(1).Element("SangleLongue", now + 1).Name("");
  // std::equal reads as many bytes as the expected list has, so the saved data must be at least
  // that long past the offset.
  ASSERT_GE(bytes.size(), markedBytes + first.v.size());
  EXPECT_TRUE(std::equal(first.v.begin(), first.v.end(), bytes.begin() + markedBytes));
}

// Saves a mixture: a combination still open, one completed and then deleted, and one made by
// taking an object apart.
TEST(CombiSaveRoundTrip, SaveLoadSaveGivesIdenticalBytesAndTheSameState) {
  CCombiManager m;
  int a, b;
  int32_t open, done, decomposed;
  ASSERT_TRUE(m.FindMatchingCombis({"FruitDeGladiata", 1, 900}, {"Casserole", 2, 800}, a, b, open));
  ASSERT_TRUE(m.FindMatchingCombis({"BidonDAcide", 3, 700}, {"CotonLunaire", 4, 600}, a, b, done));
  m.CompleteCombi(done);
  m.DeleteCombi(done);
  ASSERT_TRUE(m.DecomposeObject({"PoudreAFusil"}, decomposed));
  // The open combination has three operands, so three calls walk over them and the fourth moves on
  // to the result. The position is part of the instance and has to survive the save.
  CCombiElement e;
  m.GetFirstElement(open, e);
  m.GetNextElement(open, e);
  m.GetNextElement(open, e);
  m.GetNextElement(open, e);  // phase 1
  std::vector<uint8_t> first = Saved(m, 10000);
  // Draws the value just saved and thereby moves the shared counter on, so the equal number after
  // loading shows that Load set it back.
  int32_t counter = CCombiManager::NewObjectSerial();

  CCombiManager n;
  ASSERT_TRUE(LoadBytes(n, first, 20000));
  // The bytes match although the clock differs, because ages are stored: 10000 - 900 = 9100 is
  // read as time 20000 - 9100 = 10900, which again gives 9100.
  EXPECT_EQ(Saved(n, 20000), first);
  EXPECT_EQ(CCombiManager::NewObjectSerial(), counter);  // the saved value comes back

  EXPECT_EQ(n.GetFirstCombiSerial(), open);
  // The finished combination was deleted, so the walk over the pending ones goes straight from the
  // open one to the decomposed one.
  EXPECT_EQ(n.GetNextCombiSerial(open), decomposed);
  EXPECT_EQ(n.GetCombiId(open), "Combi020");
  EXPECT_EQ(n.GetCombiId(decomposed), m.GetCombiId(decomposed));
  EXPECT_EQ(n.GetCombiInstance(open)->phase, kCombiCursorResult);
  const CCombiElement& held = n.GetCombiInstance(open)->combi.operands[1];
  EXPECT_EQ(held.Name(), "FruitDeGladiata");
  EXPECT_EQ(held.object.serial, 1);
  EXPECT_EQ(held.object.time, 900u + 10000u);  // same age, 10 s later
  EXPECT_EQ(held.state, kCombiStatePlaced);
  EXPECT_EQ(n.Rules().at("Combi015").results[0].state, kCombiStateKnown);
  // The finished record outlives the deletion: the recipe is found by the result's name together
  // with the serial of the combination.
  EXPECT_EQ(n.GetFirstRecipeElement({"Fulmicoton", done}, e), kCombiCursorOperand);
  EXPECT_EQ(e.object.serial, 3);
  EXPECT_EQ(e.object.time, 700u + 10000u);
}

TEST(CombiSaveRecords, HeldObjectKeepsItsAgeWhateverTheClockReadsAtLoad) {
  CInventoryObject held("Champignon", 8, 1000);
  CMemorySaveOutput w;
  ASSERT_TRUE(held.Write(w, 6000));
  // The record holds the name, the age 6000 - 1000 = 5000 and the serial, in that order.
  EXPECT_EQ(w.Bytes(), Bytes().Name("Champignon").I32(5000).I32(8).v);
  // At 100 the age is greater than the clock, so the time wraps below zero; the unsigned
  // subtraction further down still gives 5000.
  for (uint32_t loadTime : {100u, 6000u, 0xFFFFFF00u}) {
    CMemorySaveInput r(w.Bytes());
    CInventoryObject read;
    ASSERT_TRUE(read.Read(r, loadTime));
    EXPECT_EQ(read.name, "Champignon");
    EXPECT_EQ(read.serial, 8);
    EXPECT_EQ(loadTime - read.time, 5000u) << loadTime;
  }
}

TEST(CombiSaveRecords, ElementStateAndKeptFlag) {
  struct Case {
    int64_t state, kept;
    bool ok;
    bool expectKept;
  };
  // States 0 to 3 are accepted, while 4 and -1 are refused. A kept flag other than 0 reads as
  // true, be it 7 or -1.
  const Case cases[] = {
      {0, 0, true, false}, {3, 1, true, true},   {2, 7, true, true},
      {1, -1, true, true}, {4, 0, false, false}, {-1, 0, false, false},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    Bytes b;
    b.Element("Fusil", 10, 5, c.state, c.kept);
    CMemorySaveInput r(b.v);
    CCombiElement e;
    // A marker that must still be there after a refused read, as the element may change only when
    // the record is valid.
    e.object.name = "avant";
    EXPECT_EQ(CCombiManager::ReadCombiElement(e, r, 100), c.ok) << c.state << " " << c.kept;
    if (c.ok) {
      EXPECT_EQ(e.Name(), "Fusil");
      EXPECT_EQ(e.state, c.state);
      EXPECT_EQ(e.kept, c.expectKept);
      EXPECT_EQ(e.object.time, 90u);
    } else {
      EXPECT_EQ(e.Name(), "avant");
      EXPECT_TRUE(log.Contains("etat invalide"));
    }
  }
}

TEST(CombiSaveRecords, NameLengthsOutsideTheirStorageAreRefused) {
  struct Case {
    int64_t length;
    bool ok;
  };
  // 255 is the longest length accepted, and 0 gives an empty name.
  const Case cases[] = {{0, true},   {1, true},        {255, true},     {256, false},
                        {-1, false}, {INT_MAX, false}, {INT_MIN, false}};
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    Bytes b;
    b.I32(c.length);
    // 300 bytes follow the length in each case, so 256 is refused for exceeding the limit and not
    // because the data runs out.
    b.v.resize(b.v.size() + 300, 'x');
    CMemorySaveInput r(b.v);
    std::string name = "avant";
    EXPECT_EQ(ReadName(r, name), c.ok) << c.length;
    if (c.ok) {
      EXPECT_EQ(name, std::string(static_cast<size_t>(c.length), 'x'));
    } else {
      EXPECT_EQ(name, "avant");
      EXPECT_TRUE(log.Contains("longueur de nom invalide")) << c.length;
    }
  }

  // The writer keeps to the same limit: 255 characters make the round trip and 256 are refused at
  // Write, so no record is produced whose name length the reader would reject.
  std::string longest(255, 'n');
  CMemorySaveOutput w;
  ASSERT_TRUE(CInventoryObject(longest, 1, 0).Write(w, 0));
  CMemorySaveInput r(w.Bytes());
  CInventoryObject read;
  ASSERT_TRUE(read.Read(r, 0));
  EXPECT_EQ(read.name, longest);

  testsupport::LogCapture log;
  CMemorySaveOutput tooLong;
  EXPECT_FALSE(CInventoryObject(std::string(256, 'n')).Write(tooLong, 0));
  EXPECT_TRUE(log.Contains("nom trop long"));
}

TEST(CombiSaveRecords, NameStopsAtItsFirstZeroByte) {
  Bytes b;
  // The explicit length of 5 is needed, since building the string from the literal alone would
  // already stop at the zero byte.
  b.Name(std::string("ab\0cd", 5)).I32(77);
  CMemorySaveInput r(b.v);
  std::string name;
  int32_t after;
  ASSERT_TRUE(ReadName(r, name));
  EXPECT_EQ(name, "ab");
  // All five bytes must be consumed although the name keeps only two; otherwise this read would
  // start inside the name.
  ASSERT_TRUE(ReadSaveInt32(r, after));
  EXPECT_EQ(after, 77);
}

TEST(CombiSaveRecords, ReadCombiReplacesTheRecordOnlyWhenWhole) {
  CCombi record;
  record.operands.resize(3);
  record.info = "vieux";
  Bytes b;
  b.I32(1).Element("X").I32(0).Name("I_Neuf");
  {
    // One byte short cuts the last letter of the info name, so the failure comes after the
    // operands and results have been read, and even then the record must keep its old content.
    CMemorySaveInput r(b.v.data(), b.v.size() - 1);
    EXPECT_FALSE(CCombiManager::ReadCombi(record, r, 0));
    EXPECT_EQ(record.operands.size(), 3u);
    EXPECT_EQ(record.info, "vieux");
  }
  CMemorySaveInput r(b.v);
  ASSERT_TRUE(CCombiManager::ReadCombi(record, r, 0));
  // One operand and not four: the new list replaces the three old elements instead of being added
  // to them.
  ASSERT_EQ(record.operands.size(), 1u);
  EXPECT_EQ(record.operands[0].Name(), "X");
  EXPECT_TRUE(record.results.empty());
  EXPECT_EQ(record.info, "I_Neuf");
}

// The default block holds a single rule, so nothing of the declared table may remain after the
// load.
TEST(CombiSaveLoad, LoadingReplacesTheRuleTableAndDropsLinksToRulesItLacks) {
  CCombiManager m;
  ASSERT_TRUE(LoadBytes(m, Block().v, 1000));
  ASSERT_EQ(m.Rules().size(), 1u);
  EXPECT_FALSE(m.Rules().count("Combi020"));
  const CCombi& rule = m.Rules().at("Combi500");
  EXPECT_EQ(rule.operands[0].state, kCombiStateKnown);
  EXPECT_TRUE(rule.operands[1].kept);
  EXPECT_EQ(rule.results[0].Name(), "[C]");  // names are stored as they are
  EXPECT_EQ(rule.info, "I_Info");
  EXPECT_TRUE(m.IsMarkedResult("C"));
  EXPECT_FALSE(m.IsMarkedResult("SangleLongue"));
  // The pending combination names a rule that is not loaded: it follows none.
  ASSERT_NE(m.GetCombiInstance(9), nullptr);
  EXPECT_FALSE(m.GetCombiInstance(9)->rule.has_value());
  EXPECT_EQ(m.GetCombiId(9), "");
  // Only the link is dropped; the combination stays pending and keeps its operands.
  EXPECT_EQ(m.GetCombiInstance(9)->combi.operands[0].object.serial, 4);
  // The counter comes from the last field of the block, even if that sets the shared counter back.
  EXPECT_EQ(CCombiManager::NewObjectSerial(), 33);

  // With its rule present the link is kept.
  Bytes linked;
  // An instance with no operands, no results and no info, then the rule id and phase 2. The id is
  // checked against the rules loaded in this manager, so the block above has to be loaded first.
  linked.I32(0).I32(0).Name("").Name("Combi500").I32(2);
  CMemorySaveInput r(linked.v);
  CCombiInstance instance;
  ASSERT_TRUE(m.ReadCombiInstance(instance, r, 0));
  EXPECT_EQ(instance.rule, std::optional<std::string>("Combi500"));
  EXPECT_EQ(instance.phase, kCombiCursorFinished);
}

TEST(CombiSaveLoad, DamagedBlocksFailWithALogAndChangeNothing) {
  struct Case {
    const char* what;
    BlockFields fields;
  };
  // Builds default fields with a single change, so each row fails for the reason it names.
  auto with = [](auto change) {
    BlockFields f;
    change(f);
    return f;
  };
  // A count that is too high makes the reader take the following fields for one more record. With
  // doneCount 1, for instance, only the final 33 is left to serve as a whole finished record.
  const Case cases[] = {
      {"negative marked count", with([](BlockFields& f) { f.markedCount = -1; })},
      {"marked count past the end", with([](BlockFields& f) { f.markedCount = 100000; })},
      {"negative rule count", with([](BlockFields& f) { f.ruleCount = -5; })},
      {"huge element count", with([](BlockFields& f) { f.operandCount = 0xFFFFFFFF; })},
      {"element count past the end", with([](BlockFields& f) { f.operandCount = 3; })},
      {"bad state", with([](BlockFields& f) { f.state = 9; })},
      {"name too long", with([](BlockFields& f) { f.nameLength = 256; })},
      {"negative name length", with([](BlockFields& f) { f.nameLength = -2; })},
      {"pending count past the end", with([](BlockFields& f) { f.pendingCount = 2; })},
      {"bad phase", with([](BlockFields& f) { f.phase = 3; })},
      {"done count past the end", with([](BlockFields& f) { f.doneCount = 1; })},
  };
  CCombiManager m;
  int a, b;
  int32_t serial;
  // Gives the manager a pending combination and known slots, so that a partial load would have
  // something to destroy.
  ASSERT_TRUE(m.FindMatchingCombis({"Casserole"}, {"FruitDeGladiata"}, a, b, serial));
  std::vector<uint8_t> before = Saved(m, 0);
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    EXPECT_FALSE(LoadBytes(m, Block(c.fields).v, 0)) << c.what;
    EXPECT_TRUE(log.Contains("Erreur( CCombiManager \\ Load )")) << c.what;
    // Comparing the saved bytes covers the rules, marks, combinations and counter in one check.
    EXPECT_EQ(Saved(m, 0), before) << c.what;
  }
}

TEST(CombiSaveLoad, EveryTruncationFailsAndChangesNothing) {
  CCombiManager m;
  // Starts from the small block to keep the data short, because the loop loads and saves once for
  // each byte of it.
  ASSERT_TRUE(LoadBytes(m, Block().v, 0));
  std::vector<uint8_t> whole = Saved(m, 0);
  // The uncut data has to load, or the failures below would say nothing about truncation.
  ASSERT_TRUE(LoadBytes(m, whole, 0));
  for (size_t size = 0; size < whole.size(); ++size) {
    CMemorySaveInput r(whole.data(), size);
    ASSERT_FALSE(m.Load(r, 0)) << size;
    ASSERT_EQ(Saved(m, 0), whole) << size;
  }
}

TEST(CombiSaveLoad, EveryWriteFailureIsReported) {
  CCombiManager m;
  ASSERT_TRUE(LoadBytes(m, Block().v, 0));
  int a, b;
  int32_t serial;
  // Uses the block's own rule to add a second combination, which is then completed, so that Save
  // has more to write than the block's pending one.
  ASSERT_TRUE(m.FindMatchingCombis({"A"}, {"B"}, a, b, serial));
  m.CompleteCombi(serial);
  std::vector<uint8_t> whole = Saved(m, 0);
  // Tries each limit from 0 up to one byte short of the full size, so a write whose failure is
  // ignored would show at its own offset.
  for (size_t limit = 0; limit < whole.size(); ++limit) {
    LimitedWriter w(limit);
    ASSERT_FALSE(m.Save(w, 0)) << limit;
  }
  // The exact size must be enough, which shows that the failures above came from the limit alone.
  LimitedWriter enough(whole.size());
  EXPECT_TRUE(m.Save(enough, 0));
}

}  // namespace
