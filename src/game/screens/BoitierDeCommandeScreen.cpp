// The control box: its needles, arrows, lamp, lava and light, the character's lines when an
// arrow is pressed too early or the needles reach the target, and the needle moves told to the
// interface script.
#include "game/screens/BoitierDeCommandeScreen.h"

#include <cerrno>
#include <cstdlib>

#include "engine/Core.h"
#include "game/MainInterface.h"
#include "host/CodePage.h"
#include "image/Color.h"
#include "script/ScriptManager.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

namespace {

// Runs a two-needle control screen. Clicks reach PressArrow through OnScreenEvent, which moves one
// needle a step and reports both to the script manager; commands from the scripts arrive in
// OnScreenCommand and set the same needles and the ready flags. Spoken lines are not started
// inside the event: they wait in m_pendingLine until UpdateScreen plays them. The arrows belong to
// the root cell, while the needles, lava, light and lamp are loose sprites owned here, so each
// update, draw, refresh and release has to be passed on to them.
constexpr const char* kName = "BoitierDeCommande";
constexpr int kNeedleMax = 10;
// UpdateLamp and OnItemEvent both test this pair, so the lamp's frame 1 and the target line go
// together.
constexpr int kTargetLeft = 7, kTargetRight = 4;
// Reply numbers for PlayDialog: the first two answer an arrow pressed before MiroirOK or
// MachineALumenOK has come, the third a click with the needles on the target.
constexpr int kLineNoMirror = 2076;
constexpr int kLineNoMachine = 3905;
constexpr int kLineTarget = 2034;
constexpr uint32_t kWhite = 0xFFFFFF;

struct Arrow {
  const char* cell;
  const char* sprite;
  const char* file;
  puzzle::PixelRect rect;
  bool left;  // moves the left needle, else the right one
  int step;
};
// An arrow's index here is also its index in m_arrows, which is what ArrowOf returns and
// PressArrow takes.
constexpr Arrow kArrows[4] = {
    {"WFlecheG1", "SPRFlecheG1", "Spr\\SP_FG_01.SPR", {196, 484, 70, 34}, true, -1},
    {"WFlecheD1", "SPRFlecheD1", "Spr\\SP_FD_01.SPR", {284, 484, 70, 34}, true, +1},
    {"WFlecheG2", "SPRFlecheG2", "Spr\\SP_FG_02.SPR", {674, 484, 70, 34}, false, -1},
    {"WFlecheD2", "SPRFlecheD2", "Spr\\SP_FD_02.SPR", {758, 484, 70, 34}, false, +1},
};

// A decimal integer; false when the text is not one.
bool Decimal(const char* text, int& value) {
  if (!text) return false;
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  // Text after the digits is ignored: "7 x" gives 7. On failure value keeps what it had, and the
  // range test matters where long is wider than int.
  if (end == text || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
  value = static_cast<int>(number);
  return true;
}

std::unique_ptr<CSprItem> LooseSprite(const char* name, const char* file, int frame = 0) {
  return std::unique_ptr<CSprItem>(puzzle::MakeSprite(name, file, frame));
}

void Show(CSprItem* sprite, bool shown) {
  if (sprite) sprite->SetVisible(shown);
}

}  // namespace

const ScreenModuleSpec CBoitierDeCommandeModule::kSpec = puzzle::PuzzleModuleSpec(
    kName, "scp\\Puzzles\\BoitierDeCommande.scp", "scp\\Puzzles\\BoitierDeCommandeInterface.scp");

CBoitierDeCommandeInterface::CBoitierDeCommandeInterface(int width, int height)
    : CScreenInterface(width, height, [] {
        ScreenInterfaceSpec spec = ScreenInterfaceSpec::WithTheHud();
        spec.endsPuzzleOnBack = true;
        spec.relaysDialogues = true;
        return spec;
      }()) {}

// Released here, so that a line cut short ends through this screen's own handlers.
CBoitierDeCommandeInterface::~CBoitierDeCommandeInterface() {
  CBoitierDeCommandeInterface::Release();
}

bool CBoitierDeCommandeInterface::BuildScreen() {
  m_background = puzzle::MakeBackground("jpg\\SP_miroir.jpg");
  if (m_background) m_background->SetVisible(true);
  // The needles start on the frames of m_right and m_left, and the lava and light follow their
  // flags, so the sprites are built from the members and not from fixed defaults.
  m_rightNeedle = LooseSprite("SPRAiguilleD", "Spr\\SP_Ai_D.SPR", m_right);
  m_leftNeedle = LooseSprite("SPRAiguilleG", "Spr\\SP_Ai_G.SPR", m_left);
  for (int a = 0; a < 4; ++a)
    m_arrows[a] =
        puzzle::AddSpriteCell(m_rootCell, kArrows[a].cell, kArrows[a].rect,
                              puzzle::MakeSprite(kArrows[a].sprite, kArrows[a].file, 0), false);
  m_lava = LooseSprite("SPRLave", "Spr\\SP_Lave.SPR");
  Show(m_lava.get(), m_lavaShown);
  m_light = LooseSprite("SPRLumen", "Spr\\SP_Lumen.SPR");
  Show(m_light.get(), m_lightShown);
  m_lamp = LooseSprite("SPRMegaLumen", "Spr\\SP_LL.SPR");
  UpdateLamp();
  // Two hover areas without a sprite: entering one displays an ideogram, leaving it clears it.
  m_infoLumen = puzzle::AddEmptyCell(m_rootCell, "ID_Lumen", {228, 178, 88, 98}, true);
  m_infoFeu = puzzle::AddEmptyCell(m_rootCell, "ID_Feu", {708, 178, 88, 98}, true);
  return true;
}

template <typename Op>
void CBoitierDeCommandeInterface::ForEachLooseSprite(Op op) const {
  for (CSprItem* sprite :
       {m_rightNeedle.get(), m_leftNeedle.get(), m_lava.get(), m_light.get(), m_lamp.get()})
    if (sprite) op(*sprite);
}

void CBoitierDeCommandeInterface::UpdateLamp() {
  if (!m_lamp) return;
  // Three cases: both needles at 0 hide the lamp, 7 and 4 show frame 1, anything else, such as 7
  // and 0, shows frame 0.
  if (m_left == 0 && m_right == 0) {
    m_lamp->SetVisible(false);
    return;
  }
  m_lamp->SetVisible(true);
  // Back to frame 0 first, so that a needle leaving the target puts the lamp out again.
  m_lamp->m_curFrame = 0;
  if (m_left == kTargetLeft && m_right == kTargetRight) puzzle::SetFrame(m_lamp.get(), 1);
}

int CBoitierDeCommandeInterface::ArrowOf(const CLayoutCell* cell) const {
  // The null test comes first because the entries are null after a release, and a null cell would
  // match them.
  for (int a = 0; a < 4; ++a)
    if (cell && m_arrows[a] == cell) return a;
  return -1;
}

void CBoitierDeCommandeInterface::PressArrow(int a) {
  // The mirror is asked for before the machine, so with neither ready only the mirror's line is
  // spoken. The arrow then keeps its frame, makes no sound and moves nothing.
  if (!m_mirrorReady) {
    m_pendingLine = kLineNoMirror;
    return;
  }
  if (!m_machineReady) {
    m_pendingLine = kLineNoMachine;
    return;
  }
  puzzle::SetCellFrame(m_arrows[a], 1);
  const Arrow& arrow = kArrows[a];
  int& value = arrow.left ? m_left : m_right;
  // A needle stops at its bounds: at 10 a +1 arrow changes nothing, at 0 a -1 arrow neither. The
  // button still sinks and clicks, but no move is reported.
  const bool atBound = arrow.step < 0 ? value <= 0 : value >= kNeedleMax;
  if (!atBound) {
    value += arrow.step;
    puzzle::SetFrame(arrow.left ? m_leftNeedle.get() : m_rightNeedle.get(), value);
    UpdateLamp();
    if (m_scriptManager) {
      // Both needles are reported whichever one moved, and only after the value has changed, so
      // the script gets the new pair.
      m_scriptManager->ActionNotifyScript(m_scriptHandle, kName, "AiguilleG", nullptr, m_left);
      m_scriptManager->ActionNotifyScript(m_scriptHandle, kName, "AiguilleD", nullptr, m_right);
    }
  }
  puzzle::RaiseSound(m_hud, "P_ButtonClick");
}

void CBoitierDeCommandeInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  const int arrow = ArrowOf(cell);
  switch (code) {
    case kItemEventEnter:
      if (arrow >= 0) m_cursor = puzzle::kPointingCursor;
      if (cell == m_infoLumen) puzzle::DisplayIdeogram(m_hud, 8);
      if (cell == m_infoFeu) puzzle::DisplayIdeogram(m_hud, 15);
      break;
    case kItemEventLeave:
      if (arrow >= 0) m_cursor = puzzle::kArrowCursor;
      if (cell == m_infoLumen || cell == m_infoFeu) puzzle::DisplayIdeogram(m_hud, -1);
      break;
    case kItemEventClic:
      if (argument != 1) break;
      if (arrow >= 0) PressArrow(arrow);
      break;
    case kItemEventRelease:
      // The same conditions as in PressArrow: only then was the arrow put on frame 1.
      if (argument == 1 && arrow >= 0 && m_mirrorReady && m_machineReady)
        puzzle::SetCellFrame(m_arrows[arrow], 0);
      break;
    default:
      break;
  }
}

void CBoitierDeCommandeInterface::OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) {
  // The screen's handling goes first so that the test sees the needles after the move: with left 7
  // and right 3, the click that brings right to 4 already queues the line. It replaces a line
  // queued by the same click.
  CScreenInterface::OnItemEvent(cell, code, argument);
  if (code == kItemEventClic && argument == 1 && m_left == kTargetLeft && m_right == kTargetRight)
    m_pendingLine = kLineTarget;
}

const char* CBoitierDeCommandeInterface::OnScreenCommand(const char* command,
                                                         const char* arguments) {
  if (!command) return nullptr;
  int n = 0;
  if (host::EqualsNoCase(command, "DisplayLumen")) {
    // The flag is kept beside the sprite because BuildScreen sets the sprite's visibility from it.
    m_lightShown = true;
    Show(m_light.get(), true);
  } else if (host::EqualsNoCase(command, "DisplayLave")) {
    m_lavaShown = true;
    Show(m_lava.get(), true);
  } else if (host::EqualsNoCase(command, "SetAiguilleG")) {
    if (Decimal(arguments, n)) {
      // A needle set by command updates its sprite and the lamp but is not notified back; only
      // PressArrow notifies.
      m_left = n;
      puzzle::SetFrame(m_leftNeedle.get(), n);
      UpdateLamp();
    }
  } else if (host::EqualsNoCase(command, "SetAiguilleD")) {
    if (Decimal(arguments, n)) {
      m_right = n;
      puzzle::SetFrame(m_rightNeedle.get(), n);
      UpdateLamp();
    }
  } else if (host::EqualsNoCase(command, "MiroirOK")) {
    m_mirrorReady = true;
  } else if (host::EqualsNoCase(command, "MachineALumenOK")) {
    m_machineReady = true;
  } else if (host::EqualsNoCase(command, "EndOfVoixOff")) {
    // Only the end of the line now being spoken closes the dialogue; a late end of an earlier line
    // has another number and is ignored.
    if (Decimal(arguments, n) && n == m_currentReply) EndDialog();
  }
  return nullptr;  // every command goes on to the HUD as well
}

void CBoitierDeCommandeInterface::UpdateScreen(int ms) {
  ForEachLooseSprite([ms](CSprItem& sprite) { sprite.Update(ms); });
  puzzle::ChangeCursor(m_cursor);
  // One slot, not a queue: of several lines asked for between two updates, the last one is played.
  if (m_pendingLine != kNoLine) {
    const int line = m_pendingLine;
    const CColor white(kWhite);
    PlayDialog("Player", -1, line, &white, m_soundManager);
    m_pendingLine = kNoLine;
  }
}

bool CBoitierDeCommandeInterface::PlayDialog(const char* name, int mode, int replyId,
                                             const CColor* color, CSoundManagerEx* soundManager) {
  m_currentReply = replyId;
  return CScreenInterface::PlayDialog(name, mode, replyId, color, soundManager);
}

void CBoitierDeCommandeInterface::EndDialog() {
  m_currentReply = kNoLine;
  CScreenInterface::EndDialog();
}

void CBoitierDeCommandeInterface::Draw() {
  CScreenInterface::Draw();
  // After the base's drawing, in the order of ForEachLooseSprite's list, the lamp last.
  ForEachLooseSprite([](CSprItem& sprite) { sprite.Draw(); });
}

void CBoitierDeCommandeInterface::ReleaseResources() {
  CScreenInterface::ReleaseResources();
  ForEachLooseSprite([](CSprItem& sprite) { sprite.ReleaseSurfaces(); });
}

void CBoitierDeCommandeInterface::Refresh() {
  CScreenInterface::Refresh();
  ForEachLooseSprite([](CSprItem& sprite) { sprite.Refresh(); });
}

void CBoitierDeCommandeInterface::ReleaseOwn() {
  puzzle::DestroyBackground(m_background);
  // The pointers are reset after their release, so the second pass made by the destructor finds
  // nothing left to release.
  for (auto* sprite : {&m_rightNeedle, &m_leftNeedle, &m_lava, &m_light, &m_lamp}) {
    if (*sprite) (*sprite)->Release();
    sprite->reset();
  }
  for (CLayoutCell*& arrow : m_arrows) arrow = nullptr;  // they go with the root cell
  m_infoLumen = m_infoFeu = nullptr;
}

void CBoitierDeCommandeInterface::Release() {
  // Own sprites first; the base then releases the rest, and the arrow pointers are already null by
  // that time.
  ReleaseOwn();
  CScreenInterface::Release();
}

}  // namespace Vorngen
