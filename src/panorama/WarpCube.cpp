// The cube's geometry, its camera-space transform, near-plane clipping and software draw.
#include "panorama/WarpCube.h"

#include "display/D3D.h"
#include "image/Image.h"
#include "meshdraw/VertexBatch.h"
#include "panorama/warp/WarpRenderer.h"
#include "render3d/3DMatrix.h"
#include "render3d/Camera.h"

namespace Vorngen {
namespace {

// Turns a cube around the camera into screen polygons. The constructor fixes the corners and the
// geometry setters fill the texture coordinates; each draw then calls Transform, which rotates the
// corners, gives each a clip code and copies the camera's scale and centre, and EmitFace builds
// each face from that state. The corner codes also mark which projections are cached, since a
// corner is shared by three faces. The software and hardware draws share these steps and differ in
// how they hand the polygon on.
constexpr float kCorners[8][3] = {{-10, 10, 10},  {10, 10, 10},  {10, -10, 10},  {-10, -10, 10},
                                  {-10, 10, -10}, {10, 10, -10}, {10, -10, -10}, {-10, -10, -10}};
// Each row walks round the edge of its face, so neighbouring entries, and the last with the first,
// share a cube edge. The near clipping in EmitFace cuts between neighbours and relies on this
// order.
constexpr uint16_t kFaceCorners[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {3, 2, 6, 7},
                                         {4, 5, 1, 0}, {3, 7, 4, 0}, {6, 2, 1, 5}};
// Per face: true when its corners take (g,h), (h,h), (h,g), (g,g), else (h,g), (g,g), (g,h), (h,h).
constexpr bool kFaceLowFirst[6] = {true, false, true, true, false, false};

}  // namespace

WarpCube::WarpCube() {
  for (int i = 0; i < 8; ++i)
    m_vertices[i] = C3DVector(kCorners[i][0], kCorners[i][1], kCorners[i][2]);
  SetGeometry(512);
}

void WarpCube::SetGeometry(int faceSize) { SetGeometryInTexture(faceSize, faceSize); }

void WarpCube::SetGeometryInTexture(int textureSide, int faceSize) {
  const float s = static_cast<float>(faceSize > 0 ? faceSize : 512);
  // The size cancels out, so the margin is 1/512 of the texture for any face size: one texel at
  // 512, two at 1024.
  const float g = (s * 0.001953125f) / s;
  // A 768 face in a 1024 texture gives 0.75 - 1/512, about 0.748; a face that fills its texture
  // gives about 0.998.
  const float h = (textureSide > 0 ? static_cast<float>(faceSize) / textureSide : 1.0f) - g;
  for (int k = 0; k < kFaces; ++k) {
    const TexCoord low[4] = {{g, h}, {h, h}, {h, g}, {g, g}};
    // The same four points as low, started two places later, which turns the picture half round on
    // its face.
    const TexCoord high[4] = {{h, g}, {g, g}, {g, h}, {h, h}};
    for (int i = 0; i < 4; ++i) {
      m_tex[4 * k + i] = kFaceLowFirst[k] ? low[i] : high[i];
      m_indices[4 * k + i] = kFaceCorners[k][i];
    }
  }
}

void WarpCube::Transform(CCamera& camera) {
  C3DMatrix m;
  m.FromQuaternion(camera.Frame().GetOrientation(CFrame::Root()));
  for (int i = 0; i < 8; ++i) {
    m_camera[i] = m.TransformTransposed(m_vertices[i]);
    // Plain assignment also clears kFaceProjected. Without that, Projected would hand back the
    // screen positions of the previous draw.
    m_codes[i] = m_camera[i].z >= kNearZ ? 0 : kFaceNear;
  }
  m_scaleX = camera.ScaleX();
  m_scaleY = camera.ScaleY();
  m_centerX = camera.CenterX();
  m_centerY = camera.CenterY();
}

// Projects a corner once per Transform and keeps the result with 1/z as its third component. It
// must be asked for corners without kFaceNear, whose z is at least 2, so the division cannot meet
// zero. With x = 10, z = 10, a scale of 300 and a centre of 320, the screen x is 620.
const C3DVector& WarpCube::Projected(int i) {
  if (!(m_codes[i] & kFaceProjected)) {
    const C3DVector& p = m_camera[i];
    const float w = 1.0f / p.z;
    m_projected[i] = C3DVector(p.x * m_scaleX * w + m_centerX, w * (p.y * m_scaleY) + m_centerY, w);
    m_codes[i] |= kFaceProjected;
  }
  return m_projected[i];
}

int WarpCube::EmitFace(int face, RasterVertex out[kMaxFaceVertices]) {
  const uint16_t* corners = &m_indices[4 * face];
  const TexCoord* tex = &m_tex[4 * face];
  // The mask 0x3F leaves out kFaceProjected, so a corner cached by an earlier face does not look
  // clipped.
  int all = 0x3F, any = 0;
  for (int i = 0; i < 4; ++i) all &= m_codes[corners[i]], any |= m_codes[corners[i]];
  if (all & 0x3F) return 0;
  int n = 0;
  auto emit = [&](const C3DVector& s, float u, float v) {
    RasterVertex& r = out[n++];
    r = RasterVertex();
    r.fX = s.x, r.fY = s.y, r.fRhw = s.z, r.fU = u, r.fV = v;
  };
  if (!(any & kFaceNear)) {
    for (int i = 0; i < 4; ++i) emit(Projected(corners[i]), tex[i].u, tex[i].v);
    return n;
  }
  // Walks the edges from the previous corner to this one, adding the crossing point before the
  // corner itself so the outline keeps its order. One corner behind the plane gives five vertices,
  // two neighbouring ones four, and three give a triangle.
  for (int i = 0; i < 4; ++i) {
    const int prev = (i + 3) % 4;
    const int ci = corners[i], pi = corners[prev];
    const bool inFront = !(m_codes[ci] & kFaceNear), prevInFront = !(m_codes[pi] & kFaceNear);
    if (inFront != prevInFront) {
      const C3DVector& P = m_camera[pi];
      const C3DVector& C = m_camera[ci];
      // One end is at or beyond kNearZ and the other nearer, so the divisor is not zero. From z =
      // -4 to z = 8, t is 6 / 12 = 0.5.
      const float t = (kNearZ - P.z) / (C.z - P.z);
      const float x = P.x + t * (C.x - P.x), y = P.y + t * (C.y - P.y);
      // The factor 0.5 is 1 / kNearZ, as the crossing lies at z = 2; it has to change together
      // with kNearZ.
      emit(C3DVector(x * m_scaleX * 0.5f + m_centerX, m_scaleY * y * 0.5f + m_centerY, 0.5f),
           tex[prev].u + t * (tex[i].u - tex[prev].u), tex[prev].v + t * (tex[i].v - tex[prev].v));
    }
    if (inFront) emit(Projected(ci), tex[i].u, tex[i].v);
  }
  return n;
}

void WarpCube::DrawSoftware(CCamera& camera, WarpRenderer& renderer, CImage* const faces[kFaces]) {
  Transform(camera);
  SpanContext& c = TheSpanContext();
  for (int k = 0; k < kFaces; ++k) {
    CImage* image = faces[k];
    if (!image) continue;
    image->LockWithFlags(CImage::kLockWrite, 0);
    renderer.SetTexture(image);
    renderer.SetDepthTexture(nullptr);
    renderer.SelectVariant(kWarpCubeRequest);
    int any = 0;
    for (int i = 0; i < 4; ++i) any |= m_codes[m_indices[4 * k + i]];
    RasterVertex polygon[kMaxFaceVertices];
    const int n = EmitFace(k, polygon);
    if (n > 0) {
      // EmitFace cuts at the near plane alone; the low four bits are set for each drawn face
      // without testing its corners against the screen.
      renderer.clipCodes = static_cast<uint32_t>((any & 0x30) | 0x0F);
      for (int i = 0; i < n; ++i) c.aVertex[i] = polygon[i];
      c.pVertexEnd = c.aVertex + n;
      if (n > 2) renderer.DrawPolygon();
    }
    image->flags &= CImage::kUnlockMask;
    image->Unlock();
  }
}

void WarpCube::DrawHardware(CCamera& camera, CVertexBatch& batch,
                            IDirect3DTexture2* const textures[kFaces]) {
  Transform(camera);
  IDirect3DDevice3* device = batch.m_Device;
  for (int k = 0; k < kFaces; ++k) {
    DWORD zEnable = 0, zWrite = 0;
    bool zEnableKept = false, zWriteKept = false;
    if (device) {
      device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
      // A state that could not be read is not put back, so the zero it was initialised with never
      // reaches the device.
      zEnableKept = device->GetRenderState(D3DRENDERSTATE_ZENABLE, &zEnable) == DD_OK;
      zWriteKept = device->GetRenderState(D3DRENDERSTATE_ZWRITEENABLE, &zWrite) == DD_OK;
      device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
      device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
      device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      device->SetTexture(0, textures[k]);
      device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
      // With the greater-or-equal test, a reference of 1 drops just the texels whose alpha is 0.
      device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 1);
      device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
      device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
      device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
      device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    }
    int any = 0;
    for (int i = 0; i < 4; ++i) any |= m_codes[m_indices[4 * k + i]];
    RasterVertex polygon[kMaxFaceVertices];
    const int n = EmitFace(k, polygon);
    if (n > 0) {
      // The batch adds these bits to the clip flags already there.
      batch.BeginPolygon(static_cast<uint32_t>((any & ~kFaceProjected) | 0x0F),
                         static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        const RasterVertex& v = polygon[i];
        batch.SetTexCoord0(v.fU, v.fV);
        // Depth grows with distance: z = 2 gives 0.5 and z = 10 gives 0.9.
        batch.AddVertex(v.fX, v.fY, 1.0f - v.fRhw, v.fRhw);
      }
    }
    // The face's texture and states are still set on the device here. A later flush would draw its
    // triangles with the next face's texture.
    batch.Flush();
    if (device) {
      if (zWriteKept) device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, zWrite);
      if (zEnableKept) device->SetRenderState(D3DRENDERSTATE_ZENABLE, zEnable);
    }
  }
}

// Clip, target and the missing z-buffer are bound before BeginFrame because DrawSoftware expects a
// begun frame. The target stays locked from before BeginFrame until after EndFrame.
void DrawCubeFrame(WarpCube& cube, WarpRenderer& renderer, CCamera& camera,
                   CImage* const faces[WarpCube::kFaces], CImage& target, const CIntRect& clip) {
  renderer.SetClipRect(clip);
  renderer.SetTarget(&target);
  renderer.SetZBuffer(nullptr);
  target.LockWithFlags(CImage::kLockWrite, 0);
  renderer.BeginFrame(0);
  cube.DrawSoftware(camera, renderer, faces);
  renderer.EndFrame();
  target.flags &= CImage::kUnlockMask;
  target.Unlock();
}

}  // namespace Vorngen
