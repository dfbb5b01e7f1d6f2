// The investigation board: sixteen vignettes that hide the clues until the scripts reveal them,
// the clicked clue shown large beside them, a fade-in for a newly found clue.
#pragma once

#include <array>
#include <memory>

#include "game/screens/ScreenModule.h"

namespace Vorngen {

class CButtonItem2;
class CSprItem;

class CEnqueteInterface : public CScreenInterface {
 public:
  static constexpr int kClues = 16;
  static constexpr int kFadeMs = 200;
  static constexpr int kOpaque = 31;

  CEnqueteInterface(int width, int height);
  ~CEnqueteInterface() override;

  void Draw() override;
  void ReleaseResources() override;
  void Refresh() override;
  void Release() override;
  void EndDialog() override;

  // Shows clue n (1..16) on the board and lets its vignette answer the mouse; false outside
  // 1..16. A clue shown already is left as it is.
  bool ShowClue(int n);
  // Shows clue n in the large picture area, in place of the one there.
  bool ShowMainClue(int n);

  bool IsClueShown(int n) const { return n >= 1 && n <= kClues && m_shown[n - 1]; }
  CSprItem* GetClue(int n) const { return n >= 1 && n <= kClues ? m_clues[n - 1].get() : nullptr; }
  CSprItem* GetMainClue() const { return m_mainClue.get(); }
  CLayoutCell* GetVignetteCell(int n) const { return m_vignetteCells[n - 1]; }
  CSprItem* GetQuestionMark(int n) const { return m_questionMarks[n - 1].get(); }
  bool IsFading() const { return m_fading; }
  int GetFadeAlpha() const { return m_fadeAlpha; }

 protected:
  bool BuildScreen() override;
  void UpdateScreen(int ms) override;
  const char* OnScreenCommand(const char* command, const char* arguments) override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;

 private:
  void StartFade(int n);
  void StepFade(int ms);
  void SetFadeAlpha(int alpha);
  // The items drawn over the cells, in drawing order; null ones skipped.
  template <typename Op>
  void ForEachOverItem(Op op) const;

  std::array<std::unique_ptr<CSprItem>, kClues> m_clues;  // null until shown
  std::array<bool, kClues> m_shown{};
  std::array<CLayoutCell*, kClues> m_vignetteCells{};  // owned by the root cell
  std::array<std::unique_ptr<CSprItem>, kClues> m_questionMarks;
  std::unique_ptr<CSprItem> m_mainClue;
  std::unique_ptr<CSprItem> m_mainCover;
  std::unique_ptr<CSprItem> m_textCover;
  std::unique_ptr<CButtonItem2> m_textUp;
  std::unique_ptr<CButtonItem2> m_textDown;
  bool m_savedSubtitles = false;
  bool m_subtitlesSaved = false;
  bool m_fading = false;
  bool m_fadeStepped = false;  // the fade has taken its first step
  int m_fadeLast = 0;
  int m_fadeRemaining = 0;
  int m_fadeClue = 0;
  int m_fadeAlpha = kOpaque;
};

class CEnqueteModule : public CScreenModuleOf<CEnqueteInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CEnqueteModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
