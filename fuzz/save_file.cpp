// Fuzz harness: save files read by the engine's save manager, with and without thumbnail.
// fuzz-libs: authoring core display image render3d platform host
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "authoring/SaveFileWriter.h"
#include "core/SaveFile.h"
#include "core/SaveManager.h"
#include "driver/FuzzSeeds.h"

using namespace Vorngen;
using authoring::SaveFileSpec;
using authoring::SaveRecordSpec;

namespace {

// Takes every change and counts it; script blocks are a length-prefixed text.
class CountingGame : public CSaveServices {
 public:
  float GetGlobalFloat(const char*) override { return 0.0f; }
  std::string GetGlobalString(const char*) override { return {}; }
  bool GetGlobalBool(const char*) override { return false; }
  bool SetGlobalFloat(const char*, float) override { return ++changes, true; }
  bool SetGlobalString(const char*, const char*) override { return ++changes, true; }
  bool SetGlobalBool(const char*, bool) override { return ++changes, true; }
  const char* EnumObjectNames(bool) override { return nullptr; }
  void ClearObjects() override { ++changes; }
  bool HasInventoryItem(const char* name) override { return name[0] != 'X'; }
  int AddInventoryItem(const char*) override { return ++changes; }
  bool SaveGlobalArray(CSaveOutput& file, const char* name) override {
    return WriteSaveText(file, name);
  }
  bool ReadGlobalArray(CSaveInput& file, std::function<bool()>& apply) override {
    std::string text;
    if (!ReadSaveText(file, text, "table")) return false;
    apply = [this] { return ++changes, true; };
    return true;
  }
  std::string DataRoot() override { return "/nonexistent/Datas/"; }
  std::string InstallPath() override { return "/nonexistent"; }

  int changes = 0;
};

SaveFileSpec Spec(bool thumbnail) {
  SaveFileSpec spec;
  spec.description = "Phare";
  spec.thumbnail = thumbnail;
  spec.thumbnailWidth = thumbnail ? 4 : 0;
  spec.thumbnailHeight = thumbnail ? 3 : 0;
  spec.pixels.assign(12, 0xFF804020u);
  spec.records = {SaveRecordSpec::Number("Argent", 3.5f),
                  SaveRecordSpec::String("Nom", "Iris"),
                  SaveRecordSpec::String("Vide", ""),
                  SaveRecordSpec::Boolean("Porte", true),
                  SaveRecordSpec::Inventory("Cle"),
                  SaveRecordSpec::Inventory("Lampe"),
                  SaveRecordSpec::Raw(5, {3, 0, 0, 0, 'a', 'b', 'c'})};
  return spec;
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  seeds.push_back(authoring::BuildSaveFile(Spec(true)));
  seeds.push_back(authoring::BuildSaveFile(Spec(false)));
  SaveFileSpec game = Spec(false);
  game.records.push_back(SaveRecordSpec::Raw(6, {1, 2, 3}));
  seeds.push_back(authoring::BuildSaveFile(game));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool thumbnail : {true, false}) {
    CountingGame game;
    CSaveManager saves;
    saves.SetServices(&game);
    if (!saves.Init(1, 4, 3)) std::abort();
    if (!saves.LoadFromMemory(data, size, thumbnail)) {
      if (game.changes != 0 || saves.IsThumbnailLoaded()) std::abort();  // refused: untouched
    } else if (thumbnail && !saves.IsThumbnailLoaded()) {
      std::abort();
    }
  }
  return 0;
}
