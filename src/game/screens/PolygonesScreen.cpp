// The shapes puzzle: its question banks, the two panels of shape buttons, the operator and level
// diodes, the shutter, and the timed evaluation of a chosen shape.
#include "game/screens/PolygonesScreen.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Core.h"
#include "game/screens/PuzzleParts.h"
#include "game/screens/ScreenSprites.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

namespace {

// Cursor numbers over a shape button and elsewhere. m_cursor starts with the second value, so the
// two have to agree.
constexpr int kCursorOver = 12;
constexpr int kCursorElsewhere = 8;

const ScreenInterfaceSpec kPolygonesInterfaceSpec = puzzle::ScriptedPuzzleInterfaceSpec(false);

// The operator diode's frame offset of each operator code (none, plus, minus, times, divide).
constexpr int kDiodeOffset[] = {0, 1, 0, 2, 3};

}  // namespace

const ScreenModuleSpec CPolygonesModule::kSpec = [] {
  ScreenModuleSpec spec{"Polygones", "scp\\Puzzles\\Polygones.scp",
                        "scp\\Puzzles\\PolygonesInterface.scp"};
  spec.designWidth = CPolygonesInterface::kDesignWidth;
  spec.designHeight = CPolygonesInterface::kDesignHeight;
  spec.currentFirst = true;
  return spec;
}();

// Fills one bank per level. Two rules hold for the questions and must hold for new ones: the
// result lies between 3 and 12, since only those numbers have a shape of their own, and no number
// occurs twice in a question, since each shape has room for one operator.
CPolygonesInterface::CPolygonesInterface(int width, int height)
    : CScreenInterface(width, height, kPolygonesInterfaceSpec) {
  m_banks[0] = {MakeQuestion({"+3", "+6"}), MakeQuestion({"+6", "+4"}),
                MakeQuestion({"+3", "+5"}), MakeQuestion({"+4", "+8"}),
                MakeQuestion({"+5", "+4"}), MakeQuestion({"+3", "+4", "+5"}),
                MakeQuestion({"+3", "+8"}), MakeQuestion({"+3", "+4"}),
                MakeQuestion({"+5", "+6"}), MakeQuestion({"+3", "+7"})};
  m_banks[1] = {MakeQuestion({"+8", "+3"}),        MakeQuestion({"+8", "-5"}),
                MakeQuestion({"+12", "-8"}),       MakeQuestion({"+10", "-3"}),
                MakeQuestion({"+11", "-8"}),       MakeQuestion({"+12", "-3", "-5"}),
                MakeQuestion({"+11", "-5", "-3"}), MakeQuestion({"+10", "-6"}),
                MakeQuestion({"+11", "-4", "-3"}), MakeQuestion({"+6", "-3"})};
  // Operations run strictly from left to right: "*8", "*5", "/4" goes 1, 8, 40, 10. The divisions
  // here leave no remainder, which integer division would drop silently.
  m_banks[2] = {MakeQuestion({"+4", "+7"}),        MakeQuestion({"+7", "-3"}),
                MakeQuestion({"*3", "*4"}),        MakeQuestion({"*8", "*5", "/4"}),
                MakeQuestion({"*12", "*3", "/6"}), MakeQuestion({"*6", "*8", "/4"}),
                MakeQuestion({"*10", "*3", "/5"}), MakeQuestion({"*12", "*3", "/4"}),
                MakeQuestion({"*6", "*4", "/8"}),  MakeQuestion({"*6", "*5", "/10"})};
  m_banks[3] = {MakeQuestion({"+3", "+7", "+8", "-11"}),
                MakeQuestion({"+12", "+11", "-8", "-3", "-9"}),
                MakeQuestion({"+3", "+4", "+5", "+9", "-11"}),
                MakeQuestion({"+9", "+5", "+10", "+11", "+8", "-12", "-3", "-4", "-6", "-7"}),
                MakeQuestion({"*9", "*4", "*6", "/12", "/3"}),
                MakeQuestion({"*12", "*8", "/4", "/6"}),
                MakeQuestion({"+3", "+11", "+8", "-7", "-9"}),
                MakeQuestion({"*5", "*6", "*4", "/8", "/3"}),
                MakeQuestion({"*8", "*9", "/12"}),
                MakeQuestion({"*4", "*7", "*9", "/12", "/3"})};
}

CPolygonesInterface::~CPolygonesInterface() { CPolygonesInterface::Release(); }

// The table gives each number its own shape: 7 is at index 4 and gives shape 2. Shape 0 is also
// the true shape of 8, so a number out of range cannot be told from 8 by the return value.
int CPolygonesInterface::ShapeOfNumber(int number) {
  static constexpr int kShapeOf[] = {1, 8, 7, 4, 2, 0, 5, 3, 6, 9};  // numbers 3 to 12
  return number >= 3 && number <= 12 ? kShapeOf[number - 3] : 0;
}

// Computes the result and notes the operators in one pass, so the lit diodes and the expected
// answer cannot disagree.
CPolygonesInterface::Question CPolygonesInterface::MakeQuestion(
    std::initializer_list<const char*> operations) {
  Question question;
  for (const char* text : operations) {
    if (!text) continue;
    // Skips the sign, so "-5" gives 5 and the switch decides what to do with it. An empty text is
    // not stepped past its end.
    const int n = std::atoi(text + (*text ? 1 : 0));
    int code;
    switch (*text) {
      case '+':
        code = 1, question.result += n;
        break;
      case '-':
        code = 2, question.result -= n;
        break;
      case '*':
        code = 3;
        // A product has to start from 1, but the result starts at 0. A running result that comes
        // back to 0 is also taken as 1.
        question.result = (question.result == 0 ? 1 : question.result) * n;
        break;
      case '/':
        code = 4;
        if (question.result == 0) question.result = 1;
        // Dividing by 0 leaves the result as it is.
        question.result = n != 0 ? question.result / n : question.result;
        break;
      default:
        // Continues the outer loop, so an unknown sign changes neither the result nor the
        // operators.
        continue;
    }
    // A second operation on the same number would overwrite the first one's code while both still
    // count in the result.
    question.operators[ShapeOfNumber(n)] = code;
  }
  return question;
}

// Levels 2 to 4 give banks 1 to 3. Any other level, such as 0 or 7, falls back to bank 0, so a
// level from a script never indexes outside the array.
const std::vector<CPolygonesInterface::Question>& CPolygonesInterface::GetBank(int level) const {
  return m_banks[level >= 2 && level <= kLevels ? level - 1 : 0];
}

// Makes the background, the loose sprites and then both panels of buttons. The first question
// comes last because it sets the operator diodes, which have to exist by then.
bool CPolygonesInterface::BuildScreen() {
  CCore* core = CCore::GetInstance();
  auto background = std::make_unique<CJpegItem>();
  if (background->Create("JPGBackground", "jpg\\PT_formes.jpg", &core->GetWindow(), 0.0f, 0.0f))
    m_background = std::move(background);
  m_shutter =
      NewScreenSprite("SPRVoletTerre", "Spr\\PT_Volet_terre_w04.SPR", kDesignWidth, kDesignHeight);
  // The shutter's frame number is the count of right answers.
  SetSpriteFrame(m_shutter.get(), m_right);
  for (int i = 0; i < kLevels; ++i) {
    const std::string name = "SPRNiveau" + std::to_string(i + 1);
    m_levelDiodes[i] =
        NewScreenSprite(name.c_str(), "Spr\\PT_Diodes_bleues_w04.SPR", kDesignWidth, kDesignHeight);
    SetSpriteFrame(m_levelDiodes[i].get(), i);
  }
  for (int i = 0; i < kShapes; ++i) {
    const std::string name = "SPRVoyant" + std::to_string(i);
    m_operatorDiodes[i] =
        NewScreenSprite(name.c_str(), "Spr\\PT_Diodes_rondes_w04.SPR", kDesignWidth, kDesignHeight);
    // Each shape has four frames in this file, starting at 4 * i; kDiodeOffset picks one of them.
    // A division on shape 3 shows frame 15.
    SetSpriteFrame(m_operatorDiodes[i].get(), 4 * i);
  }
  for (int n = 0; n < kShapes; ++n) {
    // Two rows of five: shape 7 lands at x = 376 + 58 * 2 = 492, y = 220. The cells of both panels
    // share the same place, so only one panel may be shown and active at a time.
    const int x = 376 + 58 * (n % 5), y = n < 5 ? 115 : 220;
    for (int panel = 1; panel <= 2; ++panel) {
      const std::string suffix = std::to_string(panel) + std::to_string(n);
      CLayoutCell* cell =
          NewPixelCell(("WForme" + suffix).c_str(), x, y, 52, 60, kDesignWidth, kDesignHeight);
      if (auto sprite =
              NewScreenSprite(("SPRForme" + suffix).c_str(),
                              panel == 1 ? "Spr\\PT_Formes_w04.SPR" : "Spr\\PT_Formes2_w04.SPR",
                              kDesignWidth, kDesignHeight)) {
        // Each shape has two frames: 2 * n at rest and 2 * n + 1 while pressed.
        SetSpriteFrame(sprite.get(), 2 * n);
        cell->SetItem(sprite.release());
      }
      cell->m_placement = 16;
      // The root cell owns the button from here; the panel arrays only borrow it.
      m_rootCell->AddCell(cell);
      // The first panel is the one in use at the start, the second waits hidden and inactive until
      // ShowPanel switches.
      if (panel == 1) {
        m_panel1[n] = m_current[n] = cell;
      } else {
        m_panel2[n] = cell;
        cell->SetVisible(false);
        cell->SetActive(false);
      }
    }
  }
  m_built = true;
  NextQuestion();
  return true;
}

// Draws again until the index differs from the last one, so no question index comes up twice
// running. As m_question starts at 0, the opening question is never the first of its bank. A bank
// of one question skips the loop.
void CPolygonesInterface::NextQuestion() {
  const std::vector<Question>& bank = GetBank(m_level);
  const int size = static_cast<int>(bank.size());
  int draw = m_question;
  while (size > 1 && draw == m_question) draw = CCore::Random(size);
  // Guards against an index left over from a longer bank.
  m_question = draw < size ? draw : 0;
  const Question& question = bank[m_question];
  for (int i = 0; i < kShapes; ++i) {
    CSprItem* diode = m_operatorDiodes[i].get();
    if (!diode) continue;
    const int code = question.operators[i];
    // Shapes that take no part in the question show no diode. For the others the code picks the
    // frame: a minus on shape 8 gives 4 * 8 + 0 = 32.
    diode->SetVisible(code != 0);
    if (code != 0) SetSpriteFrame(diode, 4 * i + kDiodeOffset[code]);
  }
}

// Shows one panel and hides the other. m_current has to follow, because ShapeOf recognises only
// the buttons it lists.
void CPolygonesInterface::ShowPanel(bool numbers) {
  for (int n = 0; n < kShapes; ++n) {
    for (CLayoutCell* cell : {m_panel1[n], m_panel2[n]}) {
      // True for the second panel's cell when numbers are wanted and for the first panel's cell
      // when they are not.
      const bool shown = (cell == m_panel2[n]) == numbers;
      cell->SetVisible(shown);
      cell->SetActive(shown);
    }
    m_current[n] = numbers ? m_panel2[n] : m_panel1[n];
  }
}

const char* CPolygonesInterface::OnScreenCommand(const char* command, const char* arguments) {
  if (!m_built || !command) return nullptr;
  const char* argument = arguments ? arguments : "";
  if (strcasecmp(command, "SetLevel") == 0) {
    // The level is stored unclamped: GetBank and Evaluate deal with odd values. The first diode
    // stays lit at any level; level 3 lights the first three. A new question is drawn at once, but
    // the right answers so far are kept.
    m_level = std::atoi(argument);
    for (int i = 0; i < kLevels; ++i)
      if (m_levelDiodes[i]) m_levelDiodes[i]->SetVisible(i == 0 || m_level >= i + 1);
    NextQuestion();
  } else if (strcasecmp(command, "DisplayNumbers") == 0) {
    ShowPanel(strcasecmp(argument, "1") == 0);
  } else if (strcasecmp(command, "EndOfVoixOff") == 0) {
    // Ends the dialog only if the reply number is that of the dialog last started, so a late
    // notice from an earlier one does not cut off its successor.
    if (m_reply == std::atoi(argument)) EndDialog();
  }
  return nullptr;  // every command goes on to the HUD
}

// Looks only among the buttons of the panel in use; null or any other cell gives -1, which makes
// OnScreenEvent ignore the event.
int CPolygonesInterface::ShapeOf(const CLayoutCell* cell) const {
  for (int i = 0; i < kShapes; ++i)
    if (cell && cell == m_current[i]) return i;
  return -1;
}

// A press shows the pressed frame and sounds the key; the release stores the answer, which
// UpdateScreen evaluates later. Leaving the button restores its rest frame, so a press dragged off
// does not stay down.
void CPolygonesInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  const int shape = ShapeOf(cell);
  if (shape < 0) return;
  CSprItem* sprite = CellSprite(cell);
  switch (code) {
    case kItemEventEnter:
      m_cursor = kCursorOver;
      break;
    case kItemEventLeave:
      m_cursor = kCursorElsewhere;
      SetSpriteFrame(sprite, 2 * shape);
      break;
    case kItemEventClic:
      if (argument != 1) break;
      if (m_hud) m_hud->RaiseSoundEvent("P_PT_Touche", 0);
      SetSpriteFrame(sprite, 2 * shape + 1);
      break;
    case kItemEventRelease:
      if (argument != 1) break;
      SetSpriteFrame(sprite, 2 * shape);
      m_pending = true;
      m_chosen = shape;
      // Makes UpdateScreen start a new wait on its next frame. A further release during the wait
      // thus replaces the chosen shape and starts the time over.
      m_waiting = false;
      break;
    default:
      break;
  }
}

void CPolygonesInterface::HideCursorForWait(int ms) {
  m_waiting = true;
  m_waitStart = static_cast<uint32_t>(ms);
  // Kept apart from m_waiting, which a release can clear while the cursor is still hidden; Release
  // relies on this flag to give the cursor back.
  m_cursorHidden = true;
  CCore::GetInstance()->ShowCursor(false);
}

void CPolygonesInterface::ShowCursorAfterWait() {
  m_waiting = false;
  m_waitStart = 0;
  m_cursorHidden = false;
  CCore::GetInstance()->ShowCursor(true);
}

// Runs the two waits. The solved state is tested first, so no answer is evaluated once the shutter
// is fully open. A wait starts on the first frame that sees its condition: a frame at 10016 ms
// after a release leads to the evaluation on the first frame at or after 10516 ms.
void CPolygonesInterface::UpdateScreen(int ms) {
  ForEachLooseSprite([ms](CSprItem& sprite) { sprite.Update(ms); });
  ChangeCursor(m_cursor);
  const uint32_t now = static_cast<uint32_t>(ms);
  if (m_right >= kRightToSolve) {
    if (!m_waiting) HideCursorForWait(ms);
    // Unsigned subtraction stays right when the time wraps: from 0xFFFFFF00 to 0x00000100 it gives
    // 512.
    if (now - m_waitStart >= kCloseMs) {
      ShowCursorAfterWait();
      EndPuzzle(CPolygonesModule::kSpec.typeName);
    }
  } else if (m_pending) {
    if (!m_waiting) HideCursorForWait(ms);
    if (now - m_waitStart >= kEvaluateMs) {
      // Cleared before the evaluation so that one release counts once.
      m_pending = false;
      ShowCursorAfterWait();
      Evaluate();
    }
  }
}

// Compares shapes, not numbers. A right answer opens the shutter by one frame, a wrong one takes
// the level away, never below 0: at level 3, four right answers drop to one and two drop to none.
// A new question follows either way, except after the fifth right answer, when UpdateScreen begins
// the closing wait.
void CPolygonesInterface::Evaluate() {
  if (ShapeOfNumber(GetQuestion().result) == m_chosen) {
    if (m_right < kRightToSolve) {
      ++m_right;
      SetSpriteFrame(m_shutter.get(), m_right);
      if (m_hud) m_hud->RaiseSoundEvent("P_PT_BonneReponse", 0);
      if (m_right < kRightToSolve) NextQuestion();
    }
    return;
  }
  // A level below 1 takes nothing away: a wrong answer never opens the shutter.
  const int penalty = m_level > 0 ? m_level : 0;
  m_right = m_right > penalty ? m_right - penalty : 0;
  SetSpriteFrame(m_shutter.get(), m_right);
  if (m_hud) m_hud->RaiseSoundEvent("P_PT_MauvaiseReponse", 0);
  NextQuestion();
}

// Visits the sprites that belong to no cell. The root cell does not know them, so updating,
// drawing, refreshing and freeing their surfaces all have to go through here.
template <typename Op>
void CPolygonesInterface::ForEachLooseSprite(Op op) const {
  if (m_shutter) op(*m_shutter);
  for (const auto& diode : m_levelDiodes)
    if (diode) op(*diode);
  for (const auto& diode : m_operatorDiodes)
    if (diode) op(*diode);
}

// The loose sprites come after the base class's drawing, so the shutter and diodes lie over the
// buttons.
void CPolygonesInterface::Draw() {
  CScreenInterface::Draw();
  ForEachLooseSprite([](CSprItem& sprite) { sprite.Draw(); });
}

// Frees only the surfaces; the sprites and their frames stay for Refresh, unlike in Release.
void CPolygonesInterface::ReleaseResources() {
  CScreenInterface::ReleaseResources();
  ForEachLooseSprite([](CSprItem& sprite) { sprite.ReleaseSurfaces(); });
}

void CPolygonesInterface::Refresh() {
  CScreenInterface::Refresh();
  ForEachLooseSprite([](CSprItem& sprite) { sprite.Refresh(); });
}

bool CPolygonesInterface::PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                                     CSoundManagerEx* soundManager) {
  // Remembered for "EndOfVoixOff", which has to bring the same number to end this dialog.
  m_reply = replyId;
  return CScreenInterface::PlayDialog(name, mode, replyId, color, soundManager);
}

void CPolygonesInterface::EndDialog() {
  // No dialog is waited for any more.
  m_reply = -1;
  CScreenInterface::EndDialog();
}

void CPolygonesInterface::Release() {
  if (m_built) {
    // A screen closed during a wait gives the cursor back.
    if (m_cursorHidden)
      if (CCore* core = CCore::PeekInstance()) core->ShowCursor(true);
    m_cursorHidden = m_waiting = m_pending = false;
    if (m_background) m_background->Release();
    m_background.reset();
    m_shutter.reset();
    for (auto& diode : m_levelDiodes) diode.reset();
    for (auto& diode : m_operatorDiodes) diode.reset();
    // The cells themselves go with the base class's release below, so the borrowed pointers are
    // dropped first.
    m_current = m_panel1 = m_panel2 = {};
    // Later commands are ignored from here on, and a second Release, such as the destructor's,
    // only reaches the base class.
    m_built = false;
  }
  CScreenInterface::Release();
}

}  // namespace Vorngen
