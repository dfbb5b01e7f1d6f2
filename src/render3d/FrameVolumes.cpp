// Axis and oriented boxes between frames; sphere and point projections onto the screen.
#include "render3d/FrameVolumes.h"

#include <algorithm>
#include <cmath>

#include "render3d/ViewProjection.h"

namespace Vorngen {

namespace {

// Carries boxes, spheres and points from one frame to another or on to the screen, using the world
// values cached in CFrame. Axis boxes are mapped corner by corner and bounded again, while
// oriented boxes have their axes turned and their extents scaled. The screen functions first move
// their input into the camera's frame and test it against the clip codes before projecting. Cached
// rotations and scales are read only after UpdateWorld or a point conversion has refreshed the
// frame.
constexpr float kFloatMax = 3.4028235e38f;

template <class Map>
CAxisBox MapCorners(const CAxisBox& b, Map map) {
  // Starts inside out so that the first corner sets both bounds.
  CAxisBox out(C3DVector(kFloatMax, kFloatMax, kFloatMax),
               C3DVector(-kFloatMax, -kFloatMax, -kFloatMax));
  // Bits 0, 1 and 2 of k choose max over min for x, y and z; k = 5 is max x, min y, max z. The
  // result encloses the mapped box but can be larger: a square of half side 1 turned by 45 degrees
  // gets half side 1.414, and turning it back gives 2.
  for (int k = 0; k < 8; ++k) {
    const C3DVector corner((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y,
                           (k & 4) ? b.max.z : b.min.z);
    const C3DVector p = map(corner);
    out.min =
        C3DVector(std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z));
    out.max =
        C3DVector(std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z));
  }
  return out;
}

// Camera-space centre and radius of a sphere given in f.
void SphereInCamera(CCamera& camera, CFrame& f, const CSphere& s, C3DVector& q, float& r) {
  CFrame& cam = camera.Frame();
  // The two conversions also refresh both frames, so the scales read next are current. A radius of
  // 2 in a frame of scale 3, seen by a camera of scale 2, becomes 3.
  q = cam.WorldToLocal(f.LocalToWorld(s.centre));
  r = NonZeroScale(NonZeroScale(NonZeroScale(s.radius) * f.WorldScale()) / cam.WorldScale());
}

}  // namespace

CAxisBox AxisBoxLocalToWorld(CFrame& f, const CAxisBox& b) {
  return MapCorners(b, [&](const C3DVector& p) { return f.LocalToWorld(p); });
}

CAxisBox AxisBoxWorldToLocal(CFrame& f, const CAxisBox& b) {
  return MapCorners(b, [&](const C3DVector& p) { return f.WorldToLocal(p); });
}

// The box is given in g and returned in f: the destination comes first.
CAxisBox AxisBoxFrameToFrame(CFrame& f, CFrame& g, const CAxisBox& b) {
  return MapCorners(b, [&](const C3DVector& p) { return f.WorldToLocal(g.LocalToWorld(p)); });
}

COrientedBox OrientedBoxLocalToWorld(CFrame& f, const COrientedBox& b) {
  f.UpdateWorld();
  COrientedBox o;
  for (int i = 0; i < 3; ++i) {
    // Axes are only rotated and keep their length; the frame's scale goes into the extents.
    o.axis[i] = RotateByQuaternion(f.WorldRotation(), b.axis[i]);
    o.extent[i] = NonZeroScale(NonZeroScale(b.extent[i]) * f.WorldScale());
  }
  o.centre = f.LocalToWorld(b.centre);
  o.UpdateRadius();
  return o;
}

COrientedBox OrientedBoxWorldToLocal(CFrame& f, const COrientedBox& b) {
  f.UpdateWorld();
  COrientedBox o;
  for (int i = 0; i < 3; ++i) {
    o.axis[i] = RotateByInverseQuaternion(f.WorldRotation(), b.axis[i]);
    // Inverse of the world mapping: an extent of 6 in a frame of scale 3 becomes 2.
    o.extent[i] = NonZeroScale(NonZeroScale(b.extent[i]) / f.WorldScale());
  }
  o.centre = f.WorldToLocal(b.centre);
  o.UpdateRadius();
  return o;
}

COrientedBox OrientedBoxFrameToFrame(CFrame& f, CFrame& g, const COrientedBox& b) {
  f.UpdateWorld();
  g.UpdateWorld();
  COrientedBox o;
  for (int i = 0; i < 3; ++i) {
    o.axis[i] = RotateByInverseQuaternion(f.WorldRotation(),
                                          RotateByQuaternion(g.WorldRotation(), b.axis[i]));
    // From g through world units into f: extent 4 with scales 3 and 2 gives 4 * 3 / 2 = 6.
    o.extent[i] =
        NonZeroScale(NonZeroScale(NonZeroScale(b.extent[i]) * g.WorldScale()) / f.WorldScale());
  }
  o.centre = f.WorldToLocal(g.LocalToWorld(b.centre));
  o.UpdateRadius();
  return o;
}

// Vertices lie in consecutive runs, one per part, each in its part's frame. The box is aligned
// with the axes of f, not fitted to the shape.
COrientedBox OrientedBoxOfMeshInFrame(CFrame& f, const MultiPartMesh& mesh) {
  C3DVector lo(kFloatMax, kFloatMax, kFloatMax), hi(-kFloatMax, -kFloatMax, -kFloatMax);
  size_t first = 0;
  const size_t parts = std::min(mesh.partFrames.size(), mesh.partVertexCounts.size());
  for (size_t part = 0; part < parts; ++part) {
    const size_t count = mesh.partVertexCounts[part];
    if (count == 0 || !mesh.partFrames[part]) {
      // A skipped part still uses up its run: with counts 100, 50 and 30 and no frame for the
      // second, the third starts at 150.
      first += count;
      continue;
    }
    const C3DTransform t = C3DTransform::FromFrames(f, *mesh.partFrames[part], C3DTransform::kFull);
    // Runs that reach past the vertex array stop at its end.
    const size_t end = std::min(first + count, mesh.vertexCount);
    for (size_t v = first; v < end; ++v) {
      const C3DVector p = t.Apply(mesh.vertices[v]);
      lo = C3DVector(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
      hi = C3DVector(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    first += count;
  }
  const C3DVector e = (hi - lo) * 0.5f;
  return COrientedBox((lo + hi) * 0.5f, C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1),
                      e.x, e.y, e.z);
}

PointHit ProjectFramePoint(CCamera& camera, CFrame& f, const C3DVector& p) {
  const C3DVector q = camera.Frame().WorldToLocal(f.LocalToWorld(p));
  // A point before the near plane is not projected; the failed hit carries the input p back
  // unchanged.
  if (camera.ClipCode(q) & kClipNear) return PointHit(p, false);
  return PointHit(camera.ProjectPoint(q), true);
}

SphereScreenExtent SphereScreenRect(CCamera& camera, CFrame& f, const CSphere& s) {
  C3DVector q;
  float r;
  SphereInCamera(camera, f, s, q, r);
  SphereScreenExtent out;
  // These plane depths remain in the result on both early returns below.
  out.nearInvZ = 1.0f / camera.Near();
  out.farInvZ = 1.0f / camera.Far();
  if (camera.ClipCodeSphere(q, r) & (kClipNear | kClipOutside)) return out;
  const float e = std::sqrt(q.x * q.x + q.z * q.z);
  const float e2 = std::sqrt(q.y * q.y + q.z * q.z);
  // A sphere reaching round the eye's axis planes has no tangent directions there.
  if (!(e > r && e2 > r)) return out;
  // Cosine and sine of the angle between the centre direction and a tangent, in the xz and yz
  // planes. For q = (0, 0, 5) and r = 3 they are 0.8 and 0.6, so a is (-3, 0, 4) and b is (3, 0,
  // 4), the two sides of the outline in x.
  const float c = std::sqrt(e * e - r * r) / e, sn = r / e;
  const float c2 = std::sqrt(e2 * e2 - r * r) / e2, s2 = r / e2;
  const C3DVector a(q.x * c - q.z * sn, 0, q.x * sn + q.z * c);
  const C3DVector b(q.x * c + q.z * sn, 0, q.z * c - q.x * sn);
  const C3DVector u(0, q.y * c2 - q.z * s2, q.y * s2 + q.z * c2);
  const C3DVector d(0, q.y * c2 + q.z * s2, q.z * c2 - q.y * s2);
  out.rect = CIntRect(
      TruncateToPixel(camera.ProjectPoint(a).x), TruncateToPixel(camera.ProjectPoint(u).y),
      TruncateToPixel(camera.ProjectPoint(b).x), TruncateToPixel(camera.ProjectPoint(d).y));
  // Inverse depths of the sphere's nearest and farthest points: depth 5 and radius 3 give 0.5 and
  // 0.125.
  out.nearInvZ = 1.0f / (q.z - r);
  out.farInvZ = 1.0f / (q.z + r);
  return out;
}

ScalarHit SphereViewCosine(CCamera& camera, CFrame& f, const CSphere& s) {
  C3DVector q;
  float r;
  SphereInCamera(camera, f, s, q, r);
  const float h = q.LengthSquared();
  // Cosine of the angle between the centre direction and a tangent from the eye: h = 25 and r = 3
  // give 4 / 5 = 0.8. It fails when the eye is on or inside the sphere, which also keeps the
  // divisor above zero.
  if (h - r * r > 0.0f) return ScalarHit(std::sqrt(h - r * r) / std::sqrt(h), true);
  return ScalarHit(0.0f, false);
}

// Same cosine with no frames involved, so eye, centre and r must share one space. Distance 13 and
// radius 5 give 12 / 13.
ScalarHit SphereCosineFromPoint(const C3DVector& eye, const C3DVector& centre, float r) {
  const float d2 = (centre - eye).LengthSquared();
  const float a = d2 - r * r;
  if (a > 0.0f) return ScalarHit(std::sqrt(a) / std::sqrt(d2), true);
  return ScalarHit(0.0f, false);
}

}  // namespace Vorngen
