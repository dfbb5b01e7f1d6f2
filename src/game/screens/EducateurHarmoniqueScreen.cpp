// The harmonic educator: its keyboards, tones and pairing, the press handler, the mismatch lock,
// the win with its level and reward, and the failure display.
#include "game/screens/EducateurHarmoniqueScreen.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/screens/PuzzleParts.h"
#include "game/screens/ScreenSprites.h"
#include "host/Random.h"
#include "script/ScriptFunction.h"
#include "sound/SoundManagerEx.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

namespace {

// Runs a pairing game on two boards of sixteen keys, tied together by a shuffled permutation that
// can be found by ear, since a lunar key plays the tone of its partner. A click goes from
// OnScreenEvent through Press to PressLunar or PressIdeogram, which change key states and start
// timed waits; UpdateScreen ends those waits by the clock and Draw paints the states. While a wait
// runs, clicks on keys are ignored. A win updates the level kept in a script global and closes the
// module after a delay, while a loss deals a new board.
constexpr int kCursorOver = 12;
constexpr int kCursorElsewhere = 8;
constexpr const char* kStopCommand = "StopEducateurHarmoniquePuzzle";
constexpr const char* kNoIdeogram = "-1 255 255 255 0";

const ScreenInterfaceSpec kEducateurInterfaceSpec = puzzle::ScriptedPuzzleInterfaceSpec(true);

// The sounds are created, played and destroyed under this name, so the three agree: tone 5 is
// "eh5".
std::string ToneName(int tone) { return "eh" + std::to_string(tone); }

}  // namespace

const ScreenModuleSpec CEducateurHarmoniqueModule::kSpec = [] {
  ScreenModuleSpec spec{"EducateurHarmonique", "scp\\Puzzles\\EducateurHarmonique.scp",
                        "scp\\Puzzles\\EducateurHarmoniqueInterface.scp"};
  spec.designWidth = CEducateurHarmoniqueInterface::kDesignWidth;
  spec.designHeight = CEducateurHarmoniqueInterface::kDesignHeight;
  spec.currentFirst = true;
  return spec;
}();

CEducateurHarmoniqueInterface::CEducateurHarmoniqueInterface(int width, int height)
    : CScreenInterface(width, height, kEducateurInterfaceSpec) {
  // The identity is already a valid permutation; ResetBoard replaces it with a shuffled one.
  for (int k = 0; k < kKeys; ++k) m_pairing[k] = k;
}

CEducateurHarmoniqueInterface::~CEducateurHarmoniqueInterface() {
  CEducateurHarmoniqueInterface::Release();
}

// The number of errors tolerated, not the one that loses: at level 2 the sixteenth error loses. -1
// means no limit, and levels other than 0, 1 and 2 allow no error at all.
int CEducateurHarmoniqueInterface::ErrorsAllowed(int level) {
  switch (level) {
    case 0:
      return -1;
    case 1:
      return 30;
    case 2:
      return 15;
    default:
      return 0;
  }
}

// Here e is the number of errors in the game just won; fewer errors give a higher level and
// reward. From level 0, 5 errors lead to level 3 with a reward of 20, and 31 errors to level 1
// with none.
void CEducateurHarmoniqueInterface::LevelAfterWin(int level, int e, int& newLevel, int& reward) {
  newLevel = level;
  reward = 0;
  switch (level) {
    case 0:
      // Tested from the worst result to the best, so each branch needs just its lower bound: 18 to
      // 30 errors lead to level 2.
      if (e > 30)
        newLevel = 1;
      else if (e >= 18)
        newLevel = 2, reward = 10;
      else if (e >= 2)
        newLevel = 3, reward = 20;
      else
        newLevel = 4, reward = 40;
      break;
    case 1:
      if (e > 17)
        newLevel = 2, reward = 10;
      else if (e >= 2)
        newLevel = 3, reward = 20;
      else
        newLevel = 4, reward = 30;
      break;
    case 2:
      if (e > 1)
        newLevel = 3, reward = 10;
      else
        newLevel = 4, reward = 30;
      break;
    case 3:
      // The errors play no part here, as ErrorsAllowed(3) is 0 and a single one loses the game.
      newLevel = 4, reward = 20;
      break;
    case 4:
      newLevel = 4;
      break;
    default:
      break;  // other levels stay as they are, without reward
  }
}

// A Fisher-Yates shuffle. Swapping keeps the result a permutation, so each ideogram has exactly
// one lunar key and sixteen matches can be reached.
std::array<int, CEducateurHarmoniqueInterface::kKeys>
CEducateurHarmoniqueInterface::ShufflePairing() {
  std::array<int, kKeys> pairing;
  for (int k = 0; k < kKeys; ++k) pairing[k] = k;
  for (int i = 1; i < kKeys; ++i) {
    // The mask keeps the random value between 0 and 32767, so the remainder is a valid index from
    // 0 to i; j equal to i leaves the element in place.
    const int j = (host::Rand() & 0x7FFF) % (i + 1);
    std::swap(pairing[i], pairing[j]);
  }
  return pairing;
}

// Accepts the -1 that IdeogramKeyOf gives for other cells and answers -1 as well.
int CEducateurHarmoniqueInterface::IdeogramOfKey(int key) {
  static constexpr int kIdeograms[kKeys] = {1, 6, 3, 12, 8, 13, 4, 10, 0, 2, 14, 9, 11, 15, 7, 5};
  return key >= 0 && key < kKeys ? kIdeograms[key] : -1;
}

bool CEducateurHarmoniqueInterface::BuildScreen() {
  CCore* core = CCore::GetInstance();
  auto background = std::make_unique<CJpegItem>();
  if (background->Create("JPGBackground", "jpg\\SV_educateur_fond.jpg", &core->GetWindow(), 0.0f,
                         0.0f))
    m_background = std::move(background);
  m_reset = NewPixelCell("CANCEL", 186, 502, 58, 63, kDesignWidth, kDesignHeight);
  if (auto sprite =
          NewScreenSprite("SPR_CANCEL", "Spr\\SV_bouton_cancel.SPR", kDesignWidth, kDesignHeight))
    m_reset->SetItem(sprite.release());
  m_reset->m_placement = 16;
  m_rootCell->AddCell(m_reset);
  // The keyboards are drawn by Draw as whole sprites. The key cells made below hold no item and
  // serve to catch the mouse.
  m_lunarKeyboard = NewScreenSprite("SPR_CLAVIER_LUNAIRES", "Spr\\SV_boutons_lunaires.SPR",
                                    kDesignWidth, kDesignHeight);
  m_ideogramKeyboard = NewScreenSprite("SPR_CLAVIER_IDEOGRAMMES", "Spr\\SV_boutons_ideogrammes.SPR",
                                       kDesignWidth, kDesignHeight);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Keys are numbered along the rows: i = 2, j = 1 is key 6, with its lunar cell at x = 266 +
      // 112 = 378 and y = 193, and its ideogram cell at x = 676.
      const int k = i + 4 * j, y = 131 + 62 * j;
      const std::string index = "(" + std::to_string(k) + ")";
      m_lunarCells[k] = NewPixelCell(("LUNAIRE" + index).c_str(), 266 + 56 * i, y, 48, 43,
                                     kDesignWidth, kDesignHeight);
      m_rootCell->AddCell(m_lunarCells[k]);
      m_ideogramCells[k] = NewPixelCell(("IDEO" + index).c_str(), 564 + 56 * i, y, 48, 43,
                                        kDesignWidth, kDesignHeight);
      m_rootCell->AddCell(m_ideogramCells[k]);
    }
  }
  m_errorBar = NewScreenSprite("SPR_ERROR", "Spr\\SV_barre_etat.SPR", kDesignWidth, kDesignHeight);
  m_whiteDiode = NewScreenSprite("SPR_DIODE_BLANCHE", "Spr\\SV_diode_blanche.SPR", kDesignWidth,
                                 kDesignHeight);
  m_blueDiode =
      NewScreenSprite("SPR_DIODE_BLEUE", "Spr\\SV_diode_bleue.SPR", kDesignWidth, kDesignHeight);
  m_redDiode =
      NewScreenSprite("SPR_DIODE_ROUGE", "Spr\\SV_diode_rouge.SPR", kDesignWidth, kDesignHeight);
  m_greenDiode =
      NewScreenSprite("SPR_DIODE_VERTE", "Spr\\SV_diode_verte.SPR", kDesignWidth, kDesignHeight);
  ResetBoard();
  // Starts at 0 in case the call leaves it untouched. The global is a float, while the level is
  // used as a whole number.
  float level = 0.0f;
  CScriptFunction::GetGlobalFloat(kLevelGlobal, level);
  m_level = static_cast<int>(level);
  if (m_soundManager)
    for (int tone = 0; tone < kKeys; ++tone) {
      char file[32];
      // Four groups of four letters: tone 6 gives 6 / 4 + 1 = 2 and 'A' + 2, hence
      // "WAV/P_EH_2C.wav".
      std::snprintf(file, sizeof file, "WAV/P_EH_%d%c.wav", tone / 4 + 1, 'A' + tone % 4);
      m_soundManager->CreateSound(ToneName(tone).c_str(), file, 0, false, true);
    }
  m_built = true;
  return true;
}

// Deals a new board at the same level. The wait flags are left alone: a mismatch wait still
// running blocks the keys until it ends, and then finds them idle already.
void CEducateurHarmoniqueInterface::ResetBoard() {
  m_errors = 0;
  m_matches = 0;
  m_whiteFrame = 0;
  m_selected = -1;
  m_lunar.fill(kIdle);
  m_ideogram.fill(kIdle);
  m_pairing = ShufflePairing();
}

void CEducateurHarmoniqueInterface::PlayTone(int tone) {
  if (m_soundManager) m_soundManager->PlaySound(ToneName(tone).c_str(), 0, 0);
}

void CEducateurHarmoniqueInterface::HudCommand(const char* command, const char* arguments) {
  if (m_hud) m_hud->OnCommand(command, arguments);
}

// The null test matters because Release empties the array, and a null cell would then match key 0.
int CEducateurHarmoniqueInterface::LunarKeyOf(const CLayoutCell* cell) const {
  for (int k = 0; k < kKeys; ++k)
    if (cell && cell == m_lunarCells[k]) return k;
  return -1;
}

int CEducateurHarmoniqueInterface::IdeogramKeyOf(const CLayoutCell* cell) const {
  for (int k = 0; k < kKeys; ++k)
    if (cell && cell == m_ideogramCells[k]) return k;
  return -1;
}

const char* CEducateurHarmoniqueInterface::OnScreenCommand(const char* command, const char*) {
  if (m_built && command && std::strcmp(command, kStopCommand) == 0)
    CCore::GetInstance()->CloseModule();
  return nullptr;  // every command goes on to the HUD
}

void CEducateurHarmoniqueInterface::OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) {
  // Caught before the base class, and the return keeps the base from handling the same release.
  // Once a pair has been matched, leaving asks for confirmation; ResetBoard does not clear that
  // mark.
  if (cell && cell->m_name == "BackToGame" && code == kItemEventRelease && argument == 1) {
    if (m_matchedOnce) {
      if (CGameCore* game = CGameCore::Get()) game->OpenMsgBox(674, 675, -1, 676);
    } else {
      CCore::GetInstance()->CloseModule();
    }
    return;
  }
  CScreenInterface::OnItemEvent(cell, code, argument);
}

void CEducateurHarmoniqueInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  if (!m_built || !cell) return;
  const int lunar = LunarKeyOf(cell), ideogram = IdeogramKeyOf(cell);
  const bool key = lunar >= 0 || ideogram >= 0;
  switch (code) {
    case kItemEventEnter: {
      Press(cell, code);
      // The cursor changes just over what can be pressed: the reset button or an idle key. Testing
      // the index first keeps -1 out of the state arrays.
      if (cell == m_reset || (ideogram >= 0 && m_ideogram[ideogram] == kIdle) ||
          (lunar >= 0 && m_lunar[lunar] == kIdle))
        m_cursor = kCursorOver;
      char text[32];
      std::snprintf(text, sizeof text, "%d 255 255 255 0", IdeogramOfKey(ideogram));
      HudCommand("DisplayIdeogram", ideogram >= 0 ? text : kNoIdeogram);
      if (cell == m_reset) HudCommand("DisplayText", "2720 255 255 255 0");
      break;
    }
    case kItemEventLeave:
      Press(cell, code);
      if (cell == m_reset || key) m_cursor = kCursorElsewhere;
      HudCommand("DisplayIdeogram", kNoIdeogram);
      HudCommand("ClearText", "");
      break;
    case kItemEventClic:
    case kItemEventRelease:
      if (argument == 1) Press(cell, code);
      break;
    default:
      break;
  }
}

void CEducateurHarmoniqueInterface::Press(CLayoutCell* cell, int code) {
  if (cell == m_reset) {
    CSprItem* sprite = CellSprite(m_reset);
    // The reset button still works during a mismatch wait, but not during the wait that follows a
    // win or a loss.
    if (code == kItemEventClic && !m_stateWait) {
      if (sprite && sprite->m_frameCount >= 2) sprite->m_curFrame = 1;
      if (m_hud) m_hud->RaiseSoundEvent("P_ButtonClick", 0);
      ResetBoard();
    } else {
      // Entering, leaving and releasing all bring the button back to its raised frame 0, as does a
      // click during the closing wait.
      SetSpriteFrame(sprite, 0);
    }
    return;
  }
  // Blocking the keys keeps m_wrongLunar and m_wrongIdeogram from being overwritten before
  // UpdateScreen has put those keys back.
  if (code != kItemEventClic || m_mismatchWait || m_stateWait) return;
  if (const int lunar = LunarKeyOf(cell); lunar >= 0) PressLunar(lunar);
  if (const int ideogram = IdeogramKeyOf(cell); ideogram >= 0) PressIdeogram(ideogram);
}

// Choosing a second lunar key while one is selected sets the first back to idle and starts the
// mismatch wait, without counting an error. The new key becomes the selection and plays the tone
// of its partner.
void CEducateurHarmoniqueInterface::PressLunar(int key) {
  if (key == m_selected || m_lunar[key] == kMatched) return;
  if (m_selected >= 0 && m_lunar[m_selected] == kSelected) {
    m_lunar[m_selected] = kIdle;
    m_mismatchWait = true;
    m_mismatchStart = m_lastFrame;
  }
  m_selected = key;
  if (m_lunar[key] == kIdle) {
    // The white diode keeps frame 1 until an idle ideogram is pressed or the board is reset.
    m_whiteFrame = 1;
    m_lunar[key] = kSelected;
    PlayTone(m_pairing[key]);
  }
}

// With m_pairing[3] equal to 9, lunar key 3 and ideogram 9 form a pair. An ideogram pressed with
// no lunar key selected plays its tone and goes back to idle after the wait, with no error
// counted.
void CEducateurHarmoniqueInterface::PressIdeogram(int key) {
  if (m_ideogram[key] == kIdle) {
    m_whiteFrame = 0;
    m_ideogram[key] = kSelected;
    PlayTone(key);
    if (m_selected >= 0) {
      if (key == m_pairing[m_selected]) {
        m_lunar[m_selected] = m_ideogram[key] = kMatched;
        m_matchedOnce = true;
        ++m_matches;
      } else {
        // Both keys stay selected during the wait, so the wrong pair remains visible until
        // UpdateScreen sets them back.
        m_wrongLunar = m_selected;
        m_wrongIdeogram = key;
        m_mismatchWait = true;
        m_mismatchStart = m_lastFrame;
        ++m_errors;
      }
    } else {
      m_wrongIdeogram = key;
      m_mismatchWait = true;
      m_mismatchStart = m_lastFrame;
    }
    // Dropped whatever the outcome, so the next attempt starts again from a lunar key.
    m_selected = -1;
  }
  const int allowed = ErrorsAllowed(m_level);
  // The first test is needed for level 0: its limit of -1 would otherwise count as exceeded with
  // no error made.
  if (allowed >= 0 && m_errors > allowed) {
    m_won = false;
    m_lost = true;
    m_stateWait = true;
    m_stateStart = m_lastFrame;
  } else if (m_matches == kKeys) {
    Win();
  }
}

void CEducateurHarmoniqueInterface::Win() {
  m_won = true;
  m_lost = false;
  m_stateWait = true;
  m_stateStart = m_lastFrame;
  NotifyPuzzleEnd(CEducateurHarmoniqueModule::kSpec.typeName);
  m_cursorHidden = true;
  CCore::GetInstance()->ShowCursor(false);
  int level = m_level, reward = 0;
  // Needs the level and errors of the game just played, so m_level and m_errors change after this
  // call.
  LevelAfterWin(m_level, m_errors, level, reward);
  if (reward > 0 && m_hud) m_hud->RaiseQIEvent(reward);
  m_level = level;
  CScriptFunction::SetGlobalFloat(kLevelGlobal, static_cast<float>(level));
  // Draw places the error bar from this count, so the bar is back at its start during the closing
  // wait.
  m_errors = 0;
}

void CEducateurHarmoniqueInterface::UpdateScreen(int ms) {
  // Unsigned, so the differences below stay right when the counter passes the largest signed
  // value.
  const uint32_t now = static_cast<uint32_t>(ms);
  ChangeCursor(m_cursor);
  if (m_hud) m_hud->UpdateQICounter();
  // The press handlers get no time of their own and start their waits from this value.
  m_lastFrame = now;
  if (m_stateWait) {
    if (m_won && now - m_stateStart > kWonMs) {
      m_cursorHidden = false;
      CCore::GetInstance()->ShowCursor(true);
      CCore::GetInstance()->CloseModule();
      m_stateWait = false;
    } else if (m_lost && now - m_stateStart > kLostMs) {
      // The level is unchanged and the module stays open, so the player tries again at once.
      ResetBoard();
      m_lost = false;
      HudCommand("ClearText", "");
      m_stateWait = false;
    }
  }
  if (m_mismatchWait && now - m_mismatchStart > kMismatchMs) {
    // A key goes back to idle just when it is still selected, since a reset during the wait may
    // have done it already. A negative index means that side has no wrong key.
    if (m_wrongIdeogram >= 0 && m_ideogram[m_wrongIdeogram] == kSelected)
      m_ideogram[m_wrongIdeogram] = kIdle;
    if (m_wrongLunar >= 0 && m_lunar[m_wrongLunar] == kSelected) m_lunar[m_wrongLunar] = kIdle;
    m_mismatchWait = false;
    m_wrongIdeogram = m_wrongLunar = -1;
  }
  // Sent at each frame of the loss. When the wait ends, m_lost is already false here, so the
  // cleared text is not written again.
  if (m_lost) HudCommand("DisplayText", "3924 255 255 255 0");
}

// Visits the sprites that belong to no cell, skipping null ones. ReleaseResources and Refresh
// reach them through this list, so a new loose sprite needs an entry here.
template <typename Op>
void CEducateurHarmoniqueInterface::ForEachLooseSprite(Op op) const {
  for (const auto* sprite : {&m_lunarKeyboard, &m_ideogramKeyboard, &m_errorBar, &m_whiteDiode,
                             &m_blueDiode, &m_redDiode, &m_greenDiode})
    if (*sprite) op(**sprite);
}

void CEducateurHarmoniqueInterface::DrawKeyboard(CSprItem* keyboard,
                                                 const std::array<int, kKeys>& states) {
  // Three frames per key, picked by the state's value: key 5 in state 2 uses frame 17. The state
  // constants must therefore stay within 0 to 2.
  for (int k = 0; k < kKeys; ++k) DrawSpriteFrame(keyboard, 3 * k + states[k]);
}

void CEducateurHarmoniqueInterface::Draw() {
  CScreenInterface::Draw();  // the background, the HUD's information background, the cells
  DrawKeyboard(m_lunarKeyboard.get(), m_lunar);
  DrawKeyboard(m_ideogramKeyboard.get(), m_ideogram);
  DrawSpriteFrame(m_whiteDiode.get(), m_whiteFrame);
  // Blinks by tenths of a second: dark at 1250 ms (12 is even), lit at 1350 ms (13 is odd).
  if (m_stateWait && (m_lastFrame / 100) % 2 == 1) {
    if (m_lost) DrawSpriteFrame(m_redDiode.get(), 0);
    if (m_won) DrawSpriteFrame(m_greenDiode.get(), 0);
  }
  if (m_blueDiode)
    for (int i = 0; i < m_level && i < m_blueDiode->m_frameCount; ++i)
      DrawSpriteFrame(m_blueDiode.get(), i);
  if (m_level > 0 && m_errorBar) {
    // The bar grows by moving its clip edge. The last tolerated error puts it at 639 on both
    // limited levels, 399 + 30 x 8 and 399 + 15 x 16; from level 3 on, the first error jumps to
    // 653.
    const int step = m_level == 1 ? 8 : m_level == 2 ? 16 : 254;
    const int right = 399 + m_errors * step;
    const int width = CCore::GetInstance()->GetGameWidth();
    // The edge is computed in design pixels and scaled to the real width. Multiplying first keeps
    // the integer division from cutting the ratio down to a whole number.
    m_errorBar->SetClipRight(width == kDesignWidth ? right : right * width / kDesignWidth);
    m_errorBar->Draw();
  }
}

void CEducateurHarmoniqueInterface::ReleaseResources() {
  ForEachLooseSprite([](CSprItem& sprite) { sprite.ReleaseSurfaces(); });
  CScreenInterface::ReleaseResources();
}

void CEducateurHarmoniqueInterface::Refresh() {
  ForEachLooseSprite([](CSprItem& sprite) { sprite.Refresh(); });
  CScreenInterface::Refresh();
}

bool CEducateurHarmoniqueInterface::PlayDialog(const char* name, int mode, int replyId,
                                               const CColor* color,
                                               CSoundManagerEx* soundManager) {
  m_reply = replyId;
  return CScreenInterface::PlayDialog(name, mode, replyId, color, soundManager);
}

void CEducateurHarmoniqueInterface::EndDialog() {
  m_reply = -1;
  CScreenInterface::EndDialog();
}

void CEducateurHarmoniqueInterface::Release() {
  // Skipped on a second call, such as the destructor's after an explicit Release.
  if (m_built) {
    // A screen closed during the closing wait gives the cursor back.
    if (m_cursorHidden)
      if (CCore* core = CCore::PeekInstance()) core->ShowCursor(true);
    m_cursorHidden = m_stateWait = m_mismatchWait = false;
    if (m_soundManager)
      for (int tone = 0; tone < kKeys; ++tone)
        if (m_soundManager->HasSound(ToneName(tone).c_str()))
          m_soundManager->DestroySound(ToneName(tone).c_str());
    m_errorBar.reset();
    m_whiteDiode.reset();
    m_blueDiode.reset();
    m_redDiode.reset();
    m_greenDiode.reset();
    m_lunarKeyboard.reset();
    m_ideogramKeyboard.reset();
    if (m_background) m_background->Release();
    m_background.reset();
    // The cells were added to the root cell, so the pointers are dropped here without deleting
    // anything.
    m_reset = nullptr;
    m_lunarCells = m_ideogramCells = {};
    m_built = false;
  }
  CScreenInterface::Release();
}

}  // namespace Vorngen
