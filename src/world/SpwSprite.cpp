// Panorama sprite: loading, and the software path's face marks, painting and hits.
#include "world/SpwSprite.h"

#include <algorithm>

#include "core/Core.h"
#include "image/Image.h"
#include "render3d/IntRect.h"
#include "sprite/Spr.h"
#include "world/Panorama.h"
#include "world/SpriteObject.h"

namespace Vorngen {

void CSpwSprite::Release() {
  m_data.reset();
  m_fileName.clear();
  m_frameCount = 0;
}

bool CSpwSprite::Load(const char* name) {
  if (!name) return false;
  Release();
  if (LoadSpriteFile(name, &Spw_Load, m_data) != SpriteFileResult::Loaded) return false;
  m_fileName = name;
  CCore* core = CCore::GetInstance();
  if (core->IsHardware()) {
    if (core->GetTextureFormat().bitsPerPixel == 32)
      Spr_TexturePal32(m_data.get());
    else
      Spr_TexturePal16(m_data.get());
  }
  const int count = Spr_GetNb(m_data.get());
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

void CSpwSprite::MarkFaces(int frame) {
  if (!m_data || !m_background) return;
  m_frame = frame;
  CCore* core = CCore::GetInstance();
  if (core->IsHardware()) return;
  IPanorama& panorama = Panorama();
  for (int k = 0; k < kCubeFaceCount; ++k) {
    ::SprSurface surface{};
    if (!FaceClip(m_background, k, surface)) continue;
    ::SprZone zone{};
    Spw_Getz(m_data.get(), &surface, frame, k, &zone);
    if (zone.w != 0 && zone.h != 0)
      panorama.MarkFaceRect(m_background, k,
                            CIntRect(zone.x, zone.y, zone.x + zone.w - 1, zone.y + zone.h - 1));
  }
}

void CSpwSprite::Draw(int frame) {
  if (!m_data || !m_background) return;
  m_frame = frame;
  // The hardware path places work textures through the face cameras: not built until a render
  // device exists, so a hardware core draws nothing here.
  if (CCore::GetInstance()->IsHardware()) return;
  IPanorama& panorama = Panorama();
  for (int k = 0; k < kCubeFaceCount; ++k) {
    ::SprSurface surface{};
    CImage* image = panorama.FaceImage(k);
    if (!image || !image->width || !FaceClip(m_background, k, surface)) continue;
    // Face rectangles are in face-camera pixels: never past the image itself.
    surface.clipLeft = std::max(surface.clipLeft, 0);
    surface.clipTop = std::max(surface.clipTop, 0);
    surface.clipRight = std::min(surface.clipRight, static_cast<int32_t>(image->width));
    surface.clipBottom = std::min(surface.clipBottom, static_cast<int32_t>(image->height));
    image->LockWithFlags(CImage::kLockWrite, 0);
    surface.pixels = image->pixels;
    surface.pitch = image->pitch;
    Spw_Aff(m_data.get(), &surface, frame, k);
    image->flags &= CImage::kUnlockMask;
    image->Unlock();
  }
}

bool CSpwSprite::Collision(int x, int y, int frame) const {
  if (!m_data || !m_background) return false;
  int face = -1;
  int32_t point[2] = {0, 0};
  if (!Panorama().ProjectPoint(x, y, face, point[0], point[1])) return false;
  return Spw_Collision(m_data.get(), point, frame, face) != 0;
}

}  // namespace Vorngen
