// Panorama item: the background of a panoramic scene, the six faces of a cube loaded from a JP6
// file and drawn every frame into the back buffer as seen from the cube's centre, and the
// player's look: mouse steering, smooth view changes and motion effects. Everything not per item
// (camera, look frame, face images, cube, warp renderer, face cameras, screen areas, steering
// settings and effects) is shared by all panorama items and persists across scenes. The statics
// the engine core calls are inline: the core reaches the item's loader and its shared resources
// through the hooks InstallPanoramaItem sets.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "items/Item.h"
#include "render3d/IntRect.h"
#include "world/Panorama.h"

namespace Vorngen {

class CCamera;
class CScene;
class DirtyRegionMask;

// The payload of a "CWarpItem" record.
struct WarpRecord {
  std::string name;
  std::string file;
};

class CWarpItem : public CSceneItem {
 public:
  static constexpr int kFaces = 6;
  static constexpr int32_t kPayloadSize = 32;
  static constexpr int kMaskSide = 1024;
  // The field of view a panorama item starts with, in degrees, and the share of the screen's
  // width and height where its projection centre stands until a script or a shake moves it.
  static constexpr float kStartFov = 76.0f;
  static constexpr float kStartCentre = 0.5f;

  CWarpItem();
  ~CWarpItem() override;

  static bool Loader(FileHandle file, void** payload);
  static CItem* Creater(void* payload, CScene* scene);
  static void FreePayload(void* payload, CScene* scene);

  // Sized in pixels; loads the JP6 file into the shared face images.
  bool Create(const char* name, const char* file, float x, float y, float width, float height);
  // Deletes the shared face cameras and warp renderer.
  void Release() override;
  void Draw() override;
  void Update(int32_t ms) override;
  bool HitTest(float /*x*/, float /*y*/) override { return false; }
  // After a display reset: the next load re-creates the face images.
  void Refresh() override;
  // The six face images of the panorama loaded.
  size_t GetMemorySize() const override { return m_memorySize; }

  // ---- view steering ----
  // Turns the panorama to a view: at once (orientation, position and field of view), or smoothly
  // (orientation only) over the smooth step time, ending with "SmoothView" to the item's script.
  // Always true.
  bool SetView(const ViewRecord& view, bool smooth);
  bool IsSmoothChanging() const { return m_smoothRunning; }
  float GetSmoothProgress() const { return m_smoothProgress; }
  const ViewRecord& GetTargetView() const { return m_targetView; }

  // Cursor table indices shown for the mouse regions.
  void SetEdgeCursors(int centre, int top, int bottom, int left, int right, int topLeft,
                      int topRight, int bottomLeft, int bottomRight);
  float GetEdgeExcessX() const { return m_excessX; }
  float GetEdgeExcessY() const { return m_excessY; }
  float GetYawStep() const { return m_yawStep; }
  float GetPitchStep() const { return m_pitchStep; }

  static CCamera& GetPanoramaCamera();
  // Sets a camera up as a panorama item of a width x height screen sets up the panorama camera:
  // the projection centre at the share (centreX, centreY) of the screen, the field of view in
  // degrees.
  static void SetUpCamera(CCamera& camera, float width, float height, float centreX, float centreY,
                          float fovDegrees);
  static CFrame& GetPanoramaViewFrame();
  // Factor of the edge-panning speed.
  static void SetSpeed(float speed) { s_edgeSpeed = speed; }
  static float GetSpeed() { return s_edgeSpeed; }
  static void SetProjectionCenter(float fx, float fy);
  static bool SetFocale(float degrees);

  // Time of a smooth view change: time / 6 ms. A time of 0 or less is refused; under 6 the
  // change completes at the next update.
  static bool SetSmoothViewTime(int32_t time);
  static int32_t GetSmoothStepTime();
  // Vertical motion of the projection centre; a period of 0 or less is refused. A start while
  // one runs is ignored.
  static bool StartShake(float amplitude, float period);
  static void StopShake();
  static bool IsShaking();
  // Rolling of the view about its axis; a period of 0 or less is refused.
  static bool StartRool(float amplitude, float period);
  static void StopRool();
  static float GetRoolAngle();
  // Delayed (or echoed) replay of the mouse.
  static void StartMouseDelay(int32_t delay, bool echo);
  static void StopMouseDelay();
  static bool IsMouseDelayed();
  // Slow swaying of the view, by 1 / k (1 / 4k in a window); k = 0 is refused.
  static bool StartSpaceMovement(int32_t k);
  static void StopSpaceMovement();
  static void SetMouseVelocity(float velocity) { s_mouseVelocity = velocity; }
  static float GetMouseVelocity() { return s_mouseVelocity; }
  // No mouse steering and no cursor change.
  static void LockCamera(bool locked) { s_cameraLocked = locked; }
  static bool IsCameraLocked() { return s_cameraLocked; }

  DirtyRegionMask* FaceMasks() { return m_masks.get(); }
  const CClipRect& FaceRect(int face) const { return m_faceRects[face]; }
  void SetFaceRect(int face, const CClipRect& rect) { m_faceRects[face] = rect; }

  // ---- what the engine core calls ----
  struct Hooks {
    bool (*registerLoader)();
    void (*releaseStatics)();
    void (*resetShared)();
  };
  static void SetHooks(const Hooks* hooks) { s_hooks = hooks; }

  // Registers the "CWarpItem" loader; true without the panorama installed.
  static bool RegisterLoader() { return !s_hooks || s_hooks->registerLoader(); }
  // Releases the shared face images and the warp renderer.
  static void ReleaseStatics() {
    if (s_hooks) s_hooks->releaseStatics();
  }
  // At the engine's end: what all panorama items share (look, effects, steering settings, camera
  // lock) goes back to its start, so that the next engine of the process starts afresh.
  static void ResetShared() {
    if (s_hooks) s_hooks->resetShared();
  }
  // The steering settings and the camera lock as a program starts with them.
  static void ResetSettings() {
    s_edgeSpeed = 1.0f;
    s_centeredLook = false;
    s_mouseVelocity = 2.0f;
    s_cameraLocked = false;
    std::copy(kWholeScreen, kWholeScreen + 4, s_screen);
    std::copy(kWholeScreen, kWholeScreen + 4, s_deadScreen);
    std::copy(kWholeScreen, kWholeScreen + 4, s_savedDeadScreen);
  }
  // Normalised screen rectangle in which the mouse steers the panorama.
  static void SetCameraScreen(float x0, float x1, float y0, float y1) {
    s_screen[0] = x0, s_screen[1] = x1, s_screen[2] = y0, s_screen[3] = y1;
  }
  // Central rectangle in which the mouse does not pan; also the one UnlockWarp restores.
  static void SetCameraDeadScreen(float x0, float x1, float y0, float y1) {
    s_deadScreen[0] = x0, s_deadScreen[1] = x1, s_deadScreen[2] = y0, s_deadScreen[3] = y1;
    std::copy(s_deadScreen, s_deadScreen + 4, s_savedDeadScreen);
  }
  // Saves the dead screen and widens it to the whole screen, so edge panning stops; one level.
  static void LockWarp() {
    std::copy(s_deadScreen, s_deadScreen + 4, s_savedDeadScreen);
    s_deadScreen[0] = 0, s_deadScreen[1] = 1, s_deadScreen[2] = 0, s_deadScreen[3] = 1;
  }
  static void UnlockWarp() { std::copy(s_savedDeadScreen, s_savedDeadScreen + 4, s_deadScreen); }
  static void SetCenteredLook(bool on) { s_centeredLook = on; }
  static bool IsCenteredLook() { return s_centeredLook; }
  static const float* GetCameraScreen() { return s_screen; }
  static const float* GetCameraDeadScreen() { return s_deadScreen; }

 private:
  // Mouse regions, in the order of the cursor indices.
  enum Region {
    kTopLeft,
    kTop,
    kTopRight,
    kRight,
    kBottomRight,
    kBottom,
    kBottomLeft,
    kLeft,
    kCentre
  };

  bool Loadpanorama(const char* file);
  // The cube as textured triangles through the render device.
  void DrawHardware();
  void ShowCursor(Region region);
  void UpdateSmoothView();
  // The mouse's steering; false when the update ends without turning the view.
  bool SteerByMouse();
  // Edge panning: the region's cursor, the excess past the dead screen and the steps.
  void SteerByEdges(float u, float w, float speed);
  // Turns the look frame back so that it never tips past the vertical.
  void LimitPitch();

  CClipRect m_faceRects[kFaces] = {};
  std::unique_ptr<DirtyRegionMask[]> m_masks;
  float m_excessX = 0, m_excessY = 0;
  float m_yawStep = 0, m_pitchStep = 0;
  float m_fov = kStartFov;
  ViewRecord m_targetView;
  float m_smoothProgress = 0;
  bool m_smoothRunning = false;
  CQuaternion m_startOrientation;
  int32_t m_cursors[9] = {8, 8, 8, 8, 8, 8, 8, 8, 8};
  size_t m_memorySize = 0;  // the faces of the panorama last loaded

  static constexpr float kWholeScreen[4] = {0, 1, 0, 1};
  static inline const Hooks* s_hooks = nullptr;
  static inline float s_edgeSpeed = 1.0f;
  static inline bool s_centeredLook = false;
  static inline float s_mouseVelocity = 2.0f;
  static inline bool s_cameraLocked = false;
  static inline float s_screen[4] = {0, 1, 0, 1};
  static inline float s_deadScreen[4] = {0, 1, 0, 1};
  static inline float s_savedDeadScreen[4] = {0, 1, 0, 1};
};

// Installs the panorama item: its loader and shared resources for the core, and the panorama
// the world's scenes draw through. Uninstall puts the null panorama back.
void InstallPanoramaItem();
void UninstallPanoramaItem();

}  // namespace Vorngen
