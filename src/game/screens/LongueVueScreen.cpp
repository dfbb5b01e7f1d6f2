// The telescope: its view and sprites, the state the scripts compute, the spoken lines timed
// with the system clock, and the "EndPuzzle" on leaving.
#include "game/screens/LongueVueScreen.h"

#include <strings.h>

#include <cstdlib>

#include "engine/Core.h"
#include "host/Clock.h"
#include "image/Color.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "ui/JpegItem.h"
#include "ui/SprItem.h"

namespace Vorngen {

namespace {

// Draws a fixed view with an animated figure and an open door when the game's state calls for
// them, and has the player speak up to two lines. Build creates the items and reads that state, at
// creation and again on Refresh, because TearDown gives everything back when resources are
// released. On each update UpdateVoice may leave a line in m_pendingLine, which UpdateScreen plays
// through PlayDialog. That sets m_playingLine, and the next line waits until EndDialog clears it.
constexpr int kFigureLine = 2026;
constexpr int kLastLine = 2025;
constexpr uint32_t kFigureWaitMs = 1000;
constexpr uint32_t kLastWaitMs = 2000;
constexpr uint32_t kLineColor = 0xFFFFFFu;

const ScreenInterfaceSpec kLongueVueInterfaceSpec = [] {
  ScreenInterfaceSpec spec = ScreenInterfaceSpec::OverTheGame();
  spec.hudHook = false;
  spec.endsPuzzleOnBack = true;
  spec.commandsToHud = true;
  spec.relaysDialogues = true;
  return spec;
}();

// A global that can't be read counts as no match, which leaves the figure hidden and the door
// undrawn.
bool GlobalIs(const char* name, float wanted) {
  float value = 0.0f;
  return CScriptFunction::GetGlobalFloat(name, value) && value == wanted;
}

bool GlobalSet(const char* name) {
  float value = 0.0f;
  return CScriptFunction::GetGlobalFloat(name, value) && value != 0.0f;
}

}  // namespace

const ScreenModuleSpec CLongueVueModule::kSpec = [] {
  ScreenModuleSpec spec{"LongueVue", "scp\\Puzzles\\LongueVue.scp",
                        "scp\\Puzzles\\LongueVueInterface.scp", 1024, 768};
  spec.currentFirst = true;
  return spec;
}();

CLongueVueInterface::CLongueVueInterface(int width, int height)
    : CScreenInterface(width, height, kLongueVueInterfaceSpec) {}

CLongueVueInterface::~CLongueVueInterface() { CLongueVueInterface::Release(); }

bool CLongueVueInterface::BuildScreen() {
  Build();
  return true;
}

void CLongueVueInterface::Build() {
  CCore* core = CCore::GetInstance();
  auto view = std::make_unique<CJpegItem>();
  // An item that can't be created goes away with its local unique_ptr and its member stays null,
  // which Draw tests for.
  if (view->Create("JPGBackground", "jpg\\vue_temple01.jpg", &core->GetWindow(), 0.0f, 0.0f)) {
    view->SetVisible(true);
    m_view = std::move(view);
  }
  auto figure = std::make_unique<CSprItem>();
  if (figure->Create("SPR_Banni", "Spr\\E_B1E1025040.SPR", 66, 0.0f, 0.0f, 1024, 768, true,
                     false)) {
    figure->m_curFrame = 0;
    figure->SetAnimated(true);
    figure->m_loop = true;
    m_figure = std::move(figure);
  }
  auto door = std::make_unique<CSprItem>();
  if (door->Create("SPR_Porte", "Spr\\E_Porteouverte_w40.SPR", -1, 0.0f, 0.0f, 1024, 768, true,
                   false)) {
    door->m_curFrame = 0;
    door->SetAnimated(false);
    m_door = std::move(door);
  }
  // Runs before the globals are read, so that whatever the script sets is already seen below.
  core->GetScriptManager().DoString("LuneIsBanni1SurTerritoire()");
  m_figureShown = GlobalIs("eBanni1SurTerritoire", 1.0f);
  m_doorOpen = GlobalIs("ePorte40L", 1.0f);
  LendHud(m_rootCell);
}

// ReleaseResources, Release and the destructor all lead here. The reset pointers make a later run
// pass over items already released.
void CLongueVueInterface::TearDown() {
  ReturnHud(m_rootCell);
  for (CItem* item : {static_cast<CItem*>(m_view.get()), static_cast<CItem*>(m_figure.get()),
                      static_cast<CItem*>(m_door.get())})
    if (item) item->Release();
  m_view.reset();
  m_figure.reset();
  m_door.reset();
}

void CLongueVueInterface::ReleaseResources() {
  TearDown();
  CScreenInterface::ReleaseResources();
}

void CLongueVueInterface::Refresh() {
  CScreenInterface::Refresh();
  if (IsCreated()) Build();
}

void CLongueVueInterface::Release() {
  TearDown();
  CScreenInterface::Release();
}

void CLongueVueInterface::Draw() {
  if (m_view) m_view->Draw();
  if (m_hud) m_hud->DrawInfoBackground();
  CInterface::Draw();
  if (m_doorOpen && m_door) m_door->Draw();
  if (m_figureShown && m_figure) m_figure->Draw();
}

void CLongueVueInterface::UpdateScreen(int ms) {
  if (m_figureShown && m_figure) m_figure->Update(ms);
  if (m_hud) {
    m_hud->UpdateTimedText(ms);
    m_hud->CheckSkipVoiceOff();
    m_hud->UpdateForScreen(ms);
  }
  UpdateVoice();
  if (m_pendingLine != -1) {
    const int line = m_pendingLine;
    // Cleared before the call, so each chosen line is asked for once.
    m_pendingLine = -1;
    const CColor color(kLineColor);
    PlayDialog("Player", -1, line, &color, m_soundManager);
  }
}

// State 0 ends in 4, silent, if either global is set; otherwise 1 waits to speak of the figure and
// 3 waits for the last line. With the figure shown, 2026 is chosen after more than 1000 ms, then
// 2025 after more than 2000 ms and once no line is playing. Without the figure, 1 passes straight
// to 3.
void CLongueVueInterface::UpdateVoice() {
  const uint32_t now = host::TimeGetTime();
  switch (m_voiceState) {
    case 0:
      if (GlobalSet("bFirstTimeIn39L") || GlobalSet("bQILunetteL")) {
        m_voiceState = 4;
      } else {
        m_voiceStart = now;
        m_voiceState = 1;
      }
      break;
    case 1:
      if (!m_figureShown) {
        m_voiceStart = now;
        // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x300 it
        // gives 0x400, or 1024 ms.
        m_voiceState = 3;
      } else if (now - m_voiceStart > kFigureWaitMs && m_playingLine == -1) {
        m_pendingLine = kFigureLine;
        m_voiceStart = now;
        m_voiceState = 3;
      }
      break;
    case 3:
      if (now - m_voiceStart > kLastWaitMs && m_playingLine == -1) {
        m_pendingLine = kLastLine;
        m_voiceState = 4;
      }
      break;
    default:
      break;
  }
}

// Any dialogue started through here is recorded, not just those UpdateVoice chose, so it too holds
// back the player's next line.
bool CLongueVueInterface::PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                                     CSoundManagerEx* soundManager) {
  const bool played = CScreenInterface::PlayDialog(name, mode, replyId, color, soundManager);
  m_playingLine = replyId;
  return played;
}

void CLongueVueInterface::EndDialog() {
  CScreenInterface::EndDialog();
  m_playingLine = -1;
}

// The number must match the line being played, so a late notice for 2026 doesn't end 2025.
const char* CLongueVueInterface::OnScreenCommand(const char* command, const char* arguments) {
  if (command && strcasecmp(command, "EndOfVoixOff") == 0 && arguments && m_playingLine != -1 &&
      std::atoi(arguments) == m_playingLine)
    EndDialog();
  return nullptr;  // every command goes on to the HUD
}

}  // namespace Vorngen
