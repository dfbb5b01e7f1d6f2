// Fixed-view item: the background of a sprite scene, one full-screen picture; it never hits and
// chooses the default cursor every frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "items/Item.h"

namespace Vorngen {

class CPictureItem;

// The payload of a "CFixedViewItem" record. Its texts end in a zero byte and lie in its store.
struct FixedViewRecord {
  std::string_view name = "";
  std::string_view pictureFile = "";
  std::string_view third = "";  // kept, not used
};

class CFixedViewItem : public CSceneItem {
 public:
  static constexpr int32_t kPayloadSize = 48;

  CFixedViewItem();
  ~CFixedViewItem() override;

  static bool RegisterLoader();
  static bool Loader(FileHandle file, void** payload);
  static CItem* Creater(void* payload, CScene* scene);
  static void FreeRecord(void* payload, CScene* scene);

  // Sized in pixels; the picture item "Background" loads the picture.
  bool Create(const char* name, const char* pictureFile, float x, float y, float width,
              float height);
  void Release() override {}
  void Draw() override;
  // Cursor 8: directly without a script, through a "SetCursor" event with one.
  void Update(int32_t ms) override;
  bool HitTest(float /*x*/, float /*y*/) override { return false; }
  void Refresh() override;
  CPictureItem* GetPicture() const { return m_picture.get(); }
  size_t GetMemorySize() const override;

 private:
  std::unique_ptr<CPictureItem> m_picture;
};

}  // namespace Vorngen
