// Sprite object: loading through the file manager and the software drawing, zones and hits.
#include "world/SpriteObject.h"

#include <new>

#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "image/Image.h"
#include "platform/DebugLog.h"
#include "sprite/Spr.h"

namespace Vorngen {

SpriteFileResult LoadSpriteFile(const char* name, int (*load)(const char*, void*, int32_t),
                                std::unique_ptr<uint8_t[]>& data) {
  CCore* core = CCore::PeekInstance();
  if (!name || !core) return SpriteFileResult::Refused;
  CFileManager& files = core->GetFileManager();
  FileHandle handle = 0;
  if (!files.Open(handle, name, "rb")) return SpriteFileResult::Refused;
  const int size = files.GetSize(handle);
  files.Close(handle);
  if (size <= 0) return SpriteFileResult::Refused;
  if (size > kMaxSpriteFileBytes) {
    LogMessage("Erreur( LoadSpriteFile ) : fichier %s trop grand (%d octets) !\n", name, size);
    return SpriteFileResult::Refused;
  }
  std::unique_ptr<uint8_t[]> read(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
  if (!read || load(name, read.get(), size) != 0) return SpriteFileResult::Failed;
  data = std::move(read);
  return SpriteFileResult::Loaded;
}

void CSpriteObject::Release() {
  m_data.reset();
  m_path.clear();
  m_frameCount = 0;
}

bool CSpriteObject::Load(const char* path) {
  std::unique_ptr<uint8_t[]> data;
  switch (LoadSpriteFile(path, &Spr_Load, data)) {
    case SpriteFileResult::Refused:
      return false;
    case SpriteFileResult::Failed:
      Release();
      return false;
    case SpriteFileResult::Loaded:
      break;
  }
  m_data = std::move(data);
  m_path = path;
  CCore* core = CCore::GetInstance();
  if (core->IsHardware()) {
    if (core->Is32BitSprites())
      Spr_TexturePal32(m_data.get());
    else
      Spr_TexturePal16(m_data.get());
  }
  m_frameCount = Spr_GetNb(m_data.get());
  if (m_frameCount < 0) m_frameCount = 0;
  m_alpha = kOpaque;
  return true;
}

namespace {
// The target's pixels with the clip: -1 entries (right, bottom, left, top) are its own edges.
::SprSurface Surface(const CImage& target, const int32_t clip[4]) {
  const int w = static_cast<int>(target.width), h = static_cast<int>(target.height);
  ::SprSurface surface;
  surface.pixels = target.pixels;
  surface.pitch = target.pitch;
  surface.clipRight = clip[0] == -1 ? w : clip[0];
  surface.clipBottom = clip[1] == -1 ? h : clip[1];
  surface.clipLeft = clip[2] == -1 ? 0 : clip[2];
  surface.clipTop = clip[3] == -1 ? 0 : clip[3];
  return surface;
}
}  // namespace

void CSpriteObject::GetZone(const CImage& target, int x, int y, int frame, SpriteZone* out) const {
  if (!out || !HasFrame(frame)) return;
  int32_t size[2] = {0, 0};
  Spr_Gett(m_data.get(), frame, size);
  ::SprSurface surface = Surface(target, m_clip);
  surface.clipTop = -size[1];
  surface.clipBottom = static_cast<int>(target.height) + size[1];
  surface.clipLeft = -size[0];
  surface.clipRight = static_cast<int>(target.width) + size[0];
  ::SprZone zone{0, 0, 0, 0};
  Spr_Getz(m_data.get(), &surface, x, y, frame, &zone);
  *out = SpriteZone{zone.x, zone.y, zone.w, zone.h};
}

int CSpriteObject::Draw(CImage& target, int x, int y, int frame, bool surfaceLocked) {
  if (!m_data) return 0;
  if (!HasFrame(frame)) return m_frameCount;
  if (!surfaceLocked) {
    target.flags |= CImage::kLockWrite;
    target.Lock(0);
  }
  const ::SprSurface surface = Surface(target, m_clip);
  const int result = m_alpha == kOpaque ? Spr_Aff(m_data.get(), &surface, x, y, frame)
                                        : Spr_AffTrs(m_data.get(), &surface, x, y, frame, m_alpha);
  if (surfaceLocked) return result;
  target.flags &= CImage::kUnlockMask;
  target.Unlock();
  return 0;
}

void CSpriteObject::DrawCentered(CImage& target, int frame, bool surfaceLocked) {
  Draw(target, static_cast<int>(target.width) / 2, static_cast<int>(target.height) / 2, frame,
       surfaceLocked);
}

int CSpriteObject::DrawDirect(int x, int y, int frame) {
  return Draw(BackBufferSurface, x, y, frame, false);
}

bool CSpriteObject::Collision(const CImage& /*target*/, int px, int py, int x, int y,
                              int frame) const {
  if (!HasFrame(frame)) return false;
  const int32_t point[2] = {px, py};
  return Spr_Collision(m_data.get(), point, x, y, frame) == 1;
}

}  // namespace Vorngen
