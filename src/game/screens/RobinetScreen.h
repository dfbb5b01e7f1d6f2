// The taps puzzle: sixteen taps of which the right four, pressed in any order, solve it one
// second after the fourth press. A script global picks one of two panels when it opens.
#pragma once

#include "game/screens/PuzzleParts.h"

namespace Vorngen {

class CRobinetInterface : public puzzle::CPickPanelInterface {
 public:
  CRobinetInterface(int width, int height);
  // Whether the panel of "nPuzzleRobinetL" = 25 is shown.
  bool IsW25() const { return m_w25; }

 protected:
  Panel ChoosePanel() override;
  bool IsSolved(const std::array<int32_t, kMaxPicks>& picks) const override;

 private:
  bool m_w25 = false;
};

class CRobinetModule : public CScreenModuleOf<CRobinetInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CRobinetModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
