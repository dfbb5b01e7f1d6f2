// The face cameras: orientations, face selection and the screen-to-face mapping.
#include "panorama/CubeFaceSet.h"

#include "raster/Truncate.h"

namespace Vorngen {

// Turns one camera to the six sides of a cube and finds which side, and which pixel of it, shows a
// screen point of another camera. The constructor prepares an orientation per face and a square
// view; SelectFace applies an orientation when the index changes. ProjectPoint goes through
// SelectFace, so it changes the current face for later users of the camera.
CubeFaceSet::CubeFaceSet(int s) {
  const C3DVector directions[kFaces] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0},
                                        {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  const C3DVector ups[kFaces] = {{0, -1, 0}, {0, -1, 0}, {0, 0, -1},
                                 {0, 0, 1},  {0, -1, 0}, {0, -1, 0}};
  for (int k = 0; k < kFaces; ++k) m_orientations[k] = CQuaternion(directions[k], ups[k]);
  m_camera.SetCenter(C2DVector(s * 0.5f, s * 0.5f));
  m_camera.SetViewport(CIntRect(0, 0, s - 1, s - 1));
  // About 90.22 degrees, so neighbouring faces overlap slightly at their edges.
  m_camera.SetFov(3.1415927f * 0.50124586f, s, s, 1, 1);
  m_camera.SetNear(1.0f);
}

CCamera& CubeFaceSet::SelectFace(int face) {
  // An index out of range leaves the camera as it is.
  if (face != m_current && face >= 0 && face < kFaces) {
    m_camera.Frame().SetOrientation(CFrame::Root(), m_orientations[face]);
    m_current = face;
  }
  return m_camera;
}

CubeFaceSet::FacePoint CubeFaceSet::ProjectPoint(CCamera& camera, int x, int y) {
  const C3DVector local = camera.UnprojectPoint(C3DVector(float(x), float(y), 0.0001f));
  const C3DVector p = camera.Frame().LocalToWorld(local);
  const CIntRect& view = m_camera.Viewport();
  for (int k = 0; k < kFaces; ++k) {
    SelectFace(k);
    const C3DVector q = m_camera.Frame().WorldToLocal(p);
    // Points not beyond the near plane are skipped before the projection.
    if (q.z <= m_camera.Near()) continue;
    const C3DVector s = m_camera.ProjectPoint(q);
    const int px = TruncLow32(s.x), py = TruncLow32(s.y);
    if (px >= view.left && px <= view.right && py >= view.top && py <= view.bottom)
      return {px, py, k};
  }
  return {x, y, -1};
}

}  // namespace Vorngen
