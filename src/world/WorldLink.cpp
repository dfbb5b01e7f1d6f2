// The world model's side of the engine core's world link.
#include "world/WorldLink.h"

#include <cstring>

#include "core/WorldLink.h"
#include "sound/SoundManagerEx.h"
#include "world/ItemLoaders.h"
#include "world/Level.h"
#include "world/SprLib.h"
#include "world/SpriteSound3D.h"
#include "world/TgaItem.h"

namespace Vorngen {

namespace {
// Passes the core's requests on to the world's code: levels go to CLevel, the sprite library calls
// to the free functions of the same name, and an item loader is picked by class name, while
// InstallWorldLink hands the core the instance that does this.
class CWorldLink : public IWorldLink {
 public:
  bool LoadLevel(const char* file, std::string& name, CLevel*& level) override {
    return CLevel::Load(file, name, level);
  }
  bool RegisterItemLoader(const char* className) override {
    static const struct {
      const char* name;
      bool (*registerLoader)();
    } kLoaders[] = {{"CFixedViewItem", &CFixedViewItem::RegisterLoader},
                    {"CSpwItem", &CSpwItem::RegisterLoader},
                    {"CZoneItem", &CZoneItem::RegisterLoader},
                    {"CViewItem", &CViewItem::RegisterLoader}};
    // Names must match exactly, case included; a null or unlisted one registers nothing.
    for (const auto& loader : kLoaders)
      if (className && std::strcmp(className, loader.name) == 0) return loader.registerLoader();
    return false;
  }
  void InitializeSprLib() override { Vorngen::InitializeSprLib(); }
  bool ReleaseSprLib() override { return Vorngen::ReleaseSprLib(); }
};
}  // namespace

void InstallWorldLink() {
  // Static, so that the address given to the core stays valid after this function returns.
  static CWorldLink link;
  SetWorldLink(&link);
  SetSpriteSound3DFinder(FindSpriteSoundParams);
  InstallTgaItemFactory();
}

}  // namespace Vorngen
