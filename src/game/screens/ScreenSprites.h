// The loose sprites and the pixel-placed cells that the puzzle screens build on their design
// size.
#pragma once

#include <memory>

namespace Vorngen {

class CLayoutCell;
class CSprItem;

// A sprite item at (0, 0) on the design size, not animated, each frame at its own offsets; null
// (logged by the sprite) when its file cannot be loaded.
std::unique_ptr<CSprItem> NewScreenSprite(const char* name, const char* file, int designWidth,
                                          int designHeight);
// The sprite a cell holds, null when it holds another kind of item or none.
CSprItem* CellSprite(CLayoutCell* cell);
// Shows that frame when the sprite has it.
void SetSpriteFrame(CSprItem* sprite, int frame);
// Draws the sprite with that frame when it has it, leaving its frame as it was.
void DrawSpriteFrame(CSprItem* sprite, int frame);
// A visible, active, resizable cell without outline at a pixel rectangle of the design size.
CLayoutCell* NewPixelCell(const char* name, int x, int y, int width, int height, int designWidth,
                          int designHeight);

}  // namespace Vorngen
