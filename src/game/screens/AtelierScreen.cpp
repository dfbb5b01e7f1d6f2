// The assembly workshop: its cells and sounds, taking and putting down objects, the combination
// pane with its flights and state machine, its commands and its mouse events.
#include "game/screens/AtelierScreen.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Core.h"
#include "core/files/StringManager.h"
#include "display/InputState.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/hud/HudCells.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "game/screens/ScreenSprites.h"
#include "host/Clock.h"
#include "platform/DebugLog.h"
#include "script/LiveObjects.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"
#include "ui/items/TxtItem.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {

constexpr int kDesignW = 1024, kDesignH = 768;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kTimedWhite = 0xFFFFFFu;  // the refusals' colour, without alpha
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr int kHintEmptyGrid = 75, kHintEmptyCaph = 73, kHintEmptyPane = 79;
constexpr uint32_t kShowResultsMs = 3000;
constexpr int kInfoLines = 7;

const ScreenInterfaceSpec kAtelierInterfaceSpec = [] {
  ScreenInterfaceSpec spec;
  spec.lockAndHud = true;
  spec.backToGame = true;
  spec.worldSounds = true;
  spec.hudText = true;
  spec.hudHook = true;
  spec.runsScript = true;
  spec.commandsToHud = true;
  return spec;
}();

struct SoundRow {
  const char* name;
  const char* file;
};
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

constexpr const char* kMarkFiles[] = {
    "Spr\\I_atelier_crane.SPR",        "Spr\\I_atelier_conque.SPR",
    "Spr\\I_atelier_flute.SPR",        "Spr\\I_atelier_ivresse.SPR",
    "Spr\\I_atelier_legerete.SPR",     "Spr\\I_atelier_vitesse.SPR",
    "Spr\\I_atelier_ivresse.SPR",      "Spr\\I_atelier_vision_violette.SPR",
    "Spr\\I_atelier_vision_verte.SPR",
};

// A name begins with the prefix, letters in any case.
bool Begins(const std::string& name, const char* prefix) {
  return strncasecmp(name.c_str(), prefix, std::strlen(prefix)) == 0;
}
bool Is(const std::string& name, const char* other) { return strcasecmp(name.c_str(), other) == 0; }

int32_t Now() { return static_cast<int32_t>(host::TimeGetTime()); }

int FrameCount(const CSprItem* sprite) {
  return sprite && sprite->GetSprite() ? sprite->GetSprite()->GetFrameCount() : 0;
}

void SetFrame(CLayoutCell* cell, int frame) {
  CSprItem* sprite = CellSprite(cell);
  if (sprite && frame < FrameCount(sprite)) sprite->m_curFrame = frame;
}

// The global sprite of the object, or null when there is none.
CSprItem* GlobalSprite(const std::string& name) {
  CCore* core = CCore::PeekInstance();
  return core ? dynamic_cast<CSprItem*>(core->FindItem(name.c_str())) : nullptr;
}

// A copy of the object's global sprite named `itemName`; null (logged) when there is none.
std::unique_ptr<CSprItem> CopyGlobal(const std::string& object, const std::string& itemName) {
  CSprItem* global = GlobalSprite(object);
  if (!global) {
    LogMessage("Erreur( Atelier ) : pas de sprite global pour l'objet '%s' !\n", object.c_str());
    return nullptr;
  }
  return std::unique_ptr<CSprItem>(
      global->Duplicate(itemName.c_str(), global->GetX(), global->GetY()));
}

// A dragged item for the object: a copy of its global sprite, else an empty sprite item.
std::unique_ptr<CSprItem> NewDragged(const std::string& object) {
  if (auto copy = CopyGlobal(object, object)) {
    copy->m_animated = false;
    return copy;
  }
  auto empty = std::make_unique<CSprItem>();
  empty->Setup(object.c_str(), 0.0f, 0.0f, 0.0f, 0.0f);
  return empty;
}

std::string Format(const char* format, const std::string& a, int b) {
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

// A clicked object cell without its sprite (the object has no global item) gives nothing.
void LogNoItem(const CLayoutCell* cell) {
  LogMessage("Erreur( Atelier ) : la case %s n'a pas d'objet affiche !\n", cell->m_name.c_str());
}

bool HandEmpty() { return State().hand.name.empty(); }

// A pane on show since the timer was armed has shown long enough after more than 3000 ms, or at
// once while the left button is down; the timer is then cleared.
bool ShowIsOver(int32_t& timer) {
  const uint32_t since = static_cast<uint32_t>(Now()) - static_cast<uint32_t>(timer);
  if (since <= kShowResultsMs && !CCore::GetInstance()->ButtonDown[0]) return false;
  timer = -1;
  return true;
}

// The elements a pane shows, in its order: the operands, then the results.
struct PaneElement {
  const CCombiElement* element;
  bool result;
};
std::vector<PaneElement> PaneElementsOf(CCombiManager* combis, int32_t serial) {
  std::vector<PaneElement> shown;
  const CCombiInstance* pending = combis ? combis->GetCombiInstance(serial) : nullptr;
  if (!pending) return shown;
  for (const CCombiElement& e : pending->combi.operands) shown.push_back({&e, false});
  for (const CCombiElement& e : pending->combi.results) shown.push_back({&e, true});
  return shown;
}

// A made object comes apart when it is the only result of the combination that made it and
// every operand is an object that combination used up: no kept tool, no class of objects.
bool ComesApart(const CCombi& made, const std::string& object) {
  int results = 0;
  bool itself = false;
  for (const CCombiElement& result : made.results) {
    if (result.Name() == "NULL") continue;
    ++results;
    itself = itself || result.Name() == object;
  }
  if (results != 1 || !itself || made.operands.empty()) return false;
  for (const CCombiElement& operand : made.operands)
    if (operand.kept || operand.Name().empty() || operand.Name()[0] == '@') return false;
  return true;
}

// The object's name and pane position of a cell named "prefix(name position)".
bool ReadPaneName(const std::string& cell, std::string& name, int& position) {
  const size_t open = cell.find('('), space = cell.rfind(' ');
  if (open == std::string::npos || space == std::string::npos || space < open) return false;
  name = cell.substr(open + 1, space - open - 1);
  position = std::atoi(cell.c_str() + space + 1);
  return true;
}

}  // namespace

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
  auto& workshop = static_cast<CAtelierInterface&>(screen);
  workshop.SetModule(this);
  workshop.SetPreviousInterface(m_previous);
}

void CAtelierModule::Release() {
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

CAtelierInterface::~CAtelierInterface() { CAtelierInterface::Release(); }

bool CAtelierInterface::Create(const char* scriptFile) {
  CCore::GetInstance()->SetVolumeSfx3d(0);
  m_sfx3dMuted = true;
  return CScreenInterface::Create(scriptFile);
}

CCombiManager* CAtelierInterface::Combis() const {
  return m_hud ? m_hud->GetCombiManager() : nullptr;
}

CLayoutCell* CAtelierInterface::AddCell(const char* name, int x, int y, int w, int h, int hintId,
                                        CItem* item, bool placesItem) {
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
  if (!sprite->Create(name, file, period, 0.0f, 0.0f, kDesignW, kDesignH, true, false))
    return nullptr;
  return sprite.release();
}

CLayoutCell* CAtelierInterface::AddButton(const char* name, int x, int y, int w, int h, int hintId,
                                          const char* button, const char* file, int captionId,
                                          const char* caption) {
  std::string text = caption ? caption : Text(captionId);
  auto item = std::make_unique<CButtonItem2>();
  const float bx = (x + w / 2.0f) / kDesignW, by = (y + h / 2.0f) / kDesignH;
  CItem* made = nullptr;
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
    const int x = (k < 6 ? 173 : 516) + 57 * (k % 6);
    CSprItem* sprite =
        NewSprite(("Spr_Onglet" + std::to_string(k)).c_str(), "spr\\I_atelier_onglets.spr");
    CLayoutCell* tab = AddCell(("WOnglet" + std::to_string(k)).c_str(), x, 10, 55, 38,
                               kHintEmptyGrid, sprite, false);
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
  for (int i = 0; i < kWorkshopPunctuationCells; ++i)
    s.punctuationCells[i] =
        AddCell(Indexed("punc", i).c_str(), 333 + 128 * i, 490, 35, 35, -1, nullptr, true);
  std::array<CLayoutCell*, kWorkshopCaphCells> caph{};
  for (int k = kWorkshopCaphCells - 1; k >= 0; --k) {
    caph[k] = AddCell(Indexed("voidcaph", k).c_str(), 902, 72 + 15 * k, 105, 105, kHintEmptyCaph,
                      nullptr, true);
    if (k != 0) caph[k]->m_visible = false;  // only the top of the pile takes the mouse
    s.caphCells[k] = caph[k];
  }
  CSprItem* shutter = NewSprite("SPR_Volet", "Spr\\I_atelier_volet.SPR", 33);
  if (shutter) shutter->m_animated = false;
  m_shutter = AddCell("WVolet", 241, 439, 664, 131, -1, shutter, false);
  m_shutter->m_visible = false;

  s.entryHandName.clear();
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
  if (GetInventoryFlag("HelpMessage3784") == 0) {
    SetInventoryFlag("HelpMessage3784", 1);
    if (m_hud) m_hud->DisplayTextId(3784, CColor(kWhite), 2);
  } else {
    ShowText(" ");
  }
  return true;
}

void CAtelierInterface::Release() {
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

void CAtelierInterface::DrawScreen() {
  if (m_background) m_background->Draw();
}

void CAtelierInterface::Draw() {
  CScreenInterface::Draw();
  for (CFlyingObject& flight : m_flights)
    if (flight.item) flight.item->Draw();
}

bool CAtelierInterface::PlayDialog(const char* name, int mode, int replyId, const CColor* colour,
                                   CSoundManagerEx* soundManager) {
  m_interactive = false;
  if (m_combiState != kOutcomeVoice) m_combiState = kVoice;
  CScriptFunction::SetGlobalFloat("AtelierWaitEndOfVoixOff", static_cast<float>(replyId));
  return m_previous && m_previous->PlayDialog(name, mode, replyId, colour, soundManager);
}

void CAtelierInterface::EndDialog() {
  if (m_previous) m_previous->EndDialog();
}

// ---- per frame ----

void CAtelierInterface::UpdateScreen(int ms) {
  CInventoryState& s = State();
  CCore* core = CCore::GetInstance();
  if (s.restoredDrag) {
    s.restoredDrag = false;
    if (s.dragged) {
      HideHudHand();
      DropCarriedItem();
      AttachDraggedItemToCursor();
    }
  }
  if (m_returnCountdown > 0 && --m_returnCountdown == 0) {
    if (m_pendingScreen == "ZoomLettreChapeau" || m_pendingScreen == "EnqueteViaScript")
      m_interactive = false;
    m_pendingScreen.clear();
    HideHudHand();
    LendHudCells();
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
  if (m_voiceTextId != -1) {
    if (m_hud) m_hud->RaiseVoixOffEvent(m_voiceSpeaker.c_str(), m_voiceTextId);
    m_voiceTextId = -1;
  }
  if (s.dragged && m_hud && m_hud->GetTimedTextStart() < 0 && m_combiState != kVoice &&
      m_combiState != kOutcomeVoice)
    ShowHandInfoText();
  else
    UpdateTextArrows();
  core->GetInputState().SetActive(m_interactive);
  if (m_cursorIndex != kCarryCursor) DropCarriedItem();
  // The cursor slots belong to the HUD's script, as for every script's ChangeCursor.
  if (core->GetMainInterface()) ChangeCursor(m_cursorIndex);
}

// ---- helpers ----

void CAtelierInterface::PlaySound(const char* name) {
  m_lastSound = name;
  if (m_soundManager && m_soundManager->HasSound(name)) m_soundManager->PlaySound(name, 1, 0);
}

std::string CAtelierInterface::Text(int id) const {
  const char* text = m_strings && id >= 0 ? m_strings->GetString(id) : nullptr;
  return text ? text : "";
}

std::string CAtelierInterface::NameText(const std::string& object) const {
  const int id = GetObjectNameTextId(object);
  return id >= 0 ? Text(id) : object;
}

void CAtelierInterface::ShowTextId(int id) {
  if (!State().dragged && m_hud) m_hud->DisplayTextId(id, CColor(kWhite), 2);
}

void CAtelierInterface::ShowText(const char* text) {
  if (m_hud) m_hud->DisplayTextString(text, CColor(kWhite), 2);
}

void CAtelierInterface::ShowTimed(const std::string& text, int ms, uint32_t colour) {
  if (m_hud) m_hud->DisplayTimedText(text.c_str(), ms, CColor(colour));
}

void CAtelierInterface::ShowTimedId(int id, int ms, uint32_t colour) {
  if (m_hud) m_hud->DisplayTimedTextId(id, ms, CColor(colour));
}

CLayoutCell* CAtelierInterface::FindWorkshopCell(const char* name) const {
  return m_rootCell ? m_rootCell->FindCell(name) : nullptr;
}

void CAtelierInterface::DisableCell(CLayoutCell* cell) {
  if (cell) cell->m_visible = false;
}

// ---- grid, tabs, caph ----

void CAtelierInterface::BuildTabCells() {
  CInventoryState& s = State();
  const InventoryTab& tab = s.tabs[static_cast<size_t>(s.currentTab)];
  for (int c = 0; c < kInventoryColumns; ++c)
    for (int r = 0; r < kInventoryRows; ++r) {
      auto found = tab.find({c, r});
      const bool full = found != tab.end() && !found->second.name.empty();
      CLayoutCell* cell;
      if (full) {
        const std::string name = GridName(found->second.name, c, r);
        std::unique_ptr<CSprItem> copy = CopyGlobal(found->second.name, name);
        if (copy) {
          copy->SetScriptHandle(GetScriptHandle());
          copy->SetNotify(true, this);
        }
        cell = AddCell(name.c_str(), 170 + 117 * c, 64 + 116 * r, 102, 102,
                       GetObjectNameTextId(found->second.name), copy.release(), true);
      } else {
        cell = AddCell(EmptyGridName(c, r).c_str(), 170 + 117 * c, 64 + 116 * r, 102, 102,
                       kHintEmptyGrid, nullptr, true);
      }
      s.gridCells[{c, r}] = cell;
    }
}

void CAtelierInterface::RemoveTabCells() {
  CInventoryState& s = State();
  for (auto& [place, live] : s.gridCells)
    if (CLayoutCell* cell = live.Get()) {
      m_rootCell->RemoveCell(cell);
      delete cell;
    }
  s.gridCells.clear();
}

void CAtelierInterface::SelectTab(CLayoutCell* cell) {
  CInventoryState& s = State();
  for (int k = 0; k < static_cast<int>(m_tabs.size()); ++k) {
    if (m_tabs[k] != cell) continue;
    if (k == s.currentTab) return;
    SetFrame(m_tabs[static_cast<size_t>(s.currentTab)], 2 * s.currentTab + 1);
    SetFrame(cell, 2 * k);
    s.currentTab = k;
    RemoveTabCells();
    BuildTabCells();
    return;
  }
}

bool CAtelierInterface::FindGridPlace(CLayoutCell* cell, int& column, int& row) const {
  for (const auto& [place, live] : State().gridCells)
    if (live.Get() == cell) {
      column = place.first;
      row = place.second;
      return column >= 0 && column < kInventoryColumns && row >= 0 && row < kInventoryRows;
    }
  return false;
}

int CAtelierInterface::FindPanePosition(CLayoutCell* cell) const {
  const CInventoryState& s = State();
  for (int i = 0; i < kWorkshopPaneCells; ++i)
    if (s.paneCells[i].Get() == cell) return i;
  return -1;
}

void CAtelierInterface::RefreshCaphCells() {
  CInventoryState& s = State();
  for (int k = 0; k < kWorkshopCaphCells; ++k) {
    CLayoutCell* cell = s.caphCells[k].Get();
    if (!cell) continue;
    cell->DeleteItem();
    if (s.caph.size() > static_cast<size_t>(k)) {
      const CInventoryObject& object = s.caph[static_cast<size_t>(k)];
      cell->m_name = Format("objcaph", object.name, k);
      std::unique_ptr<CSprItem> copy = CopyGlobal(object.name, cell->m_name);
      if (copy) {
        const int frame = k == 0 ? 0 : 1;
        if (frame < FrameCount(copy.get())) copy->m_curFrame = frame;
      }
      cell->SetItem(copy.release());
      if (k == 0)
        cell->SetHintId(GetObjectNameTextId(object.name));
      else
        cell->SetHint("");
    } else {
      cell->m_name = Indexed("voidcaph", k);
      cell->SetHintId(kHintEmptyCaph);
    }
  }
}

// ---- the hand ----

void CAtelierInterface::HideHudHand() {
  if (!m_hud) return;
  m_hud->SetDragged(nullptr);
  if (CLayoutCell* frame = m_hud->GetInHand()) frame->SetActive(false);
}

void CAtelierInterface::AttachDraggedItemToCursor() {
  CCore* core = CCore::GetInstance();
  CSprItem* dragged = State().dragged.get();
  core->Cursor(kCarryCursor, "spr\\c_atelier.spr");
  m_cursorIndex = kCarryCursor;
  if (!dragged) return;
  DropCarriedItem();
  CSprItem* link = dragged->Duplicate("MouseLink", dragged->GetX(), dragged->GetY());
  if (!link) return;
  link->m_curFrame = 0;
  link->m_animated = false;
  core->SetCursorItem(link, 0.048828125f, 0.0651041641831398f);
  core->SetCursorAboveCarried(true);
}

void CAtelierInterface::PickUpDraggedItem() {
  AttachDraggedItemToCursor();
  PlaySound("AT_PrendreItem");
}

void CAtelierInterface::TakeInHand(const CInventoryObject& object, CLayoutCell* /*from*/) {
  PutObjectInHand(object, NewDragged(object.name));
  // The workshop carries the hand itself, not the HUD's frame.
  HideHudHand();
  ResetTextScroll();
  PickUpDraggedItem();
}

void CAtelierInterface::ClearHandAfterUse() {
  CInventoryState& s = State();
  s.dragged.reset();
  s.hand = CInventoryObject();
  DropCarriedItem();
  m_cursorIndex = kDefaultCursor;
  UpdateTextArrows();
  PlaySound("AT_PrendreItem");
}

void CAtelierInterface::TakeFromGridCell(CLayoutCell* cell) {
  int c = 0, r = 0;
  if (!FindGridPlace(cell, c, r)) return;
  CInventoryState& s = State();
  InventoryTab& tab = s.tabs[static_cast<size_t>(s.currentTab)];
  auto found = tab.find({c, r});
  if (found == tab.end() || found->second.name.empty()) return;
  if (!cell->GetItem()) return LogNoItem(cell);
  if (!HandEmpty()) {
    CombineHandWith(found->second, cell, EmptyGridName(c, r), kHintEmptyGrid);
    return;
  }
  const CInventoryObject object = found->second;
  tab.erase(found);
  cell->DeleteItem();
  cell->m_name = EmptyGridName(c, r);
  cell->SetHintId(kHintEmptyGrid);
  TakeInHand(object, cell);
}

void CAtelierInterface::PutHandInGridCell(CLayoutCell* cell) {
  int c = 0, r = 0;
  if (HandEmpty() || !FindGridPlace(cell, c, r)) return;
  CInventoryState& s = State();
  const CInventoryObject object = s.hand;
  s.tabs[static_cast<size_t>(s.currentTab)][{c, r}] = object;
  cell->DeleteItem();
  cell->m_name = GridName(object.name, c, r);
  std::unique_ptr<CSprItem> copy = CopyGlobal(object.name, cell->m_name);
  if (copy) {
    copy->SetScriptHandle(GetScriptHandle());
    copy->SetNotify(true, this);
  }
  cell->SetItem(copy.release());
  cell->SetHintId(GetObjectNameTextId(object.name));
  ClearHandAfterUse();
  ShowText(" ");
}

void CAtelierInterface::TakeFromCaph(CLayoutCell* cell) {
  CInventoryState& s = State();
  if (s.caph.empty()) return;
  if (!cell->GetItem()) return LogNoItem(cell);
  if (!HandEmpty()) {
    const CInventoryObject front = s.caph.front();
    if (CombineHandWith(front, cell, Indexed("voidcaph", 0), kHintEmptyCaph)) TakeFirstCaphObject();
    return;
  }
  const CInventoryObject object = TakeFirstCaphObject();
  cell->DeleteItem();
  cell->SetHint("");
  TakeInHand(object, cell);
}

void CAtelierInterface::OnEmptyCaphClick() {
  if (!HandEmpty()) ShowTimedId(102, 2000, kTimedWhite);
}

void CAtelierInterface::StoreAllCaphObjects() {
  CInventoryState& s = State();
  InventoryTab& tab = s.tabs[static_cast<size_t>(s.currentTab)];
  int place = 0;  // row-major over the tab: column 0..5 within each row
  while (!s.caph.empty()) {
    while (place < kInventoryColumns * kInventoryRows) {
      auto found = tab.find({place % kInventoryColumns, place / kInventoryColumns});
      if (found == tab.end() || found->second.name.empty()) break;
      ++place;
    }
    if (place >= kInventoryColumns * kInventoryRows) {
      ShowTimedId(1299, 4000, kWhite);
      return;
    }
    const int c = place % kInventoryColumns, r = place / kInventoryColumns;
    const CInventoryObject object = TakeFirstCaphObject();
    tab[{c, r}] = object;
    auto live = s.gridCells.find({c, r});
    CLayoutCell* cell = live == s.gridCells.end() ? nullptr : live->second.Get();
    CLayoutCell* top = s.caphCells[0].Get();
    if (cell) {
      cell->DeleteItem();
      cell->m_name = GridName(object.name, c, r);
      cell->SetItem(top ? top->TakeItem() : nullptr);
      cell->SetHintId(GetObjectNameTextId(object.name));
    }
    RefreshCaphCells();
    ++place;
  }
  if (place >= kInventoryColumns * kInventoryRows) ShowTimedId(1299, 4000, kWhite);
}

void CAtelierInterface::UnmountHandObject() {
  CInventoryState& s = State();
  if (HandEmpty()) return PlaySound("AT_MarchePas");
  if (s.currentDecompositionSerial != -1) return;
  const std::string& hand = s.hand.name;
  struct Speech {
    const char* object;
    int text;
  };
  for (const Speech& speech :
       {Speech{"BidonDePeintureSeche", 2970}, Speech{"TonneletDePoudre", 2971},
        Speech{"BidonPotasse", 2972}, Speech{"BidonPotasseEtEntonnoir", 2972}})
    if (hand == speech.object) {
      m_voiceSpeaker = "Player";
      m_voiceTextId = speech.text;
      return;
    }
  struct Emptying {
    const char* cls;
    const char* result;
  };
  if (CCombiManager* combis = Combis())
    for (const Emptying& e :
         {Emptying{"@BidonsVidables", "BidonVide"}, Emptying{"@GlobesPleins", "GlobeDeVerre"},
          Emptying{"@VerresPleins", "VerreVide"}, Emptying{"@CasserolesVidables", "Casserole"}})
      if (combis->IsObjectOfClass(e.cls, hand)) return ConvertHandObject(e.result);
  if (DecomposeHandObject()) return;
  ShowTimedId(2973, 4000, kTimedWhite);
  PlaySound("AT_MarchePas");
}

void CAtelierInterface::ConvertHandObject(const std::string& name) {
  if (name.empty()) {
    m_cursorIndex = kDefaultCursor;
    ShowText(" ");
    DiscardHandObject();
    return;
  }
  CInventoryObject renewed(name, CCombiManager::NewObjectSerial(), static_cast<uint32_t>(Now()));
  State().dragged.reset();
  UpdateTextArrows();
  // The new object's sprite may not exist: the hand then carries an empty item (logged).
  TakeInHand(renewed, nullptr);
}

bool CAtelierInterface::DecomposeHandObject() {
  CCombiManager* combis = Combis();
  CInventoryState& s = State();
  const CCombi* made = combis ? combis->FindMakingCombi(s.hand) : nullptr;
  int32_t serial = -1;
  if (!made || !ComesApart(*made, s.hand.name) || !combis->DecomposeObject(s.hand, serial))
    return false;
  s.currentDecompositionSerial = serial;
  ClearHandAfterUse();
  ShowText(" ");
  PlaySound("AT_Demontage");
  StartDecomposition();
  return true;
}

// ---- combinations ----

std::string CAtelierInterface::FindOverstockedResult(int32_t serial) {
  CCombiManager* combis = Combis();
  if (!combis || !combis->IsCombiComplete(serial)) return "";
  const CCombiInstance* pending = combis->GetCombiInstance(serial);
  if (!pending) return "";
  for (const CCombiElement& result : pending->combi.results)
    if (result.Name() != "NULL" && CountOwnedObjects(result.Name()) > 2) return result.Name();
  return "";
}

void CAtelierInterface::RefuseOverstocked(const std::string& name) {
  ShowTimed(Text(2157) + " " + NameText(name), 4000, kTimedWhite);
  PlaySound("AT_MarchePas");
}

void CAtelierInterface::SendIntoPane(const CInventoryObject& hand, int handSlot,
                                     const CInventoryObject& target, CLayoutCell* cell,
                                     int targetSlot, const std::string& emptyName, int emptyHint) {
  CCore* core = CCore::GetInstance();
  CInventoryState& s = State();
  const float mx = static_cast<float>(InputState.mouseX) / core->GetGameWidth();
  const float my = static_cast<float>(InputState.mouseY) / core->GetGameHeight();
  auto pane = [&](int i) {
    return i >= 0 && i < kWorkshopPaneCells ? s.paneCells[static_cast<size_t>(i)].Get() : nullptr;
  };
  DropCarriedItem();
  StartFlight(hand, std::move(s.dragged), mx, my, pane(handSlot), false);
  StartFlightFromCell(target, cell, pane(targetSlot), false);
  ShowTimed(Text(92) + "\r\n" + NameText(hand.name) + "\r\n" + NameText(target.name), 2000,
            kTimedWhite);
  // The target leaves its place: a grid entry is emptied here, a caph entry by the caller.
  int c = 0, r = 0;
  if (FindGridPlace(cell, c, r)) s.tabs[static_cast<size_t>(s.currentTab)].erase({c, r});
  if (cell) {
    cell->SetHint("");
    cell->m_name = emptyName;
    cell->SetHintId(emptyHint);
  }
  ClearHandAfterUse();
  m_interactive = false;
  m_combiState = kFlyingIn;
}

bool CAtelierInterface::CombineHandWith(const CInventoryObject& target, CLayoutCell* cell,
                                        const std::string& emptyName, int emptyHint) {
  CCombiManager* combis = Combis();
  CInventoryState& s = State();
  if (!combis) return false;
  const CInventoryObject hand = s.hand;
  int32_t& current = s.currentCombiSerial;
  if (current != -1 && combis->GetCombiInstance(current)) {
    const int32_t trial = combis->CloneCombi(current);
    if (combis->PlaceObjectInCombi(trial, hand) >= 0) {
      if (combis->PlaceObjectInCombi(trial, target) >= 0) {
        const std::string over = FindOverstockedResult(trial);
        combis->DeleteCombi(trial);
        if (!over.empty()) {
          RefuseOverstocked(over);
          return false;
        }
        const int i = combis->PlaceObjectInCombi(current, hand);
        const int j = combis->PlaceObjectInCombi(current, target);
        SendIntoPane(hand, i, target, cell, j, emptyName, emptyHint);
        return true;
      }
      combis->TakeObjectFromCombi(trial, hand.name);
    }
    combis->DeleteCombi(trial);
  }
  int i = -1, j = -1;
  int32_t serial = -1;
  if (!combis->FindMatchingCombis(hand, target, i, j, serial)) {
    ShowTimedId(91, 2000, kTimedWhite);
    PlaySound("AT_MarchePas");
    return false;
  }
  const std::string over = FindOverstockedResult(serial);
  if (!over.empty()) {
    combis->DeleteCombi(serial);
    RefuseOverstocked(over);
    return false;
  }
  current = serial;
  SendIntoPane(hand, i, target, cell, j, emptyName, emptyHint);
  return true;
}

void CAtelierInterface::OnPaneCellClick(CLayoutCell* cell) {
  CCombiManager* combis = Combis();
  CInventoryState& s = State();
  if (!combis) return;
  const int position = FindPanePosition(cell);
  if (Begins(cell->m_name, "objcmb") && HandEmpty()) {
    if (!cell->GetItem()) return LogNoItem(cell);
    // The object is the placed element shown at that position, not a name read from the cell.
    CCombiInstance* pending = combis->GetCombiInstance(s.currentCombiSerial);
    const CCombiElement* shown = nullptr;
    if (pending && position >= 0) {
      const size_t p = static_cast<size_t>(position);
      const auto& ops = pending->combi.operands;
      const auto& res = pending->combi.results;
      if (p < ops.size())
        shown = &ops[p];
      else if (p - ops.size() < res.size())
        shown = &res[p - ops.size()];
    }
    CCombiElement element;
    if (!shown || !combis->FindOperandInCombi(s.currentCombiSerial, shown->Name(), element)) {
      PlaySound("AT_MarchePas");
      return;
    }
    const CInventoryObject object = element.object;
    cell->DeleteItem();
    cell->m_name = Format("knowncmb", object.name, position);
    cell->SetHintId(81);
    TakeInHand(object, cell);
    combis->TakeObjectFromCombi(s.currentCombiSerial, object.name);
    if (!combis->IsCombiStarted(s.currentCombiSerial))
      s.currentCombiSerial = combis->DeleteCombi(s.currentCombiSerial);
    return;
  }
  if (HandEmpty()) return;
  if (s.currentCombiSerial == -1 || !combis->GetCombiInstance(s.currentCombiSerial))
    return PlaySound("AT_MarchePas");
  const int32_t trial = combis->CloneCombi(s.currentCombiSerial);
  if (combis->PlaceObjectInCombi(trial, s.hand) < 0) {
    ShowTimedId(93, 2000, kWhite);
    PlaySound("AT_MarchePas");
  } else if (const std::string over = FindOverstockedResult(trial); !over.empty()) {
    RefuseOverstocked(over);
  } else {
    combis->PlaceObjectInCombi(s.currentCombiSerial, s.hand);
    ClearHandAfterUse();
    if (combis->IsCombiComplete(s.currentCombiSerial)) {
      CompleteCurrentCombination();
      PlaySound("AT_Reussi");
    } else {
      PlaySound("AT_Daccord");
    }
  }
  combis->DeleteCombi(trial);
}

void CAtelierInterface::CompleteCurrentCombination() {
  CCombiManager* combis = Combis();
  const int32_t serial = State().currentCombiSerial;
  combis->CompleteCombi(serial);
  m_comicScript.clear();
  RecordPerformedCombination();
  m_combiState = PlayCombiOutcome(combis->GetCombiId(serial));
  m_interactive = false;
}

void CAtelierInterface::RecordPerformedCombination() {
  CInventoryState& s = State();
  CCombiManager* combis = Combis();
  const CCombiInstance* pending = combis ? combis->GetCombiInstance(s.currentCombiSerial) : nullptr;
  if (!pending || !pending->rule) return;
  const std::string& rule = *pending->rule;
  if (s.performedRules.count(rule)) return;
  CGameCore* game = CGameCore::Get();
  if (game && game->GetCombiHistory().AddCombiHistoryEntry(pending->combi) &&
      s.performedRules.empty() && m_bricolage)
    m_bricolage->m_visible = true;
  if (!pending->combi.info.empty() && m_hud) m_hud->RaiseChangeQIEvent(pending->combi.info.c_str());
  s.performedRules.insert(rule);
}

int32_t CAtelierInterface::PlayCombiOutcome(const std::string& rule) {
  struct Outcome {
    const char* rule;
    bool once;
    const char* speaker;
    int text;
    const char* soundEvent;
  };
  static constexpr Outcome kOutcomes[] = {
      {"Combi042", true, "Player", 2188, nullptr},
      {"Combi043", true, "Player", 2188, nullptr},
      {"Combi046", true, "Player", 2188, nullptr},
      {"Combi047", true, "Player", 2188, nullptr},
      {"Combi049", true, "Player", 2188, nullptr},
      {"Combi063", true, "Player", 2190, nullptr},
      {"Combi016", true, "Insecte", 2192, nullptr},
      {"Combi085", true, "Insecte", 2193, nullptr},
      {"Combi130", true, "Insecte", 2194, nullptr},
      {"Combi112", true, "Insecte", 2199, nullptr},
      {"Combi114", true, "Insecte", 2200, nullptr},
      {"Combi116", true, "Insecte", 2202, nullptr},
      {"Combi118", true, "Insecte", 2201, nullptr},
      {"Combi120", true, "Insecte", 2198, nullptr},
      {"Combi201", false, "Player", 2976, "DestructionBuste"},
      {"Combi202", false, nullptr, 0, "DestructionBuste"},
      {"Combi203", false, "Player", 3158, nullptr},
      {"Combi204", false, "Player", 3158, nullptr},
      {"Combi070", false, "Player", 2977, nullptr},
  };
  if (rule == "Combi063" && m_hud) m_hud->RaiseSoundEvent("MushroomLowExplosion", 0);
  if (rule >= "Combi131" && rule <= "Combi134" && rule.size() == 8) {
    m_comicScript = "scp/bds/BD_33.scp";
    return kComic;
  }
  for (const Outcome& o : kOutcomes) {
    if (rule != o.rule) continue;
    if (o.soundEvent && m_hud) m_hud->RaiseSoundEvent(o.soundEvent, 0);
    if (o.once) {
      if (GetInventoryFlag(rule) != 0) return kComic;
      if (rule == "Combi085") {
        float visited = 0.0f;
        CScriptFunction::GetGlobalFloat("bDejaVenuEn2L", visited);
        if (visited != 1.0f) return kComic;
      }
      SetInventoryFlag(rule, 1);
    }
    if (!o.speaker) return kComic;
    m_voiceSpeaker = o.speaker;
    m_voiceTextId = o.text;
    RefreshCombiPane();
    return kOutcomeVoice;
  }
  return kComic;
}

std::string CAtelierInterface::BuildCombiInfoText() {
  CCombiManager* combis = Combis();
  const CCombiInstance* pending =
      combis ? combis->GetCombiInstance(State().currentCombiSerial) : nullptr;
  std::string results, kept, used;
  auto join = [this](std::string& list, const std::string& name) {
    if (!list.empty()) list += " ; ";
    list += NameText(name);
  };
  if (pending) {
    for (const CCombiElement& r : pending->combi.results)
      if (r.Name() != "NULL") join(results, r.Name());
    for (const CCombiElement& o : pending->combi.operands) join(o.kept ? kept : used, o.Name());
  }
  if (results.empty()) results = Text(3790);
  return Text(94) + "\r\n" + Text(95) + results + "\r\n" + Text(97) + kept + "\r\n" + Text(98) +
         used + "\r\n";
}

void CAtelierInterface::ClearPunctuation() {
  for (CLiveCell& live : State().punctuationCells)
    if (CLayoutCell* cell = live.Get()) cell->DeleteItem();
}

void CAtelierInterface::RefreshPane(bool decomposition) {
  CInventoryState& s = State();
  ClearPunctuation();
  const std::vector<PaneElement> shown =
      PaneElementsOf(Combis(), decomposition ? s.currentDecompositionSerial : s.currentCombiSerial);
  auto unknown = [&](const std::string& name) {
    return m_unknown ? m_unknown->Duplicate(name.c_str(), m_unknown->GetX(), m_unknown->GetY())
                     : nullptr;
  };
  for (int i = 0; i < kWorkshopPaneCells; ++i) {
    CLayoutCell* cell = s.paneCells[static_cast<size_t>(i)].Get();
    if (!cell) continue;
    cell->DeleteItem();
    const bool past = static_cast<size_t>(i) >= shown.size();
    const CCombiElement* e = past ? nullptr : shown[static_cast<size_t>(i)].element;
    const bool result = !past && shown[static_cast<size_t>(i)].result;
    const bool named = e && e->Name() != "NULL";
    const int32_t state = e ? e->state : -1;
    if (decomposition && state == kCombiStateUnknown) {
      cell->m_name = Indexed("voiddecmb", i);
      cell->SetItem(unknown(cell->m_name));
      cell->SetHintId(kHintEmptyPane);
    } else if (decomposition && state == kCombiStateKnown && named) {
      cell->m_name = Format("knowndecmb", e->Name(), i);
      cell->SetItem(unknown(cell->m_name));
      cell->SetHintId(kHintEmptyPane);
    } else if (decomposition && (state == kCombiStatePlaced || state == kCombiStateTaken) &&
               named) {
      cell->m_name = Format("objdecmb", e->Name(), i);
      cell->SetItem(CopyGlobal(e->Name(), cell->m_name).release());
      cell->SetHintId(GetObjectNameTextId(e->Name()));
    } else if (decomposition) {
      cell->m_name = Indexed("voiddecmb", i);
      cell->SetHintId(kHintEmptyPane);
    } else if (state == kCombiStateUnknown) {
      cell->m_name = Format("unknowncmb", e->Name(), i);
      cell->SetItem(unknown(cell->m_name));
      cell->SetHintId(result ? 82 : 83);
    } else if (state == kCombiStateKnown && named) {
      cell->m_name = Format("knowncmb", e->Name(), i);
      cell->SetItem(unknown(cell->m_name));
      cell->SetHintId(83);
    } else if (state == kCombiStatePlaced && named) {
      cell->m_name = Format("objcmb", e->Name(), i);
      cell->SetItem(CopyGlobal(e->Name(), cell->m_name).release());
      cell->SetHintId(GetObjectNameTextId(e->Name()));
    } else {
      cell->m_name = Indexed("voidcmb", i);
      cell->SetHintId(kHintEmptyPane);
    }
    if (i == 0 || past || !m_punct) continue;
    if (CLayoutCell* punct = s.punctuationCells[static_cast<size_t>(i - 1)].Get()) {
      const bool firstResult = result && !shown[static_cast<size_t>(i - 1)].result;
      CSprItem* sign =
          m_punct->Duplicate(Indexed("punc", i - 1).c_str(), m_punct->GetX(), m_punct->GetY());
      if (sign && firstResult && FrameCount(sign) > 1) sign->m_curFrame = 1;
      punct->SetItem(sign);
    }
  }
}

void CAtelierInterface::RunCombiStateMachine() {
  CInventoryState& s = State();
  CCombiManager* combis = Combis();
  if (!combis) return;
  if (s.currentDecompositionSerial != -1) return RunDecompositionStateMachine();
  UpdateCombiArrows();
  switch (m_combiState) {
    case kShowing:
      if (ShowIsOver(m_combiTimer)) m_combiState = kResultsLeave;
      break;
    case kResultsLeave: {
      // The results and the kept operands leave, the shell and the flute to the avatar.
      EmptyPane(s.currentCombiSerial, "voidcmb", [&](const CCombiElement& e, bool result) {
        if (e.Name() == "NULL" || (!result && !e.kept)) return static_cast<CLayoutCell*>(nullptr);
        return e.Name() == "ConqueDeBelbaab" || e.Name() == "Flute" ? m_avatar
                                                                    : s.caphCells[0].Get();
      });
      ShowTimed(BuildCombiInfoText(), 5000, kWhite);
      m_combiState = kLanding;
      ClearPunctuation();
      break;
    }
    case kLanding:
      if (m_flights.empty()) {
        m_interactive = true;
        s.currentCombiSerial = combis->DeleteCombi(s.currentCombiSerial);
        m_combiState = kIdle;
      }
      break;
    case kComic:
      if (!m_comicScript.empty()) {
        if (CGameCore* game = CGameCore::Get()) game->OpenComics(m_comicScript);
      }
      m_combiState = kScreen;
      break;
    case kScreen:
      if (combis->GetCombiId(s.currentCombiSerial) == "Combi003") {
        m_interactive = true;
        LeaveForScreen("ZoomLettreChapeau");
        CCore::GetInstance()->CreateModule("ZoomLettreChapeau");
      }
      m_combiState = kArmTimer;
      break;
    case kArmTimer:
      m_combiState = kIdle;
      m_combiTimer = Now();
      break;
    case kFlyingIn:
      if (m_flights.empty()) {
        if (combis->IsCombiComplete(s.currentCombiSerial)) {
          RefreshCombiPane();
          CompleteCurrentCombination();
          PlaySound("AT_Reussi");
        } else {
          m_interactive = true;
          PlaySound("AT_Daccord");
          m_combiState = kIdle;
        }
      }
      break;
    case kVoice:
      break;
    default:
      RefreshCombiPane();
      if (m_combiTimer > 0) m_combiState = kShowing;
      break;
  }
}

void CAtelierInterface::StartDecomposition() {
  if (CCombiManager* combis = Combis())
    combis->MakeResultsAvailable(State().currentDecompositionSerial);
  m_interactive = false;
  m_decompTimer = Now();
}

void CAtelierInterface::RunDecompositionStateMachine() {
  CInventoryState& s = State();
  CCombiManager* combis = Combis();
  int32_t& serial = s.currentDecompositionSerial;
  switch (m_decompState) {
    case kDecompShowing:
      if (ShowIsOver(m_decompTimer)) m_decompState = kDecompPartsLeave;
      break;
    case kDecompPartsLeave: {
      // The operands go to the pile.
      EmptyPane(serial, "voiddecmb", [&](const CCombiElement& e, bool result) {
        return result || e.Name() == "NULL" ? nullptr : s.caphCells[0].Get();
      });
      ShowTimed(BuildDecompositionInfoText(), 4000, kWhite);
      m_decompState = kDecompLanding;
      ClearPunctuation();
      break;
    }
    case kDecompLanding:
      if (m_flights.empty()) {
        m_interactive = true;
        if (combis) combis->DeleteCombi(serial);
        m_decompState = kDecompIdle;
        serial = -1;
      }
      break;
    default:
      RefreshPane(true);
      if (m_decompTimer > 0) m_decompState = kDecompShowing;
      break;
  }
}

std::string CAtelierInterface::BuildDecompositionInfoText() {
  std::string results, operands;
  auto join = [this](std::string& list, const std::string& name) {
    if (!list.empty()) list += " ; ";
    list += NameText(name);
  };
  for (const PaneElement& shown : PaneElementsOf(Combis(), State().currentDecompositionSerial))
    if (!shown.result || shown.element->Name() != "NULL")
      join(shown.result ? results : operands, shown.element->Name());
  return Text(100) + results + "\r\n" + Text(101) + operands + "\r\n";
}

void CAtelierInterface::EmptyPane(int32_t serial, const char* emptyName, const PaneTarget& target) {
  CInventoryState& s = State();
  CLayoutCell* caph = s.caphCells[0].Get();
  const std::vector<PaneElement> shown = PaneElementsOf(Combis(), serial);
  for (size_t i = 0; i < shown.size() && i < kWorkshopPaneCells; ++i) {
    CLayoutCell* cell = s.paneCells[i].Get();
    const CCombiElement& e = *shown[i].element;
    if (CLayoutCell* to = target(e, shown[i].result))
      StartFlightFromCell(e.object, cell, to, to == caph);
    else if (cell)
      cell->DeleteItem();
    if (cell) {
      cell->m_name = Indexed(emptyName, static_cast<int>(i));
      cell->SetHintId(kHintEmptyPane);
    }
  }
}

void CAtelierInterface::UpdateCombiArrows() {
  CCombiManager* combis = Combis();
  const int32_t current = State().currentCombiSerial;
  const bool any = combis && combis->GetFirstCombiSerial() != -1;
  if (m_up) m_up->m_visible = any && !combis->IsFirstCombi(current);
  if (m_down) m_down->m_visible = any && !combis->IsLastCombi(current);
}

void CAtelierInterface::StepCombiNavigation(bool up) {
  CCombiManager* combis = Combis();
  int32_t& current = State().currentCombiSerial;
  if (!combis) return;
  const int32_t next =
      up ? combis->GetPrevCombiSerial(current) : combis->GetNextCombiSerial(current);
  if (next >= 0) current = next;
}

// ---- flights ----

void CAtelierInterface::StartFlight(const CInventoryObject& object, std::unique_ptr<CSprItem> item,
                                    float x, float y, CLayoutCell* target, bool toCaph) {
  if (!item) {
    item = std::make_unique<CSprItem>();
    item->Setup(object.name.c_str(), x, y, 0.0f, 0.0f);
  }
  item->SetPosition(x, y);
  CFlyingObject flight;
  flight.object = object;
  flight.item = std::move(item);
  flight.target = target;
  flight.toCaph = toCaph;
  m_flights.push_back(std::move(flight));
}

void CAtelierInterface::StartFlightFromCell(const CInventoryObject& object, CLayoutCell* source,
                                            CLayoutCell* target, bool toCaph) {
  CItem* taken = source ? source->TakeItem() : nullptr;
  std::unique_ptr<CSprItem> item;
  if (taken && taken->GetKind() == kItemSprite)
    item.reset(static_cast<CSprItem*>(taken));
  else
    delete taken;
  const float x = source ? source->m_x + 0.04541015625f : 0.0f;
  const float y = source ? source->m_y + 0.061848957f : 0.0f;
  StartFlight(object, std::move(item), x, y, target, toCaph);
}

void CAtelierInterface::Land(CFlyingObject& flight) {
  const std::string& name = flight.object.name;
  if ((name == "ConqueDeBelbaab" || name == "Flute") && m_scriptManager)
    m_scriptManager->ActionNotifyScript(GetScriptHandle(), name.c_str(), "AvatarUpdate", nullptr,
                                        0);
  if (flight.toCaph) AddObjectToCaph(name, flight.object.serial);
}

void CAtelierInterface::UpdateFlights() {
  const float fps = CCore::GetInstance()->GetFramesPerSecond();
  const float step = fps > 0.0f ? (60.0f / fps) * 0.016666668f : 0.0f;
  for (size_t i = 0; i < m_flights.size();) {
    CFlyingObject& flight = m_flights[i];
    CLayoutCell* target = flight.target.Get();
    bool landed = true;
    if (target && flight.item) {
      const float tx = target->m_x + 0.05126953125f, ty = target->m_y + 0.05126953125f;
      const float dx = tx - flight.item->GetX(), dy = ty - flight.item->GetY();
      const float distance = std::sqrt(dx * dx + dy * dy);
      if (distance > step) {
        landed = false;
        flight.item->SetPosition(flight.item->GetX() + dx / distance * step,
                                 flight.item->GetY() + dy / distance * step);
      }
    }
    if (!landed) {
      ++i;
      continue;
    }
    CFlyingObject done = std::move(flight);
    m_flights.erase(m_flights.begin() + static_cast<std::ptrdiff_t>(i));
    Land(done);
  }
}

void CAtelierInterface::LandAllFlights() {
  CInventoryState& s = State();
  CCombiManager* combis = Combis();
  auto landAll = [this] {
    while (!m_flights.empty()) {
      CFlyingObject done = std::move(m_flights.front());
      m_flights.erase(m_flights.begin());
      Land(done);
    }
  };
  // Objects flying into the pane are placed already; a pair that completes the combination
  // completes it now.
  landAll();
  if (combis && m_combiState == kFlyingIn) {
    if (combis->IsCombiComplete(s.currentCombiSerial))
      CompleteCurrentCombination();
    else
      m_combiState = kIdle;
  }
  // A completed combination whose results are still shown sends them to the pile at once.
  const bool completed = combis && m_combiState != kIdle && m_combiState != kLanding &&
                         combis->IsCombiComplete(s.currentCombiSerial);
  if (completed) {
    m_combiState = kResultsLeave;
    RunCombiStateMachine();
    landAll();
  }
  if (combis && m_combiState == kLanding) {
    s.currentCombiSerial = combis->DeleteCombi(s.currentCombiSerial);
    m_combiState = kIdle;
  }
  // A decomposition sends its parts to the pile at once.
  if (s.currentDecompositionSerial != -1) {
    if (m_decompState != kDecompLanding) {
      m_decompState = kDecompPartsLeave;
      RunDecompositionStateMachine();
    }
    landAll();
    RunDecompositionStateMachine();
  }
  m_decompTimer = -1;
  m_combiTimer = -1;
  m_voiceTextId = -1;
  m_interactive = true;
}

// ---- text, marks, shutter ----

void CAtelierInterface::ShowHandInfoText() {
  CInventoryState& s = State();
  CCombiManager* combis = Combis();
  const std::string& hand = s.hand.name;
  std::string text = Text(105) + NameText(hand);
  const int desc = GetObjectDescTextId(hand);
  const std::string description = Text(desc);
  if (desc != -1 && !description.empty() && description[0] != '~') text += "\r\n\r\n" + description;
  if (combis && combis->IsObjectOfClass("@Fruits", hand)) text += "\r\n\r\n" + Text(3904);
  if (combis)
    for (const auto& [cls, id] : {std::pair{"@VerresPleins", 3161},
                                  {"@CasserolesVidables", 3162},
                                  {"@RecipientsVidables", 3163},
                                  {"@Nourriture", 3164}})
      if (combis->IsObjectOfClass(cls, hand)) {
        text += "\r\n\r\n" + Text(id);
        break;
      }
  s.infoText = text;
  if (!m_hud) return;
  CTxtItem* item = HudTextItem();
  m_textLines = item ? item->GetLineCount() : 0;
  m_hud->DisplayTextString(s.infoText.c_str(), CColor(kWhite), m_textLines < kInfoLines ? 2 : 0);
  if (item) m_textLines = item->GetLineCount();
  UpdateTextArrows();
}

void CAtelierInterface::UpdateTextArrows() {
  CLayoutCell* up = m_hud ? m_hud->GetHudCell("TxtUp") : nullptr;
  CLayoutCell* down = m_hud ? m_hud->GetHudCell("TxtDown") : nullptr;
  const bool text = State().dragged && m_hud && m_hud->GetTimedTextStart() < 0 &&
                    m_combiState != kVoice && m_combiState != kOutcomeVoice;
  if (!text) ResetTextScroll();
  if (up) up->m_visible = text && m_textScroll > 0;
  if (down) down->m_visible = text && m_textScroll < m_textLines - kInfoLines;
}

void CAtelierInterface::ScrollInfoText(bool up) {
  m_textScroll = up ? std::max(0, m_textScroll - 6) : std::min(m_textLines - 2, m_textScroll + 6);
  if (m_textScroll < 0) m_textScroll = 0;
  if (CTxtItem* item = HudTextItem()) item->SetFirstLine(m_textScroll);
  UpdateTextArrows();
}

CTxtItem* CAtelierInterface::HudTextItem() const {
  CLayoutCell* area = m_hud ? m_hud->GetActiveTextArea() : nullptr;
  return area ? dynamic_cast<CTxtItem*>(area->GetItem()) : nullptr;
}

void CAtelierInterface::ResetTextScroll() {
  m_textScroll = 0;
  if (CTxtItem* item = HudTextItem()) item->SetFirstLine(0);
}

void CAtelierInterface::LendHudCells() {
  LendHud(m_rootCell);
  if (!m_hud) return;
  m_hud->SelectTextArea(0);
  if (CLayoutCell* info = m_hud->GetHudCell("TxtInfo")) info->SetActive(false);
  for (const char* name : {"TxtUp", "TxtDown", "FondDuTexte"})
    if (CLayoutCell* cell = m_hud->GetHudCell(name)) cell->SetActive(true);
  if (CLayoutCell* area = m_hud->GetActiveTextArea()) area->SetActive(true);
  for (const char* name : {"InHand", "Taken"})
    if (CLayoutCell* cell = m_hud->GetHudCell(name)) cell->SetActive(false);
  m_hud->ShowBackToGame(true);
}

void CAtelierInterface::SetMarkSprite(CLayoutCell* cell, int value) {
  if (!cell) return;
  cell->DeleteItem();
  if (value < 1 || value > 9) return;
  cell->SetItem(NewSprite(("SPR_Mark" + std::to_string(value)).c_str(), kMarkFiles[value - 1]));
}

void CAtelierInterface::UpdateShutter() {
  CCombiManager* combis = Combis();
  int count = 0;
  if (combis)
    for (int32_t s = combis->GetFirstCombiSerial(); s != -1; s = combis->GetNextCombiSerial(s))
      ++count;
  if (m_lastPendingCount > 0 && count == 0) m_shutterState = 25;
  if (m_lastPendingCount == 0 && count > 0) m_shutterState = 5;
  m_lastPendingCount = count;
  CSprItem* sprite = CellSprite(m_shutter);
  const int last = std::max(0, FrameCount(sprite) - 1);
  switch (m_shutterState) {
    case 5:
      if (sprite) {
        sprite->m_animated = true;
        sprite->m_loop = false;
        sprite->m_reverse = false;
        sprite->m_curFrame = 0;
      }
      PlaySound("AT_OuvreZone");
      m_shutterState = 10;
      break;
    case 10:
      if (!sprite || sprite->m_curFrame >= last) {
        if (sprite) {
          sprite->m_curFrame = last;
          sprite->m_animated = false;
        }
        m_shutterState = 20;
      }
      break;
    case 25:
      if (sprite) {
        sprite->m_animated = true;
        sprite->m_loop = false;
        sprite->m_reverse = true;
        sprite->m_curFrame = last;
      }
      PlaySound("AT_FermeZone");
      m_shutterState = 30;
      break;
    case 30:
      if (!sprite || sprite->m_curFrame <= 0) {
        if (sprite) {
          sprite->m_curFrame = 0;
          sprite->m_animated = false;
        }
        m_shutterState = 0;
      }
      break;
    default:
      break;
  }
}

void CAtelierInterface::LeaveForScreen(const char* screen) {
  ResetTextScroll();
  ReturnHud(m_rootCell);
  m_returnCountdown = 2;
  m_pendingScreen = screen;
  DropCarriedItem();
}

// ---- leaving ----

void CAtelierInterface::QuitWorkshop() {
  CCore* core = CCore::GetInstance();
  CInventoryState& s = State();
  LandAllFlights();
  if (s.dragged) {
    if (m_hud) m_hud->SetDragged(s.dragged.get());
    DropCarriedItem();
  }
  if (s.hand.name != s.entryHandName)
    if (CScene* scene = core->PeekCurScene())
      core->GetScriptManager().QueueActionNotify(scene->GetScriptHandle(), s.hand.name.c_str(),
                                                 "ObjectInHandChanged", nullptr, 0);
  core->CloseModule();
}

// ---- events ----

void CAtelierInterface::OnEnterLeave(CLayoutCell* cell, bool enter) {
  CInventoryState& s = State();
  const std::string& name = cell->m_name;
  const bool free = !s.dragged;
  auto cursor = [&](int index) {
    if (free) m_cursorIndex = index;
  };
  auto text = [&](int id) {
    if (enter)
      ShowTextId(id);
    else if (free)
      ShowText(" ");
  };
  if (Begins(name, "WOnglet")) return text(76);
  if (cell == s.caphCells[0].Get()) {
    text(74);
    return cursor(enter && !s.caph.empty() ? kHoverCursor : kDefaultCursor);
  }
  if (Begins(name, "objinv")) {
    cursor(enter ? kHoverCursor : kDefaultCursor);
    if (CSprItem* sprite = CellSprite(cell))
      if (FrameCount(sprite) > 2 || !enter) sprite->m_curFrame = enter ? 2 : 0;
    return;
  }
  if (Begins(name, "objcmb")) {
    cursor(enter ? kHoverCursor : kDefaultCursor);
    return text(80);
  }
  if (Begins(name, "knowncmb") || Begins(name, "unknowncmb")) {
    text(80);
    return cursor(kDefaultCursor);
  }
  if (Begins(name, "objdecmb") || Begins(name, "knowndecmb")) {
    std::string object;
    int position = -1;
    if (!enter) return text(0);
    if (!free || !m_hud || !ReadPaneName(name, object, position)) return;
    const std::vector<PaneElement> shown = PaneElementsOf(Combis(), s.currentDecompositionSerial);
    const bool result = position >= 0 && static_cast<size_t>(position) < shown.size() &&
                        shown[static_cast<size_t>(position)].result;
    const bool red = result && Begins(name, "knowndecmb");
    m_hud->DisplayTextString(NameText(object).c_str(), CColor(red ? kRed : kWhite), 2);
    return;
  }
  if (cell == m_unmount) {
    SetFrame(cell, enter ? 1 : 0);
    return text(87);
  }
  if (cell == m_avatar) {
    text(2964);
    return cursor(enter ? kAvatarCursor : kDefaultCursor);
  }
  for (int k = 0; k < 4; ++k)
    if (cell == m_markCells[k]) {
      const int v = m_marks[k];
      if (!enter)
        text(0);
      else if (v >= 1 && v <= 9)
        ShowTextId(2317 + v);
      return;
    }
  struct Hover {
    CLayoutCell* cell;
    int text;
  };
  for (const Hover& h :
       {Hover{m_up, 85}, Hover{m_down, 85}, Hover{m_storeAll, 1295}, Hover{m_journal, 1292},
        Hover{m_bricolage, 2967}, Hover{m_ideogramme, 2965}, Hover{m_enquete, 2966},
        Hover{m_objectives, 3781}})
    if (cell == h.cell) return text(h.text);
  if (m_hud) {
    if (cell == m_hud->GetHudCell("QI")) return text(2968);
    if (cell == m_hud->GetHudCell("Bidon")) return text(2969);
  }
}

void CAtelierInterface::OnItemEvent(CLayoutCell* cell, int code, intptr_t button) {
  if (!cell || !m_interactive) return;
  const std::string name = cell->m_name;
  const bool dialogue = m_previous && m_previous->IsDialogPlaying();
  if (code == kItemEventEnter || code == kItemEventLeave) {
    OnEnterLeave(cell, code == kItemEventEnter);
    return;
  }
  if (code == kItemEventClic) {
    if (button == 2) {
      if (!dialogue) QuitWorkshop();
      return;
    }
    if (button != 1) return;
    if (Begins(name, "WOnglet")) return SelectTab(cell);
    if (Begins(name, "objinv")) return TakeFromGridCell(cell);
    if (Begins(name, "voidinv")) return PutHandInGridCell(cell);
    if (FindPanePosition(cell) >= 0) {
      for (const char* pane : {"voidcmb", "objcmb", "knowncmb", "unknowncmb"})
        if (Begins(name, pane)) return OnPaneCellClick(cell);
      return;  // the decomposition's cells take no click
    }
    if (cell == State().caphCells[0].Get()) {
      if (Begins(name, "objcaph")) return TakeFromCaph(cell);
      return OnEmptyCaphClick();
    }
    if (cell == m_unmount) return UnmountHandObject();
    return;
  }
  if (code != kItemEventRelease || button != 1) return;
  if (m_hud && cell == m_hud->GetHudCell("BackToGame")) {
    if (dialogue) return;
    m_hud->PlayBackSound();
    return QuitWorkshop();
  }
  if (cell == m_up || cell == m_down) return StepCombiNavigation(cell == m_up);
  if (m_hud && (cell == m_hud->GetHudCell("TxtUp") || cell == m_hud->GetHudCell("TxtDown")))
    return ScrollInfoText(cell == m_hud->GetHudCell("TxtUp"));
  if (cell == m_storeAll) {
    PlaySound("AT_ClickMenu");
    return StoreAllCaphObjects();
  }
  struct Leave {
    CLayoutCell* cell;
    const char* screen;
    const char* puzzle;
  };
  for (const Leave& l : {Leave{m_menu, "Menus", "Menus"}, Leave{m_journal, "Journal", "Journal"},
                         Leave{m_bricolage, "CombiHistory", "CombiHistory"},
                         Leave{m_ideogramme, "Ideogramme", "IdeogrammeViaInventaire"},
                         Leave{m_enquete, "Enquete", "EnqueteViaInventaire"}}) {
    if (cell != l.cell) continue;
    PlaySound("AT_ClickMenu");
    LeaveForScreen(l.screen);
    if (cell == m_menu) {
      CScriptFunction::SetGlobalFloat("bInGame", 1.0f);
      CScriptFunction::SetGlobalFloat("nMenu", 2.0f);
    }
    CCore::GetInstance()->CreateModule(l.puzzle);
    return;
  }
}

// ---- commands ----

const char* CAtelierInterface::OnCommand(const char* command, const char* arguments) {
  const std::string name = command ? command : "";
  const char* args = arguments ? arguments : "";
  CInventoryState& s = State();
  CCombiManager* combis = Combis();
  auto forward = [&]() -> const char* {
    return m_hud ? m_hud->OnCommand(command, arguments) : nullptr;
  };
  auto flag = [&](bool on) -> const char* { return on ? "1" : "0"; };
  if (Is(name, "QuitAtelier")) {
    QuitWorkshop();
    return forward();
  }
  if (Is(name, "IsInAtelier")) return "1";
  if (Is(name, "IsAtelierBusy"))
    return flag(m_combiState != kIdle || m_combiTimer > 0 || m_decompState != kDecompIdle ||
                m_decompTimer > 0);
  if (Is(name, "EndVoixOff")) {
    if (m_combiState == kVoice) {
      EndDialog();
      m_interactive = true;
      m_combiState = kIdle;
    } else if (m_combiState == kOutcomeVoice) {
      EndDialog();
      m_combiState = kComic;
    }
    return forward();
  }
  if (Is(name, "HasDraggedItem")) return flag(!s.hand.name.empty());
  if (Is(name, "IsDraggedItem")) return flag(s.hand.name == args);
  if (Is(name, "IsDraggedItemAObjectOfClass"))
    return flag(combis && combis->IsObjectOfClass(args, s.hand.name));
  if (Is(name, "LeaveDraggedItem")) {
    m_cursorIndex = kDefaultCursor;
    ShowText(" ");
    DiscardHandObject();
    return forward();
  }
  if (Is(name, "StartPuzzleEnquete")) {
    LeaveForScreen("EnqueteViaScript");
    CCore::GetInstance()->CreateModule("EnqueteViaInventaire");
    return forward();
  }
  for (int k = 0; k < 4; ++k)
    if (Is(name, ("SetMark" + std::to_string(k + 1)).c_str())) {
      const int value = std::atoi(args);
      m_marks[k] = value;
      if (CLayoutCell* cell = m_markCells[k]) {
        cell->SetActive(value != 0);
        SetMarkSprite(cell, value);
      }
      return forward();
    }
  if (Is(name, "SetAvatar")) {
    const int value = std::atoi(args);
    m_avatarFrame = value >= 0 && value <= 4 ? value : 0;
    SetFrame(m_avatar, m_avatarFrame);
    return forward();
  }
  if (Is(name, "SayObjective")) {
    m_voiceSpeaker = "Player";
    m_voiceTextId = GetPriorityObjectiveId() != -1 ? GetPriorityObjectiveId()
                    : GetObjectiveId() != -1       ? GetObjectiveId()
                                                   : 3782;
    return forward();
  }
  if (Is(name, "DisableMenuButtons")) {
    for (CLayoutCell* cell : {m_menu, m_journal, m_bricolage, m_ideogramme, m_enquete})
      DisableCell(cell);
    return forward();
  }
  if (Is(name, "DisableEnquete")) {
    DisableCell(m_enquete);
    return forward();
  }
  return forward();
}

}  // namespace Vorngen
