// Item base: construction into the state log and the live-object registry, the hit rectangle,
// update times and the kind names.
#include "items/Item.h"

#include "display/DirectDrawWindow.h"
#include "items/ItemStateLog.h"
#include "script/LiveObjects.h"

namespace Vorngen {

// Gives items their shared base behaviour. Construction enters the item in two registries, Setup
// names and places it, Update measures the time between calls, and destruction leaves only the
// live-object registry. Position and size are the source values: UpdateRect derives from them the
// hit rectangle that HitTest reads.
const char* ItemKindName(int32_t kind) {
  static const char* const kNames[kItemKindCount] = {
      "Button",    "Button2",  "Flare", "JPEG",   "Keyboard Receiver",
      "Link Text", "List Box", "Save",  "Scroll", "Slider",
      "Sprite",    "Spw",      "Text",  "TGA",    "Vertical Slider",
      "Video",     "View",     "Warp",  "Zone",   "FixedView",
      "3D"};
  return kind >= 0 && kind < kItemKindCount ? kNames[kind] : "Unknown kind";
}

CItem::CItem(ItemKind kind) : m_kind(kind) {
  // The name is still empty here, so the log entry stays nameless until SetState with state 1
  // copies it.
  CItemStateLog::Register(this);
  CLiveObjects::Add(this, LiveObjectKind::Item);
}

CItem::~CItem() {
  CItem::Release();
  CLiveObjects::Remove(this);
}

bool CItem::Setup(const char* name, float x, float y, float width, float height) {
  m_x = x;
  m_y = y;
  m_width = width;
  m_height = height;
  m_name = name ? name : "";
  UpdateRect();
  m_renderTarget = &BackBufferSurface;
  return true;
}

void CItem::Release() {
  m_lastUpdate = -1;
  m_elapsed = 0;
  m_x = m_y = m_width = m_height = 0.0f;
}

void CItem::Update(int32_t ms) {
  // -1 means no earlier update, so the first call after construction or Release yields 0: calls at
  // 1000 and 1040 give 0, then 40.
  m_elapsed = m_lastUpdate == -1 ? 0 : ms - m_lastUpdate;
  m_lastUpdate = ms;
}

bool CItem::HitTest(float x, float y) {
  return m_visible && m_enabled && m_left <= x && x <= m_right && m_top <= y && y <= m_bottom;
}

void CItem::SetPosition(float x, float y) {
  m_x = x;
  m_y = y;
  UpdateRect();
}

void CItem::SetSize(float width, float height) {
  m_width = width;
  m_height = height;
  UpdateRect();
}

void CItem::UpdateRect() {
  m_left = m_x;
  m_right = m_x + m_width;
  m_top = m_y;
  m_bottom = m_y + m_height;
}

}  // namespace Vorngen
