// The numeric keypad (the safe): two figures of dots and bars to convert, two answer fields
// built with a dot key (+1) and a bar key (+5), a clear key and a validate key. A validation
// blinks the diode for a second, then ends the puzzle with its reward or asks a new question.
// A script global picks one of two rules when it opens.
#pragma once

#include <memory>

#include "game/screens/PuzzleParts.h"

namespace Vorngen {

class CClavierNumeriqueInterface : public CScreenInterface {
 public:
  static constexpr uint32_t kBlinkMs = 1000;
  // Where the questions' random numbers come from (0 to 32767); null restores the C library's.
  using RandomSource = int (*)();
  static void SetRandomSource(RandomSource source);

  CClavierNumeriqueInterface(int width, int height);
  ~CClavierNumeriqueInterface() override;

  void Release() override;

  bool IsSc() const { return m_variant == 6; }
  int GetErrors() const { return m_errors; }
  int GetFirstQuestion() const { return m_firstQuestion; }
  int GetSecondQuestion() const { return m_secondQuestion; }
  int GetFirstExpected() const { return m_firstExpected; }
  int GetSecondExpected() const { return m_secondExpected; }
  int GetFirstAnswer() const { return m_firstAnswer; }
  int GetSecondAnswer() const { return m_secondAnswer; }
  bool IsEditingFirst() const { return m_edited == &m_firstAnswer; }
  bool IsValidating() const { return m_validating; }
  int GetCursorNumber() const { return m_cursor; }
  // The cells by their names: "QUESTION(i)", "ANSWER(i)", "ENTER" (clear), "CANCEL" (validate),
  // "POINT", "BAR", "FOCUS", "DIODE".
  CLayoutCell* GetCell(const char* name) const;

 protected:
  bool BuildScreen() override;
  void UpdateScreen(int ms) override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;

 private:
  bool IsKey(const CLayoutCell* cell) const;
  bool IsClickable(const CLayoutCell* cell) const;
  void NewQuestion();
  void ResetAnswer();
  void PressKey(CLayoutCell* cell);
  void AddToEdited(int step);
  void Validate();
  void Reward();
  void ShowDiode(bool right, bool active);
  void ReleaseOwn();

  CLayoutCell* m_questions[2] = {};
  CLayoutCell* m_answers[2] = {};
  CLayoutCell* m_validate = nullptr;
  CLayoutCell* m_clear = nullptr;
  CLayoutCell* m_dot = nullptr;
  CLayoutCell* m_bar = nullptr;
  CLayoutCell* m_focus = nullptr;
  CLayoutCell* m_diode = nullptr;
  int m_variant = 0;
  int m_firstOffset = 0, m_secondOffset = 0;
  int m_errors = 0;
  int m_firstQuestion = 0, m_secondQuestion = 0;
  int m_firstExpected = 0, m_secondExpected = 0;
  int m_firstAnswer = 0, m_secondAnswer = 0;
  int* m_edited = &m_firstAnswer;
  CLayoutCell* m_editedCell = nullptr;
  uint32_t m_lastFrame = 0;
  uint32_t m_validationStart = 0;
  bool m_validating = false;  // a validation's diode blinks
  bool m_validationRight = false;
  int m_cursor = puzzle::kArrowCursor;
};

class CClavierNumeriqueModule : public CScreenModuleOf<CClavierNumeriqueInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CClavierNumeriqueModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
