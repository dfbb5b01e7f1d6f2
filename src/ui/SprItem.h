// Sprite item as the engine core uses it for its cursors: creation, the frame zone and the
// animation fields the cursor step writes.
#pragma once

#include <string>

#include "world/Item.h"

namespace Vorngen {

struct SprZone {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class CSprItem : public CItem {
 public:
  CSprItem() : CItem(kItemSprite) {}
  virtual bool Create(const char* name, const char* file, int period, float x, float y,
                      int designWidth, int designHeight, bool /*flag*/, bool /*zoneRect*/) {
    m_name = name ? name : "";
    m_fileName = file ? file : "";
    m_framePeriod = period;
    m_designWidth = designWidth;
    m_designHeight = designHeight;
    SetPosition(x, y);
    return true;
  }
  // Clickable zone of the current frame in pixels.
  virtual SprZone GetZone() const { return {}; }

  // Empties the sprite-object cache shared by the sprite items.
  static void FlushSpriteCache() {}

  int m_framePeriod = 0;
  int m_frameCount = 0;
  int m_curFrame = 0;
  int m_countdown = -1;
  bool m_animated = true;
  bool m_loop = true;
  int m_designWidth = 640;
  int m_designHeight = 480;
  std::string m_fileName;
};

class CCursorItem : public CSprItem {};

}  // namespace Vorngen
