// Plain stages of the mesh pipeline: transform with clip codes, face passes and projection.
#include <cstring>
#include <numeric>

#include "meshdraw/MeshRenderer.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Takes a mesh from object space to screen points in three steps that must run in order. Unless
// the mesh is rejected, a transform fills m_ViewVertices and gives each vertex a clip code, while
// m_CodeAnd and m_CodeOr gather the codes of the whole mesh. A face pass then culls back-facing
// and outside faces and marks the corners of the rest with kVertexUsed. Projection handles only
// marked vertices, so a vertex used by culled faces alone costs no division.
bool IsPerspective(const CCamera& camera) { return (camera.Kind() & 0xF) == kCameraPerspective; }

// Clip code of a camera-space vertex. Kinds other than perspective are coded on the screen
// point of CCamera::ProjectPoint (eye-point kinds 4 and 8 alike).
uint8_t ClipCode(const CCamera& camera, bool perspective, const C3DVector& v) {
  uint8_t code = 0;
  // Near and far exclude each other, but a side bit can join either of them below.
  if (v.z < camera.Near())
    code = kClipNear;
  else if (v.z > camera.Far())
    code = kClipFar;
  if (perspective) {
    // Comparing with z times the slope avoids a division, so it also works for z of zero or less.
    // At z = 10 a right slope of 0.5 puts the limit at 5, and x = 6 gets kClipRight.
    if (v.x < v.z * camera.LeftSlope())
      code |= kClipLeft;
    else if (v.x > v.z * camera.RightSlope())
      code |= kClipRight;
    if (v.y < v.z * camera.TopSlope())
      code |= kClipTop;
    else if (v.y > v.z * camera.BottomSlope())
      code |= kClipBottom;
  } else {
    const C3DVector s = camera.ProjectPoint(v);
    const CIntRect& vp = camera.Viewport();
    if (s.x < float(vp.left))
      code |= kClipLeft;
    else if (s.x > float(vp.right))
      code |= kClipRight;
    if (s.y < float(vp.top))
      code |= kClipTop;
    else if (s.y > float(vp.bottom))
      code |= kClipBottom;
  }
  return code;
}

}  // namespace

void CMeshRenderer::StartCoding() {
  // Neutral start values for the AND and OR of the codes. Call this once before a series of
  // TransformCoded calls, which add to both.
  m_CodeAnd = 0xFFFFFFFFu;
  m_CodeOr = 0;
}

void CMeshRenderer::TransformCoded(CCamera& camera, const C3DTransform& t,
                                   const C3DVector* positions, size_t first, size_t count) {
  const bool perspective = IsPerspective(camera);
  for (size_t i = first; i < first + count; ++i) {
    const C3DVector v = t.Apply(positions[i]);
    C3DVector4& out = m_ViewVertices[i];
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    const uint8_t code = ClipCode(camera, perspective, v);
    // The plain assignment also drops the kVertexUsed mark that an earlier face pass left on the
    // vertex.
    m_VertexCodes[i] = code;
    m_CodeAnd &= code;
    m_CodeOr |= code;
  }
}

void CMeshRenderer::CullAndTransform(CCamera& camera, CFrame& frame, const CRenderMesh& mesh,
                                     DrawFlags flags) {
  const C3DTransform t = C3DTransform::FromFrames(camera.Frame(), frame, C3DTransform::kFull);
  const bool cameraSpace = flags & kDrawCameraSpace;
  // If the box test is skipped, this nonzero value stays in place and sends the mesh down the
  // coded path below.
  m_CodeOr = kRejectCode;
  if ((flags & (kDrawTransform | kDrawBoxTest)) && !cameraSpace) {
    StartTimer(kTimerBoxTest);
    m_CodeOr = uint32_t(camera.ClipCodeOrientedBox(t, mesh.bounds));
    StopTimer(kTimerBoxTest);
  }
  // Returning here leaves m_ViewVertices and m_VertexCodes as they were, so later stages must look
  // at m_CodeAnd before using them.
  if (m_CodeOr & kClipOutside) {
    m_CodeAnd = kRejectCode;
    return;
  }
  if (m_OcclusionMap && (flags & kDrawOcclusion) && !cameraSpace) {
    StartTimer(kTimerOcclusion);
    const bool hidden = IsBoundsOccluded(camera, t, mesh);
    StopTimer(kTimerOcclusion);
    if (hidden) {
      m_CodeAnd = kRejectCode;
      return;
    }
  }
  StartTimer(kTimerTransform);
  if (m_CodeOr) {
    StartCoding();
    TransformCoded(camera, t, mesh.vertices.data(), 0, mesh.vertexCount);
  } else {
    // The box lies wholly inside the view, so each vertex has code 0 and the per-vertex clip tests
    // can be left out.
    m_CodeAnd = 0;
    std::memset(m_VertexCodes.data(), 0, mesh.vertexCount);
    for (size_t i = 0; i < mesh.vertexCount; ++i) {
      const C3DVector v = t.Apply(mesh.vertices[i]);
      m_ViewVertices[i].x = v.x;
      m_ViewVertices[i].y = v.y;
      m_ViewVertices[i].z = v.z;
    }
  }
  StopTimer(kTimerTransform);
}

void CMeshRenderer::TransformTwoFrames(CCamera& camera, CFrame& frame, const CRenderMesh& mesh) {
  StartTimer(kTimerTransform);
  StartCoding();
  const C3DTransform own = C3DTransform::FromFrames(camera.Frame(), frame, C3DTransform::kFull);
  // A frame without a parent uses its own transform for marked vertices too.
  const C3DTransform parent =
      frame.Parent()
          ? C3DTransform::FromFrames(camera.Frame(), *frame.Parent(), C3DTransform::kFull)
          : own;
  const size_t marks = mesh.vertexMarks.size();  // missing bytes follow the mesh frame
  for (size_t i = 0; i < mesh.vertexCount; ++i) {
    const bool followsParent = i < marks && (mesh.vertexMarks[i] & 1);
    TransformCoded(camera, followsParent ? parent : own, mesh.vertices.data(), i, 1);
  }
  StopTimer(kTimerTransform);
}

void CMeshRenderer::TransformFrameList(CCamera& camera, const std::vector<CFrame*>& frames,
                                       const CRenderMesh& mesh) {
  StartTimer(kTimerTransform);
  StartCoding();
  const AlignedArray<uint16_t>& counts = mesh.nodeVertexCounts;
  const size_t total = std::accumulate(counts.begin(), counts.end(), size_t(0));
  // The vertices lie in consecutive runs, one per frame. Counts {3, 0, 5} need 8 vertices: frame 0
  // moves 0 to 2, frame 2 moves 3 to 7, and frame 1 may be null because its run is empty. A sum
  // that differs from vertexCount would leave vertices untransformed or run past the array.
  bool framesOk = frames.size() >= counts.size();
  for (size_t k = 0; framesOk && k < counts.size(); ++k) framesOk = counts[k] == 0 || frames[k];
  if (total != mesh.vertexCount || !framesOk) {
    LogMessage("Maillage %s refusé : %zu sommets par cadre pour %u sommets, %zu cadres pour %zu\n",
               mesh.name.c_str(), total, mesh.vertexCount, frames.size(), counts.size());
    m_CodeAnd = kRejectCode;
    StopTimer(kTimerTransform);
    return;
  }
  size_t first = 0;
  for (size_t k = 0; k < counts.size(); ++k) {
    if (counts[k] == 0) continue;
    const C3DTransform t =
        C3DTransform::FromFrames(camera.Frame(), *frames[k], C3DTransform::kFull);
    TransformCoded(camera, t, mesh.vertices.data(), first, counts[k]);
    first += counts[k];
  }
  StopTimer(kTimerTransform);
}

// --- face passes ---

template <bool Clipped>
void CMeshRenderer::CompleteFace(size_t face, bool backFacing, const uint16_t* corners) {
  // A culled face returns without marking its corners; they are projected only if another face
  // marks them.
  if (backFacing) {
    m_FaceFlags[face] = kFaceCulled;
    return;
  }
  uint8_t& a = m_VertexCodes[corners[0]];
  uint8_t& b = m_VertexCodes[corners[1]];
  uint8_t& c = m_VertexCodes[corners[2]];
  // The unclipped form overwrites the codes without reading them, so it is right only when they
  // hold no clip bits.
  if (!Clipped) {
    m_FaceFlags[face] = 0;
    a = b = c = kVertexUsed;
    return;
  }
  // The face is outside when its three corners share a reject bit. Left, left|top and left share
  // kClipLeft and are culled; left, right and top share none, so the face stays and its flags
  // record the planes it may cross.
  if ((a & b & c) & kRejectCode) {
    m_FaceFlags[face] = kFaceCulled;
    return;
  }
  m_FaceFlags[face] = a | b | c;
  a |= kVertexUsed;
  b |= kVertexUsed;
  c |= kVertexUsed;
}

// Tests the stored face planes against the eye in mesh space, which needs no transformed vertices.
// m_EyeObject is set for each kind because ComputeSpecular reads it later.
template <CMeshRenderer::Kind K, bool Clipped>
void CMeshRenderer::ClassifyObjectSpace(CCamera& camera, CFrame& frame, const CRenderMesh& mesh) {
  CFrame& cameraFrame = camera.Frame();
  frame.UpdateWorld();
  cameraFrame.UpdateWorld();
  m_EyeObject = frame.WorldToLocal(cameraFrame.WorldPosition());
  C3DVector eye = m_EyeObject;
  if (K == Kind::Parallel)
    m_ViewDirObject = RotateByInverseQuaternion(
        frame.WorldRotation(),
        RotateByQuaternion(cameraFrame.WorldRotation(), C3DVector(0.0f, 0.0f, 1.0f)));
  if (K == Kind::Central) {
    // The centre of projection is moved from camera space to world space here, then to mesh space,
    // and replaces the camera position as the eye.
    const C3DVector centre = RotateByQuaternion(cameraFrame.WorldRotation(),
                                                camera.EyePoint() * cameraFrame.WorldScale()) +
                             cameraFrame.WorldPosition();
    eye = frame.WorldToLocal(centre);
  }
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    const C3DPlane& p = mesh.facePlanes[f];
    // Plane points satisfy dot(normal, p) = d. With normal (0, 0, 1) and d = 2, an eye at z = 5
    // gives -3 and sees the front; an eye in the plane gives 0 and the face is culled.
    const bool back = K == Kind::Parallel ? C3DVector::Dot(p.normal, m_ViewDirObject) >= 0.0f
                                          : p.d - C3DVector::Dot(p.normal, eye) >= 0.0f;
    CompleteFace<Clipped>(f, back, &mesh.faceIndices[3 * f]);
  }
}

// Builds the normals from m_ViewVertices, so the transform must have run. They are stored in
// m_FaceNormals without being normalised.
template <bool Parallel, bool Clipped>
void CMeshRenderer::ClassifyCameraSpace(CCamera&, const CRenderMesh& mesh) {
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    const uint16_t* corners = &mesh.faceIndices[3 * f];
    const C3DVector4& a4 = m_ViewVertices[corners[0]];
    const C3DVector4& b4 = m_ViewVertices[corners[1]];
    const C3DVector4& c4 = m_ViewVertices[corners[2]];
    const C3DVector a(a4.x, a4.y, a4.z);
    const C3DVector n =
        CrossProduct(C3DVector(b4.x, b4.y, b4.z) - a, C3DVector(c4.x, c4.y, c4.z) - a);
    m_FaceNormals[f] = C3DVector4{n.x, n.y, n.z, 0.0f};
    // The eye is the origin, so corner a doubles as the viewing direction. A triangle with no area
    // has a zero normal and counts as back-facing.
    const bool back = Parallel ? n.z >= 0.0f : C3DVector::Dot(n, a) >= 0.0f;
    CompleteFace<Clipped>(f, back, corners);
  }
}

void CMeshRenderer::ClassifyFaces(CCamera& c, CFrame& f, const CRenderMesh& m) {
  ClassifyObjectSpace<Kind::Perspective, true>(c, f, m);
}
void CMeshRenderer::ClassifyFacesUnclipped(CCamera& c, CFrame& f, const CRenderMesh& m) {
  ClassifyObjectSpace<Kind::Perspective, false>(c, f, m);
}
void CMeshRenderer::ClassifyFacesParallel(CCamera& c, CFrame& f, const CRenderMesh& m) {
  ClassifyObjectSpace<Kind::Parallel, true>(c, f, m);
}
void CMeshRenderer::ClassifyFacesParallelUnclipped(CCamera& c, CFrame& f, const CRenderMesh& m) {
  ClassifyObjectSpace<Kind::Parallel, false>(c, f, m);
}
void CMeshRenderer::ClassifyFacesCentral(CCamera& c, CFrame& f, const CRenderMesh& m) {
  ClassifyObjectSpace<Kind::Central, true>(c, f, m);
}
void CMeshRenderer::ClassifyFacesCentralUnclipped(CCamera& c, CFrame& f, const CRenderMesh& m) {
  ClassifyObjectSpace<Kind::Central, false>(c, f, m);
}
void CMeshRenderer::ClassifyFacesView(CCamera& c, const CRenderMesh& m) {
  ClassifyCameraSpace<false, true>(c, m);
}
void CMeshRenderer::ClassifyFacesViewUnclipped(CCamera& c, const CRenderMesh& m) {
  ClassifyCameraSpace<false, false>(c, m);
}
void CMeshRenderer::ClassifyFacesViewParallel(CCamera& c, const CRenderMesh& m) {
  ClassifyCameraSpace<true, true>(c, m);
}
void CMeshRenderer::ClassifyFacesViewParallelUnclipped(CCamera& c, const CRenderMesh& m) {
  ClassifyCameraSpace<true, false>(c, m);
}

// --- projection ---

template <CMeshRenderer::Kind K>
void CMeshRenderer::Project(CCamera& camera, const CRenderMesh& mesh) {
  const float sx = camera.ScaleX(), sy = camera.ScaleY();
  const float cx = camera.CenterX(), cy = camera.CenterY();
  const float a = camera.DepthA(), b = camera.DepthB();
  const C3DVector& centre = camera.EyePoint();
  for (size_t i = 0; i < mesh.vertexCount; ++i) {
    // Skips unmarked vertices and those nearer than the near plane, which keeps z at Near() or
    // more for the division. Vertices beyond the far or side planes are still projected.
    if ((m_VertexCodes[i] & (kVertexUsed | kClipNear)) != kVertexUsed) continue;
    const C3DVector4& v = m_ViewVertices[i];
    const float w = 1.0f / v.z;
    CScreenVertex& s = m_ScreenVertices[i];
    if (K == Kind::Perspective) {
      s.x = (sx * v.x) * w + cx;
      s.y = (sy * v.y) * w + cy;
    } else if (K == Kind::Parallel) {
      s.x = sx * v.x + cx;
      s.y = sy * v.y + cy;
    } else {
      // h is where the line from the vertex to the centre meets the plane z = 0. With centre.z =
      // -4 and v.z = 4, h is 0.5 and the result is the midpoint of the two.
      const float h = v.z / (v.z - centre.z);
      s.x = sx * (h * centre.x + (1.0f - h) * v.x) + cx;
      s.y = sy * (h * centre.y + (1.0f - h) * v.y) + cy;
    }
    // Depth depends on 1/z for each kind, parallel included, and ComputeFog reads the same value
    // from rhw.
    s.z = a - w * b;
    s.rhw = w;
    ++m_ProjectedVertexCount;
  }
}

void CMeshRenderer::ProjectPerspective(CCamera& c, const CRenderMesh& m) {
  Project<Kind::Perspective>(c, m);
}
void CMeshRenderer::ProjectParallel(CCamera& c, const CRenderMesh& m) {
  Project<Kind::Parallel>(c, m);
}
void CMeshRenderer::ProjectCentral(CCamera& c, const CRenderMesh& m) {
  Project<Kind::Central>(c, m);
}

}  // namespace Vorngen
