// The numeric keypad: its two rules, the questions drawn at random, the keys building the
// answers, the diode's blinking after a validation, and the reward.
#include "game/screens/ClavierNumeriqueScreen.h"

#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "host/CodePage.h"
#include "host/Random.h"
#include "script/ScriptFunction.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

namespace {

// Runs a puzzle where the player enters two figures from 0 to 19 that must match values derived
// from two drawn ones. BuildScreen picks the rule, draws a question and lays out the cells; clicks
// then go through OnScreenEvent to PressKey, which changes the answer m_edited points at. Validate
// only records the verdict and a start time; UpdateScreen later blinks the diode, then ends the
// puzzle or asks again. The first figure sits in the right-hand cell, index 1, and the second in
// the left-hand one, index 0.
constexpr int kScVariant = 6;
constexpr int kValues = 20;  // the figures 0 to 19
constexpr int kLearntIdeogram = 7;
constexpr int kBlinkStepMs = 100;
constexpr int kDiodePeriodMs = 200;
constexpr const char* kFigures = "Spr\\SC_points_barre.SPR";

CClavierNumeriqueInterface::RandomSource g_random = nullptr;

// int(scale r / 32767 + 0.5), the quotient taken as r times the single-precision 1/32767.
int DrawValue(int scale) {
  // For r from 0 to 32767 the result runs from 0 to scale inclusive. With scale 13, r = 0 gives
  // 0.5, cut to 0, and r = 32767 gives 13.5, cut to 13; the two end values come up about half as
  // often as the others.
  constexpr float kInverse = 1.0f / 32767.0f;
  const int r = g_random ? g_random() : host::Rand();
  return static_cast<int>(static_cast<float>(scale) * (static_cast<float>(r) * kInverse) + 0.5f);
}

void ShowInfo(CMainInterface* hud, int textId) {
  const std::string arguments = std::to_string(textId) + " 255 255 255 0";
  puzzle::HudCommand(hud, "DisplayInfo", arguments.c_str());
}

}  // namespace

// The source is shared by every keypad screen and used from the next draw on, so it must be set
// before BuildScreen to affect the first question.
void CClavierNumeriqueInterface::SetRandomSource(RandomSource source) { g_random = source; }

const ScreenModuleSpec CClavierNumeriqueModule::kSpec =
    puzzle::PuzzleModuleSpec("ClavierNumerique", "scp\\Puzzles\\ClavierNumerique.scp",
                             "scp\\Puzzles\\ClavierNumeriqueInterface.scp");

CClavierNumeriqueInterface::CClavierNumeriqueInterface(int width, int height)
    : CScreenInterface(width, height, [] {
        ScreenInterfaceSpec spec = ScreenInterfaceSpec::WithTheHud();
        spec.drawsHudInfo = true;
        return spec;
      }()) {}

CClavierNumeriqueInterface::~CClavierNumeriqueInterface() { ReleaseOwn(); }

bool CClavierNumeriqueInterface::BuildScreen() {
  float variant = 0.0f;
  // A missing global or a value other than 6 selects the second rule.
  const bool sc = CScriptFunction::GetGlobalFloat("nPuzzle6SC", variant) && variant == kScVariant;
  m_background = puzzle::MakeBackground(sc ? "jpg\\SC_puzzle_fond.jpg" : "jpg\\SL_puzzle_fond.jpg");
  m_variant = sc ? kScVariant : 0;
  // Needs m_variant, which chooses the rule, and must precede ResetAnswer below, which shows the
  // drawn figures.
  NewQuestion();
  if (m_background) m_background->SetVisible(true);

  using puzzle::AddSpriteCell;
  using puzzle::MakeSprite;
  m_focus = AddSpriteCell(m_rootCell, "FOCUS", {0, 0, 0, 0},
                          MakeSprite("SPR_FOCUS", "Spr\\SC_focus.SPR", 1), false);
  for (int i = 0; i < 2; ++i)
    m_questions[i] = AddSpriteCell(
        m_rootCell, "QUESTION(" + std::to_string(i) + ")", {430 + 114 * i, 206, 56, 50},
        MakeSprite("SPR_QUESTION(" + std::to_string(i) + ")", kFigures, 0), true);
  for (int i = 0; i < 2; ++i)
    m_answers[i] =
        AddSpriteCell(m_rootCell, "ANSWER(" + std::to_string(i) + ")", {430 + 114 * i, 305, 56, 50},
                      MakeSprite("SPR_ANSWER(" + std::to_string(i) + ")", kFigures, 0), true);
  // The clear key is the cell "ENTER" and the validate key the cell "CANCEL".
  m_clear = AddSpriteCell(m_rootCell, "ENTER", {426, 426, 56, 56},
                          MakeSprite("SPR_CANCEL(2)", "Spr\\SC_annuler.SPR", 0), false);
  m_validate = AddSpriteCell(m_rootCell, "CANCEL", {547, 429, 83, 48},
                             MakeSprite("SPR_ENTER(2)", "Spr\\SC_valider.SPR", 0), false);
  m_dot = AddSpriteCell(m_rootCell, "POINT", {436, 372, 41, 40},
                        MakeSprite("SPR_POINT(2)", "Spr\\SC_bouton01.SPR", 0), false);
  m_bar = AddSpriteCell(m_rootCell, "BAR", {545, 378, 86, 33},
                        MakeSprite("SPR_BAR(2)", "Spr\\SC_bouton05.SPR", 0), false);
  m_diode =
      AddSpriteCell(m_rootCell, "DIODE", {1, 1, 1, 1},
                    MakeSprite("SPR_DIODEG(2)", "Spr\\SC_diode.SPR", 0, kDiodePeriodMs), false);
  m_diode->SetActive(false);
  m_editedCell = m_answers[1];
  ResetAnswer();
  return true;
}

CLayoutCell* CClavierNumeriqueInterface::GetCell(const char* name) const {
  for (CLayoutCell* cell : {m_questions[0], m_questions[1], m_answers[0], m_answers[1], m_validate,
                            m_clear, m_dot, m_bar, m_focus, m_diode})
    if (cell && host::EqualsNoCase(cell->m_name.c_str(), name)) return cell;
  return nullptr;
}

// Both rules keep the expected values within 0 to 19, the figures the keys can build. The first
// rule draws at most 13 and adds 6, giving 19 at most. The second draws 18 or 19, so adding 2
// always wraps to 0 or 1, and the second figure gains 2, its offset of 1 plus one carried: 18 and
// 5 expect 0 and 7.
void CClavierNumeriqueInterface::NewQuestion() {
  if (m_variant == kScVariant) {
    m_firstOffset = 6;
    m_secondOffset = 0;
    m_firstQuestion = DrawValue(13);
    m_secondQuestion = DrawValue(19);
    m_firstExpected = m_firstQuestion + m_firstOffset;
    m_secondExpected = m_secondQuestion + m_secondOffset;
  } else {
    m_firstOffset = 2;
    m_secondOffset = 1;
    m_firstQuestion = 18 + DrawValue(1);
    m_secondQuestion = DrawValue(17);
    m_firstExpected = (m_firstQuestion + 2) % kValues;
    m_secondExpected = m_secondQuestion + 2;
  }
}

// Serves the clear key as well as a new question, so it redraws the current figures without
// changing them. A figure's value is also its sprite frame. m_edited and m_editedCell must change
// together, or a key would alter one answer and redraw the other.
void CClavierNumeriqueInterface::ResetAnswer() {
  m_firstAnswer = m_secondAnswer = 0;
  for (CLayoutCell* answer : m_answers) puzzle::SetCellFrame(answer, 0);
  puzzle::SetCellFrame(m_questions[0], m_secondQuestion);
  puzzle::SetCellFrame(m_questions[1], m_firstQuestion);
  m_edited = &m_firstAnswer;
  m_editedCell = m_answers[1];
  puzzle::SetCellFrame(m_focus, 1);
}

bool CClavierNumeriqueInterface::IsKey(const CLayoutCell* cell) const {
  return cell && (cell == m_clear || cell == m_validate || cell == m_dot || cell == m_bar);
}

// The answer fields take clicks but are not keys: frames 0 and 1 show a key released or pressed,
// whereas on an answer they would change the displayed figure.
bool CClavierNumeriqueInterface::IsClickable(const CLayoutCell* cell) const {
  return IsKey(cell) || (cell && (cell == m_answers[0] || cell == m_answers[1]));
}

void CClavierNumeriqueInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  switch (code) {
    case kItemEventEnter:
      if (!IsClickable(cell)) break;
      m_cursor = puzzle::kPointingCursor;
      if (cell == m_clear) ShowInfo(m_hud, 2084);
      if (cell == m_validate) ShowInfo(m_hud, 2079);
      break;
    case kItemEventLeave:
      if (IsClickable(cell)) {
        m_cursor = puzzle::kArrowCursor;
        // Resets a key left while held down, since its release may then happen outside the cell.
        if (IsKey(cell)) puzzle::SetCellFrame(cell, 0);
      }
      puzzle::HudCommand(m_hud, "ClearInfo", "");
      break;
    case kItemEventClic:
      // Clicks are ignored while the diode blinks, so the judged answer stays put and the blinking
      // cannot be restarted.
      if (argument != 1 || m_validating) break;
      if (IsKey(cell)) puzzle::SetCellFrame(cell, 1);
      PressKey(cell);
      break;
    case kItemEventRelease:
      if (argument == 1 && IsKey(cell)) puzzle::SetCellFrame(cell, 0);
      break;
    default:
      break;
  }
}

// Allows at most four dots and three bars, which keeps the value within 0 to 19. A bar is accepted
// at 14, as 19 / 5 is 3, and refused at 15, as 20 / 5 is 4. A dot is accepted at 13 and refused at
// 14, where 15 is a multiple of 5. The keys only add, so lowering a figure takes the clear key.
void CClavierNumeriqueInterface::AddToEdited(int step) {
  const int v = *m_edited;
  const bool refused = step == 5 ? (v + 5) / 5 >= 4 : (v + 1) % 5 == 0;
  if (refused) {
    puzzle::RaiseSound(m_hud, "P_Echec");
    return;
  }
  puzzle::RaiseSound(m_hud, "P_ButtonClick");
  *m_edited = v + step;
  puzzle::SetCellFrame(m_editedCell, *m_edited);
}

void CClavierNumeriqueInterface::PressKey(CLayoutCell* cell) {
  if (!cell) return;
  if (cell == m_bar) {
    AddToEdited(5);
  } else if (cell == m_dot) {
    AddToEdited(1);
  } else if (cell == m_clear) {
    CGameCore* game = CGameCore::Get();
    // Clearing a non-zero answer teaches the ideogram if it is not yet known. This has to run
    // before ResetAnswer, which zeroes the answers it tests.
    if (game && !game->GetIdeogramBook().IsIdeogramKnown(kLearntIdeogram) &&
        (m_firstAnswer != 0 || m_secondAnswer != 0)) {
      ShowInfo(m_hud, 2036);
      game->GetIdeogramBook().LearnIdeogram(kLearntIdeogram);
    }
    puzzle::RaiseSound(m_hud, "P_ButtonClick");
    ResetAnswer();
  } else if (cell == m_answers[1]) {
    m_edited = &m_firstAnswer;
    m_editedCell = m_answers[1];
    puzzle::SetCellFrame(m_focus, 1);
  } else if (cell == m_answers[0]) {
    m_edited = &m_secondAnswer;
    m_editedCell = m_answers[0];
    puzzle::SetCellFrame(m_focus, 0);
  } else if (cell == m_validate) {
    Validate();
  }
}

void CClavierNumeriqueInterface::Validate() {
  m_validationRight = m_firstAnswer == m_firstExpected && m_secondAnswer == m_secondExpected;
  puzzle::RaiseSound(m_hud, m_validationRight ? "P_ButtonClick" : "P_Echec");
  // A click carries no time, so the blinking is counted from the last time UpdateScreen received.
  m_validationStart = m_lastFrame;
  m_validating = true;
}

void CClavierNumeriqueInterface::ShowDiode(bool right, bool active) {
  CSprItem* diode = puzzle::CellSprite(m_diode);
  puzzle::SetFrame(diode, right ? 0 : 1);
  // Stopping the sprite's own animation holds the frame of the verdict; the blinking comes from
  // switching the cell on and off.
  if (diode) diode->SetAnimated(false);
  if (m_diode) m_diode->SetActive(active);
}

void CClavierNumeriqueInterface::Reward() {
  if (!m_hud) return;
  if (m_variant == kScVariant) {
    // Three wrong validations leave 17; from twenty on nothing is raised. The other rule ignores
    // the errors.
    if (20 - m_errors > 0) m_hud->RaiseQIEvent(20 - m_errors);
  } else {
    m_hud->RaiseChangeQIEvent("PuzzleClavierNumerique");
  }
}

void CClavierNumeriqueInterface::UpdateScreen(int ms) {
  const uint32_t now = static_cast<uint32_t>(ms);
  puzzle::ChangeCursor(m_cursor);
  if (m_hud) m_hud->UpdateQICounter();
  m_lastFrame = now;
  if (!m_validating) return;
  // The unsigned difference stays right when the clock wraps. The diode follows the clock's own
  // 100 ms steps, not the start time: it is off at 1250 (step 12) and on at 1350 (step 13).
  if (now - m_validationStart <= kBlinkMs) {
    ShowDiode(m_validationRight, (now / kBlinkStepMs) % 2 == 1);
    return;
  }
  // Cleared before the outcome is handled, so the reward or the error count is applied once per
  // validation.
  m_validating = false;
  ShowDiode(m_validationRight, false);
  if (m_validationRight) {
    Reward();
    CScriptedObject* module = CCore::GetInstance()->GetActiveModule();
    EndPuzzle(module ? module->GetTypeName().c_str() : "");
    return;
  }
  ++m_errors;
  // The new figures must be drawn before ResetAnswer shows them.
  NewQuestion();
  ResetAnswer();
}

// Called by both Release and the destructor. With the pointers null, GetCell finds nothing and no
// cell counts as a key any more.
void CClavierNumeriqueInterface::ReleaseOwn() {
  puzzle::DestroyBackground(m_background);
  // The cells go with the root cell.
  m_questions[0] = m_questions[1] = m_answers[0] = m_answers[1] = nullptr;
  m_validate = m_clear = m_dot = m_bar = m_focus = m_diode = m_editedCell = nullptr;
}

void CClavierNumeriqueInterface::Release() {
  ReleaseOwn();
  CScreenInterface::Release();
}

}  // namespace Vorngen
