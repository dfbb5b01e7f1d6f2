// Sprite item: a sprite file shown through a sprite object, with frame animation, a clickable
// zone and the script's SpriteNotify; the engine core's cursors are cursor items, sprite items
// with the same creation. Duplicates share the sprite object with their original.
#pragma once

#include <memory>
#include <string>

#include "items/Item.h"
#include "ui/CursorSprite.h"
#include "world/SpriteObject.h"

namespace Vorngen {

class CSprItem : public CItem, public CCursorSprite {
 public:
  CSprItem() : CItem(kItemSprite) {}
  ~CSprItem() override;

  // The flag argument is not read. False (logged) when the sprite file cannot be loaded.
  bool Create(const char* name, const char* file, int period, float x, float y, int designWidth,
              int designHeight, bool flag, bool zoneRect);
  // Sets animated when the item has a frame period.
  void SetAnimated(bool on);
  // 0 (faintest) to 31 (opaque).
  void SetAlpha(int level);
  // Keep false sets every frame's offset to (0, 0); keep true leaves the file's offsets.
  void UseExportCoordinate(bool keep);
  SpriteZone GetZone() const override;
  // A copy at (x, y) sharing this item's sprite object; null when it cannot be allocated.
  CSprItem* Duplicate(const char* name, float x, float y) const;

  void Release() override;
  void Draw() override;
  void Update(int32_t ms) override;
  bool HitTest(float x, float y) override;
  void SetPosition(float x, float y) override;
  float GetWidth() const override;
  float GetHeight() const override;
  float GetMaxWidth() const override;
  float GetMaxHeight() const override;
  void ReleaseSurfaces() override;
  void Refresh() override;

  // Screen rows and column that bound the sprite's drawing (-1: the screen's own edge), kept
  // across a display reset.
  void SetClipTop(int row);
  void SetClipBottom(int row);
  void SetClipRight(int column);
  int GetClipTop() const { return m_clipTop; }
  int GetClipBottom() const { return m_clipBottom; }
  int GetClipRight() const { return m_clipRight; }

  CSpriteObject* GetSprite() const { return m_sprite.get(); }
  // Set on a duplicate until its own sprite is loaded again.
  bool IsShared() const { return m_shared; }

  // The sprite items keep no sprite-object cache: nothing to empty.
  static void FlushSpriteCache() {}

  bool m_zoneRect = false;  // the hit rectangle follows the frame's zone
  int m_designWidth = 640;  // screen size the sprite's pixels were drawn for
  int m_designHeight = 480;
  std::string m_fileName;
  bool m_mouseOver = false;

 private:
  // The rectangle of the frame's zone in screen fractions.
  void SetRectFromZone();
  // Frame size over the design size; 0 without a sprite or such a frame.
  float FrameSide(int frame, bool width) const;
  float LargestSide(bool width) const;
  const CImage& Target() const;
  void ApplyClip();

  // Shared with duplicates: the object lives while any of them holds it.
  std::shared_ptr<CSpriteObject> m_sprite;
  bool m_shared = false;
  int m_clipTop = -1;
  int m_clipBottom = -1;
  int m_clipRight = -1;
};

class CCursorItem : public CSprItem {};

// Has the core make its cursors as cursor items.
void InstallCursorItemFactory();

}  // namespace Vorngen
