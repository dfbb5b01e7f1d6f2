// Bounding volumes carried between frames and onto a camera's screen.
#pragma once

#include <cstdint>
#include <vector>

#include "render3d/Camera.h"
#include "render3d/Geometry.h"

namespace Vorngen {

struct SphereScreenExtent {
  CIntRect rect;
  float nearInvZ = 0.0f;
  float farInvZ = 0.0f;
};

// Parts placed by their own frames; each part's vertices follow the previous part's.
struct MultiPartMesh {
  std::vector<CFrame*> partFrames;
  std::vector<uint16_t> partVertexCounts;
  const C3DVector* vertices = nullptr;
  size_t vertexCount = 0;
};

CAxisBox AxisBoxLocalToWorld(CFrame& f, const CAxisBox& b);
CAxisBox AxisBoxWorldToLocal(CFrame& f, const CAxisBox& b);
// b given in g's space, the result in f's.
CAxisBox AxisBoxFrameToFrame(CFrame& f, CFrame& g, const CAxisBox& b);
COrientedBox OrientedBoxLocalToWorld(CFrame& f, const COrientedBox& b);
COrientedBox OrientedBoxWorldToLocal(CFrame& f, const COrientedBox& b);
COrientedBox OrientedBoxFrameToFrame(CFrame& f, CFrame& g, const COrientedBox& b);
COrientedBox OrientedBoxOfMeshInFrame(CFrame& f, const MultiPartMesh& mesh);

// (screen x, screen y, 1/z) of p given in f, or (p, false) before the near plane.
PointHit ProjectFramePoint(CCamera& camera, CFrame& f, const C3DVector& p);
SphereScreenExtent SphereScreenRect(CCamera& camera, CFrame& f, const CSphere& s);
// Cosine of the half-angle under which the sphere is seen; false with the eye inside it.
ScalarHit SphereViewCosine(CCamera& camera, CFrame& f, const CSphere& s);
ScalarHit SphereCosineFromPoint(const C3DVector& eye, const C3DVector& centre, float r);

}  // namespace Vorngen
