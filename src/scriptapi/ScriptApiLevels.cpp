// Script functions of levels, scenes and cameras: loading and switching levels, the names of the
// current ones, the panorama state kept in script globals across level changes, cameras, views,
// scene items and the panorama's mouse settings.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "core/files/StringManager.h"
#include "engine/Core.h"
#include "host/CodePage.h"
#include "panorama/WarpItem.h"
#include "platform/DebugLog.h"
#include "render3d/Frame.h"
#include "script/ScriptFunction.h"
#include "scriptapi/ScriptApiFamilies.h"
#include "scriptapi/ScriptWrapper.h"
#include "scriptapi/WorldScriptFunctions.h"
#include "ui/Interface.h"
#include "world/Scene.h"
#include "world/SpwItem.h"

namespace Vorngen {
namespace {

// Lets scripts load and switch levels, steer the camera and carry the panorama's view across a
// level change. The view travels through script globals: saving writes the level, decor and scene
// names and then the camera, and RestaureOrientation reads the camera back under the same names,
// so a save has to come first. Two name lists live in static storage, filled through the setters
// near the end; GetLevelName and LoadLevel depend on them and find nothing while they are empty.
// Camera calls need a current scene, whereas the mouse settings go to the panorama class itself.
std::vector<std::string>& LevelNames() {
  static std::vector<std::string> names;
  return names;
}

// The list is built on first use, so it can be filled from any point of start-up. While it is
// empty, LoadLevel undoes no drag.
std::vector<std::string>& DragUndoNames() {
  static std::vector<std::string> names;
  return names;
}

// The eleven names' string ids, grouped three, three, one, one, one, two.
constexpr int32_t kLevelNameIds[] = {4529, 4529, 4529, 4530, 4530, 4530,
                                     4531, 4532, 4533, 4534, 4534};

CCore& Core() { return *CCore::GetInstance(); }

// Sets a global to a string, or to nil for null.
void SetNameGlobal(const char* global, const char* value) {
  if (value) {
    CScriptFunction::SetGlobalString(global, value);
    return;
  }
  // Nil is written directly on the Lua stack: name first, then value, and lua_rawset removes both,
  // leaving the stack as it was. Clearing the global keeps a name from an earlier save from
  // surviving.
  lua_State* L = Core().GetScriptManager().GetLuaState();
  if (!L) return;
  lua_pushstring(L, global);
  lua_pushnil(L);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

// The value starts at 0, so a global that the call does not fill reads as 0.
float GlobalFloat(const char* name) {
  float value = 0.0f;
  CScriptFunction::GetGlobalFloat(name, value);
  return value;
}

// The order is x, y, z, w. Saving and restoring both use these tables, so a changed name or order
// stays the same on both sides.
constexpr const char* kViewQuaternion[] = {"CurViewQuaternion0", "CurViewQuaternion1",
                                           "CurViewQuaternion2", "CurViewQuaternion3"};
constexpr const char* kViewTranslation[] = {"CurViewTranslation0", "CurViewTranslation1",
                                            "CurViewTranslation2"};

// ---- levels and names ----

int32_t LoadLevel(const char* file) {
  if (CScriptFunction::LoadLevel(file) != 0) return -1;
  // A failed load has returned by now, leaving the drag alone. The answer 1 is also what allows
  // the interface and its dragged item to be used below without a null test.
  if (WorldScript::HasDraggedItem() == 1) {
    const CItem* dragged = Core().GetCurInterface()->GetDragged();
    for (const std::string& name : DragUndoNames())
      if (host::EqualsNoCase(dragged->GetName(), name)) {
        // One undo is enough, and leaving the loop means that the dragged item is not read again
        // after it.
        WorldScript::UndoDrag();
        break;
      }
  }
  return 0;
}

int32_t SetStateLevel(const char* level, const char* decor, const char* scene, const char* view) {
  // The command goes out before the names are checked, so it is sent even when a nil name makes
  // the function return 0. The view is optional and becomes an empty text.
  WorldScript::SendCommandInterface("SetHandleIsolatedZone", "1");
  if (!level || !decor || !scene) return 0;
  return CScriptFunction::SetStateLevel(level, decor, scene, view ? view : "");
}

int32_t DestroyLevel(const char* level) { return level && Core().DestroyLevel(level) ? 0 : -1; }

int32_t DestroyAllLevel() { return Core().DestroyAllLevel() ? 0 : -1; }

int32_t DestroyAllLevelIm() { return -1; }

const char* GetCurLevelName() { return Core().GetCurLevelName(); }
const char* GetCurLevelFileName() { return Core().GetCurLevelFileName(); }
const char* GetCurDecorName() { return Core().GetCurDecorName(); }
const char* GetCurSceneName() { return Core().GetCurSceneName(); }
const char* GetLastDecorName() { return Core().GetLastDecorName().c_str(); }
const char* GetLastSceneName() { return Core().GetLastSceneName().c_str(); }

const char* GetLevelName() {
  const char* level = Core().GetCurLevelName();
  if (!level) return nullptr;
  const std::vector<std::string>& names = LevelNames();
  // A level's position in the list selects its title: index 2 gives id 4529, index 3 gives 4530.
  // The loop stops at the shorter of the two tables, so a twelfth name has no title. Case is
  // ignored and the first match wins.
  for (size_t i = 0; i < names.size() && i < std::size(kLevelNameIds); ++i)
    if (host::EqualsNoCase(names[i], level))
      return Core().GetStringManager().GetString(kLevelNameIds[i]);
  return nullptr;
}

// ---- panorama state across level changes ----

void SaveWarpStateGlobals(const char* file, const char* level, const char* decor,
                          const char* scene) {
  // The four globals are written together, and a null name clears its global, so no mixture of old
  // and new places remains.
  SetNameGlobal("CurLevelFile", file);
  SetNameGlobal("CurLevel", level);
  SetNameGlobal("CurDecor", decor);
  SetNameGlobal("CurScene", scene);
}

// The arrays put the components in the order of the name tables; the field of view has a global of
// its own.
void SaveViewGlobals(const CQuaternion& q, const C3DVector& p, float fov) {
  const float orientation[] = {q.x, q.y, q.z, q.w};
  for (int i = 0; i < 4; ++i) CScriptFunction::SetGlobalFloat(kViewQuaternion[i], orientation[i]);
  const float position[] = {p.x, p.y, p.z};
  for (int i = 0; i < 3; ++i) CScriptFunction::SetGlobalFloat(kViewTranslation[i], position[i]);
  CScriptFunction::SetGlobalFloat("CurViewFOV", fov);
}

// The result is 0 even when no view could be saved for lack of a suitable scene.
int32_t SaveWarpStateNow() {
  WorldScript::SaveWarpState();
  return 0;
}

// The same as a row of its own: the fallback of the seven-argument form.
int32_t SaveWarpStateAgain() { return SaveWarpStateNow(); }

int32_t SaveWarpStateGiven(const char* file, const char* level, const char* decor,
                           const char* scene, const CQuaternion* orientation,
                           const C3DVector* position, float fov) {
  // Everything comes from the caller and no scene is consulted, so a script can prepare a view for
  // a place that is not loaded.
  SaveWarpStateGlobals(file, level, decor, scene);
  SaveViewGlobals(*orientation, *position, fov);
  return 0;
}

int32_t RestaureWarpState() { return CScriptFunction::RestaureWarpState(); }
int32_t RestaureOrientation() { return CScriptFunction::RestaureOrientation(); }

// ---- cameras, views and scene items ----

int32_t SetCurCamera(CScript* script, float qx, float qy, float qz, float qw, float px, float py,
                     float pz, float fov) {
  // The calling script has to be present but plays no further part. The quaternion is given as x,
  // y, z, w.
  if (!script) return -1;
  Core().SetCurCamera(CQuaternion(qx, qy, qz, qw), C3DVector(px, py, pz), fov);
  return 0;
}

int32_t SetCameraView(const char* view, int32_t smooth) {
  return view && Core().SetCameraView(view, smooth != 0) ? 0 : -1;
}

// Aims the panorama at an item: the direction from camera to item is turned into an orientation,
// which is then set as the new view. It works only for a CSpwItem in a scene whose background is a
// CWarpItem; otherwise the result is -1.
int32_t CenterCameraOn(const char* name) {
  CScene* scene = Core().GetCurScenePtr();
  if (!scene || !name) return -1;
  auto* item = dynamic_cast<CSpwItem*>(scene->FindItem(name));
  auto* panorama = dynamic_cast<CWarpItem*>(scene->GetBackgroundItem());
  CFrame* root = CFrame::Root();
  if (!item || !panorama || !root) return -1;
  // Both frames are local copies. The copy of the item's frame just serves to turn a direction
  // into an orientation.
  CFrame camera = *scene->GetCameraFrame();
  CFrame target = item->GetFrame();
  const C3DVector from = camera.GetPosition(root);
  // Both positions are taken relative to the root so that they can be subtracted: a camera at (1,
  // 0, 0) and an item at (4, 0, 0) give the direction (3, 0, 0).
  const C3DVector direction = target.GetPosition(root) - from;
  target.SetOrientation(root, CQuaternion(direction, C3DVector(0.0f, -1.0f, 0.0f)));
  ViewRecord view;
  view.orientation = target.GetOrientation(root);
  // The position remains the camera's own, so the view turns without moving.
  view.position = from;
  // 76 degrees in radians, about 1.326.
  view.fov = std::numbers::pi_v<float> * 76.0f / 180.0f;
  view.last = 1;
  panorama->SetView(view, false);
  return 0;
}

// Without a scene the answer is 0, the same as for a finished movement, so a script waiting for
// the end does not wait forever.
int32_t IsSmoothChangingView() {
  CScene* scene = Core().GetCurScenePtr();
  if (!scene) {
    LogMessage("IsSmoothChangingView : bad scene ptr");
    return 0;
  }
  return scene->IsViewReached() ? 0 : 1;
}

int32_t SetNotifyZone(const char* name, int32_t on) {
  CScene* scene = Core().GetCurScenePtr();
  CItem* item = scene && name ? scene->FindItem(name) : nullptr;
  if (!item) return -1;
  // Notices go to the scene itself, and enabling follows the same switch. Just the value 1 turns
  // both on.
  item->SetNotify(on == 1, scene);
  item->SetEnabled(on == 1);
  return 0;
}

void ResetIgnoredItemsList() { Core().ResetIgnoredItems(); }

void AddIgnoredItem(const char* name) {
  if (name) Core().AddIgnoredItem(name);
}

void RemoveIgnoredItem(const char* name) {
  if (name) Core().RemoveIgnoredItem(name);
}

// A nil name counts as not ignored.
int32_t IsIgnoredItem(const char* name) { return name && Core().IsIgnoredItem(name) ? 1 : 0; }

// ---- panorama mouse and camera settings ----

void SetCameraScreen(float x0, float y0, float x1, float y1) {
  // The script gives two corners, x and y in turn, while the panorama takes both x values first:
  // 0.1, 0.2, 0.9, 0.8 is passed on as 0.1, 0.9, 0.2, 0.8.
  CWarpItem::SetCameraScreen(x0, x1, y0, y1);
}

// The arguments are reordered as in SetCameraScreen.
void SetCameraDeadScreen(float x0, float y0, float x1, float y1) {
  CWarpItem::SetCameraDeadScreen(x0, x1, y0, y1);
}

void LockCamera(int32_t lock) {
  CScene* scene = Core().GetCurScenePtr();
  // The lock is set on the class, not on the scene's own item; the scene is asked only whether it
  // has a background, and without one the call does nothing.
  if (scene && scene->GetBackgroundItem()) CWarpItem::LockCamera(lock != 0);
}

// This and the following settings are calls on the class and need no scene, so they can be made
// before a level is loaded.
void LockWarp() { CWarpItem::LockWarp(); }
void UnlockWarp() { CWarpItem::UnlockWarp(); }
void SetPosPlayer(float x, float y) { CWarpItem::SetProjectionCenter(x, y); }
void SetSpeed(float factor) { CWarpItem::SetSpeed(factor); }
int32_t SetTimeSmoothView(int32_t ms) { return CWarpItem::SetSmoothViewTime(ms) ? 0 : -1; }
void SetFocale(float degrees) { CWarpItem::SetFocale(degrees); }
void SetMouseVelocity(float factor) { CWarpItem::SetMouseVelocity(factor); }
float GetMouseVelocity() { return CWarpItem::GetMouseVelocity(); }

const ScriptFunctionRegistration kLevelFunctions[] = {
    ScriptRow<"LoadLevel", LoadLevel>(),
    ScriptRow<"SetStateLevel", SetStateLevel>(),
    ScriptRow<"DestroyLevel", DestroyLevel>(),
    ScriptRow<"DestroyAllLevel", DestroyAllLevel>(),
    ScriptRow<"DestroyAllLevelIm", DestroyAllLevelIm>(),
    ScriptRow<"GetCurLevelName", GetCurLevelName>(),
    ScriptRow<"GetCurLevelFileName", GetCurLevelFileName>(),
    ScriptRow<"GetCurDecorName", GetCurDecorName>(),
    ScriptRow<"GetCurSceneName", GetCurSceneName>(),
    ScriptRow<"GetLastDecorName", GetLastDecorName>(),
    ScriptRow<"GetLastSceneName", GetLastSceneName>(),
    ScriptRow<"GetLevelName", GetLevelName>(),
    // the form without arguments, the form with seven, then the first again as the fallback
    ScriptRow<"SaveWarpState", SaveWarpStateNow>(),
    ScriptRow<"SaveWarpState", SaveWarpStateGiven>(),
    ScriptRow<"SaveWarpState", SaveWarpStateAgain>(),
    ScriptRow<"RestaureWarpState", RestaureWarpState>(),
    ScriptRow<"RestaureOrientation", RestaureOrientation>(),
    ScriptRow<"SetCurCamera", SetCurCamera>(),
    ScriptRow<"SetCameraView", SetCameraView>(),
    ScriptRow<"CenterCameraOn", CenterCameraOn>(),
    ScriptRow<"IsSmoothChangingView", IsSmoothChangingView>(),
    ScriptRow<"SetNotifyZone", SetNotifyZone>(),
    ScriptRow<"ResetIgnoredItemsList", ResetIgnoredItemsList>(),
    ScriptRow<"AddIgnoredItem", AddIgnoredItem>(),
    ScriptRow<"RemoveIgnoredItem", RemoveIgnoredItem>(),
    ScriptRow<"IsIgnoredItem", IsIgnoredItem>(),
    ScriptRow<"SetCameraScreen", SetCameraScreen>(),
    ScriptRow<"SetCameraDeadScreen", SetCameraDeadScreen>(),
    ScriptRow<"LockCamera", LockCamera>(),
    ScriptRow<"LockWarp", LockWarp>(),
    ScriptRow<"UnlockWarp", UnlockWarp>(),
    ScriptRow<"SetPosPlayer", SetPosPlayer>(),
    ScriptRow<"SetSpeed", SetSpeed>(),
    ScriptRow<"SetTimeSmoothView", SetTimeSmoothView>(),
    ScriptRow<"SetFocale", SetFocale>(),
    ScriptRow<"SetMouseVelocity", SetMouseVelocity>(),
    ScriptRow<"GetMouseVelocity", GetMouseVelocity>(),
};

}  // namespace

// Replaces the whole list. The order matters, because GetLevelName picks the title by position.
void SetScriptLevelNames(std::vector<std::string> names) { LevelNames() = std::move(names); }

// Replaces the whole list. The order does not matter here, as LoadLevel looks for any match,
// ignoring case.
void SetScriptDragUndoNames(std::vector<std::string> names) { DragUndoNames() = std::move(names); }

namespace WorldScript {

// The arguments may be null here and are passed on as they are; the game control function of the
// same name refuses them.
const char* SendCommandInterface(const char* command, const char* arguments) {
  CInterface* interface = Core().GetCurInterface();
  return interface && command ? interface->OnCommand(command, arguments) : nullptr;
}

void SaveWarpState() {
  CCore& core = Core();
  // The names are saved before the scene is checked. Without a scene, or with one whose kind is
  // not 0, the view globals therefore keep their earlier values.
  SaveWarpStateGlobals(core.GetCurLevelFileName(), core.GetCurLevelName(), core.GetCurDecorName(),
                       core.GetCurSceneName());
  CScene* scene = core.GetCurScenePtr();
  if (!scene) {
    LogMessage("Bad scene ptr : savewarpstate");
    return;
  }
  if (scene->GetKind() != 0) return;
  // No rotation and the origin are the starting values, so the globals get defined numbers even if
  // a getter leaves its argument alone.
  CQuaternion orientation(0.0f, 0.0f, 0.0f, 1.0f);
  C3DVector position(0.0f, 0.0f, 0.0f);
  scene->GetCameraOrientation(orientation);
  scene->GetCameraPosition(position);
  SaveViewGlobals(orientation, position, scene->GetFov());
}

// Returns 0 on every path, so the result does not show whether the camera was set. View globals
// that were not written read as 0, the field of view included.
int RestaureOrientation() {
  CScene* scene = Core().GetCurScenePtr();
  if (!scene) {
    LogMessage("Bad scene ptr : resaureorientation");
    return 0;
  }
  if (scene->GetKind() != 0) return 0;
  float q[4], p[3];
  for (int i = 0; i < 4; ++i) q[i] = GlobalFloat(kViewQuaternion[i]);
  for (int i = 0; i < 3; ++i) p[i] = GlobalFloat(kViewTranslation[i]);
  Core().SetCurCamera(CQuaternion(q[0], q[1], q[2], q[3]), C3DVector(p[0], p[1], p[2]),
                      GlobalFloat("CurViewFOV"));
  return 0;
}

}  // namespace WorldScript

ScriptWrapperList LevelScriptFunctions() { return kLevelFunctions; }

}  // namespace Vorngen
