// The main menu's layout cell: its frame, the placement of its item and the left-edge pin.
#include "game/screens/MenuCell.h"

#include "display/DirectDrawWindow.h"
#include "engine/Core.h"
#include "image/Color.h"
#include "image/Draw.h"
#include "items/Item.h"

namespace Vorngen {

// Works out where a menu cell's item goes and draws it there; Draw asks GetItemPlace only when
// m_autoPlace is set. Offsets are held at 0 or above, so an item 0.3 wide in a cell 0.2 wide
// starts at the cell's edge, not 0.05 before it.
bool CMenuCell::GetItemPlace(float& x, float& y) {
  CItem* item = GetItem();
  if (!item) return false;
  float dx, dy;
  if (item->GetKind() == kItemSprite || item->GetKind() == kItemButton) {
    dx = m_width / 2;  // placed by their centre
    dy = m_height / 2;
  } else {
    dx = (m_width - item->GetWidth()) / 2;
    dy = (m_height - item->GetHeight()) / 2;
  }
  if (dx < 0) dx = 0;
  if (dy < 0) dy = 0;
  if (m_leftEdge)
    x = m_name == "TVolume" ? kVolumePictureX : 0.0f;
  else
    x = m_x + dx;
  y = m_y + dy;
  return true;
}

void CMenuCell::Draw() {
  if (!m_active) return;
  CCore* core = CCore::PeekInstance();
  if (m_outline && core) {
    const float w = core->GetGameWidth() - 1.0f, h = core->GetGameHeight() - 1.0f;
    // Cell coordinates are fractions of the screen, turned into pixels here with a margin of about
    // one. At a game width of 1024, m_x = 0.5 gives 1023 * 0.5 - 1 = 510.5, cut to 510.
    const CIntRect frame(static_cast<int>(w * m_x - 1), static_cast<int>(h * m_y - 1),
                         static_cast<int>(w * (m_x + m_width) + 1),
                         static_cast<int>(h * (m_y + m_height) + 1));
    BackBufferSurface.Lock(0);
    if (BackBufferSurface.GetSurface())
      DrawRectFrame(BackBufferSurface, frame, CColor(m_visible ? 0xFFFFFF00u : 0xFFFF0000u));
    BackBufferSurface.Unlock();
  }
  CItem* item = GetItem();
  if (!item) return;
  float x, y;
  if (m_autoPlace && GetItemPlace(x, y)) item->SetPosition(x, y);
  item->Draw();
}

}  // namespace Vorngen
