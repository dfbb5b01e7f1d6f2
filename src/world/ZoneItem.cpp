// Zone item: loader, containment on panoramas and fixed views, and the per-frame mouse handling.
#include "world/ZoneItem.h"

#include <new>

#include "core/Engine.h"
#include "core/PauseState.h"
#include "display/InputState.h"
#include "host/CodePage.h"
#include "platform/DebugLog.h"
#include "render3d/3DMatrix.h"
#include "render3d/Intersection.h"
#include "script/ScriptManager.h"
#include "world/LevelFile.h"
#include "world/Panorama.h"
#include "world/PayloadStore.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {
// Turns zone records of a level file into items that answer the mouse. Loader fills a payload,
// Creator builds the item over the scene's background, and the item keeps pointers into that
// payload, so the record must outlive it. On each update the item tests the mouse, then competes
// with other items for the cursor and the focus held by the core. The core's last focus name
// decides whether the script is still owed a leave or an enter.
constexpr float kCornerLimit = 1073741824.0f;  // 2^30
constexpr float kRayInverseDepth = 0.0001f;    // a point 10000 deep on the pixel's ray
}  // namespace

bool CZoneItem::RegisterLoader() {
  return CItem::AddLoader("CZoneItem", &Loader, &Creator, &FreeRecord, kPayloadSize);
}

bool CZoneItem::Loader(FileHandle file, void** payload) {
  // The record is handed out before it is filled, so after a failed read the caller still holds
  // the pointer that FreeRecord takes.
  auto* record = CPayloadStore::New<ZoneRecord>();
  *payload = record;
  if (!record) return false;
  // The reads must follow the order of the fields in the file.
  LevelFileReader in(file);
  if (!in.String(record, record->name)) return false;
  for (C3DVector& corner : record->corners)
    if (!in.Vector(corner)) return false;
  if (!in.String(record, record->level) || !in.String(record, record->decor) ||
      !in.String(record, record->scene) || !in.Byte(record->viewFlag))
    return false;
  // With flag 0 the record ends here, and view and video keep their empty defaults.
  return record->viewFlag == 0 ||
         (in.String(record, record->view) && in.String(record, record->video));
}

CItem* CZoneItem::Creator(void* payload, CScene* scene) {
  const auto* record = static_cast<const ZoneRecord*>(payload);
  if (!record || !scene) return nullptr;
  auto* zone = new (std::nothrow) CZoneItem();
  if (!zone) return nullptr;
  CItem* background = scene->GetBackgroundItem();
  // ContainsPoint needs the background to know whether the corners are 3D points or pixels, so a
  // zone without one is refused.
  if (!background) {
    LogMessage("Erreur( CZoneItem \\ Creator ) : Erreur pointeur de panorama invalide !\n");
    delete zone;
    return nullptr;
  }
  zone->SetBackground(background);
  // The flag goes in by address, so like the texts it is read from the payload later, not copied
  // here.
  if (!zone->Create(record->name.data(), record->corners, record->level.data(),
                    record->decor.data(), record->scene.data(), &record->viewFlag,
                    record->view.data(), record->video.data())) {
    delete zone;
    return nullptr;
  }
  zone->SetScriptHandle(scene->GetScriptHandle());
  zone->SetNotify(true, scene);
  return zone;
}

void CZoneItem::FreeRecord(void* payload, CScene* /*scene*/) {
  CPayloadStore::Delete<ZoneRecord>(payload);
}

bool CZoneItem::Create(const char* name, const C3DVector* corners, const char* level,
                       const char* decor, const char* scene, const uint8_t* viewFlag,
                       const char* view, const char* video) {
  if (!Setup(name, 0.0f, 0.0f, 0.0f, 0.0f)) return false;
  m_corners = corners;
  m_level = level ? level : "";
  m_decor = decor ? decor : "";
  m_scene = scene ? scene : "";
  m_viewFlag = viewFlag;
  m_view = view ? view : "";
  m_video = video ? video : "";
  // The prefix tells zones from sprites in the core's focus names: zone "DOOR" becomes "ZCNDOOR",
  // and LeaveLastFocus cuts the three characters off again.
  m_focusName = "ZCN" + m_name;
  return true;
}

void CZoneItem::Release() {
  CItem::Release();
  m_corners = nullptr;
}

bool CZoneItem::SetBackground(CItem* background) {
  if (!background) return false;
  m_background = background;
  return true;
}

bool CZoneItem::HitTestZone(int x, int y) { return m_enabled && ContainsPoint(x, y); }

int32_t CZoneItem::CornerPixel(float value) {
  // NaN is the one value unequal to itself. It would pass both limits below, and its conversion to
  // an integer is undefined.
  if (!(value == value)) return 0;
  if (value > kCornerLimit) value = kCornerLimit;
  if (value < -kCornerLimit) value = -kCornerLimit;
  return static_cast<int32_t>(value);
}

bool CZoneItem::PointInQuad(const int32_t xs[4], const int32_t ys[4], int32_t x, int32_t y) {
  bool inside = false;
  // j trails i by one corner and starts at 3, so the closing edge from corner 3 to corner 0 is
  // tested first.
  for (int i = 0, j = 3; i < 4; j = i++) {
    // The lower end of an edge counts and the upper does not, so a corner shared by two edges is
    // not counted twice. Horizontal edges fail both tests, which keeps the division below from
    // dividing by zero.
    if ((ys[i] <= y && y < ys[j]) || (ys[j] <= y && y < ys[i])) {
      // Where the edge crosses row y: from (0,0) to (10,20), row 5 gives 0 + 5 * 10 / 20 = 2. With
      // corners within 2^30 the differences stay within 2^31 and the product within 2^62.
      const int64_t xc = xs[i] + (static_cast<int64_t>(y) - ys[i]) *
                                     (static_cast<int64_t>(xs[j]) - xs[i]) /
                                     (static_cast<int64_t>(ys[j]) - ys[i]);
      if (x < xc) inside = !inside;
    }
  }
  return inside;
}

bool CZoneItem::ContainsPoint(int x, int y) {
  if (!m_background || !m_corners) return false;
  const C3DVector* c = m_corners;
  IPanorama& panorama = Panorama();
  if (panorama.IsPanorama(m_background)) {
    CCamera& camera = panorama.Camera();
    const C3DVector point = camera.UnprojectPoint(
        C3DVector(static_cast<float>(x), static_cast<float>(y), kRayInverseDepth));
    C3DMatrix rotation;
    // Only the camera's orientation is applied, not its position: the corners are taken as seen
    // from an eye at the origin.
    rotation.FromQuaternion(camera.Frame().GetOrientation(CFrame::Root()));
    const C3DVector end = rotation.Transform(point);
    const C3DVector origin(0.0f, 0.0f, 0.0f);
    // The quadrilateral is split along the diagonal from corner 0 to corner 2, and a hit in either
    // triangle counts.
    return IntersectSegmentTriangle(origin, end, c[0], c[1], c[2], 3).code != 0 ||
           IntersectSegmentTriangle(origin, end, c[2], c[3], c[0], 3).code != 0;
  }
  int32_t xs[4], ys[4];
  // On other backgrounds x and y are screen pixels and z is ignored.
  for (int i = 0; i < 4; ++i) {
    xs[i] = CornerPixel(c[i].x);
    ys[i] = CornerPixel(c[i].y);
  }
  return PointInQuad(xs, ys, x, y);
}

void CZoneItem::Leave(const char* name) {
  IEngine* core = GetEngine();
  // The two flags name the event: false, false is a leave, true, false an enter and true, true a
  // click.
  core->GetScriptManager().ZoneClicNotifyScript(m_scriptHandle, name, false, false);
  // Cleared so that the same leave is not sent again on the next update.
  core->SetLastFocusName("");
}

void CZoneItem::FollowTarget() {
  IEngine* core = GetEngine();
  // The core's pending change stays inside the current level: the target level is not used.
  if (m_viewFlag && *m_viewFlag != 0)
    core->StartSceneSequence(m_decor, m_scene, "", m_video, m_view);
  else
    core->SetPendingLevel(m_decor, m_scene, "");
}

void CZoneItem::LeaveLastFocus(ScriptHandle handle) {
  IEngine* core = GetEngine();
  CScriptManager& scripts = core->GetScriptManager();
  const std::string& last = core->LastFocusName();
  if (last.empty()) return;
  // "SPWKEY" gives "KEY"; a text of three characters or fewer gives an empty name.
  const std::string previous = last.size() > 3 ? last.substr(3) : std::string();
  if (last.compare(0, 3, "SPW") == 0)
    scripts.SpriteNotifyScript(handle, previous.c_str(), false, false);
  else
    scripts.ZoneClicNotifyScript(handle, previous.c_str(), false, false);
  core->SetLastFocusName("");
}

void CZoneItem::Enter() {
  // The item focused before gets its leave first, so the script sees leave and enter in that
  // order.
  LeaveLastFocus(m_scriptHandle);
  GetEngine()->GetScriptManager().ZoneClicNotifyScript(m_scriptHandle, m_name.c_str(),
                                                                true, false);
}

void CZoneItem::Update(int32_t ms) {
  CItem::Update(ms);
  IEngine* core = GetEngine();
  const bool scripted = m_scriptHandle != kNoScript;
  // The mouse may be switched off while it is over the zone. The leave has to go out here, because
  // the next line returns.
  if (!s_mouseEnabled && scripted && core->LastFocusName() == m_focusName) Leave(m_name.c_str());
  if (!core->GetInputState().IsActive() || !s_mouseEnabled) return;
  const bool hovered = HitTestZone(InputState.mouseX, InputState.mouseY) && m_visible && m_enabled;
  if (!hovered) {
    if (scripted && core->LastFocusName() == m_focusName) Leave(m_name.c_str());
    return;
  }
  const int cursor =
      s_isolatedZone && host::EqualsNoCase(m_decor, "unknow") ? kIsolatedCursor : kPointingCursor;
  // The first item to claim the cursor decides it; a zone that comes later leaves it as it is.
  if (!core->IsCursorClaimed()) {
    if (scripted)
      SendScriptEvent("SetCursor", nullptr, cursor);
    else
      core->SetCursor(cursor);
    core->ClaimCursor();
  }
  // Another item holds the focus, so this zone takes no click and sends no enter, even if it has
  // just set the cursor.
  if (!core->FocusName().empty()) return;
  core->SetFocusName(m_focusName);
  // Only the change from up to down is a click: a button already held when the mouse arrives does
  // nothing.
  if (core->ButtonDown(0) && !core->ButtonDownBefore(0)) {
    // The script can keep the zone from leading anywhere by returning false; a zone without a
    // script follows its target at once.
    const bool follow = !scripted || core->GetScriptManager().ZoneClicNotifyScript(
                                         m_scriptHandle, m_name.c_str(), true, true);
    if (follow) FollowTarget();
    // The press is used up, so code that asks for this button later does not act on it too.
    core->ClearButtonDown(0);
    return;
  }
  // The enter was already sent if the last focus is this zone.
  if (!scripted || core->LastFocusName() == m_focusName) return;
  Enter();
}

}  // namespace Vorngen
