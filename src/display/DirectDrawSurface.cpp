// DirectDraw surface and palette wrapper.
#include "display/DirectDrawSurface.h"

#include <algorithm>

#include "display/DirectX.h"
#include "display/StretchBlit.h"
#include "image/Draw.h"
#include "image/ImageCopy.h"
#include "image/TextureImage.h"
#include "platform/Exception.h"

namespace Vorngen {
namespace {

// DirectDraw answers "busy" or "still drawing" only for a moment; past this many tries the
// answer is taken as a failure.
constexpr int kBusyRetries = 1000;

int ConsecutiveBits(uint32_t mask) { return MaskWidth(mask); }

// Position of the highest set bit, counted from 1: 64 gives 7, and 0 gives 0. For a texture side
// that is a power of two, this is the number of mip levels down to 1.
int SignificantBits(uint32_t value) {
  int n = 0;
  for (; value; value >>= 1) ++n;
  return n;
}

bool IsCompressed(const CPixelFormat& format) {
  // Each format id from kFormatDxt1 to kFormatDxt5 counts as compressed, so an id inserted between
  // them would too.
  for (int id = kFormatDxt1; id <= kFormatDxt5; ++id)
    if (format == CPixelFormat(id)) return true;
  return false;
}

// Pitch in pixels of a byte pitch in a format (formats below 8 bits count their pixels).
int PixelPitch(LONG bytePitch, const CPixelFormat& format) {
  // At 16 bits, 2048 bytes are 1024 pixels. The branch needs at least 8 bits, as fewer would make
  // the divisor 0.
  if (format.bitsPerPixel >= 8) return bytePitch / static_cast<int>(format.bitsPerPixel / 8);
  // At 4 bits, 128 bytes are 256 pixels.
  if (format.bitsPerPixel > 0) return bytePitch * 8 / static_cast<int>(format.bitsPerPixel);
  // A format with no bit count has no pixel size to divide by, so the byte pitch is passed
  // through.
  return bytePitch;
}

// The view borrows the image's pixels and copies its current size and pitch, so it must be taken
// while the image is locked and dropped before the unlock.
PixelView ViewOfImage(const CImage& image) {
  PixelView v;
  v.pixels = image.pixels;
  v.width = static_cast<int>(image.width);
  v.height = static_cast<int>(image.height);
  v.pitchBytes = static_cast<int>(image.RowStride());
  const CPixelFormat& f = image.format;
  // Only whole-byte pixels of 8, 16, 24 or 32 bits can be addressed one by one. A 4-bit or FourCC
  // format gets bytesPerPixel 0 instead.
  bool addressable = !f.Has(kPixelFourCC) && f.bitsPerPixel >= 8 && f.bitsPerPixel <= 32 &&
                     f.bitsPerPixel % 8 == 0;
  v.bytesPerPixel = addressable ? static_cast<int>(f.bitsPerPixel / 8) : 0;
  if (f.Has(kPixelRgb)) {
    v.red = f.redMask;
    v.green = f.greenMask;
    v.blue = f.blueMask;
  }
  if (f.Has(kPixelAlpha)) v.alpha = f.alphaMask;
  return v;
}

// DirectDraw rectangle of an inclusive rectangle.
RECT ToRect(const CIntRect& r) { return RECT{r.left, r.top, r.right + 1, r.bottom + 1}; }

// The part of an inclusive rectangle inside the image, as a DirectDraw rectangle; empty when
// nothing is inside.
RECT ClipToImage(const CIntRect& r, const CImage& image) {
  // For a left and right of -5 and 9 this gives -5 and 10, which the clamps turn into 0 and 10.
  RECT c = ToRect(r);
  c.left = std::max<LONG>(c.left, 0);
  c.top = std::max<LONG>(c.top, 0);
  c.right = std::min<LONG>(c.right, static_cast<LONG>(image.width));
  c.bottom = std::min<LONG>(c.bottom, static_cast<LONG>(image.height));
  // A rectangle wholly outside comes out reversed. With left -9 and right -3 the clamps leave 0
  // and -2, and right is then raised to 0, making the width zero.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

}  // namespace

// ---- Palette ----

CDirectDrawPalette::~CDirectDrawPalette() { Destroy(); }

void CDirectDrawPalette::Destroy() {
  m_entries.reset();
  if (m_palette) m_palette->Release();
  m_palette = nullptr;
  Reset();
}

// Presents the palette as an image one row high, so that entries are edited through pixels and
// sent to DirectDraw by Unlock. Only 0, 2, 4, 16 and 256 entries are accepted; 0 makes no
// DirectDraw palette, and other counts throw.
void CDirectDrawPalette::Initialize(unsigned count) {
  Destroy();
  Setup(count, 1, CPixelFormat(kFormatX8B8G8R8), 0, 0, 1);
  // At least one zeroed entry is allocated, so pixels points at real memory even for a count of 0.
  m_entries.reset(new uint32_t[std::max(count, 1u)]());
  pixels = reinterpret_cast<uint8_t*>(m_entries.get());
  DWORD caps = 0;
  switch (count) {
    case 0:
      return;
    case 2:
      caps = DDPCAPS_1BIT;
      break;
    case 4:
      caps = DDPCAPS_2BIT;
      break;
    case 16:
      caps = DDPCAPS_4BIT;
      break;
    case 256:
      caps = DDPCAPS_8BIT | DDPCAPS_ALLOW256;
      break;
    default:
      // The refused count itself travels as the error value.
      ThrowDirectDrawError("CDirectDrawPalette::Initialize", static_cast<HRESULT>(count));
  }
  IDirectDraw4* directDraw = GetDirectDraw();
  // Without a DirectDraw object the palette ends in the same throw as a failed creation.
  HRESULT hr =
      directDraw ? directDraw->CreatePalette(caps, reinterpret_cast<PALETTEENTRY*>(m_entries.get()),
                                             &m_palette, nullptr)
                 : DDERR_INVALIDOBJECT;
  if (hr != DD_OK) ThrowDirectDrawError("CDirectDrawPalette::Initialize", hr);
}

// Sends the whole table, as width is the number of entries. Changes made through pixels are not
// passed on before this call.
void CDirectDrawPalette::Unlock() {
  if (m_palette)
    m_palette->SetEntries(0, 0, width, reinterpret_cast<PALETTEENTRY*>(m_entries.get()));
}

// ---- Surface ----

CDirectDrawSurface::CDirectDrawSurface(IDirectDrawSurface4* surface) { Initialize(surface); }

CDirectDrawSurface::CDirectDrawSurface(unsigned width, unsigned height, const CPixelFormat& format,
                                       unsigned flags) {
  Initialize(width, height, format, flags);
}

CDirectDrawSurface::~CDirectDrawSurface() { Destroy(); }

void CDirectDrawSurface::Destroy() {
  if (pitch != 0) {
    if (IsLocked()) {
      flags &= kUnlockMask;
      Unlock();
    }
    // Only surfaces created here carry kOwnsPixels. One handed in by pointer is forgotten without
    // a Release.
    if (flags & kOwnsPixels) {
      if (m_texture) m_texture->Release();
      m_palette.Destroy();
      if (m_surface) m_surface->Release();
    }
  }
  m_surface = nullptr;
  m_lockCopy = nullptr;
  m_lockedSurface = nullptr;
  m_texture = nullptr;
  Reset();
}

// Describes the wanted surface, creates it, then reads back what was really made before setting up
// the image fields. Afterwards it attaches a palette where the format needs one and tests whether
// a texture can be locked directly. Without a DirectDraw object it returns quietly with the
// wrapper empty; later failures throw.
void CDirectDrawSurface::Initialize(unsigned w, unsigned h, const CPixelFormat& requested,
                                    unsigned creationFlags) {
  Destroy();
  IDirectDraw4* directDraw = GetDirectDraw();
  if (!directDraw) return;
  const bool texture = (creationFlags & kSurfaceTexture) != 0;
  unsigned mips = 1;
  // The chain ends when the shorter side reaches 1: a 256 by 64 texture gets 7 levels, the last
  // one 4 by 1.
  if (texture && (creationFlags & kSurfaceMipChain))
    mips = static_cast<unsigned>(SignificantBits(std::min(w, h)));
  const bool compressed = IsCompressed(requested);

  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = w;
  desc.dwHeight = h;
  desc.ddpfPixelFormat = ToDDPixelFormat(requested);
  DDSCAPS2& caps = desc.ddsCaps;
  if (texture || compressed) {
    desc.dwFlags |= DDSD_MIPMAPCOUNT | DDSD_TEXTURESTAGE;
    desc.dwMipMapCount = mips;
    // Bits 8 to 10 of the creation flags hold the texture stage: 0x300 gives stage 3.
    desc.dwTextureStage = (creationFlags >> 8) & 7;
    caps.dwCaps = DDSCAPS_COMPLEX | DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    if (!compressed) caps.dwCaps |= DDSCAPS_ALLOCONLOAD;
  } else {
    caps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  }
  if ((creationFlags & kSurfaceDepth) || requested.Has(kPixelDepth)) caps.dwCaps |= DDSCAPS_ZBUFFER;

  // The first matching request wins, so managed beats video memory, which beats AGP, which beats
  // system memory. A managed surface names no memory itself because the texture manager chooses
  // the place.
  if (creationFlags & kSurfaceManaged) {
    caps.dwCaps |= DDSCAPS_TEXTURE;
    caps.dwCaps2 |= DDSCAPS2_TEXTUREMANAGE;
  } else if (creationFlags & kSurfaceVideoMemory) {
    caps.dwCaps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
  } else if (creationFlags & kSurfaceAgpMemory) {
    caps.dwCaps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM;
  } else if ((creationFlags & kSurfaceSystemMemory) || !texture || !CDirect3D::GetDevice()) {
    // Without a Direct3D device textures have nowhere better to go than system memory.
    caps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
  } else {
    const Direct3DDeviceInfo& device = *CDirect3D::GetDevice();
    // The software description stands in when the hardware one is not filled in.
    const D3DDEVICEDESC& d = device.hardware.dwFlags ? device.hardware : device.software;
    // Non-local video memory is preferred, then local, and system memory is the last resort.
    if (d.dwDevCaps & D3DDEVCAPS_TEXTURENONLOCALVIDMEM)
      caps.dwCaps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM;
    else if (d.dwDevCaps & D3DDEVCAPS_TEXTUREVIDEOMEMORY)
      caps.dwCaps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    else
      caps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
  }
  if (texture) {
    if (creationFlags & kSurfaceStatic) caps.dwCaps2 |= DDSCAPS2_HINTSTATIC;
    if (creationFlags & kSurfaceDynamic) caps.dwCaps2 |= DDSCAPS2_HINTDYNAMIC;
    if (creationFlags & kSurfaceDepth) caps.dwCaps2 |= DDSCAPS2_OPAQUE;
  }

  HRESULT hr = directDraw->CreateSurface(&desc, &m_surface, nullptr);
  if (hr != DD_OK) {
    m_surface = nullptr;
    ThrowDirectDrawError("CDirectDrawSurface::Initialize", hr);
  }
  // Tests the final caps rather than kSurfaceTexture, because compressed and managed surfaces are
  // made as textures even without that flag.
  const bool textureSurface = (caps.dwCaps & DDSCAPS_TEXTURE) != 0;
  if (textureSurface) {
    hr = m_surface->GetTexture(&m_texture);
    if (hr != DD_OK) ThrowDirectDrawError("CDirectDrawSurface::Initialize", hr);
    if (!compressed) {
      // DDSCAPS_ALLOCONLOAD puts off the memory until a Load, so the texture is loaded from itself
      // to have it allocated. Compressed surfaces were created without that flag and skip this.
      hr = m_texture->Load(m_texture);
      if (hr != DD_OK) ThrowDirectDrawError("CDirectDrawSurface::Initialize", hr);
    }
  }
  DDSURFACEDESC2 made;
  // The surface may differ from the request, so size, format and pitch are taken from its own
  // description.
  hr = m_surface->GetSurfaceDesc(&made);
  if (hr != DD_OK) ThrowDirectDrawError("CDirectDrawSurface::Initialize", hr);
  CPixelFormat madeFormat = FromDDPixelFormat(made.ddpfPixelFormat);
  // When a linear size is reported, pitch holds that byte total; otherwise it is counted in
  // pixels.
  int madePitch = (made.dwFlags & DDSD_LINEARSIZE) ? static_cast<int>(made.dwLinearSize)
                                                   : PixelPitch(made.lPitch, requested);
  // The mask clears the top four bits of the caller's flags, and kOwnsPixels tells Destroy to
  // release what was created here.
  Setup(made.dwWidth, made.dwHeight, madeFormat, madePitch,
        (creationFlags & 0x0FFFFFFF) | kOwnsPixels, mips);

  if (madeFormat.Has(kPixelPaletted)) {
    // One entry for each index value: 4 bits make 16 entries, 8 bits make 256.
    m_palette.Initialize(1u << madeFormat.bitsPerPixel);
    m_surface->SetPalette(m_palette.GetDirectDrawPalette());
  }
  if (textureSurface) {
    // A trial lock finds textures that refuse direct access. For those, kSurfaceLockCopy sends
    // later Lock calls through a system memory copy.
    DDSURFACEDESC2 probe;
    hr = m_surface->Lock(nullptr, &probe, DDLOCK_WAIT, nullptr);
    if (hr == DDERR_UNSUPPORTED)
      flags |= kSurfaceLockCopy;
    else
      m_surface->Unlock(nullptr);
  }
}

// Wraps a surface that someone else owns: no reference is added and the flags are 0, so the owner
// must keep it alive while this wrapper uses it.
void CDirectDrawSurface::Initialize(IDirectDrawSurface4* surface) {
  Destroy();
  if (!surface) return;
  m_surface = surface;
  DDSURFACEDESC2 desc;
  HRESULT hr = surface->GetSurfaceDesc(&desc);
  if (hr != DD_OK) {
    m_surface = nullptr;
    ThrowDirectDrawError("CDirectDrawSurface::Initialize", hr);
  }
  CPixelFormat own = FromDDPixelFormat(desc.ddpfPixelFormat);
  Setup(desc.dwWidth, desc.dwHeight, own, PixelPitch(desc.lPitch, own), 0, 1);
}

// Follows the attached mip surfaces down from the top one. Surfaces without kSurfaceTexture ignore
// the level, and a chain that ends early gives the last level reached. The pointer is borrowed, so
// callers must not release it.
IDirectDrawSurface4* CDirectDrawSurface::LevelSurface(int level) const {
  IDirectDrawSurface4* at = m_surface;
  if (!(flags & kSurfaceTexture)) return at;
  for (int i = 0; i < level; ++i) {
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    IDirectDrawSurface4* next = nullptr;
    if (at->GetAttachedSurface(&caps, &next) != DD_OK) break;
    next->Release();  // the chain holds it
    at = next;
  }
  return at;
}

// Makes one level reachable through pixels, with width, height and pitch describing it until the
// unlock. The access bits in flags must be set beforehand: read alone or write alone becomes a
// hint to DirectDraw, and any other combination locks without a hint.
void CDirectDrawSurface::Lock(int level) {
  if (!m_surface) return;
  DWORD lockFlags = DDLOCK_WAIT;
  uint32_t access = flags & kLockReadWrite;
  if (access == kLockRead) lockFlags |= DDLOCK_READONLY;
  if (access == kLockWrite) lockFlags |= DDLOCK_WRITEONLY;

  IDirectDrawSurface4* target = nullptr;
  HRESULT hr;
  if (flags & kSurfaceLockCopy) {
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    // Sides stop at 1: level 5 of a 256 by 16 texture is 8 by 1, since 16 >> 5 would be 0.
    desc.dwWidth = std::max(1u, width >> level);
    desc.dwHeight = std::max(1u, height >> level);
    desc.ddpfPixelFormat = ToDDPixelFormat(format);
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    hr = GetDirectDraw() ? GetDirectDraw()->CreateSurface(&desc, &m_lockCopy, nullptr)
                         : DDERR_INVALIDOBJECT;
    if (hr != DD_OK) {
      m_lockCopy = nullptr;
      ThrowDirectDrawError("CDirectDrawSurface::Lock", hr);
    }
    target = m_lockCopy;
  } else {
    // The level's surface is remembered because the unlock has to go to the same one.
    target = m_lockedSurface = LevelSurface(level);
  }
  DDSURFACEDESC2 locked;
  int tries = 0;
  do {
    // Only a busy answer is retried, for at most 1000 attempts in all; any other error ends the
    // loop at once.
    hr = target->Lock(nullptr, &locked, lockFlags, nullptr);
  } while (hr == DDERR_SURFACEBUSY && ++tries < kBusyRetries);
  if (hr != DD_OK) ThrowDirectDrawError("CDirectDrawSurface::Lock", hr);
  // The fields below may take the size of a smaller level, so the full size is kept for
  // UnlockWritten to put back.
  m_savedWidth = width;
  m_savedHeight = height;
  if (locked.dwFlags & DDSD_LINEARSIZE) {
    pitch = static_cast<int>(locked.dwLinearSize);
  } else {
    width = locked.dwWidth;
    height = locked.dwHeight;
    pitch = PixelPitch(locked.lPitch, format);
  }
  pixels = static_cast<uint8_t*>(locked.lpSurface);
  m_lockedLevel = level;
}

void CDirectDrawSurface::Unlock() { UnlockWritten(nullptr); }

// The edges go into the RECT unchanged, so right and bottom are exclusive here, unlike in
// CIntRect. A lock made through a copy ignores them and loads the whole level.
void CDirectDrawSurface::UnlockDrawn(int left, int top, int right, int bottom) {
  RECT written{left, top, right, bottom};
  UnlockWritten(&written);
}

// Ends either kind of lock, through a copy or direct, then restores the full size. With no lock
// open it returns without touching anything. A null rectangle stands for the whole surface.
void CDirectDrawSurface::UnlockWritten(RECT* written) {
  if (m_lockCopy) {
    IDirectDrawSurface4* copy = m_lockCopy;
    // Cleared before the calls that can fail, so that a later Unlock or Destroy does not use the
    // copy a second time.
    m_lockCopy = nullptr;
    HRESULT hr = copy->Unlock(nullptr);
    if (hr != DD_OK) {
      copy->Release();
      ThrowDirectDrawError("CDirectDrawSurface::Unlock", hr);
    }
    IDirectDrawSurface4* level = LevelSurface(m_lockedLevel);
    IDirect3DTexture2* from = nullptr;
    IDirect3DTexture2* to = nullptr;
    // Load carries the written pixels from the system memory copy into the texture level that was
    // asked for.
    if (copy->GetTexture(&from) == DD_OK && level->GetTexture(&to) == DD_OK) to->Load(from);
    if (from) from->Release();
    if (to) to->Release();
    copy->Release();
  } else if (m_lockedSurface) {
    IDirectDrawSurface4* level = m_lockedSurface;
    m_lockedSurface = nullptr;
    HRESULT hr = level->Unlock(written);
    if (hr != DD_OK) ThrowDirectDrawError("CDirectDrawSurface::Unlock", hr);
  } else {
    return;
  }
  width = m_savedWidth;
  height = m_savedHeight;
}

void CDirectDrawSurface::Restore() {
  // DirectDraw gives back the memory but not its contents, so the picture has to be drawn again
  // afterwards.
  if (m_surface && m_surface->IsLost() == DDERR_SURFACELOST) m_surface->Restore();
}

HDC CDirectDrawSurface::GetDC() {
  HDC dc = nullptr;
  // Starting from "still drawing" lets the loop make its first try. Without a surface the loop is
  // skipped and the error throws.
  HRESULT hr = m_surface ? DDERR_WASSTILLDRAWING : DDERR_INVALIDOBJECT;
  for (int tries = 0; m_surface && hr == DDERR_WASSTILLDRAWING && tries < kBusyRetries; ++tries)
    hr = m_surface->GetDC(&dc);
  if (hr != DD_OK) ThrowDirectDrawError("CDirectDrawSurface::GetDC", hr);
  return dc;
}

void CDirectDrawSurface::ReleaseDC(HDC dc) {
  HRESULT hr = m_surface ? m_surface->ReleaseDC(dc) : DDERR_INVALIDOBJECT;
  if (hr != DD_OK) ThrowDirectDrawError("CDirectDrawSurface::ReleaseDC", hr);
}

// ---- Clears and blits ----

void Clear(CDirectDrawSurface& surface, const CColor& color) {
  // DirectDraw cannot blit to a locked surface, so the fill is then done on the pixels directly.
  if (surface.IsLocked()) {
    ClearImage(surface, color);
    return;
  }
  if (!surface.GetSurface()) return;
  DDBLTFX fx;
  fx.dwFillColor = PackColor(surface.format, color);
  HRESULT hr =
      surface.GetSurface()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  if (hr != DD_OK) ThrowDirectDrawError("Clear", hr);
}

void Clear(CDirectDrawSurface& surface, const CIntRect& rect, const CColor& color) {
  if (surface.IsLocked()) {
    FillRect(surface, rect, color);
    return;
  }
  RECT r = ClipToImage(rect, surface);
  // Nothing of the rectangle lies on the surface. DirectDraw refuses an empty rectangle, which
  // would otherwise end in a throw.
  if (r.left == r.right || r.top == r.bottom) return;
  uint32_t value = PackColor(surface.format, color);
  if (!surface.GetSurface()) return;
  DDBLTFX fx;
  fx.dwFillColor = value;
  HRESULT hr = surface.GetSurface()->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  if (hr != DD_OK) ThrowDirectDrawError("Clear", hr);
}

void Blit(CDirectDrawSurface& destination, CDirectDrawSurface& source, uint32_t blitFlags) {
  // With either side locked the copy is done on the pixels, and blitFlags play no part.
  if (destination.IsLocked() || source.IsLocked()) {
    CopyImage(destination, source);
    return;
  }
  if (!destination.GetSurface() || !source.GetSurface()) return;
  // Null rectangles mean both whole surfaces, so different sizes are stretched. DDBLT_COLORFILL is
  // removed because it would need the effects structure, which is null here.
  HRESULT hr = destination.GetSurface()->Blt(nullptr, source.GetSurface(), nullptr,
                                             blitFlags & ~DDBLT_COLORFILL, nullptr);
  if (hr != DD_OK) ThrowDirectDrawError("Blit", hr);
}

void Blit(CDirectDrawSurface& destination, const CIntRect& destinationRect,
          CDirectDrawSurface& source, const CIntRect& sourceRect, uint32_t blitFlags) {
  // The inclusive rectangles gain one on the right and bottom but are not clipped, unlike in
  // Clear.
  RECT to = ToRect(destinationRect);
  RECT from = ToRect(sourceRect);
  HRESULT hr;
  if (destination.IsLocked() || source.IsLocked()) {
    // Perhaps only one side was locked, but StretchRect needs the pixels of both.
    CImageLockScope scope;
    scope.Add(destination, CImage::kLockWrite);
    scope.Add(source, CImage::kLockRead);
    hr = StretchRect(ViewOfImage(destination), to, ViewOfImage(source), from);
  } else {
    if (!destination.GetSurface() || !source.GetSurface()) return;
    hr = destination.GetSurface()->Blt(&to, source.GetSurface(), &from,
                                       blitFlags & ~DDBLT_COLORFILL, nullptr);
  }
  if (hr != DD_OK) ThrowDirectDrawError("Blit", hr);
}

// ---- Pixel formats ----

DDPIXELFORMAT ToDDPixelFormat(const CPixelFormat& f) {
  // Masks that are not colours borrow colour fields: luminance uses blueMask, depth alphaMask and
  // stencil redMask. FromDDPixelFormat must read them back from the same places.
  DDPIXELFORMAT dd;
  if (f.Has(kPixelFourCC)) {
    dd.dwFlags |= DDPF_FOURCC;
    dd.dwFourCC = f.fourCC;
  }
  if (f.Has(kPixelRgb)) {
    dd.dwFlags |= DDPF_RGB;
    dd.dwRGBBitCount = f.bitsPerPixel;
    dd.dwRBitMask = f.redMask;
    dd.dwGBitMask = f.greenMask;
    dd.dwBBitMask = f.blueMask;
  }
  if (f.Has(kPixelLuminance)) {
    dd.dwFlags |= DDPF_LUMINANCE;
    dd.dwLuminanceBitCount = f.bitsPerPixel;
    dd.dwLuminanceBitMask = f.blueMask;
  }
  if (f.Has(kPixelAlpha)) {
    dd.dwFlags |= DDPF_ALPHAPIXELS;
    dd.dwRGBAlphaBitMask = f.alphaMask;
  }
  if (f.Has(kPixelDepth)) {
    // The depth field shares its place with the bit count: it gives the bits a pixel is stored
    // in (32 for d24x8, x8d24, d24s8 and s8d24), not those the depth uses.
    dd.dwFlags |= DDPF_ZBUFFER;
    dd.dwZBufferBitDepth = f.bitsPerPixel;
    dd.dwZBitMask = f.alphaMask;
  }
  if (f.Has(kPixelStencil)) {
    dd.dwFlags |= DDPF_STENCILBUFFER;
    // The stencil depth is worked out from its mask, so 0xFF gives 8.
    dd.dwStencilBitDepth = static_cast<DWORD>(ConsecutiveBits(f.redMask));
    dd.dwStencilBitMask = f.redMask;
  }
  if (f.Has(kPixelPaletted)) {
    dd.dwFlags |= DDPF_RGB;
    // The index flag goes along with DDPF_RGB; a bit count other than 1, 2, 4 or 8 adds none.
    switch (f.bitsPerPixel) {
      case 1:
        dd.dwFlags |= DDPF_PALETTEINDEXED1;
        break;
      case 2:
        dd.dwFlags |= DDPF_PALETTEINDEXED2;
        break;
      case 4:
        dd.dwFlags |= DDPF_PALETTEINDEXED4;
        break;
      case 8:
        dd.dwFlags |= DDPF_PALETTEINDEXED8;
        break;
      default:
        break;
    }
    dd.dwRGBBitCount = f.bitsPerPixel;
  }
  return dd;
}

CPixelFormat FromDDPixelFormat(const DDPIXELFORMAT& dd) {
  CPixelFormat f;
  // Luminance and depth counts share this field in DirectDraw's structure, so one read serves
  // those kinds too.
  f.bitsPerPixel = dd.dwRGBBitCount;
  if (dd.dwFlags & DDPF_FOURCC) {
    f.flags |= kPixelFourCC;
    f.fourCC = dd.dwFourCC;
  }
  // Palette formats also carry DDPF_RGB, so they must leave here or they would be marked as
  // kPixelRgb as well.
  if (dd.dwFlags & kDDPFPaletteIndexed) {
    f.flags |= kPixelPaletted;
    return f;
  }
  if (dd.dwFlags & DDPF_RGB) {
    f.flags |= kPixelRgb;
    f.redMask = dd.dwRBitMask;
    f.greenMask = dd.dwGBitMask;
    f.blueMask = dd.dwBBitMask;
  }
  if (dd.dwFlags & DDPF_LUMINANCE) {
    f.flags |= kPixelLuminance;
    f.blueMask = dd.dwLuminanceBitMask;
  }
  if (dd.dwFlags & DDPF_BUMPDUDV) f.flags |= 0x400;
  if (dd.dwFlags & DDPF_BUMPLUMINANCE) f.flags |= 0x500;
  if (dd.dwFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) {
    f.flags |= kPixelAlpha;
    f.alphaMask = dd.dwRGBAlphaBitMask;
  }
  if (dd.dwFlags & DDPF_STENCILBUFFER) {
    f.flags |= kPixelStencil;
    f.redMask = dd.dwStencilBitMask;
  }
  // Depth comes after alpha, so its mask replaces the alpha mask when both flags are present.
  if (dd.dwFlags & DDPF_ZBUFFER) {
    f.flags |= kPixelDepth;
    f.alphaMask = dd.dwZBitMask;
  }
  if (dd.dwFlags & DDPF_ZPIXELS) {
    f.flags |= kPixelDepth;
    // No mask is read for this kind, so all bits count: 16 bits give 0xFFFF. At 32 the shift would
    // be undefined, hence the separate value.
    f.alphaMask = f.bitsPerPixel >= 32 ? 0xFFFFFFFFu : (1u << f.bitsPerPixel) - 1;
  }
  return f;
}

// The texture image's surface part lives with the surface wrapper.
CDirectDrawSurface& CTextureImage::Surface() {
  // Created on first use. The cast below relies on the surface part being a CDirectDrawSurface
  // whenever one is set.
  if (!SurfacePart()) SetSurfacePart(std::make_unique<CDirectDrawSurface>());
  return static_cast<CDirectDrawSurface&>(*SurfacePart());
}

}  // namespace Vorngen
