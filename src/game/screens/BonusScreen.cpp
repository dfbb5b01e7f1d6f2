// The media gallery: its list file read into records, the grid of thumbnails and the full-size
// media, the page buttons, the sound, the video and the comic strip it opens.
#include "game/screens/BonusScreen.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "display/DirectDrawWindow.h"
#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/screens/BookPages.h"
#include "game/screens/ScreenItems.h"
#include "game/screens/ScreenSprites.h"
#include "platform/DebugLog.h"
#include "sound/MusicManager.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

namespace {

// Shows a list of media as pages of thumbnails or one at a time in full size. Lines parsed by
// AddMedia become m_records; a click changes m_page, m_selected or m_gridMode and raises
// m_refresh, and the next UpdateScreen rebuilds the cells and buttons from that state. Sounds play
// over the grid, a video takes over drawing and input until it ends, and a comic strip is opened
// through the game core, with the grid coming back once this screen is current again. Building
// pauses the music and Release undoes that, so the two must stay paired.
constexpr int kDesignWidth = 1024, kDesignHeight = 768;
constexpr int kThumbnailHint = 54;
constexpr const char* kSound = "Musique";
constexpr const char* kBackToGame = "BackToGame";
constexpr const char* kBackgroundName = "JPG_CanonFOND";
constexpr const char* kReturnScreen = "Menus";
constexpr int kVideoWidth = 800, kVideoHeight = 600;
constexpr int kSubtitleFont = 1;

// The thumbnails' and the frames' rectangles in design pixels.
constexpr int kMediaX[3] = {101, 383, 666};
constexpr int kMediaY[3] = {19, 240, 460};
constexpr int kMediaWidth = 256, kMediaHeight = 192;
// Each frame is a little larger than its thumbnail and surrounds it: the first spans x 93 to 365
// around a picture from 101 to 357.
constexpr int kFrames[CMediaViewerInterface::kSlotsPerPage][4] = {
    {93, 10, 272, 211},  {374, 11, 275, 211},  {657, 12, 273, 208},
    {94, 230, 271, 211}, {375, 229, 273, 212}, {658, 230, 271, 211},
    {92, 451, 273, 208}, {375, 450, 273, 211}, {658, 450, 271, 211}};

// The order must match CPageButtons::kStart, kPrevious, kNext and kEnd, because OnClick and
// UpdateButtons use the index as the button's identity.
constexpr PageButtonSpec kButtons[CPageButtons::kButtonCount] = {
    {"Start", 433, 682, 28, 27, 52, "BStart", "Spr\\I_journal_debut.SPR"},
    {"Previous", 475, 682, 28, 27, 51, "BPrev", "Spr\\I_journal_precedent.SPR"},
    {"Next", 518, 682, 27, 27, 50, "BNext", "Spr\\I_journal_suivant.SPR"},
    {"End", 558, 682, 27, 27, 53, "BEnd", "Spr\\I_journal_fin.SPR"},
};

const ScreenInterfaceSpec kMediaViewerInterfaceSpec = [] {
  ScreenInterfaceSpec spec;
  spec.backToGame = true;
  spec.hudHook = true;
  spec.runsScript = true;
  return spec;
}();

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v'; }

// The next blank-separated word from p, advancing p past it; empty at the end.
std::string_view NextWord(const char*& p) {
  while (*p && IsBlank(*p)) ++p;
  const char* start = p;
  while (*p && !IsBlank(*p)) ++p;
  return {start, static_cast<size_t>(p - start)};
}

int32_t KindOf(std::string_view word) {
  constexpr std::pair<const char*, MediaKind> kKinds[] = {
      {"Video", kMediaVideo}, {"Sound", kMediaSound}, {"Bd", kMediaBd}};
  // The words are views into the line with no terminator, so the length is compared first; without
  // it "Vid" would pass for "Video". Case does not matter.
  for (const auto& [name, kind] : kKinds)
    if (word.size() == std::char_traits<char>::length(name) &&
        strncasecmp(word.data(), name, word.size()) == 0)
      return kind;
  return kMediaPicture;  // "Picture" and any other word
}

// The number that a decimal word starts with, or -1 when it starts with none or leaves 32 bits.
int32_t NumberOf(std::string_view word) {
  // Copied because strtol needs a terminated text and the view ends in the middle of a line.
  // "12abc" gives 12, "abc" gives -1.
  const std::string text(word);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return -1;
  return static_cast<int32_t>(value);
}

// A cell at a pixel rectangle of the 1024 x 768 design.
CLayoutCell* DesignCell(const char* name, int x, int y, int width, int height) {
  return NewPixelCell(name, x, y, width, height, kDesignWidth, kDesignHeight);
}

// Empties a cell and puts a picture into it, placed by the cell; false when it cannot be read.
bool ShowPicture(CLayoutCell* cell, const std::string& name, const std::string& file) {
  // The old item goes even when the new picture cannot be read, so a failure leaves the cell empty
  // and not with a stale picture.
  cell->DeleteItem();
  std::unique_ptr<CJpegItem> picture = MakeBookPicture(name.c_str(), file.c_str());
  if (!picture) return false;
  // The cell takes the picture over here; the later DeleteItem calls dispose of it.
  cell->SetItem(picture.release());
  cell->m_placement = 16;
  cell->m_autoPlace = true;
  return true;
}

}  // namespace

// ---- module ----

const ScreenModuleSpec CMediaViewerModule::kSpec = [] {
  ScreenModuleSpec spec{"MediaViewer", "scp\\Interface\\MediaViewer.scp",
                        "scp\\Interface\\MediaViewerInterface.scp"};
  spec.designWidth = 640;
  spec.designHeight = 480;
  spec.currentFirst = true;
  spec.blackBackground = true;
  spec.passesResources = true;
  return spec;
}();

CMediaViewerModule::CMediaViewerModule(const char* moduleScript, const char* interfaceScript)
    : CScreenModuleOf(kSpec),
      m_moduleScript(moduleScript ? moduleScript : kSpec.moduleScript),
      m_interfaceScript(interfaceScript ? interfaceScript : kSpec.interfaceScript) {
  // The specification points into the module's own strings, not into the caller's arguments, which
  // may be gone after construction. Changing either string later would leave these pointers stale.
  m_spec.moduleScript = m_moduleScript.c_str();
  m_spec.interfaceScript = m_interfaceScript.c_str();
}

// ---- the list file ----

bool CMediaViewerInterface::ParseMediaLine(const char* line, MediaRecord& record) {
  // Expected words: kind, media, thumbnail and an optional number. "Sound a.wav b.jpg" gives a
  // sound record with number -1.
  if (!line || std::char_traits<char>::length(line) >= kMaxLine) return false;
  const char* p = line;
  // Each declarator is evaluated before the next, so the words are taken in the order of the line.
  const std::string_view kind = NextWord(p), media = NextWord(p), thumbnail = NextWord(p);
  // An empty third word also covers a missing first or second one. All rejections come before the
  // first write, so a refused line leaves record untouched.
  if (thumbnail.empty() || media.size() > kMaxWord || thumbnail.size() > kMaxWord) return false;
  const std::string_view number = NextWord(p);
  record.kind = KindOf(kind);
  record.media.assign(media);
  record.thumbnail.assign(thumbnail);
  record.number = number.empty() ? -1 : NumberOf(number);
  return true;
}

void CMediaViewerInterface::LoadMediaList() {
  CGameCore* game = CGameCore::Get();
  if (!game) return;
  CGameCore::SeenMediaList list;
  game->ReadSeenMediaList(list, "LoadMediaList");
  // Goes through the same command as the scripts, so both sources share the parsing, the error
  // message and the refresh.
  for (const std::string& line : list.lines) OnCommand("AddMedia", line.c_str());
}

// ---- creation ----

CMediaViewerInterface::CMediaViewerInterface(int width, int height)
    : CScreenInterface(width, height, kMediaViewerInterfaceSpec) {}

CMediaViewerInterface::~CMediaViewerInterface() { CMediaViewerInterface::Release(); }

bool CMediaViewerInterface::BuildScreen() {
  // The HUD's cells without the panorama's lock: the gallery opens from the menu.
  LendHud(m_rootCell);
  m_fullScreen = DesignCell("WMediaFullScreen", 0, 0, 1024, 560);
  m_fullScreen->SetActive(false);
  m_rootCell->AddCell(m_fullScreen);
  CreateMediaCells();
  CreateNavigationCells();
  // Set once the cells exist: OnScreenEvent and UpdateScreen's first rebuild do nothing with them
  // before that.
  m_built = true;
  LoadMediaList();
  // The first update builds the page and its buttons, a list without records too.
  m_refresh = true;
  if (CGameCore* game = CGameCore::Get(); game && game->GetMusicManager()) {
    CMusicManager& music = *game->GetMusicManager();
    // The music is marked as paused by this screen only when the call really changed its state.
    // Music that was already paused stays so after Release.
    const bool wasPaused = music.GetState() == CMusicManager::kPaused;
    music.PauseMusic();
    m_musicPaused = !wasPaused && music.GetState() == CMusicManager::kPaused;
  }
  return true;
}

void CMediaViewerInterface::CreateMediaCells() {
  for (uint32_t i = 0; i < kSlotsPerPage; ++i) {
    const std::string n = std::to_string(i + 1);
    // Column is i % 3 and row is i / 3: slot 5 lies in column 2 of row 1, at 666, 240.
    m_mediaCells[i] = DesignCell(("WMedia" + n).c_str(), kMediaX[i % 3], kMediaY[i / 3],
                                 kMediaWidth, kMediaHeight);
    m_mediaCells[i]->SetHintId(kThumbnailHint);
    const int* f = kFrames[i];
    m_frameCells[i] = DesignCell(("WCadre" + n).c_str(), f[0], f[1], f[2], f[3]);
  }
  for (uint32_t i = 0; i < kSlotsPerPage; ++i) {
    char name[16], file[32];
    std::snprintf(name, sizeof name, "CacheMedia_%02u", i + 1);
    std::snprintf(file, sizeof file, "Spr\\I_BD_cadre%u.SPR", i + 1);
    std::unique_ptr<CSprItem> sprite = MakeScreenSprite(name, file, 0.0f, 0.0f);
    if (sprite) sprite->SetAnimated(false);
    m_mediaCells[i]->SetVisible(false);
    m_rootCell->AddCell(m_mediaCells[i]);
    // A frame whose sprite could not be made keeps an empty cell; the slot itself still works.
    if (sprite) {
      // Ownership passes to the cell, which goes with the root cell.
      m_frameCells[i]->SetItem(sprite.release());
      m_frameCells[i]->m_placement = 16;
      m_frameCells[i]->m_autoPlace = false;
    }
    m_frameCells[i]->SetVisible(false);
    m_rootCell->AddCell(m_frameCells[i]);
  }
}

void CMediaViewerInterface::CreateNavigationCells() {
  CPageButtons buttons;
  buttons.Build(*m_rootCell, kButtons, m_scriptHandle);
  // Only the cell pointers outlive the local builder; the root cell holds the buttons.
  for (int b = 0; b < CPageButtons::kButtonCount; ++b) m_navigation[b] = buttons.GetCell(b);
}

// ---- commands ----

const char* CMediaViewerInterface::OnScreenCommand(const char* command, const char* arguments) {
  if (!command) return nullptr;
  if (strcasecmp(command, "AddMedia") == 0) {
    // A line that is refused is logged and skipped, and the records read before it stay.
    if (!arguments) return nullptr;
    MediaRecord record;
    if (!ParseMediaLine(arguments, record)) {
      LogMessage("Erreur( CMediaViewerInterface \\ AddMedia ) : media mal decrit : %.*s\n",
                 static_cast<int>(kMaxLine), arguments);
      return nullptr;
    }
    m_records.push_back(std::move(record));
    m_refresh = true;
  } else if (strcasecmp(command, "SetBackground") == 0) {
    if (arguments) SetBackground(arguments);
  } else if (strcasecmp(command, "FixScreenMode") == 0) {
    // Any argument but "0", or none at all, fixes the mode: clicks then no longer switch between
    // grid and full size.
    m_fixedMode = !arguments || std::strcmp(arguments, "0") != 0;
  } else if (strcasecmp(command, "SetScreenMode") == 0) {
    // "1" asks for the grid, any other text for full size; the next rebuild applies it.
    if (arguments) m_gridMode = std::strcmp(arguments, "1") == 0;
  }
  return nullptr;  // nothing goes on to the HUD
}

void CMediaViewerInterface::SetBackground(const char* file) {
  // The previous one is removed first, so at most one background is registered with the core.
  RemoveBackground();
  CCore* core = CCore::GetInstance();
  auto* background = new CJpegItem();
  background->Create(kBackgroundName, file, &core->GetWindow(), 0.0f, 0.0f);
  background->SetVisible(true);
  core->AddItem(background);
  m_listedBackground = background;
}

void CMediaViewerInterface::RemoveBackground() {
  if (!m_listedBackground) return;
  // The core disposes of the item when it knows it; otherwise, or with no core left, it is deleted
  // here. Exactly one of the two must happen.
  if (CCore* core = CCore::PeekInstance(); !core || !core->DeleteItem(m_listedBackground))
    delete m_listedBackground;
  m_listedBackground = nullptr;
}

// ---- events ----

int CMediaViewerInterface::MediaSlot(const CLayoutCell* cell) const {
  // The null test matters after a release, when the slots are null and a null cell would match the
  // first.
  for (uint32_t i = 0; i < kSlotsPerPage; ++i)
    if (cell && cell == m_mediaCells[i]) return static_cast<int>(i);
  return -1;
}

int CMediaViewerInterface::NavigationButton(const CLayoutCell* cell) const {
  for (int b = 0; b < CPageButtons::kButtonCount; ++b)
    if (cell && cell == m_navigation[b]) return b;
  return -1;
}

void CMediaViewerInterface::OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) {
  if (cell && code == kItemEventRelease && argument == 1 && cell->m_name == kBackToGame) {
    // Back to the main menu; the music and the input come back with the release.
    CCore::GetInstance()->CloseModule();
    CCore::GetInstance()->CreateModule(kReturnScreen);
    return;
  }
  CScreenInterface::OnItemEvent(cell, code, argument);
}

void CMediaViewerInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  // Before the build and after the release the cell pointers are null, so there is nothing to
  // compare with.
  if (!m_built) return;
  const int slot = MediaSlot(cell);
  if (code == kItemEventEnter) {
    if (slot >= 0) {
      // Frame 1 marks the slot under the mouse; the sprite belongs to the frame cell, not to the
      // thumbnail that gets the event.
      SetSpriteFrame(CellSprite(m_frameCells[slot]), 1);
      m_cursor = kCursorThumbnail;
    } else if (cell == m_fullScreen) {
      m_cursor = kCursorFullSize;
    }
  } else if (code == kItemEventLeave) {
    m_cursor = kCursorNormal;
    if (slot >= 0) SetSpriteFrame(CellSprite(m_frameCells[slot]), 0);
  } else if (code == kItemEventClic && argument == 1) {
    OnClick(cell);
  }
}

void CMediaViewerInterface::OnClick(CLayoutCell* cell) {
  if (const int slot = MediaSlot(cell); slot >= 0) {
    // Slot 4 of page 1 is record 13. A slot beyond the last record is ignored.
    const size_t index = static_cast<size_t>(slot) + kSlotsPerPage * m_page;
    if (index < m_records.size()) {
      const MediaRecord& record = m_records[index];
      if (record.kind == kMediaSound) {
        // A sound plays without leaving the grid and without a rebuild, which would stop it again
        // through ShowPage.
        PlaySound(record.media);
      } else if (!m_fixedMode) {
        m_selected = static_cast<uint32_t>(index);
        m_gridMode = false;
        m_refresh = true;
      }
    }
  }
  const int button = NavigationButton(cell);
  const uint32_t last = LastPage();
  // After a thumbnail has opened a record, m_gridMode is already false here and the cell is
  // neither a button nor the full-size area, so the rest does nothing with it.
  if (m_gridMode) {
    uint32_t page = m_page;
    if (button == CPageButtons::kStart)
      page = 0;
    else if (button == CPageButtons::kPrevious && m_page > 0)
      page = m_page - 1;
    else if (button == CPageButtons::kNext && m_page < last)
      page = m_page + 1;
    else if (button == CPageButtons::kEnd)
      page = last;
    else
      return;
    m_page = page;
    m_refresh = true;
    return;
  }
  // In full size the buttons step through the records one by one instead of through pages.
  const uint32_t count = static_cast<uint32_t>(m_records.size());
  if (button >= 0) {
    if (button == CPageButtons::kStart)
      m_selected = 0;
    else if (button == CPageButtons::kPrevious && m_selected > 0)
      --m_selected;
    else if (button == CPageButtons::kNext && m_selected + 1 < count)
      ++m_selected;
    else if (button == CPageButtons::kEnd && count > 0)
      m_selected = count - 1;
    else
      return;
    // The page follows the selected record, so the way back to the grid opens the page that holds
    // it: record 13 is on page 1.
    m_page = m_selected / kSlotsPerPage;
    m_refresh = true;
  } else if ((cell == m_fullScreen || cell == m_rootCell) && !m_fixedMode) {
    m_gridMode = true;
    m_refresh = true;
  }
}

uint32_t CMediaViewerInterface::LastPage() const {
  // Nine records fill page 0 alone, the tenth opens page 1. The empty list is handled apart since
  // size() - 1 would wrap.
  return m_records.empty() ? 0 : static_cast<uint32_t>((m_records.size() - 1) / kSlotsPerPage);
}

// ---- the page ----

void CMediaViewerInterface::ShowPage() {
  // Whatever was playing is stopped and all cells are emptied before anything new is shown, so
  // every rebuild starts from the same state.
  StopSound();
  StopVideo();
  for (CLayoutCell* cell : m_mediaCells) {
    cell->SetActive(false);
    cell->SetVisible(false);
    cell->DeleteItem();
  }
  m_fullScreen->DeleteItem();
  // Full size needs an existing record; with an empty list the thumbnail branch runs, even if the
  // grid mode is off.
  if (!m_gridMode && m_selected < m_records.size()) {
    m_fullScreen->SetActive(true);
    m_fullScreen->SetVisible(!m_fixedMode);
    ShowFullSize(m_records[m_selected]);
    return;
  }
  m_fullScreen->SetActive(false);
  m_fullScreen->SetVisible(false);
  for (uint32_t j = 0; j < kSlotsPerPage; ++j) {
    const size_t index = j + kSlotsPerPage * static_cast<size_t>(m_page);
    // The slots after the last record stay hidden and inactive, as the loop above left them.
    if (index >= m_records.size()) break;
    ShowPicture(m_mediaCells[j], "Item" + std::to_string(index), m_records[index].thumbnail);
    m_mediaCells[j]->SetActive(true);
    m_mediaCells[j]->SetVisible(true);
  }
}

void CMediaViewerInterface::ShowFullSize(const MediaRecord& record) {
  switch (record.kind) {
    case kMediaVideo:
      PlayVideo(record.media);
      break;
    case kMediaSound:
      ShowPicture(m_fullScreen, "FullScreen", record.thumbnail);
      PlaySound(record.media);
      break;
    case kMediaBd:
      if (CGameCore* game = CGameCore::Get()) game->OpenComics(record.media);
      // Tells UpdateScreen to go back to the grid when the strip has closed. A rebuild still in
      // full size would open the same strip again.
      m_backFromComics = true;
      break;
    default:
      ShowPicture(m_fullScreen, "FullScreen", record.media);
      break;
  }
}

void CMediaViewerInterface::UpdateButtons() {
  const uint32_t count = static_cast<uint32_t>(m_records.size());
  bool atStart, atEnd;
  if (m_gridMode) {
    atStart = m_page == 0;
    atEnd = m_page == LastPage();
  } else {
    atStart = m_selected == 0;
    atEnd = m_selected + 1 == count;
  }
  // Start and Previous share one condition, Next and End the other; a single page or a single
  // record therefore hides all four.
  const bool shown[CPageButtons::kButtonCount] = {!atStart, !atStart, !atEnd, !atEnd};
  for (int b = 0; b < CPageButtons::kButtonCount; ++b)
    if (m_navigation[b]) m_navigation[b]->SetVisible(shown[b]);
}

void CMediaViewerInterface::Rebuild() {
  ShowPage();
  UpdateButtons();
}

// ---- sound and video ----

void CMediaViewerInterface::PlaySound(const std::string& file) {
  if (!m_soundManager) return;
  // All sounds use one name, so the old one is destroyed first and at most one plays at a time.
  m_soundManager->DestroySound(kSound);
  if (m_soundManager->CreateStream(kSound, file.c_str(), kSoundAmbient, false))
    m_soundManager->PlaySound(kSound, -1, 0);
}

void CMediaViewerInterface::StopSound() {
  if (m_soundManager && m_soundManager->HasSound(kSound)) m_soundManager->DestroySound(kSound);
}

void CMediaViewerInterface::PlayVideo(const std::string& file) {
  CCore* core = CCore::GetInstance();
  // The video object is reused for each film, so the last one is released before the next is
  // created.
  m_video.Release();
  if (!m_video.Create("FullScreen", &core->GetWindow(), file.c_str(), -1.0f, -1.0f,
                      static_cast<float>(kVideoWidth), static_cast<float>(kVideoHeight), true,
                      true)) {
    LogMessage("Erreur( CMediaViewerInterface \\ ShowPage ) : video %s impossible !\n",
               file.c_str());
    // m_videoPlaying is still false here, so the input stays on and the screen goes on drawing its
    // cells.
    return;
  }
  if (m_hud && m_hud->IsSubtitlesOn()) {
    // "txt\" and the movie's base name with the extension "srt".
    std::string stem = file.substr(file.find_last_of("\\/") + 1);
    stem = stem.substr(0, stem.find_last_of('.'));
    m_video.LoadSubtitles(("txt\\" + stem + ".srt").c_str(), kSubtitleFont);
  }
  m_video.Play();
  m_videoPlaying = true;
  // Input is off while the film runs; StopVideo turns it on again, and must be passed through on
  // every way out.
  core->GetInputState().SetActive(false);
}

void CMediaViewerInterface::StopVideo() {
  // The flag makes repeated calls harmless: input is switched back on only if PlayVideo had
  // switched it off.
  if (!m_videoPlaying) return;
  m_videoPlaying = false;
  m_video.Release();
  if (CCore* core = CCore::PeekInstance()) core->GetInputState().SetActive(true);
}

// ---- the frame ----

bool CMediaViewerInterface::Update(int ms) {
  // Handled before the base's update. When the film is no longer playing, skipped or finished, the
  // grid is asked for through m_refresh like any other change.
  if (m_videoPlaying) {
    CCore* core = CCore::GetInstance();
    if (core->IsSkipPressed("", true)) m_video.Stop();
    if (m_video.GetState() == IVideoItem::kPlaying) {
      m_video.Update(ms);
    } else {
      StopVideo();
      m_gridMode = true;
      m_refresh = true;
    }
  }
  return CScreenInterface::Update(ms);
}

void CMediaViewerInterface::UpdateScreen(int /*ms*/) {
  CCore* core = CCore::GetInstance();
  core->SetCursor(m_cursor);
  // A comic strip opened by this update's rebuild has not come up yet: the return to the grid
  // waits for a later update, once this screen is current again.
  const bool comicsOpen = m_backFromComics;
  if (m_refresh && m_built) {
    // Cleared before the rebuild, so a refresh requested while it runs is kept for the next
    // update.
    m_refresh = false;
    Rebuild();
  }
  // Both values are needed: comicsOpen says that the strip was opened in an earlier update, the
  // member that it is still being waited for. Switching to the grid before Rebuild keeps the strip
  // from reopening.
  if (comicsOpen && m_backFromComics && core->GetCurInterface() == this) {
    m_refresh = false;
    m_gridMode = true;
    m_backFromComics = false;
    Rebuild();
  }
}

void CMediaViewerInterface::Draw() {
  if (m_listedBackground) m_listedBackground->Draw();
  // During a film the cells and everything else the base draws are left out; only the listed
  // background lies beneath the picture.
  if (!m_videoPlaying) {
    CScreenInterface::Draw();
  } else if (m_video.GetState() == IVideoItem::kPlaying) {
    m_video.Draw();
  }
}

void CMediaViewerInterface::ReleaseResources() {
  CScreenInterface::ReleaseResources();
  if (m_listedBackground) m_listedBackground->ReleaseSurfaces();
  if (m_videoPlaying) m_video.ReleaseSurfaces();
}

void CMediaViewerInterface::Refresh() {
  CScreenInterface::Refresh();
  if (m_listedBackground) m_listedBackground->Refresh();
  if (m_videoPlaying) m_video.Refresh();
}

void CMediaViewerInterface::Release() {
  // The flag lets this part run once, though both an explicit release and the destructor come
  // here. It is cleared first, so events arriving meanwhile are ignored by OnScreenEvent.
  if (m_built) {
    m_built = false;
    // Before the video's own release, because this is what gives the input back if a film is cut
    // short.
    StopVideo();
    m_video.Release();
    RemoveBackground();
    // Only music that BuildScreen itself paused is resumed.
    if (m_musicPaused) {
      if (CGameCore* game = CGameCore::Get(); game && game->GetMusicManager())
        game->GetMusicManager()->ResumeMusic();
      m_musicPaused = false;
    }
    // The cells and the frames' sprites go with the root cell.
    for (uint32_t i = 0; i < kSlotsPerPage; ++i) m_mediaCells[i] = m_frameCells[i] = nullptr;
    // The pointers are cleared before the base releases the root cell, so none is left pointing at
    // a destroyed cell.
    for (CLayoutCell*& cell : m_navigation) cell = nullptr;
    m_fullScreen = nullptr;
    m_records.clear();
  }
  CScreenInterface::Release();
}

}  // namespace Vorngen
