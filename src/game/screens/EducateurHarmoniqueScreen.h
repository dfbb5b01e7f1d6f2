// The harmonic educator: two keyboards of sixteen keys, lunar symbols and ideograms. Each lunar
// key plays the tone of one ideogram key through a pairing shuffled at every reset; the player
// pairs them by ear. Sixteen pairs solve it and raise the level by the errors made; more errors
// than the level allows show a failure text and reset the board.
#pragma once

#include <array>
#include <memory>

#include "game/screens/ScreenModule.h"

namespace Vorngen {

class CSprItem;

class CEducateurHarmoniqueInterface : public CScreenInterface {
 public:
  static constexpr int kDesignWidth = 1024;
  static constexpr int kDesignHeight = 768;
  static constexpr int kKeys = 16;
  static constexpr int kMismatchMs = 300;
  static constexpr int kWonMs = 1000;
  static constexpr int kLostMs = 3000;
  static constexpr const char* kLevelGlobal = "nEducateurHarmoniqueLevel";
  enum KeyState { kIdle = 0, kSelected = 1, kMatched = 2 };

  CEducateurHarmoniqueInterface(int width, int height);
  ~CEducateurHarmoniqueInterface() override;

  void Draw() override;
  void ReleaseResources() override;
  void Refresh() override;
  void Release() override;
  void OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) override;
  bool PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                  CSoundManagerEx* soundManager) override;
  void EndDialog() override;

  // The errors a level allows; -1 for no limit.
  static int ErrorsAllowed(int level);
  // The level after a win at that level with that many errors, and the reward it gives.
  static void LevelAfterWin(int level, int errors, int& newLevel, int& reward);
  // The pairing of a board reset drawn from the C library's generator.
  static std::array<int, kKeys> ShufflePairing();
  // The ideogram-book index shown for an ideogram key.
  static int IdeogramOfKey(int key);

  int GetPairing(int lunar) const { return m_pairing[lunar]; }
  int GetLunarState(int key) const { return m_lunar[key]; }
  int GetIdeogramState(int key) const { return m_ideogram[key]; }
  int GetSelectedLunar() const { return m_selected; }
  int GetErrors() const { return m_errors; }
  int GetMatches() const { return m_matches; }
  int GetLevel() const { return m_level; }
  int GetCursorNumber() const { return m_cursor; }
  int GetWhiteDiodeFrame() const { return m_whiteFrame; }
  bool IsWon() const { return m_won; }
  bool IsLost() const { return m_lost; }
  bool IsMismatchWaiting() const { return m_mismatchWait; }
  bool IsMatchedOnce() const { return m_matchedOnce; }
  CLayoutCell* GetLunarCell(int key) const { return m_lunarCells[key]; }
  CLayoutCell* GetIdeogramCell(int key) const { return m_ideogramCells[key]; }
  CLayoutCell* GetResetCell() const { return m_reset; }
  CSprItem* GetErrorBar() const { return m_errorBar.get(); }

 protected:
  bool BuildScreen() override;
  void UpdateScreen(int ms) override;
  const char* OnScreenCommand(const char* command, const char* arguments) override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;

 private:
  void ResetBoard();
  void PlayTone(int tone);
  void Press(CLayoutCell* cell, int code);
  void PressLunar(int key);
  void PressIdeogram(int key);
  void Win();
  void HudCommand(const char* command, const char* arguments);
  int LunarKeyOf(const CLayoutCell* cell) const;
  int IdeogramKeyOf(const CLayoutCell* cell) const;
  void DrawKeyboard(CSprItem* keyboard, const std::array<int, kKeys>& states);
  template <typename Op>
  void ForEachLooseSprite(Op op) const;

  CLayoutCell* m_reset = nullptr;
  std::array<CLayoutCell*, kKeys> m_lunarCells{};
  std::array<CLayoutCell*, kKeys> m_ideogramCells{};
  std::unique_ptr<CSprItem> m_lunarKeyboard;
  std::unique_ptr<CSprItem> m_ideogramKeyboard;
  std::unique_ptr<CSprItem> m_errorBar;
  std::unique_ptr<CSprItem> m_whiteDiode;
  std::unique_ptr<CSprItem> m_blueDiode;
  std::unique_ptr<CSprItem> m_redDiode;
  std::unique_ptr<CSprItem> m_greenDiode;
  std::array<int, kKeys> m_lunar{};
  std::array<int, kKeys> m_ideogram{};
  std::array<int, kKeys> m_pairing{};
  int m_reply = -1;
  int m_errors = 0;
  int m_matches = 0;
  int m_level = 0;
  int m_wrongIdeogram = -1;
  int m_wrongLunar = -1;
  int m_cursor = 8;
  int m_selected = -1;
  int m_whiteFrame = 0;
  uint32_t m_lastFrame = 0;
  // The waits may start at frame time 0: each has its running flag.
  bool m_stateWait = false;
  uint32_t m_stateStart = 0;
  bool m_mismatchWait = false;
  uint32_t m_mismatchStart = 0;
  bool m_won = false;
  bool m_lost = false;
  bool m_matchedOnce = false;
  bool m_cursorHidden = false;
  bool m_built = false;
};

class CEducateurHarmoniqueModule : public CScreenModuleOf<CEducateurHarmoniqueInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CEducateurHarmoniqueModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
