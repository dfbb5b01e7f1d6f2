// The control box: two dial needles (0 to 10) moved by arrow buttons once the scripts have said
// that the mirror and the light machine are ready; every move is told to the interface script,
// a lamp shows the needles off zero and lights at left 7, right 4. Leaving by the back-to-game
// button always reports the puzzle's end: the scripts judge the needles.
#pragma once

#include <memory>

#include "game/screens/PuzzleParts.h"

namespace Vorngen {

class CBoitierDeCommandeInterface : public CScreenInterface {
 public:
  static constexpr int kNoLine = -1;

  CBoitierDeCommandeInterface(int width, int height);
  ~CBoitierDeCommandeInterface() override;

  void Draw() override;
  void Release() override;
  void ReleaseResources() override;
  void Refresh() override;
  // The HUD's dialogue, remembering the line as the current reply.
  bool PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                  CSoundManagerEx* soundManager) override;
  void EndDialog() override;
  // After the screen's own handling, any left click with the needles on the target has the
  // character say so.
  void OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) override;

  int GetLeftNeedle() const { return m_left; }
  int GetRightNeedle() const { return m_right; }
  bool IsMirrorReady() const { return m_mirrorReady; }
  bool IsLightMachineReady() const { return m_machineReady; }
  int GetPendingLine() const { return m_pendingLine; }
  int GetCurrentReply() const { return m_currentReply; }
  int GetCursorNumber() const { return m_cursor; }
  CSprItem* GetLeftNeedleSprite() const { return m_leftNeedle.get(); }
  CSprItem* GetRightNeedleSprite() const { return m_rightNeedle.get(); }
  CSprItem* GetLampSprite() const { return m_lamp.get(); }
  CSprItem* GetLavaSprite() const { return m_lava.get(); }
  CSprItem* GetLightSprite() const { return m_light.get(); }

 protected:
  bool BuildScreen() override;
  void UpdateScreen(int ms) override;
  const char* OnScreenCommand(const char* command, const char* arguments) override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;

 private:
  // The arrow's index (0 to 3), -1 for another cell.
  int ArrowOf(const CLayoutCell* cell) const;
  void PressArrow(int arrow);
  void UpdateLamp();
  void ReleaseOwn();
  template <typename Op>
  void ForEachLooseSprite(Op op) const;

  std::unique_ptr<CSprItem> m_rightNeedle, m_leftNeedle, m_lava, m_light, m_lamp;
  CLayoutCell* m_arrows[4] = {};
  CLayoutCell* m_infoLumen = nullptr;
  CLayoutCell* m_infoFeu = nullptr;
  int m_cursor = puzzle::kArrowCursor;
  bool m_lavaShown = false;
  bool m_lightShown = false;
  int m_right = 0;
  int m_left = 0;
  bool m_mirrorReady = false;
  bool m_machineReady = false;
  int m_pendingLine = kNoLine;
  int m_currentReply = kNoLine;
};

class CBoitierDeCommandeModule : public CScreenModuleOf<CBoitierDeCommandeInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CBoitierDeCommandeModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
