// The combination history screen's frame: the list of rows with their element and operator
// cells, the paging through the game's history and its buttons.
#include "game/screens/CombiHistoryScreen.h"

#include <algorithm>
#include <cstdio>

#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/inventory/Inventory.h"
#include "game/screens/ScreenItems.h"
#include "game/screens/ScreenSprites.h"
#include "game/stores/CombiHistory.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"

namespace Vorngen {

namespace {

// Fills a fixed grid of layout cells, built once, with one page of the game's combination records
// at a time. BuildScreen makes the cells and moves the history to its last page; ShowPage then
// empties the rows, fills them from the records and sets the buttons. A click on a navigation cell
// reaches OnScreenEvent, which stores the new page in the history and calls ShowPage again. The
// page number and page count live in the history, not in the screen. Rows and navigation cells are
// plain pointers into the root cell's tree, valid between BuildScreen and Release.
constexpr float kW = 1024, kH = 768;
constexpr float kListW = 677, kListH = 563;
// Cell positions and sizes are fractions of the parent, so a nesting level divides by its own
// parent's size: the list by the screen, a row by the list (608 / 677, about 0.9 of its width), an
// element by the row.
constexpr float kRowW = 608, kRowH = 82;
constexpr unsigned kHintDelayMs = 100;
// The values index both kNavigation and m_navigation, so the enum, the table and the flags in
// UpdateButtons must keep the same order.
enum Navigation { kStart, kPrevious, kNext, kEnd };

struct NavigationRow {
  const char* cell;
  float x, width;
  int hint;
  const char* button;
  const char* sprite;
};
constexpr NavigationRow kNavigation[4] = {
    {"Start", 433, 28, 52, "BStart", "Spr\\I_bricolage_debut.SPR"},
    {"Previous", 475, 28, 51, "BPrev", "Spr\\I_bricolage_precedent.SPR"},
    {"Next", 518, 27, 50, "BNext", "Spr\\I_bricolage_suivant.SPR"},
    {"End", 558, 27, 53, "BEnd", "Spr\\I_bricolage_fin.SPR"},
};

const ScreenInterfaceSpec kCombiHistoryInterfaceSpec = [] {
  ScreenInterfaceSpec spec = ScreenInterfaceSpec::OverTheGame();
  spec.worldSounds = false;
  spec.backSound = false;
  return spec;
}();

void ShowOperator(CLayoutCell* cell, int frame) {
  if (!cell) return;
  cell->SetActive(true);
  SetSpriteFrame(CellSprite(cell), frame);
}

}  // namespace

const ScreenModuleSpec CCombiHistoryModule::kSpec = [] {
  ScreenModuleSpec spec{"CombiHistory", "scp\\Interface\\CombiHistory.scp",
                        "scp\\Interface\\CombiHistoryInterface.scp", 1024, 768};
  spec.currentFirst = true;
  return spec;
}();

CCombiHistoryInterface::CCombiHistoryInterface(int width, int height)
    : CScreenInterface(width, height, kCombiHistoryInterfaceSpec) {}

// The qualified call runs this class's Release here, because a base destructor can no longer reach
// the override.
CCombiHistoryInterface::~CCombiHistoryInterface() { CCombiHistoryInterface::Release(); }

// Null while there is no game: ShowPage then leaves the rows empty and UpdateButtons acts as on
// page 1 of 1.
CCombiHistory* CCombiHistoryInterface::History() {
  CGameCore* game = CGameCore::Get();
  return game ? &game->GetCombiHistory() : nullptr;
}

// An i past the row's children gives null, but r and the row pointer are not checked: r must be 0
// to 4 and the screen built. An i of 5 or more reaches the operator cells.
CLayoutCell* CCombiHistoryInterface::GetElementCell(int r, int i) const {
  const auto& children = m_rows[r]->GetChildren();
  return i < static_cast<int>(children.size()) ? children[i] : nullptr;
}

// Operators follow the five elements among the row's children, so operator 1 is child 6.
CLayoutCell* CCombiHistoryInterface::GetOperatorCell(int r, int i) const {
  return GetElementCell(r, kElements + i);
}

bool CCombiHistoryInterface::BuildScreen() {
  CCore* core = CCore::GetInstance();
  m_background = std::make_unique<CJpegItem>();
  m_background->Create("JPGBackground", "jpg\\I_BricolageFond.jpg", &core->GetWindow(), 0, 0);
  m_background->SetVisible(true);
  auto* list =
      new CCompositeCell("", 205 / kW, 65 / kH, kListW / kW, kListH / kH, 0, -1, true, false);
  list->SetVisible(false);
  m_rootCell->AddCell(list);
  m_frame = MakeScreenSprite("CadreBricolage", "Spr\\I_bricolage_cadre.SPR", 0, 0);
  for (int i = 0; i < 4; ++i) {
    const NavigationRow& row = kNavigation[i];
    auto* cell = new CLayoutCell(row.cell, row.x / kW, 682 / kH, row.width / kW, 27 / kH, 0,
                                 row.hint, true, false);
    // The cell takes over the button. If none could be made, the cell stays without an item, which
    // UpdateButtons allows for.
    if (auto button = MakeScreenButton(row.button, row.sprite, 0, 0, m_scriptHandle, this))
      cell->SetItem(button.release());
    cell->m_placement = 16;
    cell->m_autoPlace = false;
    m_rootCell->AddCell(cell);
    m_navigation[i] = cell;
  }
  m_hintDelay = kHintDelayMs;
  // Rows are 114 apart: row 4 starts at 10 + 456 = 466 and ends at 548, within the list's height
  // of 563.
  for (int r = 0; r < kRows; ++r) {
    char name[24];
    std::snprintf(name, sizeof name, "wbrico_%d", r);
    auto* row = new CCompositeCell(name, 10 / kListW, (10 + 114.0f * r) / kListH, kRowW / kListW,
                                   kRowH / kListH, 0, -1, true, false);
    // Elements must be added before operators, since ShowRecord, ClearRows and GetOperatorCell
    // tell them apart by child index alone. Element 4 spans 508 to 586 of the row's 608.
    for (int i = 0; i < kElements; ++i) {
      std::snprintf(name, sizeof name, "elt_%d", i);
      row->AddCell(
          new CLayoutCell(name, 127.0f * i / kRowW, 0, 78 / kRowW, 78 / kRowH, 0, -1, true, false));
    }
    for (int i = 0; i < kOperators; ++i) {
      std::snprintf(name, sizeof name, "ope_%d", i);
      // An operator sits in the gap between two elements: operator 0 spans 88 to 117, between
      // element 0 ending at 78 and element 1 starting at 127.
      auto* cell = new CLayoutCell(name, (127.0f * i + 88) / kRowW, 24.5f / kRowH, 29 / kRowW,
                                   29 / kRowH, 0, -1, true, false);
      if (auto sign = MakeScreenSprite(name, "Spr\\I_Formule.SPR", 0, 0))
        cell->SetItem(sign.release());
      cell->m_placement = 16;
      cell->m_autoPlace = true;
      cell->SetActive(false);
      row->AddCell(cell);
    }
    row->SetVisible(false);
    list->AddCell(row);
    m_rows[r] = row;
  }
  // Set before ShowPage, which does nothing on a screen that is not built.
  m_built = true;
  // Each opening shows the last page: the most recent combinations.
  if (CCombiHistory* history = History()) {
    const int count = static_cast<int>(history->Records().size());
    // Rounds up, with at least one page: 12 records give 16 / 5 = 3 pages, no record gives 1.
    const int pages = std::max(1, (count + kRows - 1) / kRows);
    history->SetPages(pages, pages);
  }
  ShowPage();
  return true;
}

// Element items are copies made for one record and are deleted; operator sprites stay in their
// cells for the next page and are just switched off.
void CCombiHistoryInterface::ClearRows() {
  for (CCompositeCell* row : m_rows) {
    if (!row) continue;
    const auto& children = row->GetChildren();
    for (size_t i = 0; i < children.size(); ++i) {
      if (i < static_cast<size_t>(kElements)) {
        children[i]->DeleteItem();
        children[i]->SetVisible(false);  // an empty cell shows no hint
      } else {
        children[i]->SetActive(false);
      }
    }
  }
}

void CCombiHistoryInterface::ShowRecord(CCompositeCell& row, const CCombi& combi) {
  CCore* core = CCore::GetInstance();
  const auto& children = row.GetChildren();
  size_t child = 0;
  int found = 0, results = 0;
  // A row holds five elements: those beyond the fifth are not shown.
  auto show = [&](const CCombiElement& element, bool operand) {
    if (child >= static_cast<size_t>(kElements)) return;
    CLayoutCell* cell = children[child++];
    if (!operand) ++results;
    CItem* item = core->FindItem(element.Name().c_str());
    // The kind is tested first because the static_cast below makes no check of its own.
    if (!item || item->GetKind() != kItemSprite) return;
    // The cell gets a copy, so ClearRows can delete it without touching the item the core looks up
    // by name.
    CSprItem* copy = static_cast<CSprItem*>(item)->Duplicate("", item->GetX(), item->GetY());
    if (!copy) return;
    if (operand) ++found;
    cell->SetItem(copy);
    cell->m_placement = 16;
    cell->m_autoPlace = true;
    cell->SetHintId(GetObjectNameTextId(element.Name()));
    cell->SetActive(true);
    cell->SetVisible(true);
  };
  for (const CCombiElement& element : combi.operands) show(element, true);
  for (const CCombiElement& element : combi.results) show(element, false);
  // Frame 0 goes between operands and between results, frame 1 between the two groups. Two
  // operands and one result give 0, 1; three and two give 0, 0, 1, 0, the four signs a row can
  // hold.
  int sign = 0;
  auto next = [&](int frame) {
    if (sign < kOperators) ShowOperator(children[kElements + sign++], frame);
  };
  for (int i = 1; i < found; ++i) next(0);
  next(1);
  for (int i = 1; i < results; ++i) next(0);
}

void CCombiHistoryInterface::ShowPage() {
  if (!m_built) return;
  ClearRows();
  CCombiHistory* history = History();
  if (history) {
    const auto& records = history->Records();
    // Pages count from 1, so page 3 starts at record 10. The max keeps page 0 from giving a
    // negative start, which would turn huge as size_t.
    const size_t first = static_cast<size_t>(std::max(0, history->CurrentPage() - 1)) * kRows;
    for (size_t r = 0; r < static_cast<size_t>(kRows) && first + r < records.size(); ++r)
      ShowRecord(*m_rows[r], records[first + r]);
  }
  UpdateButtons();
}

void CCombiHistoryInterface::UpdateButtons() {
  CCombiHistory* history = History();
  const int page = history ? history->CurrentPage() : 1;
  const int pages = history ? history->PageCount() : 1;
  // Page 3 of 3 enables Start and Previous; page 1 of 1 disables all four.
  const bool enabled[4] = {page != 1, page > 1, page < pages, page < pages};
  for (int i = 0; i < 4; ++i)
    if (CItem* button = m_navigation[i] ? m_navigation[i]->GetItem() : nullptr)
      button->SetEnabled(enabled[i]);
}

void CCombiHistoryInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  if (code != kItemEventClic || argument != 1) return;
  CCombiHistory* history = History();
  if (!history) return;
  const int page = history->CurrentPage(), pages = history->PageCount();
  // Stays equal to page for another cell or a step beyond either end, and then nothing is rebuilt.
  int wanted = page;
  if (cell == m_navigation[kStart])
    wanted = 1;
  else if (cell == m_navigation[kPrevious] && page >= 2)
    wanted = page - 1;
  else if (cell == m_navigation[kNext] && page < pages)
    wanted = page + 1;
  else if (cell == m_navigation[kEnd])
    wanted = pages;
  if (wanted == page) return;
  // Stored first, since ShowPage reads the page from the history.
  history->SetPages(wanted, pages);
  ShowPage();
}

void CCombiHistoryInterface::UpdateScreen(int ms) {
  // The frame sprite sits in no cell, so this class must update, draw, refresh and release it
  // itself.
  if (m_frame) m_frame->Update(ms);
}

void CCombiHistoryInterface::DrawScreen() {
  if (m_frame) m_frame->Draw();
}

void CCombiHistoryInterface::ReleaseResources() {
  CScreenInterface::ReleaseResources();
  if (m_frame) m_frame->ReleaseSurfaces();
}

void CCombiHistoryInterface::Refresh() {
  CScreenInterface::Refresh();
  if (m_frame) m_frame->Refresh();
}

void CCombiHistoryInterface::Release() {
  if (m_built) {
    // Needs the row pointers, so it runs before they are nulled and before the base Release.
    ClearRows();
    m_built = false;
  }
  m_background.reset();
  m_frame.reset();
  m_rows.fill(nullptr);  // the cells go with the root cell
  m_navigation.fill(nullptr);
  CScreenInterface::Release();
}

}  // namespace Vorngen
