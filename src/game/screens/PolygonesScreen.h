// The shapes puzzle: ten shape buttons stand for the numbers 3 to 12; a question lights operator
// diodes beside some shapes and the player presses the shape of the result. Five right answers
// open the shutter and solve it; a wrong one closes it by the level.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "game/screens/ScreenModule.h"

namespace Vorngen {

class CSprItem;

class CPolygonesInterface : public CScreenInterface {
 public:
  static constexpr int kDesignWidth = 1024;
  static constexpr int kDesignHeight = 768;
  static constexpr int kShapes = 10;
  static constexpr int kLevels = 4;
  static constexpr int kRightToSolve = 5;
  static constexpr int kEvaluateMs = 500;
  static constexpr int kCloseMs = 1000;

  // The result, then one operator code per shape: 0 none, 1 plus, 2 minus, 3 times, 4 divide.
  struct Question {
    int result = 0;
    std::array<int, kShapes> operators{};
  };

  CPolygonesInterface(int width, int height);
  ~CPolygonesInterface() override;

  void Draw() override;
  void ReleaseResources() override;
  void Refresh() override;
  void Release() override;
  bool PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                  CSoundManagerEx* soundManager) override;
  void EndDialog() override;

  // The shape that stands for a number; 0 for a number outside 3..12.
  static int ShapeOfNumber(int number);
  // A question from its operation texts ('+', '-', '*' or '/' and a number); other texts are
  // skipped; '*' and '/' take a result of 0 as 1 first.
  static Question MakeQuestion(std::initializer_list<const char*> operations);

  const std::vector<Question>& GetBank(int level) const;
  const Question& GetQuestion() const { return GetBank(m_level)[m_question]; }
  int GetQuestionIndex() const { return m_question; }
  int GetLevel() const { return m_level; }
  int GetRightAnswers() const { return m_right; }
  int GetCursorNumber() const { return m_cursor; }
  bool IsAnswerPending() const { return m_pending; }
  bool IsWaiting() const { return m_waiting; }
  CLayoutCell* GetButton(int shape) const { return m_current[shape]; }
  CSprItem* GetShutter() const { return m_shutter.get(); }
  CSprItem* GetLevelDiode(int i) const { return m_levelDiodes[i].get(); }
  CSprItem* GetOperatorDiode(int shape) const { return m_operatorDiodes[shape].get(); }

 protected:
  bool BuildScreen() override;
  void UpdateScreen(int ms) override;
  const char* OnScreenCommand(const char* command, const char* arguments) override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;

 private:
  void NextQuestion();
  void Evaluate();
  void ShowPanel(bool numbers);
  void HideCursorForWait(int ms);
  void ShowCursorAfterWait();
  int ShapeOf(const CLayoutCell* cell) const;
  template <typename Op>
  void ForEachLooseSprite(Op op) const;

  std::unique_ptr<CSprItem> m_shutter;
  std::array<std::unique_ptr<CSprItem>, kLevels> m_levelDiodes;
  std::array<std::unique_ptr<CSprItem>, kShapes> m_operatorDiodes;
  std::array<CLayoutCell*, kShapes> m_current{};
  std::array<CLayoutCell*, kShapes> m_panel1{};
  std::array<CLayoutCell*, kShapes> m_panel2{};
  std::array<std::vector<Question>, kLevels> m_banks;
  int m_cursor = 8;
  int m_reply = -1;
  int m_right = 0;
  int m_level = 1;
  int m_question = 0;
  int m_chosen = 0;
  bool m_pending = false;
  // A wait may start at frame time 0: its running is a flag of its own.
  bool m_waiting = false;
  uint32_t m_waitStart = 0;
  bool m_cursorHidden = false;
  bool m_built = false;
};

class CPolygonesModule : public CScreenModuleOf<CPolygonesInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CPolygonesModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
