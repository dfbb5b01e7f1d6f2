// The lever door: a lock with two levers and a bolt bar that slides one step at each right pull
// of the sequence and falls back one step at each wrong pull; the seventh step opens it.
#pragma once

#include <cstdint>
#include <memory>

#include "game/screens/ScreenModule.h"
#include "ui/JpegItem.h"
#include "ui/SprItem.h"

namespace Vorngen {

class CPorteNezInterface : public CScreenInterface {
 public:
  static constexpr const char* kSequence = "GGDDGDD";  // 'G' the left lever, 'D' the right one
  static constexpr int kSteps = 7;

  CPorteNezInterface(int width, int height);
  ~CPorteNezInterface() override;

  // Every per-frame step runs on the system clock; the frame time is not used.
  bool Update(int ms) override;
  void Release() override;

  int GetBarFrame() const { return m_barFrame; }
  int GetStep() const { return m_step; }
  int GetBarTarget() const { return m_barTarget; }
  int GetBarDirection() const { return m_barDirection; }
  int GetAnimatedLever() const { return m_animatedLever; }
  CLayoutCell* GetLeverCell(int lever) const { return m_levers[lever & 1]; }
  CLayoutCell* GetBarCell() const { return m_bar; }
  // The bar frame after that many right pulls.
  static int BarFrame(int pulls) { return pulls * 5; }
  // The cursor number and the two step times, kept between openings of the screen.
  static int GetCursorNumber();
  static void ResetSharedState();

 protected:
  bool BuildScreen() override;
  void UpdateScreen(int ms) override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;

 private:
  void Pull(int lever);
  static CSprItem* SpriteOf(CLayoutCell* cell);

  CLayoutCell* m_levers[2] = {nullptr, nullptr};  // owned by the root cell
  CLayoutCell* m_bar = nullptr;
  int m_animatedLever = -1;
  int m_step = 0;
  int m_barTarget = -1;  // -1: no motion
  int m_barDirection = 1;
  int m_barFrame = 0;  // the frame the bar has reached
  bool m_cursorHidden = false;
  bool m_ended = false;
};

class CPorteNezModule : public CScreenModuleOf<CPorteNezInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CPorteNezModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
