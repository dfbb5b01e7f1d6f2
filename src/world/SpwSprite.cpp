// Panorama sprite: loading, the software path's face marks and painting, the hardware path's
// work-texture polygons, and hits.
#include "world/SpwSprite.h"

#include <algorithm>

#include "core/Engine.h"
#include "display/DirectDrawSurface.h"
#include "display/DirectDrawWindow.h"
#include "image/Color.h"
#include "image/Draw.h"
#include "image/Image.h"
#include "image/Texture.h"
#include "meshdraw/MeshRenderer.h"
#include "meshdraw/SharedRenderer.h"
#include "meshdraw/VertexBatch.h"
#include "render3d/IntRect.h"
#include "sprite/Spr.h"
#include "world/Panorama.h"
#include "world/SpriteObject.h"
#include "world/SpriteTiles.h"

namespace Vorngen {

// Keeps m_background and m_frame, so a sprite loaded again stays on its panorama without another
// SetBackground call.
void CSpwSprite::Release() {
  m_data.reset();
  m_dataSize = 0;
  m_fileName.clear();
  m_frameCount = 0;
}

// A null name leaves the loaded sprite untouched; with any other name the old data is released
// before the file is read, so a failed load does not bring it back.
bool CSpwSprite::Load(const char* name) {
  if (!name) return false;
  Release();
  if (LoadSpriteFile(name, &Spw_Load, m_data, &m_dataSize) != SpriteFileResult::Loaded)
    return false;
  m_fileName = name;
  IEngine* core = GetEngine();
  if (core->IsHardware()) {
    // The choice is made once per load, from the texture format of that moment; any depth other
    // than 32 takes the 16 variant.
    if (core->GetTextureFormat().bitsPerPixel == 32)
      Spr_TexturePal32(m_data.get());
    else
      Spr_TexturePal16(m_data.get());
  }
  const int count = Spr_GetNb(m_data.get());
  // A negative count becomes 0 here, since casting -1 to uint32_t would give 4294967295 frames.
  m_frameCount = count > 0 ? static_cast<uint32_t>(count) : 0;
  return true;
}

bool CSpwSprite::SetBackground(CItem* panorama) {
  m_background = panorama;
  return panorama != nullptr;
}

namespace {
// The clip of a face from this frame's face rectangle; false when the face is not shown.
bool FaceClip(CItem* panorama, int face, ::SprSurface& surface) {
  // The face rectangle includes its right and bottom pixels while the clip ends one past them:
  // columns 0 to 127 become clipLeft 0 and clipRight 128.
  const CClipRect rect = Panorama().FaceRect(panorama, face);
  if (!rect.notEmpty) return false;
  surface.clipTop = rect.rect.top;
  surface.clipBottom = rect.rect.bottom + 1;
  surface.clipLeft = rect.rect.left;
  surface.clipRight = rect.rect.right + 1;
  return true;
}
}  // namespace

void CSpwSprite::FlushCache() { Spw_FlushComp(); }

// Has to run before Draw for the same frame, so that the scene can save the tiles while they are
// still unpainted. The hardware path does not paint the face images, so there it only records the
// frame number.
void CSpwSprite::MarkFaces(int frame) {
  if (!m_data || !m_background) return;
  m_frame = frame;
  IEngine* core = GetEngine();
  if (core->IsHardware()) return;
  IPanorama& panorama = Panorama();
  for (int k = 0; k < kCubeFaceCount; ++k) {
    ::SprSurface surface{};
    if (!FaceClip(m_background, k, surface)) continue;
    ::SprZone zone{};
    Spw_Getz(m_data.get(), &surface, frame, k, &zone);
    // The zone is an origin and a size, while the marked rectangle includes its last pixel: x 10
    // with w 5 marks columns 10 to 14. Empty zones are left out because they would give a right
    // edge before the left one.
    if (zone.w != 0 && zone.h != 0)
      panorama.MarkFaceRect(m_background, k,
                            CIntRect(zone.x, zone.y, zone.x + zone.w - 1, zone.y + zone.h - 1));
  }
}

void CSpwSprite::Draw(int frame) {
  if (!m_data || !m_background) return;
  m_frame = frame;
  if (GetEngine()->IsHardware()) {
    DrawHardware(frame);
    return;
  }
  IPanorama& panorama = Panorama();
  for (int k = 0; k < kCubeFaceCount; ++k) {
    ::SprSurface surface{};
    CImage* image = panorama.FaceImage(k);
    if (!image || !image->width || !FaceClip(m_background, k, surface)) continue;
    // Face rectangles are in face-camera pixels: never past the image itself.
    surface.clipLeft = std::max(surface.clipLeft, 0);
    surface.clipTop = std::max(surface.clipTop, 0);
    // The clip's right and bottom are exclusive, so the image's width and height are themselves
    // the largest allowed values.
    surface.clipRight = std::min(surface.clipRight, static_cast<int32_t>(image->width));
    surface.clipBottom = std::min(surface.clipBottom, static_cast<int32_t>(image->height));
    // The pixel address and pitch are read after the lock, because a surface's memory address may
    // only hold while it is locked.
    image->LockWithFlags(CImage::kLockWrite, 0);
    surface.pixels = image->pixels;
    surface.pitch = image->pitch;
    Spw_Aff(m_data.get(), &surface, frame, k);
    image->flags &= CImage::kUnlockMask;
    image->Unlock();
  }
}

void CSpwSprite::DrawHardware(int frame) {
  IDirect3DDevice3* device = GetDirect3DDevice();
  if (!device) return;
  IEngine* core = GetEngine();
  DWORD zWrite = 0, zEnable = 0;
  // Each state is restored at the end only if it could be read here; otherwise the zero it was
  // initialised with would be written back as if it were the saved value.
  const bool zWriteKept = device->GetRenderState(D3DRENDERSTATE_ZWRITEENABLE, &zWrite) == DD_OK;
  const bool zEnableKept = device->GetRenderState(D3DRENDERSTATE_ZENABLE, &zEnable) == DD_OK;
  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
  // With depth testing off, sprites cover the panorama and one another in the order they are
  // drawn.
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  for (int k = 0; k < kCubeFaceCount; ++k) {
    ::SprSurface surface{};
    if (!FaceClip(m_background, k, surface)) continue;
    ::SprZone zone{};
    Spw_zonetexture(m_data.get(), &surface, frame, k, &zone);
    if (zone.w == 0 || zone.h == 0) continue;
    SpriteTile whole;
    whole.x = zone.x, whole.y = zone.y, whole.w = zone.w, whole.h = zone.h;
    whole.clipLeft = surface.clipLeft, whole.clipTop = surface.clipTop;
    whole.clipRight = surface.clipRight, whole.clipBottom = surface.clipBottom;
    ForEachFaceTile(whole, [&](const SpriteTile& tile, bool tiled) {
      // A tile of a split zone uses a 128 texture; an unsplit zone sizes its square texture by its
      // longer side, so a 100 by 40 zone asks WorkTextureSide for 100. Tiles also pass an extra
      // pixel, so that filtering at a seam meets the neighbouring sprite pixels and not a cleared
      // border.
      const int side = tiled ? 128 : WorkTextureSide(std::max(tile.w, tile.h));
      if (CTexture* texture = core->GetTexture(static_cast<unsigned>(side)))
        DrawZone(frame, k, *texture, tile, tiled ? 1 : 0);
    });
  }
  if (zWriteKept) device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, zWrite);
  if (zEnableKept) device->SetRenderState(D3DRENDERSTATE_ZENABLE, zEnable);
}

namespace {

// A corner of the sprite polygon in the panorama camera's space and its texel coordinates.
struct ZoneCorner {
  C3DVector p;
  float u = 0, v = 0;
};

// The point where the edge from a corner in front to one behind crosses z = cut.
ZoneCorner Cut(const ZoneCorner& front, const ZoneCorner& back, float cut) {
  // The share of the edge that lies before the cut: from z 5 to z 1 with the cut at 2, t is 0.75
  // and the new z is 5 + 0.75 * (1 - 5) = 2. The divisor is not zero as long as the two corners
  // lie on opposite sides of the near distance.
  const float t = (front.p.z - cut) / (front.p.z - back.p.z);
  ZoneCorner c;
  c.p = C3DVector(front.p.x + t * (back.p.x - front.p.x), front.p.y + t * (back.p.y - front.p.y),
                  front.p.z + t * (back.p.z - front.p.z));
  c.u = front.u + t * (back.u - front.u);
  c.v = front.v + t * (back.v - front.v);
  return c;
}

// The face's corners near-clipped against the camera: corners nearer than its near distance
// are behind, and edges that cross are cut one unit past it. 0 when every corner is behind.
int ClipZoneCorners(const CCamera& camera, const ZoneCorner (&in)[4], ZoneCorner (&out)[5]) {
  // The corners must form a flat convex quad in order around its edge. The corners behind are then
  // neighbours, and the output needs at most five places: one corner behind is replaced by two cut
  // points, giving 3 + 2.
  bool behind[4];
  int first = -1;
  for (int i = 0; i < 4; ++i) {
    behind[i] = (camera.ClipCode(in[i].p) & kClipNear) != 0;
    if (!behind[i] && first < 0) first = i;
  }
  if (first < 0) return 0;
  const float cut = camera.Near() + 1.0f;
  int n = 0;
  // Starts just after the first corner in front and ends on it, so the walk goes once around and
  // keeps the winding. With first 0 it visits 1, 2, 3, 0, and prev is 0, 1, 2, 3.
  for (int step = 1; step <= 4; ++step) {
    const int i = (first + step) % 4, prev = (first + step + 3) % 4;
    if (!behind[prev] && behind[i]) {
      out[n++] = Cut(in[prev], in[i], cut);
    } else if (behind[prev] && !behind[i]) {
      // Coming back in front yields two points, the crossing and then the corner itself; going
      // behind yields the crossing alone.
      out[n++] = Cut(in[i], in[prev], cut);
      out[n++] = in[i];
    } else if (!behind[i]) {
      out[n++] = in[i];
    }
  }
  return n;
}

}  // namespace

void CSpwSprite::DrawZone(int frame, int face, CTexture& texture, const SpriteTile& tile,
                          int extra) {
  IEngine* core = GetEngine();
  IDirect3DDevice3* device = GetDirect3DDevice();
  CDirectDrawSurface& surface = texture.image.Surface();
  const int side = FaceSideOfDataset(core->GetDataset());
  SpriteTile zone = tile;
  if (!device || !surface.GetSurface() || !ClipFaceZone(zone, side)) return;
  // Widened after ClipFaceZone, on the local copy, so that the clipping to the face does not take
  // the extra pixel away again.
  zone.clipRight += extra;
  zone.clipBottom += extra;

  // The zone at the texture's origin, the texel column and row just past it cleared.
  surface.LockWithFlags(CImage::kLockWrite, 0);
  if (surface.pixels) {
    // The linear filter set below blends in texels just past the zone, where the reused texture
    // may still hold an earlier sprite. A 50 by 30 zone clears column 50 and row 30. This must
    // precede the painting, which may fill that border with a tile's extra pixel.
    DrawLine(surface, CIntPoint(zone.w, 0), CIntPoint(zone.w, zone.h), CColor(0));
    DrawLine(surface, CIntPoint(0, zone.h), CIntPoint(zone.w, zone.h), CColor(0));
    ::SprSurface target{};
    target.pixels = surface.pixels;
    target.pitch = surface.pitch;
    target.clipTop = zone.clipTop;
    target.clipBottom = zone.clipBottom;
    target.clipLeft = zone.clipLeft;
    target.clipRight = zone.clipRight;
    Spw_AffTexture(m_data.get(), &target, 0, 0, frame, face);
  }
  surface.flags &= CImage::kUnlockMask;
  surface.Unlock();
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);

  CVertexBatch& batch = SharedBatch();
  CMeshRenderer* renderer = SharedDeviceRenderer();
  batch.m_Cursor = batch.m_PolygonStart = batch.Begin();
  device->BeginScene();
  if (renderer) {
    // Anything still queued is dropped, not drawn, so the flush below handles this zone's polygon
    // alone.
    renderer->m_DeferredVertices.clear();
    renderer->m_DeferredFaces.clear();
  }

  // The zone's corners on the face, through a face camera a shade wider, into the panorama
  // camera's space.
  IPanorama& panorama = Panorama();
  CCamera& camera = panorama.Camera();
  // The face cameras must stand where the panorama camera stands before a corner is carried
  // through them; from an older position the polygon would be shifted against the panorama.
  panorama.SetFaceSetPosition(camera.Frame().GetPosition(CFrame::Root()));
  CCamera& faceCamera = panorama.SelectFace(face);
  // Works on a copy, so the wider angle of about 90.23 degrees does not stay on the shared face
  // camera.
  CCamera projection = faceCamera;
  projection.SetFov(3.1415927f * 0.50125557f, side, side, 1, 1);
  const float t = static_cast<float>(surface.width);
  // Both coordinates divide by the width, as the work texture is square: a 100 by 40 zone in a 128
  // texture gives du 0.78125 and dv 0.3125.
  const float du = static_cast<float>(zone.w) / t, dv = static_cast<float>(zone.h) / t;
  const float x0 = static_cast<float>(zone.x), y0 = static_cast<float>(zone.y);
  const float x1 = x0 + static_cast<float>(zone.w), y1 = y0 + static_cast<float>(zone.h);
  const float onFace[4][4] = {{x0, y0, 0, 0}, {x1, y0, du, 0}, {x1, y1, du, dv}, {x0, y1, 0, dv}};
  ZoneCorner corners[4];
  for (int i = 0; i < 4; ++i) {
    const C3DVector local =
        projection.UnprojectPoint(C3DVector(onFace[i][0], onFace[i][1], 0.0001f));
    // The unprojected corner is local to the face camera, so it goes through world space to reach
    // the panorama camera's space, where the near clipping is done.
    corners[i].p = camera.Frame().WorldToLocal(faceCamera.Frame().LocalToWorld(local));
    corners[i].u = onFace[i][2];
    corners[i].v = onFace[i][3];
  }
  ZoneCorner polygon[5];
  const int n = ClipZoneCorners(camera, corners, polygon);

  if (renderer && n >= 3) {
    // The queued face keeps this address, and the one material serves every zone; changing its
    // texture on each call works because the face is flushed before the function returns.
    static CMaterial material;
    material.texture = &texture;
    material.m_DiffuseColor = C3DColor(0, 255, 0, 255) * (1.0f / 255.0f);
    material.m_EmissiveColor = C3DColor(0, 0, 0, 255) * (1.0f / 255.0f);
    CDeferredFace deferred;
    deferred.vertexFormat = kDeferredUV0;
    deferred.material = &material;
    deferred.firstVertex = static_cast<uint32_t>(renderer->m_DeferredVertices.size());
    bool discarded = false;
    float depth = 0;
    for (int i = 0; i < n && !discarded; ++i) {
      const int code = camera.ClipCode(polygon[i].p);
      // A corner still coded as near after the clipping drops the whole polygon, and the vertices
      // already queued are taken back below.
      discarded = (code & kClipNear) != 0;
      const CScreenVertex s = camera.ProjectToScreen(polygon[i].p);
      CDeferredVertex v;
      v.x = s.x, v.y = s.y, v.z = s.z, v.rhw = s.rhw;
      v.u0 = polygon[i].u, v.v0 = polygon[i].v;
      renderer->m_DeferredVertices.push_back(v);
      deferred.clipFlags |= static_cast<uint32_t>(code) & kRejectCode;
      // The depth key is the mean rhw of the corners: 0.5, 0.5, 0.25 and 0.25 give 0.375.
      depth += s.rhw;
    }
    if (discarded) {
      renderer->m_DeferredVertices.resize(deferred.firstVertex);
    } else {
      deferred.vertexCount = static_cast<uint32_t>(n);
      deferred.depthKey = depth / static_cast<float>(n);
      renderer->m_DeferredFaces.push_back(deferred);
      // Drawn at once, because the next zone or tile may repaint the same work texture.
      renderer->FlushDeferredFaces();
    }
  }
  if (batch.Pending() > 0) batch.Flush();
  batch.m_ClipFlags = 0;
  device->EndScene();
}

// The screen point is first carried to a face and a pixel on it, through the panorama's current
// view, and the library then tests the frame there; a point that reaches no face is a miss.
bool CSpwSprite::Collision(int x, int y, int frame) const {
  if (!m_data || !m_background) return false;
  int face = -1;
  int32_t point[2] = {0, 0};
  if (!Panorama().ProjectPoint(x, y, face, point[0], point[1])) return false;
  return Spw_Collision(m_data.get(), point, frame, face) != 0;
}

}  // namespace Vorngen
