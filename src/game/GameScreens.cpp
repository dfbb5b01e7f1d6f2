// The game's screen factory: the screen names that scripts start, each with what makes its
// module, in the family table's order. A name without its row opens nothing.
#include "game/GameCore.h"
#include "game/screens/AtelierScreen.h"
#include "game/screens/BalanceScreen.h"
#include "game/screens/BoitierDeCommandeScreen.h"
#include "game/screens/BonusScreen.h"
#include "game/screens/ClavierNumeriqueScreen.h"
#include "game/screens/CombiHistoryScreen.h"
#include "game/screens/ComicsScreen.h"
#include "game/screens/CreditsScreen.h"
#include "game/screens/DistributeurScreen.h"
#include "game/screens/EducateurHarmoniqueScreen.h"
#include "game/screens/EnqueteScreen.h"
#include "game/screens/IdeogramBookScreen.h"
#include "game/screens/IdeogrammesScreen.h"
#include "game/screens/JournalScreen.h"
#include "game/screens/LongueVueScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/MsgBoxScreen.h"
#include "game/screens/PolygonesScreen.h"
#include "game/screens/PorteNezScreen.h"
#include "game/screens/RobinetScreen.h"
#include "game/screens/ZoomScreens.h"

namespace Vorngen {

namespace {

// Gives the engine a table that pairs a screen name with a function pointer able to build that
// screen's module. Two function templates stamp out one maker per module class, so adding a plain
// screen takes a single row. A plain maker hands the requested name on to the module, while a zoom
// maker ignores it and passes a script path fixed at compile time. The table is constant and holds
// no module itself: an object exists once a caller runs a row's function, which returns it from a
// bare new.
template <class Module>
CScriptedObject* Make(const char* name) {
  return new Module(name);
}

// A zoom screen: the default module script and the screen's own interface script.
template <class Module, const char* Script>
CScriptedObject* MakeZoom(const char* /*name*/) {
  // The null first argument stands for the default module script. The name is dropped, so what
  // sets two zoom rows of the same class apart is the Script template argument.
  return new Module(nullptr, Script);
}

// These paths are named arrays at namespace scope because a string literal cannot be a template
// argument. MakeZoom needs the address of an object with static storage, so a new zoom screen
// needs its own array here before its row can be written.
constexpr char kZoomPortefeuilleOrsolt[] = "scp\\Capsule\\ZoomPortefeuilleOrsolt.scp";
constexpr char kZoomPortefeuilleWendle[] = "scp\\Capsule\\ZoomPortefeuilleWendle.scp";
constexpr char kZoomLettreDechiree[] = "scp\\Capsule\\ZoomLettreDechiree.scp";
constexpr char kZoomPapierBrule[] = "scp\\Capsule\\ZoomPapierBrule.scp";
constexpr char kZoomLettreChapeau[] = "scp\\Capsule\\ZoomLettreChapeau.scp";
constexpr char kZoomLivresFormules[] = "scp\\SalleLabo\\ZoomLivresFormules.scp";

// One class may stand under two names, as with Ideogramme and IdeogrammeViaInventaire. Both rows
// share the same maker, and the module can tell them apart by the name it receives.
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
    {"ClavierNumerique", &Make<CClavierNumeriqueModule>},
    {"Robinet", &Make<CRobinetModule>},
    {"Ideogrammes", &Make<CIdeogrammesModule>},
    {"BoitierDeCommande", &Make<CBoitierDeCommandeModule>},
    {"Credits", &Make<CCreditsModule>},
    {"CombiHistory", &Make<CCombiHistoryModule>},
    {"Enquete", &Make<CEnqueteModule>},
    {"EnqueteViaInventaire", &Make<CEnqueteModule>},
    {"LongueVue", &Make<CLongueVueModule>},
    {"PorteNez", &Make<CPorteNezModule>},
    {"ZoomPortefeuilleOrsolt", &MakeZoom<CQZ8ZoomerModule, kZoomPortefeuilleOrsolt>},
    {"ZoomPortefeuilleWendle", &MakeZoom<CQZ8ZoomerModule, kZoomPortefeuilleWendle>},
    {"ZoomLettreDechiree", &MakeZoom<CQZ8ZoomerModule, kZoomLettreDechiree>},
    {"ZoomPapierBrule", &MakeZoom<CZoomPapierBruleModule, kZoomPapierBrule>},
    {"ZoomLettreChapeau", &MakeZoom<CQZ8ZoomerModule, kZoomLettreChapeau>},
    {"ZoomLivresFormules", &MakeZoom<CZoomLivresFormulesModule, kZoomLivresFormules>},
    {"Atelier", &Make<CAtelierModule>},
    {"Comics", &Make<CComicsModule>},
    {"Bonus", &Make<CMediaViewerModule>},
};

}  // namespace

// The span points at a constant array with static storage, so callers may keep it for the whole
// run.
std::span<const GameScreenRow> GameScreenRows() { return kScreens; }

}  // namespace Vorngen
