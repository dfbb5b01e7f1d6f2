// Layout cells: placement by anchor, the child pass, hit testing, arrangement and hints.
#include "ui/LayoutCell.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "core/files/StringManager.h"
#include "display/DirectDrawWindow.h"
#include "image/Draw.h"
#include "items/Item.h"
#include "script/LiveObjects.h"

namespace Vorngen {

namespace {

// Buttons and sprites are placed by their centre point.
bool IsCentredKind(const CItem& item) {
  // GetItemOffset and Update ask this, because such an item's position is its middle while the
  // others are positioned by their top left corner.
  return item.GetKind() == kItemButton || item.GetKind() == kItemSprite;
}

}  // namespace

// Registers the cell as a live object, which is what lets hovered-cell references and borrowed
// entries notice later that it has been deleted.
CLayoutCell::CLayoutCell(const char* name, float x, float y, float width, float height,
                         CellAnchor anchor, int hintId, bool resizable, bool outline)
    : m_resizable(resizable),
      m_x(x),
      m_y(y),
      m_width(width),
      m_height(height),
      m_anchor(anchor),
      m_name(name ? name : ""),
      m_outline(outline) {
  CLiveObjects::Add(this, LiveObjectKind::Cell);
  SetHintId(hintId);
}

CLayoutCell::~CLayoutCell() {
  // The cell owns its item and deletes it while the cell itself is still registered as live.
  DeleteItem();
  CLiveObjects::Remove(this);
}

// Every access to the item goes through here, since an item may be deleted elsewhere: the live
// reference then yields null and is reset.
CItem* CLayoutCell::GetItem() {
  CItem* item = m_item.Get();
  if (!item) m_item = nullptr;
  return item;
}

// Hands the item to the caller, who owns it from then on. The cell falls back to automatic
// placement with code 16, which GetItemOffset treats as centred.
CItem* CLayoutCell::TakeItem() {
  CItem* item = GetItem();
  m_item = nullptr;
  m_placement = 16;
  m_autoPlace = true;
  return item;
}

bool CLayoutCell::DeleteItem() {
  CItem* item = GetItem();
  if (!item) return false;
  // Cleared before the delete, so that code reached from the item's destructor finds the cell
  // already empty.
  m_item = nullptr;
  delete item;
  return true;
}

void CLayoutCell::ReleaseResources() {
  if (CItem* item = GetItem()) item->ReleaseSurfaces();
}

void CLayoutCell::Refresh() {
  if (CItem* item = GetItem()) item->Refresh();
}

void CLayoutCell::SetPosition(float x, float y) {
  if (x != m_x || y != m_y) m_changed = true;
  m_x = x;
  m_y = y;
}

void CLayoutCell::Move(float dx, float dy) {
  if (dx != 0.0f || dy != 0.0f) m_changed = true;
  m_x += dx;
  m_y += dy;
}

// Multiplies the size, so a width of 0.4 scaled by 0.5 becomes 0.2, and the item follows. A cell
// that is not resizable keeps its size and returns false.
bool CLayoutCell::Scale(float sx, float sy) {
  if (!m_resizable) return false;
  if (sx != 1.0f || sy != 1.0f) {
    m_width *= sx;
    m_height *= sy;
    if (CItem* item = GetItem()) item->SetSize(m_width, m_height);
    m_changed = true;
  }
  return true;
}

bool CLayoutCell::SetSize(float width, float height) {
  if (!m_resizable) return false;
  // An unchanged size counts as success, but neither resizes the item nor marks the cell changed.
  if (width == m_width && height == m_height) return true;
  m_width = width;
  m_height = height;
  if (CItem* item = GetItem()) item->SetSize(width, height);
  m_changed = true;
  return true;
}

CLayoutCell* CLayoutCell::HitTest(float x, float y) {
  // The right and bottom edges are excluded: a cell at 0.2 with width 0.3 takes 0.2 but not 0.5,
  // so two adjoining cells do not both claim the shared edge.
  const bool inside = m_x <= x && x < m_x + m_width && m_y <= y && y < m_y + m_height;
  return inside && m_visible ? this : nullptr;
}

// A hidden cell is passed over by HitTest and its item is disabled. Draw does not test this flag;
// it stops on m_active instead.
void CLayoutCell::SetVisible(bool visible) {
  if (visible == m_visible) return;
  m_visible = visible;
  if (CItem* item = GetItem()) item->SetEnabled(visible);
}

CLayoutCell* CLayoutCell::FindByName(const char* name) {
  return name && strcasecmp(m_name.c_str(), name) == 0 ? this : nullptr;
}

bool CLayoutCell::Arrange(CellArrangement kind) {
  m_arrangement = kind;
  return true;
}

// An id of -1 means no hint. Id 0, or an id without a string, leaves the cell without a hint too,
// though the id is remembered.
void CLayoutCell::SetHintId(int id) {
  if (id == m_hintId) return;
  m_hintId = id;
  if (id == -1) {
    m_hintText.clear();
    m_hasHint = false;
    return;
  }
  IEngine* core = PeekEngine();
  if (!core) return;
  std::string text, sound;
  if (id != 0 && core->GetStringManager().GetStrings(id, text, sound)) {
    m_hintText = text;
    m_hasHint = true;
  } else {
    m_hintText.clear();
    m_hasHint = false;
  }
}

void CLayoutCell::SetHint(const std::string& text) {
  // The id -2 marks a literal text, so a later SetHintId with -1 or a string id differs from it
  // and takes effect.
  m_hintId = text.empty() ? -1 : -2;
  m_hintText = text;
  m_hasHint = !text.empty();
}

// Gives the item's offset from the cell's top left corner according to m_placement; false when the
// cell is empty.
bool CLayoutCell::GetItemOffset(float& dx, float& dy) {
  CItem* item = GetItem();
  if (!item) return false;
  const float iw = item->GetWidth(), ih = item->GetHeight();
  const bool centred = IsCentredKind(*item);
  switch (m_placement) {
    case 0:
      dx = m_offsetX;
      dy = m_offsetY;
      break;
    case 1:
      dx = (m_width - iw) * 0.5f;
      dy = (m_height - ih) * 0.5f;
      break;
    case 9:
      dx = (m_width - iw) * 0.5f - (centred ? iw * 0.5f : 0.0f);
      dy = centred ? -ih * 0.5f : 0.0f;
      break;
    case 10:
      dx = m_width - iw - (centred ? iw * 0.5f : 0.0f);
      dy = centred ? -ih * 0.5f : 0.0f;
      break;
    case 11:
      dx = centred ? m_width * 0.5f : m_offsetX;
      dy = centred ? m_height - ih * 0.5f : m_height - ih;
      break;
    default:
      // Centres the item. In a cell 0.4 wide, an item 0.1 wide gets 0.15 when placed by its corner
      // and 0.2 when placed by its middle.
      dx = centred ? m_width * 0.5f : (m_width - iw) * 0.5f;
      dy = centred ? m_height * 0.5f : (m_height - ih) * 0.5f;
      break;
  }
  // An item larger than its cell would get a negative offset; it starts at the cell's edge instead
  // and runs over the far side.
  if (dx < 0.0f) dx = 0.0f;
  if (dy < 0.0f) dy = 0.0f;
  return true;
}

void CLayoutCell::PlaceItemForDraw(CItem& item) {
  float dx = 0.0f, dy = 0.0f;
  if (m_autoPlace && GetItemOffset(dx, dy)) item.SetPosition(m_x + dx, m_y + dy);
}

void CLayoutCell::Draw() {
  if (!m_active) return;
  if (m_outline) {
    if (IEngine* core = PeekEngine()) {
      const float gw = core->GetGameWidth() - 1.0f, gh = core->GetGameHeight() - 1.0f;
      // Turns screen fractions into pixels, one pixel outside the cell. With a game width of 640,
      // x 0.25 and width 0.5 give 158 to 480.
      const CIntRect frame(static_cast<int>(gw * m_x - 1), static_cast<int>(gh * m_y - 1),
                           static_cast<int>(gw * m_width + gw * m_x + 1),
                           static_cast<int>(gh * m_height + gh * m_y + 1));
      BackBufferSurface.Lock(0);
      if (BackBufferSurface.GetSurface())
        DrawRectFrame(BackBufferSurface, frame, CColor(m_visible ? 0xFFFFFF00u : 0xFFFF0000u));
      BackBufferSurface.Unlock();
    }
  }
  CItem* item = GetItem();
  if (!item) return;
  PlaceItemForDraw(*item);
  item->Draw();
}

void CLayoutCell::Update(int ms) {
  m_lastTime = ms;
  CItem* item = GetItem();
  if (!item) return;
  if (m_autoPlace && IsCentredKind(*item))
    item->SetPosition(m_x + (m_width - item->GetWidth()) * 0.5f,
                      m_y + (m_height - item->GetHeight()) * 0.5f);
  item->Update(ms);
}

// ---- composite ----

CCompositeCell::~CCompositeCell() {
  // Borrowed children are left to their owner. IsBorrowed compares addresses only, so a borrowed
  // cell that is already dead is neither read nor deleted here.
  for (CLayoutCell* child : m_children)
    if (!IsBorrowed(child)) delete child;
  m_children.clear();
  m_borrowed.clear();
}

bool CCompositeCell::IsBorrowed(const CLayoutCell* cell) const {
  for (const BorrowedCell& borrowed : m_borrowed)
    if (borrowed.cell == cell) return true;
  return false;
}

bool CCompositeCell::HasChild(const CLayoutCell* cell) const {
  return std::find(m_children.begin(), m_children.end(), cell) != m_children.end();
}

// Forgets borrowed cells deleted by their owner. The other methods call it before touching the
// children, as m_children would otherwise hold dangling pointers.
void CCompositeCell::DropDeadBorrowed() const {
  for (size_t i = 0; i < m_borrowed.size();) {
    const BorrowedCell& borrowed = m_borrowed[i];
    // The serial is compared as well as the address, because a new cell may occupy the memory of a
    // deleted one.
    if (CLiveObjects::IsLive(borrowed.cell, borrowed.serial, LiveObjectKind::Cell)) {
      ++i;
      continue;
    }
    // The child entry goes first: borrowed refers into m_borrowed and is invalid after the next
    // erase. The index stays, since the following entry moves into this slot.
    std::erase(m_children, borrowed.cell);
    m_borrowed.erase(m_borrowed.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Runs op on each child with its geometry, stored as fractions of this composite, temporarily made
// absolute. In a parent at 0.2 with width 0.5, a child at 0.4 with width 0.2 and anchor 0 is seen
// at 0.4 with width 0.1. Nested composites work because they are themselves absolute during op. An
// op returning true ends the pass.
template <typename Op>
bool CCompositeCell::ChildPass(bool backwards, Op op) {
  DropDeadBorrowed();
  const size_t n = m_children.size();
  // The size is read again each turn because an op may shrink the list; n keeps children added
  // meanwhile from lengthening the pass.
  for (size_t k = 0; k < n && k < m_children.size(); ++k) {
    CLayoutCell* child = m_children[backwards ? m_children.size() - 1 - k : k];
    const float x = child->m_x, y = child->m_y, w = child->m_width, h = child->m_height;
    // Must come before Scale, as PlaceChild needs the child's width and height still as fractions.
    PlaceChild(child);
    child->SetPosition(child->m_placedX, child->m_placedY);
    child->Scale(m_width, m_height);
    const bool stop = op(*child);
    // The saved fractions are put back before the stop test, so an interrupted pass leaves no
    // child in absolute coordinates.
    child->SetSize(w, h);
    child->SetPosition(x, y);
    if (stop) return true;
  }
  return false;
}

// Computes the absolute position into m_placedX and m_placedY, leaving the stored one alone. For a
// parent at 0.2 with width 0.5 and a child of width 0.4, centred gives 0.35 and right-aligned 0.5.
bool CCompositeCell::PlaceChild(CLayoutCell* child) {
  if (!child) return false;
  const float px = m_x, py = m_y, pw = m_width, ph = m_height;
  const float relX = px + pw * child->m_x, relY = py + ph * child->m_y;
  const float left = px, centreX = px + pw * (1 - child->m_width) * 0.5f,
              rightX = px + pw * (1 - child->m_width);
  const float top = py, centreY = py + ph * (1 - child->m_height) * 0.5f,
              bottom = py + ph * (1 - child->m_height);
  // Horizontal and vertical placement of anchors 0 to 16.
  static const char kAnchors[17][2] = {{'r', 'r'}, {'c', 'c'}, {'c', 'r'}, {'c', 'b'}, {'c', 't'},
                                       {'r', 'c'}, {'l', 'c'}, {'R', 'c'}, {'l', 'r'}, {'r', 't'},
                                       {'R', 'r'}, {'r', 'b'}, {'l', 'b'}, {'R', 'b'}, {'l', 't'},
                                       {'R', 't'}, {'c', 'c'}};
  // An anchor outside the table keeps the child's own coordinates, without adding the parent's
  // position.
  if (child->m_anchor < 0 || child->m_anchor > 16) {
    child->m_placedX = child->m_x;
    child->m_placedY = child->m_y;
    return true;
  }
  // Lower case r means relative to the parent, upper case R its right edge; R and b are reached as
  // the last alternatives below.
  const char* a = kAnchors[child->m_anchor];
  child->m_placedX = a[0] == 'r' ? relX : a[0] == 'l' ? left : a[0] == 'c' ? centreX : rightX;
  child->m_placedY = a[1] == 'r' ? relY : a[1] == 't' ? top : a[1] == 'c' ? centreY : bottom;
  return true;
}

void CCompositeCell::Draw() {
  if (!m_active) return;
  // The composite's own item is drawn first, so the children appear over it, later ones over
  // earlier ones.
  CLayoutCell::Draw();
  ChildPass(false, [](CLayoutCell& c) {
    c.Draw();
    return false;
  });
}

void CCompositeCell::ReleaseResources() {
  DropDeadBorrowed();
  CLayoutCell::ReleaseResources();
  for (CLayoutCell* child : m_children) child->ReleaseResources();
}

void CCompositeCell::Refresh() {
  DropDeadBorrowed();
  CLayoutCell::Refresh();
  for (CLayoutCell* child : m_children) child->Refresh();
}

void CCompositeCell::OnItemEvent(int code, intptr_t argument) {
  DropDeadBorrowed();
  for (CLayoutCell* child : m_children) child->OnItemEvent(code, argument);
}

CLayoutCell* CCompositeCell::HitTest(float x, float y) {
  CLayoutCell* hit = nullptr;
  // Goes backwards so that the child drawn last, on top, is found first. The composite's own
  // rectangle is tested only afterwards, so a child reaching outside it can still be hit.
  ChildPass(true, [&](CLayoutCell& c) { return (hit = c.HitTest(x, y)) != nullptr; });
  return hit ? hit : CLayoutCell::HitTest(x, y);
}

void CCompositeCell::SetActive(bool active) {
  DropDeadBorrowed();
  m_active = active;
  for (CLayoutCell* child : m_children) child->SetActive(active);
}

void CCompositeCell::Update(int ms) {
  CLayoutCell::Update(ms);
  ChildPass(false, [ms](CLayoutCell& c) {
    c.Update(ms);
    return false;
  });
}

void CCompositeCell::SetVisible(bool visible) {
  if (visible == m_visible) return;
  DropDeadBorrowed();
  m_visible = visible;
  // A change overrides each child's own state: a child hidden separately is shown again with the
  // composite.
  for (CLayoutCell* child : m_children) child->SetVisible(visible);
}

// Searches the whole subtree, ignoring case through the base version. The composite's own name is
// not compared.
CLayoutCell* CCompositeCell::FindByName(const char* name) {
  DropDeadBorrowed();
  for (CLayoutCell* child : m_children)
    if (CLayoutCell* found = child->FindByName(name)) return found;
  return nullptr;
}

// Looks at direct children only and, unlike FindByName, matches the case exactly.
CLayoutCell* CCompositeCell::FindCell(const char* name) const {
  if (!name) return nullptr;
  DropDeadBorrowed();
  for (CLayoutCell* child : m_children)
    if (child->m_name == name) return child;
  return nullptr;
}

// The composite takes ownership and deletes the cell in its destructor. Null, the composite itself
// or a cell already present is ignored.
void CCompositeCell::AddCell(CLayoutCell* cell, bool atFront) {
  DropDeadBorrowed();
  if (!cell || cell == this || HasChild(cell)) return;
  if (CItem* item = cell->GetItem()) {
    float w = cell->m_width, h = cell->m_height;
    const bool wideFromItem = !(w >= 0.0f), highFromItem = !(h >= 0.0f);  // NaN counts
    // A negative size is taken from the item, converted to a fraction: a maximum width of 0.2 in a
    // composite 0.5 wide gives 0.4, which ChildPass turns back into 0.2.
    if (wideFromItem) w = item->GetMaxWidth() / m_width;
    if (highFromItem) h = item->GetMaxHeight() / m_height;
    if (wideFromItem || highFromItem) cell->SetSize(w, h);
  }
  PlaceChild(cell);
  if (atFront)
    m_children.push_front(cell);
  else
    m_children.push_back(cell);
}

void CCompositeCell::AddBorrowedCell(CLayoutCell* cell) {
  DropDeadBorrowed();
  // Checked here as well as in AddCell: otherwise an owned child added again would be marked
  // borrowed and never deleted by the destructor.
  if (!cell || cell == this || HasChild(cell)) return;
  AddCell(cell);
  m_borrowed.push_back({cell, CLiveObjects::Serial(cell)});
}

// Only detaches the cell, without deleting it; a cell that was owned now belongs to the caller.
void CCompositeCell::RemoveCell(CLayoutCell* cell) {
  DropDeadBorrowed();
  if (!cell) return;
  std::erase_if(m_borrowed, [cell](const BorrowedCell& b) { return b.cell == cell; });
  for (auto it = m_children.begin(); it != m_children.end(); ++it)
    if (*it == cell) {
      m_children.erase(it);
      return;
    }
}

// Kinds 0 to 2 even out sizes, 3 and 4 spread the children, 8 stacks them from the top. New
// positions show only where the child's anchor uses its own coordinate on that axis.
bool CCompositeCell::Arrange(CellArrangement kind) {
  DropDeadBorrowed();
  m_arrangement = kind;
  const size_t n = m_children.size();
  float maxW = 0.0f, maxH = 0.0f, sumW = 0.0f, sumH = 0.0f, sumSpaced = 0.0f;
  for (CLayoutCell* c : m_children) {
    maxW = std::fmax(maxW, c->m_width);
    maxH = std::fmax(maxH, c->m_height);
    sumW += c->m_width;
    sumH += c->m_height;
    sumSpaced += c->m_height + m_spacing;
  }
  switch (kind) {
    case 0:
      for (CLayoutCell* c : m_children) c->SetSize(c->m_width, maxH);
      return true;
    case 1:
      for (CLayoutCell* c : m_children) c->SetSize(maxW, c->m_height);
      return true;
    case 2:
      for (CLayoutCell* c : m_children) c->SetSize(maxW, maxH);
      return true;
    case 3:
    case 4: {
      const bool vertical = kind == 3;
      const float free = 1.0f - (vertical ? sumH : sumW);
      if (free <= 0.0f) return true;
      // One gap before each child and one after the last: three children 0.2 high leave 0.4, so
      // the gap is 0.1 and they start at 0.1, 0.4 and 0.7.
      const float gap = free / static_cast<float>(n + 1);
      float at = gap;
      for (CLayoutCell* c : m_children) {
        if (vertical)
          c->SetPosition(c->m_x, at);
        else
          c->SetPosition(at, c->m_y);
        at += (vertical ? c->m_height : c->m_width) + gap;
      }
      return true;
    }
    case 8: {
      // The sum includes a spacing after the last child. Two children 0.4 high with spacing 0.05
      // make 0.9, fit, and go to 0 and 0.45; without room nothing moves.
      if (1.0f - sumSpaced <= 0.0f) return true;
      float at = 0.0f;
      for (CLayoutCell* c : m_children) {
        c->SetPosition(c->m_x, at);
        at += c->m_height + m_spacing;
      }
      return true;
    }
    default:
      return false;
  }
}

// Tests the room without moving or resizing a child, but does record the kind as the current
// arrangement.
bool CCompositeCell::CanArrange(CellArrangement kind) {
  DropDeadBorrowed();
  m_arrangement = kind;
  float sumW = 0.0f, sumH = 0.0f, sumSpaced = 0.0f;
  for (CLayoutCell* c : m_children) {
    sumW += c->m_width;
    sumH += c->m_height;
    sumSpaced += c->m_height + m_spacing;
  }
  switch (kind) {
    case 3:
      return 1.0f - sumH >= 0.0f;
    case 4:
      return 1.0f - sumW >= 0.0f;
    case 8:
      return m_children.empty() || 1.0f - sumSpaced > 0.0f;
    default:
      return kind >= 0 && kind <= 7;
  }
}

}  // namespace Vorngen
