// The comic-strip player: the strip's script run at creation, the panels' timing and fade, the
// sound track kept in step on a click, the panels' voices and texts, and the "ComicsEnd" report.
#include "game/screens/ComicsScreen.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>

#include "core/files/FileManager.h"
#include "display/DirectDrawWindow.h"
#include "engine/Core.h"
#include "game/CommandArgs.h"
#include "game/MainInterface.h"
#include "game/screens/ScreenSprites.h"
#include "host/Clock.h"
#include "platform/DebugLog.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {

// Plays a sequence of panels, each fading in over the ones before it, paced by a clock, by clicks
// and by voices still speaking. The module's Create runs the strip's script, which fills the
// module, and the interface reads that data in BuildScreen and while playing. UpdateScreen starts
// the clock once the opening transition is over, Advance moves to the next panel and StartText
// begins its voice or text. A voice pending in m_textState holds back End until the EndVoixOff
// command brings its id. End closes the module and notifies the scripts; Release gives the HUD and
// the input back.
constexpr int kDesignWidth = 800, kDesignHeight = 600;
constexpr int kCloseTransition = 25;
constexpr int kReloadFade = 32000;
constexpr uint32_t kVoiceColor = 0xFFC0C0C0u;
constexpr uint32_t kEmptyTextColor = 0x00FFFFFFu;
constexpr int kTextVertical = 2;
constexpr const char* kSpeaker = "Player";

const ScreenInterfaceSpec kComicsInterfaceSpec = [] {
  ScreenInterfaceSpec spec;
  spec.lockAndHud = true;
  spec.worldSounds = true;
  spec.scriptBeforeCells = true;
  spec.hidesHudItems = false;  // a "bdi" strip keeps them
  return spec;
}();

// The HUD's active text area emptied and put away.
void ClearHudText(CMainInterface* hud) {
  if (!hud) return;
  hud->DisplayTextString("", CColor(kEmptyTextColor), kTextVertical);
  if (CLayoutCell* area = hud->GetActiveTextArea()) area->SetActive(false);
}

// The scene's script, when there is a scene, is told the event.
void NotifyScene(const char* name, const char* event) {
  CCore* core = CCore::GetInstance();
  if (CScene* scene = core->PeekCurScene())
    core->GetScriptManager().ActionNotifyScript(scene->GetScriptHandle(), name, event, nullptr, 0);
}

}  // namespace

// ---- module ----

const ScreenModuleSpec CComicsModule::kSpec{"Comics", "scp\\Interface\\Comics.scp",
                                            "scp\\Interface\\ComicsInterface.scp", kDesignWidth,
                                            kDesignHeight};

// The qualified call runs this class's Release while its members still exist.
CComicsModule::~CComicsModule() { CComicsModule::Release(); }

bool CComicsModule::Create() {
  if (!Init(m_spec.typeName, m_spec.moduleScript, 100.0f)) return false;
  CCore* core = CCore::GetInstance();
  // Read before SetCurInterface below, or the strip would take itself for the interface
  // underneath.
  m_previous = core->GetCurInterface();
  m_interface = MakeInterface(m_spec.designWidth, m_spec.designHeight);
  if (!m_interface) return false;
  // Comes before the interface's Create because BuildScreen fails without a module.
  PrepareInterface(*m_interface);
  // Without its script the strip has no panel and ends at its first update.
  FileHandle script;
  if (m_scriptName.empty()) {
    LogMessage("Erreur( CComicsModule \\ Create ) : pas de script de bande dessinee !\n");
  } else if (!core->GetFileManager().Open(script, m_scriptName.c_str(), "rb")) {
    LogMessage("Erreur( CComicsModule \\ Create ) : script %s introuvable !\n",
               m_scriptName.c_str());
  } else {
    // The file was opened just to learn whether it exists; the include command is given its name,
    // not this handle. It must run before the interface's Create, since BuildScreen reads the
    // sprite and sound names the script sets.
    core->GetFileManager().Close(script);
    core->OnCommand("include", m_scriptName.c_str());
  }
  if (!m_interface->Create(m_spec.interfaceScript)) {
    LogMessage("Erreur( Comics \\ Create ) : Erreur creation interface %s !\n",
               m_spec.interfaceScript);
    return false;
  }
  core->SetCurInterface(m_interface.get());
  return true;
}

void CComicsModule::Release() {
  // With no interface there is nothing to undo, and the HUD's text is left alone.
  if (!m_interface) return;
  ClearHudText(CMainInterface::Get());
  CScreenModule::Release();
}

void CComicsModule::PrepareInterface(CScreenInterface& screen) {
  // The cast relies on MakeInterface having made a CComicsInterface.
  auto& comics = static_cast<CComicsInterface&>(screen);
  comics.SetModule(this);
  comics.SetPreviousInterface(m_previous);
}

// Keeps running end times: durations of 3000, 2000 and 4000 ms give ends at 3000, 5000 and 9000. A
// previous panel without a time counts as 0, and changing an earlier panel later does not move the
// ends after it. The sum is made in 64 bits and clamped, and INT32_MIN is left out because panel -
// 1 would overflow.
void CComicsModule::SetFrameTime(int panel, int ms) {
  m_durations[panel] = ms;
  int64_t end = ms;
  if (panel != 0 && panel != INT32_MIN) end += m_endTimes[panel - 1];
  m_endTimes[panel] = static_cast<int32_t>(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX));
}

void CComicsModule::SetFrameText(int panel, int textId, int mode) {
  m_texts[panel] = ComicsFrameText{textId, mode};
}

// Uses find, since operator[] would add an entry for a panel that was only asked about.
int32_t CComicsModule::GetFrameTime(int panel) const {
  const auto it = m_durations.find(panel);
  return it == m_durations.end() ? -1 : it->second;
}

// Advance takes a negative answer as a sign to leave the sound track where it is.
int32_t CComicsModule::GetFrameEndTime(int panel) const {
  const auto it = m_endTimes.find(panel);
  return it == m_endTimes.end() ? -1 : it->second;
}

// The pointer leads into the map's own entry, so a later SetFrameText for the same panel changes
// what it shows.
const ComicsFrameText* CComicsModule::GetFrameText(int panel) const {
  const auto it = m_texts.find(panel);
  return it == m_texts.end() ? nullptr : &it->second;
}

int32_t ComicsTextModeOf(const std::string& word) {
  if (strcasecmp(word.c_str(), "dial") == 0) return kComicsTextDial;
  if (strcasecmp(word.c_str(), "off") == 0) return kComicsTextOff;
  return kComicsTextText;
}

// ---- interface ----

CComicsInterface::CComicsInterface(int width, int height)
    : CScreenInterface(width, height, kComicsInterfaceSpec) {}

CComicsInterface::~CComicsInterface() { CComicsInterface::Release(); }

// Rises in whole steps: 1000 ms gives 16, and 31 is reached at 1938 ms, just before the fade time
// is up. The product is made in 64 bits so that a panel left waiting for days does not wrap back
// to transparent.
int32_t CComicsInterface::FadeAlpha(uint32_t elapsedMs) {
  return static_cast<int32_t>(std::min<uint64_t>(kOpaque, uint64_t{elapsedMs} * 32 / kFadeMs));
}

bool CComicsInterface::KeepsHud(const std::string& spriteName) {
  // Accepts both kinds of slash; a name without a folder is compared from its first letter.
  const size_t slash = spriteName.find_last_of("\\/");
  const std::string base = slash == std::string::npos ? spriteName : spriteName.substr(slash + 1);
  return strncasecmp(base.c_str(), "bdi", 3) == 0;
}

// Prepares the HUD, the strip and the sound but starts nothing: m_waiting holds playback until
// OnFrame finds no transition running. A missing sprite is not a failure here, whereas a missing
// module is.
bool CComicsInterface::BuildScreen() {
  if (!m_module) return false;
  CCore* core = CCore::GetInstance();
  const std::string sprite = m_module->GetSpriteName();
  m_keepsHud = KeepsHud(sprite);
  if (m_hud) {
    if (!m_keepsHud) m_hud->HideHudItems();
    m_hud->SelectTextArea(m_keepsHud ? 0 : 1);
  }
  m_strip = std::make_unique<CSprItem>();
  if (!m_strip->Create("Comics", sprite.c_str(), -1, 0.5f, 0.5f, core->GetGameWidth(),
                       core->GetGameHeight(), true, false)) {
    // The strip then has no panel: it ends at its first update.
    LogMessage("Erreur( CComicsInterface \\ Create ) : planches %s introuvables !\n",
               sprite.c_str());
    m_strip.reset();
  } else {
    // Panels are chosen by DrawScreen from m_current, so the sprite must not run through its
    // frames by itself.
    m_strip->SetAnimated(false);
    m_strip->m_curFrame = 0;
  }
  const std::string sound = m_module->GetSoundName();
  if (!sound.empty() && m_soundManager)
    m_soundManager->CreateSound(sound.c_str(), sound.c_str(), 0, true, true);
  // Stays off for the whole strip; Release turns it on again.
  core->GetInputState().SetActive(false);
  m_started = m_running = m_ended = false;
  m_waiting = true;
  m_current = -1;
  m_textState = kNoText;
  if (m_hud) m_hud->SkipVoiceOff();
  // Set last, so that Release undoes the HUD, input and sound changes only after a complete build.
  m_built = true;
  return true;
}

int32_t CComicsInterface::FrameCount() const { return m_strip ? m_strip->m_frameCount : 0; }

// Acts on the change from waiting to not waiting: the window is cleared once as the transition
// ends. m_waiting is therefore updated after the test.
void CComicsInterface::OnFrame(bool /*completed*/) {
  CCore* core = CCore::PeekInstance();
  if (!core) return;
  const bool transition = core->IsTransitionRunning();
  if (!transition && m_waiting && m_module && m_module->IsClear())
    core->GetWindow().Clear(CColor(0u), 0);
  m_waiting = transition;
}

void CComicsInterface::UpdateScreen(int /*ms*/) {
  CCore* core = CCore::GetInstance();
  // Set by Release, so it is seen only if this same interface is updated again afterwards.
  if (m_reloadFade) {
    m_reloadFade = false;
    if (m_module && m_module->IsClear()) core->StartTransition(kReloadFade);
  }
  if (m_waiting || !m_module) {
    // Makes DrawScreen stop before the panels while the transition lasts.
    m_running = false;
    return;
  }
  // End has already run; without this the scripts would be told "ComicsEnd" again.
  if (m_ended) return;
  const uint32_t now = host::TimeGetTime();
  // The clock starts here and not in BuildScreen, so the opening transition takes nothing from the
  // first panel's time.
  if (!m_started) {
    m_started = true;
    m_panelStart = now;
    m_current = -1;
    m_alpha = 0;
    if (m_soundManager && !m_module->GetSoundName().empty())
      m_soundManager->PlaySound(m_module->GetSoundName().c_str(), 1, 0);
  }
  m_running = true;
  // From the time the panel has been shown, whatever the frame rate.
  m_alpha = FadeAlpha(now - m_panelStart);
  // Only the press counts: a button held down does not run through several panels.
  const bool clicked = core->ButtonDown(0) && !core->ButtonDownBefore(0);
  // Unsigned: a panel without a duration (-1) waits for a click.
  const auto duration = static_cast<uint32_t>(m_module->GetFrameTime(m_current));
  // The first update goes straight from -1 to panel 0. After that a panel of 3000 ms gives way
  // once more than 3000 ms have passed. The unsigned difference stays right when the millisecond
  // clock wraps.
  if (clicked || m_current == -1 || now - m_panelStart > duration) Advance(now, clicked);
  // Past the last panel the strip still waits for a pending voice.
  if (m_current >= FrameCount() && m_textState == kNoText) End();
}

void CComicsInterface::Advance(uint32_t now, bool clicked) {
  // A shown text ends with its panel, while a voice keeps its id here and stays pending, unless
  // the next panel's text replaces it.
  if (m_textState == kTextShown) m_textState = kNoText;
  // Only a click moves the track: with ends at 3000 and 5000, clicking during panel 1 sets it to
  // 5000 ms. A panel that runs out leaves the track playing on.
  if (clicked && m_current != -1 && m_soundManager) {
    // The sound track goes on from where the panel being left ends.
    const std::string sound = m_module->GetSoundName();
    const int32_t end = m_module->GetFrameEndTime(m_current);
    if (!sound.empty() && end >= 0) m_soundManager->SetPlayPositionSnd(sound.c_str(), end);
  }
  m_panelStart = now;
  ++m_current;
  m_alpha = 0;
  StartText(m_current);
}

void CComicsInterface::StartText(int32_t panel) {
  const ComicsFrameText* text = m_module->GetFrameText(panel);
  if (!text || !m_hud) return;
  if (text->mode == kComicsTextOff || text->mode == kComicsTextDial) {
    // The id itself is the pending state, which OnCommand compares with the one in EndVoixOff.
    m_textState = text->textId;
    const CColor color(kVoiceColor);
    const int mode = text->mode == kComicsTextOff ? -1 : 0;
    if (!m_hud->PlayDialog(kSpeaker, mode, text->textId, &color, m_soundManager)) {
      // No voice will ever end it: the strip goes on without it.
      LogMessage("Info( CComicsInterface \\ StartText ) : voix %d injouable.\n", text->textId);
      m_hud->EndDialog();
      m_textState = kNoText;
    }
    return;
  }
  // Set even when no subtitle is needed; the next Advance clears it either way.
  m_textState = kTextShown;
  if (m_hud->IsSubtitleNeeded(kSpeaker, -1)) {
    m_hud->DisplayTextId(text->textId, m_module->GetTextColor(), kTextVertical);
    if (CLayoutCell* area = m_hud->GetActiveTextArea()) area->SetActive(true);
  }
}

void CComicsInterface::End() {
  m_started = false;
  m_ended = true;
  m_alpha = kOpaque;
  CCore* core = CCore::GetInstance();
  // The lines below still use the module and this object, so closing must not destroy them on the
  // spot.
  core->CloseModule();
  const std::string script = m_module->GetScriptName();
  if (m_scriptManager)
    m_scriptManager->ActionNotifyScript(m_scriptHandle, script.c_str(), "ComicsEnd", nullptr, 0);
  NotifyScene(script.c_str(), "ComicsEnd");
}

void CComicsInterface::DrawScreen() {
  CCore* core = CCore::GetInstance();
  if (!m_module || m_module->IsClear())
    core->GetWindow().Clear(CColor(0u), 0);
  else if (m_previous)
    m_previous->Draw();
  if (m_hud) m_hud->Draw();
  if (!m_running) return;
  // Panels up to the current one are drawn again in each frame, the earlier ones opaque: at panel
  // 2, panels 0 and 1 use alpha 31 and panel 2 uses m_alpha. The FrameCount bound covers m_current
  // having passed the last panel, and keeps a null strip from being used.
  for (int32_t panel = 0; panel <= m_current && panel < FrameCount(); ++panel) {
    m_strip->SetAlpha(panel == m_current ? m_alpha : kOpaque);
    DrawSpriteFrame(m_strip.get(), panel);
  }
  if (m_textState == kNoText) ClearHudText(m_hud);
}

const char* CComicsInterface::OnCommand(const char* command, const char* arguments) {
  if (!command) return nullptr;
  if (strcasecmp(command, "ExitPuzzleComics") == 0) {
    NotifyScene("ExitPuzzleComics", "ExitPuzzleComics");
    return nullptr;
  }
  int id = kNoText;
  // The id must be the pending one, so the late end of a replaced voice changes nothing. The id >=
  // 0 test keeps -1 and -2, which are states and not voices, from matching.
  if (strcasecmp(command, "EndVoixOff") == 0 && CArgReader(arguments).Int(id) &&
      id == m_textState && id >= 0) {
    if (m_hud) m_hud->EndDialog();
    m_textState = kNoText;
  }
  return m_previous ? m_previous->OnCommand(command, arguments) : nullptr;
}

bool CComicsInterface::PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                                  CSoundManagerEx* soundManager) {
  return m_previous && m_previous->PlayDialog(name, mode, replyId, color, soundManager);
}

void CComicsInterface::EndDialog() {
  if (m_previous) m_previous->EndDialog();
}

void CComicsInterface::Release() {
  if (m_built) {
    m_built = false;
    if (m_hud && m_keepsHud) {
      for (const char* name : {"InHand", "Taken"})
        if (CLayoutCell* cell = m_hud->GetHudCell(name)) cell->SetActive(true);
    }
    // Needs the root cell, so it comes before the base Release.
    ReturnHud(m_rootCell);
    // The core may already be gone, hence PeekInstance and the null test.
    if (CCore* core = CCore::PeekInstance()) {
      core->StartTransition(kCloseTransition);
      core->GetInputState().SetActive(true);
    }
    m_strip.reset();
    // The track and a voice still playing end while the script that hears of it is there.
    if (m_soundManager) m_soundManager->StopAllSounds();
    m_reloadFade = true;
  }
  CScreenInterface::Release();
}

}  // namespace Vorngen
