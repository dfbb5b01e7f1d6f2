// The credits' frame: the pages the scripts add, their timing and transitions, the keys and the
// button that end the screen, the credits music and the score file.
#include "game/screens/CreditsScreen.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "core/files/StringManager.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/GameCore.h"
#include "host/FileReplace.h"
#include "platform/DebugLog.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "sound/MusicManager.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/items/TxtItem.h"

namespace Vorngen {

namespace {

// Shows a list of pages one after another, each a full background picture with a text, and closes
// when the list is done or the player asks. Scripts fill the list through OnScreenCommand, which
// AddCredit parses into m_credits. UpdateScreen drives the rest: it counts the page's time down,
// calls ShowNext, and turns a key or button into a request to close. m_next is the index of the
// page to show next, and m_waiting stops the countdown while a transition runs.
constexpr int kTransition = 25;
// The answer to "SaveScore" when the score file could not be written.
constexpr const char* kNotWritten = "0";
constexpr int kEscapeKey = 1, kSpaceKey = 57;
constexpr int kFont = 5;
constexpr uint32_t kTextColor = 0xFFFFFFFFu, kShadowColor = 0xFF404040u;
constexpr const char* kMusic = "WAV\\M_Credits.WAV";
constexpr int kMusicFadeInMs = 3000, kMusicFadeOutMs = 2000;
constexpr const char* kScoreProfile = "Profile1";
constexpr const char* kScoreFile = "score.dat";
constexpr char kScoreMark[] = "Orvane Feltor";

const ScreenInterfaceSpec kCreditsInterfaceSpec = [] {
  ScreenInterfaceSpec spec;
  spec.scriptBeforeCells = true;
  return spec;
}();

// Reports the present state, not a new press; UpdateScreen works out the release from it.
bool QuitHeld() {
  return IsKeyHeld(kEscapeKey) || IsKeyHeld(kSpaceKey) || CCore::GetInstance()->ButtonDown(0);
}

}  // namespace

const ScreenModuleSpec CCreditsModule::kSpec{"Credits", "scp\\Interface\\Credits.scp",
                                             "scp\\Interface\\CreditsInterface.scp"};

void CCreditsModule::PrepareInterface(CScreenInterface& screen) {
  auto& credits = static_cast<CCreditsInterface&>(screen);
  credits.SetModule(this);
  credits.SetPreviousInterface(m_previous);
}

CCreditsInterface::CCreditsInterface(int width, int height)
    : CScreenInterface(width, height, kCreditsInterfaceSpec) {}

CCreditsInterface::~CCreditsInterface() { CCreditsInterface::Release(); }

bool CCreditsInterface::BuildScreen() {
  CCore* core = CCore::GetInstance();
  core->GetInputState().SetActive(false);
  m_started = m_quitPending = false;
  m_waiting = true;
  // The first page shown runs on this time; later pages bring their own durationMs in
  // UpdateScreen.
  m_remaining = kDefaultDurationMs;
  // Pages added before this point are dropped.
  m_credits.clear();
  float displayScore = 0.0f;
  // The score page needs the script variable to exist and to be exactly 1; otherwise showing
  // starts at index 1.
  const bool known = CScriptFunction::GetGlobalFloat("bDisplayScore", displayScore);
  // Without the score the first page, the score page, is skipped.
  m_next = known && displayScore == 1.0f ? 0 : 1;
  if (CGameCore* game = CGameCore::Get(); game && game->GetMusicManager()) {
    CMusicManager& music = *game->GetMusicManager();
    music.SetFadeInTime(kMusicFadeInMs);
    music.SetFadeOutTime(kMusicFadeOutMs);
    music.SetLoopDelay(0);
    music.Playmusic(kMusic, 100);
  }
  m_built = true;
  return true;
}

// Reads four fields separated by white space, as in "a.jpg 120 1 5000": picture, text id, layout,
// duration. The picture name can hold no space, and anything after the fourth field is ignored. A
// page that fails a test is logged and not added.
bool CCreditsInterface::AddCredit(const char* arguments) {
  std::istringstream in(arguments ? arguments : "");
  CreditPage page;
  if (!(in >> page.picture >> page.textId >> page.layout >> page.durationMs)) {
    LogMessage("Erreur( CCreditsInterface \\ AddCredit ) : page mal decrite : %s\n",
               arguments ? arguments : "");
    return false;
  }
  if (page.picture.size() > kMaxPictureName) {
    LogMessage("Erreur( CCreditsInterface \\ AddCredit ) : nom d'image trop long : %s\n",
               page.picture.c_str());
    return false;
  }
  if (page.durationMs == -1) page.durationMs = kDefaultDurationMs;
  m_credits.push_back(std::move(page));
  return true;
}

// A null answer means either success or an unknown command; just a failed "SaveScore" gives "0".
// "QuitCredits" closes at once, without waiting for a key to be released.
const char* CCreditsInterface::OnScreenCommand(const char* command, const char* arguments) {
  if (!command) return nullptr;
  if (strcasecmp(command, "AddCredit") == 0)
    AddCredit(arguments);
  else if (strcasecmp(command, "QuitCredits") == 0)
    CCore::GetInstance()->CloseModule();
  else if (strcasecmp(command, "SaveScore") == 0 && !SaveScore())
    return kNotWritten;
  return nullptr;
}

bool CCreditsInterface::SaveScore() {
  CGameCore* game = CGameCore::Get();
  if (!game) return false;
  // Always the first profile's folder, whichever profile plays.
  const std::string path =
      (std::filesystem::path(game->ProfileFolder(kScoreProfile)) / kScoreFile).string();
  std::string bytes;
  // Writes each character followed by a zero byte and stops before the terminator, so the 13
  // characters make 26 bytes. The content is fixed and does not depend on the game.
  for (size_t i = 0; i + 1 < sizeof kScoreMark; ++i) {
    bytes += kScoreMark[i];
    bytes += '\0';
  }
  std::string reason;
  if (host::ReplaceFile(path, bytes, &reason)) return true;
  LogMessage("Erreur( CCreditsInterface \\ SaveScore ) : écriture impossible de %s (%s)\n",
             path.c_str(), reason.c_str());
  return false;
}

// Puts value in place of the first integer conversion and copies the rest: "%03d %%" with 42 gives
// "042 %". The text is not used as a printf format itself, since a second conversion in it would
// ask for an argument that is not passed. A null text gives an empty string.
std::string CCreditsInterface::FormatOneInteger(const char* text, int32_t value) {
  std::string out;
  bool done = false;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      ++p;
      continue;
    }
    // Flags and width, then the conversion.
    const char* q = p + 1;
    while (*q && std::strchr("-+ 0#", *q)) ++q;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
    // After the first number, or for another conversion, the percent sign is copied and the
    // following rounds copy the rest, so a second "%d" stays as written.
    if (!done && (*q == 'd' || *q == 'i' || *q == 'u') && q - p < 16) {
      // Keeps the flags and width and prints with 'd' for i and u too. snprintf cuts a very wide
      // number at 63 characters.
      std::string spec(p, q);
      spec += 'd';
      char number[64];
      std::snprintf(number, sizeof number, spec.c_str(), value);
      out += number;
      done = true;
      // Leaves p on the conversion letter, which the loop's own step then passes.
      p = q;
      continue;
    }
    out += '%';
  }
  return out;
}

void CCreditsInterface::ShowPage(const CreditPage& page) {
  CCore* core = CCore::GetInstance();
  // Deletes the previous background, so the pointer to it is nulled at once.
  m_rootCell->DeleteItem();
  m_rootBackground = nullptr;
  auto* background = new CJpegItem();
  background->Create("FondUsers", page.picture.c_str(), &core->GetWindow(), 0, 0);
  background->SetVisible(true);
  m_rootCell->SetItem(background);
  m_rootCell->m_placement = 16;
  m_rootCell->m_autoPlace = true;
  m_rootBackground = background;
  if (m_textCell) {
    // Taken out of the root cell before the delete, or the root cell would keep a pointer to a
    // deleted cell.
    m_rootCell->RemoveCell(m_textCell);
    delete m_textCell;  // and its text
    m_textCell = nullptr;
    m_text = nullptr;
  }
  // The score page is known by its text id, not by its place in the list.
  const bool score = page.textId == kScoreTextId;
  const char* string = core->GetStringManager().GetString(page.textId);
  std::string text;
  // The left half, from 0.03 to 0.47 of the width. Layout 1 moves it to 0.53 to 0.97, the same
  // margin on the right; the score text is centred from 0.1 to 0.9.
  float x = 0.03f, y = 0.039f, width = 0.44f, height = 0.922f;
  if (score) {
    CMainInterface* hud = CMainInterface::Get();
    text = FormatOneInteger(string, hud ? hud->GetQI() : 0);
    x = 0.1f, width = 0.8f, height = 0.3f;
  } else {
    text = string ? string : "";
    if (page.layout == 1) x = 0.53f;
  }
  auto* item = new CTxtItem();
  const float itemX = score ? 0.0f : x, itemY = score ? 0.0f : y;
  item->Create("TxtCredits", text.c_str(), kFont, &kTextColor, itemX, itemY, 2, 2, width, height);
  item->SetShadow(true, kShadowColor);
  m_textCell = new CLayoutCell("wTxtCredits", x, y, width, height, 0, -1, true, false);
  m_textCell->SetItem(item);
  m_textCell->m_placement = 16;
  m_textCell->m_autoPlace = true;
  m_rootCell->AddCell(m_textCell);
  m_text = item;
}

// The caller must have checked that m_next is below the number of pages. m_waiting is set here so
// that the countdown stops at once, before OnFrame has seen the transition.
void CCreditsInterface::ShowNext() {
  ShowPage(m_credits[m_next++]);
  CCore::GetInstance()->StartTransition(kTransition);
  m_waiting = true;
}

void CCreditsInterface::UpdateScreen(int ms) {
  if (m_scriptManager) m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(ms));
  const bool held = QuitHeld();
  // Closes on release: a key sets m_quitPending while held, and the first update without one
  // closes the module.
  if (m_quitPending && !held) {
    CCore::GetInstance()->CloseModule();
  } else {
    // m_next > 1 keeps a key still held at opening from quitting before a page is shown, and keeps
    // the score page up, since m_next is 1 while it shows.
    if (held && m_next > 1) m_quitPending = true;
    const int32_t count = static_cast<int32_t>(m_credits.size());
    if (!m_started) {
      m_started = true;
      if (m_next < count) ShowNext();
    } else if (!m_waiting) {
      m_remaining -= ms - m_lastTime;
      if (m_remaining < 0) {
        if (m_next < count) {
          // Read before ShowNext moves m_next on, so it is the duration of the page about to
          // appear.
          m_remaining = m_credits[m_next].durationMs;
          ShowNext();
        } else {
          // After the last page the next update closes the module, unless a key is held; then the
          // pages go on from index 1 until it is released.
          m_quitPending = true;
          m_next = 1;
        }
      }
    }
  }
  // Updated on each call, also during transitions, so their time is not charged to the page
  // afterwards.
  m_lastTime = ms;
}

void CCreditsInterface::OnFrame(bool /*completed*/) {
  if (CCore* core = CCore::PeekInstance()) m_waiting = core->IsTransitionRunning();
}

void CCreditsInterface::Release() {
  if (m_built) {
    m_built = false;
    if (CCore* core = CCore::PeekInstance()) {
      core->StartTransition(kTransition);
      core->GetInputState().SetActive(true);
    }
    // These pointers own nothing; they are nulled so that none outlives the cells and items they
    // point to.
    m_rootBackground = nullptr;  // with the root cell
    m_text = nullptr;
    m_textCell = nullptr;
  }
  CScreenInterface::Release();
}

}  // namespace Vorngen
