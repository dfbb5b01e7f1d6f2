// The page buttons, the turning rule, the page columns and the background picture of the journal
// and the ideogram book.
#include "game/screens/BookPages.h"

#include <cmath>
#include <new>

#include "display/DirectDrawWindow.h"
#include "engine/Core.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"

namespace Vorngen {

// Builds and runs the paging controls of a two-column book and measures its entries. Build must
// come first, since Update and Find work on the cells it stores; those are plain pointers that
// this code never deletes, the root having received each cell. Page numbers start at 1, which lets
// TurnedPage use 0 for a refused turn. Columns go through ClearColumn before refilling, then
// FitEntry judges each entry once its cell is already a child of the column.
void CPageButtons::Build(CCompositeCell& root, const PageButtonSpec (&buttons)[kButtonCount],
                         ScriptHandle script) {
  for (int b = 0; b < kButtonCount; ++b) {
    const PageButtonSpec& spec = buttons[b];
    auto* cell = new CLayoutCell(spec.cell, DesignX(spec.x), DesignY(spec.y), DesignX(spec.width),
                                 DesignY(spec.height), 0, spec.hintId, true, false);
    auto* button = new (std::nothrow) CButtonItem2();
    if (button && button->Create(spec.item, 0.0f, 0.0f, spec.sprite, nullptr, 0, -1.0f, 0, 0, 0.0f,
                                 false, false, false)) {
      button->SetScriptHandle(script);
      button->SetNotify(true, nullptr);
      cell->SetItem(button);
      cell->m_autoPlace = false;
    } else {
      delete button;
    }
    // The cell is added even when its button failed, so index b still matches the Button enum;
    // Update skips a cell without an item.
    root.AddCell(cell);
    m_cells[b] = cell;
  }
}

void CPageButtons::Update(int current, int count) {
  // On page 1 of 5 this gives off, off, on, on; on page 1 of 1 all four are off.
  const bool enabled[kButtonCount] = {current != 1, current > 1, current < count, current < count};
  for (int b = 0; b < kButtonCount; ++b)
    if (CItem* item = m_cells[b] ? m_cells[b]->GetItem() : nullptr) item->SetEnabled(enabled[b]);
}

int CPageButtons::Find(const CLayoutCell* cell) const {
  // The null test matters before Build, when the empty slots would otherwise match a null cell.
  for (int b = 0; b < kButtonCount; ++b)
    if (cell && cell == m_cells[b]) return b;
  return -1;
}

int TurnedPage(int button, int current, int count) {
  switch (button) {
    case CPageButtons::kStart:
      return current != 1 ? 1 : 0;
    case CPageButtons::kPrevious:
      return current >= 2 ? current - 1 : 0;
    case CPageButtons::kNext:
      return current < count ? current + 1 : 0;
    case CPageButtons::kEnd:
      // With a count of 0 this returns 0 too, which callers read as a refusal.
      return current != count ? count : 0;
    default:
      return 0;
  }
}

void ClearColumn(CCompositeCell& column) {
  while (!column.GetChildren().empty()) {
    CLayoutCell* child = column.GetChildren().front();
    // Detached before deletion, so the column never holds a dangling pointer; the front is read
    // afresh because each removal changes the list.
    column.RemoveCell(child);
    delete child;
  }
}

ColumnFit FitEntry(CCompositeCell& column, CLayoutCell& cell) {
  if (column.CanArrange(8)) return ColumnFit::kFits;
  if (column.GetChildren().size() > 1) return ColumnFit::kFull;
  // Alone and still too tall: the cell takes the column's height and its sprite or picture is
  // cut at the column's bottom (the column lies in a parent that covers the screen).
  cell.SetSize(cell.m_width, 1.0f - column.m_spacing);
  // The column's fractions become a screen row: y 0.1 and height 0.8 on a 768-pixel height give
  // 691.2, rounded to 691.
  const int bottom = static_cast<int>(
      std::lround((column.m_y + column.m_height) * CCore::GetInstance()->GetGameHeight()));
  if (CItem* item = cell.GetItem(); item && item->GetKind() == kItemSprite)
    static_cast<CSprItem*>(item)->SetClipBottom(bottom);
  else if (item && item->GetKind() == kItemJpeg)
    static_cast<CJpegItem*>(item)->SetClipBottom(bottom);
  return ColumnFit::kClipped;
}

std::unique_ptr<CJpegItem> MakeBookPicture(const char* name, const char* file) {
  auto picture = std::make_unique<CJpegItem>();
  if (!picture->Create(name, file, &CCore::GetInstance()->GetWindow(), 0.0f, 0.0f)) return nullptr;
  picture->SetVisible(true);
  return picture;
}

}  // namespace Vorngen
