// Save slots and the save file: round trips, golden bytes, the listing, paths, and damaged files
// that are refused without touching the game state or the previous save.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "authoring/SaveFileWriter.h"
#include "core/save/SaveFile.h"
#include "core/save/SaveManager.h"
#include "core/screen/ScreenSettings.h"
#include "display/DisplayFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace Vorngen {
namespace {

namespace fs = std::filesystem;
using authoring::SaveFileContent;
using authoring::SaveRecordContent;

// Runs the save manager on a game held in memory and on real files in a temporary folder, then
// compares game state, file bytes and thumbnails. FakeGame supplies globals and objects to a save,
// receives them from a load, counts changes and hands out undo objects. Damaged files come from
// the authoring writer with single fields overridden, or from cutting valid bytes short. Tests
// give a manager its services, then Init, then a profile through Enumerate before they use slots.
// The fsync at the end shares g_synced and g_failSync with the tests, so they can watch or fail
// the writes to disk.
template <typename Map>
std::optional<typename Map::mapped_type> Kept(const Map& map, const std::string& name) {
  auto f = map.find(name);
  if (f == map.end()) return std::nullopt;
  return f->second;
}

// Puts back one entry as Kept found it. An empty value means the name was absent, so the entry is
// erased; writing a default in its place would leave behind a global that the load had created.
template <typename Map>
void PutBack(Map& map, const std::string& name,
             const std::optional<typename Map::mapped_type>& value) {
  if (value)
    map[name] = *value;
  else
    map.erase(name);
}

// A restore made of a function.
class CUndoFunction : public CLoadUndo {
 public:
  // Takes the function by value and moves it in, so whatever it captured lives as long as the undo
  // object.
  explicit CUndoFunction(std::function<void()> restore) : m_restore(std::move(restore)) {}
  void Restore() override { m_restore(); }

 private:
  std::function<void()> m_restore;
};

// Script globals, the main interface's objects and script blocks, all in memory. Every change
// made by a load is counted so a refused load can be shown to change nothing; what a load
// keeps is put back as it was.
class FakeGame : public CSaveServices {
 public:
  // An unknown name gives 0 and still succeeds; the result says only whether globals can be read
  // at all. The save relies on this difference: an absent global is saved as a default, an
  // unreadable one fails the save.
  bool GetGlobalFloat(const char* name, float& value) override {
    auto f = numbers.find(name);
    value = f != numbers.end() ? f->second : 0.0f;
    return readable;
  }
  bool GetGlobalString(const char* name, std::string& value) override {
    auto f = strings.find(name);
    value = f != strings.end() ? f->second : std::string();
    return readable;
  }
  bool GetGlobalBool(const char* name, bool& value) override {
    auto f = bools.find(name);
    value = f != bools.end() && f->second;
    return readable;
  }
  bool SetGlobalFloat(const char* name, float value) override {
    ++changes;
    numbers[name] = value;
    return true;
  }
  bool SetGlobalString(const char* name, const char* value) override {
    ++changes;
    strings[name] = value;
    return true;
  }
  bool SetGlobalBool(const char* name, bool value) override {
    ++changes;
    bools[name] = value;
    return true;
  }
  // Only the global of that name, in each of its kinds, or every global.
  std::unique_ptr<CLoadUndo> KeepGlobals(const char* name) override {
    // The function holds copies of all four maps taken now, plus a pointer to this game, which
    // therefore has to outlive the undo object.
    if (name == nullptr) {
      return std::make_unique<CUndoFunction>(
          [this, n = numbers, s = strings, b = bools, a = arrays] {
            numbers = n, strings = s, bools = b, arrays = a;
          });
    }
    // The name is copied into a string because the caller's pointer need not be valid any more
    // when Restore runs.
    return std::make_unique<CUndoFunction>([this, name = std::string(name), n = Kept(numbers, name),
                                            s = Kept(strings, name), b = Kept(bools, name),
                                            a = Kept(arrays, name)] {
      PutBack(numbers, name, n), PutBack(strings, name, s), PutBack(bools, name, b),
          PutBack(arrays, name, a);
    });
  }
  // The cursor is shared state, so a walk must begin with first set and two walks cannot be mixed.
  // The returned pointer belongs to the list and holds only until the list changes.
  const char* EnumObjectNames(bool first) override {
    if (first) cursor = 0;
    return cursor < objects.size() ? objects[cursor++].c_str() : nullptr;
  }
  // Every object but one is known, which gives the tests a name that fails while the records are
  // checked, before anything is applied.
  bool HasInventoryItem(const char* name) override { return std::string(name) != "Fantome"; }
  // The new list is built aside, each object added as the interface would, then swapped in.
  bool ReplaceInventory(const std::vector<std::string>& names) override {
    std::vector<std::string> built;
    for (const std::string& name : names) {
      // Leaving here touches neither the list nor the count, so a refused list is not a change.
      if (name == refused) return false;
      built.push_back(name);
    }
    ++changes;
    objects.swap(built);
    return true;
  }
  std::unique_ptr<CLoadUndo> KeepInventory() override {
    return std::make_unique<CUndoFunction>([this, o = objects] { objects = o; });
  }
  // A block is the table's name and its contents, as two tagged strings.
  bool SaveGlobalArray(CSaveOutput& file, const char* name) override {
    return WriteSaveByte(file, kScriptTagString) && WriteSaveText(file, name) &&
           WriteSaveByte(file, kScriptTagString) && WriteSaveText(file, arrays[name]);
  }
  // The table named `failing` is half read: its script changes two globals, then fails.
  bool LoadGlobalArray(const std::vector<uint8_t>& block) override {
    CMemorySaveInput in(block);
    uint8_t tag = 0;
    std::string name, value;
    // The tags are read to step past them and are not compared. A block that is too short fails
    // here, before anything has changed.
    if (!ReadSaveByte(in, tag) || !ReadSaveText(in, name, "table") || !ReadSaveByte(in, tag) ||
        !ReadSaveText(in, value, "table")) {
      return false;
    }
    ++changes;
    // Besides half of the table, a global with another name is changed. An undo that kept only the
    // table would leave "Touche" behind, so a script block needs every global kept.
    if (name == failing) {
      arrays[name] = value.substr(0, 1);
      numbers["Touche"] = 1.0f;
      return false;
    }
    arrays[name] = value;
    return true;
  }
  std::string DataRoot() override { return root; }
  std::string InstallPath() override { return install; }
  std::tm LocalTime() override { return time; }
  int KeyboardLanguageId() override { return language; }

  std::map<std::string, float> numbers;
  std::map<std::string, std::string> strings;
  std::map<std::string, bool> bools;
  std::map<std::string, std::string> arrays;
  std::vector<std::string> objects;
  size_t cursor = 0;
  // Restores are not counted. After a load that was rolled back the count is still above 0, which
  // proves that records had begun to be applied.
  int changes = 0;
  bool readable = true;  // false: the globals cannot be read
  std::string refused;   // an object the interface does not take
  std::string failing;   // a table whose script fails
  std::string root, install;
  // tm counts months from 0 and years from 1900, so this is 5 March 2024, 14:07:09. Day and month
  // differ, so a swapped date order shows in the text.
  std::tm time = [] {
    std::tm t{};
    t.tm_mday = 5;
    t.tm_mon = 2;
    t.tm_year = 124;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    return t;
  }();
  // One of the ids for which dates are written day first.
  int language = 1036;
};

// Everything a load may change, to compare.
auto StateOf(const FakeGame& game) {
  // make_tuple copies the containers, so a state taken before a load is not altered by it.
  return std::make_tuple(game.numbers, game.strings, game.bools, game.arrays, game.objects);
}

// What the link seam below saw synced, while a test listens; and whether it fails every sync
// as a disk that cannot take the data would.
std::vector<std::string>* g_synced = nullptr;
// The fsync below serves the whole program, so this is raised for a single call only; left set, it
// would fail later saves as well.
bool g_failSync = false;

// A file that cannot be opened gives an empty vector, the same as an empty file. Tests that index
// into the result check its size first.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

// Each pixel mixes the seed with its row and column, so two seeds give different pictures and a
// swapped row or column would show. The arithmetic is unsigned and may wrap.
void Fill(CMipImage& image, uint32_t seed) {
  CImageLockScope lock;
  // The lock is taken before Row is used and lasts until the scope object is destroyed at the end
  // of the function.
  lock.Add(image, CImage::kLockWrite);
  for (uint32_t y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.Row(static_cast<int>(y)));
    for (uint32_t x = 0; x < image.width; ++x) row[x] = seed * 2654435761u + y * 977 + x;
  }
}

std::vector<uint32_t> Pixels(CMipImage& image) {
  std::vector<uint32_t> out;
  CImageLockScope lock;
  lock.Add(image, CImage::kLockRead);
  // Rows are fetched one at a time through Row, so any padding between them stays out of the
  // result.
  for (uint32_t y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.Row(static_cast<int>(y)));
    out.insert(out.end(), row, row + image.width);
  }
  return out;
}

class SaveManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data root is a folder inside the test's own folder, and the saves are expected in Users
    // beside it, not within it.
    game.root = (dir.Path() / "Datas").string() + "/";
    game.install = (dir.Path() / "Install").string();
    saves.SetServices(&game);
    ASSERT_TRUE(saves.Init(20, 4, 3));
    ASSERT_TRUE(saves.Enumerate("Profile1"));
  }
  fs::path Users() const { return dir.Path() / "Users" / "Profile1"; }
  // Fills the game and names the globals that a save collects, in the order in which their records
  // are written. "Vide" is registered but given no value, to cover a global that does not exist. A
  // load works from the records in the file and does not need these entries.
  void RegisterGame() {
    saves.AddEntry("Argent", kSaveRecordNumber);
    saves.AddEntry("Nom", kSaveRecordString);
    saves.AddEntry("Vide", kSaveRecordString);
    saves.AddEntry("Porte", kSaveRecordBoolean);
    saves.AddEntry("Inventory", kSaveRecordInventory);
    saves.AddEntry("Carnet", kSaveRecordScriptBlock);
    game.numbers["Argent"] = 12.5f;
    game.strings["Nom"] = "Hugo";
    game.bools["Porte"] = true;
    game.objects = {"Cle", "Lampe", "Carte", "Corde", "Pioche"};
    game.arrays["Carnet"] = "{1,2,3}";
  }
  // A slot file of this manager's thumbnail size.
  SaveFileContent SlotContent() const {
    // Each value here differs from the one RegisterGame sets, for example 99 against 12.5 and
    // "Iris" against "Hugo", so a test can tell whether the load took effect. The 12 pixels are 4
    // x 3.
    SaveFileContent content;
    content.description = "Chapitre 2";
    content.thumbnail = true;
    content.thumbnailWidth = 4;
    content.thumbnailHeight = 3;
    content.pixels.assign(12, 0xFF102030u);
    content.records = {
        SaveRecordContent::Number("Argent", 99.0f), SaveRecordContent::String("Nom", "Iris"),
        SaveRecordContent::Boolean("Porte", false), SaveRecordContent::Inventory("Lampe")};
    return content;
  }

  testsupport::TempDir dir;
  FakeGame game;
  CSaveManager saves;
};

TEST_F(SaveManagerTest, WrittenSaveReadsBackEqual) {
  RegisterGame();
  Fill(saves.FileImage(), 7);
  const std::vector<uint32_t> thumbnail = Pixels(saves.FileImage());
  ASSERT_TRUE(saves.Save(1, "Le phare", 0));
  ASSERT_TRUE(fs::exists(Users() / "Save.001"));
  EXPECT_FALSE(fs::exists(Users() / "Save.001.part"));

  // This copy is what the load has to bring back. The live game is then spoiled value by value, so
  // that none of the comparisons can pass on what was left over.
  FakeGame saved = game;
  saved.strings["Vide"] = "";  // a missing global is saved as an empty string
  game.numbers["Argent"] = 0.0f;
  game.strings["Nom"] = "x";
  game.strings["Vide"] = "y";
  game.bools["Porte"] = false;
  game.objects = {"Rien"};
  game.arrays.clear();
  // The file image is overwritten as well, so the thumbnail compared at the end must have been
  // read from the file.
  Fill(saves.FileImage(), 8);

  ASSERT_TRUE(saves.Enumerate("Profile1"));
  // The count is one more than the highest listed slot: with only Save.001 on disk, slots 0 and 1
  // are listed. Slot 0 then has an empty description, while slot 2 lies outside the list and gives
  // null.
  ASSERT_EQ(saves.GetListedSlotCount(), 2u);
  EXPECT_STREQ(saves.GetSlotDescription(1), "Le phare");
  EXPECT_STREQ(saves.GetSlotDescription(0), "");
  EXPECT_EQ(saves.GetSlotDescription(2), nullptr);
  EXPECT_FALSE(saves.IsSlotEmpty(1));
  ASSERT_TRUE(saves.Load(1, 0));
  EXPECT_EQ(game.numbers, saved.numbers);
  EXPECT_EQ(game.strings, saved.strings);
  EXPECT_EQ(game.bools, saved.bools);
  EXPECT_EQ(game.objects, saved.objects);  // the five objects in order replace the list
  EXPECT_EQ(game.arrays, saved.arrays);
  EXPECT_TRUE(saves.IsThumbnailLoaded());
  EXPECT_EQ(Pixels(saves.FileImage()), thumbnail);
  EXPECT_EQ(Pixels(saves.CurrentImage()), thumbnail);
}

TEST_F(SaveManagerTest, RecordCountIsWhatWasWritten) {
  RegisterGame();
  // Six entries are registered, but the inventory writes one record for each object, so the count
  // cannot be taken from the number of entries.
  ASSERT_TRUE(saves.Save(-2, nullptr, 0));
  const std::vector<uint8_t> bytes = ReadBytes(Users() / "Save002.tmp");
  // Three signature bytes and one more byte come before the count, whose low byte is therefore at
  // offset 4.
  ASSERT_GE(bytes.size(), 8u);
  // Argent, Nom, Vide, Porte, five objects, Carnet.
  EXPECT_EQ(bytes[4], 10);
}

TEST_F(SaveManagerTest, HeaderBytesAreGolden) {
  struct Case {
    int language;
    const char* date;
  };
  for (const Case& c : {Case{1036, "05/03/2024 14:07:09"}, Case{4108, "05/03/2024 14:07:09"},
                        Case{1033, "03/05/2024 14:07:09"}}) {
    game.language = c.language;
    ASSERT_TRUE(saves.Save(-2, nullptr, 0));
    // The signature is followed by a byte of 1, the record count 0 and the description length 10,
    // the integers in four bytes with the low byte first. The date has length 19, and neither text
    // carries a closing zero.
    std::vector<uint8_t> expected = {'S', 'A', 'V', 1, 0, 0, 0, 0, 10, 0, 0, 0};
    for (char ch : std::string("temporaire")) expected.push_back(static_cast<uint8_t>(ch));
    expected.insert(expected.end(), {19, 0, 0, 0});
    for (const char* p = c.date; *p; ++p) expected.push_back(static_cast<uint8_t>(*p));
    EXPECT_EQ(ReadBytes(Users() / "Save002.tmp"), expected) << c.language;
  }
  game.language = 1036;
  // This form leaves out the seconds but keeps the same order of day and month as the saved date.
  EXPECT_STREQ(saves.FormatCurrentTime(), "05/03/2024 14:07");
  game.language = 1033;
  EXPECT_STREQ(saves.FormatCurrentTime(), "03/05/2024 14:07");
}

TEST_F(SaveManagerTest, SlotThumbnailIsStoredAsBgraRowsTopFirst) {
  {
    CImageLockScope lock;
    lock.Add(saves.FileImage(), CImage::kLockWrite);
    // The four bytes of this pixel all differ, so the expected 33 22 11 80 fixes their order on
    // disk and shows that the top byte is kept.
    reinterpret_cast<uint32_t*>(saves.FileImage().Row(0))[0] = 0x80112233u;
    reinterpret_cast<uint32_t*>(saves.FileImage().Row(2))[3] = 0x01020304u;
  }
  ASSERT_TRUE(saves.Save(0, "zero", 0));
  const std::vector<uint8_t> bytes = ReadBytes(Users() / "Save.000");
  // The sum is 39: signature and version byte, record count, description length and its four
  // letters, date length and its 19 characters. Width and height follow, so the pixels start 8
  // bytes later.
  const size_t at = 3 + 1 + 4 + 4 + 4 + 4 + 19;  // after the header of "zero"
  ASSERT_GE(bytes.size(), at + 8 + 48);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + 12),
            (std::vector<uint8_t>{4, 0, 0, 0, 3, 0, 0, 0, 0x33, 0x22, 0x11, 0x80}));
  // The pixel at row 2, column 3 is number 2 * 4 + 3 = 11, which puts it 44 bytes into the pixels
  // and makes it the last of the 48.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at + 8 + 44, bytes.begin() + at + 8 + 48),
            (std::vector<uint8_t>{4, 3, 2, 1}));
}

TEST_F(SaveManagerTest, SavesGoWhereTheirSlotSays) {
  ASSERT_TRUE(saves.Save(1, "un", 0));
  ASSERT_TRUE(saves.Save(2, "deux", 0));
  ASSERT_TRUE(saves.Enumerate("Profile1"));
  ASSERT_EQ(saves.GetListedSlotCount(), 3u);

  // Beyond the listing: the slot's new file. Within it: the listed file is replaced.
  ASSERT_TRUE(saves.Save(3, "trois", 0));
  EXPECT_TRUE(fs::exists(Users() / "Save.003"));
  // Slot 1 is in the listing made above, so this replaces Save.001.
  ASSERT_TRUE(saves.Save(1, "encore", 0));
  ASSERT_TRUE(saves.Enumerate("Profile1"));
  EXPECT_STREQ(saves.GetSlotDescription(1), "encore");
  EXPECT_STREQ(saves.GetSlotDescription(3), "trois");

  // Without description: the quick save in the profile folder (never the install folder), no
  // thumbnail, "temporaire".
  ASSERT_TRUE(saves.Save(0, nullptr, 0));
  const std::vector<uint8_t> quick = ReadBytes(Users() / "Save.tmp");
  // This is 45 bytes, which leaves no room for a thumbnail size and its 48 pixel bytes.
  EXPECT_EQ(quick.size(), 3 + 1 + 4 + 4 + 10 + 4 + 19u);
  EXPECT_FALSE(fs::exists(Users() / "Save.000"));
  EXPECT_FALSE(fs::exists(fs::path(game.install) / "Save.tmp"));
  // Slot -1 with a description is the quick save too; an empty description is a success.
  ASSERT_TRUE(saves.Save(-1, "", 0));
  EXPECT_EQ(ReadBytes(Users() / "Save.tmp").size(), 3 + 1 + 4 + 4 + 0 + 4 + 19u);
  EXPECT_FALSE(saves.IsSlotEmpty(-1));
  ASSERT_TRUE(saves.Load(-1, 0));
  // Temporary saves sit in the profile folder.
  EXPECT_TRUE(saves.IsSlotEmpty(-3));
  ASSERT_TRUE(saves.Save(-3, "t", 0));
  EXPECT_TRUE(fs::exists(Users() / "Save003.tmp"));
  // The temporary save is found without another Enumerate, unlike the numbered slots, which are
  // looked up in the listing.
  EXPECT_FALSE(saves.IsSlotEmpty(-3));
  ASSERT_TRUE(saves.Load(-3, 0));
}

TEST_F(SaveManagerTest, ListingStopsAtTheFirstMissingOrInvalidFile) {
  SaveFileContent content = SlotContent();
  // Number 3 is left out on purpose: the file for slot 4 exists, but the listing must end at the
  // gap before it.
  for (int n : {1, 2, 4}) {
    content.description = "slot " + std::to_string(n);
    ASSERT_TRUE(
        authoring::WriteSaveFile((Users() / ("Save.00" + std::to_string(n))).string(), content));
  }
  ASSERT_TRUE(saves.Enumerate("Profile1"));
  // Slots 0 to 2 are listed. The absence of Save.000 does not end the listing; only a gap from
  // slot 1 upwards does.
  ASSERT_EQ(saves.GetListedSlotCount(), 3u);
  EXPECT_STREQ(saves.GetSlotDescription(2), "slot 2");
  EXPECT_TRUE(saves.IsSlotEmpty(0));  // Save.000 missing: empty without opening anything
  EXPECT_FALSE(saves.IsSlotEmpty(2));
  EXPECT_TRUE(saves.IsSlotEmpty(3));
  EXPECT_TRUE(saves.IsSlotEmpty(4));
  // The file is there, but a slot beyond the listing cannot be loaded.
  EXPECT_FALSE(saves.Load(4, 0));

  // A damaged slot file is not listed and ends the listing; saving there replaces it.
  dir.Write("Users/Profile1/Save.002", "SAX\x01");
  testsupport::LogCapture log;
  ASSERT_TRUE(saves.Enumerate("Profile1"));
  EXPECT_EQ(saves.GetListedSlotCount(), 2u);
  EXPECT_TRUE(log.Contains("Save.002"));
  ASSERT_TRUE(saves.Save(2, "neuf", 0));
  ASSERT_TRUE(saves.Enumerate("Profile1"));
  // Slot 2 is back, and the listing again ends at the gap before slot 4.
  EXPECT_EQ(saves.GetListedSlotCount(), 3u);

  // Profiles name one folder.
  for (const char* bad : {"", "..", "a/b", "..\\x"}) EXPECT_FALSE(saves.Enumerate(bad)) << bad;
}

TEST_F(SaveManagerTest, ReadHeaderShowsAListedThumbnail) {
  ASSERT_TRUE(authoring::WriteSaveFile((Users() / "Save.001").string(), SlotContent()));
  ASSERT_TRUE(saves.Enumerate("Profile1"));
  ASSERT_TRUE(saves.ReadHeader(1));
  EXPECT_TRUE(saves.IsThumbnailLoaded());
  EXPECT_EQ(Pixels(saves.CurrentImage()), std::vector<uint32_t>(12, 0xFF102030u));
  EXPECT_EQ(game.changes, 0);  // a header read applies no record
  // A read that fails also clears the flag left by the thumbnail shown just before.
  EXPECT_FALSE(saves.ReadHeader(5));
  EXPECT_FALSE(saves.IsThumbnailLoaded());
}

TEST_F(SaveManagerTest, DamagedFilesAreRefusedAndChangeNothing) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  // Starts from a valid save, changes one thing and builds the bytes, so a refusal can be put down
  // to that one change. The overridden lengths and counts are written as given, even when they do
  // not match the data that follows.
  auto add = [&](const char* what, auto change) {
    SaveFileContent content = SlotContent();
    change(content);
    files.emplace_back(what, authoring::BuildSaveFile(content));
  };
  add("signature", [](SaveFileContent& s) { s.signature = "SAW"; });
  add("thumbnail width", [](SaveFileContent& s) { s.thumbnailWidth = 5; });
  add("thumbnail larger than the images", [](SaveFileContent& s) {
    s.thumbnailWidth = 8;
    s.thumbnailHeight = 6;
  });
  // 0x40000001 x 4 pixels of 4 bytes are 2^34 + 16 bytes, which come out as 16 in 32 bits, exactly
  // the four pixels supplied. A 32-bit product would accept this file.
  add("thumbnail bytes wrapping in 32 bits", [](SaveFileContent& s) {
    s.thumbnailWidth = 0x40000001;
    s.thumbnailHeight = 4;
    s.pixelCount = 4;
  });
  // Width 4 by 2^30 rows of 4-byte pixels makes 2^34 bytes, which is 0 in 32 bits and would seem
  // to fit any file.
  add("thumbnail height", [](SaveFileContent& s) {
    s.thumbnailHeight = 1 << 30;
    s.pixelCount = 12;
  });
  add("description length", [](SaveFileContent& s) { s.descriptionLength = 300; });
  add("negative description length", [](SaveFileContent& s) { s.descriptionLength = -1; });
  // The content has four records, so the fifth would be read past the end of the data.
  add("record count", [](SaveFileContent& s) { s.recordCount = 5; });
  add("huge record count", [](SaveFileContent& s) { s.recordCount = 0x7FFFFFFF; });
  add("negative record count", [](SaveFileContent& s) { s.recordCount = -1; });
  add("name length", [](SaveFileContent& s) { s.records[0].nameLength = 256; });
  add("value length", [](SaveFileContent& s) { s.records[1].textLength = 1000; });
  add("record type 0",
      [](SaveFileContent& s) { s.records.push_back(SaveRecordContent::Raw(0, {})); });
  add("unknown object",
      [](SaveFileContent& s) { s.records.push_back(SaveRecordContent::Inventory("Fantome")); });
  // The string in this block announces four bytes and supplies one.
  add("script block", [](SaveFileContent& s) {
    s.records.push_back(SaveRecordContent::Raw(5, {'s', 4, 0, 0, 0, 'a'}));
  });
  const std::vector<uint8_t> valid = authoring::BuildSaveFile(SlotContent());
  SaveFileContent withUserBlock = SlotContent();
  withUserBlock.userValue = 7;
  for (const std::vector<uint8_t>& whole : {valid, authoring::BuildSaveFile(withUserBlock)}) {
    // Each length short of the whole is tried, so every field gets cut at each of its bytes. A cut
    // that falls between two records must still be refused, because the count then announces more
    // than the file holds.
    for (size_t size = 0; size < whole.size(); ++size) {
      files.emplace_back(
          "truncated to " + std::to_string(size) + " of " + std::to_string(whole.size()),
          std::vector<uint8_t>(whole.begin(), whole.begin() + size));
    }
  }

  RegisterGame();
  const std::vector<std::string> objects = game.objects;
  for (const auto& [what, bytes] : files) {
    testsupport::LogCapture log;
    // The last argument says that a thumbnail follows the header; the saves built without one are
    // loaded with false.
    EXPECT_FALSE(saves.LoadFromMemory(bytes.data(), bytes.size(), true)) << what;
    EXPECT_EQ(game.changes, 0) << what;
    EXPECT_EQ(game.objects, objects) << what;
    EXPECT_FALSE(saves.IsThumbnailLoaded()) << what;
  }
  // The same file whole is accepted.
  EXPECT_TRUE(saves.LoadFromMemory(valid.data(), valid.size(), true));
  EXPECT_EQ(game.numbers["Argent"], 99.0f);
  EXPECT_EQ(game.objects, std::vector<std::string>{"Lampe"});
}

// A string value is held like a name: 255 bytes read back whole, 256 refuse the load (logged,
// nothing changed) and fail the save (the previous file kept).
TEST_F(SaveManagerTest, StringValuesHoldAtMost255Bytes) {
  RegisterGame();
  const auto before = StateOf(game);
  SaveFileContent content = SlotContent();
  // Record 1 is the "Nom" string of SlotContent, now one byte longer than the limit.
  content.records[1] = SaveRecordContent::String("Nom", std::string(256, 'v'));
  std::vector<uint8_t> bytes = authoring::BuildSaveFile(content);
  {
    testsupport::LogCapture log;
    EXPECT_FALSE(saves.LoadFromMemory(bytes.data(), bytes.size(), true));
    EXPECT_TRUE(log.Contains("longueur de valeur invalide (256)")) << log.Text();
    EXPECT_EQ(game.changes, 0);
    EXPECT_TRUE(StateOf(game) == before);
  }
  content.records[1] = SaveRecordContent::String("Nom", std::string(255, 'v'));
  bytes = authoring::BuildSaveFile(content);
  ASSERT_TRUE(saves.LoadFromMemory(bytes.data(), bytes.size(), true));
  EXPECT_EQ(game.strings["Nom"], std::string(255, 'v'));

  ASSERT_TRUE(saves.Save(1, "bon", 0));
  const std::vector<uint8_t> good = ReadBytes(Users() / "Save.001");
  // The same limit is met from the other side: the global itself is now too long, so the save has
  // to fail while it writes its records.
  game.strings["Nom"] = std::string(256, 'v');
  testsupport::LogCapture log;
  EXPECT_FALSE(saves.Save(1, "long", 0));
  EXPECT_TRUE(log.Contains("texte trop long (256 octets)")) << log.Text();
  EXPECT_EQ(ReadBytes(Users() / "Save.001"), good);
}

TEST_F(SaveManagerTest, FailedSaveKeepsThePreviousFile) {
  ASSERT_TRUE(saves.Save(1, "bon", 0));
  ASSERT_TRUE(saves.Enumerate("Profile1"));
  const std::vector<uint8_t> good = ReadBytes(Users() / "Save.001");

  // An entry of no known type fails while the records are written.
  saves.AddEntry("Bizarre", 9);
  // Saving over a good file is the point here: the failure comes after some output has been
  // produced, and the file under the final name must not have been touched.
  EXPECT_FALSE(saves.Save(1, "mauvais", 0));
  EXPECT_EQ(ReadBytes(Users() / "Save.001"), good);
  saves.ClearEntries();

  // A name too long for its record.
  saves.AddEntry(std::string(256, 'n').c_str(), kSaveRecordNumber);
  EXPECT_FALSE(saves.Save(1, "mauvais", 0));
  EXPECT_EQ(ReadBytes(Users() / "Save.001"), good);
  saves.ClearEntries();

  // Globals that cannot be read are not saved as zeros.
  saves.AddEntry("Argent", kSaveRecordNumber);
  // From here the fake game's getters fail. If the save ignored their result it would write 0 for
  // the money and destroy a good value.
  game.readable = false;
  EXPECT_FALSE(saves.Save(1, "mauvais", 0));
  EXPECT_EQ(ReadBytes(Users() / "Save.001"), good);
  game.readable = true;
  saves.ClearEntries();

  // The file does not reach the disk: the old one stays, and nothing is left beside it.
  {
    testsupport::LogCapture log;
    g_failSync = true;
    const bool saved = saves.Save(1, "mauvais", 0);
    // The flag is lowered before the checks, so nothing after this call meets a failing sync.
    g_failSync = false;
    EXPECT_FALSE(saved);
    EXPECT_TRUE(log.Contains("écriture impossible")) << log.Text();
    // The text of the same errno that the fsync below sets has to reach the log.
    EXPECT_TRUE(log.Contains(std::strerror(EIO))) << log.Text();
  }
  EXPECT_EQ(ReadBytes(Users() / "Save.001"), good);
  // The iterator skips the dot entries, so a count of 1 means that Save.001 is the only thing left
  // in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(Users()), fs::directory_iterator()), 1);
  ASSERT_TRUE(saves.Load(1, 0));
}

TEST_F(SaveManagerTest, SavedFileAndItsFolderEntryAreSynced) {
  std::vector<std::string> synced;
  g_synced = &synced;
  const bool saved = saves.Save(1, "durable", 0);
  // The list is a local variable, so the pointer is cleared before an ASSERT can return and leave
  // it dangling.
  g_synced = nullptr;
  ASSERT_TRUE(saved);
  // The temporary file beside the save (its name, ".part" and six characters), then the folder.
  const fs::path folder = fs::canonical(Users());
  // The order matters: the contents first, then the folder that holds the name. The first path
  // still carries the temporary name, so the data was synced before the file took its final one.
  // The paths are read back from open descriptors with links resolved, which is why the folder is
  // made canonical.
  ASSERT_EQ(synced.size(), 2u);
  const std::string temporary = (folder / "Save.001.part").string();
  EXPECT_TRUE(synced[0].starts_with(temporary) && synced[0].size() == temporary.size() + 6)
      << synced[0];
  EXPECT_EQ(synced[1], folder.string());
}

TEST_F(SaveManagerTest, SlotsOutsideTheRangeAreRefused) {
  // -1000 and 1000 are the first values outside the range. INT_MIN cannot be negated in an int, so
  // the range has to be checked before a negative slot is turned into a file number.
  for (int slot : {INT_MIN, -1000, 1000, INT_MAX}) {
    testsupport::LogCapture log;
    EXPECT_FALSE(saves.Save(slot, "hors", 0)) << slot;
    EXPECT_FALSE(saves.Save(slot, nullptr, 0)) << slot;
    EXPECT_FALSE(saves.Load(slot, 0)) << slot;
    EXPECT_TRUE(saves.IsSlotEmpty(slot)) << slot;
    EXPECT_TRUE(log.Contains("emplacement " + std::to_string(slot) + " invalide")) << slot;
  }
  // The refused calls do not even create the profile folder.
  EXPECT_FALSE(fs::exists(Users()));
  // The ends of the range have their files.
  ASSERT_TRUE(saves.Save(-999, nullptr, 0));
  ASSERT_TRUE(saves.Save(999, "dernier", 0));
  EXPECT_TRUE(fs::exists(Users() / "Save999.tmp"));
  EXPECT_TRUE(fs::exists(Users() / "Save.999"));
  EXPECT_TRUE(saves.Load(-999, 0));
}

TEST_F(SaveManagerTest, RefusedInventoryChangesNothing) {
  RegisterGame();
  SaveFileContent content = SlotContent();
  // "Brise" passes HasInventoryItem, so the file checks as valid and the refusal comes only when
  // the list is replaced. "Lampe", which comes before it in the same list, must then be dropped
  // too.
  content.records.push_back(SaveRecordContent::Inventory("Brise"));
  content.records.push_back(SaveRecordContent::Number("Or", 5.0f));
  const std::vector<uint8_t> bytes = authoring::BuildSaveFile(content);
  const auto before = StateOf(game);
  game.refused = "Brise";
  {
    testsupport::LogCapture log;
    EXPECT_FALSE(saves.LoadFromMemory(bytes.data(), bytes.size(), true));
    EXPECT_TRUE(log.Contains("inventaire"));
  }
  EXPECT_EQ(StateOf(game), before);
  EXPECT_FALSE(saves.IsThumbnailLoaded());

  // Taken, the saved objects make the whole list, in their order.
  game.refused.clear();
  ASSERT_TRUE(saves.LoadFromMemory(bytes.data(), bytes.size(), true));
  // The inventory records are gathered into one list that replaces the old one, even though other
  // records may stand between them.
  EXPECT_EQ(game.objects, (std::vector<std::string>{"Lampe", "Brise"}));
  EXPECT_EQ(game.numbers["Or"], 5.0f);
}

// Every record of the save reads and checks, then one fails while it is applied: what was
// applied before it, and what it changed itself, is put back, the last first (the same global
// is set twice); the thumbnail shown stays the one shown before (black when none was).
TEST_F(SaveManagerTest, FailingApplyStepLeavesTheGameAsItWas) {
  RegisterGame();
  SaveFileContent shown = SlotContent();
  shown.pixels.assign(12, 0xFF0000AAu);
  const std::vector<uint8_t> first = authoring::BuildSaveFile(shown);
  // Builds the payload of a script block as LoadGlobalArray reads it: tag, name, tag, value. The
  // vector is made one byte too long and filled with the tag, so copying from index 1 leaves the
  // first tag in place.
  auto block = [](const std::string& name, const std::string& value) {
    CMemorySaveOutput out;
    WriteSaveText(out, name);
    WriteSaveByte(out, kScriptTagString);
    WriteSaveText(out, value);
    std::vector<uint8_t> bytes(out.Bytes().size() + 1, kScriptTagString);
    std::copy(out.Bytes().begin(), out.Bytes().end(), bytes.begin() + 1);
    return bytes;
  };
  SaveFileContent content = SlotContent();
  content.pixels.assign(12, 0xFF00BB00u);
  // "Argent" is 12.5 before the load, then 1, then 2, so the two undos hold 12.5 and 1. Run first
  // to last they would end on 1; only last to first gives 12.5 again. "Nouveau" did not exist and
  // has to be erased.
  content.records = {SaveRecordContent::Number("Argent", 1.0f),
                     SaveRecordContent::Number("Argent", 2.0f),
                     SaveRecordContent::String("Nouveau", "n"),
                     SaveRecordContent::Boolean("Porte", false),
                     SaveRecordContent::Inventory("Lampe"),
                     SaveRecordContent::Raw(kSaveRecordScriptBlock, block("Carnet", "{9}")),
                     SaveRecordContent::Raw(kSaveRecordScriptBlock, block("Journal", "{7}")),
                     SaveRecordContent::Inventory("Brise"),
                     SaveRecordContent::Number("Or", 5.0f)};
  const std::vector<uint8_t> bytes = authoring::BuildSaveFile(content);

  struct Case {
    const char* what;
    const char* failing;
    const char* refused;
  };
  // The two cases fail in different steps: the script of "Journal" fails after changing part of
  // the game, while "Brise" makes the whole object list fail.
  for (const Case& c : {Case{"script block", "Journal", ""}, Case{"inventory", "", "Brise"}}) {
    SCOPED_TRACE(c.what);
    for (bool thumbnailShown : {false, true}) {
      // A new manager for each round starts with no thumbnail loaded, which the first half of the
      // cases needs.
      CSaveManager fresh;
      fresh.SetServices(&game);
      ASSERT_TRUE(fresh.Init(20, 4, 3));
      if (thumbnailShown) {
        ASSERT_TRUE(fresh.LoadFromMemory(first.data(), first.size(), true));
      }
      // Loading the first picture also loaded its records, so the game is filled again before its
      // state is taken.
      RegisterGame();
      const auto before = StateOf(game);
      const std::vector<uint32_t> picture = Pixels(fresh.CurrentImage());
      // Until one is loaded or captured, the thumbnail is opaque black.
      EXPECT_EQ(picture, thumbnailShown ? shown.pixels : std::vector<uint32_t>(12, 0xFF000000u));
      game.failing = c.failing;
      game.refused = c.refused;
      // The load of the first picture was counted too; the count is cleared so that the check
      // below speaks of the failing load alone.
      game.changes = 0;
      testsupport::LogCapture log;
      EXPECT_FALSE(fresh.LoadFromMemory(bytes.data(), bytes.size(), true));
      EXPECT_GT(game.changes, 0);  // the records were being applied
      EXPECT_EQ(StateOf(game), before);
      EXPECT_EQ(fresh.IsThumbnailLoaded(), thumbnailShown);
      EXPECT_EQ(Pixels(fresh.CurrentImage()), picture);
      // The image that files are read into must go back as well, or the next save would store the
      // picture of the refused file.
      EXPECT_EQ(Pixels(fresh.FileImage()), picture);
      // Both are cleared so that the next round's first load, and the final one, can succeed.
      game.failing.clear();
      game.refused.clear();
    }
  }
  // Nothing failing, all of it is applied and the new picture shown.
  ASSERT_TRUE(saves.LoadFromMemory(bytes.data(), bytes.size(), true));
  // The global is set twice, and the later record wins.
  EXPECT_EQ(game.numbers["Argent"], 2.0f);
  EXPECT_EQ(game.arrays["Journal"], "{7}");
  EXPECT_EQ(game.objects, (std::vector<std::string>{"Lampe", "Brise"}));
  EXPECT_EQ(Pixels(saves.CurrentImage()), std::vector<uint32_t>(12, 0xFF00BB00u));
}

// A record whose type no reader of this manager knows would have its payload read as records;
// a save cut inside the user block's tag would have the tag read as records.
TEST_F(SaveManagerTest, RecordsNoReaderKnowsAndCutUserBlocksAreRefused) {
  // Builds a save with a user block and no thumbnail. An empty count lets the writer count the
  // records; a given one is written as it is. cut takes bytes off the end.
  auto build = [](std::vector<SaveRecordContent> records, std::optional<int32_t> count,
                  size_t cut) {
    SaveFileContent content;
    content.userValue = 7;
    content.records = std::move(records);
    content.recordCount = count;
    std::vector<uint8_t> bytes = authoring::BuildSaveFile(content);
    // With no records the user block is the last 7 bytes of the file: a cut of 6 leaves its first
    // byte, a cut of 5 its first two, and a cut of 7 none.
    bytes.resize(bytes.size() - cut);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* logged;
  };
  // With count 3 and type 9 followed by two payload bytes of 9, a reader that skipped unknown
  // types would find three records and accept the file. In the same way, with count 1 what is left
  // of the user tag could pass for a record.
  const Case cases[] = {
      {"type 0", build({SaveRecordContent::Raw(0, {})}, std::nullopt, 0),
       "type d'enregistrement 0"},
      {"type 9", build({SaveRecordContent::Raw(9, {})}, std::nullopt, 0),
       "type d'enregistrement 9"},
      {"a game type", build({SaveRecordContent::Raw(6, {1, 2, 3})}, std::nullopt, 0),
       "type d'enregistrement 6"},
      {"count made up by payload bytes", build({SaveRecordContent::Raw(9, {9, 9})}, 3, 0),
       "type d'enregistrement 9"},
      {"count beyond the records",
       build({SaveRecordContent::Number("Argent", 1.0f), SaveRecordContent::Raw(5, {})}, 3, 0),
       "3 enregistrements annoncés, 2 présents"},
      {"cut after U", build({}, 0, 6), "bloc utilisateur tronqué"},
      {"cut after US", build({}, 0, 5), "bloc utilisateur tronqué"},
      {"cut after US, one record", build({}, 1, 5), "bloc utilisateur tronqué"},
  };
  RegisterGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::LogCapture log;
    EXPECT_FALSE(saves.LoadFromMemory(c.bytes.data(), c.bytes.size(), false));
    EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    EXPECT_EQ(game.changes, 0);
  }
  // Cut right after the date, the save has no user block and no records.
  const std::vector<uint8_t> bare = build({}, 0, 7);
  EXPECT_TRUE(saves.LoadFromMemory(bare.data(), bare.size(), false));
}

TEST(SaveThumbnailSize, IsBoundedByTheBytesLeftWithoutWrapping) {
  struct Case {
    int32_t width, height;
    size_t pixelBytes;
    bool ok;
  };
  // -4 x -3 gives a plausible 12 pixels, so each side must be checked by itself. The last size
  // makes 2^64 - 2^34 + 4 bytes, whose low 32 bits are 4, just the bytes supplied.
  const Case cases[] = {
      {4, 3, 48, true},
      {0, 0, 0, true},
      {4, 3, 47, false},
      {-4, -3, 48, false},
      {0x8000, 0x8000, 0, false},  // 2^32 bytes: 0 in 32 bits
      {0x40000001, 4, 16, false},  // 16 bytes in 32 bits
      {0x7FFFFFFF, 0x7FFFFFFF, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    CMemorySaveOutput out;
    WriteSaveInt32(out, c.width);
    WriteSaveInt32(out, c.height);
    out.Write(std::vector<uint8_t>(c.pixelBytes, 0x5A).data(), c.pixelBytes);
    CMemorySaveInput in(out.Bytes());
    testsupport::LogCapture log;
    int32_t width = 0, height = 0;
    EXPECT_EQ(ReadSaveThumbnailSize(in, width, height), c.ok);
    if (c.ok) {
      // Only the 8 bytes of width and height are consumed, so the pixels are still ahead of the
      // reader.
      EXPECT_EQ(in.Remaining(), c.pixelBytes);
    }
  }
}

TEST(ScriptBlock, EndsAtTheFirstByteThatIsNoTag) {
  // Holds a tag without data, a tag with four bytes, a tag with a length and three characters, and
  // one with length 0: 1 + 5 + 8 + 5 = 19 bytes.
  const std::vector<uint8_t> block = {'t', 'n', 0,   0,   0x80, 0x3F, 's', 3, 0, 0,
                                      0,   'a', 'b', 'c', 's',  0,    0,   0, 0};
  auto with = [&](std::vector<uint8_t> after) {
    std::vector<uint8_t> bytes = block;
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    bool ok;
    size_t blockBytes;
  };
  const Case cases[] = {
      {"next record", with({kSaveRecordNumber, 1, 2}), true, block.size()},
      {"end of data", block, true, block.size()},
      {"empty", {}, true, 0},
      {"no tag first", {kSaveRecordInventory, 't'}, true, 0},
      {"number cut", with({'n', 0, 0}), false, 0},
      {"string length cut", with({'s', 1, 0}), false, 0},
      {"negative string length", with({'s', 0xFF, 0xFF, 0xFF, 0xFF}), false, 0},
      {"string past the end", with({'s', 9, 0, 0, 0, 'a'}), false, 0},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    CMemorySaveInput in(c.data);
    // The byte put in beforehand must be gone after a successful read, which the cases with an
    // empty block show.
    std::vector<uint8_t> read = {1};
    EXPECT_EQ(ReadScriptBlock(in, read), c.ok) << c.what;
    // After a failure neither the contents of read nor the reader's position is checked.
    if (!c.ok) continue;
    EXPECT_EQ(read, std::vector<uint8_t>(c.data.begin(), c.data.begin() + c.blockBytes)) << c.what;
    EXPECT_EQ(in.Remaining(), c.data.size() - c.blockBytes) << c.what;
  }
}

TEST_F(SaveManagerTest, OverlongDescriptionIsCutToItsLimit) {
  // A description that is too long is shortened and the save goes ahead, unlike a string value or
  // an entry name, which fails it.
  ASSERT_TRUE(saves.Save(1, std::string(300, 'd').c_str(), 0));
  ASSERT_TRUE(saves.Enumerate("Profile1"));
  EXPECT_EQ(std::string(saves.GetSlotDescription(1)), std::string(255, 'd'));
}

TEST_F(SaveManagerTest, GameRecordTypesAreLeftToTheDerivedReader) {
  const std::vector<uint8_t> bytes = {6, 1, 2, 3};
  CMemorySaveInput in(bytes);
  // The type is returned and its three payload bytes are left unread, so a derived reader can
  // carry on from there. Through LoadFromMemory this manager refuses the same type.
  EXPECT_EQ(saves.ReadRecord(in), 6);
  EXPECT_EQ(in.Remaining(), 3u);
  int value = 0;
  EXPECT_FALSE(saves.GetUserValue(1, value));
}

// The game's saves carry a user block after the date; this manager reads past it, also in the
// longest header the listing reads, and delivers no user value.
TEST_F(SaveManagerTest, UserBlockAfterTheDateIsReadPast) {
  SaveFileContent withUserBlock = SlotContent();
  withUserBlock.userValue = 7;
  // Description and date both have the full 255 bytes, and the user block comes after them. A
  // header read that was too short would take this file for a damaged one and end the listing.
  SaveFileContent longest = withUserBlock;
  longest.description = std::string(255, 'd');
  longest.date = std::string(255, 't');
  const SaveFileContent files[] = {SlotContent(), withUserBlock, longest};
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(authoring::WriteSaveFile((Users() / ("Save.00" + std::to_string(n))).string(),
                                         files[n - 1]));
  }
  ASSERT_TRUE(saves.Enumerate("Profile1"));
  ASSERT_EQ(saves.GetListedSlotCount(), 4u);
  EXPECT_EQ(std::string(saves.GetSlotDescription(3)), longest.description);
  RegisterGame();
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(saves.IsSlotEmpty(n));
    // Set back to 0 each time, so the 99 below must come from this very load.
    game.numbers["Argent"] = 0.0f;
    EXPECT_TRUE(saves.Load(n, 0));
    EXPECT_EQ(game.numbers["Argent"], 99.0f);
    int value = 0;
    EXPECT_FALSE(saves.GetUserValue(n, value));
  }
}

// A settings source for the scaled size: the tests have no game settings of their own, so this
// function is installed for one call and the previous source is put back.
ScreenSettings GameOf640() {
  ScreenSettings s;
  s.gameWidth = 640;
  s.gameHeight = 480;
  s.screenFormat = CPixelFormat(kFormatR5G6B5);
  return s;
}

TEST_F(SaveManagerTest, ThumbnailSizeComesFromTheScaleOrIsRefused) {
  ScreenSettingsSource previous = SetScreenSettingsSource(&GameOf640);
  ASSERT_TRUE(saves.InitByScale(20, 0.25f));
  SetScreenSettingsSource(previous);
  // The size is the game's size times the scale: 640 x 0.25 = 160 and 480 x 0.25 = 120.
  EXPECT_EQ(saves.GetThumbnailWidth(), 160);
  EXPECT_EQ(saves.GetThumbnailHeight(), 120);
  testsupport::LogCapture log;
  // Neither an empty width nor one far too large may be accepted.
  EXPECT_FALSE(saves.Init(20, 0, 10));
  EXPECT_FALSE(saves.Init(20, 100000, 10));
}

// With a display: thumbnails captured from the back buffer, shown on their surfaces and kept
// across a display reset.
class SaveThumbnailTest : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    SelectDisplayDriver();
    BackBufferSurface.Initialize(8, 4, CPixelFormat(kFormatX8R8G8B8), kSurfaceSystemMemory);
    game.root = (dir.Path() / "Datas").string() + "/";
    game.install = (dir.Path() / "Install").string();
    saves.SetServices(&game);
  }
  void TearDown() override {
    // saves is a member and is destroyed only after TearDown, so its surfaces are freed here while
    // the display still exists. The base class comes last for the same reason.
    saves.FreeThumbnail();
    BackBufferSurface.Destroy();
    DisplayTest::TearDown();
  }
  // Colours the left and right halves differently, so a mirrored or badly scaled copy shows up in
  // the corner pixels.
  static void Paint(CImage& image, uint32_t left, uint32_t right) {
    CImageLockScope lock;
    lock.Add(image, CImage::kLockWrite);
    for (uint32_t y = 0; y < image.height; ++y)
      for (uint32_t x = 0; x < image.width; ++x)
        reinterpret_cast<uint32_t*>(image.Row(static_cast<int>(y)))[x] =
            x < image.width / 2 ? left : right;
  }
  // The top byte is masked off because it carries no colour in the X8R8G8B8 surfaces, so thumbnail
  // and screen pixels can be compared.
  static uint32_t At(CImage& image, int x, int y) {
    CImageLockScope lock;
    lock.Add(image, CImage::kLockRead);
    return reinterpret_cast<const uint32_t*>(image.Row(y))[x] & 0xFFFFFF;
  }

  testsupport::TempDir dir;
  FakeGame game;
  CSaveManager saves;
};

TEST_F(SaveThumbnailTest, CapturedScreenIsSavedShownAndDrawn) {
  ASSERT_TRUE(saves.InitByScale(20, 0.5f));  // 4 x 2 of the 8 x 4 back buffer
  ASSERT_EQ(saves.GetThumbnailWidth(), 4);
  ASSERT_NE(saves.DisplaySurface().pitch, 0);
  ASSERT_NE(saves.CaptureSurface().pitch, 0);
  Paint(BackBufferSurface, 0x00FF0000u, 0x000000FFu);
  ASSERT_TRUE(saves.CaptureThumbnail());
  EXPECT_EQ(At(saves.CurrentImage(), 0, 0), 0xFF0000u);
  EXPECT_EQ(At(saves.CurrentImage(), 3, 1), 0x0000FFu);
  ASSERT_TRUE(saves.Enumerate("Profile1"));
  ASSERT_TRUE(saves.Save(1, "vue", 0));
  EXPECT_EQ(At(saves.DisplaySurface(), 0, 1), 0xFF0000u);  // the picture just saved is shown

  // Another manager reads it back onto its display surface.
  CSaveManager other;
  other.SetServices(&game);
  ASSERT_TRUE(other.Init(20, 4, 2));
  ASSERT_TRUE(other.Enumerate("Profile1"));
  ASSERT_TRUE(other.ReadHeader(1));
  EXPECT_EQ(At(other.DisplaySurface(), 0, 0), 0xFF0000u);
  EXPECT_EQ(At(other.DisplaySurface(), 3, 0), 0x0000FFu);

  // Drawn unscaled at (x, y), clipped to the target, or stretched over it with x = 0.
  CDirectDrawSurface target(8, 4, CPixelFormat(kFormatX8R8G8B8), kSurfaceSystemMemory);
  Paint(target, 0x00101010u, 0x00101010u);
  // A 4 x 2 picture placed at (6, 3) of an 8 x 4 target has room for 2 x 1 pixels, both from its
  // left half, so both are red. The neighbours to the left and above keep the background.
  other.DrawThumbnail(6, 3, target);
  EXPECT_EQ(At(target, 6, 3), 0xFF0000u);
  EXPECT_EQ(At(target, 7, 3), 0xFF0000u);
  EXPECT_EQ(At(target, 5, 3), 0x101010u);
  EXPECT_EQ(At(target, 6, 2), 0x101010u);
  // With x = 0 the y of 3 plays no part: the picture covers the whole target, so (0, 0) is red as
  // well.
  other.DrawThumbnail(0, 3, target);
  EXPECT_EQ(At(target, 0, 0), 0xFF0000u);
  EXPECT_EQ(At(target, 7, 3), 0x0000FFu);

  // A display reset keeps the picture shown.
  other.ReleaseSurfaces();
  EXPECT_EQ(other.DisplaySurface().pitch, 0);
  other.RestoreSurfaces();
  EXPECT_EQ(At(other.DisplaySurface(), 3, 1), 0x0000FFu);
  // A manager that loaded nothing draws nothing.
  Paint(target, 0x00101010u, 0x00101010u);
  CSaveManager empty;
  empty.SetServices(&game);
  ASSERT_TRUE(empty.Init(20, 4, 2));
  // x = 0 would stretch a picture over the whole target, so the corner pixel would change if
  // anything were drawn.
  empty.DrawThumbnail(0, 0, target);
  EXPECT_EQ(At(target, 0, 0), 0x101010u);
}

}  // namespace
}  // namespace Vorngen

// Link seam: the program's fsync records the path it syncs for the test listening, then syncs.
extern "C" int fsync(int fd) {
  if (Vorngen::g_synced != nullptr) {
    // With an error code read_symlink does not throw, which matters inside a function called as C.
    // If the link cannot be read, an empty path is recorded.
    std::error_code error;
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    Vorngen::g_synced->push_back(std::filesystem::read_symlink(link, error).string());
  }
  // Comes after the recording, so a sync that is made to fail would still be listed.
  if (Vorngen::g_failSync) {
    errno = EIO;
    return -1;
  }
  // Goes to the kernel directly, since a call to fsync here would call this same function again
  // without end.
  return static_cast<int>(syscall(SYS_fsync, fd));
}
