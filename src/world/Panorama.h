// What scenes, zones and views need of the panorama: its camera and look frame, view changes,
// and the face table through which a panorama scene draws. The panorama subsystem installs its
// implementation; until then a null one keeps a camera and a look frame and knows no panorama.
#pragma once

#include <cstdint>
#include <string>

#include "render3d/3DVector.h"
#include "render3d/Camera.h"
#include "render3d/Frame.h"
#include "render3d/IntRect.h"
#include "render3d/Quaternion.h"

namespace Vorngen {

class CImage;
class CItem;

// A view to turn the panorama to, as its SetView takes it.
struct ViewRecord {
  std::string name;
  std::string secondName;
  CQuaternion orientation;
  C3DVector position{0.0f, 0.0f, 0.0f};
  float fov = 0.0f;
  int32_t extra[2] = {0, 0};
  int32_t last = 1;
};

constexpr int kCubeFaceCount = 6;

class IPanorama {
 public:
  virtual ~IPanorama() = default;
  // The camera of the panorama view; its frame is the camera frame the scene places.
  virtual CCamera& Camera() = 0;
  // The player's look frame, which mouse steering turns and the camera frame follows.
  virtual CFrame& ViewFrame() = 0;
  // Whether the item is a panorama item (its exact class; a subclass does not count).
  virtual bool IsPanorama(const CItem* item) const = 0;
  virtual bool SetView(CItem* panorama, const ViewRecord& view, bool smooth) = 0;
  virtual bool IsSmoothChanging(const CItem* panorama) const = 0;
  // Turns the camera frame to the look frame by the rule of SetView.
  virtual void FollowViewFrame() = 0;

  // ---- face table ----
  virtual void SetFaceSetPosition(const C3DVector& position) = 0;
  // Turns the face camera to a face (0 to 5) and returns it.
  virtual CCamera& SelectFace(int face) = 0;
  virtual void SetFaceRect(CItem* panorama, int face, const CClipRect& rect) = 0;
  // Lock or unlock the six face images of the drawing path in use for reading and writing.
  virtual void LockFaces() = 0;
  virtual void UnlockFaces() = 0;
  // Save and restore the face pixels under the tiles marked in the panorama's face masks.
  virtual void SaveFaces(CItem* panorama) = 0;
  virtual void RestoreFaces(CItem* panorama) = 0;
  virtual void ClearFaceMasks(CItem* panorama) = 0;

  // ---- sprites painted on the faces (nothing without a panorama) ----
  // The face's rectangle as SetFaceRect gave it this frame; empty for an item that is not one.
  virtual CClipRect FaceRect(CItem* /*panorama*/, int /*face*/) { return CClipRect(); }
  // The face image of the drawing path in use, null when there is none.
  virtual CImage* FaceImage(int /*face*/) { return nullptr; }
  // Marks the tiles under an inclusive rectangle of face pixels in the panorama's face mask.
  virtual void MarkFaceRect(CItem* /*panorama*/, int /*face*/, const CIntRect& /*rect*/) {}
  // The face pixel under a screen point of the camera; false when no face holds it.
  virtual bool ProjectPoint(int /*x*/, int /*y*/, int& /*face*/, int& /*faceX*/, int& /*faceY*/) {
    return false;
  }
};

// The installed panorama, or the null one.
IPanorama& Panorama();
// Installs a panorama (null puts the null one back); returns the one installed before.
IPanorama* SetPanorama(IPanorama* panorama);

}  // namespace Vorngen
