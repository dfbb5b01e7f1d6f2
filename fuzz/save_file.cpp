// Fuzz harness: save files read by the engine's save manager, with and without thumbnail.
// fuzz-libs: authoring core display image render3d platform host
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "authoring/SaveFileWriter.h"
#include "core/save/SaveFile.h"
#include "core/save/SaveManager.h"
#include "driver/FuzzSeeds.h"

using namespace Vorngen;
using authoring::SaveFileContent;
using authoring::SaveRecordContent;

namespace {

// Puts back what a load kept: the count of changes as it was then.
class CKeptCount : public CLoadUndo {
 public:
  explicit CKeptCount(int& changes) : m_changes(changes), m_kept(changes) {}
  void Restore() override { m_changes = m_kept; }

 private:
  int& m_changes;
  int m_kept;
};

// Takes every change and counts it; a script block whose last byte is 'X' changes a global and
// fails, and so does an inventory of more than eight objects, so that rollbacks are reached.
class CountingGame : public CSaveServices {
 public:
  bool GetGlobalFloat(const char*, float& value) override { return value = 0.0f, true; }
  bool GetGlobalString(const char*, std::string& value) override { return value.clear(), true; }
  bool GetGlobalBool(const char*, bool& value) override { return value = false, true; }
  bool SetGlobalFloat(const char*, float) override { return ++changes, true; }
  bool SetGlobalString(const char*, const char*) override { return ++changes, true; }
  bool SetGlobalBool(const char*, bool) override { return ++changes, true; }
  std::unique_ptr<CLoadUndo> KeepGlobals(const char*) override {
    return std::make_unique<CKeptCount>(changes);
  }
  const char* EnumObjectNames(bool) override { return nullptr; }
  bool HasInventoryItem(const char* name) override { return name[0] != 'X'; }
  bool ReplaceInventory(const std::vector<std::string>& names) override {
    return names.size() <= 8 && (++changes, true);
  }
  std::unique_ptr<CLoadUndo> KeepInventory() override {
    return std::make_unique<CKeptCount>(changes);
  }
  bool SaveGlobalArray(CSaveOutput& file, const char* name) override {
    return WriteSaveByte(file, kScriptTagString) && WriteSaveText(file, name);
  }
  bool LoadGlobalArray(const std::vector<uint8_t>& block) override {
    ++changes;
    return block.empty() || block.back() != 'X';
  }
  std::string DataRoot() override { return "/nonexistent/Datas/"; }
  std::string InstallPath() override { return "/nonexistent"; }

  int changes = 0;
};

SaveFileContent Content(bool thumbnail) {
  SaveFileContent content;
  content.description = "Phare";
  content.thumbnail = thumbnail;
  content.thumbnailWidth = thumbnail ? 4 : 0;
  content.thumbnailHeight = thumbnail ? 3 : 0;
  content.pixels.assign(12, 0xFF804020u);
  content.records = {
      SaveRecordContent::Number("Argent", 3.5f),
      SaveRecordContent::String("Nom", "Iris"),
      SaveRecordContent::String("Vide", ""),
      SaveRecordContent::Boolean("Porte", true),
      SaveRecordContent::Inventory("Cle"),
      SaveRecordContent::Inventory("Lampe"),
      SaveRecordContent::Raw(5, {'t', 's', 3, 0, 0, 0, 'a', 'b', 'c', 'n', 0, 0, 0x80, 0x3F})};
  return content;
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  seeds.push_back(authoring::BuildSaveFile(Content(true)));
  seeds.push_back(authoring::BuildSaveFile(Content(false)));
  SaveFileContent game = Content(false);
  game.records.push_back(SaveRecordContent::Raw(6, {1, 2, 3}));
  seeds.push_back(authoring::BuildSaveFile(game));
  // The game's user block, and a script table written as the scripts write one: a header, its
  // length, then numbers and strings.
  SaveFileContent user = Content(true);
  user.userValue = 7;
  user.records.push_back(
      SaveRecordContent::Raw(5, {'s', 6, 0,    0,   0, 'g', 'T',  'a',  'b', 'l', 'e', 't', 'n', 0,
                                 0,   0, 0x40, 'n', 0, 0,   0xC0, 0x3F, 's', 0,   0,   0,   0}));
  seeds.push_back(authoring::BuildSaveFile(user));
  // A script block that fails once applied: everything before it is rolled back.
  SaveFileContent failing = Content(true);
  failing.records.push_back(SaveRecordContent::Raw(5, {'s', 1, 0, 0, 0, 'X'}));
  seeds.push_back(authoring::BuildSaveFile(failing));
  // Refused: a type no reader knows, and a save cut inside its user block's tag.
  SaveFileContent undefined = Content(false);
  undefined.records.push_back(SaveRecordContent::Raw(9, {9, 9}));
  seeds.push_back(authoring::BuildSaveFile(undefined));
  SaveFileContent cut;
  cut.userValue = 3;
  std::vector<uint8_t> cutBytes = authoring::BuildSaveFile(cut);
  cutBytes.resize(cutBytes.size() - 5);
  seeds.push_back(cutBytes);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool thumbnail : {true, false}) {
    CountingGame game;
    CSaveManager saves;
    saves.SetServices(&game);
    if (!saves.Init(1, 4, 3)) std::abort();
    if (!saves.LoadFromMemory(data, size, thumbnail)) {
      // Refused, or rolled back: untouched.
      if (game.changes != 0 || saves.IsThumbnailLoaded()) std::abort();
    } else if (thumbnail && !saves.IsThumbnailLoaded()) {
      std::abort();
    }
  }
  return 0;
}
