// The zoom screens: the picture commands, the text pages and their arrows, the burn animation of
// the burnt paper and the hot spots of the formula books.
#include "game/screens/ZoomScreens.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Core.h"
#include "image/Color.h"
#include "script/ScriptFunction.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

namespace {

// Runs close-up screens that a script fills by commands: a picture goes into the root cell, string
// ids pile up as pages, and "DisplayText" shows the current page in the HUD's text area. Releases
// on the HUD's arrow cells then move through the pages. The burnt paper adds a sprite that is
// updated and drawn after the shared screen, and the formula books add cells whose enter and leave
// events become commands for the HUD. The modules hold the script paths and choose the interface
// class.
constexpr const char* kDefaultModuleScript = "scp\\Puzzles\\QZ8Zoomer.scp";
constexpr const char* kDefaultInterfaceScript = "scp\\Puzzles\\QZ8ZoomerInterface.scp";
constexpr uint32_t kPageColor = 0xFFFFFFFFu;
constexpr int kPageMode = 2;

// Passing on unanswered commands comes with WithTheHud, and the formula books rely on it for their
// information texts.
const ScreenInterfaceSpec kZoomSpec = [] {
  ScreenInterfaceSpec spec = ScreenInterfaceSpec::WithTheHud();
  spec.runsScript = true;
  spec.relaysDialogues = true;
  return spec;
}();

bool Is(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

// ---- modules ----

CQZ8ZoomerModule::CQZ8ZoomerModule(const char* moduleScript, const char* interfaceScript,
                                   const char* typeName)
    : CScreenModule(ScreenModuleSpec{typeName, nullptr, nullptr, 640, 480, true, true}),
      m_moduleScript(moduleScript ? moduleScript : kDefaultModuleScript),
      m_interfaceScript(interfaceScript ? interfaceScript : kDefaultInterfaceScript) {
  // The spec keeps bare pointers, so they must point into strings that live as long as the module.
  // The base is constructed before these members exist, which is why it is first given nulls.
  m_spec.moduleScript = m_moduleScript.c_str();
  m_spec.interfaceScript = m_interfaceScript.c_str();
}

std::unique_ptr<CScreenInterface> CQZ8ZoomerModule::MakeInterface(int width, int height) {
  return std::make_unique<CQZ8ZoomerInterface>(width, height);
}

std::unique_ptr<CScreenInterface> CZoomPapierBruleModule::MakeInterface(int width, int height) {
  return std::make_unique<CZoomPapierBruleInterface>(width, height);
}

std::unique_ptr<CScreenInterface> CZoomLivresFormulesModule::MakeInterface(int width, int height) {
  return std::make_unique<CZoomLivresFormulesInterface>(width, height);
}

// ---- the zoom interface ----

CQZ8ZoomerInterface::CQZ8ZoomerInterface(int width, int height)
    : CScreenInterface(width, height, kZoomSpec) {}

// A destructor cannot reach a derived override, so each class with its own Release repeats this
// call. Release therefore runs more than once on a derived object and must bear it.
CQZ8ZoomerInterface::~CQZ8ZoomerInterface() { CQZ8ZoomerInterface::Release(); }

// A null answer sends the command on to the HUD. "SetBackground" and "AddText" are carried out
// here and still end in null, so the HUD gets them too; "DisplayText" stops here even when there
// is no page to show.
const char* CQZ8ZoomerInterface::OnScreenCommand(const char* command, const char* arguments) {
  if (!command) return nullptr;
  if (Is(command, "SetBackground")) {
    SetBackground(arguments);
  } else if (Is(command, "AddText")) {
    // strtol gives 0 for text without a leading number, so 0 counts as no page: "12" adds page 12,
    // while "abc" or null adds nothing.
    const int id = arguments ? static_cast<int>(std::strtol(arguments, nullptr, 10)) : 0;
    if (id != 0) m_pages.push_back(id);
  } else if (Is(command, "DisplayText")) {
    if (!m_pages.empty() && m_hud) {
      m_hud->SelectTextArea(0);
      if (CLayoutCell* area = m_hud->GetActiveTextArea()) area->SetActive(true);
      // A single page leaves the arrows inactive. From two pages on both are activated, then
      // SetArrows hides the one that leads nowhere.
      if (m_pages.size() > 1) {
        for (const char* name : {"TxtUp", "TxtDown"})
          if (CLayoutCell* arrow = m_hud->GetHudCell(name)) arrow->SetActive(true);
        SetArrows();
      }
      ShowPage();
    }
    // The HUD's own "DisplayText" would show its text id, -1 here, over the page.
    return "1";
  }
  // "ResetText" leaves the pages as they are. Every other command goes on to the HUD.
  return nullptr;
}

void CQZ8ZoomerInterface::SetBackground(const char* file) {
  if (!m_rootCell) return;
  // The old picture goes first, so a null or empty name clears the background, and a file that
  // fails to load leaves the cell empty.
  m_rootCell->DeleteItem();
  if (!file || !*file) return;
  auto picture = std::make_unique<CJpegItem>();
  if (!picture->Create("background", file, &CCore::GetInstance()->GetWindow(), 0.0f, 0.0f)) return;
  m_rootCell->SetItem(picture.release());
  m_rootCell->m_placement = 16;
  m_rootCell->m_autoPlace = true;
}

void CQZ8ZoomerInterface::ShowPage() {
  if (m_hud && m_page < m_pages.size())
    m_hud->DisplayTextId(m_pages[m_page], CColor(kPageColor), kPageMode);
}

void CQZ8ZoomerInterface::SetArrows() {
  if (!m_hud || m_pages.empty()) return;
  // The empty check above keeps this subtraction from wrapping around. With three pages last is 2:
  // page 0 shows only the down arrow, page 1 both, page 2 only the up arrow.
  const unsigned last = static_cast<unsigned>(m_pages.size() - 1);
  CLayoutCell* up = m_hud->GetHudCell("TxtUp");
  CLayoutCell* down = m_hud->GetHudCell("TxtDown");
  if (up) up->SetVisible(m_page > 0);
  if (down) down->SetVisible(m_page < last);
}

void CQZ8ZoomerInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  if (argument != 1 || code != kItemEventRelease || !cell || m_pages.empty()) return;
  const unsigned last = static_cast<unsigned>(m_pages.size() - 1);
  // The limits sit in the conditions, so a release on "TxtUp" at page 0 changes nothing and the
  // unsigned index cannot drop below zero.
  if (Is(cell->m_name.c_str(), "TxtUp") && m_page > 0) {
    --m_page;
    ShowPage();
  } else if (Is(cell->m_name.c_str(), "TxtDown") && m_page < last) {
    ++m_page;
    ShowPage();
  }
  SetArrows();
}

bool CQZ8ZoomerInterface::PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                                     CSoundManagerEx* soundManager) {
  const bool played = CScreenInterface::PlayDialog(name, mode, replyId, color, soundManager);
  // The text area is activated after the base's own steps, and only for a line that needs a
  // subtitle; the result stays the base's.
  if (m_hud && m_hud->IsSubtitleNeeded(name ? name : "", replyId))
    if (CLayoutCell* area = m_hud->GetActiveTextArea()) area->SetActive(true);
  return played;
}

void CQZ8ZoomerInterface::EndDialog() {
  // The text cells stay while the screen shows pages of its own.
  if (m_pages.empty()) return CScreenInterface::EndDialog();
  if (m_hud) m_hud->EndDialog();
}

// ---- the burnt paper ----

CZoomPapierBruleInterface::~CZoomPapierBruleInterface() { CZoomPapierBruleInterface::Release(); }

bool CZoomPapierBruleInterface::Create(const char* scriptFile) {
  // The sprite is made before the shared Create, so it is in place when the interface script's
  // Initialize runs. If its file does not load, m_burn stays null, the other methods skip it and
  // the screen opens without the animation.
  auto burn = std::make_unique<CSprItem>();
  if (burn->Create("SPR_PapierBrule", "Spr\\CA_lettre_brulee.SPR", 100, 0.0f, 0.0f, 1024, 768, true,
                   false)) {
    burn->m_curFrame = 0;
    burn->SetAnimated(true);
    burn->m_loop = false;  // it stops on its last frame
    m_burn = std::move(burn);
  }
  return CQZ8ZoomerInterface::Create(scriptFile);
}

bool CZoomPapierBruleInterface::Update(int ms) {
  const bool result = CQZ8ZoomerInterface::Update(ms);
  // The animation advances whatever the shared Update answered.
  if (m_burn) m_burn->Update(ms);
  return result;
}

void CZoomPapierBruleInterface::Draw() {
  CQZ8ZoomerInterface::Draw();
  // Drawn last, so the animation lies over the picture and the cells.
  if (m_burn) m_burn->Draw();
}

void CZoomPapierBruleInterface::ReleaseResources() {
  CQZ8ZoomerInterface::ReleaseResources();
  if (m_burn) m_burn->ReleaseSurfaces();
}

void CZoomPapierBruleInterface::Refresh() {
  CQZ8ZoomerInterface::Refresh();
  if (m_burn) m_burn->Refresh();
}

void CZoomPapierBruleInterface::Release() {
  CQZ8ZoomerInterface::Release();
  m_burn.reset();
}

// ---- the formula books ----

bool CZoomLivresFormulesInterface::BuildScreen() {
  static constexpr HotSpot kFirst[] = {{110, 141, 60, 52, "2093"}, {625, 104, 28, 41, "2096"},
                                       {654, 104, 28, 41, "2093"}, {156, 252, 69, 52, "2094"},
                                       {601, 406, 28, 41, "2093"}, {630, 406, 28, 41, "2095"}};
  static constexpr HotSpot kSecond[] = {{295, 118, 80, 72, "2093"}, {438, 111, 85, 69, "2094"},
                                        {572, 113, 77, 74, "2085"}, {710, 102, 99, 81, "2083"},
                                        {82, 331, 32, 58, "2093"},  {116, 331, 32, 58, "2095"},
                                        {573, 331, 32, 58, "2093"}, {607, 331, 32, 58, "2096"}};
  float which = 0.0f;
  // The second table needs the global to be found and to equal exactly 1; a missing global or a
  // value of 2 gives the first.
  const bool second = CScriptFunction::GetGlobalFloat("nZoomLivreL", which) && which == 1.0f;
  m_table = second ? kSecond : kFirst;
  // These counts must match the lengths of the tables above, since m_table is a bare pointer
  // without a size.
  const int count = second ? 8 : 6;
  m_spots.clear();
  for (int i = 0; i < count; ++i) {
    const HotSpot& spot = m_table[i];
    char name[32];
    // Spots that share a text also share a cell name: both "2093" spots on one page become
    // "W2093". Only the pointer tells them apart.
    std::snprintf(name, sizeof name, "W%s", spot.name);
    // The tables use a 1024 by 768 grid whatever the interface's design size: x = 110 becomes
    // about 0.107 of the width.
    auto* cell = new CLayoutCell(name, spot.x / 1024.0f, spot.y / 768.0f, spot.w / 1024.0f,
                                 spot.h / 768.0f, 0, -1, true, false);
    m_rootCell->AddCell(cell);
    // Spot i must stay at the index of table row i, because OnItemEvent looks up the text by that
    // index.
    m_spots.push_back(cell);
  }
  return true;
}

void CZoomLivresFormulesInterface::OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) {
  CQZ8ZoomerInterface::OnItemEvent(cell, code, argument);
  if (!cell || !IsCreated()) return;
  for (size_t i = 0; i < m_spots.size(); ++i) {
    if (m_spots[i] != cell) continue;
    // Entering the first spot of kFirst sends "DisplayInfo" with "2093". OnScreenCommand does not
    // know it, so it reaches the HUD.
    if (code == kItemEventEnter) OnCommand("DisplayInfo", m_table[i].name);
    if (code == kItemEventLeave) OnCommand("ClearInfo", "");
  }
}

void CZoomLivresFormulesInterface::Release() {
  m_spots.clear();  // the cells go with the root cell
  CQZ8ZoomerInterface::Release();
}

}  // namespace Vorngen
