// Vertical slider: the knob's creation and placement, and the drag.
#include "ui/items/VerticalSliderItem.h"

#include "core/Engine.h"
#include "display/InputState.h"
#include "ui/items/GamePixels.h"

namespace Vorngen {

// Keeps the slider's level in step with the mouse and places the knob from that level. Update does
// the work on each call: a press on the knob stores the mouse height and the level of that moment,
// later calls add the travel since then to the stored level, and the release ends the drag and
// shows the cursor again. The knob is placed last, so it also follows a level set from outside.
bool CVerticalSliderItem::Create(const char* name, const char* spriteFile, float x, float y,
                                 float width, float height) {
  if (!Setup(name, x, y, width, height)) return false;
  if (!m_knob.Create(name, spriteFile, 0, x, y, 640, 480, true, false)) return false;
  m_knob.CItem::SetPosition(x + width / 2 - m_knob.CItem::GetWidth() / 2, y);
  return true;
}

void CVerticalSliderItem::Draw() {
  if (m_visible) m_knob.Draw();
}

bool CVerticalSliderItem::HitTest(float x, float y) { return m_knob.HitTest(x, y); }

void CVerticalSliderItem::SetPosition(float x, float y) {
  CItem::SetPosition(x, y);
  m_knob.CItem::SetPosition(x, y);
}

void CVerticalSliderItem::Update(int32_t /*ms*/) {
  IEngine* core = PeekEngine();
  if (!core) return;
  const float gh = static_cast<float>(items::GameHeight());
  const float nx = static_cast<float>(InputState.mouseX) / items::GameWidth();
  const float ny = static_cast<float>(InputState.mouseY) / gh;
  const bool down = core->ButtonDown(0);
  if (m_dragging) {
    if (down) {
      // Measured from the press, not from the previous call: from level 40, moving from 0.50 to
      // 0.55 of a 480-pixel height gives 64.
      m_level = (ny - m_dragStartY) * gh + m_dragStartLevel;
      if (m_level < m_minimum) m_level = m_minimum;
      if (m_level > m_maximum) m_level = m_maximum;
      SendScriptEvent("Scroll", m_userData, 0);
    } else {
      core->ShowCursor(true);
      m_dragging = false;
    }
  } else if (down && HitTest(nx, ny)) {
    m_dragStartY = ny;
    m_dragStartLevel = m_level;
    core->ShowCursor(false);
    m_dragging = true;
  }
  // Recentres the knob even after SetPosition has put it at the track's left edge. Level 25 of
  // 0..100 on a track 200 high lands 50 below m_y.
  m_knob.CItem::SetPosition(m_x + m_width / 2 - m_knob.CItem::GetWidth() / 2,
                            m_y + (m_level - m_minimum) / (m_maximum - m_minimum) * m_height);
}

}  // namespace Vorngen
