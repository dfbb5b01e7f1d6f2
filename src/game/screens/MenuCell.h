// The main menu's layout cell: places its item inside the cell (buttons and sprites by their
// centre, other items centred), draws a debugging frame when outlined, and can pin its item to
// the left edge of the screen.
#pragma once

#include "ui/LayoutCell.h"

namespace Vorngen {

class CMenuCell : public CLayoutCell {
 public:
  using CLayoutCell::CLayoutCell;

  void Draw() override;

  // The item is drawn at the screen's left edge (the volume slider's picture "TVolume" at a
  // fixed offset from it) whatever the cell's own position.
  void SetLeftEdge(bool on) { m_leftEdge = on; }
  bool IsLeftEdge() const { return m_leftEdge; }

  // Where the cell puts its item, by the rules of Draw; false without an item.
  bool GetItemPlace(float& x, float& y);

  // The slider picture's horizontal position when pinned to the left edge.
  static constexpr float kVolumePictureX = 0.076f;

 private:
  bool m_leftEdge = false;
};

}  // namespace Vorngen
