// The investigation board's frame: its cells and items, the clue commands, the captions of the
// hovered vignettes, the fade-in of a new clue and the HUD's subtitles while it is up.
#include "game/screens/EnqueteScreen.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Core.h"
#include "game/screens/ScreenItems.h"
#include "image/Color.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"

namespace Vorngen {

namespace {

// Drives a board of sixteen vignettes in a four by four grid that script commands uncover one at a
// time. BuildScreen creates the covers, question marks and hidden vignette cells, and must run
// before a clue can be shown. ShowClue then uncovers one place on the board, while ShowMainClue
// replaces the large picture. A new clue goes through both and then StartFade, after which
// UpdateScreen advances the fade on each update. Release gives the HUD back the subtitle setting
// that BuildScreen saved.
constexpr int kDesignWidth = 1024, kDesignHeight = 768;
// Text id of the first vignette's caption. The zero-based vignette index is added, so clue 6
// (index 5) shows text 1775.
constexpr int kCaptionBase = 1770;
constexpr uint32_t kCaptionColor = 0xC0C0C0u;
constexpr uint32_t kEmptyCaptionColor = 0xFFFFE1u;
constexpr const char* kSmallClues = "Spr\\I_IndicesEnquetes_small.spr";
constexpr const char* kLargeClues = "Spr\\I_IndicesEnquetes.spr";
// Column and row positions in design pixels, which BuildScreen divides by the design size. Clue 6
// has column 1 and row 1, so it lies at 172, 165.
constexpr float kVignetteX[4] = {49, 172, 293, 416};
constexpr float kVignetteY[4] = {32, 165, 297, 431};

const ScreenInterfaceSpec kEnqueteInterfaceSpec = [] {
  ScreenInterfaceSpec spec = ScreenInterfaceSpec::OverTheGame();
  spec.hudText = true;
  spec.runsScript = true;
  spec.backSound = false;
  spec.relaysDialogues = true;
  return spec;
}();

// The clue number of a command's argument; 0 when it is not a number of 1..16.
int ClueNumber(const char* arguments) {
  // Digits followed by other text still count, so "5abc" gives 5. Null, text without a leading
  // number, 0 and 17 all give 0, which ShowClue and IsClueShown reject.
  if (!arguments) return 0;
  char* end = nullptr;
  const long n = std::strtol(arguments, &end, 10);
  if (end == arguments || n < 1 || n > CEnqueteInterface::kClues) return 0;
  return static_cast<int>(n);
}

}  // namespace

const ScreenModuleSpec CEnqueteModule::kSpec = [] {
  ScreenModuleSpec spec{"Enquete", "scp\\Interface\\Enquete.scp",
                        "scp\\Interface\\EnqueteInterface.scp", kDesignWidth, kDesignHeight};
  spec.currentFirst = true;
  return spec;
}();

CEnqueteInterface::CEnqueteInterface(int width, int height)
    : CScreenInterface(width, height, kEnqueteInterfaceSpec) {}

CEnqueteInterface::~CEnqueteInterface() { CEnqueteInterface::Release(); }

bool CEnqueteInterface::BuildScreen() {
  CCore* core = CCore::GetInstance();
  // The player's subtitle setting is kept before subtitles are forced on. The separate flag
  // records that there is something to restore, since the saved value may itself be false.
  if (m_hud) {
    m_savedSubtitles = m_hud->IsSubtitlesOn();
    m_subtitlesSaved = true;
    m_hud->SetSubtitles(true);
  }
  m_background = std::make_unique<CJpegItem>();
  m_background->Create("JPGBackground", "jpg\\I_EnqueteFond.jpg", &core->GetWindow(), 0, 0);
  m_background->SetVisible(true);
  m_mainCover = MakeScreenSprite("CacheIndiceMain", "Spr\\I_EnqueteCacheG.SPR", 0, 0);
  m_textCover = MakeScreenSprite("CacheZoneTexte", "Spr\\I_zonetexte.SPR", 0, 0);
  m_textUp = MakeScreenButton("SPR_TxtUp", "Spr\\I_atelier_txt_haut.SPR", 0.904296875f, 0.8125f,
                              m_scriptHandle, this);
  m_textDown = MakeScreenButton("SPR_TxtDown", "Spr\\I_atelier_txt_bas.SPR", 0.904296875f,
                                0.95703125f, m_scriptHandle, this);
  for (CButtonItem2* button : {m_textUp.get(), m_textDown.get()})
    if (button) button->SetEnabled(false);
  for (int i = 1; i <= kClues; ++i) {
    const int c = (i - 1) % 4, r = (i - 1) / 4;
    char name[32], file[48];
    std::snprintf(name, sizeof name, "CacheVignette_%02d", i);
    std::snprintf(file, sizeof file, "Spr\\I_EnqueteCache%02d.SPR", i);
    std::unique_ptr<CSprItem> vignette = MakeScreenSprite(name, file, 0, 0);
    std::snprintf(name, sizeof name, "WCacheVignette_%02d", i);
    auto* cell = new CLayoutCell(name, kVignetteX[c] / kDesignWidth, kVignetteY[r] / kDesignHeight,
                                 -1, -1, 0, -1, true, false);
    // The sprite passes from the unique_ptr to the cell here, and the cell passes to the root cell
    // below. The array keeps only a plain pointer for lookups.
    cell->SetItem(vignette.release());
    cell->m_placement = 16;
    cell->m_autoPlace = false;
    m_rootCell->AddCell(cell);
    cell->SetVisible(false);
    m_vignetteCells[i - 1] = cell;
    std::snprintf(name, sizeof name, "PointInterrogation_%02d", i);
    m_questionMarks[i - 1] = MakeScreenSprite(name, "Spr\\I_enquete_interrogation.SPR", 0, 0);
    SetSpriteFrame(m_questionMarks[i - 1].get(), i - 1);
  }
  return true;
}

// Marks the clue as shown once its sprite, vignette and question mark are set. A repeated call
// returns true without making the sprite again.
bool CEnqueteInterface::ShowClue(int n) {
  if (n < 1 || n > kClues) return false;
  if (m_shown[n - 1]) return true;
  CCore* core = CCore::GetInstance();
  const int c = (n - 1) % 4, r = (n - 1) / 4;
  char name[24];
  std::snprintf(name, sizeof name, "Indice%d", n);
  m_clues[n - 1] = MakeScreenSprite(name, kSmallClues, (94.5f + 123.0f * c) / core->GetGameWidth(),
                                    (97.0f + 132.8f * r) / core->GetGameHeight());
  SetSpriteFrame(m_clues[n - 1].get(), n - 1);
  m_vignetteCells[n - 1]->SetVisible(true);
  if (CSprItem* mark = m_questionMarks[n - 1].get()) {
    mark->SetVisible(false);
    SetSpriteFrame(mark, n - 1);
  }
  m_shown[n - 1] = true;  // also when its picture cannot be loaded: its vignette answers
  return true;
}

// Does not check n itself: callers pass 1..16, and the frame is n - 1. The new sprite takes the
// old one's place, so one large clue exists at a time.
bool CEnqueteInterface::ShowMainClue(int n) {
  CCore* core = CCore::GetInstance();
  m_mainClue = MakeScreenSprite("IndiceMain", kLargeClues, 784.0f / core->GetGameWidth(),
                                295.0f / core->GetGameHeight());
  SetSpriteFrame(m_mainClue.get(), n - 1);
  return true;
}

// Command names match in any letter case. The new-clue command answers "0" for a bad number but
// null on success, unlike the plain display command, which answers "1". Given a clue already on
// the board, it still replaces the large picture and starts the fade again.
const char* CEnqueteInterface::OnScreenCommand(const char* command, const char* arguments) {
  if (!command) return nullptr;
  const int n = ClueNumber(arguments);
  if (strcasecmp(command, "DisplayIndice") == 0) return ShowClue(n) ? "1" : "0";
  if (strcasecmp(command, "DisplayNewIndice") == 0) {
    if (!ShowClue(n)) return "0";
    ShowMainClue(n);
    StartFade(n);
    return nullptr;
  }
  if (strcasecmp(command, "IsIndiceDisplayed") == 0) return IsClueShown(n) ? "1" : "0";
  return nullptr;
}

void CEnqueteInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  int i = 0;
  while (i < kClues && m_vignetteCells[i] != cell) ++i;
  // Events from cells other than the vignettes, such as the text buttons, end here.
  if (i == kClues) return;
  CItem* item = cell->GetItem();
  // The kind is checked before the cast because a cell can hold no item or one that is not a
  // sprite. The caption is shown even without a sprite.
  CSprItem* sprite =
      item && item->GetKind() == kItemSprite ? static_cast<CSprItem*>(item) : nullptr;
  switch (code) {
    case kItemEventEnter:
      // A vignette with a single frame has no hover picture, so its frame is left alone.
      if (sprite && sprite->m_frameCount > 1) sprite->m_curFrame = 1;
      if (m_hud) m_hud->DisplayTextId(kCaptionBase + i, CColor(kCaptionColor), 2);
      break;
    case kItemEventLeave:
      SetSpriteFrame(sprite, 0);
      if (m_hud) m_hud->DisplayTextString("", CColor(kEmptyCaptionColor), 2);
      break;
    case kItemEventClic:
      if (argument == 1) ShowMainClue(i + 1);
      break;
    default:
      break;
  }
}

void CEnqueteInterface::StartFade(int n) {
  m_fading = true;
  m_fadeStepped = false;
  m_fadeLast = 0;
  m_fadeRemaining = kFadeMs;
  // Must be set before SetFadeAlpha, which finds the board clue through this number.
  m_fadeClue = n;
  SetFadeAlpha(0);
}

// Applies one alpha to the small clue and the large one so that they appear together. Either may
// be missing.
void CEnqueteInterface::SetFadeAlpha(int alpha) {
  m_fadeAlpha = alpha;
  if (CSprItem* clue = GetClue(m_fadeClue)) clue->SetAlpha(alpha);
  if (m_mainClue) m_mainClue->SetAlpha(alpha);
}

// Sets the alpha from the time used up before this call, then subtracts the time since the last
// step. With steps at 1000, 1100 and 1200 ms the alpha is 0, 0 and 15; the next step finds no time
// left, sets 31 and ends the fade.
void CEnqueteInterface::StepFade(int ms) {
  if (!m_fading) return;
  // The first step starts the clock; a game time of 0 is a time like any other.
  if (!m_fadeStepped) {
    m_fadeStepped = true;
    m_fadeLast = ms;
  }
  if (m_fadeRemaining <= 0) {
    m_fading = false;
    SetFadeAlpha(kOpaque);
    return;
  }
  // 0.155 is 31 / 200, so the full fade time maps to kOpaque. The cast rounds down, which keeps
  // the alpha at 30 or less until the closing step sets 31.
  SetFadeAlpha(static_cast<int>((kFadeMs - m_fadeRemaining) * 0.155));
  m_fadeRemaining -= ms - m_fadeLast;
  m_fadeLast = ms;
}

void CEnqueteInterface::UpdateScreen(int ms) {
  StepFade(ms);
  ForEachOverItem([ms](CItem& item) { item.Update(ms); });
}

template <typename Op>
void CEnqueteInterface::ForEachOverItem(Op op) const {
  // The order matters to Draw: the small clues come before the vignettes and the large clue before
  // its cover, so the covers are painted over them.
  for (const auto& clue : m_clues)
    if (clue) op(static_cast<CItem&>(*clue));
  for (CItem* item : {static_cast<CItem*>(m_mainClue.get()), static_cast<CItem*>(m_mainCover.get()),
                      static_cast<CItem*>(m_textCover.get()), static_cast<CItem*>(m_textUp.get()),
                      static_cast<CItem*>(m_textDown.get())})
    if (item) op(*item);
  for (CLayoutCell* cell : m_vignetteCells)
    if (CItem* item = cell ? cell->GetItem() : nullptr) op(*item);
  for (const auto& mark : m_questionMarks)
    if (mark) op(static_cast<CItem&>(*mark));
}

void CEnqueteInterface::Draw() {
  // The base class draws first, so that these items end up on top of what it paints.
  CScreenInterface::Draw();
  ForEachOverItem([](CItem& item) {
    if (item.IsVisible()) item.Draw();
  });
}

void CEnqueteInterface::ReleaseResources() {
  CScreenInterface::ReleaseResources();
  ForEachOverItem([](CItem& item) { item.ReleaseSurfaces(); });
}

void CEnqueteInterface::Refresh() {
  CScreenInterface::Refresh();
  ForEachOverItem([](CItem& item) { item.Refresh(); });
}

void CEnqueteInterface::EndDialog() {
  CScreenInterface::EndDialog();
  // A dialogue that ends during a fade completes it at once, leaving both pictures opaque.
  if (!m_fading) return;
  m_fading = false;
  SetFadeAlpha(kOpaque);
}

void CEnqueteInterface::Release() {
  // Runs before the base release. Clearing the flag keeps a second call, such as the destructor's,
  // from setting the subtitles again.
  if (m_subtitlesSaved) {
    if (m_hud) m_hud->SetSubtitles(m_savedSubtitles);
    m_subtitlesSaved = false;
  }
  m_background.reset();
  m_vignetteCells.fill(nullptr);  // the cells go with the root cell
  CScreenInterface::Release();
}

}  // namespace Vorngen
