// The news journal screen: its spread of two columns built from the journal's entries, the page
// buttons, the entries' clicks and the enlarged picture.
#include "game/screens/JournalScreen.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <new>

#include "core/files/StringManager.h"
#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/stores/Journal.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/TxtItem.h"

namespace Vorngen {

namespace {

// Lays the journal's entries out in spreads of two columns and answers the clicks on them. Spreads
// aren't stored: BuildPage starts from the first entry and works forward to the current page, and
// each page turn goes through Rebuild to do so again. The current page and the page count live in
// the journal, so they must be set there before the layout runs. A clickable cell carries its
// entry's word in its name, written by MakeEntryCell and read back by ParseEntryCell when
// OnScreenEvent gets the click.
constexpr uint32_t kTextColor = 0xFFF0F0F0u;
constexpr int kTextFont = 8;
constexpr const char* kBackground = "Jpg\\I_JournalFond.jpg";
// Eleven is the length of "JournalWVid", "JournalWCom" and "JournalWPic", so the index and word
// that follow in a cell's name play no part in the match.
constexpr size_t kComparedChars = 11;  // cell names are told apart by their first characters

// The columns "texts1" and "texts2" in design pixels.
constexpr float kColumns[2][4] = {{77, 70, 397, 562}, {543, 70, 388, 562}};

constexpr PageButtonSpec kButtons[CPageButtons::kButtonCount] = {
    {"Start", 433, 682, 28, 27, 52, "BStart", "Spr\\I_journal_debut.SPR"},
    {"Previous", 475, 682, 28, 27, 51, "BPrev", "Spr\\I_journal_precedent.SPR"},
    {"Next", 518, 682, 27, 27, 50, "BNext", "Spr\\I_journal_suivant.SPR"},
    {"End", 558, 682, 27, 27, 53, "BEnd", "Spr\\I_journal_fin.SPR"},
};
// What each button sends to the game, which turns the page of the current interface.
constexpr const char* kButtonCommands[CPageButtons::kButtonCount] = {"JournalStart", "JournalPrev",
                                                                     "JournalNext", "JournalEnd"};

// Pictures, comics and sprites sit in the middle of their column.
constexpr float kPictureX = 0.14204545f, kPictureWidth = 0.71590906f;
constexpr float kVideoX = 0.2775f, kVideoWidth = 0.4375f;

const ScreenInterfaceSpec kJournalInterfaceSpec = [] {
  ScreenInterfaceSpec spec = ScreenInterfaceSpec::OverTheGame();
  spec.runsScript = true;
  return spec;
}();

bool NameIs(const std::string& name, const char* what) {
  return strncasecmp(name.c_str(), what, kComparedChars) == 0;
}

// A space goes in whenever there is a word or a suffix. The prefix "JournalWVid( ", index 3, word
// "a" and suffix " )" give "JournalWVid( 3 a )", which ParseEntryCell can split again at its
// blanks.
std::string Named(const char* prefix, size_t index, const std::string& word = "",
                  const char* suffix = "") {
  std::string name = prefix + std::to_string(index);
  if (!word.empty() || *suffix) name += " " + word;
  return name + suffix;
}

// An entry's cell: anchor 0, resizable, placing its item, active.
CLayoutCell* EntryCell(const std::string& name, CItem* item, float x, float width, int hintId) {
  auto* cell = new CLayoutCell(name.c_str(), x, 0.0f, width, -1.0f, 0, hintId, true, false);
  cell->SetItem(item);
  cell->m_placement = 16;
  cell->m_autoPlace = true;
  return cell;
}

}  // namespace

const ScreenModuleSpec CJournalModule::kSpec = {"Journal", "scp\\Interface\\Journal.scp",
                                                "scp\\Interface\\JournalInterface.scp"};

CJournalInterface::CJournalInterface(int width, int height)
    : CScreenInterface(width, height, kJournalInterfaceSpec) {}

// Release can thus run twice on one object, once when called and once here; the first run leaves
// this class's pointers null for the second.
CJournalInterface::~CJournalInterface() { CJournalInterface::Release(); }

// The outputs are written only after every test has passed, so the caller's values stay as they
// were when the name is refused. "JournalWCom( 4 strip )" with the prefix "JournalWCom" gives 4
// and "strip"; the blank before the closing parenthesis keeps it out of the word.
bool CJournalInterface::ParseEntryCell(const std::string& name, const char* prefix, int& index,
                                       std::string& word) {
  // "<prefix>( %d %s )": the number, then the word up to the next blank, of any length.
  const size_t length = std::char_traits<char>::length(prefix);
  if (name.size() <= length || strncasecmp(name.c_str(), prefix, length) != 0 ||
      name[length] != '(')
    return false;
  const char* p = name.c_str() + length + 1;
  char* end = nullptr;
  const long number = std::strtol(p, &end, 10);
  // No digits leave end at p. The range is tested while the number is still a long, so where long
  // is wider than int a value above INT_MAX is refused before the cast could change it.
  if (end == p || number < 0 || number > INT_MAX) return false;
  p = end;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const char* start = p;
  while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (p == start) return false;
  index = static_cast<int>(number);
  word.assign(start, p);
  return true;
}

// ---- creation ----

bool CJournalInterface::BuildScreen() {
  CGameCore* game = CGameCore::Get();
  if (!game) return false;
  m_journal = &game->GetJournal();
  // The spread lies under the HUD's cells, as though built before they were lent.
  m_spread = new CCompositeCell("", 0, 0, 1, 1, 0, -1, true, false);
  m_spread->SetVisible(false);
  MakeBackground();
  m_frame = new CLayoutCell("FdBtnsZoom", DesignX(48), DesignY(39), DesignX(972), DesignY(687), 0,
                            -1, true, false);
  auto* frame = new (std::nothrow) CSprItem();
  // The cell gets the sprite only once Create has succeeded. Otherwise the sprite is deleted here,
  // and the screen goes on with an empty frame cell.
  if (frame && frame->Create("SPR_FdBtnsZoom", "spr\\I_journal_cadre.SPR", 0, 0.0f, 0.0f, 1024, 768,
                             false, false))
    m_frame->SetItem(frame);
  else
    delete frame;
  m_frame->SetVisible(false);
  m_rootCell->AddCell(m_frame);
  m_buttons.Build(*m_rootCell, kButtons, m_scriptHandle);
  for (int k = 0; k < 2; ++k) {
    const float* r = kColumns[k];
    m_columns[k] = new CCompositeCell(k == 0 ? "texts1" : "texts2", DesignX(r[0]), DesignY(r[1]),
                                      DesignX(r[2]), DesignY(r[3]), 0, -1, true, false);
  }
  // A current page of 1000 lets BuildPage run on through the entries instead of stopping at an
  // early spread. It returns the last spread's index counted from 0, so a result of 4 means five
  // pages, and the journal opens on page 5, its newest layout. With no entries the result is 0,
  // giving page 1 of 1.
  m_journal->SetPages(1000, m_journal->PageCount());
  const int last = BuildPage();
  m_journal->SetPages(last + 1, last + 1);
  // The buttons are updated after the second SetPages, so they see the counted pages and not the
  // provisional 1000.
  m_buttons.Update(m_journal->CurrentPage(), m_journal->PageCount());
  for (CCompositeCell* column : m_columns) m_spread->AddCell(column);
  m_rootCell->AddCell(m_spread, true);
  // The enlarged picture lies over everything, hidden until a picture entry is clicked.
  m_picture = new CLayoutCell("WPicture", 0, 0, 1, 1, 0, -1, true, false);
  m_picture->SetVisible(false);
  m_picture->SetActive(false);
  m_rootCell->AddCell(m_picture);
  return true;
}

// The old picture is dropped before the new one is made, so the two are never held together.
void CJournalInterface::MakeBackground() {
  m_background.reset();
  m_background = MakeBookPicture("JpgJournal", kBackground);
}

// ---- the spread ----

CLayoutCell* CJournalInterface::MakeEntryCell(int column, size_t index) {
  const CNewsEntry& entry = m_journal->Entries()[index];
  CCore* core = CCore::GetInstance();
  switch (entry.kind) {
    case kNewsText: {
      auto* text = new (std::nothrow) CTxtItem();
      const char* words = core->GetStringManager().GetString(entry.id);
      const uint32_t color = kTextColor;
      // The text is created for its own column's width, 397 or 388 design pixels, so a cell made
      // for the left column doesn't suit the right one. BuildPage makes a new cell when an entry
      // moves over.
      const float width = DesignX(kColumns[column][2]);
      // A null string becomes an empty text, so the entry still makes a cell.
      if (!text || !text->Create(Named("JournalTxt", index).c_str(), words ? words : "", kTextFont,
                                 &color, 0.0f, 0.0f, 3, 0, width, -1.0f)) {
        delete text;
        return nullptr;
      }
      // The name holds no word, and OnScreenEvent has no branch for this prefix, so a click on a
      // text entry does nothing.
      CLayoutCell* cell = EntryCell(Named("JournalWTxt", index), text, 0.0f, -1.0f, -1);
      cell->SetVisible(false);
      return cell;
    }
    case kNewsVideo:
    case kNewsSprite: {
      const bool video = entry.kind == kNewsVideo;
      auto* sprite = new (std::nothrow) CSprItem();
      const std::string name = video ? Named("JournalVid(", index, entry.second, ")")
                                     : Named("JournalSpr(", index, entry.first);
      if (!sprite || !sprite->Create(name.c_str(), entry.first.c_str(), 0, 0.0f, 0.0f,
                                     video ? 800 : 1024, video ? 600 : 768, false, false)) {
        delete sprite;
        return nullptr;
      }
      // The video's cell name carries entry.second, which a click passes to StartVideo, while the
      // sprite on the page is loaded from entry.first. The sprite entry's prefix has no branch in
      // OnScreenEvent.
      return video ? EntryCell(Named("JournalWVid( ", index, entry.second, " )"), sprite, kVideoX,
                               kVideoWidth, entry.id)
                   : EntryCell(Named("JournalWSpr( ", index, entry.first, " )"), sprite, kPictureX,
                               kPictureWidth, -1);
    }
    case kNewsComics:
    case kNewsPicture: {
      const bool comic = entry.kind == kNewsComics;
      // Both kinds show entry.first on the page. A comic's word is entry.second, which a click
      // hands to OpenComics; a picture's word is its own file, which ShowPicture loads again for
      // the enlarged view.
      const std::string& word = comic ? entry.second : entry.first;
      auto* picture = new (std::nothrow) CJpegItem();
      if (!picture ||
          !picture->Create(Named(comic ? "JournalCom(" : "JournalPic(", index, word).c_str(),
                           entry.first.c_str(), &core->GetWindow(), 0.0f, 0.0f)) {
        delete picture;
        return nullptr;
      }
      CLayoutCell* cell =
          EntryCell(Named(comic ? "JournalWCom( " : "JournalWPic( ", index, word, " )"), picture,
                    kPictureX, kPictureWidth, entry.id);
      if (!comic && (entry.second.empty() || entry.second == "--")) cell->SetVisible(false);
      return cell;
    }
    default:
      return nullptr;
  }
}

// Fills the columns spread by spread until the entries run out or the current page has been laid
// out. The result is used only by BuildScreen, whose pass is meant to reach the last entry.
int CJournalInterface::BuildPage() {
  for (CCompositeCell* column : m_columns) column->m_spacing = kBookSpacing;
  const size_t count = m_journal->Entries().size();
  const int current = m_journal->CurrentPage();
  int pages = m_journal->PageCount();
  int spread = 0;
  size_t i = 0;
  while (i < count && spread < current) {
    // Each pass empties the columns first, so when the loop ends they hold just the last spread
    // laid out, which is the one to show.
    for (CCompositeCell* column : m_columns) ClearColumn(*column);
    int k = 0;
    while (i < count) {
      CLayoutCell* cell = MakeEntryCell(k, i);
      if (!cell) {  // an entry of no known kind takes no room
        ++i;
        continue;
      }
      m_columns[k]->AddCell(cell);
      // FitEntry judges the cell in place, so it must already be in the column.
      const ColumnFit fit = FitEntry(*m_columns[k], *cell);
      if (fit == ColumnFit::kFits) {
        ++i;
        continue;
      }
      // A cell that finds the column full is taken out before it is deleted, so the column keeps
      // no pointer to it. The index i stays put, and the same entry is made again for the right
      // column or the next spread.
      if (fit == ColumnFit::kFull) {
        m_columns[k]->RemoveCell(cell);
        delete cell;
      } else {
        ++i;  // a column of its own
      }
      if (k == 0) {
        k = 1;
        continue;
      }
      // Reached only when the right column is closed. The spread is counted as passed only if
      // something is left to lay out, so an entry that ends the journal in a column of its own
      // opens no empty page. With 1 page known, the first overflow makes spread 1 and raises the
      // count to 2.
      if (fit == ColumnFit::kFull || i < count) {
        ++spread;
        if (spread >= pages) pages = spread + 1;
      }
      break;
    }
  }
  for (CCompositeCell* column : m_columns) column->Arrange(8);
  // The current page goes back unchanged; the count can only have grown.
  m_journal->SetPages(current, pages);
  return spread;
}

// The page must be in the journal before BuildPage, which reads there how far to go, and the
// buttons come last because the layout may raise the page count. The entry cells are replaced, so
// no pointer to one may be kept across a page turn.
void CJournalInterface::Rebuild(int page) {
  m_journal->SetPages(page, m_journal->PageCount());
  MakeBackground();
  BuildPage();
  m_buttons.Update(m_journal->CurrentPage(), m_journal->PageCount());
}

// Pages count from 1, so page 2 is the lowest with one before it.
void CJournalInterface::PrevPage() {
  if (m_journal && m_journal->CurrentPage() >= 2) Rebuild(m_journal->CurrentPage() - 1);
}

void CJournalInterface::NextPage() {
  if (m_journal && m_journal->CurrentPage() < m_journal->PageCount())
    Rebuild(m_journal->CurrentPage() + 1);
}

void CJournalInterface::FirstPage() {
  if (m_journal && m_journal->CurrentPage() != 1) Rebuild(1);
}

void CJournalInterface::LastPage() {
  if (m_journal && m_journal->CurrentPage() != m_journal->PageCount())
    Rebuild(m_journal->PageCount());
}

// ---- events ----

void CJournalInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  // Until BuildScreen has set the journal, and again after Release has cleared it, clicks are
  // ignored.
  if (code != kItemEventClic || argument != 1 || !m_journal) return;
  CGameCore* game = CGameCore::Get();
  int index = 0;
  std::string word;
  // The enlarged picture and the buttons are recognised by their cell pointers; only the entries
  // need their names compared.
  if (cell == m_picture) {
    HidePicture();
  } else if (const int button = m_buttons.Find(cell); button >= 0) {
    if (game) game->OnCommand(kButtonCommands[button], "");
  } else if (NameIs(cell->m_name, "JournalWVid")) {
    if (ParseEntryCell(cell->m_name, "JournalWVid", index, word) && game)
      game->StartVideo(word.c_str(), -1, -1, 640, 480, nullptr);
  } else if (NameIs(cell->m_name, "JournalWCom")) {
    if (ParseEntryCell(cell->m_name, "JournalWCom", index, word) && game) game->OpenComics(word);
  } else if (NameIs(cell->m_name, "JournalWPic")) {
    if (ParseEntryCell(cell->m_name, "JournalWPic", index, word)) ShowPicture(word);
  }
}

void CJournalInterface::ShowPicture(const std::string& file) {
  if (!m_picture) return;
  // The new picture is loaded before the old one is deleted, so a file that can't be loaded leaves
  // the cell as it was.
  std::unique_ptr<CJpegItem> picture = MakeBookPicture("JpgPicture", file.c_str());
  if (!picture) return;
  m_picture->DeleteItem();
  // The cell takes ownership from the unique_ptr here; HidePicture or the next ShowPicture deletes
  // the item through DeleteItem.
  m_picture->SetItem(picture.release());
  m_picture->m_placement = 16;
  m_picture->m_autoPlace = true;
  m_picture->SetActive(true);
  m_picture->SetVisible(true);
}

void CJournalInterface::HidePicture() {
  m_picture->SetActive(false);
  m_picture->SetVisible(false);
  m_picture->DeleteItem();
}

// ---- drawing and display resources ----

void CJournalInterface::ReleaseResources() {
  if (m_hud) m_hud->ReleaseResources();
  CInterface::ReleaseResources();
  m_background.reset();
}

void CJournalInterface::Refresh() {
  if (m_hud) m_hud->Refresh();
  CInterface::Refresh();
  // Makes again the background that ReleaseResources dropped, but only for a screen whose build
  // got as far as the journal.
  if (m_journal) MakeBackground();
}

void CJournalInterface::Release() {
  m_background.reset();
  m_spread = nullptr;  // the cells go with the root cell
  m_columns[0] = m_columns[1] = nullptr;
  m_frame = m_picture = nullptr;
  m_buttons = CPageButtons();
  m_journal = nullptr;
  CScreenInterface::Release();
}

}  // namespace Vorngen
