// Sprite object: loading through the file manager, the drawing in software and through the
// render device, zones and hits.
#include "world/SpriteObject.h"

#include <algorithm>
#include <new>

#include "core/Engine.h"
#include "core/files/FileManager.h"
#include "core/screen/TextureQuad.h"
#include "display/DirectDrawWindow.h"
#include "image/Image.h"
#include "image/Texture.h"
#include "meshdraw/RenderStates.h"
#include "platform/DebugLog.h"
#include "render3d/Camera.h"
#include "sprite/Spr.h"
#include "world/SpriteTiles.h"

namespace Vorngen {

// Loads a sprite file into one owned buffer and draws, measures and hit-tests its frames by
// handing that buffer to the sprite library. A load must succeed before there are frames to draw;
// from then on drawing goes one of two ways. In software the library writes straight into the
// locked target. On a hardware core the frame is measured, cut into tiles, written tile by tile
// into a work texture and projected onto the screen as quads. Both ways take their clip from the
// object's four clip entries, turned into edges of the target.
SpriteFileResult LoadSpriteFile(const char* name, int (*load)(const char*, void*, int32_t),
                                std::unique_ptr<uint8_t[]>& data, size_t* bytes) {
  IEngine* core = PeekEngine();
  if (!name || !core) return SpriteFileResult::Refused;
  CFileManager& files = core->GetFileManager();
  FileHandle handle = 0;
  if (!files.Open(handle, name, "rb")) return SpriteFileResult::Refused;
  // The handle serves only to learn the length: load is given the name instead, so the handle is
  // closed before the checks below can return.
  const int size = files.GetSize(handle);
  files.Close(handle);
  if (size <= 0) return SpriteFileResult::Refused;
  // A file of exactly 67108864 bytes still passes; one byte more is refused.
  if (size > kMaxSpriteFileBytes) {
    LogMessage("Erreur( LoadSpriteFile ) : fichier %s trop grand (%d octets) !\n", name, size);
    return SpriteFileResult::Refused;
  }
  // The local buffer owns the bytes until load has returned 0, so a failure frees them and leaves
  // the caller's data as it was.
  std::unique_ptr<uint8_t[]> read(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
  if (!read || load(name, read.get(), size) != 0) return SpriteFileResult::Failed;
  data = std::move(read);
  if (bytes) *bytes = static_cast<size_t>(size);
  return SpriteFileResult::Loaded;
}

void CSpriteObject::Release() {
  m_data.reset();
  m_path.clear();
  m_frameCount = 0;
}

bool CSpriteObject::Load(const char* path) {
  std::unique_ptr<uint8_t[]> data;
  // A refused file leaves the sprite held before untouched; a failed one releases it, and the
  // object is then empty.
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
  IEngine* core = GetEngine();
  if (core->IsHardware()) {
    // The work textures' format decides, whatever the screen's.
    if (core->GetTextureFormat().bitsPerPixel == 32)
      Spr_TexturePal32(m_data.get());
    else
      Spr_TexturePal16(m_data.get());
  }
  // A negative count is stored as 0, so that GetFrameCount reports an empty sprite rather than an
  // error value.
  m_frameCount = Spr_GetNb(m_data.get());
  if (m_frameCount < 0) m_frameCount = 0;
  // A new load starts opaque again; the clip entries stay, as neither Load nor Release resets
  // them.
  m_alpha = kOpaque;
  return true;
}

namespace {
// The target's pixels with the clip: -1 entries (right, bottom, left, top) are its own edges, and
// a clip is never wider than the target.
::SprSurface Surface(const CImage& target, const int32_t clip[4]) {
  const int w = static_cast<int>(target.width), h = static_cast<int>(target.height);
  ::SprSurface surface;
  surface.pixels = target.pixels;
  surface.pitch = target.pitch;
  // On a target 640 wide, a right clip of 800 becomes 640 and one of -5 becomes 0, while -1 stands
  // for 640.
  surface.clipRight = clip[0] == -1 ? w : std::clamp(clip[0], 0, w);
  surface.clipBottom = clip[1] == -1 ? h : std::clamp(clip[1], 0, h);
  surface.clipLeft = clip[2] == -1 ? 0 : std::clamp(clip[2], 0, w);
  surface.clipTop = clip[3] == -1 ? 0 : std::clamp(clip[3], 0, h);
  return surface;
}

// Viewport edges are inclusive: left 0 and right 639 make 640 pixels.
int ViewWidth(const CCamera& c) { return c.Viewport().right - c.Viewport().left + 1; }
int ViewHeight(const CCamera& c) { return c.Viewport().bottom - c.Viewport().top + 1; }

// A position in game pixels scaled to the interface camera's (truncated).
void ToInterfacePixels(IEngine& core, int& x, int& y) {
  const CCamera& game = core.GetGameCamera();
  const CCamera& ui = core.GetInterfaceCamera();
  // A game viewport without area would lead to a division by zero, so the position then stays as
  // given.
  if (ViewWidth(game) <= 0 || ViewHeight(game) <= 0) return;
  // With a game view 640 wide and an interface view 1024 wide, x = 100 becomes 160.
  x = static_cast<int>(static_cast<float>(ViewWidth(ui)) * static_cast<float>(x) /
                       static_cast<float>(ViewWidth(game)));
  y = static_cast<int>(static_cast<float>(ViewHeight(ui)) * static_cast<float>(y) /
                       static_cast<float>(ViewHeight(game)));
}

// The vertex alpha of a translucent level: level * 8 with the low three bits set.
uint32_t LevelAlpha(int level) { return static_cast<uint32_t>(level * 8 | 7); }
}  // namespace

void CSpriteObject::GetZone(const CImage& target, int x, int y, int frame, SpriteZone* out) const {
  if (!out || !HasFrame(frame)) return;
  int32_t size[2] = {0, 0};
  Spr_Gett(m_data.get(), frame, size);
  ::SprSurface surface = Surface(target, m_clip);
  // The object's own clip is replaced by the target widened by the frame's size, so a frame partly
  // off the target is measured whole: one 100 wide on a target of 640 gets the edges -100 and 740.
  surface.clipTop = -size[1];
  surface.clipBottom = static_cast<int>(target.height) + size[1];
  surface.clipLeft = -size[0];
  surface.clipRight = static_cast<int>(target.width) + size[0];
  ::SprZone zone{0, 0, 0, 0};
  IEngine* core = PeekEngine();
  if (core && core->IsHardware()) {
    ToInterfacePixels(*core, x, y);
    Spr_zonetexture(m_data.get(), &surface, x, y, frame, &zone);
  } else {
    Spr_Getz(m_data.get(), &surface, x, y, frame, &zone);
  }
  *out = SpriteZone{zone.x, zone.y, zone.w, zone.h};
}

int CSpriteObject::Draw(CImage& target, int x, int y, int frame, bool surfaceLocked) {
  if (!m_data) return 0;
  if (!HasFrame(frame)) return m_frameCount;
  IEngine* core = PeekEngine();
  if (core && core->IsHardware()) {
    DrawThroughDevice(target, x, y, frame);
    return 0;
  }
  return DrawInSoftware(target, x, y, frame, surfaceLocked);
}

int CSpriteObject::DrawInSoftware(CImage& target, int x, int y, int frame, bool surfaceLocked) {
  // When the method takes the lock itself it also gives it back and returns 0; the library's
  // result reaches only a caller that already holds the lock.
  if (!surfaceLocked) {
    target.flags |= CImage::kLockWrite;
    target.Lock(0);
  }
  // Described after the lock, because the pixel pointer and pitch are copied from the target and a
  // DirectDraw surface's address holds only while it is locked.
  const ::SprSurface surface = Surface(target, m_clip);
  const int result = m_alpha == kOpaque ? Spr_Aff(m_data.get(), &surface, x, y, frame)
                                        : Spr_AffTrs(m_data.get(), &surface, x, y, frame, m_alpha);
  if (surfaceLocked) return result;
  target.flags &= CImage::kUnlockMask;
  // The frame's visible rectangle holds every pixel drawn.
  ::SprZone zone{0, 0, 0, 0};
  // If the library cannot measure the frame no rectangle is known, and the plain unlock is used.
  if (Spr_Getz(m_data.get(), &surface, x, y, frame, &zone) == kSprOk)
    target.UnlockDrawn(zone.x, zone.y, zone.x + zone.w, zone.y + zone.h);
  else
    target.Unlock();
  return 0;
}

void CSpriteObject::DrawThroughDevice(const CImage& target, int x, int y, int frame) {
  IEngine& core = *GetEngine();
  // The scaled x and y are also what DrawTile receives, so the zone and the pixels written into
  // the tiles agree.
  ToInterfacePixels(core, x, y);
  const ::SprSurface clip = Surface(target, m_clip);
  ::SprZone z{0, 0, 0, 0};
  if (Spr_zonetexture(m_data.get(), &clip, x, y, frame, &z) != kSprOk) return;
  SpriteTile zone;
  zone.x = z.x, zone.y = z.y, zone.w = z.w, zone.h = z.h;
  zone.clipLeft = clip.clipLeft, zone.clipTop = clip.clipTop;
  zone.clipRight = clip.clipRight, zone.clipBottom = clip.clipBottom;
  // The zone's larger side picks the texture: 40 by 20 takes the 64 one; 200 by 50 takes the 128
  // one and is cut into tiles 128 and 72 wide.
  CTexture* texture = core.GetTexture(static_cast<unsigned>(WorkTextureSide(std::max(z.w, z.h))));
  if (!texture) return;
  ForEachObjectTile(zone, [&](const SpriteTile& tile) { DrawTile(frame, *texture, tile, x, y); });
}

void CSpriteObject::DrawTile(int frame, CTexture& texture, const SpriteTile& tile, int x, int y) {
  CDirectDrawSurface& surface = texture.image.Surface();
  const float side = static_cast<float>(surface.width), sideV = static_cast<float>(surface.height);
  if (tile.w > static_cast<int>(surface.width) || tile.h > static_cast<int>(surface.height)) return;
  {
    // The lock ends with this block, before the quad is drawn, since Direct3D cannot draw from a
    // texture that is still locked.
    CImageLockScope lock;
    lock.Add(surface, CImage::kLockWrite);
    if (!surface.pixels) return;
    // The values go in by position, so the order top, bottom, left, right must match the library's
    // structure; a swap would compile silently.
    const ::SprSurface into{surface.pixels,  surface.pitch, tile.clipTop,
                            tile.clipBottom, tile.clipLeft, tile.clipRight};
    if (Spr_AffTexture(m_data.get(), &into, x, y, frame) != kSprOk) return;
  }
  IDirect3DDevice3* device = GetDirect3DDevice();
  if (!device) return;

  IEngine& core = *GetEngine();
  const CCamera& ui = core.GetInterfaceCamera();
  const CCamera& game = core.GetGameCamera();
  CTextureQuad quad;
  // Only the part of the texture that the tile covers is mapped: 72 pixels of 128 give u = 0.5625.
  const float u = static_cast<float>(tile.w) / side, v = static_cast<float>(tile.h) / sideV;
  // The half pixel lines texels up with screen pixels, whose centres lie on whole coordinates in
  // this generation of Direct3D.
  const float x0 = static_cast<float>(tile.x) - 0.5f, y0 = static_cast<float>(tile.y) - 0.5f;
  const float x1 = x0 + static_cast<float>(tile.w), y1 = y0 + static_cast<float>(tile.h);
  const float corners[4][4] = {
      {x0, y0, 0.0f, 0.0f}, {x1, y0, u, 0.0f}, {x1, y1, u, v}, {x0, y1, 0.0f, v}};
  for (int i = 0; i < 4; ++i) {
    // Through the camera space at inverse depth 0.0001 onto the game screen.
    const C3DVector p = ui.UnprojectPoint(C3DVector(corners[i][0], corners[i][1], 0.0001f));
    const int code = game.ClipCode(p);
    // One corner on the wrong side of the near plane drops the whole tile; the other clip bits are
    // gathered for the quad.
    if (code & kClipNear) return;
    quad.clipCode |= static_cast<uint32_t>(code);
    quad.corners[i] = game.ProjectToScreen(p);
    quad.uv[i][0] = corners[i][2];
    quad.uv[i][1] = corners[i][3];
  }
  // Translucency goes before the tint, so a translucent sprite is not tinted. Level 15 gives a
  // vertex alpha of 127.
  if (m_alpha != kOpaque) {
    quad.diffuse = LevelAlpha(m_alpha) << 24 | 0x00FFFFFFu;
    quad.modulate = true;
  } else if (core.IsSpriteTinted()) {
    quad.diffuse = core.GetSpriteTintColor();
    quad.tint = true;
  }
  DrawTextureQuad(*device, SharedBatch(), TextureHandle(&texture), quad);
}

void CSpriteObject::DrawCentered(CImage& target, int frame, bool surfaceLocked) {
  Draw(target, static_cast<int>(target.width) / 2, static_cast<int>(target.height) / 2, frame,
       surfaceLocked);
}

int CSpriteObject::DrawDirect(int x, int y, int frame) {
  if (!m_data) return 0;
  if (!HasFrame(frame)) return m_frameCount;
  // The false makes DrawInSoftware lock the back buffer, so the caller must not already hold that
  // lock.
  return DrawInSoftware(BackBufferSurface, x, y, frame, false);
}

bool CSpriteObject::Collision(const CImage& /*target*/, int px, int py, int x, int y,
                              int frame) const {
  if (!HasFrame(frame)) return false;
  const int32_t point[2] = {px, py};
  // Only a result of 1 is a hit; any other value, an error code included, counts as a miss.
  return Spr_Collision(m_data.get(), point, x, y, frame) == 1;
}

}  // namespace Vorngen
