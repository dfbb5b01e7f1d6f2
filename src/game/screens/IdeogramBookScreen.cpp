// The ideogram book screen: its two page columns built from the book's entries, the page buttons
// with their sound, and the "FirstPage" command.
#include "game/screens/IdeogramBookScreen.h"

#include <strings.h>

#include <new>
#include <string>

#include "core/files/StringManager.h"
#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/stores/IdeogramBook.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/TxtItem.h"

namespace Vorngen {

namespace {

// Lays the book's entries out over spreads of two columns and turns them with four buttons or a
// script command. BuildPage does the layout: it starts from the first entry each time and leaves
// the requested spread in the columns, raising the page count when the entries need more. The book
// object holds the current page and the count, so ShowPage stores the page there before building.
// The buttons are updated last, when the count is settled.
constexpr uint32_t kTextColor = 0xFF000000u;
constexpr int kTextFont = 8;
constexpr const char* kBackground = "jpg\\I_livre_fond.jpg";
constexpr const char* kPageSound = "N_Page";

// Each row is x, y, width and height in design units, for the left and then the right column.
constexpr float kColumns[2][4] = {{78, 92, 387, 558}, {559, 86, 387, 558}};

constexpr PageButtonSpec kButtons[CPageButtons::kButtonCount] = {
    {"Start", 235, 666, 28, 27, 52, "BStart", "Spr\\I_livre_debut.SPR"},
    {"Previous", 277, 666, 27, 27, 51, "BPrev", "Spr\\I_livre_precedent.SPR"},
    {"Next", 719, 666, 28, 27, 50, "BNext", "Spr\\I_livre_suivant.SPR"},
    {"End", 759, 666, 27, 27, 53, "BEnd", "Spr\\I_livre_fin.SPR"},
};

const ScreenInterfaceSpec kBookInterfaceSpec = [] {
  ScreenInterfaceSpec spec = ScreenInterfaceSpec::OverTheGame();
  spec.runsScript = true;
  return spec;
}();

// The entry numbers from 1 that close a page column of ideograms: 11, 17, 23, ...
bool ClosesColumn(size_t number) { return number > 5 && (number - 5) % 6 == 0; }

}  // namespace

const ScreenModuleSpec CIdeogrammeModule::kSpec = [] {
  ScreenModuleSpec spec{"Ideogramme", "scp\\Interface\\Ideogramme.scp",
                        "scp\\Interface\\IdeogrammeInterface.scp"};
  spec.designWidth = 1024;
  spec.designHeight = 768;
  spec.currentFirst = true;
  return spec;
}();

CIdeogrammeInterface::CIdeogrammeInterface(int width, int height)
    : CScreenInterface(width, height, kBookInterfaceSpec) {}

CIdeogrammeInterface::~CIdeogrammeInterface() { CIdeogrammeInterface::Release(); }

bool CIdeogrammeInterface::BuildScreen() {
  CGameCore* game = CGameCore::Get();
  // Without a game core there is no book to show, so building fails before any cell is made.
  if (!game) return false;
  m_book = &game->GetIdeogramBook();
  m_bookCell = new CCompositeCell("", 0, 0, 1, 1, 0, -1, true, false);
  m_bookCell->SetVisible(false);
  for (int k = 0; k < 2; ++k) {
    const float* r = kColumns[k];
    m_columns[k] = new CCompositeCell(k == 0 ? "Page1" : "Page2", DesignX(r[0]), DesignY(r[1]),
                                      DesignX(r[2]), DesignY(r[3]), 0, -1, true, false);
    m_bookCell->AddCell(m_columns[k]);
  }
  m_rootCell->AddCell(m_bookCell);
  m_buttons.Build(*m_rootCell, kButtons, m_scriptHandle);
  // The book opens on its last spread.
  MakeBackground();
  // A high page number lets BuildPage run on through the entries and count spreads as it goes. The
  // last page is known only after that pass, hence the second SetPages below; the columns already
  // hold the last spread built.
  m_book->SetPages(1000, m_book->PageCount());
  BuildPage();
  m_book->SetPages(m_book->PageCount(), m_book->PageCount());
  m_buttons.Update(m_book->CurrentPage(), m_book->PageCount());
  return true;
}

void CIdeogrammeInterface::MakeBackground() {
  // The old picture is dropped first, so two full backgrounds are not held at once.
  m_background.reset();
  m_background = MakeBookPicture("JPGBackground", kBackground);
}

// ---- the spread ----

CLayoutCell* CIdeogrammeInterface::MakeEntryCell(size_t index) {
  // Returns a hidden cell that owns its text or sprite, or null when the item cannot be created or
  // the kind is neither. The caller must add the cell to a column or delete it.
  const CBookEntry& entry = m_book->Entries()[index];
  CItem* item = nullptr;
  std::string name;
  float x = 0.0f, width = 1.0f;
  if (entry.kind == CBookEntry::kText) {
    auto* text = new (std::nothrow) CTxtItem();
    const char* words = CCore::GetInstance()->GetStringManager().GetString(entry.id);
    const uint32_t color = kTextColor;
    if (!text || !text->Create(("BookTxt" + std::to_string(index)).c_str(), words ? words : "",
                               kTextFont, &color, 0.0f, 0.0f, 2, 0, DesignX(352), -1.0f)) {
      delete text;
      return nullptr;
    }
    item = text;
    name = "BookWTxt" + std::to_string(index);
  } else if (entry.kind == CBookEntry::kSprite) {
    auto* sprite = new (std::nothrow) CSprItem();
    const std::string itemName = "BookSpr(" + std::to_string(index) + " " + entry.file;
    if (!sprite || !sprite->Create(itemName.c_str(), entry.file.c_str(), 0, 0.0f, 0.0f, 1024, 768,
                                   false, false)) {
      delete sprite;
      return nullptr;
    }
    item = sprite;
    name = "BookWSpr( " + std::to_string(index) + " " + entry.file + " )";
    // Centres the picture: about 0.142 of the column is left free on each side of a width of
    // 0.716.
    x = 0.14204545f;
    width = 0.71590906f;
  } else {
    return nullptr;
  }
  auto* cell = new CLayoutCell(name.c_str(), x, 0.0f, width, -1.0f, 0, -1, true, false);
  cell->SetItem(item);
  cell->m_placement = 16;
  cell->m_autoPlace = true;
  cell->SetVisible(false);
  return cell;
}

// Rebuilds from entry 0 because where a spread begins depends on how the earlier entries fitted.
// Each outer pass clears both columns and fills one spread, and the walk stops once the requested
// one is filled. For page 1 that is a single pass.
void CIdeogrammeInterface::BuildPage() {
  for (CCompositeCell* column : m_columns) column->m_spacing = kBookSpacing;
  const std::vector<CBookEntry>& entries = m_book->Entries();
  const size_t count = entries.size();
  const int current = m_book->CurrentPage();
  int pages = m_book->PageCount();
  int spread = 0, k = 0;
  size_t i = 0;
  auto nextSpread = [&] {
    ++spread;
    // Reaching a further spread proves that another page exists. With a count of 1, moving to
    // spread 1 raises it to 2; the count never shrinks here.
    if (spread >= pages) pages = spread + 1;
    k = 0;
  };
  while (i < count && spread < current) {
    for (CCompositeCell* column : m_columns) ClearColumn(*column);
    size_t number = i + 1;
    bool newSpread = false;
    while (i < count && !newSpread) {
      CLayoutCell* cell = MakeEntryCell(i);
      const bool sixth = ClosesColumn(number);
      bool clipped = false;
      if (cell) {
        m_columns[k]->AddCell(cell);
        // An entry that closes a column, such as number 11 or 17, is kept without measuring it.
        const ColumnFit fit = sixth ? ColumnFit::kFits : FitEntry(*m_columns[k], *cell);
        if (fit == ColumnFit::kFull) {
          // The cell leaves the column before it is deleted, so the column keeps no dangling
          // pointer. The index does not advance, so the same entry gets a new cell in the right
          // column, or on the next spread if the right one was full.
          m_columns[k]->RemoveCell(cell);
          delete cell;
          if (k == 0) {
            k = 1;
            continue;
          }
          nextSpread();
          break;
        }
        clipped = fit == ColumnFit::kClipped;  // a column of its own
      }
      // These rules also apply to an entry whose cell could not be made, so a failed item does not
      // shift the later breaks.
      if (entries[i].breakAfter || sixth || clipped) {
        if (k == 0) {
          k = 1;
        } else if (number < count) {
          // Reached only when entries remain. If entry 17 of 17 closes the right column, no empty
          // page is added after it.
          nextSpread();
          newSpread = true;
        }
      }
      ++i;
      ++number;
    }
  }
  for (CCompositeCell* column : m_columns) column->Arrange(8);
  m_book->SetPages(current, pages);
}

// The page is stored first because BuildPage reads it from the book, and the buttons come last
// because BuildPage may raise the count.
void CIdeogrammeInterface::ShowPage(int page) {
  m_book->SetPages(page, m_book->PageCount());
  MakeBackground();
  BuildPage();
  m_buttons.Update(m_book->CurrentPage(), m_book->PageCount());
}

// ---- events and commands ----

void CIdeogrammeInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  if (code != kItemEventClic || argument != 1 || !m_book) return;
  const int button = m_buttons.Find(cell);
  if (button < 0) return;
  const int page = TurnedPage(button, m_book->CurrentPage(), m_book->PageCount());
  // A result of 0 means there is no page to turn to, so neither the sound nor a rebuild follows.
  if (page == 0) return;
  if (m_hud) m_hud->RaiseSoundEvent(kPageSound, 0);
  ShowPage(page);
}

const char* CIdeogrammeInterface::OnScreenCommand(const char* command, const char* /*arguments*/) {
  // Goes to page 1 without the page sound, which belongs to the button path. The script gets null
  // back in either case.
  if (m_book && command && strcasecmp(command, "FirstPage") == 0) ShowPage(1);
  return nullptr;
}

// ---- drawing and display resources ----

void CIdeogrammeInterface::ReleaseResources() {
  if (m_hud) m_hud->ReleaseResources();
  CScreenInterface::ReleaseResources();
}

void CIdeogrammeInterface::Refresh() {
  if (m_hud) m_hud->Refresh();
  CScreenInterface::Refresh();
}

// The book belongs to the game core, so its pointer is only dropped; a null book makes later
// clicks and commands do nothing. The cell pointers and buttons are cleared before the base
// release.
void CIdeogrammeInterface::Release() {
  m_background.reset();
  m_bookCell = nullptr;  // the cells go with the root cell
  m_columns[0] = m_columns[1] = nullptr;
  m_buttons = CPageButtons();
  m_book = nullptr;
  CScreenInterface::Release();
}

}  // namespace Vorngen
