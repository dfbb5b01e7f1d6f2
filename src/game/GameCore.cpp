// The game object's creation, its hooks of the core, the screen and transition factories and the
// disc prompt.
#include "game/GameCore.h"

#include <cstdio>
#include <cstdlib>

#include "core/files/StringManager.h"
#include "core/screen/Fader.h"
#include "core/screen/ScreenCrossFade.h"
#include "core/screen/Transition.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectInput.h"
#include "display/InputState.h"
#include "game/GameSaveManager.h"
#include "game/MainInterface.h"
#include "game/inventory/Inventory.h"
#include "game/screens/ComicsScreen.h"
#include "game/screens/MsgBoxScreen.h"
#include "host/CodePage.h"
#include "image/Draw.h"
#include "image/Image.h"
#include "image/IntPoint.h"
#include "platform/DebugLog.h"
#include "script/ScriptManager.h"
#include "sound/MusicManager.h"
#include "sound/Sound.h"
#include "text/GameFonts.h"
#include "ui/CursorSprite.h"
#include "ui/Interface.h"
#include "ui/items/InputItems.h"
#include "world/Level.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {
// Builds the game on top of the core engine and steers it from then on. CreateGame registers the
// object as the core instance and passes a creation record to Start, which brings up the engine
// before the profile, start screen and music that depend on it. Afterwards the core calls the
// overridden hooks: names become modules and commands through row tables, and the frame hooks
// handle Escape, the right-button hold, the colour filter and the music. m_gameTransition owns the
// transition made here while the core's m_transition may point at it, so that pointer is cleared
// before the object goes.
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;
constexpr const char* kFirstProfile = "Profile1";
constexpr const char* kStartScreen = "Menus";
constexpr int kPromptTextId = 4986;
constexpr int kPromptCaptionId = 1300;
constexpr int kDiscLabelTextId = 4987;
constexpr int kFirstProbedDrive = 2;  // c:
constexpr int kLastProbedDrive = 25;  // z:
constexpr int kSpaceKey = 57;
constexpr int kEscapeKey = 1;
constexpr int kOverlayKey = 31;  // S
// The size of the pictures that slot saves hold.
constexpr int kThumbnailWidth = 280;
constexpr int kThumbnailHeight = 208;

// The music the data root plays from the start, looping.
constexpr const char* kStartMusic = "Music\\Theme.ogg";

// The text with its first integer conversion ("%d", "%i" or "%u", flags and width allowed)
// replaced by the number and "%%" by "%"; any other '%' stays as it is.
std::string SubstituteNumber(const char* format, int number) {
  std::string out;
  bool done = false;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      ++p;
      continue;
    }
    // Skips flags and width, so "%03d" reaches its 'd'. A precision such as "%.2d" stops at the
    // dot and is copied unchanged, and a '%' that ends the text stops at the terminator.
    const char* q = p + 1;
    while (*q == '-' || *q == '0' || *q == '+' || *q == ' ' || (*q >= '1' && *q <= '9')) ++q;
    // Once a number has gone in, later conversions are copied as they stand: "%d/%d" with 2 gives
    // "2/%d".
    if (!done && (*q == 'd' || *q == 'i' || *q == 'u')) {
      const std::string spec(p, q + 1);
      char text[32];
      // The conversion letter is replaced by 'd' to match the int argument, so "%3u" is formatted
      // as "%3d". Output longer than 31 characters is cut to fit the buffer.
      std::snprintf(text, sizeof text, (spec.substr(0, spec.size() - 1) + "d").c_str(), number);
      out += text;
      done = true;
      p = q;
      continue;
    }
    out += *p;
  }
  return out;
}
}  // namespace

const GameScreenRow* FindScreenRow(std::span<const GameScreenRow> rows, const char* name) {
  if (!name) return nullptr;
  for (const GameScreenRow& row : rows)
    if (host::EqualsNoCase(row.name, name)) return &row;
  return nullptr;
}

// An exact-case row compares the characters themselves. A row that differs only in case is passed
// over, and the search goes on to later rows.
const GameCommandRow* FindCommandRow(std::span<const GameCommandRow> rows, const char* name) {
  if (!name) return nullptr;
  for (const GameCommandRow& row : rows)
    if (row.exactCase ? std::string_view(row.name) == name : host::EqualsNoCase(row.name, name))
      return &row;
  return nullptr;
}

CGameCore::CGameCore(const std::string& exeFolder) : CCore(exeFolder) {}

CGameCore::~CGameCore() { CGameCore::Destroy(); }

// The cast gives null both when there is no core instance and when the instance is of another
// type.
CGameCore* CGameCore::Get() { return dynamic_cast<CGameCore*>(CCore::PeekInstance()); }

bool CGameCore::Destroy() {
  CKeyQueue::DestroyInstance();
  // The core's pointer is dropped before the object it may refer to is deleted on the next line.
  // When Destroy runs again from the destructor, both pointers are null and this does nothing.
  if (m_transition == m_gameTransition.get()) m_transition = nullptr;
  m_gameTransition.reset();
  m_filter.Release();
  m_music.reset();  // over the core's own sound manager, which goes with the core
  return CCore::Destroy();
}

bool CGameCore::Start(const CoreCreateParams& params) {
  if (!Create(params)) return false;
  // The sections need the save manager, so they are attached after Create and before a profile or
  // screen is set up.
  AttachSaveSections();
  RepairProfiles();
  // The result is ignored because false is also the answer when the folder already exists, as it
  // does from the second start on.
  CreateProfile(kFirstProfile);
  // The fill is made even though the filter starts disabled; OnFrame draws it only once
  // m_filterEnabled is set.
  m_filter.Create(m_filterColor);
  BuildMenu();  // the game's menu, from its script; a root without one starts without
  m_currentCursor = kStartupCursor;
  SetCursorLoops();
  SetWindowTitle(GetMediaPromptCaption());
  std::string loadAndSet;
  GetOption("sLoadAndSet", loadAndSet);
  OnCommand("SetProfile", kFirstProfile);
  // A non-empty "sLoadAndSet" option suppresses the start screen. The profile has already been
  // made current by the command above, so the screen opens with its options applied.
  if (loadAndSet.empty()) CreateModule(kStartScreen);
  if (m_mainInterface) m_mainInterface->SetScreenSize(m_gameWidth, m_gameHeight);
  SetGameDragCursor(true);
  // Without a sound manager m_music stays null, which is why OnFrame tests it before updating.
  if (m_soundManager) {
    m_music = std::make_unique<CMusicManager>(m_soundManager);
    m_music->SetLoopDelay(0);
    m_music->Playmusic(kStartMusic, 100);
  }
  CSound::SetSilenceDetection(4, 8000, 800);
  return true;
}

void CGameCore::AttachSaveSections() {
  auto* saves = dynamic_cast<CGameSaveManager*>(m_saveManager);
  if (saves == nullptr) return;
  // The save manager keeps plain pointers to the sections, so the members here own them and must
  // outlive its use of them.
  m_journalSection = MakeJournalSection(m_journal);
  saves->SetSection(CGameSaveManager::kJournalSection, m_journalSection.get());
  m_inventorySection = std::make_unique<CFunctionSection>(
      [](CSaveOutput& file) { return SaveInventory(file); },
      [](CSaveInput& file) { return ReadInventorySection(file); });
  saves->SetSection(CGameSaveManager::kInventorySection, m_inventorySection.get());
  m_interfaceSection = std::make_unique<CFunctionSection>(
      [](CSaveOutput& file) {
        // The HUD is looked up when the save is written, not when the section is attached. Without
        // a HUD the writer returns false, which makes the whole save fail.
        CMainInterface* hud = CMainInterface::Get();
        return hud != nullptr && hud->SaveInterfaceStates(file);
      },
      [](CSaveInput& file) -> std::unique_ptr<CStagedRecord> {
        // Without a HUD the reader returns null, which the save manager treats as a damaged
        // section, so the load is refused.
        CMainInterface* hud = CMainInterface::Get();
        return hud != nullptr ? hud->ReadInterfaceStates(file) : nullptr;
      });
  saves->SetSection(CGameSaveManager::kInterfaceSection, m_interfaceSection.get());
}

// Marks cursor sprites as looping; items of another type are skipped. The bound leaves out the
// last cursor: with a count of 3, only indices 0 and 1 are touched.
void CGameCore::SetCursorLoops() {
  for (int i = 0; i + 1 < m_cursorCount; ++i)
    if (auto* sprite = dynamic_cast<CCursorSprite*>(m_cursors[i].item)) sprite->m_loop = true;
}

// ---- factories ----

CScriptedObject* CGameCore::CreateModule(const char* name) {
  const GameScreenRow* row = FindScreenRow(GameScreenRows(), name);
  if (!row) {
    LogMessage("Info( CGameCore \\ CreateModule ) : pas d'écran %s.\n", name ? name : "");
    return nullptr;
  }
  CScriptedObject* module = row->make(name);
  if (module) RunModule(module);
  return module;
}

// Kinds 1 and 25 give a cross-fade of 350 and kind 10 one of 2000. From 32000 up it is a fader of
// 700, except 33000, which takes 2000. Other kinds return null and leave the previous transition
// in place.
CTransition* CGameCore::CreateTransition(int kind) {
  std::unique_ptr<CTransition> made;
  int32_t duration = 0;
  if (kind == 1 || kind == 25) {
    made = std::make_unique<CScreenCrossFade>();
    duration = 350;
  } else if (kind == 10) {
    made = std::make_unique<CScreenCrossFade>();
    duration = 2000;
  } else if (kind >= 32000) {
    made = std::make_unique<CFader>();
    duration = kind == 33000 ? 2000 : 700;
  } else {
    return nullptr;
  }
  // The move below deletes the previous transition, so the core must stop pointing at it first.
  // The pointer returned is borrowed; m_gameTransition keeps ownership.
  if (m_transition == m_gameTransition.get()) m_transition = nullptr;
  m_gameTransition = std::move(made);
  m_gameTransition->SetParams(&duration, 1);
  return m_gameTransition.get();
}

const char* CGameCore::OnCommand(const char* name, const char* args) {
  const GameCommandRow* row = FindCommandRow(GameCommandRows(), name);
  if (!row) return nullptr;
  if (!row->run) {
    LogMessage("Info( CGameCore \\ OnCommand ) : %s sans effet ici.\n", row->name);
    return nullptr;
  }
  // A null argument string becomes an empty one, so the row functions can read args without a null
  // test.
  return row->run(*this, args ? args : "");
}

void CGameCore::OpenMsgBox(int textId, int button1, int button2, int button3) {
  // The texts reach the module before its Create runs at the next frame step.
  if (auto* box = dynamic_cast<CMsgBoxModule*>(CreateModule("MsgBox")))
    box->SetTexts(textId, button1, button2, button3);
}

void CGameCore::OpenComics(const std::string& script) {
  // The script name reaches the module before its Create runs it at the next frame step.
  auto* comics = dynamic_cast<CComicsModule*>(CreateModule("Comics"));
  if (!comics) return;
  comics->SetScriptName(script);
  LogMessage("Info( CGameCore \\ OpenComics ) : %s.\n", script.c_str());
}

void CGameCore::SetColorFilter(uint32_t argb) {
  // The colour is kept as well as applied, because OnRestoreDevice builds the fill again from
  // m_filterColor.
  m_filterColor = CColor(argb);
  m_filter.SetColor(m_filterColor);
}

// ---- frame hooks ----

void CGameCore::OnFrame(bool complete) {
  // The core draws first so that the filter covers its picture. An incomplete frame gets no
  // filter, but the music is still updated.
  CCore::OnFrame(complete);
  if (complete && m_filterEnabled) m_filter.Draw();
  if (m_music) m_music->Update();
}

void CGameCore::OnFrameBegin() {
  CCore::OnFrameBegin();
  // During a transition neither Escape nor the right button is looked at, and m_escapeHeld keeps
  // its old value. An Escape pressed in that time and still held afterwards therefore counts as a
  // new press.
  if (IsTransitionRunning()) return;
  OpenMenuOnEscape();
  // The core latched the buttons at the frame start; the right one's previous state is the
  // state this hold time follows.
  const uint32_t now = static_cast<uint32_t>(GetEngineTime() * 1000.0);
  if (ButtonDownBefore(1)) {
    // -1 means not held. A press first seen at 5000 ms gives 0, a frame at 5230 ms gives 230, and
    // release puts it back to -1.
    if (m_rightHoldMs == -1) {
      m_rightHoldMs = 0;
      m_rightPressTime = now;
    } else {
      m_rightHoldMs = static_cast<int>(now - m_rightPressTime);
    }
  } else {
    m_rightHoldMs = -1;
  }
}

void CGameCore::OpenMenuOnEscape() {
  const bool pressed = IsKeyHeld(kEscapeKey);
  const bool opened = pressed && !m_escapeHeld;
  // Updated before the checks below can return, so a press made while a screen is up is used up.
  // Escape still held when that screen closes does not open the menu.
  m_escapeHeld = pressed;
  // Only over the game itself: the HUD current and no screen up.
  if (!opened || m_activeModule || !m_mainInterface || m_curInterface != m_mainInterface) return;
  // A save made from the menu keeps the game as it is now, before the menu covers it: the HUD
  // takes the picture and tells its script, which keeps where the player stands.
  if (CMainInterface* hud = CMainInterface::Get())
    hud->RaiseSaveEvent();
  else if (m_saveManager)
    m_saveManager->CaptureThumbnail();
  CreateModule(kStartScreen);
}

// Answers true for one call per press. On a new press it returns true and latches; while the
// button or Space stays down it returns false; the first call after release clears the latch but
// still returns false; the next press can skip again.
bool CGameCore::IsSkipPressed(const char* /*name*/, bool /*once*/) {
  const bool pressed = ButtonDown(0) || IsKeyHeld(kSpaceKey);
  if (m_skipLatched) {
    if (!pressed) m_skipLatched = false;
    ClearButtonDown(0);
    return false;
  }
  // A left button already down in the previous state does not count as a press, so the click that
  // started a video cannot also end it.
  if (pressed && !ButtonDownBefore(0)) {
    m_skipLatched = true;
    return true;
  }
  m_skipLatched = false;
  return false;
}

void CGameCore::OnReleaseDevice() {
  // The filter and the transition give up their resources before the core handles the device loss;
  // OnRestoreDevice brings them back before the core's own restore.
  m_filter.Release();
  if (m_gameTransition) m_gameTransition->ReleaseResources();
  CCore::OnReleaseDevice();
}

void CGameCore::OnRestoreDevice() {
  m_filter.Create(m_filterColor);
  if (m_gameTransition) m_gameTransition->Refresh();
  CCore::OnRestoreDevice();
  // Comes after the core's restore so that the loop flag lands on the sprites m_cursors holds by
  // then.
  SetCursorLoops();
}

void CGameCore::OnReInitGame() {
  if (CLevel* level = HasCurLevel() ? GetCurLevel() : nullptr) level->UnActiveCurDecor();
  SetCursorLoops();
  m_journal.ClearJournal();
  m_ideograms.ResetIdeogramBook();
  m_history.ClearCombiHistory();
}

int CGameCore::DrawFps(const double stats[3]) {
  CCore::DrawFps(stats);
  if (IsKeyHeld(kOverlayKey)) DrawSceneOverlay();
  // The shooter advances from this hook, so it must be reached whether or not the overlay is
  // drawn; an early return above would stall it.
  m_shooter.Update();
  return 0;
}

void CGameCore::DrawSceneOverlay() {
  CImage& target = BackBufferSurface;
  CImageLockScope lock;
  lock.Add(target, CImage::kLockWrite);
  CScene* scene = PeekCurScene();
  // The pixels can only be tested after the lock has been asked for. The lock scope releases the
  // surface on this return as well as at the end.
  if (!target.pixels || !scene || !m_devMode) return;
  const int x = m_gameWidth - 130;
  // Each line is drawn twice, opaque black and then white shifted 2 pixels up and left, so it
  // stays readable on light and dark scenes. With a width of 1024 the black copy starts at x =
  // 894.
  auto line = [&](int y, const char* text) {
    DrawBitmapText(target, CIntPoint(x, y), text, CColor(0xFF000000));
    DrawBitmapText(target, CIntPoint(x - 2, y - 2), text, CColor(0xFFFFFFFF));
  };
  line(10, scene->GetName().c_str());
  char text[32];
  ScriptValue qi;
  if (m_scriptManager && m_scriptManager->GetValueWithName("nQI", &qi) && qi.kind != 0) {
    // A kind 2 value holds text and is parsed, with unreadable text giving 0; other kinds use the
    // number. The cast then drops the fraction, so 57.9 shows as 57.
    const double value = qi.kind == 2 ? std::atof(qi.text.c_str()) : qi.number;
    std::snprintf(text, sizeof text, "QI: %d", static_cast<int>(value));
    line(25, text);
  }
  std::snprintf(text, sizeof text, "%4d %4d", static_cast<int>(InputState.mouseX),
                static_cast<int>(InputState.mouseY));
  line(40, text);
  constexpr double kMegabyte = 1048576.0;
  // The count is divided by 1048576, so 2621440 shows as 2.50.
  std::snprintf(text, sizeof text, "Scene: %.2f", scene->GetItemMemory() / kMegabyte);
  line(55, text);
  std::snprintf(text, sizeof text, "Sprites: %.2f", scene->GetSpriteMemory() / kMegabyte);
  line(70, text);
}

// ---- disc prompt ----

std::string CGameCore::GetMediaPromptText(int /*disc*/) {
  return m_stringManager ? m_stringManager->GetString(kPromptTextId) : "";
}

std::string CGameCore::GetMediaPromptCaption() {
  return m_stringManager ? m_stringManager->GetString(kPromptCaptionId) : "";
}

// With this answer FindMediaDrive returns 0 for each disc; a derived class can override it to
// supply labels.
bool CGameCore::ReadDriveLabel(int /*driveIndex*/, std::string& /*label*/) { return false; }

int CGameCore::FindMediaDrive(int disc) {
  const char* format = m_stringManager ? m_stringManager->GetString(kDiscLabelTextId) : "";
  // Only the low byte of the disc number is used, so 258 looks for disc 2. With a label text of
  // "DISC %d" the expected label would be "DISC 2".
  const std::string expected = SubstituteNumber(format, disc & 0xFF);
  for (int drive = kFirstProbedDrive; drive <= kLastProbedDrive; ++drive) {
    std::string label;
    if (ReadDriveLabel(drive, label) && host::EqualsNoCase(label, expected)) return drive;
  }
  // 0 cannot be confused with a drive, since probing starts at index 2.
  return 0;
}

// ---- creation ----

bool CreateGame(const std::string& exeFolder, const std::string& dataRoot) {
  auto* game = new CGameCore(exeFolder);
  // Registered before Start, because code that runs during the start finds the game through
  // CGameCore::Get.
  CCore::SetInstance(game);
  CoreCreateParams params;
  // The record only points at the caller's string, which stays alive until Start returns.
  params.dataRoot = dataRoot.c_str();
  params.mainInterface = new CMainInterface(kDesignWidth, kDesignHeight);
  params.mainInterface->SetSubtitles(true);  // until the profile's option is applied
  params.saveManager = new CGameSaveManager();
  params.stringFile = "Txt\\QZ8.bin";
  params.fontCount = kGameFontCount;
  params.fonts = kGameFonts;
  params.thumbnailWidth = kThumbnailWidth;
  params.thumbnailHeight = kThumbnailHeight;
  // On failure the object is not deleted and remains the core instance, so the caller can still
  // ask it for the reason.
  return game->Start(params);
}

}  // namespace Vorngen
