// The game's screen factory: the screen names that scripts start, each with what makes its
// module, in the family table's order. A name without its row opens nothing.
#include "game/GameCore.h"
#include "game/Workshop.h"
#include "game/screens/BalanceScreen.h"
#include "game/screens/DistributeurScreen.h"
#include "game/screens/EducateurHarmoniqueScreen.h"
#include "game/screens/IdeogrammeScreen.h"
#include "game/screens/JournalScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/MsgBoxScreen.h"
#include "game/screens/PolygonesScreen.h"

namespace Vorngen {

namespace {

template <class Module>
CScriptedObject* Make(const char* name) {
  return new Module(name);
}

constexpr GameScreenRow kScreens[] = {
    {"Menus", &Make<CMenusModule>},
    {"MsgBox", &Make<CMsgBoxModule>},
    {"Distributeur", &Make<CDistributeurModule>},
    {"Balance", &Make<CBalanceModule>},
    {"Journal", &Make<CJournalModule>},
    {"Ideogramme", &Make<CIdeogrammeModule>},
    {"IdeogrammeViaInventaire", &Make<CIdeogrammeModule>},
    {"Polygones", &Make<CPolygonesModule>},
    {"EducateurHarmonique", &Make<CEducateurHarmoniqueModule>},
    {"Atelier", &Make<CAtelierModule>},
};

}  // namespace

std::span<const GameScreenRow> GameScreenRows() { return kScreens; }

}  // namespace Vorngen
