// The game screens' items made from the data root's files.
#include "game/screens/ScreenItems.h"

#include "engine/Core.h"
#include "game/hud/HudCells.h"
#include "platform/DebugLog.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"

namespace Vorngen {

namespace {

// Makes sprites and buttons for screens, each only after its file is found to exist. A missing
// file is logged and gives null, as does a failed creation, so callers have to test the result.
bool Present(const char* file) {
  if (HudFileExists(file)) return true;
  LogMessage("Info( CScreenInterface \\ Create ) : pas de sprite %s.\n", file);
  return false;
}

}  // namespace

std::unique_ptr<CSprItem> MakeScreenSprite(const char* name, const char* file, float x, float y) {
  if (!Present(file)) return nullptr;
  CCore* core = CCore::GetInstance();
  auto sprite = std::make_unique<CSprItem>();
  // The game's current size is passed here, unlike the fixed 1024 x 768 of the puzzle parts.
  if (!sprite->Create(name, file, -1, x, y, core->GetGameWidth(), core->GetGameHeight(), true,
                      false))
    return nullptr;
  sprite->SetVisible(true);
  return sprite;
}

std::unique_ptr<CButtonItem2> MakeScreenButton(const char* name, const char* file, float x, float y,
                                               ScriptHandle script, void* owner) {
  if (!Present(file)) return nullptr;
  auto button = std::make_unique<CButtonItem2>();
  // A failed Create returns before the script and the owner are attached, and the unique_ptr
  // destroys the button.
  if (!button->Create(name, x, y, file, "", 0, -1.0f, 4, 0, 0, false, false, false)) return nullptr;
  button->SetScriptHandle(script);
  button->SetNotify(true, owner);
  return button;
}

}  // namespace Vorngen
