// What the journal and the ideogram book share: the four page buttons and the turning rule, the
// two page columns emptied between spreads and filled entry by entry, and the background picture.
#pragma once

#include <memory>

#include "core/ScriptedObject.h"

namespace Vorngen {

class CCompositeCell;
class CJpegItem;
class CLayoutCell;

// Pixels of the 1024 x 768 design as screen fractions.
constexpr float DesignX(float px) { return px / 1024.0f; }
constexpr float DesignY(float px) { return px / 768.0f; }

// Vertical space between the entries of a page column.
constexpr float kBookSpacing = 20.0f / 768.0f;

// One page button: its cell's rectangle in design pixels, its hint, its item and sprite.
struct PageButtonSpec {
  const char* cell;
  float x, y, width, height;
  int hintId;
  const char* item;
  const char* sprite;
};

class CPageButtons {
 public:
  enum Button { kStart, kPrevious, kNext, kEnd, kButtonCount };

  // The four hit-testable cells, added to the root in order; each holds a button that keeps its
  // own position and sends its events to the script (a cell whose sprite cannot be read stays
  // empty).
  void Build(CCompositeCell& root, const PageButtonSpec (&buttons)[kButtonCount],
             ScriptHandle script);
  // Start enabled off the first page, Previous after it, Next and End before the last.
  void Update(int current, int count);
  // The button a cell is, or -1.
  int Find(const CLayoutCell* cell) const;
  CLayoutCell* GetCell(int button) const { return m_cells[button]; }

 private:
  CLayoutCell* m_cells[kButtonCount] = {};
};

// The page a button turns to from the current page of count, or 0 when the turn is refused:
// Previous from page 2 on, Next before the last, Start off the first, End off the last.
int TurnedPage(int button, int current, int count);

// Removes and deletes every child of the column.
void ClearColumn(CCompositeCell& column);

enum class ColumnFit { kFits, kClipped, kFull };
// Whether the column's children, the entry's cell last, still stack in it with the spacing.
// A cell that does not fit even alone is cut to the column's height (its picture clipped at the
// column's bottom) and keeps the column for itself; a cell that does not fit after others is
// left for the caller to take out.
ColumnFit FitEntry(CCompositeCell& column, CLayoutCell& cell);

// A new visible picture item read from the file, or null (logged) when it cannot be read.
std::unique_ptr<CJpegItem> MakeBookPicture(const char* name, const char* file);

}  // namespace Vorngen
