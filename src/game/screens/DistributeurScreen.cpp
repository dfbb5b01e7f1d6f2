// The vending machine: its tabs, its grid of objects in stock, the price digits, the hover and
// click rules, the purchase and the HUD set-up it makes its own.
#include "game/screens/DistributeurScreen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files/StringManager.h"
#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "host/Clock.h"
#include "host/CodePage.h"
#include "image/Color.h"
#include "script/ScriptManager.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

namespace {

// Stock from the shared catalogue is laid out into one map per tab, and the current tab's map
// becomes layout cells whose names carry the object and its slot; hovering or clicking a cell
// parses that name back. A click stores the selection and may open a message box, while the
// purchase itself happens later, when the command BuyObject arrives. Changes to money, stock or
// numbering raise a flag that the next Update consumes, so those commands do not touch the grid's
// cells themselves. The balance comes from SetArgent and is lowered locally by a purchase, of
// which the script is notified.
constexpr float kW = 1024.0f;
constexpr float kH = 768.0f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kCentred = 2;
constexpr size_t kMaxName = 255;
constexpr int kMaxOwned = 3;
// Tested without regard to case, both to recognise an object cell and to parse its name. BuildGrid
// writes the same word as a literal, so the two must change together.
constexpr const char* kObjectPrefix = "objdistrib";
constexpr const char* kTabPrefix = "WOnglet";

struct TabRow {
  int x, y, width, height;
};
// Left edges in 1024-wide pixels, tabulated because the step is not constant: it is 57, except for
// the 58 between 458 and 516.
constexpr int kTabX[CDistributeurInterface::kTabs] = {173, 230, 287, 344, 401, 458,
                                                      516, 573, 630, 687, 744, 801};

const ScreenInterfaceSpec kDistributeurInterfaceSpec = [] {
  ScreenInterfaceSpec spec = ScreenInterfaceSpec::WithTheHud();
  spec.runsScript = true;
  spec.endsPuzzleOnBack = true;
  spec.drawsHudInfo = true;
  spec.hidesHudItems = false;
  return spec;
}();

// The size test comes first, so a text shorter than the prefix gives false and the comparison
// covers exactly n bytes.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return text.size() >= n && host::EqualsNoCase(std::string_view(text).substr(0, n), prefix);
}

// The kind is checked before the cast because a cell may be empty or hold another sort of item.
// Both cases give null, which ShowFrame accepts.
CSprItem* SpriteOf(CLayoutCell* cell) {
  CItem* item = cell ? cell->GetItem() : nullptr;
  return item && item->GetKind() == kItemSprite ? static_cast<CSprItem*>(item) : nullptr;
}

// Sets the frame when the sprite has it.
void ShowFrame(CSprItem* sprite, int frame) {
  // A frame out of range leaves the current one in place, so a one-frame object sprite keeps its
  // look when frame 1 or 2 is asked for.
  if (sprite && frame >= 0 && frame < sprite->m_frameCount) sprite->m_curFrame = frame;
}

CDistribCatalogue* Catalogue() {
  CGameCore* game = CGameCore::Get();
  return game ? &game->GetDistribCatalogue() : nullptr;
}

int BuyPrice(const std::string& name) {
  CDistribCatalogue* catalogue = Catalogue();
  return catalogue ? catalogue->GetDistribObjectBuyPrice(name) : CDistribCatalogue::kAbsentPrice;
}

}  // namespace

const ScreenModuleSpec CDistributeurModule::kSpec = [] {
  ScreenModuleSpec spec{"Distributeur", "scp\\Puzzles\\Distributeur.scp",
                        "scp\\Puzzles\\DistributeurInterface.scp"};
  // The same size as kW and kH, by which the pixel positions below are divided.
  spec.designWidth = 1024;
  spec.designHeight = 768;
  spec.currentFirst = true;
  return spec;
}();

CDistributeurInterface::CDistributeurInterface(int width, int height)
    : CScreenInterface(width, height, kDistributeurInterfaceSpec) {}

CDistributeurInterface::~CDistributeurInterface() { CDistributeurInterface::Release(); }

// Reads back the name that BuildGrid composes: "objdistrib(lamp 2 1)" gives the name "lamp",
// column 2 and row 1. The name ends at the first space, so object names must not contain one.
std::optional<CDistributeurInterface::Selection> CDistributeurInterface::ParseObjectCell(
    const std::string& cellName) {
  const size_t open = std::strlen(kObjectPrefix);
  if (!StartsWithNoCase(cellName, kObjectPrefix) || cellName.size() <= open ||
      cellName[open] != '(')
    return std::nullopt;
  const size_t start = open + 1;
  const size_t space = cellName.find(' ', start);
  // Refuses a missing space, an empty name (the space directly follows the parenthesis) and a name
  // over 255 bytes.
  if (space == std::string::npos || space == start || space - start > kMaxName) return std::nullopt;
  Selection selection;
  selection.name = cellName.substr(start, space - start);
  char tail = 0;
  // The %c takes the character right after the row. "2 1" without a parenthesis makes two
  // conversions instead of three and is refused.
  if (std::sscanf(cellName.c_str() + space, " %d %d%c", &selection.column, &selection.row, &tail) !=
          3 ||
      tail != ')')
    return std::nullopt;
  return selection;
}

// ---- creation ----

bool CDistributeurInterface::BuildScreen() {
  CCore* core = CCore::GetInstance();
  m_background = std::make_unique<CJpegItem>();
  // A background that cannot be created is dropped and the screen is still built.
  if (m_background->Create("JPGBackground", "jpg\\I_Distributeur.jpg", &core->GetWindow(), 0.0f,
                           0.0f))
    m_background->SetVisible(true);
  else
    m_background.reset();
  // Reset before BuildTabs, which reads it to choose the open tab's frame.
  m_currentTab = 0;
  for (TabList& list : m_tabLists) list.clear();
  BuildTabs();
  FillTabLists();
  // The grid is not built here: the next Update does it from the lists just filled.
  m_rebuild = true;

  static constexpr const char* kPriceCells[3] = {"Price1", "Price2", "Price3"};
  static constexpr int kPriceX[3] = {353, 473, 589};
  for (int i = 0; i < 3; ++i) {
    // Cells take fractions of the screen, so Price1 starts at 353/1024, about 0.345 of the width.
    auto* cell = new CLayoutCell(kPriceCells[i], kPriceX[i] / kW, 446 / kH, 81 / kW, 57 / kH, 0,
                                 2712, true, false);
    auto sprite = std::make_unique<CSprItem>();
    const std::string name = std::string("SPR_") + kPriceCells[i];
    // On success the sprite is handed over to the cell; on failure the unique_ptr frees it and the
    // cell stays empty, which GetPriceSprite reports as null.
    if (sprite->Create(name.c_str(), "Spr\\SC_points_barre.SPR", -1, 0.0f, 0.0f, 1024, 768, false,
                       false)) {
      ShowFrame(sprite.get(), 0);
      // Hidden until ShowPrice has a price to display.
      sprite->SetVisible(false);
      cell->SetItem(sprite.release());
    }
    cell->m_placement = 16;
    cell->m_autoPlace = true;
    cell->SetVisible(true);
    m_rootCell->AddCell(cell);
    m_priceCells[i] = cell;
  }
  m_moneyCell =
      new CLayoutCell("ID_Argent", 481 / kW, 515 / kH, 63 / kW, 63 / kH, 0, -1, true, false);
  m_moneyCell->SetVisible(true);
  m_moneyCell->SetActive(true);
  m_rootCell->AddCell(m_moneyCell);

  // The HUD as this screen wants it: its cells keep their state, the money shows.
  if (m_hud) {
    m_hud->SelectTextArea(0);
    m_hud->DisplayTextString(" ", CColor(kWhite), kCentred);
    Hud("DisplayArgent", "1");
    for (const char* name : {"InHand", "Taken"})
      if (CLayoutCell* cell = m_hud->GetHudCell(name)) cell->SetActive(true);
    m_hud->ShowBackToGame(true);
    for (const char* name : {"TxtUp", "TxtDown"})
      if (CLayoutCell* cell = m_hud->GetHudCell(name)) {
        cell->SetActive(true);
        cell->SetVisible(false);
      }
  }
  // Release reads this flag to know whether this screen has a HUD setting and cell pointers to
  // undo.
  m_built = true;
  return true;
}

// The picture file holds two frames per tab, 2k for the open tab and 2k + 1 for a closed one, so
// tab 3 uses frames 6 and 7. ChangeTab relies on the same pairing.
void CDistributeurInterface::BuildTabs() {
  for (int k = 0; k < kTabs; ++k) {
    auto* cell = new CLayoutCell((kTabPrefix + std::to_string(k)).c_str(), kTabX[k] / kW, 10 / kH,
                                 55 / kW, 38 / kH, 0, -1, true, false);
    auto sprite = std::make_unique<CSprItem>();
    if (sprite->Create(("Spr_Onglet" + std::to_string(k)).c_str(),
                       "spr\\I_distributeur_Onglets.SPR", -1, 0.0f, 0.0f, 1024, 768, false, true)) {
      ShowFrame(sprite.get(), k == m_currentTab ? 2 * k : 2 * k + 1);
      cell->SetItem(sprite.release());
    }
    cell->m_autoPlace = false;
    cell->SetVisible(true);
    cell->SetActive(true);
    m_rootCell->AddCell(cell);
    m_tabCells[k] = cell;
  }
}

// Packs the objects in stock in catalogue order, along the columns, then the rows, then the tabs:
// the 8th goes to column 1, row 1 of tab 0, and the 19th opens tab 1. A sold-out object leaves no
// gap, since those behind it move up. The tabs hold 12 x 18 = 216 objects; the loop stops there.
void CDistributeurInterface::FillTabLists() {
  for (TabList& list : m_tabLists) list.clear();
  CDistribCatalogue* catalogue = Catalogue();
  if (!catalogue) return;
  int column = 0, row = 0, tab = 0;
  for (const auto& [name, entry] : catalogue->Entries()) {
    if (entry.stock <= 0) continue;
    m_tabLists[tab][{column, row}] =
        CInventoryObject(name, CCombiManager::NewObjectSerial(), host::TimeGetTime());
    // Counts like an odometer: a full row carries into the next row, a full tab into the next tab.
    // The break comes before an index of kTabs could reach the array.
    if (++column < kColumns) continue;
    column = 0;
    if (++row < kRows) continue;
    row = 0;
    if (++tab >= kTabs) break;
  }
}

// ---- the grid ----

CLayoutCell* CDistributeurInterface::GetGridCell(int column, int row) const {
  // Null for a slot without a cell, as for the whole grid between ClearGrid and BuildGrid.
  auto found = m_grid.find({column, row});
  return found == m_grid.end() ? nullptr : found->second;
}

CSprItem* CDistributeurInterface::GetPriceSprite(int index) const {
  return SpriteOf(m_priceCells[index]);
}

// Makes a cell for the 18 slots of the current tab, empty ones included. It expects an empty
// m_grid: it overwrites the map's entries, so earlier cells must first go through ClearGrid or
// they would stay in the root cell with no pointer here.
void CDistributeurInterface::BuildGrid() {
  CCore* core = CCore::GetInstance();
  const TabList& list = m_tabLists[m_currentTab];
  for (int c = 0; c < kColumns; ++c) {
    for (int r = 0; r < kRows; ++r) {
      auto slot = list.find({c, r});
      const bool occupied = slot != list.end() && !slot->second.name.empty();
      // In pixels of the 1024 by 768 design, columns start at 170 and step by 117, rows start at
      // 64 and step by 116. Slot (2, 1) is therefore at 404, 180, and a cell is 102 pixels square.
      const float x = 0.166015625f + c * 0.1142578125f;
      const float y = 0.0833333358f + r * 0.151041664f;
      CLayoutCell* cell;
      if (occupied) {
        const std::string& name = slot->second.name;
        const std::string cellName =
            "objdistrib(" + name + " " + std::to_string(c) + " " + std::to_string(r) + ")";
        cell =
            new CLayoutCell(cellName.c_str(), x, y, 0.099609375f, 0.1328125f, 0, -1, true, false);
        CItem* global = core->FindItem(name.c_str());
        if (global && global->GetKind() == kItemSprite) {
          auto* original = static_cast<CSprItem*>(global);
          // The cell gets its own duplicate, so a frame set on it leaves the frame of the globally
          // registered sprite as it was.
          if (CSprItem* copy =
                  original->Duplicate(cellName.c_str(), original->GetX(), original->GetY())) {
            copy->SetScriptHandle(GetScriptHandle());
            copy->SetNotify(true, this);
            // Frame 1 marks an object that cannot be bought now; a price equal to the money still
            // passes. This is decided at build time, which is why a change of money asks for a
            // rebuild.
            if (CountOwnedObjects(name) >= kMaxOwned || BuyPrice(name) > m_money)
              ShowFrame(copy, 1);
            cell->SetItem(copy);
          }
        }
        const int nameId = GetObjectNameTextId(name);
        if (m_numbering) {
          const char* objectText = m_strings ? m_strings->GetString(nameId) : nullptr;
          const char* priceText = m_strings ? m_strings->GetString(2714) : nullptr;
          // A missing string is replaced by an empty one because std::string must not be built
          // from a null pointer.
          cell->SetHint(std::string(objectText ? objectText : "") + " " +
                        (priceText ? priceText : "") + " " + std::to_string(BuyPrice(name)));
        } else {
          cell->SetHintId(nameId);
        }
      } else {
        // This name lacks the object prefix, so OnScreenEvent does nothing for an empty slot.
        const std::string cellName =
            "voiddistrib(" + std::to_string(c) + " " + std::to_string(r) + ")";
        cell =
            new CLayoutCell(cellName.c_str(), x, y, 0.099609375f, 0.1328125f, 0, -1, true, false);
      }
      cell->m_placement = 16;
      cell->m_autoPlace = true;
      cell->SetActive(true);
      cell->SetVisible(true);
      m_grid[{c, r}] = cell;
      m_rootCell->AddCell(cell);
    }
  }
}

// Cells leave the root cell before they are deleted, so the root keeps no dangling pointer.
void CDistributeurInterface::ClearGrid() {
  for (auto& [slot, cell] : m_grid) {
    m_rootCell->RemoveCell(cell);
    delete cell;
  }
  m_grid.clear();
}

void CDistributeurInterface::ShowPrice(int price) {
  CSprItem* digits[3] = {GetPriceSprite(0), GetPriceSprite(1), GetPriceSprite(2)};
  if (price < 0) {
    // -1 means no price; below it the base-20 digits would be negative.
    for (CSprItem* digit : digits)
      if (digit) digit->SetVisible(false);
    return;
  }
  // Three base-20 digits, enough up to 7999. For 847 they are 2, 2 and 7, as 2 x 400 + 2 x 20 + 7.
  const int high = price / 400, middle = price % 400 / 20, low = price % 20;
  ShowFrame(digits[0], high);
  ShowFrame(digits[1], middle);
  ShowFrame(digits[2], low);
  if (digits[0]) digits[0]->SetVisible(high != 0);
  // Leading zeros are hidden but an inner one is kept: 405 shows 1, 0, 5, while 5 shows a lone 5
  // and 0 a lone 0.
  if (digits[1]) digits[1]->SetVisible(middle != 0 || price >= 400);
  if (digits[2]) digits[2]->SetVisible(true);
}

// ---- frames ----

bool CDistributeurInterface::Update(int ms) {
  // Several requests between two frames cost a single rebuild, and the shared steps that follow
  // already work on the new cells.
  if (m_rebuild) {
    m_rebuild = false;
    ClearGrid();
    BuildGrid();
  }
  return CScreenInterface::Update(ms);
}

void CDistributeurInterface::UpdateScreen(int /*ms*/) {
  if (m_hud) {
    m_hud->UpdateTimedInfo();
    m_hud->UpdateArgentCounter();
    m_hud->UpdateQICounter();
  }
  // The hover and click handlers merely store the cursor; it takes effect here.
  ChangeCursor(m_cursor);
}

void CDistributeurInterface::Release() {
  // Unlike ClearGrid, this forgets the cells without deleting them. The flag makes a second call,
  // such as the destructor's after an explicit Release, skip the block.
  if (m_built) {
    Hud("DisplayArgent", "0");
    m_built = false;
    m_grid.clear();  // the cells go with the root cell
    m_tabCells.fill(nullptr);
    m_priceCells.fill(nullptr);
    m_moneyCell = nullptr;
  }
  CScreenInterface::Release();
  m_background.reset();
}

// ---- commands ----

const char* CDistributeurInterface::Hud(const char* command, const char* arguments) {
  return m_hud ? m_hud->OnCommand(command, arguments) : nullptr;
}

const char* CDistributeurInterface::OnScreenCommand(const char* command, const char* arguments) {
  const char* argument = arguments ? arguments : "";
  if (host::EqualsNoCase(command, "EndOfVoixOff")) {
    // Ends the dialogue just for the id that PlayDialog stored; a notice for another id is
    // ignored, and -1 means that none is awaited.
    if (m_voiceId != -1 && std::atoi(argument) == m_voiceId) EndDialog();
  } else if (host::EqualsNoCase(command, "BuyObject")) {
    BuySelected();
  } else if (host::EqualsNoCase(command, "SetArgent")) {
    m_money = std::atoi(argument);
    m_rebuild = true;
  } else if (host::EqualsNoCase(command, "NumerotationOK")) {
    m_numbering = true;
    // Hints are composed while the grid is built, so the present cells need a rebuild to show
    // their price.
    m_rebuild = true;
  }
  // Every command then goes on to the HUD (the base passes a null answer on).
  return nullptr;
}

// Checks stock and price again, because the selection was made by an earlier click and either may
// have changed since. If a check fails, nothing is given or taken.
void CDistributeurInterface::BuySelected() {
  CDistribCatalogue* catalogue = Catalogue();
  if (!m_selected || !catalogue) return;
  const std::string name = m_selected->name;
  const auto entry = catalogue->Entries().find(name);
  if (entry == catalogue->Entries().end() || entry->second.stock <= 0) return;
  // Read before RemoveDistribObject, so the iterator is not used once the catalogue has changed.
  const int price = entry->second.buyPrice;
  if (price > m_money) return;
  Hud("AddItemToInventory", name.c_str());
  Hud("DisplayTakenObject", "");
  m_money -= price;
  catalogue->RemoveDistribObject(name);
  CCore::GetInstance()->GetScriptManager().ActionNotifyScript(GetScriptHandle(), "", "RemArgent",
                                                              nullptr, price);
  // The sale may have emptied the stock and shifted the objects behind it. The lists follow at
  // once, the cells at the next Update, judged by the lowered m_money.
  FillTabLists();
  m_rebuild = true;
}

// ---- mouse ----

bool CDistributeurInterface::HudHoldsObject() { return m_hud && m_hud->GetDragged(); }

void CDistributeurInterface::ShowHudText(int textId) {
  if (m_hud) m_hud->DisplayTextId(textId, CColor(kWhite), kCentred);
}

void CDistributeurInterface::ClearHudText() {
  if (m_hud) m_hud->DisplayTextString(" ", CColor(kWhite), kCentred);
}

// The cell must not be null, since its name is read at once. Money and price cells are told apart
// by pointer, tabs and objects by the prefix of their names.
void CDistributeurInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  const bool isPrice =
      cell == m_priceCells[0] || cell == m_priceCells[1] || cell == m_priceCells[2];
  const bool isObject = StartsWithNoCase(cell->m_name, kObjectPrefix);
  switch (code) {
    case kItemEventEnter:
    case kItemEventLeave: {
      const bool entering = code == kItemEventEnter;
      if (cell == m_moneyCell) {
        Hud("DisplayIdeogram", entering ? "14 255 255 255 0" : "-1 255 255 255 0");
      } else if (isPrice) {
        if (entering)
          ShowHudText(2713);
        else
          ClearHudText();
      } else if (isObject) {
        HoverObject(cell, entering);
      }
      break;
    }
    case kItemEventClic:
      if (argument != 1) break;
      if (StartsWithNoCase(cell->m_name, kTabPrefix))
        ChangeTab(cell);
      else if (isObject)
        ClickObject(cell);
      break;
    default:
      break;
  }
}

// The first refusal that holds picks the text: an object in hand, then three owned, then the
// price. With three owned and too little money the text is 2715. The price is shown even when the
// purchase is refused.
void CDistributeurInterface::HoverObject(CLayoutCell* cell, bool entering) {
  const std::optional<Selection> object = ParseObjectCell(cell->m_name);
  if (!object) return;
  CSprItem* sprite = SpriteOf(cell);
  if (!entering) {
    ClearHudText();
    m_cursor = kNormalCursor;
    // Undoes just the hover frame; frame 1, set by BuildGrid on an object that cannot be bought,
    // stays.
    if (sprite && sprite->m_curFrame == 2) sprite->m_curFrame = 0;
    ShowPrice(-1);
    return;
  }
  const int price = BuyPrice(object->name);
  int text;
  if (HudHoldsObject()) {
    m_cursor = kRefusedCursor;
    text = 2719;
  } else if (CountOwnedObjects(object->name) >= kMaxOwned) {
    m_cursor = kRefusedCursor;
    text = 2715;
  } else if (price > m_money) {
    m_cursor = kRefusedCursor;
    text = 2716;
  } else {
    m_cursor = kBuyableCursor;
    ShowFrame(sprite, 2);
    text = 2717;
  }
  ShowHudText(text);
  ShowPrice(price);
}

void CDistributeurInterface::ClickObject(CLayoutCell* cell) {
  if (HudHoldsObject()) return;
  // Only an object the catalogue knows can be selected.
  std::optional<Selection> object = ParseObjectCell(cell->m_name);
  CDistribCatalogue* catalogue = Catalogue();
  if (!object || !catalogue || !catalogue->Entries().count(object->name)) {
    // Without this, a later BuyObject would buy the previous choice.
    m_selected.reset();
    return;
  }
  m_selected = std::move(object);
  // The same limits as on hover. The selection above is stored whether or not the box opens, and
  // the purchase waits for BuyObject.
  if (CountOwnedObjects(m_selected->name) < kMaxOwned && m_money >= BuyPrice(m_selected->name)) {
    m_cursor = kNormalCursor;
    if (CGameCore* game = CGameCore::Get()) game->OpenMsgBox(2718, 675, -1, 676);
    ShowPrice(-1);
    ClearHudText();
  }
}

// The old tab's frame is set before m_currentTab changes, since its number comes from there: going
// from tab 0 to 3 sets frames 1 and 6. Rebuilding at once is possible because the clicked cell is
// a tab, not one of the cells that ClearGrid deletes.
void CDistributeurInterface::ChangeTab(CLayoutCell* cell) {
  int index = -1;
  for (int k = 0; k < kTabs; ++k)
    if (m_tabCells[k] == cell) index = k;
  if (index < 0 || index == m_currentTab) return;
  ShowFrame(SpriteOf(m_tabCells[m_currentTab]), 2 * m_currentTab + 1);
  ShowFrame(SpriteOf(m_tabCells[index]), 2 * index);
  m_currentTab = index;
  ClearGrid();
  BuildGrid();
}

// ---- dialogues ----

bool CDistributeurInterface::PlayDialog(const char* name, int mode, int replyId,
                                        const CColor* color, CSoundManagerEx* soundManager) {
  // Stored before the HUD plays, so that EndOfVoixOff with this id can end the dialogue.
  m_voiceId = replyId;
  if (m_hud && m_hud->IsSubtitleNeeded(name ? name : "", replyId))
    if (CLayoutCell* background = m_hud->GetHudCell("FondDuTexte")) background->SetActive(true);
  return m_hud && m_hud->PlayDialog(name, mode, replyId, color, soundManager);
}

void CDistributeurInterface::EndDialog() {
  // Reset first, so a repeated EndOfVoixOff for the same id no longer passes the test in
  // OnScreenCommand.
  m_voiceId = -1;
  if (!m_hud) return;
  m_hud->EndDialog();
  if (CLayoutCell* background = m_hud->GetHudCell("FondDuTexte")) background->SetActive(false);
}

}  // namespace Vorngen
