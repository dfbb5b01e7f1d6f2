// The game's save manager: its sections after the engine's records (golden bytes, round trip,
// every cut refused with the game unchanged), the listing that skips damaged files, and the
// puzzle record's text form.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SaveBytes.h"
#include "authoring/SaveFileWriter.h"
#include "core/save/SaveFile.h"
#include "game/GameSaveManager.h"
#include "game/stores/Journal.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace Vorngen {
namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;

// No globals, no objects, no script blocks: only the folders.
class NoGlobals : public CSaveServices {
 public:
  // The comma expression stores the value and then yields true, so reading a global succeeds with
  // a neutral value.
  bool GetGlobalFloat(const char*, float& value) override { return (value = 0.0f), true; }
  bool GetGlobalString(const char*, std::string& value) override { return value.clear(), true; }
  bool GetGlobalBool(const char*, bool& value) override { return (value = false), true; }
  bool SetGlobalFloat(const char*, float) override { return true; }
  bool SetGlobalString(const char*, const char*) override { return true; }
  bool SetGlobalBool(const char*, bool) override { return true; }
  // The setters above store nothing, so an undo whose Restore does nothing is enough here.
  std::unique_ptr<CLoadUndo> KeepGlobals(const char*) override { return std::make_unique<None>(); }
  const char* EnumObjectNames(bool) override { return nullptr; }
  bool HasInventoryItem(const char*) override { return false; }
  bool ReplaceInventory(const std::vector<std::string>&) override { return true; }
  std::unique_ptr<CLoadUndo> KeepInventory() override { return std::make_unique<None>(); }
  bool SaveGlobalArray(CSaveOutput&, const char*) override { return true; }
  bool LoadGlobalArray(const std::vector<uint8_t>&) override { return true; }
  std::string DataRoot() override { return root; }
  std::string InstallPath() override { return root; }

  // Returned as both roots; the fixture fills it before handing these services to the manager.
  std::string root;

 private:
  struct None : CLoadUndo {
    void Restore() override {}
  };
};

// The manager gets plain pointers to the services and the section, so the fixture owns both for
// the whole test.
class GameSaveManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.root = (dir.Path() / "Datas").string() + "/";
    saves.SetServices(&services);
    ASSERT_TRUE(saves.Init(20, 4, 3));
    // With this profile listed, saves land in the folder that Users() returns, beside Datas rather
    // than inside it.
    ASSERT_TRUE(saves.Enumerate("Profile1"));
    saves.SetSection(CGameSaveManager::kJournalSection, journalSection.get());
    // One entry of each kind, with different fields filled, so that a swapped or dropped field
    // shows up in the bytes.
    journal.AddNewsEntry({kNewsText, 3001, "", ""});
    journal.AddNewsEntry({kNewsSprite, -1, "Spr\\coupure.spr", ""});
    journal.SetPages(2, 3);
  }
  fs::path Users() const { return dir.Path() / "Users" / "Profile1"; }

  testsupport::TempDir dir;
  NoGlobals services;
  CGameSaveManager saves;
  CJournal journal;
  std::unique_ptr<CGameSaveSection> journalSection = MakeJournalSection(journal);
};

// A copy of the journal's state, detached from it, so clearing or loading the journal later leaves
// the snapshot unchanged.
struct JournalState {
  std::vector<CNewsEntry> entries;
  int32_t page, pages;
  bool operator==(const JournalState&) const = default;
};
JournalState StateOf(const CJournal& j) { return {j.Entries(), j.CurrentPage(), j.PageCount()}; }

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(in.is_open()) << path;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(GameSaveManagerTest, GameSectionsFollowTheEngineRecordsInTheirBytes) {
  CMemorySaveOutput out;
  // Only the journal section is registered, hence one record.
  EXPECT_EQ(saves.WriteRecords(out), 1);
  Bytes expected;
  // The section's type byte, then the entry count, each entry as kind, number and two names, and
  // last the page and page count.
  expected.v.push_back(6);
  expected.I32(2)
      .I32(kNewsText)
      .I32(3001)
      .Name("")
      .Name("")
      .I32(kNewsSprite)
      .I32(-1)
      .Name("Spr\\coupure.spr")
      .Name("")
      .I32(2)
      .I32(3);
  EXPECT_EQ(out.Bytes(), expected.v);
}

TEST_F(GameSaveManagerTest, LoadRestoresTheJournalAndEveryCutSaveChangesNothing) {
  ASSERT_TRUE(saves.Save(1, "Phare", 4));
  const JournalState saved = StateOf(journal);
  journal.ClearJournal();
  journal.AddNewsEntry({kNewsText, 4000, "", ""});
  const JournalState changed = StateOf(journal);

  // Saving does not refresh the listing, so the new file has to be listed before Load can find it
  // as slot 1.
  ASSERT_TRUE(saves.Enumerate("Profile1"));
  ASSERT_TRUE(saves.Load(1, 0));
  EXPECT_EQ(StateOf(journal), saved);

  // The whole file, cut at every byte after the header: refused, the journal as it was.
  journal.ClearJournal();
  // The load above replaced the journal, so the same two steps as before bring it back to the
  // changed state.
  journal.AddNewsEntry({kNewsText, 4000, "", ""});
  const std::vector<uint8_t> file = FileBytes(Users() / "Save.001");
  testsupport::LogCapture log;
  // Starts at 0, so an empty buffer and a partial header are tried as well.
  for (size_t cut = 0; cut < file.size(); ++cut) {
    EXPECT_FALSE(saves.LoadFromMemory(file.data(), cut, true)) << cut;
    // Stops at the first difference, since later cuts would start from a journal that is already
    // altered.
    ASSERT_EQ(StateOf(journal), changed) << cut;
  }
  // The same call with the full size succeeds, which shows that the cut alone caused the refusals.
  EXPECT_TRUE(saves.LoadFromMemory(file.data(), file.size(), true));
  EXPECT_EQ(StateOf(journal), saved);
}

TEST_F(GameSaveManagerTest, SectionsWithoutAReaderAreRefused) {
  // A save of this manager, then one holding a section 7 nobody reads.
  ASSERT_TRUE(saves.Save(1, "Phare", 0));
  std::vector<uint8_t> file = FileBytes(Users() / "Save.001");
  file.push_back(7);
  // The record count is the int32 after "SAV" and the version.
  file[4] += 1;
  testsupport::LogCapture log;
  EXPECT_FALSE(saves.LoadFromMemory(file.data(), file.size(), true));
}

TEST_F(GameSaveManagerTest, ListingSkipsDamagedFilesAndNewSavesTakeAFreeNumber) {
  authoring::SaveFileContent content;
  content.thumbnail = true;
  content.thumbnailWidth = 4;
  content.thumbnailHeight = 3;
  // 4 x 3 = 12 pixels.
  content.pixels.assign(12, 0xFF102030u);
  for (int n : {1, 3, 4}) {
    content.description = "slot " + std::to_string(n);
    ASSERT_TRUE(
        authoring::WriteSaveFile((Users() / ("Save.00" + std::to_string(n))).string(), content));
  }
  // The third letter differs from "SAV", so the file is refused by its header.
  dir.Write("Users/Profile1/Save.002", "SAX\x01");
  dir.Write("Users/Profile1/Save.006", "SAV");  // after a gap: not reached
  testsupport::LogCapture log;
  ASSERT_TRUE(saves.Enumerate("Profile1"));
  EXPECT_TRUE(log.Contains("Save.002"));
  // Slot 0 counts too but is none of these files: 1 + the three readable files = 4.
  ASSERT_EQ(saves.GetListedSlotCount(), 4u);
  EXPECT_STREQ(saves.GetSlotDescription(1), "slot 1");
  EXPECT_STREQ(saves.GetSlotDescription(2), "slot 3");
  EXPECT_STREQ(saves.GetSlotDescription(3), "slot 4");

  // Listed slot 2 is Save.003; the first slot beyond the listing is Save.005.
  const std::vector<uint8_t> fourth = FileBytes(Users() / "Save.004");
  // Slots number the readable files, not the file names: with Save.002 skipped, this overwrites
  // Save.003.
  ASSERT_TRUE(saves.Save(2, "encore", 0));
  EXPECT_EQ(saves.GetSlotDescription(2), std::string("slot 3"));  // the listing is kept
  ASSERT_TRUE(saves.Save(4, "nouveau", 0));
  // Slot 4 must not be taken for the file number 4, which is in use by listed slot 3.
  EXPECT_EQ(FileBytes(Users() / "Save.004"), fourth);
  EXPECT_TRUE(fs::is_regular_file(Users() / "Save.005"));
  ASSERT_TRUE(saves.Enumerate("Profile1"));
  // Save.005 fills the gap, so the listing now gets to Save.006 and skips it as damaged: slot 0
  // plus files 1, 3, 4 and 5.
  ASSERT_EQ(saves.GetListedSlotCount(), 5u);
  EXPECT_STREQ(saves.GetSlotDescription(2), "encore");
  EXPECT_STREQ(saves.GetSlotDescription(4), "nouveau");
}

TEST(PuzzleRecord, IsATextAfterTypeFive) {
  CMemorySaveOutput out;
  ASSERT_TRUE(WritePuzzleRecord(out, "Robinet 3"));
  Bytes expected;
  expected.v.push_back(5);
  expected.Name("Robinet 3");
  EXPECT_EQ(out.Bytes(), expected.v);

  // The reader expects the record without its type byte, so the body starts one byte in.
  const std::vector<uint8_t> body(out.Bytes().begin() + 1, out.Bytes().end());
  CMemorySaveInput in(body);
  std::string text;
  EXPECT_TRUE(ReadPuzzleRecord(in, text));
  EXPECT_EQ(text, "Robinet 3");
  testsupport::LogCapture log;
  for (size_t cut = 0; cut < body.size(); ++cut) {
    CMemorySaveInput shorter(body.data(), cut);
    EXPECT_FALSE(ReadPuzzleRecord(shorter, text)) << cut;
  }
}

}  // namespace
}  // namespace Vorngen

namespace Vorngen {
namespace {

// A child process saves over slot 1 in a loop and is killed at varying moments; the parent then
// lists and loads whatever is on disk.
TEST_F(GameSaveManagerTest, AKillDuringASaveLeavesTheOldOrTheNewFileWhole) {
  // A journal big enough that writing it takes a while.
  for (int i = 0; i < 2000; ++i)
    journal.AddNewsEntry({kNewsText, 5000 + i, std::string(200, 'a'), ""});
  // Written before any child runs, so slot 1 has a complete file even if no later save finishes.
  ASSERT_TRUE(saves.Save(1, "ancienne", 0));
  // Each round starts from the file the previous one left, so the old file may itself be a
  // "nouvelle" one.
  for (int delayMs : {0, 1, 2, 3, 5, 8, 13}) {
    SCOPED_TRACE(delayMs);
    testsupport::ChildProcess child([&] {
      for (int n = 0;; ++n) {
        saves.Save(1, ("nouvelle " + std::to_string(n)).c_str(), 0);
        // Sent after the first complete save, so the kill falls during or between later ones.
        if (n == 0) std::fputs("saved\n", stderr);
      }
    });
    ASSERT_TRUE(child.WaitForErrors("saved"));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    child.Signal(SIGKILL);
    // Confirms that the child died from the signal and did not end by itself.
    EXPECT_EQ(child.Wait(), 128 + SIGKILL);

    ASSERT_TRUE(saves.Enumerate("Profile1"));
    // Slot 0 and the one save: nothing left behind by an interrupted write may appear as another
    // slot.
    ASSERT_EQ(saves.GetListedSlotCount(), 2u);
    const std::string description = saves.GetSlotDescription(1);
    EXPECT_TRUE(description == "ancienne" || description.rfind("nouvelle ", 0) == 0) << description;
    // Emptied first, so the entries counted below can only come from the file: 2 from SetUp + 2000
    // added here. The reload also gives the next child the same full journal to write.
    journal.ClearJournal();
    ASSERT_TRUE(saves.Load(1, 0));
    EXPECT_EQ(journal.Entries().size(), 2002u);
  }
}

}  // namespace
}  // namespace Vorngen
