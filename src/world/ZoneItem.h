// Zone item: an invisible clickable quadrilateral of a scene (3D on a panorama, screen pixels on
// any other background). Under the mouse it chooses the pointing cursor and claims the focus,
// tells the scene's script of enter, leave and click, and on a click leads to its target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "items/Item.h"
#include "render3d/3DVector.h"

namespace Vorngen {

// The payload of a "CZoneItem" record. Its texts end in a zero byte and lie in its store.
struct ZoneRecord {
  // Every member has its initialiser: a payload is made without zeroing its bytes first.
  ZoneRecord() {}

  std::string_view name = "";
  C3DVector corners[4];
  std::string_view level = "";
  std::string_view decor = "";
  std::string_view scene = "";
  uint8_t viewFlag = 0;  // not 0: a view and a video follow
  std::string_view view = "";
  std::string_view video = "";
};

class CZoneItem : public CItem {
 public:
  static constexpr int32_t kPayloadSize = 148;
  static constexpr int kPointingCursor = 9;
  static constexpr int kIsolatedCursor = 8;

  CZoneItem() : CItem(kItemZone) {}

  static bool RegisterLoader();
  static bool Loader(FileHandle file, void** payload);
  static CItem* Creator(void* payload, CScene* scene);
  static void FreeRecord(void* payload, CScene* scene);
  // Mouse handling of every zone (cleared while a dialogue is shown).
  static void SetMouseEnabled(bool enabled) { s_mouseEnabled = enabled; }
  static bool IsMouseEnabled() { return s_mouseEnabled; }
  // With it on, zones leading to the decor "unknow" show the default cursor.
  static void SetHandleIsolatedZone(bool on) { s_isolatedZone = on; }
  static bool IsHandleIsolatedZone() { return s_isolatedZone; }
  // Sends the core's last focus ("ZCN" zone or "SPW" sprite) its leave notification through
  // the script of that handle and clears it; nothing when there is none.
  static void LeaveLastFocus(ScriptHandle handle);

  // The strings and corners stay the record's, which outlives the zone.
  bool Create(const char* name, const C3DVector* corners, const char* level, const char* decor,
              const char* scene, const uint8_t* viewFlag, const char* view, const char* video);
  // Forgets the corners: the zone never hits again.
  void Release() override;
  void Draw() override {}
  void Update(int32_t ms) override;
  // The mouse pixel is inside, while the zone is enabled.
  virtual bool HitTestZone(int x, int y);
  bool SetBackground(CItem* background);
  bool ContainsPoint(int x, int y);

  // The crossing-number test on integer corners, half open: a point on a left edge is inside,
  // one on a right edge outside. Products are taken in 64 bits.
  static bool PointInQuad(const int32_t xs[4], const int32_t ys[4], int32_t x, int32_t y);
  // A corner coordinate made an integer pixel: truncated toward zero, NaN as 0, and held within
  // +-2^30 so that the crossing products cannot overflow.
  static int32_t CornerPixel(float value);

 private:
  void Leave(const char* name);
  void Enter();
  void FollowTarget();

  const C3DVector* m_corners = nullptr;
  CItem* m_background = nullptr;
  const char* m_level = "";
  const char* m_decor = "";
  const char* m_scene = "";
  const uint8_t* m_viewFlag = nullptr;
  const char* m_view = "";
  const char* m_video = "";
  std::string m_focusName;  // "ZCN" + name

  static inline bool s_mouseEnabled = true;
  static inline bool s_isolatedZone = false;
};

}  // namespace Vorngen
