// The panorama cube: eight corners 10 from the centre, six faces with their texture
// coordinates, the software draw that projects, near-clips and hands each visible face to the
// warp renderer, and the hardware draw that writes the same polygons as textured triangles into
// a vertex batch of the render device.
#pragma once

#include <cstdint>

#include "raster/SpanContext.h"
#include "render3d/3DVector.h"
#include "render3d/IntRect.h"

class IDirect3DDevice3;
class IDirect3DTexture2;

namespace Vorngen {

class CCamera;
class CImage;
class CVertexBatch;
class WarpRenderer;

// Corner code bits.
enum FaceClipCode : int32_t {
  kFaceNear = 16,         // nearer than the near plane
  kFaceProjected = 0x80,  // projected in the current draw
};

class WarpCube {
 public:
  static constexpr int kFaces = 6;
  static constexpr float kNearZ = 2.0f;
  // Four corners a face plus two near-plane intersections.
  static constexpr int kMaxFaceVertices = 6;

  struct TexCoord {
    float u, v;
  };

  WarpCube();  // the 512 geometry

  // Faces sampled one 512th inside their edges: low 1/512, high 1 - 1/512.
  void SetGeometry(int faceSize);
  // A face in the top-left corner of a larger square texture: high = face / texture - 1/512.
  void SetGeometryInTexture(int textureSide, int faceSize);

  // Corners into the camera's space (rotation only: the cube is centred on the camera), their
  // codes, and the projection cache reset.
  void Transform(CCamera& camera);
  // The face's polygon after Transform: projected corners, or the near-clipped polygon; 0 when
  // the face lies wholly behind the near plane.
  int EmitFace(int face, RasterVertex out[kMaxFaceVertices]);
  // Draws the six faces, face k textured with faces[k] (locked and unlocked here), through the
  // renderer whose target and clip are bound and whose frame has begun.
  void DrawSoftware(CCamera& camera, WarpRenderer& renderer, CImage* const faces[kFaces]);
  // Draws the six faces through the batch's device inside a begun scene, face k textured with
  // textures[k] under its own states (depth off, texel alpha tested and blended), one flush a
  // face; the device's depth states are put back after each face.
  void DrawHardware(CCamera& camera, CVertexBatch& batch,
                    IDirect3DTexture2* const textures[kFaces]);

  const TexCoord& GetTexCoord(int face, int corner) const { return m_tex[4 * face + corner]; }
  uint16_t GetIndex(int face, int corner) const { return m_indices[4 * face + corner]; }
  int32_t GetClipCode(int corner) const { return m_codes[corner]; }
  const C3DVector& GetCameraVertex(int corner) const { return m_camera[corner]; }

 private:
  const C3DVector& Projected(int corner);

  C3DVector m_vertices[8];
  C3DVector m_camera[8];
  C3DVector m_projected[8];
  int32_t m_codes[8] = {};
  TexCoord m_tex[4 * kFaces] = {};
  uint16_t m_indices[4 * kFaces] = {};
  float m_scaleX = 0, m_scaleY = 0, m_centerX = 0, m_centerY = 0;
};

// One software frame of the panorama: the renderer clipped to clip (intersected with the
// target), drawing into the target, which is locked for the frame, without z-buffer.
void DrawCubeFrame(WarpCube& cube, WarpRenderer& renderer, CCamera& camera,
                   CImage* const faces[WarpCube::kFaces], CImage& target, const CIntRect& clip);

}  // namespace Vorngen
