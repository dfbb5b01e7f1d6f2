// The assembly workshop's module and the life of its interface: building its cells and sounds,
// releasing them, drawing, the step of each frame, the texts it shows and leaving it. Its
// other parts live in the Atelier*.cpp files beside.
#include "game/screens/AtelierScreen.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "core/files/StringManager.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/hud/HudCells.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "game/screens/AtelierParts.h"
#include "game/screens/ScreenSprites.h"
#include "host/Clock.h"
#include "platform/DebugLog.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {

// The workshop's coordinates are pixels of this design size; AddCell and AddButton turn them into
// fractions of the screen.
constexpr int kDesignW = 1024, kDesignH = 768;
// The limit itself still counts as on show: at 3000 ms the pane stays, at 3001 ms it is over.
constexpr uint32_t kShowResultsMs = 3000;

const ScreenInterfaceSpec kAtelierInterfaceSpec = [] {
  ScreenInterfaceSpec spec = ScreenInterfaceSpec::WithTheHud();
  spec.runsScript = true;
  return spec;
}();

struct SoundRow {
  const char* name;
  const char* file;
};
// BuildScreen creates every row and ReleaseScreen destroys the same rows, so a new sound needs
// only a line here. PlaySound finds it by the name in the first column.
constexpr SoundRow kSounds[] = {
    {"AT_MarchePas", "WAV\\MauvaiseCombi.wav"},
    {"AT_Daccord", "WAV\\AjoutEltCombi.wav"},
    {"AT_Reussi", "WAV\\BonneCombi.wav"},
    {"AT_Demontage", "WAV\\DemontageObjet.wav"},
    {"AT_OuvreZone", "WAV\\OuvreZoneAssemblage.wav"},
    {"AT_FermeZone", "WAV\\FermeZoneAssemblage.wav"},
    {"AT_PrendreItem", "WAV\\PrendreItem.wav"},
    {"AT_ClickMenu", "WAV\\Clic_Menu.wav"},
};

}  // namespace

namespace atelier {

bool Begins(const std::string& name, const char* prefix) {
  // A name shorter than the prefix does not match, because the comparison meets its end first.
  return strncasecmp(name.c_str(), prefix, std::strlen(prefix)) == 0;
}
bool Is(const std::string& name, const char* other) { return strcasecmp(name.c_str(), other) == 0; }

// The millisecond counter is kept in a signed value, as the timers are, so it can turn negative on
// a long uptime. Differences should therefore be taken on unsigned values, as ShowIsOver does.
int32_t Now() { return static_cast<int32_t>(host::TimeGetTime()); }

int FrameCount(const CSprItem* sprite) {
  return sprite && sprite->GetSprite() ? sprite->GetSprite()->GetFrameCount() : 0;
}

void SetFrame(CLayoutCell* cell, int frame) {
  CSprItem* sprite = CellSprite(cell);
  // A frame past the end is ignored and the sprite keeps the one it has; a cell without a sprite
  // is left alone too.
  if (sprite && frame < FrameCount(sprite)) sprite->m_curFrame = frame;
}

CSprItem* GlobalSprite(const std::string& name) {
  CCore* core = CCore::PeekInstance();
  // The core is only peeked at, so a call during shutdown does not create it. An item of that name
  // which is not a sprite also gives null.
  return core ? dynamic_cast<CSprItem*>(core->FindItem(name.c_str())) : nullptr;
}

std::unique_ptr<CSprItem> CopyGlobal(const std::string& object, const std::string& itemName) {
  CSprItem* global = GlobalSprite(object);
  if (!global) {
    LogMessage("Erreur( Atelier ) : pas de sprite global pour l'objet '%s' !\n", object.c_str());
    return nullptr;
  }
  // The copy starts at the global sprite's position, and the caller owns it. The global one stays
  // untouched.
  return std::unique_ptr<CSprItem>(
      global->Duplicate(itemName.c_str(), global->GetX(), global->GetY()));
}

std::unique_ptr<CSprItem> NewDragged(const std::string& object) {
  // The result is never null. An object without a global sprite still gets an item bearing its
  // name, so the hand can hold it, but with no picture.
  if (auto copy = CopyGlobal(object, object)) {
    copy->m_animated = false;
    return copy;
  }
  auto empty = std::make_unique<CSprItem>();
  empty->Setup(object.c_str(), 0.0f, 0.0f, 0.0f, 0.0f);
  return empty;
}

std::string Format(const char* format, const std::string& a, int b) {
  // Despite its name, the first argument is a plain prefix and not a printf pattern: "objcmb",
  // "cle" and 2 give "objcmb(cle 2)". ReadPaneName takes such a name apart again, so the two must
  // change together.
  return std::string(format) + "(" + a + " " + std::to_string(b) + ")";
}
std::string GridName(const std::string& object, int c, int r) {
  return "objinv(" + object + " " + std::to_string(c) + " " + std::to_string(r) + ")";
}
std::string EmptyGridName(int c, int r) {
  return "voidinv(" + std::to_string(c) + " " + std::to_string(r) + ")";
}
std::string Indexed(const char* prefix, int i) {
  return std::string(prefix) + "(" + std::to_string(i) + ")";
}

CInventoryState& State() { return CInventoryState::Instance(); }

void LogNoItem(const CLayoutCell* cell) {
  LogMessage("Erreur( Atelier ) : la case %s n'a pas d'objet affiche !\n", cell->m_name.c_str());
}

bool HandEmpty() { return State().hand.name.empty(); }

bool ShowIsOver(int32_t& timer) {
  // The unsigned subtraction stays right when the counter wraps: armed at 0xFFFFFF00 and read at
  // 0x00000100, it gives 512 ms. The timer must be armed, since -1 would be read as a time like
  // any other.
  const uint32_t since = static_cast<uint32_t>(Now()) - static_cast<uint32_t>(timer);
  if (since <= kShowResultsMs && !CCore::GetInstance()->ButtonDown(0)) return false;
  timer = -1;
  return true;
}

std::vector<PaneElement> PaneElementsOf(CCombiManager* combis, int32_t serial) {
  std::vector<PaneElement> shown;
  // The list holds pointers into the pending combination, so it must not be kept once that
  // instance is changed or removed. Without a manager or an instance for the serial it is empty.
  const CCombiInstance* pending = combis ? combis->GetCombiInstance(serial) : nullptr;
  if (!pending) return shown;
  for (const CCombiElement& e : pending->combi.operands) shown.push_back({&e, false});
  for (const CCombiElement& e : pending->combi.results) shown.push_back({&e, true});
  return shown;
}

bool ComesApart(const CCombi& made, const std::string& object) {
  // Results named "NULL" are placeholders and do not count: "NULL" and "cle" make one result. Two
  // results of the same name count as two, which keeps the object whole.
  int results = 0;
  bool itself = false;
  for (const CCombiElement& result : made.results) {
    if (result.Name() == "NULL") continue;
    ++results;
    itself = itself || result.Name() == object;
  }
  if (results != 1 || !itself || made.operands.empty()) return false;
  // A leading '@' marks a class of objects, which does not say which object was used up. A single
  // operand of that kind, a kept one or an unnamed one rules out taking the object apart.
  for (const CCombiElement& operand : made.operands)
    if (operand.kept || operand.Name().empty() || operand.Name()[0] == '@') return false;
  return true;
}

bool ReadPaneName(const std::string& cell, std::string& name, int& position) {
  // The first parenthesis and the last space bound the object's name, so the name may itself
  // contain spaces: "objcmb(cle rouge 2)" gives "cle rouge" and 2. A name like "voidcmb(2)" has no
  // space and fails, leaving both outputs as they were.
  const size_t open = cell.find('('), space = cell.rfind(' ');
  if (open == std::string::npos || space == std::string::npos || space < open) return false;
  name = cell.substr(open + 1, space - open - 1);
  position = std::atoi(cell.c_str() + space + 1);
  return true;
}

}  // namespace atelier

using atelier::Indexed;
using atelier::kHintEmptyCaph;
using atelier::kHintEmptyGrid;
using atelier::kHintEmptyPane;
using atelier::kWhite;
using atelier::SetFrame;
using atelier::State;

// ---- module ----

const ScreenModuleSpec CAtelierModule::kSpec = [] {
  ScreenModuleSpec spec{"Atelier", "scp\\Interface\\Atelier.scp",
                        "scp\\Interface\\AtelierInterface.scp"};
  spec.designWidth = kDesignW;
  spec.designHeight = kDesignH;
  spec.currentFirst = true;
  return spec;
}();

void CAtelierModule::PrepareInterface(CScreenInterface& screen) {
  // The cast relies on this module being paired with CAtelierInterface. The previous interface is
  // passed on because the workshop plays its dialogues through it.
  auto& workshop = static_cast<CAtelierInterface&>(screen);
  workshop.SetModule(this);
  workshop.SetPreviousInterface(m_previous);
}

void CAtelierModule::Release() {
  // The text area belongs to the HUD and not to this screen, so it is blanked and switched off
  // here before the module goes.
  if (CMainInterface* hud = CMainInterface::Get()) {
    if (CLayoutCell* area = hud->GetActiveTextArea()) {
      hud->DisplayTextString(" ", CColor(kWhite), 2);
      area->SetActive(false);
    }
  }
  CScreenModuleOf::Release();
}

// ---- interface: life cycle ----

CAtelierInterface::CAtelierInterface(int width, int height)
    : CScreenInterface(width, height, kAtelierInterfaceSpec) {}

// The qualified name makes plain that this class's Release runs, virtual calls in a destructor not
// reaching further down. An earlier Release does no harm, as IsCreated and m_sfx3dMuted guard its
// steps.
CAtelierInterface::~CAtelierInterface() { CAtelierInterface::Release(); }

bool CAtelierInterface::Create(const char* scriptFile) {
  // 3D sounds are silenced before anything is built. The flag lets Release restore them even when
  // the creation below fails; it restores a fixed volume of 100, not the one found here.
  CCore::GetInstance()->SetVolumeSfx3d(0);
  m_sfx3dMuted = true;
  return CScreenInterface::Create(scriptFile);
}

CCombiManager* CAtelierInterface::Combis() const {
  return m_hud ? m_hud->GetCombiManager() : nullptr;
}

CLayoutCell* CAtelierInterface::AddCell(const char* name, int x, int y, int w, int h, int hintId,
                                        CItem* item, bool placesItem) {
  // Positions and sizes become fractions of the design size: x = 256 gives 0.25. The cell is
  // handed to the root cell's tree, and the pointer returned is only for reference, so callers
  // must not delete it.
  auto* cell = new CLayoutCell(name, x / float(kDesignW), y / float(kDesignH), w / float(kDesignW),
                               h / float(kDesignH), 0, hintId, true, false);
  cell->m_outline = false;
  cell->SetItem(item);
  cell->m_autoPlace = placesItem;
  m_rootCell->AddCell(cell);
  return cell;
}

CSprItem* CAtelierInterface::NewSprite(const char* name, const char* file, int period) {
  auto sprite = std::make_unique<CSprItem>();
  // A sprite that fails to load is freed here and gives null. On success the caller takes over the
  // raw pointer.
  if (!sprite->Create(name, file, period, 0.0f, 0.0f, kDesignW, kDesignH, true, false))
    return nullptr;
  return sprite.release();
}

CLayoutCell* CAtelierInterface::AddButton(const char* name, int x, int y, int w, int h, int hintId,
                                          const char* button, const char* file, int captionId,
                                          const char* caption) {
  // A caption given directly wins over the text id, so an empty one makes a button without words
  // and the id may then be -1.
  std::string text = caption ? caption : Text(captionId);
  auto item = std::make_unique<CButtonItem2>();
  // The button is placed by its centre, the cell by its corner: the menu button at x 18, 106 wide,
  // is centred on 71.
  const float bx = (x + w / 2.0f) / kDesignW, by = (y + h / 2.0f) / kDesignH;
  CItem* made = nullptr;
  // If the button's picture fails to load, the cell is still made, without an item, so the members
  // holding buttons are set in either case.
  if (item->Create(button, bx, by, file, text.c_str(), 0, -1.0f, 4, 0, 0, false, false, false)) {
    const uint32_t normal = 0xFF000000u, focus = 0xFF202020u, disabled = 0xFF000000u;
    item->SetTextColors(&normal, &focus, &disabled);
    made = item.release();
  }
  return AddCell(name, x, y, w, h, hintId, made, false);
}

bool CAtelierInterface::BuildScreen() {
  CCore* core = CCore::GetInstance();
  CInventoryState& s = State();
  // These three pictures are made once and kept until ReleaseScreen clears the flag; the cells
  // below are made on each call.
  if (!m_built) {
    m_background = std::make_unique<CJpegItem>();
    if (!m_background->Create("JPG_AtelierFOND", "Jpg\\I_Atelier.jpg", &core->GetWindow(), 0.0f,
                              0.0f))
      m_background.reset();
    m_unknown.reset(NewSprite("SPR_Unknown", "Spr\\I_Interrogation.spr"));
    m_punct.reset(NewSprite("SPR_Punct", "Spr\\I_Formule.spr"));
    m_built = true;
  }
  CSprItem* avatar = NewSprite("SPR_Avatar", "Spr\\I_atelier_avatar.SPR");
  m_avatar = AddCell("Avatar", 22, 250, 100, 202, 2940, avatar, false);
  SetFrame(m_avatar, m_avatarFrame);
  for (int k = 0; k < 4; ++k) {
    // The marks form a square of two by two: 0 and 1 on the row at 470, 2 and 3 on the row at 516,
    // in columns 18 and 66. They stay inactive until a SetMark command gives them a value other
    // than 0.
    m_markCells[k] = AddCell(("WMark" + std::to_string(k + 1)).c_str(), k % 2 ? 66 : 18,
                             k < 2 ? 470 : 516, 40, 26, -1, nullptr, false);
    m_markCells[k]->SetActive(false);
  }
  m_menu = AddButton("Menu", 18, 22, 106, 38, -1, "MenuButton", "spr\\I_atelier_bouton1.SPR", 70);
  m_journal =
      AddButton("Journal", 18, 62, 106, 38, -1, "JournalButton", "spr\\I_atelier_bouton2.SPR", 72);
  m_bricolage = AddButton("Bricolage", 18, 101, 106, 38, -1, "BricolageButton",
                          "spr\\I_atelier_bouton3.SPR", 2955);
  m_ideogramme = AddButton("Ideogramme", 18, 140, 106, 38, -1, "IdeogrammeButton",
                           "spr\\I_atelier_bouton4.SPR", 2951);
  m_enquete = AddButton("Enquete", 18, 178, 106, 38, -1, "EnqueteButton",
                        "spr\\I_atelier_bouton5.SPR", 2953);
  // The history of combinations has nothing to show before a first rule has been performed, so its
  // button takes no mouse until then.
  if (s.performedRules.empty()) DisableCell(m_bricolage);
  CGameCore* game = CGameCore::Get();
  if (!game || !game->GetIdeogramBook().IsIdeogramKnown(0)) DisableCell(m_ideogramme);
  m_objectivesFrame =
      AddCell("ObjectifsCadre", 11, 412, 48, 48, -1,
              NewSprite("SPR_ObjectifsCadre", "Spr\\I_atelier_objectifs_cadre.SPR"), false);
  m_objectivesFrame->m_visible = false;  // takes no mouse
  m_objectives = AddButton("Objectifs", 20, 421, 32, 32, 3780, "SPR_Objectifs",
                           "Spr\\I_Atelier_objectif.SPR", -1, "?");
  m_storeAll = AddButton("StoreAll", 899, 232, 106, 38, 1294, "StoreAllButton",
                         "SPR\\I_atelier_auto.spr", 1293);
  m_unmount = AddCell("Unmount", 148, 470, 71, 71, 86,
                      NewSprite("SPR_Clef", "Spr\\I_atelier_clef.SPR"), false);
  m_tabs.clear();
  for (int k = 0; k < kInventoryTabs; ++k) {
    // Two groups of tabs, six in the first: tab 5 lies at 173 + 285 = 458, and tab 6 starts the
    // second group at 516.
    const int x = (k < 6 ? 173 : 516) + 57 * (k % 6);
    CSprItem* sprite =
        NewSprite(("Spr_Onglet" + std::to_string(k)).c_str(), "spr\\I_atelier_onglets.spr");
    CLayoutCell* tab = AddCell(("WOnglet" + std::to_string(k)).c_str(), x, 10, 55, 38,
                               kHintEmptyGrid, sprite, false);
    // Each tab has a pair of frames, the even one for the selected tab and the odd one for the
    // others: tab 3 uses 6 or 7.
    SetFrame(tab, 2 * k + (k == s.currentTab ? 0 : 1));
    m_tabs.push_back(tab);
  }
  m_up = AddButton("Up", 855, 463, 28, 28, 51, "SPR_Up", "spr\\I_atelier_const_haut.SPR", -1, "");
  m_down =
      AddButton("Down", 855, 527, 28, 28, 50, "SPR_Down", "spr\\I_atelier_const_bas.SPR", -1, "");
  if (m_soundManager)
    for (const SoundRow& sound : kSounds)
      m_soundManager->CreateSound(sound.name, sound.file, 0, false, true);

  LendHudCells();

  BuildTabCells();
  for (int i = 0; i < kWorkshopPaneCells; ++i)
    s.paneCells[i] = AddCell(Indexed("voidcmb", i).c_str(), 240 + 128 * i, 460, 93, 95,
                             kHintEmptyPane, nullptr, true);
  // Each sign fills the gap between two pane cells: cell 0 spans 240 to 333, sign 0 goes from 333
  // to 368, and cell 1 starts at 368.
  for (int i = 0; i < kWorkshopPunctuationCells; ++i)
    s.punctuationCells[i] =
        AddCell(Indexed("punc", i).c_str(), 333 + 128 * i, 490, 35, 35, -1, nullptr, true);
  std::array<CLayoutCell*, kWorkshopCaphCells> caph{};
  // The pile is built from the bottom up, so that cell 0, the one that answers the mouse, joins
  // the tree last. Each cell further down lies 15 pixels lower.
  for (int k = kWorkshopCaphCells - 1; k >= 0; --k) {
    caph[k] = AddCell(Indexed("voidcaph", k).c_str(), 902, 72 + 15 * k, 105, 105, kHintEmptyCaph,
                      nullptr, true);
    if (k != 0) caph[k]->m_visible = false;  // only the top of the pile takes the mouse
    s.caphCells[k] = caph[k];
  }
  CSprItem* shutter = NewSprite("SPR_Volet", "Spr\\I_atelier_volet.SPR", 33);
  if (shutter) shutter->m_animated = false;
  m_shutter = AddCell("WVolet", 241, 439, 664, 131, -1, shutter, false);
  // The shutter covers the pane from 241 to 905, so it must not take the mouse or the cells
  // beneath would get no events.
  m_shutter->m_visible = false;

  // The name of the object in hand on entry is kept for QuitWorkshop, which compares it with the
  // hand on leaving. It stays empty when nothing is carried in.
  s.entryHandName.clear();
  // The inventory state outlives this screen, so ReleaseScreen must clear both callbacks. They
  // cast the interface they are given, which therefore has to be the workshop.
  s.onHandRenewed = [](CInterface& workshop) {
    static_cast<CAtelierInterface&>(workshop).ResetTextScroll();
  };
  s.onHandVanished = [](CInterface& workshop) {
    auto& self = static_cast<CAtelierInterface&>(workshop);
    self.m_cursorIndex = kDefaultCursor;
    self.ShowText(" ");
  };
  if (s.dragged) {
    AttachDraggedItemToCursor();
    PlaySound("AT_PrendreItem");
    s.entryHandName = s.hand.name;
  }
  // A decomposition a save kept under way goes on to its end.
  if (s.currentDecompositionSerial != -1) {
    CCombiManager* combis = Combis();
    if (combis && combis->GetCombiInstance(s.currentDecompositionSerial))
      StartDecomposition();
    else
      s.currentDecompositionSerial = -1;
  }
  ResetTextScroll();
  RefreshCaphCells();
  // The script's Initialize runs before the help text and once more after it.
  InitializeOwnScript();
  UpdateTextArrows();
  UpdateCombiArrows();
  // The help text is shown on the first visit only. The flag is set in the inventory before the
  // text goes up, and later visits start with a blank line.
  if (GetInventoryFlag("HelpMessage3784") == 0) {
    SetInventoryFlag("HelpMessage3784", 1);
    if (m_hud) m_hud->DisplayTextId(3784, CColor(kWhite), 2);
  } else {
    ShowText(" ");
  }
  return true;
}

void CAtelierInterface::Release() {
  // The screen's own parts go before the base class's, since ending a dialogue and landing the
  // flights still work with the screen in place.
  if (IsCreated()) ReleaseScreen();
  CScreenInterface::Release();
  if (m_sfx3dMuted) {
    if (CCore* core = CCore::PeekInstance()) core->SetVolumeSfx3d(100);
    m_sfx3dMuted = false;
  }
}

void CAtelierInterface::ReleaseScreen() {
  if (m_previous && m_previous->IsDialogPlaying()) m_previous->EndDialog();
  ResetTextScroll();
  // Flights are landed while the cells are still registered in the shared state, which is emptied
  // further down.
  LandAllFlights();
  CInventoryState& s = State();
  s.onHandRenewed = nullptr;
  s.onHandVanished = nullptr;
  if (m_soundManager)
    for (const SoundRow& sound : kSounds)
      if (m_soundManager->HasSound(sound.name)) m_soundManager->DestroySound(sound.name);
  m_punct.reset();
  m_unknown.reset();
  m_background.reset();
  m_built = false;
  // The shared state holds pointers to this screen's cells. They are dropped, not deleted, so that
  // nothing reaches a cell after the tree is gone.
  s.gridCells.clear();
  s.paneCells = {};
  s.punctuationCells = {};
  s.caphCells = {};
  m_tabs.clear();
  m_avatar = m_menu = m_journal = m_bricolage = m_ideogramme = m_enquete = nullptr;
  m_objectivesFrame = m_objectives = m_unmount = m_shutter = m_up = m_down = m_storeAll = nullptr;
  m_markCells = {};
}

void CAtelierInterface::ReleaseResources() {
  if (m_hud) m_hud->ReleaseResources();
  CInterface::ReleaseResources();
}

void CAtelierInterface::Refresh() {
  if (m_hud) m_hud->Refresh();
  CInterface::Refresh();
}

void CAtelierInterface::Draw() {
  CScreenInterface::Draw();
  // Flying objects belong to no cell, so they are drawn here, after the screen and thus above it.
  for (CFlyingObject& flight : m_flights)
    if (flight.item) flight.item->Draw();
}

bool CAtelierInterface::PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                                   CSoundManagerEx* soundManager) {
  m_interactive = false;
  // The outcome's voice keeps its own state, because EndVoixOff must lead from it to the comic and
  // not back to idle.
  if (m_combiState != kOutcomeVoice) m_combiState = kVoice;
  CScriptFunction::SetGlobalFloat("AtelierWaitEndOfVoixOff", static_cast<float>(replyId));
  // Without a previous interface this returns false, though the mouse is already off and the state
  // already set; the EndVoixOff command undoes both.
  return m_previous && m_previous->PlayDialog(name, mode, replyId, color, soundManager);
}

void CAtelierInterface::EndDialog() {
  if (m_previous) m_previous->EndDialog();
}

// ---- per frame ----

void CAtelierInterface::UpdateScreen(int ms) {
  CInventoryState& s = State();
  CCore* core = CCore::GetInstance();
  // A hand restored from a save has no picture on the cursor yet. The old carried picture is
  // dropped first, then the new item attached, once only.
  if (s.restoredDrag) {
    s.restoredDrag = false;
    if (s.dragged) {
      HideHudHand();
      DropCarriedItem();
      AttachDraggedItemToCursor();
    }
  }
  // The countdown runs in frames and acts once, on reaching 0: set to 2, it acts on the second
  // pass. At 0 it is at rest.
  if (m_returnCountdown > 0 && --m_returnCountdown == 0) {
    // After these two screens the mouse stays off; after the others it is left as it was.
    if (m_pendingScreen == "ZoomLettreChapeau" || m_pendingScreen == "EnqueteViaScript")
      m_interactive = false;
    m_pendingScreen.clear();
    HideHudHand();
    LendHudCells();
    // The start value of 0 hides the money if the global cannot be read.
    float moonMoney = 0.0f;
    CScriptFunction::GetGlobalFloat("bArgentLunaireDevoile", moonMoney);
    OnCommand("DisplayArgent", moonMoney == 1.0f ? "1" : "0");
    if (s.dragged) AttachDraggedItemToCursor();
  }
  if (m_hud) {
    m_hud->UpdateTimedInfo();
    if (m_hud->IsJumpShown()) m_hud->UpdateJumpGauge(ms);
    m_hud->UpdateArgentCounter();
    m_hud->UpdateQICounter();
  }
  UpdateFlights();
  RunCombiStateMachine();
  RefreshCaphCells();
  AgeInventoryObjects(0, this);
  UpdateShutter();
  // SayObjective leaves its request here. Resetting the id makes sure the event is raised once and
  // not on every frame.
  if (m_voiceTextId != -1) {
    if (m_hud) m_hud->RaiseVoixOffEvent(m_voiceSpeaker.c_str(), m_voiceTextId);
    m_voiceTextId = -1;
  }
  // The carried object's text gives way to a timed message, whose start is negative when none is
  // running, and to either kind of voice.
  if (s.dragged && m_hud && m_hud->GetTimedTextStart() < 0 && m_combiState != kVoice &&
      m_combiState != kOutcomeVoice)
    ShowHandInfoText();
  else
    UpdateTextArrows();
  // Input is switched after the steps above, so a change they make to m_interactive counts from
  // this frame.
  core->GetInputState().SetActive(m_interactive);
  // Code that wants the carried picture gone need only change the cursor index; the item is
  // dropped here in the same frame.
  if (m_cursorIndex != kCarryCursor) DropCarriedItem();
  // The cursor slots belong to the HUD's script, as for every script's ChangeCursor.
  if (core->GetMainInterface()) ChangeCursor(m_cursorIndex);
}

// ---- helpers ----

void CAtelierInterface::PlaySound(const char* name) {
  // The name is noted even when the sound is not loaded and nothing is heard.
  m_lastSound = name;
  if (m_soundManager && m_soundManager->HasSound(name)) m_soundManager->PlaySound(name, 1, 0);
}

std::string CAtelierInterface::Text(int id) const {
  // A missing string table, a negative id and an unknown text all give an empty string, so callers
  // never handle null.
  const char* text = m_strings && id >= 0 ? m_strings->GetString(id) : nullptr;
  return text ? text : "";
}

std::string CAtelierInterface::NameText(const std::string& object) const {
  const int id = GetObjectNameTextId(object);
  // An object without a name text is shown under its internal name.
  return id >= 0 ? Text(id) : object;
}

void CAtelierInterface::ShowTextId(int id) {
  // Hints stay silent while an object is carried. ShowText has no such test, so it can blank or
  // replace the line at any time.
  if (!State().dragged && m_hud) m_hud->DisplayTextId(id, CColor(kWhite), 2);
}

void CAtelierInterface::ShowText(const char* text) {
  if (m_hud) m_hud->DisplayTextString(text, CColor(kWhite), 2);
}

void CAtelierInterface::ShowTimed(const std::string& text, int ms, uint32_t color) {
  if (m_hud) m_hud->DisplayTimedText(text.c_str(), ms, CColor(color));
}

void CAtelierInterface::ShowTimedId(int id, int ms, uint32_t color) {
  if (m_hud) m_hud->DisplayTimedTextId(id, ms, CColor(color));
}

CLayoutCell* CAtelierInterface::FindWorkshopCell(const char* name) const {
  return m_rootCell ? m_rootCell->FindCell(name) : nullptr;
}

void CAtelierInterface::DisableCell(CLayoutCell* cell) {
  // The cell stays in the tree but no longer takes the mouse. Nothing here turns it back on; a new
  // BuildScreen makes a fresh cell.
  if (cell) cell->m_visible = false;
}

// ---- leaving ----

void CAtelierInterface::QuitWorkshop() {
  CCore* core = CCore::GetInstance();
  CInventoryState& s = State();
  // Objects still in flight are landed first, so the hand and inventory are settled before they
  // are handed over.
  LandAllFlights();
  if (s.dragged) {
    // The HUD receives a plain pointer; the inventory state keeps ownership of the dragged item.
    if (m_hud) m_hud->SetDragged(s.dragged.get());
    DropCarriedItem();
  }
  // The scene's script hears of the hand only if it differs from the one brought in: taking an
  // object and putting it back sends nothing. The action is queued, not run here, and an emptied
  // hand passes an empty name.
  if (s.hand.name != s.entryHandName)
    if (CScene* scene = core->PeekCurScene())
      core->GetScriptManager().QueueActionNotify(scene->GetScriptHandle(), s.hand.name.c_str(),
                                                 "ObjectInHandChanged", nullptr, 0);
  core->CloseModule();
}

}  // namespace Vorngen
