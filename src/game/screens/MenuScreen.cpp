// The main menu screen's frame: its creation, the logos and the music, the opening animation,
// the volume slider, the mouse events and the release.
#include "game/screens/MenuScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/DirectDrawWindow.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/screens/MenuCell.h"
#include "host/Clock.h"
#include "image/BitmapFont.h"
#include "image/Draw.h"
#include "image/IntPoint.h"
#include "script/LiveObjects.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "sound/MusicManager.h"
#include "sound/SoundManagerEx.h"
#include "sound/SoundSystem.h"
#include "ui/LayoutCell.h"
#include "ui/items/ButtonItem.h"
#include "ui/items/InputItems.h"

namespace Vorngen {

namespace {

// BuildScreen sets up a hidden menu cell, the volume and the sounds, and Update then drives the
// screen. Each Update runs the script, steps the logos and the music, and goes through
// UpdateOpening until ShowMenu sets m_shown, or through UpdateShown from then on. The opening and
// the later animation of one button share the same countdown, clock and sound flag. A press on the
// volume thumb starts a drag, Update turns the mouse position into a volume, and a release ends
// the drag. Release takes the menu down and gives the sound and cursor settings back.
constexpr const char* kFirstLogo = "vid\\edt.pqz";
constexpr const char* kSecondLogo = "vid\\orvane.pqz";
constexpr int kLogoWidth = 640, kLogoHeight = 480;
constexpr const char* kMenuMusic = "WAV\\M_interface.WAV";
constexpr int kMusicFadeInMs = 3000, kMusicFadeOutMs = 2000;
constexpr int kOpenTransition = 25, kCloseTransition = 15;
constexpr uint32_t kCloseWaitMs = 150;
constexpr uint32_t kVersionColor = 0xFF808080u;
// The first frame of a second-kind button's opening animation; 0 to 3 are its static looks.
constexpr int kFirstOpeningFrame = 4;

const ScreenInterfaceSpec kMenuInterfaceSpec = [] {
  ScreenInterfaceSpec spec;
  spec.runsScript = true;
  spec.scriptBeforeCells = true;
  return spec;
}();

// The value starts at 0 so that a call which leaves it unset counts as not being in a game.
float InGame() {
  float value = 0.0f;
  CScriptFunction::GetGlobalFloat("bInGame", value);
  return value;
}

// For a button this is the sprite inside it; an empty cell or another kind of item gives null.
CSprItem* SpriteOf(CItem* item) {
  if (!item) return nullptr;
  if (item->GetKind() == kItemSprite) return static_cast<CSprItem*>(item);
  if (item->GetKind() == kItemButton || item->GetKind() == kItemButton2)
    return static_cast<CButtonBase*>(item)->GetSprite();
  return nullptr;
}

}  // namespace

const ScreenModuleSpec CMenusModule::kSpec = [] {
  ScreenModuleSpec spec{"Menus", "scp\\Interface\\Menus.scp",
                        "scp\\Interface\\MenusInterface2.scp"};
  spec.blackBackground = true;
  spec.passesResources = true;
  return spec;
}();

// Takes exactly "Avatar" and one digit from 1 to 5: "Avatar3" gives 3, while "Avatar6" and
// "AvatarZoom" give 0, which callers read as not an avatar.
int CMenuInterface::AvatarNumber(const std::string& name) {
  const bool avatar =
      name.size() == 7 && name.compare(0, 6, "Avatar") == 0 && name[6] >= '1' && name[6] <= '5';
  return avatar ? name[6] - '0' : 0;
}

CMenuInterface::CMenuInterface(int width, int height)
    : CScreenInterface(width, height, kMenuInterfaceSpec) {}

// Release may already have run by now; m_menu is then null and the menu part is skipped.
CMenuInterface::~CMenuInterface() { CMenuInterface::Release(); }

bool CMenuInterface::Create(const char* scriptFile) { return CScreenInterface::Create(scriptFile); }

bool CMenuInterface::BuildScreen() {
  CCore* core = CCore::GetInstance();
  m_menu = new CCompositeCell("Wmenus", 0, 0, 1, 1, 0, -1, true, false);
  m_rootCell->AddCell(m_menu);
  m_menu->SetVisible(false);
  m_page = 1;
  m_countdown = kOpeningMs;
  m_lastTime = core->GetFrameTime();
  // The slider's pixels are kept as fractions of the width, the unit of cell positions.
  m_sliderSpan = static_cast<float>(kSliderSpanPx) / core->GetGameWidth();
  m_sliderStart = static_cast<float>(kSliderLeftPx) / core->GetGameWidth();
  m_dragging = false;
  m_depthAnimation = 0;
  m_selectedAvatar = -1;
  m_worldMuted = false;
  // A profile without the key has the full volume, as a new profile does.
  int percent = 100;
  std::string value;
  if (CGameCore* game = CGameCore::Get();
      game && game->ReadProfileKey(game->GetProfileName(), "nVolume", value))
    percent = std::atoi(value.c_str());
  // A stored value outside 0 to 100 is clamped: 150 gives 1.0, and text that is not a number gives
  // 0.
  m_volume = std::clamp(percent * 0.01f, 0.0f, 1.0f);
  core->ForceCursor(true);
  core->ShowCursor(false);
  if (InGame() == 0.0f) {
    // Remembers that the volumes were turned down, so that Release raises them again in that case
    // alone.
    m_worldMuted = true;
    core->SetVolumeAmbient(0);
    core->SetVolumeSfx3d(0);
  }
  if (m_soundManager) {
    m_soundManager->CreateSound("Choix", "WAV\\choixmenu.wav", 0, false, false);
    m_soundManager->CreateSound("Retour", "WAV\\Clic_Retour.wav", 0, false, false);
  }
  core->StartTransition(kOpenTransition);
  return true;
}

// ---- frame ----

bool CMenuInterface::Update(int ms) {
  CCore* core = CCore::GetInstance();
  // Done before the base update, so that everything after it sees the pointer held on the slider's
  // track and at the height of the click.
  if (m_dragging) {
    InputState.mouseX = std::clamp(InputState.mouseX, kSliderLeftPx, kSliderLeftPx + kSliderSpanPx);
    InputState.mouseY = m_dragY;
  }
  // The base update and the script can both destroy this screen. The serial is taken beforehand
  // and tested after each of them, and no member may be touched once the test fails.
  const uint64_t self = CLiveObjects::Serial(this);
  CInterface::Update(ms);
  if (!Survived(self)) return false;
  // A release that reached no cell ends the drag as well.
  if (m_dragging)
    for (int b = 0; b < 3; ++b)
      if (core->ButtonDownBefore(b) && !core->ButtonDown(b)) {
        EndVolumeDrag();
        break;
      }
  const bool result =
      m_scriptManager && m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(ms));
  // The steps below go through m_menu, so they are also skipped if the script has released the
  // menu.
  if (!Survived(self) || !m_menu) return false;
  if (InGame() > 0.0f) UpdateWorldSounds();
  PlayLogos();
  StartMusic();
  if (!m_shown)
    UpdateOpening(ms);
  else
    UpdateShown(ms);
  return result;
}

// One step per frame: 2 starts the first logo, 1 the second, 0 starts nothing, and the count then
// reaches -1, the value that the music, the drawing and the opening wait for.
void CMenuInterface::PlayLogos() {
  CGameCore* game = CGameCore::Get();
  if (!game || game->GetIntroVideosLeft() < 0) return;
  const int left = game->GetIntroVideosLeft();
  if (left == 2) game->StartVideo(kFirstLogo, -1, -1, kLogoWidth, kLogoHeight, nullptr);
  if (left == 1) game->StartVideo(kSecondLogo, -1, -1, kLogoWidth, kLogoHeight, nullptr);
  game->SetIntroVideosLeft(left - 1);
  // Keeps the time a logo took from being taken off the opening's countdown.
  m_lastTime = game->GetFrameTime();
}

// The flag is set even without a music manager, so this is tried just once. The fade times are set
// before the music starts.
void CMenuInterface::StartMusic() {
  CGameCore* game = CGameCore::Get();
  if (!game || game->GetIntroVideosLeft() >= 0 || m_page != 1 || m_musicStarted) return;
  if (CMusicManager* music = game->GetMusicManager()) {
    music->SetFadeInTime(kMusicFadeInMs);
    music->SetFadeOutTime(kMusicFadeOutMs);
    music->SetLoopDelay(0);
    music->Playmusic(kMenuMusic, 100);
  }
  m_musicStarted = true;
}

// The argument is a point in time and not a step; the step is the difference from m_lastTime.
void CMenuInterface::UpdateOpening(int now) {
  CCore* core = CCore::GetInstance();
  CGameCore* game = CGameCore::Get();
  // Until the transition and the logos are over, the countdown stays full and the clock keeps up,
  // so the opening begins with one frame's step and no jump.
  if (core->IsTransitionRunning() || (game && game->GetIntroVideosLeft() >= 0)) {
    m_countdown = kOpeningMs;
    m_lastTime = now;
  } else {
    m_countdown -= now - m_lastTime;
    m_lastTime = now;
    if (!m_openingSoundPlayed) {
      PlaySound("Ouverture");
      m_openingSoundPlayed = true;
    }
  }
  if (m_countdown < 0) {
    ShowMenu(now);
    return;
  }
  for (CLayoutCell* cell : m_menu->GetChildren()) {
    CItem* item = cell->GetItem();
    if (!item) continue;
    if (item->GetKind() == kItemButton2)
      AnimateButton(*static_cast<CButtonItem2*>(item), true, m_countdown);
    else if (cell->m_name == "VolumeBT")
      item->SetVisible(false);
  }
}

// Ends the opening: enabled buttons go from their last animation frame to frame 0 and get their
// hidden texts back. Disabled ones are passed over and stay as AnimateButton left them.
void CMenuInterface::ShowMenu(int ms) {
  CCore::GetInstance()->ShowCursor(true);
  m_shown = true;
  CScriptFunction::SetGlobalBool("bTempMenuDisplayed", true);
  for (CLayoutCell* cell : m_menu->GetChildren()) {
    CItem* item = cell->GetItem();
    if (!item) continue;
    if (item->GetKind() == kItemButton2 && item->IsEnabled()) {
      auto* button = static_cast<CButtonItem2*>(item);
      if (CSprItem* sprite = button->GetSprite(); sprite && sprite->m_frameCount > 0)
        sprite->m_curFrame = 0;
      if (CTxtItem* text = button->GetText()) {
        text->SetVisible(true);
        button->Update(ms);
      }
    } else if (cell->m_name == "VolumeBT") {
      item->SetVisible(true);
    }
  }
}

void CMenuInterface::UpdateShown(int now) {
  // EnableItem starts this for B3DDepth. If that cell is gone or holds another item, the countdown
  // still runs out and clears the state.
  if (m_depthAnimation != 0) {
    m_countdown -= now - m_lastTime;
    m_lastTime = now;
    if (!m_openingSoundPlayed) {
      PlaySound("Ouverture");
      m_openingSoundPlayed = true;
    }
    CLayoutCell* cell = FindDirect("B3DDepth");
    CItem* item = cell ? cell->GetItem() : nullptr;
    auto* button =
        item && item->GetKind() == kItemButton2 ? static_cast<CButtonItem2*>(item) : nullptr;
    if (m_countdown < 0) {
      // The text returns only if the button was being turned on, which is state 2.
      if (button && button->GetText()) button->GetText()->SetVisible(m_depthAnimation == 2);
      m_depthAnimation = 0;
    } else if (button) {
      AnimateButton(*button, m_depthAnimation == 2, m_countdown);
    }
  }
  if (m_dragging) SetVolumeFromMouse();
}

// The frame follows from the time left and not from the number of calls, so a slow frame rate
// skips frames but does not lengthen the animation.
void CMenuInterface::AnimateButton(CButtonItem2& button, bool forwards, int countdown) {
  CSprItem* sprite = button.GetSprite();
  const int n = sprite ? sprite->m_frameCount : 0;
  if (!button.IsEnabled() && forwards) {
    if (n > 2) sprite->m_curFrame = 2;
  } else if (sprite) {
    // With 14 frames, 10 belong to the animation. Halfway through the countdown k is 5, so
    // forwards shows frame 9, and backwards the step is 10 - 5 - 1 = 4, which is frame 8.
    const int k = (kOpeningMs - countdown) * (n - kFirstOpeningFrame) / kOpeningMs;
    m_animationStep = forwards ? k : (n - kFirstOpeningFrame) - k - 1;
    const int frame = m_animationStep + kFirstOpeningFrame;
    // At a countdown of exactly 0, forwards gives frame n, one past the last, and this test keeps
    // it out.
    if (frame < n && frame >= 0) sprite->m_curFrame = frame;
  }
  if (CTxtItem* text = button.GetText()) text->SetVisible(false);
}

// The share of the track to the left of the mouse is the volume: a quarter of the way along gives
// 0.25, and positions beyond the ends are clamped.
void CMenuInterface::SetVolumeFromMouse() {
  CLayoutCell* cell = FindDirect("VolumeBT");
  if (!cell) return;
  CCore* core = CCore::GetInstance();
  float volume =
      (static_cast<float>(InputState.mouseX) / core->GetGameWidth() - m_sliderStart) / m_sliderSpan;
  volume = std::clamp(volume, 0.0f, 1.0f);
  m_volume = volume;
  SetWaveOutVolume(volume);
  PlaceVolumeThumb(*cell, volume);
}

// The reverse of the sum in SetVolumeFromMouse; y is left as it is.
void CMenuInterface::PlaceVolumeThumb(CLayoutCell& cell, float volume) {
  cell.SetPosition(m_sliderStart + volume * m_sliderSpan, cell.m_y);
}

// Runs on each release that OnItemEvent handles, with or without a drag, so on the options page
// each of them writes the volume.
void CMenuInterface::EndVolumeDrag() {
  m_dragging = false;
  if (m_page != kOptionsPage) return;
  CGameCore* game = CGameCore::Get();
  if (!game) return;
  char text[16];
  // Rounds to the nearest percent: 0.726 is stored as 73, where a plain cast would give 72.
  std::snprintf(text, sizeof text, "%d", static_cast<int>(std::floor(m_volume * 100 + 0.5f)));
  game->WriteProfileKey(game->GetProfileName(), "nVolume", text);
}

// A name without a sound is passed over silently.
void CMenuInterface::PlaySound(const char* name) {
  if (m_soundManager && m_soundManager->HasSound(name)) m_soundManager->PlaySound(name, 1, 0);
}

void CMenuInterface::Draw() {
  CGameCore* game = CGameCore::Get();
  if (game && game->GetIntroVideosLeft() >= 0) return;
  CInterface::Draw();
  CCore* core = CCore::GetInstance();
  int major = 0, minor = 0, patch = 0;
  core->GetGameVersion(major, minor, patch);
  char text[48];
  // The last two numbers stand together without a dot: 1, 2 and 3 give "v1.23".
  std::snprintf(text, sizeof text, "v%d.%d%d", major, minor, patch);
  // Drawn inside the text's own box, which bounds the write.
  const BitmapFontState& font = BitmapFont();
  const int top = core->GetGameHeight() - 15;
  const CIntRect box(0, top, static_cast<int>(std::strlen(text)) * font.cellWidth,
                     top + font.cellHeight - 1);
  BackBufferSurface.Lock(0);
  if (BackBufferSurface.GetSurface())
    DrawBitmapTextClipped(BackBufferSurface, CIntPoint(0, top), text, box, CColor(kVersionColor));
  BackBufferSurface.UnlockDrawn(box.left, box.top, box.right + 1, box.bottom + 1);
}

// ---- mouse events ----

void CMenuInterface::OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) {
  CCore* core = CCore::GetInstance();
  // Events count only once the opening is over, while this screen is the current one, and for
  // cells other than the menu cell itself.
  if (!m_shown || core->GetCurInterface() != this || !cell || cell == m_menu) return;
  CItem* item = cell->GetItem();
  // True only for sprite items, so the cases below can use the sprite without a null test.
  const bool avatar = item && item->GetKind() == kItemSprite && AvatarNumber(cell->m_name) != 0;
  CSprItem* sprite = SpriteOf(item);
  switch (code) {
    case kItemEventEnter:
      // Frame 0 belongs to the chosen avatar and is left alone; the others change to 1 on entering
      // and to 2 on leaving.
      if (avatar && sprite->m_curFrame != 0 && sprite->m_frameCount > 1) sprite->m_curFrame = 1;
      break;
    case kItemEventLeave:
      if (avatar && sprite->m_curFrame != 0 && sprite->m_frameCount > 2) sprite->m_curFrame = 2;
      break;
    case kItemEventClic:
      if (argument != 1) break;
      if (cell->m_name == "Retour") {
        PlaySound("Retour");
      } else if (item && item->GetKind() == kItemButton2) {
        PlaySound("Choix");
      } else if (item && item->GetKind() == kItemSprite && cell->m_name == "VolumeBT") {
        PlaySound("Choix");
        m_dragging = true;
        // Update holds the pointer at this height until the drag ends.
        m_dragY = InputState.mouseY;
      }
      break;
    case kItemEventRelease:
      // The script is told of a click on the release and not on the press, and through a queue, so
      // it does not run inside this handler.
      if (argument == 1 && m_scriptManager)
        m_scriptManager->QueueActionNotify(m_scriptHandle, cell->m_name.c_str(), "Clic", nullptr,
                                           0);
      EndVolumeDrag();
      break;
    default:
      break;
  }
}

// ---- release ----

void CMenuInterface::Release() {
  if (m_menu) {
    host::Sleep(kCloseWaitMs);
    // The core may already be gone, which is why it is tested before each use below.
    CCore* core = CCore::PeekInstance();
    // The lists are in the core's global item list too: out of it before their cells go.
    for (CLayoutCell* cell : m_menu->GetChildren()) {
      CItem* item = cell->GetItem();
      if (!item || !core) continue;
      const std::vector<CItem*>& globals = core->GetGlobalItems();
      if (std::find(globals.begin(), globals.end(), item) == globals.end()) continue;
      // Taken out of its cell first, so that deleting the menu cell does not reach an item the
      // core has already deleted.
      cell->TakeItem();
      core->DeleteItem(item);
    }
    // Unlinked from its parent before the delete, which leaves the root cell no pointer to a dead
    // child.
    m_rootCell->RemoveCell(m_menu);
    delete m_menu;
    m_menu = nullptr;
    if (m_soundManager)
      for (const char* sound : {"Ouverture", "Choix", "Retour"})
        if (m_soundManager->HasSound(sound)) m_soundManager->DestroySound(sound);
    if (m_worldMuted && core) {
      core->SetVolumeAmbient(100);
      core->SetVolumeSfx3d(100);
    }
    m_worldMuted = false;
    CScreenInterface::Release();
    if (core) {
      core->ReleaseCursor();
      core->ForceCursor(false);
      core->StartTransition(kCloseTransition);
    }
    return;
  }
  CScreenInterface::Release();
}

}  // namespace Vorngen
