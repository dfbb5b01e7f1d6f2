// The six face cameras of the panorama cube: one camera turned to a chosen face, with which
// things are placed on the faces and screen points mapped back onto a face.
#pragma once

#include "render3d/Camera.h"
#include "render3d/Quaternion.h"

namespace Vorngen {

class CubeFaceSet {
 public:
  static constexpr int kFaces = 6;

  struct FacePoint {
    int x, y, face;  // face -1: no face contains the point
  };

  // A face camera for faces of s x s pixels, a little wider than a quarter turn.
  explicit CubeFaceSet(int faceSide);

  // Turns the camera to the face (unless it already is) and returns it.
  CCamera& SelectFace(int face);
  // The face pixel under a screen point of the camera (the panorama camera); faces are tried in
  // order 0 to 5, the camera is left turned to the last face tried.
  FacePoint ProjectPoint(CCamera& camera, int x, int y);

  CCamera& Camera() { return m_camera; }
  CFrame& Frame() { return m_camera.Frame(); }
  int CurrentFace() const { return m_current; }
  const CQuaternion& Orientation(int face) const { return m_orientations[face]; }

 private:
  CQuaternion m_orientations[kFaces];
  CCamera m_camera;
  int m_current = -1;
};

}  // namespace Vorngen
