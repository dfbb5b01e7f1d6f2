// View item: a named direction of a panorama scene (orientation, camera position, field of
// view) that the scene turns to; it draws nothing.
#pragma once

#include <string>
#include <string_view>

#include "items/Item.h"
#include "render3d/3DVector.h"
#include "render3d/Quaternion.h"

namespace Vorngen {

// The payload of a "CViewItem" record. Its name ends in a zero byte and lies in its store.
struct ViewItemRecord {
  std::string_view name = "";
  CQuaternion orientation;
  C3DVector position{0.0f, 0.0f, 0.0f};
  float fov = 0.0f;
};

class CViewItem : public CItem {
 public:
  static constexpr int32_t kPayloadSize = 48;

  CViewItem() : CItem(kItemView) {}

  static bool RegisterLoader();
  static bool Loader(FileHandle file, void** payload);
  static CItem* Creator(void* payload, CScene* scene);
  static void FreeRecord(void* payload, CScene* scene);

  // The payload stays the scene's.
  bool Create(const char* name, const ViewItemRecord* payload);
  void Release() override {}
  const ViewItemRecord* GetPayload() const { return m_payload; }

 private:
  const ViewItemRecord* m_payload = nullptr;
};

}  // namespace Vorngen
