// The HUD's dialogue commands: the subjects, retorts and speakers that scripts build and play.
#include "game/DialogManager.h"
#include "game/MainInterface.h"

namespace Vorngen {

namespace {
// Rows land here as the commands are built.
const HudCommandRow kRows[] = {
    {"WhoHasToTalk",
     [](CMainInterface& hud, const char*) -> const char* {
       return hud.Answer(GetDialogManager().WhoHasToTalk());
     }},
};
}  // namespace

std::span<const HudCommandRow> HudDialogCommandRows() { return kRows; }

}  // namespace Vorngen
