// The puzzle screens' loose sprites and pixel-placed cells.
#include "game/screens/ScreenSprites.h"

#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

// Builds sprites and cells whose positions are given against a screen's design size, and switches
// or draws single frames. Each requested frame is checked against the sprite's frame count, so a
// null sprite or a frame out of range changes and draws nothing.
std::unique_ptr<CSprItem> NewScreenSprite(const char* name, const char* file, int designWidth,
                                          int designHeight) {
  auto sprite = std::make_unique<CSprItem>();
  if (!sprite->Create(name, file, -1, 0.0f, 0.0f, designWidth, designHeight, true, false))
    return nullptr;
  sprite->SetAnimated(false);
  sprite->m_curFrame = 0;
  return sprite;
}

CSprItem* CellSprite(CLayoutCell* cell) {
  CItem* item = cell ? cell->GetItem() : nullptr;
  return item && item->GetKind() == kItemSprite ? static_cast<CSprItem*>(item) : nullptr;
}

void SetSpriteFrame(CSprItem* sprite, int frame) {
  if (sprite && frame >= 0 && frame < sprite->m_frameCount) sprite->m_curFrame = frame;
}

void DrawSpriteFrame(CSprItem* sprite, int frame) {
  if (!sprite || frame < 0 || frame >= sprite->m_frameCount) return;
  // The wanted frame is in place only for this one Draw call, so the frame chosen through
  // SetSpriteFrame survives.
  const int kept = sprite->m_curFrame;
  sprite->m_curFrame = frame;
  sprite->Draw();
  sprite->m_curFrame = kept;
}

CLayoutCell* NewPixelCell(const char* name, int x, int y, int width, int height, int designWidth,
                          int designHeight) {
  // Cells take fractions of the design size, which must not be 0: x = 320 on a width of 640 gives
  // 0.5.
  const float w = static_cast<float>(designWidth), h = static_cast<float>(designHeight);
  auto* cell = new CLayoutCell(name, x / w, y / h, width / w, height / h, 0, -1, true, false);
  cell->m_outline = false;
  return cell;
}

}  // namespace Vorngen
