// The puzzle screens' shared parts: cells and sprites in design pixels, frames, the cursor slot,
// the HUD's commands and sounds, and the panel of buttons checked after a timed wait.
#include "game/screens/PuzzleParts.h"

#include <cstdio>
#include <utility>

#include "engine/Core.h"
#include "game/MainInterface.h"
#include "script/ScriptManager.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen::puzzle {

namespace {

// Gives puzzle screens their building blocks and runs a panel of sixteen buttons made from them.
// Free functions turn design pixels into cells, load sprites and change frames, and tolerate a
// null sprite or cell when they do. In CPickPanelInterface, BuildScreen lays out what the derived
// screen's ChoosePanel returns, OnScreenEvent fills the pick slots, and UpdateScreen times the
// wait and calls Check, which asks IsSolved and either ends the puzzle or frees the slots.
// HudCommand shows each command to one shared observer before the HUD gets it.
HudCommandObserver& Observer() {
  static HudCommandObserver observer;
  return observer;
}

// The cast comes before the division; with two integers 399 / 1024 would give 0 instead of about
// 0.39.
float X(int pixels) { return static_cast<float>(pixels) / kDesignWidth; }
float Y(int pixels) { return static_cast<float>(pixels) / kDesignHeight; }

CLayoutCell* NewCell(const char* name, const PixelRect& rect) {
  auto* cell = new CLayoutCell(name, X(rect.x), Y(rect.y), X(rect.width), Y(rect.height), 0, -1,
                               true, false);
  return cell;
}

}  // namespace

CSprItem* MakeSprite(const std::string& name, const char* file, int frame, int period) {
  auto sprite = std::make_unique<CSprItem>();
  // On failure the unique_ptr destroys the sprite; on success the caller receives a raw pointer
  // and must give it an owner, as AddSpriteCell does through the cell.
  if (!sprite->Create(name.c_str(), file, period, 0.0f, 0.0f, kDesignWidth, kDesignHeight, true,
                      false))
    return nullptr;
  sprite->SetAnimated(false);
  // Set after Create, because SetFrame checks the number against the frame count of the loaded
  // file.
  SetFrame(sprite.get(), frame);
  return sprite.release();
}

CLayoutCell* AddSpriteCell(CCompositeCell* root, const std::string& name, const PixelRect& rect,
                           CSprItem* sprite, bool centred) {
  CLayoutCell* cell = NewCell(name.c_str(), rect);
  cell->SetItem(sprite);
  cell->m_placement = 16;
  cell->m_autoPlace = centred;
  cell->SetVisible(true);
  cell->SetActive(true);
  // Without a root the cell is returned unattached, and the caller has to look after it.
  if (root) root->AddCell(cell);
  return cell;
}

CLayoutCell* AddEmptyCell(CCompositeCell* root, const char* name, const PixelRect& rect,
                          bool centred) {
  CLayoutCell* cell = NewCell(name, rect);
  cell->m_autoPlace = centred;
  if (root) root->AddCell(cell);
  return cell;
}

std::unique_ptr<CJpegItem> MakeBackground(const char* file) {
  auto background = std::make_unique<CJpegItem>();
  if (!background->Create("JPGBackground", file, &CCore::GetInstance()->GetWindow(), 0.0f, 0.0f))
    return nullptr;
  return background;
}

void DestroyBackground(std::unique_ptr<CJpegItem>& background) {
  if (!background) return;
  background->Release();
  background.reset();
}

CSprItem* CellSprite(CLayoutCell* cell) {
  // Null for a missing cell, an empty one or an item of another class, so SetCellFrame and Frame
  // need no checks of their own.
  return cell ? dynamic_cast<CSprItem*>(cell->GetItem()) : nullptr;
}

void SetFrame(CSprItem* sprite, int frame) {
  // A frame outside the file's range leaves the current one showing; it is not clamped.
  if (sprite && frame >= 0 && frame < sprite->m_frameCount) sprite->m_curFrame = frame;
}

void SetCellFrame(CLayoutCell* cell, int frame) { SetFrame(CellSprite(cell), frame); }

int Frame(CSprItem* sprite) { return sprite ? sprite->m_curFrame : -1; }

int Frame(CLayoutCell* cell) { return Frame(CellSprite(cell)); }

void ChangeCursor(int slot) {
  if (CCore::GetInstance()->GetCurInterface()) CScreenInterface::ChangeCursor(slot);
}

const char* HudCommand(CMainInterface* hud, const char* command, const char* arguments) {
  // The observer takes std::string, which cannot be built from null, so it sees an empty text; the
  // HUD still receives the original pointer. The observer is called even without a HUD.
  if (Observer()) Observer()(command, arguments ? arguments : "");
  return hud ? hud->OnCommand(command, arguments) : nullptr;
}

void DisplayIdeogram(CMainInterface* hud, int ideogram) {
  // The longest number, -2147483648, makes a text of 25 characters, so 48 bytes are enough.
  char arguments[48];
  std::snprintf(arguments, sizeof arguments, "%d 255 255 255 0", ideogram);
  HudCommand(hud, "DisplayIdeogram", arguments);
}

void RaiseSound(CMainInterface* hud, const char* sound) {
  if (hud) hud->RaiseSoundEvent(sound, 0);
}

void SetHudCommandObserver(HudCommandObserver observer) { Observer() = std::move(observer); }

ScreenInterfaceSpec ScriptedPuzzleInterfaceSpec(bool drawsHudInfo) {
  ScreenInterfaceSpec spec = ScreenInterfaceSpec::WithTheHud();
  spec.runsScript = true;
  spec.relaysDialogues = true;
  spec.drawsHudInfo = drawsHudInfo;
  return spec;
}

ScreenModuleSpec PuzzleModuleSpec(const char* typeName, const char* moduleScript,
                                  const char* interfaceScript) {
  ScreenModuleSpec spec{typeName, moduleScript, interfaceScript, kDesignWidth, kDesignHeight};
  spec.currentFirst = true;
  return spec;
}

// ---- the panel of buttons ----

CPickPanelInterface::CPickPanelInterface(int width, int height, const Layout& layout)
    : CScreenInterface(width, height,
                       [] {
                         ScreenInterfaceSpec spec = ScreenInterfaceSpec::WithTheHud();
                         spec.drawsHudInfo = true;
                         return spec;
                       }()),
      m_layout(layout) {
  // -1 marks a free slot, since 0 is a button's number.
  m_picks.fill(-1);
}

// Only this class's own parts are released here; the base class's destructor does the rest.
CPickPanelInterface::~CPickPanelInterface() { ReleaseOwn(); }

bool CPickPanelInterface::BuildScreen() {
  const Panel panel = ChoosePanel();
  m_ideograms = panel.ideograms;
  m_background = MakeBackground(panel.background);
  if (m_background && panel.backgroundShown) m_background->SetVisible(true);
  char name[64];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Column 2 of row 1 gives k = 6, shown with frame 12 released and 13 pressed. Derived
      // screens write their ideograms and answers in this numbering.
      const int k = i + 4 * j;
      std::snprintf(name, sizeof name, m_layout.spriteName, i, j);
      CSprItem* sprite = MakeSprite(name, panel.spriteFile, 2 * k);
      std::snprintf(name, sizeof name, m_layout.cellName, k);
      const PixelRect rect{m_layout.first.x + m_layout.stepX * i,
                           m_layout.first.y + m_layout.stepY * j, m_layout.first.width,
                           m_layout.first.height};
      m_cells[k] = AddSpriteCell(m_rootCell, name, rect, sprite, false);
    }
  }
  return true;
}

int CPickPanelInterface::ButtonOf(const CLayoutCell* cell) const {
  for (int k = 0; k < kButtons; ++k)
    if (cell && m_cells[k] == cell) return k;
  return -1;
}

// Slots are filled from 0 upwards and emptied together, so the last one tells for all. The
// layout's picks must lie between 1 and kMaxPicks, or the index leaves the array.
bool CPickPanelInterface::AllPicked() const { return m_picks[m_layout.picks - 1] != -1; }

void CPickPanelInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  const int k = ButtonOf(cell);
  if (k < 0) return;
  if (code == kItemEventEnter) {
    DisplayIdeogram(m_hud, m_ideograms[k]);
    m_cursor = kPointingCursor;
  } else if (code == kItemEventLeave) {
    DisplayIdeogram(m_hud, -1);
    m_cursor = kArrowCursor;
  } else if (code == kItemEventClic && argument == 1) {
    // A button already picked is ignored: a second press neither releases it nor takes another
    // slot, so the picks are always different buttons.
    for (int slot = 0; slot < m_layout.picks; ++slot)
      if (m_picks[slot] == k) return;
    // The first free slot takes the button. With no slot left the loop ends without effect, so
    // presses during the wait change nothing.
    for (int slot = 0; slot < m_layout.picks; ++slot) {
      if (m_picks[slot] != -1) continue;
      SetCellFrame(m_cells[k], 2 * k + 1);
      RaiseSound(m_hud, "P_ButtonClick");
      m_picks[slot] = k;
      return;
    }
  }
}

void CPickPanelInterface::UpdateScreen(int ms) {
  if (m_layout.cursorBeforeWait) ChangeCursor(m_cursor);
  if (AllPicked()) {
    // The value is treated as a running time, not as a frame's length. With the wait started at
    // 5000, an update at 5999 does nothing and one at 6000 checks the picks.
    const uint32_t now = static_cast<uint32_t>(ms);
    if (!m_checking) {
      m_checking = true;
      m_checkStart = now;
      CCore::GetInstance()->ShowCursor(false);
    } else if (now - m_checkStart >= kCheckWaitMs) {
      // Cleared before Check, which may close the screen: ReleaseOwn would otherwise take the wait
      // as still running and show the cursor a second time.
      m_checking = false;
      CCore::GetInstance()->ShowCursor(true);
      Check();
    }
  }
  if (!m_layout.cursorBeforeWait) ChangeCursor(m_cursor);
}

void CPickPanelInterface::Check() {
  if (IsSolved(m_picks)) {
    CCore* core = CCore::GetInstance();
    CScriptedObject* module = core->GetActiveModule();
    // The active module's type name tells the scene which puzzle ended, so this shared class needs
    // no name of its own.
    EndPuzzle(module ? module->GetTypeName().c_str() : "");
    return;
  }
  RaiseSound(m_hud, "P_Echec");
  for (int slot = 0; slot < m_layout.picks; ++slot) {
    const int k = m_picks[slot];
    // Frame 2 k is the released picture. Freeing the slots also makes AllPicked false, so the wait
    // does not start again until new presses fill them.
    if (k >= 0) SetCellFrame(m_cells[k], 2 * k);
    m_picks[slot] = -1;
  }
}

void CPickPanelInterface::ReleaseOwn() {
  // Closed by another path during the wait: the cursor it hid comes back.
  if (m_checking) {
    m_checking = false;
    // The core is only peeked at and may be null, because this also runs from the destructor.
    if (CCore* core = CCore::PeekInstance()) core->ShowCursor(true);
  }
  DestroyBackground(m_background);
  m_cells.fill(nullptr);  // they go with the root cell
}

void CPickPanelInterface::Release() {
  ReleaseOwn();
  CScreenInterface::Release();
}

}  // namespace Vorngen::puzzle
