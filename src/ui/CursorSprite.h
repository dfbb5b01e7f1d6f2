// What the engine core's cursor step reads and writes of a sprite item, kept apart from the
// sprite item itself so that the core holds its cursors without linking the widgets: the
// animation fields, the frame zone and the factory that makes a cursor item.
#pragma once

#include "core/ItemFactory.h"
#include "items/Item.h"
#include "world/SpriteObject.h"

namespace Vorngen {

class CCursorSprite {
 public:
  virtual ~CCursorSprite() = default;
  // The pixel zone of the current frame drawn at the item's rounded pixel position.
  virtual SpriteZone GetZone() const = 0;

  int m_framePeriod = 0;  // ms a frame; 0 = not animated
  int m_frameCount = 0;
  int m_curFrame = 0;
  int m_countdown = -1;  // ms left in the current frame; -1 = start a new period
  bool m_animated = true;
  bool m_loop = true;
  bool m_reverse = false;
  bool m_pixelHitTest = false;
};

// Makes and creates the cursor item of a sprite file (named after it, at (0, 0)); null when it
// cannot be made or created.
using CursorItemFactory = CItem* (*)(const char* file, int period, int designWidth,
                                     int designHeight);

// Installs the factory (null: none); returns the one installed before.
inline CursorItemFactory SetCursorItemFactory(CursorItemFactory factory) {
  return CFactorySlot<CursorItemFactory>::Set(factory);
}

// The cursor item from the installed factory; null without one.
inline CItem* NewCursorItem(const char* file, int period, int designWidth, int designHeight) {
  CursorItemFactory factory = CFactorySlot<CursorItemFactory>::Get();
  return factory ? factory(file, period, designWidth, designHeight) : nullptr;
}

}  // namespace Vorngen
