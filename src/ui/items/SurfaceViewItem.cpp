// Surface-view item: the save manager's thumbnail drawn at the item's pixel position.
#include "ui/items/SurfaceViewItem.h"

#include "core/Engine.h"
#include "core/save/SaveManager.h"
#include "display/DirectDrawSurface.h"
#include "ui/items/GamePixels.h"

namespace Vorngen {

// The manager is borrowed from the core, not owned. Screen sizes are held as floats so the
// division keeps its fraction: a 160-pixel thumbnail on a 640-pixel screen gives width 0.25.
bool CSurfaceViewItem::Create(const char* name, float x, float y) {
  IEngine* core = PeekEngine();
  m_saveManager = core ? core->GetSaveManager() : nullptr;
  if (!m_saveManager) return false;
  const float gw = items::GameWidth(), gh = items::GameHeight();
  return Setup(name, x, y, m_saveManager->GetThumbnailWidth() / gw,
               m_saveManager->GetThumbnailHeight() / gh);
}

void CSurfaceViewItem::Draw() {
  // The thumbnail needs a DirectDraw surface; the cast gives null for a missing target or another
  // kind of image, and nothing is drawn.
  auto* target = dynamic_cast<CDirectDrawSurface*>(m_renderTarget);
  if (!m_saveManager || !target) return;
  m_saveManager->DrawThumbnail(items::Pixels(items::GameWidth(), m_x),
                               items::Pixels(items::GameHeight(), m_y), *target);
}

}  // namespace Vorngen
