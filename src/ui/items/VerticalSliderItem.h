// Vertical slider: a sprite knob dragged up and down over a track, one level unit a pixel of
// mouse travel, raising "Scroll" on every frame of the drag.
#pragma once

#include "ui/SprItem.h"

namespace Vorngen {

class CVerticalSliderItem : public CItem {
 public:
  CVerticalSliderItem() : CItem(kItemVerticalSlider) {}

  // The knob is placed centred at the track's top; false when Setup or the knob fails.
  bool Create(const char* name, const char* spriteFile, float x, float y, float width,
              float height);
  void Draw() override;
  void Update(int32_t ms) override;
  // Only the knob can be grabbed.
  bool HitTest(float x, float y) override;
  void SetPosition(float x, float y) override;

  float GetLevel() const { return m_level; }
  void SetLevel(float level) { m_level = level; }
  float GetMinimum() const { return m_minimum; }
  float GetMaximum() const { return m_maximum; }
  bool IsDragging() const { return m_dragging; }
  CSprItem& GetKnob() { return m_knob; }

 private:
  float m_level = 100.0f;
  float m_minimum = 0.0f;
  float m_maximum = 100.0f;
  bool m_dragging = false;
  float m_dragStartY = -1.0f;
  float m_dragStartLevel = 0.0f;
  CSprItem m_knob;
};

}  // namespace Vorngen
