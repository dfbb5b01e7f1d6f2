// The check of what is clicked against what is shown: the cells placed on the screen as their
// drawing places them, the interface's hit test asked at points of each, and the screen drawn
// again without each item, as the frame draws it but without stepping anything.
#include "game/DemoScreenCheck.h"

#include <fnmatch.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "core/ScriptedObject.h"
#include "display/DirectDrawWindow.h"
#include "engine/Core.h"
#include "game/screens/MenuScreen.h"
#include "items/Item.h"
#include "support/SurfacePicture.h"
#include "ui/Interface.h"
#include "ui/LayoutCell.h"
#include "ui/Menu.h"
#include "ui/MsgBox.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"
#include "world/Scene.h"
#include "world/TgaItem.h"

namespace demotest {

namespace {

using namespace Vorngen;

// Cells by screen and cell name: patterns, '*' standing for any text.
struct CellPattern {
  const char* screen;
  const char* cell;
  const char* why;
};

// The cells that fail for faults not mended yet: an entry whose cells all pass is reported.
const std::vector<CellPattern> kPendingElsewhere = {};

// Cells that take clicks while their item is hidden, on purpose.
const std::vector<CellPattern> kHiddenOnPurpose = {
    {"Distributeur", "Price*", "the price display, blank until an object is chosen"},
};

bool Matches(const char* pattern, const std::string& name) {
  return fnmatch(pattern, name.c_str(), 0) == 0;
}

bool HiddenOnPurpose(const std::string& screen, const std::string& cell) {
  for (const CellPattern& entry : kHiddenOnPurpose)
    if (Matches(entry.screen, screen) && Matches(entry.cell, cell)) return true;
  return false;
}

// A cell as the frame draws it: its rectangle on the screen in fractions of it.
struct PlacedCell {
  CLayoutCell* cell;
  std::string name;  // the names from below the root down to the cell, '/' between them
  float x, y, width, height;
  bool active;  // it and every cell above it: the frame draws it
};

// Places each child in the composite's rectangle as the composite's drawing does, lists it, its
// own children after it, and puts it back.
void PlaceCells(CCompositeCell& parent, const std::string& above, bool active,
                std::vector<PlacedCell>& cells) {
  const std::deque<CLayoutCell*> children = parent.GetChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    CLayoutCell* child = children[i];
    const float x = child->m_x, y = child->m_y, w = child->m_width, h = child->m_height;
    parent.PlaceChild(child);
    child->SetPosition(child->m_placedX, child->m_placedY);
    child->Scale(parent.m_width, parent.m_height);
    const std::string name =
        above + (child->m_name.empty() ? "#" + std::to_string(i) : child->m_name);
    const bool shown = active && child->m_active;
    cells.push_back({child, name, child->m_x, child->m_y, child->m_width, child->m_height, shown});
    if (auto* composite = dynamic_cast<CCompositeCell*>(child))
      PlaceCells(*composite, name + "/", shown, cells);
    child->SetSize(w, h);
    child->SetPosition(x, y);
  }
}

// A rectangle of whole pixels, right and bottom excluded.
struct PixelBox {
  int left, top, right, bottom;
  bool Empty() const { return left >= right || top >= bottom; }
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

PixelBox Pixels(float x, float y, float width, float height, int gw, int gh) {
  return {std::clamp(static_cast<int>(std::floor(x * gw)), 0, gw),
          std::clamp(static_cast<int>(std::floor(y * gh)), 0, gh),
          std::clamp(static_cast<int>(std::ceil((x + width) * gw)), 0, gw),
          std::clamp(static_cast<int>(std::ceil((y + height) * gh)), 0, gh)};
}

std::string Describe(const PixelBox& box) {
  std::ostringstream text;
  text << box.left << "," << box.top << " " << box.right - box.left << "x" << box.bottom - box.top;
  return text.str();
}

// Whether the hit test of the tree that takes the mouse finds the cell at some point of a
// five by five grid over it.
bool TakesClicks(CLayoutCell& tested, const PlacedCell& placed, int gw, int gh) {
  const PixelBox box = Pixels(placed.x, placed.y, placed.width, placed.height, gw, gh);
  if (box.Empty()) return false;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const float px = box.left + (box.right - box.left) * (2 * i + 1) / 10.0f;
      const float py = box.top + (box.bottom - box.top) * (2 * j + 1) / 10.0f;
      if (tested.HitTest(std::floor(px) / gw + 0.5f / gw, std::floor(py) / gh + 0.5f / gh) ==
          placed.cell)
        return true;
    }
  return false;
}

// The frame's drawing, in the frame's order, without any step: the screen over the game (which
// draws what lies under it where it does), the engine's menu, or the scene; then the interface
// and the message box.
void DrawScreenAgain() {
  CCore* core = CCore::GetInstance();
  CScriptedObject* module = core->GetActiveModule();
  if (core->IsModuleRunning() && module && !core->IsModuleHeld()) {
    module->Draw();
  } else if (core->IsMenuDisplayed()) {
    if (CMenu* menu = core->GetMenu()) menu->Draw();
    CMsgBox::Draw();
    return;
  } else if (!core->GetCurLevel()) {
    core->GetWindow().Clear(CColor(0), 0);
  } else if (CScene* scene = core->PeekCurScene(); scene && scene->IsActive()) {
    scene->Draw();
    if (CTgaPicture* mask = core->GetMask()) mask->Draw();
  }
  if (CInterface* ui = core->GetCurInterface()) ui->Draw();
  CMsgBox::Draw();
}

// Where the sprite of the item (itself, or a button's) lies on the screen, in pixels, by its
// frame's zone; empty for another item, whose rectangle need not be what it draws (a text wraps
// inside a cell narrower than the text item).
PixelBox SpriteExtent(CItem& item) {
  CSprItem* sprite = dynamic_cast<CSprItem*>(&item);
  if (auto* button = dynamic_cast<CButtonBase*>(&item)) sprite = button->GetSprite();
  if (!sprite || !sprite->GetSprite()) return {0, 0, 0, 0};
  const SpriteZone zone = sprite->GetZone();
  return {zone.x, zone.y, zone.x + zone.w, zone.y + zone.h};
}

// The pixels that changed, those inside the box and their bounds.
struct Change {
  int count = 0, inside = 0;
  PixelBox bounds{1 << 30, 1 << 30, -1, -1};
};

Change Compare(const std::vector<uint32_t>& with, const std::vector<uint32_t>& without, int gw,
               const PixelBox& box) {
  Change change;
  for (size_t i = 0; i < with.size(); ++i) {
    if (with[i] == without[i]) continue;
    const int x = static_cast<int>(i % gw), y = static_cast<int>(i / gw);
    ++change.count;
    if (box.Holds(x, y)) ++change.inside;
    change.bounds = {std::min(change.bounds.left, x), std::min(change.bounds.top, y),
                     std::max(change.bounds.right, x + 1), std::max(change.bounds.bottom, y + 1)};
  }
  return change;
}

}  // namespace

std::string ShownScreenName() {
  CCore* core = CCore::GetInstance();
  CInterface* ui = core->GetCurInterface();
  CScriptedObject* module = core->GetActiveModule();
  std::string name;
  if (auto* menu = dynamic_cast<CMenuInterface*>(ui))
    name = "Menus page " + std::to_string(menu->GetPage());
  else if (module)
    name = module->GetTypeName();
  else
    name = std::string("HUD ") + (core->GetCurSceneName() ? core->GetCurSceneName() : "");
  if (ui && ui->IsMessageBoxUp()) name += " message box";
  return name;
}

::testing::AssertionResult ShownAsClicked() {
  CCore* core = CCore::GetInstance();
  CInterface* ui = core->GetCurInterface();
  const std::string screen = ShownScreenName();
  if (!ui || !ui->GetRootCell()) return ::testing::AssertionSuccess() << screen << ": no cells";
  const int gw = core->GetGameWidth(), gh = core->GetGameHeight();
  CCompositeCell* root = ui->GetRootCell();
  CCompositeCell* box = CMsgBox::GetBoxCell();
  CLayoutCell& tested = ui->IsMessageBoxUp() && box ? *box : *root;
  const bool mouse = core->GetInputState().IsActive();

  std::vector<PlacedCell> cells;
  PlaceCells(*root, "", root->m_active, cells);
  const std::vector<uint32_t> frame = testsupport::ReadPicture(BackBufferSurface, gw, gh);
  DrawScreenAgain();
  const std::vector<uint32_t> drawn = testsupport::ReadPicture(BackBufferSurface, gw, gh);

  std::vector<std::string> failures;
  std::vector<int> pendingHits(kPendingElsewhere.size()), pendingFails(kPendingElsewhere.size());
  int clickable = 0;
  for (const PlacedCell& placed : cells) {
    CItem* item = placed.cell->GetItem();
    if (!placed.active || !item) continue;
    const PixelBox rect = Pixels(placed.x, placed.y, placed.width, placed.height, gw, gh);
    std::string fault;
    const PixelBox extent = SpriteExtent(*item);
    if (item->IsVisible() && !extent.Empty() &&
        (extent.left < 0 || extent.top < 0 || extent.right > gw || extent.bottom > gh))
      fault = "lies off the screen at " + Describe(extent);
    if (mouse && TakesClicks(tested, placed, gw, gh)) {
      ++clickable;
      std::string drawnFault;
      if (!item->IsVisible()) {
        if (!HiddenOnPurpose(screen, placed.name)) drawnFault = "its item is hidden";
      } else {
        placed.cell->SetItem(nullptr);
        DrawScreenAgain();
        placed.cell->SetItem(item);
        const Change change =
            Compare(drawn, testsupport::ReadPicture(BackBufferSurface, gw, gh), gw, rect);
        if (change.count == 0)
          drawnFault = "nothing of it is drawn";
        else if (2 * change.inside <= change.count)
          drawnFault = std::to_string(change.inside) + " of its " + std::to_string(change.count) +
                       " pixels inside, drawn over " + Describe(change.bounds);
      }
      if (!drawnFault.empty()) fault += (fault.empty() ? "" : "; ") + drawnFault;
    }
    bool pending = false;
    for (size_t p = 0; p < kPendingElsewhere.size(); ++p)
      if (Matches(kPendingElsewhere[p].screen, screen) &&
          Matches(kPendingElsewhere[p].cell, placed.name)) {
        ++pendingHits[p];
        if (!fault.empty()) ++pendingFails[p];
        pending = true;
      }
    if (!fault.empty() && !pending)
      failures.push_back(placed.name + " (" + Describe(rect) + "): " + fault);
  }
  for (size_t p = 0; p < kPendingElsewhere.size(); ++p)
    if (pendingHits[p] > 0 && pendingFails[p] == 0)
      failures.push_back(std::string(kPendingElsewhere[p].cell) +
                         ": passes now; take it out of kPendingElsewhere (" +
                         kPendingElsewhere[p].why + ")");
  testsupport::WritePicture(BackBufferSurface, frame, gw);
  if (failures.empty())
    return ::testing::AssertionSuccess() << screen << ": " << clickable << " cells take clicks";
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  result << screen << ": " << failures.size() << " cells not shown where they are clicked:";
  for (const std::string& failure : failures) result << "\n  " << failure;
  return result;
}

}  // namespace demotest
