// The isotope balance: nine isotopes, one lighter than the others, found by weighing them on a
// two-pan balance; each weighing marks the isotopes it proves normal and a counter shows the
// weighings in base-20 digits.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "game/screens/ScreenModule.h"

namespace Vorngen {

class CSprItem;

struct CBalanceIsotope {
  enum State { kUndecided = 0, kFound = 1, kCleared = 2 };
  int state = kUndecided;
  bool light = false;
  bool dimmed = false;   // another isotope is carried: frame 1, no highlight
  bool hovered = false;  // the mouse is over its slot
  int slot = 0;          // where it returns
  std::unique_ptr<CSprItem> normal, found, cleared;

  CSprItem* Shown() const;
  // Every sprite to the frame it has.
  void ShowFrame(int frame);
};

class CBalanceInterface : public CScreenInterface {
 public:
  static constexpr int kIsotopes = 9;
  static constexpr int kPanCapacity = 4;
  static constexpr int kResultMs = 1000;
  static constexpr int kEndWaitMs = 3000;
  static constexpr int kGiveUpWeighings = 399;
  static constexpr int kNormalCursor = 8;
  static constexpr int kButtonCursor = 12;
  using Pan = std::vector<CBalanceIsotope*>;

  CBalanceInterface(int width, int height);
  ~CBalanceInterface() override;

  void Draw() override;
  void Release() override;
  // The back-to-game release asks first once a weighing was made; the rest as every screen.
  void OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) override;
  void ReleaseResources() override;
  void Refresh() override;
  bool PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                  CSoundManagerEx* soundManager) override;
  void EndDialog() override;

  // Every isotope back to an undecided normal one in its slot, a new light one drawn at random,
  // the pans empty and no weighing.
  void Reset();
  // Weighs the pans as the button does.
  void Weigh();
  // Its isotopes back to their slots, the last placed first.
  void EmptyPan(Pan& pan);
  void EmptyPans();

  const CBalanceIsotope& GetIsotope(int index) const { return m_isotopes[index]; }
  CBalanceIsotope* GetSlot(int slot) const { return m_slots[slot]; }
  const CBalanceIsotope* GetCarried() const { return m_carried; }
  const Pan& GetLeftPan() const { return m_left; }
  const Pan& GetRightPan() const { return m_right; }
  int GetWeighings() const { return m_weighings; }
  int GetSolved() const { return m_solved; }
  int GetCursor() const { return m_cursor; }
  bool IsResultShown() const { return m_resultShown; }
  bool IsEndWaiting() const { return m_endWaiting; }
  bool IsCursorHidden() const { return m_cursorHidden; }
  CLayoutCell* GetCell(const char* name) const;
  CSprItem* GetScreenSprite() const;
  CSprItem* GetCounterSprite(int index) const;

 protected:
  bool BuildScreen() override;
  void UpdateScreen(int ms) override;
  const char* OnScreenCommand(const char* command, const char* arguments) override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;

 private:
  void IsotopeLogic(CLayoutCell* cell, int code);
  void PutBack(CLayoutCell* under);
  void SetDimmed(bool dimmed);
  int SlotOf(CLayoutCell* cell) const;
  void ShowCounterAndSlots();
  void ReturnPans();
  void HandleSolved();
  void ReportEnd();
  void SetCursorShown(bool shown);
  const char* Hud(const char* command, const char* arguments);
  void DeleteLooseSprites();

  int m_voiceId = -1;
  std::array<CLayoutCell*, 2> m_counterCells{};
  int m_weighings = 0;
  CLayoutCell* m_cancel = nullptr;
  CLayoutCell* m_screen = nullptr;
  CLayoutCell* m_button = nullptr;
  std::array<CLayoutCell*, kIsotopes> m_slotCells{};
  CLayoutCell* m_leftCell = nullptr;
  CLayoutCell* m_rightCell = nullptr;
  std::array<CBalanceIsotope*, kIsotopes> m_slots{};
  CBalanceIsotope* m_carried = nullptr;
  Pan m_left, m_right;
  std::array<CBalanceIsotope, kIsotopes> m_isotopes;
  std::array<std::unique_ptr<CSprItem>, 5> m_templates;
  std::array<std::unique_ptr<CSprItem>, 4> m_leftPictures, m_rightPictures;
  // Explicit flags: a time of 0 is a time like any other.
  bool m_resultShown = false;
  int m_weighTime = 0;
  bool m_endWaiting = false;
  int m_endTime = 0;
  int m_now = 0;
  int m_solved = 0;
  bool m_weighed = false;
  Pan* m_returnFirst = nullptr;
  Pan* m_returnSecond = nullptr;
  bool m_active = false;
  int m_cursor = kNormalCursor;
  bool m_cursorHidden = false;  // this screen hid the cursor and has not shown it again
  bool m_leftHovered = false;
  bool m_rightHovered = false;
  bool m_built = false;
};

class CBalanceModule : public CScreenModuleOf<CBalanceInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CBalanceModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
