// The assembly workshop's objects: the inventory's tabs and grid, the row of newly obtained
// objects, the object in hand taken, put down, stored, taken apart and converted.
#include <cstring>

#include "engine/Core.h"
#include "game/MainInterface.h"
#include "game/hud/HudCells.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "game/screens/AtelierParts.h"
#include "game/screens/AtelierScreen.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

using atelier::ComesApart;
using atelier::CopyGlobal;
using atelier::EmptyGridName;
using atelier::Format;
using atelier::FrameCount;
using atelier::GridName;
using atelier::HandEmpty;
using atelier::Indexed;
using atelier::kHintEmptyCaph;
using atelier::kHintEmptyGrid;
using atelier::kTimedWhite;
using atelier::kWhite;
using atelier::LogNoItem;
using atelier::NewDragged;
using atelier::Now;
using atelier::SetFrame;
using atelier::State;

// ---- grid, tabs, caph ----

void CAtelierInterface::BuildTabCells() {
  // Creates a cell for each place of the current tab, filled or empty. Existing grid cells must
  // have been removed first, because the map entries are overwritten without deleting what they
  // point to.
  CInventoryState& s = State();
  const InventoryTab& tab = s.tabs[static_cast<size_t>(s.currentTab)];
  for (int c = 0; c < kInventoryColumns; ++c)
    for (int r = 0; r < kInventoryRows; ++r) {
      auto found = tab.find({c, r});
      // An entry with an empty name counts as a free place, as it does in the other grid
      // functions.
      const bool full = found != tab.end() && !found->second.name.empty();
      CLayoutCell* cell;
      if (full) {
        // The name carries the object and its place. Places are 117 apart across and 116 down, so
        // column 2, row 1 lies at 404, 180.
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
      // Detached from the root cell before being deleted, so the root keeps no pointer to it.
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
    // Each tab has two frames, 2k when selected and 2k+1 when not. Going from tab 0 to tab 2 sets
    // frame 1 on the first and frame 4 on the second. The old tab's frame must be set before
    // currentTab changes.
    SetFrame(m_tabs[static_cast<size_t>(s.currentTab)], 2 * s.currentTab + 1);
    SetFrame(cell, 2 * k);
    s.currentTab = k;
    RemoveTabCells();
    BuildTabCells();
    return;
  }
}

// Finds a place from its cell. The column and row are meaningful only when this returns true.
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

// Shows the front of the pile. Objects beyond the number of cells stay in the list and move up as
// earlier ones are taken.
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
        // The first cell holds the only object that can be taken, so it alone gets frame 0 and a
        // name hint. The others use frame 1 where the sprite has one.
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

// The cursor receives a still duplicate, while the original stays in the state, where SendIntoPane
// later takes it for the flight. Without a dragged sprite only the cursor's shape changes.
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
  // Comes first because attaching to the cursor reads the dragged sprite that this call installs.
  PutObjectInHand(object, NewDragged(object.name));
  // The workshop carries the hand itself, not the HUD's frame.
  HideHudHand();
  ResetTextScroll();
  PickUpDraggedItem();
}

// Forgets the object without storing it anywhere, so the caller must already have placed or copied
// it.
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
    // The entry is passed by reference, and on success SendIntoPane erases it from the tab. The
    // iterator must not be used afterwards. On failure the entry stays.
    CombineHandWith(found->second, cell, EmptyGridName(c, r), kHintEmptyGrid);
    return;
  }
  // Copied before the erase destroys the entry.
  const CInventoryObject object = found->second;
  tab.erase(found);
  cell->DeleteItem();
  cell->m_name = EmptyGridName(c, r);
  cell->SetHintId(kHintEmptyGrid);
  TakeInHand(object, cell);
}

// Meant for a free place: the assignment below replaces whatever entry the tab holds there.
void CAtelierInterface::PutHandInGridCell(CLayoutCell* cell) {
  int c = 0, r = 0;
  if (HandEmpty() || !FindGridPlace(cell, c, r)) return;
  CInventoryState& s = State();
  // Copied because ClearHandAfterUse empties the hand at the end.
  const CInventoryObject object = s.hand;
  s.tabs[static_cast<size_t>(s.currentTab)][{c, r}] = object;
  cell->DeleteItem();
  cell->m_name = GridName(object.name, c, r);
  std::unique_ptr<CSprItem> copy = CopyGlobal(object.name, cell->m_name);
  if (copy) {
    // The same settings BuildTabCells gives its sprites, so a cell filled by hand behaves like one
    // built with the tab.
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
    // A caph cell is not in the grid, so SendIntoPane does not remove the object from its list. It
    // is taken off here, and only if the pair was accepted.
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

// Moves the pile into the current tab, filling free places row by row. The search never goes back,
// because the places behind it are known to be full.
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
    // The objects that found no place stay in the caph.
    if (place >= kInventoryColumns * kInventoryRows) {
      ShowTimedId(1299, 4000, kWhite);
      return;
    }
    // With 6 columns, place 8 is column 2 of row 1.
    const int c = place % kInventoryColumns, r = place / kInventoryColumns;
    const CInventoryObject object = TakeFirstCaphObject();
    tab[{c, r}] = object;
    auto live = s.gridCells.find({c, r});
    CLayoutCell* cell = live == s.gridCells.end() ? nullptr : live->second.Get();
    CLayoutCell* top = s.caphCells[0].Get();
    if (cell) {
      cell->DeleteItem();
      cell->m_name = GridName(object.name, c, r);
      // The sprite itself moves from the pile to the grid. This must precede RefreshCaphCells,
      // which deletes the items of the caph cells before redrawing them.
      cell->SetItem(top ? top->TakeItem() : nullptr);
      cell->SetHintId(GetObjectNameTextId(object.name));
    }
    RefreshCaphCells();
    ++place;
  }
  // The message also appears when the last object exactly fills the last place.
  if (place >= kInventoryColumns * kInventoryRows) ShowTimedId(1299, 4000, kWhite);
}

// Tries the cases in order: objects that only cause a remark, containers that can be emptied,
// objects that come apart, and finally a refusal.
void CAtelierInterface::UnmountHandObject() {
  CInventoryState& s = State();
  if (HandEmpty()) return PlaySound("AT_MarchePas");
  if (s.currentDecompositionSerial != -1) return;
  const std::string& hand = s.hand.name;
  struct Speech {
    const char* object;
    int text;
  };
  // These objects stay in the hand and only a voice line is prepared. Returning here keeps them
  // from reaching the emptying and decomposition tests.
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
  // The first class that matches decides which empty container replaces the object in hand.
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
  // An empty name means nothing remains, so the object is discarded.
  if (name.empty()) {
    m_cursorIndex = kDefaultCursor;
    ShowText(" ");
    DiscardHandObject();
    return;
  }
  // The result is a new object with its own serial and time, not the old one renamed.
  CInventoryObject renewed(name, CCombiManager::NewObjectSerial(), static_cast<uint32_t>(Now()));
  // With the old sprite gone, UpdateTextArrows hides the arrows and resets the scroll before the
  // new object arrives.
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
  // The order matters: DecomposeObject creates the decomposition, so it runs only after both other
  // tests pass. On false the hand is unchanged and the caller can refuse.
  if (!made || !ComesApart(*made, s.hand.name) || !combis->DecomposeObject(s.hand, serial))
    return false;
  // Set before StartDecomposition, which reads it. The hand can be cleared now because the
  // decomposition has already been made from it.
  s.currentDecompositionSerial = serial;
  ClearHandAfterUse();
  ShowText(" ");
  PlaySound("AT_Demontage");
  StartDecomposition();
  return true;
}

}  // namespace Vorngen
