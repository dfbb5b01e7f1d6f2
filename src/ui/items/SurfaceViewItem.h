// Surface-view item ("Save"): the thumbnail held by the core's save manager, at its position.
#pragma once

#include "items/Item.h"

namespace Vorngen {

class CSaveManager;

class CSurfaceViewItem : public CItem {
 public:
  CSurfaceViewItem() : CItem(kItemSave) {}

  // False when the core has no save manager; the size is the thumbnail's.
  bool Create(const char* name, float x, float y);
  void Draw() override;

 private:
  CSaveManager* m_saveManager = nullptr;
};

}  // namespace Vorngen
