// savetool dump of a game save: a save whose journal, inventory and interface-state sections are
// written by the game's own save code from known values, beside script records and a script
// block, prints every field read back, ages as they were saved.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SaveBytes.h"
#include "authoring/SaveFileWriter.h"
#include "game/SaveStream.h"
#include "game/dialog/DialogManager.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "game/stores/CombiHistory.h"
#include "game/stores/DistribCatalogue.h"
#include "game/stores/IdeogramBook.h"
#include "game/stores/Journal.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"
#include "ui/SprItem.h"

using namespace Vorngen;

namespace {

using authoring::SaveRecordContent;
using testsupport::Bytes;

// The clock reads 1000 ms all along: an object obtained at time t is saved (1000 - t) ms old,
// and an object without a time (all bits set) 1001 ms old.
constexpr uint32_t kNow = 1000;
// Ages are 32-bit unsigned differences, so 1000 - 0xFFFFFFFF wraps round to 1001. That is where
// the 1001 ms in the expected text comes from.
constexpr uint32_t kNoTime = CInventoryObject::kNoTime;

// Runs one save function on a fresh memory output and gives back its bytes. A refused write is
// reported with EXPECT, since ASSERT needs a function that returns void.
template <class Write>
std::vector<uint8_t> Written(Write write) {
  CMemorySaveOutput out;
  EXPECT_TRUE(write(out));
  return out.Bytes();
}

class SaveDump : public ::testing::Test {
 protected:
  // The inventory functions work on process-wide state, so the test starts from a reset inventory
  // tied to this fixture's combination manager. The clock is checked first because the expected
  // ages hold only at 1000 ms.
  void SetUp() override {
    ASSERT_EQ(TimeGetTime(), kNow);
    InitInventory();
    SetInventoryCombiManager(&combis);
  }
  void TearDown() override {
    DiscardHandObject();
    InitInventory();
    // The inventory state outlives the fixture, so its pointer to combis has to be cleared before
    // combis is destroyed.
    SetInventoryCombiManager(nullptr);
  }

  // The combination manager's state: one marked result, one rule, a pending combination that
  // follows it and a performed one whose rule the table does not hold, and the serial counter.
  void FillCombinations() {
    // Each list is preceded by its count, and the fields stand in the order Load reads them. Ages
    // count back from the kNow given to Load: 40 means obtained at 960, which is 40 ms old again
    // when saved at the same clock, and 1001 wraps back to kNoTime.
    Bytes block;
    block.I32(1).Name("Potion");
    block.I32(1).Name("Combi900");
    block.I32(2).Element("Fiole", 1001, -1, 1, 0).Element("Eau", 1001, -1, 0, 1);
    block.I32(1).Element("Potion", 1001).Name("I_Potion");
    block.I32(1).I32(5);
    block.I32(2).Element("Fiole", 40, 2, 2, 0).Element("Eau", 1001, -1, 0, 1);
    block.I32(1).Element("Potion", 1001).Name("I_Potion").Name("Combi900").I32(1);
    block.I32(1).I32(6);
    block.I32(1).Element("Sel", 70, 1, 2, 0).I32(1).Element("Cristal", 60, 6, 2, 0).Name("");
    // Combi901 is not among the rules loaded above, so the dump prints this combination's rule as
    // none.
    block.Name("Combi901").I32(2);
    block.I32(12);
    CMemorySaveInput in(block.v);
    ASSERT_TRUE(combis.Load(in, kNow));
  }

  void FillInventory() {
    CInventoryState& s = CInventoryState::Instance();
    // kNow - 5000 goes below zero and wraps; the subtraction on saving wraps back and gives 5000
    // ms.
    s.tabs[2][{1, 0}] = {"Corde", 4, kNow - 5000};
    s.tabs[11][{5, 2}] = {"Miroir", -1, kNoTime};
    // Baton is obtained 20 ms after the clock's time, so its age is -20 and the dump has to print
    // ages as signed numbers.
    s.caph = {{"Clef", 7, kNow - 10}, {"Baton", -1, kNow + 20}};
    auto dragged = std::make_unique<CSprItem>();
    dragged->m_fileName = "spr\\I_Pile.spr";
    PutObjectInHand({"Pile", 9, kNow - 300}, std::move(dragged));
    s.currentCombiSerial = 3;
    s.currentDecompositionSerial = 4;
    s.currentTab = 11;
    s.objectiveId = 120;
    s.priorityObjectiveId = 121;
    // Flags and performed rules are given out of name order, Porte before Lampe and Combi042
    // before Combi020, while the expected dump lists them sorted.
    SetInventoryFlag("Porte", 2);
    SetInventoryFlag("Lampe", -1);
    s.performedRules = {"Combi042", "Combi020"};
  }

  static std::vector<uint8_t> Journal() {
    CJournal journal;
    journal.AddNewsEntry({kNewsText, 3001, "", ""});
    journal.AddNewsEntry({kNewsVideo, 3002, "Spr\\v.spr", "v.hnm"});
    journal.SetPages(1, 2);
    return Written([&](CSaveOutput& out) { return journal.SaveJournal(out); });
  }

  static std::vector<uint8_t> InterfaceStates() {
    CScriptDialogManager dialogs;
    std::set<std::string> played = {"Sujet2", "Sujet1"};
    dialogs.SwapPlayedSubjects(played);
    CIdeogramBook book;
    // The reset leaves ideogram 21 known as the first, so 4 and then 0 get the orders 2 and 3. The
    // dump lists by number, which puts 0 in front although it was learned last.
    book.ResetIdeogramBook();
    book.LearnIdeogram(4);
    book.LearnIdeogram(0);
    CDistribCatalogue catalogue;
    catalogue.SetDistribObjectPrice("Pile", 8, 2, 3);
    catalogue.SetDistribObjectStock("Pile", 2);
    catalogue.SetDistribObjectPrice("Fusil", 120, 30, 40);
    CCombi grapple;
    // Crochet is given by name only: its serial and time keep their defaults, which print as -1
    // and 1001 ms. Corde, obtained at 900, prints as 100 ms old.
    grapple.operands = {{{"Corde", 3, kNow - 100}, 2, false}, {{"Crochet"}, 0, true}};
    grapple.results = {{{"Grappin", 8, kNow - 50}, 2, false}};
    grapple.info = "I_Grappin";
    CCombiHistory history;
    EXPECT_TRUE(history.AddCombiHistoryEntry(grapple));
    // The four parts go one after another into one record, in the order the dump prints them. The
    // && stops at the first that fails, and Written reports it.
    return Written([&](CSaveOutput& out) {
      return dialogs.SaveSubjects(out) && book.SaveIdeogramBook(out) &&
             catalogue.SaveDistribCatalogue(out) && history.SaveCombiHistory(out, kNow);
    });
  }

  testsupport::FakeClock clock;
  testsupport::TempDir dir;
  CCombiManager combis;
};

TEST_F(SaveDump, PrintsEveryFieldOfTheGameSectionsWithTheAgesSaved) {
  // The inventory has to be filled before the records are built, since SaveInventory reads the
  // shared state at that moment. An ASSERT inside FillCombinations leaves only that function; the
  // wrapper ends the test.
  ASSERT_NO_FATAL_FAILURE(FillCombinations());
  FillInventory();
  authoring::SaveFileContent content;
  content.description = "Phare";
  // A script block as the game's scripts write their story: the block's name, then a table of
  // two fields, one of them a table of one.
  Bytes block;
  const auto text = [&block](const char* value) {
    block.v.push_back('s');
    block.Name(value);
  };
  // Takes the bits of a 32-bit float, not its value: 0x41A00000 is 1.25 x 2^4 = 20.
  const auto number = [&block](uint32_t floatBits) {
    block.v.push_back('n');
    block.I32(floatBits);
  };
  text("Histoire");
  // A table is its tag, its field count as a number, then a key and a value for each field. The
  // name (13 bytes), this tag (1), the count (5), nArgent with its value (17), gEnqueteIndices
  // (20) and the inner table (16) make the 72 bytes the dump reports.
  block.v.push_back('t');
  number(0x40000000);  // 2
  text("nArgent");
  number(0x41A00000);  // 20
  text("gEnqueteIndices");
  block.v.push_back('t');
  number(0x3F800000);  // 1
  number(0x3F800000);
  number(0x40E00000);  // 7
  content.records = {SaveRecordContent::Number("Argent", 12.5f),
                     SaveRecordContent::String("Nom", "Iris"),
                     SaveRecordContent::Raw(5, block.v),
                     SaveRecordContent::Raw(6, Journal()),
                     SaveRecordContent::Raw(7, Written(SaveInventory)),
                     SaveRecordContent::Raw(8, InterfaceStates())};
  const std::string path = (dir.Path() / "Save.tmp").string();
  ASSERT_TRUE(authoring::WriteSaveFile(path, content));

  const testsupport::ToolRun run = testsupport::RunTool("savetool", "dump '" + path + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  // The whole text is compared at once, so order, indentation and quoting count as much as the
  // values. The dump doubles a backslash inside quotes, hence four of them in these literals.
  EXPECT_EQ(run.output,
            "signature: SAV\n"
            "version: 1\n"
            "records: 6\n"
            "description: \"Phare\"\n"
            "date: \"01/01/2024 00:00:00\"\n"
            "thumbnail: none\n"
            "record 1: number Argent = 12.5\n"
            "record 2: string Nom = \"Iris\"\n"
            "record 3: script block, 72 bytes\n"
            "  text \"Histoire\"\n"
            "  table\n"
            "  number 2\n"
            "  text \"nArgent\"\n"
            "  number 20\n"
            "  text \"gEnqueteIndices\"\n"
            "  table\n"
            "  number 1\n"
            "  number 1\n"
            "  number 7\n"
            "record 4: journal, 2 entries, page 1 of 2\n"
            "  text 3001 \"\" \"\"\n"
            "  video 3002 \"Spr\\\\v.spr\" \"v.hnm\"\n"
            "record 5: inventory, tab 11, objective 120, priority objective 121\n"
            "  tab 2 (1, 0): \"Corde\" (age 5000 ms, serial 4)\n"
            "  tab 11 (5, 2): \"Miroir\" (age 1001 ms, serial -1)\n"
            "  obtained: \"Clef\" (age 10 ms, serial 7)\n"
            "  obtained: \"Baton\" (age -20 ms, serial -1)\n"
            "  in hand: \"Pile\" (age 300 ms, serial 9), sprite \"spr\\\\I_Pile.spr\"\n"
            "  combination serial 3, decomposition serial 4\n"
            "  flag \"Lampe\" = -1\n"
            "  flag \"Porte\" = 2\n"
            "  performed \"Combi020\"\n"
            "  performed \"Combi042\"\n"
            "  marked result \"Potion\"\n"
            "  rule \"Combi900\", info \"I_Potion\"\n"
            "    operand \"Fiole\" (age 1001 ms, serial -1), state 1, kept 0\n"
            "    operand \"Eau\" (age 1001 ms, serial -1), state 0, kept 1\n"
            "    result \"Potion\" (age 1001 ms, serial -1), state 0, kept 0\n"
            "  pending combination 5: rule \"Combi900\", phase 1 (result), info \"I_Potion\"\n"
            "    operand \"Fiole\" (age 40 ms, serial 2), state 2, kept 0\n"
            "    operand \"Eau\" (age 1001 ms, serial -1), state 0, kept 1\n"
            "    result \"Potion\" (age 1001 ms, serial -1), state 0, kept 0\n"
            "  performed combination 6: rule none, phase 2 (finished), info \"\"\n"
            "    operand \"Sel\" (age 70 ms, serial 1), state 2, kept 0\n"
            "    result \"Cristal\" (age 60 ms, serial 6), state 2, kept 0\n"
            "  next object serial 12\n"
            "record 6: interface states\n"
            "  played subject \"Sujet1\"\n"
            "  played subject \"Sujet2\"\n"
            "  known ideograms: 0 (order 3), 4 (order 2), 21 (order 1)\n"
            "  catalogue \"Fusil\": stock 0\n"
            "  catalogue \"Pile\": stock 2\n"
            "  combination history: 1 records\n"
            "  history record 1, info \"I_Grappin\"\n"
            "    operand \"Corde\" (age 100 ms, serial 3), state 2, kept 0\n"
            "    operand \"Crochet\" (age 1001 ms, serial -1), state 0, kept 1\n"
            "    result \"Grappin\" (age 50 ms, serial 8), state 2, kept 0\n");
}

}  // namespace
