// DirectDraw surface and palette wrapper: a surface behind the image interface, its palette,
// clears, blits and the pixel-format translations.
#pragma once

#include "display/DDraw.h"
#include "image/Image.h"
#include "render3d/IntRect.h"

namespace Vorngen {

// Palette entries as one row of x8b8g8r8 (red in the low byte), sent to DirectDraw on Unlock.
class CDirectDrawPalette : public CImage {
 public:
  CDirectDrawPalette() = default;
  ~CDirectDrawPalette() override;

  // (Re)creates a palette of 2, 4, 16 or 256 entries; 0 makes an empty one without DirectDraw
  // palette; any other count raises with the count as the code.
  void Initialize(unsigned entryCount);
  void Destroy();
  void Lock(int) override {}  // the entries are always addressable
  void Unlock() override;     // uploads every entry

  IDirectDrawPalette* GetDirectDrawPalette() const { return m_palette; }

 private:
  std::unique_ptr<uint32_t[]> m_entries;
  IDirectDrawPalette* m_palette = nullptr;
};

// Creation flags of CDirectDrawSurface::Initialize.
enum SurfaceFlags : uint32_t {
  kSurfaceTexture = 0x1,
  kSurfaceSystemMemory = 0x2,
  kSurfaceVideoMemory = 0x4,
  kSurfaceAgpMemory = 0x8,
  kSurfaceManaged = 0x10,
  kSurfaceStatic = 0x20,
  kSurfaceDynamic = 0x40,
  kSurfaceDepth = 0x80,
  kSurfaceStageMask = 0x700,
  kSurfaceMipChain = 0x100000,
  kSurfaceLockCopy = 0x1000000,  // locks go through a system-memory copy
};

class CDirectDrawSurface : public CImage {
 public:
  CDirectDrawSurface() = default;
  explicit CDirectDrawSurface(IDirectDrawSurface4* surface);
  CDirectDrawSurface(unsigned width, unsigned height, const CPixelFormat& format, unsigned flags);
  ~CDirectDrawSurface() override;

  // Creates an owned surface; without a DirectDraw object only destroys the previous one.
  void Initialize(unsigned width, unsigned height, const CPixelFormat& format, unsigned flags);
  // Wraps an existing surface without owning it (flags 0, one level).
  void Initialize(IDirectDrawSurface4* surface);
  void Destroy();

  // The image lock: the caller has set the lock bits.
  void Lock(int level) override;
  void Unlock() override;
  void UnlockDrawn(int left, int top, int right, int bottom) override;

  void Restore();
  // A device context for the interface's text drawing; the surface stays locked until
  // ReleaseDC.
  HDC GetDC();
  void ReleaseDC(HDC dc);

  IDirectDrawSurface4* GetSurface() const { return m_surface; }
  CDirectDrawPalette& Palette() { return m_palette; }
  int LockedLevel() const { return m_lockedLevel; }

 private:
  IDirectDrawSurface4* LevelSurface(int level) const;
  void UnlockWritten(RECT* written);

  IDirectDrawSurface4* m_surface = nullptr;
  IDirectDrawSurface4* m_lockCopy = nullptr;
  IDirectDrawSurface4* m_lockedSurface = nullptr;
  uint32_t m_savedWidth = 0;
  uint32_t m_savedHeight = 0;
  int m_lockedLevel = 0;
  CDirectDrawPalette m_palette;
  IDirect3DTexture2* m_texture = nullptr;
};

// Fills the whole surface, or a rectangle (inclusive bounds, clipped to the surface), in
// software when the surface is locked and through DirectDraw otherwise.
void Clear(CDirectDrawSurface& surface, const CColor& color);
void Clear(CDirectDrawSurface& surface, const CIntRect& rect, const CColor& color);

// Copies the whole source onto the whole destination.
void Blit(CDirectDrawSurface& destination, CDirectDrawSurface& source, uint32_t blitFlags);
// Copies a source rectangle onto a destination rectangle (inclusive bounds), stretching when
// the sizes differ; locked images are copied in software by the same rectangle copy.
void Blit(CDirectDrawSurface& destination, const CIntRect& destinationRect,
          CDirectDrawSurface& source, const CIntRect& sourceRect, uint32_t blitFlags);

DDPIXELFORMAT ToDDPixelFormat(const CPixelFormat& format);
CPixelFormat FromDDPixelFormat(const DDPIXELFORMAT& format);

}  // namespace Vorngen
