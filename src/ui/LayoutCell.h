// Layout cells: rectangles of an interface screen in fractions of their parent that hold one item,
// place it, pass it time, draw it and find it under the mouse; composites place, arrange and
// hit-test child cells.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "script/LiveObjects.h"

namespace Vorngen {

class CItem;

// How a composite places a child: relative, left/centre/right by top/centre/bottom (0 to 16);
// any other value keeps the child's own x and y.
using CellAnchor = int;
// How a cell places its item: 0 by the offsets, 1 centred, 9 top centre, 10 top right,
// 11 bottom, 16 and any other centred (button and sprite items by their centre point).
using ItemPlacement = int;
// Arrangement of a composite's children: 0 to 2 equal heights, widths or both, 3 and 4 spread
// over the height or width, 8 stacked with the spacing; 5 to 7 and above 8 do nothing.
using CellArrangement = int;

class CLayoutCell {
 public:
  // Listed in the live-object registry while it lives: a handler may delete a cell its caller
  // still holds.
  CLayoutCell(const char* name, float x, float y, float width, float height, CellAnchor anchor,
              int hintId, bool resizable, bool outline);
  // Deletes the item.
  virtual ~CLayoutCell();
  CLayoutCell(const CLayoutCell&) = delete;
  CLayoutCell& operator=(const CLayoutCell&) = delete;

  virtual void Draw();
  virtual void ReleaseResources();
  virtual void Refresh();
  virtual void SetPosition(float x, float y);
  virtual void Move(float dx, float dy);
  // Both act only on a resizable cell (false otherwise).
  virtual bool Scale(float sx, float sy);
  virtual bool SetSize(float width, float height);
  virtual void OnItemEvent(int /*code*/, intptr_t /*argument*/) {}
  // The cell when the point lies in [x, x + width) by [y, y + height) and the cell is visible.
  virtual CLayoutCell* HitTest(float x, float y);
  virtual void SetActive(bool active) { m_active = active; }
  // Run when a dragged item is put back into this cell.
  virtual void OnItemReturned() {}
  virtual void Update(int ms);
  virtual void SetVisible(bool visible);
  // This cell when its name matches ignoring case.
  virtual CLayoutCell* FindByName(const char* name);
  virtual bool Arrange(CellArrangement kind);

  void SetHintId(int id);
  void SetHint(const std::string& text);
  // Deletes the item; false when the cell holds none.
  bool DeleteItem();
  // The item's offset inside the cell by the placement; false without an item.
  bool GetItemOffset(float& dx, float& dy);

  // The held item while it lives: an item deleted elsewhere (a script's DestroyItem) is
  // forgotten here, so the cell never uses or deletes it.
  CItem* GetItem();
  // Puts an item into the cell (null empties it) without deleting the one held.
  void SetItem(CItem* item) { m_item = item; }
  // Hands the item over (null when none): the cell holds nothing, centred, auto-placed after.
  CItem* TakeItem();

  bool m_resizable;
  float m_x, m_y;
  float m_width, m_height;
  bool m_changed = true;
  CellAnchor m_anchor;
  ItemPlacement m_placement = 16;
  float m_offsetX = 0.0f, m_offsetY = 0.0f;
  bool m_autoPlace = false;
  std::string m_name;
  bool m_active = true;
  bool m_draggable = false;
  bool m_detachOnDrag = true;
  std::string m_hintText;
  int m_hintId = 0;
  bool m_hasHint = false;
  float m_placedX = 0.0f, m_placedY = 0.0f;
  int m_lastTime = 0;
  bool m_outline;
  bool m_visible = true;
  CellArrangement m_arrangement = 7;

 protected:
  // Positions the item inside the cell for drawing, by the placement.
  void PlaceItemForDraw(CItem& item);

 private:
  CLiveItem m_item;
};

class CCompositeCell : public CLayoutCell {
 public:
  using CLayoutCell::CLayoutCell;
  // Deletes every child, then the item.
  ~CCompositeCell() override;

  void Draw() override;
  void ReleaseResources() override;
  void Refresh() override;
  void OnItemEvent(int code, intptr_t argument) override;
  // Children last to first (each placed in this cell's rectangle), then the cell itself.
  CLayoutCell* HitTest(float x, float y) override;
  void SetActive(bool active) override;
  void Update(int ms) override;
  void SetVisible(bool visible) override;
  // The first child answering; never the composite itself.
  CLayoutCell* FindByName(const char* name) override;
  bool Arrange(CellArrangement kind) override;
  // Whether the children fit for that arrangement; the kind is stored.
  virtual bool CanArrange(CellArrangement kind);

  // Takes ownership; a negative size of a cell holding an item becomes the item's maximal size
  // in fractions of this cell. A cell that is a child already is not added again.
  void AddCell(CLayoutCell* cell, bool atFront = false);
  // Adds, as AddCell does, a cell that something else owns: this composite never deletes it,
  // and the cell leaves the children by itself once deleted elsewhere.
  void AddBorrowedCell(CLayoutCell* cell);
  bool IsBorrowed(const CLayoutCell* cell) const;
  // Hands a child back to the caller without deleting it.
  void RemoveCell(CLayoutCell* cell);
  // The first direct child of that exact name.
  CLayoutCell* FindCell(const char* name) const;
  // The child's absolute position by its anchor in this cell's rectangle.
  bool PlaceChild(CLayoutCell* child);

  const std::deque<CLayoutCell*>& GetChildren() const {
    DropDeadBorrowed();
    return m_children;
  }

  float m_spacing = 0.0f;

 private:
  struct BorrowedCell {
    CLayoutCell* cell;
    uint64_t serial;
  };
  bool HasChild(const CLayoutCell* cell) const;
  // Takes the borrowed children deleted elsewhere out of the children.
  void DropDeadBorrowed() const;

  // Runs the operation on each child placed in this cell's rectangle, first to last (or last to
  // first), restoring its position and size after each; stops when the operation returns true.
  template <typename Op>
  bool ChildPass(bool backwards, Op op);

  mutable std::deque<CLayoutCell*> m_children;
  mutable std::vector<BorrowedCell> m_borrowed;
};

}  // namespace Vorngen
