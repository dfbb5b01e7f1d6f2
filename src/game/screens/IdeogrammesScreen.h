// The ideograms puzzle: sixteen carved buttons of which three, whose ideograms are the three
// required ones, pressed in any order, solve it one second after the third press.
#pragma once

#include "game/screens/PuzzleParts.h"

namespace Vorngen {

class CIdeogrammesInterface : public puzzle::CPickPanelInterface {
 public:
  CIdeogrammesInterface(int width, int height);

 protected:
  Panel ChoosePanel() override;
  bool IsSolved(const std::array<int32_t, kMaxPicks>& picks) const override;
};

class CIdeogrammesModule : public CScreenModuleOf<CIdeogrammesInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CIdeogrammesModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
