// Fuzz harness: the level file reader, and every level it accepts activated decor by decor and
// scene by scene, updated and drawn with the mouse over it, then destroyed; with the text items'
// loaders besides the world's.
// fuzz-libs: world authoring ui
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/LevelFileWriter.h"
#include "authoring/StandaloneWorld.h"
#include "display/InputState.h"
#include "driver/FuzzSeeds.h"
#include "ui/items/TextItemLoaders.h"
#include "world/Decor.h"
#include "world/Level.h"
#include "world/Scene.h"

using namespace Vorngen;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Made at the first input and destroyed at exit, before the display's own statics.
struct FuzzWorld {
  FuzzWorld()
      : folder(std::filesystem::temp_directory_path() /
               ("fuzz-level-" + std::to_string(::getpid()))),
        world((std::filesystem::create_directories(folder), folder.string())) {
    RegisterTextItemLoaders();
  }
  ~FuzzWorld() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
  authoring::CStandaloneWorld world;
};

authoring::CStandaloneWorld& World() {
  static FuzzWorld fuzz;
  return fuzz.world;
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  authoring::LevelContent level = authoring::SampleLevel();
  seeds.push_back(Bytes(authoring::WriteLevelFile(level)));
  // A record whose loader reads past its payload, one with bytes the loader leaves, one of a
  // class without loader, then an empty level.
  authoring::LevelContent odd = level;
  auto& items = odd.decors[0].scenes[0].items;
  items[1].payload.resize(items[1].payload.size() - 4);
  items[2].payload += "trailing";
  items.push_back({"Inconnu", "CInconnu", std::string(12, '\1'), std::nullopt});
  seeds.push_back(Bytes(authoring::WriteLevelFile(odd)));
  // A scene of a text item and a link-text item.
  authoring::LevelContent text = level;
  authoring::TextContent title;
  title.name = "Titre";
  title.text = "Ombra";
  authoring::LinkTextContent links;
  links.name = "Liens";
  links.text = "Voir @12[le phare] et _7[la mer].";
  text.decors[0].scenes[0].items = {authoring::ItemContent::Text(title),
                                    authoring::ItemContent::LinkText(links)};
  seeds.push_back(Bytes(authoring::WriteLevelFile(text)));
  authoring::LevelContent empty;
  empty.name = "Vide";
  seeds.push_back(Bytes(authoring::WriteLevelFile(empty)));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  authoring::CStandaloneWorld& world = World();
  world.AddFile("lvl\\fuzz.lvl", std::string(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<CLevel> level = world.Read("lvl\\fuzz.lvl");
  if (!level) return 0;
  int32_t now = 0;
  for (const auto& [decorName, decor] : level->GetDecors()) {
    if (!level->SetCurDecor(decorName.c_str())) std::abort();
    for (const auto& [sceneName, scene] : decor->GetScenes()) {
      if (!level->SetCurScene(sceneName.c_str())) std::abort();
      for (int frame = 0; frame < 3; ++frame) {
        InputState.mouseX = 100 * frame;
        InputState.mouseY = 80 * frame;
        InputState.buttons = frame & 1;
        world.Core().LatchButtons();
        decor->Update(now += 20);
        scene->Draw();
      }
      for (const auto& [viewName, view] : scene->GetViews()) scene->View(viewName.c_str(), false);
    }
  }
  InputState.buttons = 0;
  return 0;
}
