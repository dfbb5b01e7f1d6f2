// Our DirectDraw: surfaces, palettes and clippers in ordinary memory with DirectX's structures,
// flags and result codes; the primary surface presents through the host display.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/DirectXResults.h"
#include "host/Display.h"
#include "host/TextDevice.h"

using DWORD = uint32_t;
using LONG = int32_t;
using HWND = host::CHostDisplay*;  // our window is the host display

struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
};
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

// Surface description flags.
constexpr DWORD DDSD_CAPS = 0x1;
constexpr DWORD DDSD_HEIGHT = 0x2;
constexpr DWORD DDSD_WIDTH = 0x4;
constexpr DWORD DDSD_PITCH = 0x8;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
constexpr DWORD DDSD_REFRESHRATE = 0x40000;
constexpr DWORD DDSD_LPSURFACE = 0x800;
constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
constexpr DWORD DDSD_MIPMAPCOUNT = 0x20000;
constexpr DWORD DDSD_LINEARSIZE = 0x80000;
constexpr DWORD DDSD_TEXTURESTAGE = 0x100000;

// Surface capabilities.
constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
constexpr DWORD DDSCAPS_COMPLEX = 0x8;
constexpr DWORD DDSCAPS_FLIP = 0x10;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x20;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDSCAPS_TEXTURE = 0x1000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x2000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr DWORD DDSCAPS_ZBUFFER = 0x20000;
constexpr DWORD DDSCAPS_MIPMAP = 0x400000;
constexpr DWORD DDSCAPS_ALLOCONLOAD = 0x4000000;
constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
constexpr DWORD DDSCAPS_NONLOCALVIDMEM = 0x20000000;
constexpr DWORD DDSCAPS2_HINTDYNAMIC = 0x4;
constexpr DWORD DDSCAPS2_HINTSTATIC = 0x8;
constexpr DWORD DDSCAPS2_TEXTUREMANAGE = 0x10;
constexpr DWORD DDSCAPS2_OPAQUE = 0x80;

// Pixel format flags.
constexpr DWORD DDPF_ALPHAPIXELS = 0x1;
constexpr DWORD DDPF_ALPHA = 0x2;
constexpr DWORD DDPF_FOURCC = 0x4;
constexpr DWORD DDPF_PALETTEINDEXED4 = 0x8;
constexpr DWORD DDPF_PALETTEINDEXEDTO8 = 0x10;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x20;
constexpr DWORD DDPF_RGB = 0x40;
constexpr DWORD DDPF_ZBUFFER = 0x400;
constexpr DWORD DDPF_PALETTEINDEXED1 = 0x800;
constexpr DWORD DDPF_PALETTEINDEXED2 = 0x1000;
constexpr DWORD DDPF_ZPIXELS = 0x2000;
constexpr DWORD DDPF_STENCILBUFFER = 0x4000;
constexpr DWORD DDPF_LUMINANCE = 0x20000;
constexpr DWORD DDPF_BUMPLUMINANCE = 0x40000;
constexpr DWORD DDPF_BUMPDUDV = 0x80000;
constexpr DWORD kDDPFPaletteIndexed = DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 |
                                      DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXEDTO8 |
                                      DDPF_PALETTEINDEXED8;

// Lock, blit and flip flags.
constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDLOCK_READONLY = 0x10;
constexpr DWORD DDLOCK_WRITEONLY = 0x20;
constexpr DWORD DDBLT_COLORFILL = 0x400;
constexpr DWORD DDBLT_KEYSRC = 0x8000;
constexpr DWORD DDBLT_WAIT = 0x1000000;
constexpr DWORD DDBLTFAST_WAIT = 0x10;
constexpr DWORD DDFLIP_WAIT = 0x1;
constexpr DWORD DDFLIP_NOVSYNC = 0x8;
constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x1;

// Colour keys.
constexpr DWORD DDCKEY_SRCBLT = 0x8;

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x1;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x2;
constexpr DWORD DDSCL_NORMAL = 0x8;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;
constexpr DWORD DDSCL_FPUSETUP = 0x800;
constexpr DWORD DDSDM_STANDARDVGAMODE = 0x1;

// Palette capabilities.
constexpr DWORD DDPCAPS_4BIT = 0x1;
constexpr DWORD DDPCAPS_8BIT = 0x4;
constexpr DWORD DDPCAPS_ALLOW256 = 0x40;
constexpr DWORD DDPCAPS_1BIT = 0x100;
constexpr DWORD DDPCAPS_2BIT = 0x200;

// Enumeration.
constexpr DWORD DDEDM_REFRESHRATES = 0x1;
constexpr DWORD DDEDM_STANDARDVGAMODES = 0x2;
constexpr DWORD DDENUM_ATTACHEDSECONDARYDEVICES = 0x1;
constexpr DWORD DDENUM_DETACHEDSECONDARYDEVICES = 0x2;
constexpr DWORD DDENUM_NONDISPLAYDEVICES = 0x4;
constexpr DWORD DDENUMSURFACES_ALL = 0x1;
constexpr DWORD DDENUMSURFACES_DOESEXIST = 0x10;
constexpr HRESULT DDENUMRET_CANCEL = 0;
constexpr HRESULT DDENUMRET_OK = 1;

// Driver capabilities.
constexpr DWORD DDCAPS_BLT = 0x40;
constexpr DWORD DDCAPS_BLTCOLORFILL = 0x4000000;
constexpr DWORD DDCAPS_BLTSTRETCH = 0x200;
constexpr DWORD DDCAPS2_CANRENDERWINDOWED = 0x80000;

constexpr DWORD MakeFourCC(char a, char b, char c, char d) {
  return static_cast<DWORD>(static_cast<uint8_t>(a)) |
         static_cast<DWORD>(static_cast<uint8_t>(b)) << 8 |
         static_cast<DWORD>(static_cast<uint8_t>(c)) << 16 |
         static_cast<DWORD>(static_cast<uint8_t>(d)) << 24;
}

struct DDPIXELFORMAT {
  DWORD dwSize = 32;
  DWORD dwFlags = 0;
  DWORD dwFourCC = 0;
  union {
    DWORD dwRGBBitCount = 0;
    DWORD dwZBufferBitDepth;
    DWORD dwLuminanceBitCount;
  };
  union {
    DWORD dwRBitMask = 0;
    DWORD dwStencilBitDepth;
    DWORD dwLuminanceBitMask;
  };
  union {
    DWORD dwGBitMask = 0;
    DWORD dwZBitMask;
  };
  union {
    DWORD dwBBitMask = 0;
    DWORD dwStencilBitMask;
  };
  union {
    DWORD dwRGBAlphaBitMask = 0;
    DWORD dwLuminanceAlphaBitMask;
  };
};

struct DDSCAPS2 {
  DWORD dwCaps = 0;
  DWORD dwCaps2 = 0;
  DWORD dwCaps3 = 0;
  DWORD dwCaps4 = 0;
};

struct DDSURFACEDESC2 {
  DWORD dwSize = sizeof(DDSURFACEDESC2);
  DWORD dwFlags = 0;
  DWORD dwHeight = 0;
  DWORD dwWidth = 0;
  union {
    LONG lPitch = 0;
    DWORD dwLinearSize;
  };
  DWORD dwBackBufferCount = 0;
  DWORD dwMipMapCount = 0;
  DWORD dwRefreshRate = 0;
  void* lpSurface = nullptr;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage = 0;
};

struct DDCAPS {
  DWORD dwSize = 380;
  DWORD dwCaps = 0;
  DWORD dwCaps2 = 0;
  DWORD dwPalCaps = 0;
  DWORD dwVidMemTotal = 0;
  DWORD dwVidMemFree = 0;
  DDSCAPS2 ddsCaps;
};

struct DDBLTFX {
  DWORD dwSize = sizeof(DDBLTFX);
  DWORD dwFillColor = 0;
};

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue = 0;
  DWORD dwColorSpaceHighValue = 0;
};

// A clip list: its header, then its rectangles.
constexpr DWORD RDH_RECTANGLES = 1;
struct RGNDATAHEADER {
  DWORD dwSize = 32;
  DWORD iType = RDH_RECTANGLES;
  DWORD nCount = 0;
  DWORD nRgnSize = 0;
  RECT rcBound;
};
struct RGNDATA {
  RGNDATAHEADER rdh;
  RECT rect;  // the one rectangle our lists hold
};

struct PALETTEENTRY {
  uint8_t peRed = 0;
  uint8_t peGreen = 0;
  uint8_t peBlue = 0;
  uint8_t peFlags = 0;
};

// What a surface's device context gives the text drawing code: the surface's pixels, held
// locked until the context is released, and a text device on them, fresh at each GetDC.
struct CSurfaceDC {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitchBytes = 0;
  DDPIXELFORMAT format;
  host::CTextDevice text;
  // Set by whoever writes the pixels other than through the text device: the release then
  // counts the whole surface as drawn, not only where the text device drew.
  bool drawnOutsideText = false;
};
using HDC = CSurfaceDC*;

class IDirectDraw4;
class IDirectDrawSurface4;
class IDirectDrawPalette;
class IDirect3DTexture2;

// Reference counting shared by every object: Release deletes at zero.
class CDDObject {
 public:
  virtual ~CDDObject();
  DWORD AddRef() { return ++m_refs; }
  DWORD Release();
  DWORD RefCount() const { return m_refs; }

 protected:
  virtual void LastReleased() { delete this; }
  CDDObject() = default;
  CDDObject(const CDDObject&) = delete;
  CDDObject& operator=(const CDDObject&) = delete;
  DWORD m_refs = 1;
};

class IDirectDrawClipper : public CDDObject {
 public:
  HRESULT SetHWnd(DWORD flags, HWND window);
  HWND GetHWnd() const { return m_window; }
  // One rectangle; a list with any other count is refused.
  HRESULT SetClipList(const RGNDATA* list, DWORD flags);
  const RECT* ClipRect() const { return m_hasList ? &m_list : nullptr; }

 private:
  HWND m_window = nullptr;
  RECT m_list;
  bool m_hasList = false;
};

class IDirectDrawPalette : public CDDObject {
 public:
  IDirectDrawPalette(DWORD caps, int count, const PALETTEENTRY* entries);
  HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries);
  HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) const;
  DWORD Caps() const { return m_caps; }
  int Count() const { return static_cast<int>(m_entries.size()); }

 private:
  DWORD m_caps;
  std::vector<PALETTEENTRY> m_entries;
};

// A copy of a surface's pixels kept elsewhere by a render device (a texture, the render
// target). The surface tells it before its memory is used and after it was written.
class CSurfaceMirror {
 public:
  virtual ~CSurfaceMirror();
  // Before the memory is read or written: bring it up to date.
  virtual void Fetch(IDirectDrawSurface4&) {}
  // After the memory was written.
  virtual void Changed(IDirectDrawSurface4& surface) = 0;
};

// What a render device takes as textures: its formats and its largest side. Video-memory and
// managed texture surfaces made while a device has set limits must meet them.
struct DeviceTextureLimits {
  int maxSide = 0;
  std::vector<DDPIXELFORMAT> formats;
};

// A Direct3D texture view of a surface: loading copies another texture's levels into it.
class IDirect3DTexture2 {
 public:
  explicit IDirect3DTexture2(IDirectDrawSurface4& surface) : m_surface(surface) {}
  DWORD AddRef();
  DWORD Release();
  HRESULT Load(IDirect3DTexture2* source);
  IDirectDrawSurface4& Surface() const { return m_surface; }

 private:
  IDirectDrawSurface4& m_surface;
};

class IDirectDrawSurface4 : public CDDObject {
 public:
  ~IDirectDrawSurface4() override;

  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void* event);
  // A rectangle given bounds what was written through the lock (null: anywhere).
  HRESULT Unlock(RECT* rect);
  HRESULT Blt(RECT* destRect, IDirectDrawSurface4* source, RECT* sourceRect, DWORD flags,
              DDBLTFX* fx);
  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface4* source, RECT* sourceRect, DWORD flags);
  HRESULT Flip(IDirectDrawSurface4* target, DWORD flags);
  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key);
  HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) const;
  HRESULT GetPalette(IDirectDrawPalette** palette) const;
  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** surface);
  HRESULT AddAttachedSurface(IDirectDrawSurface4* surface);
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) const;
  HRESULT SetPalette(IDirectDrawPalette* palette);
  HRESULT SetClipper(IDirectDrawClipper* clipper);
  HRESULT IsLost() const;
  HRESULT Restore() { return DD_OK; }
  HRESULT GetDC(HDC* dc);
  HRESULT ReleaseDC(HDC dc);
  HRESULT GetTexture(IDirect3DTexture2** texture);

  // Our own accessors.
  IDirectDrawPalette* GetPaletteObject() const { return m_palette; }
  IDirectDrawClipper* GetClipperObject() const { return m_clipper; }
  DWORD Caps() const { return m_caps.dwCaps; }
  bool IsLocked() const { return m_lockCount > 0; }
  uint8_t* Memory() {
    SettleFill();
    return m_memory;
  }
  const DDPIXELFORMAT& Format() const { return m_format; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Pitch() const { return m_pitch; }
  // The device's copy of the pixels (owned; null: none).
  CSurfaceMirror* Mirror() const { return m_mirror.get(); }
  void SetMirror(std::unique_ptr<CSurfaceMirror> mirror) {
    SettleFill();
    m_mirror = std::move(mirror);
  }

 private:
  friend class IDirectDraw4;
  friend class IDirect3DTexture2;
  IDirectDrawSurface4(IDirectDraw4* owner, int width, int height, const DDPIXELFORMAT& format,
                      const DDSCAPS2& caps, bool withMemory);
  void LastReleased() override;
  HRESULT Present(const RECT& sourceRect);
  void FillDesc(DDSURFACEDESC2* desc) const;
  bool IsWhole(const RECT* rect) const;  // null: the whole surface

  IDirectDraw4* m_owner;
  int m_width;
  int m_height;
  int m_pitch = 0;        // bytes; the linear size for block-compressed surfaces
  bool m_linear = false;  // block-compressed: m_pitch is the linear size
  DDPIXELFORMAT m_format;
  DDSCAPS2 m_caps;
  std::unique_ptr<uint8_t[]> m_block;
  uint8_t* m_memory = nullptr;
  int m_lockCount = 0;
  bool m_lockWrites = false;  // a lock since the last full unlock may write
  bool m_dcOut = false;
  bool m_hasSourceKey = false;
  DDCOLORKEY m_sourceKey;
  CSurfaceDC m_dc;
  IDirectDrawSurface4* m_root = nullptr;           // the surface whose creation made this one
  std::unique_ptr<IDirectDrawSurface4> m_chained;  // next mip level or flip-chain buffer
  IDirectDrawSurface4* m_zbuffer = nullptr;        // attached, referenced
  IDirectDrawPalette* m_palette = nullptr;         // referenced
  IDirectDrawClipper* m_clipper = nullptr;         // referenced
  IDirect3DTexture2 m_texture{*this};
  int m_flipBuffers = 0;  // primary: back buffers of its flip chain
  std::unique_ptr<CSurfaceMirror> m_mirror;
  // A colour fill of the whole surface not yet written: written before the memory is next used,
  // dropped when an opaque copy covers the whole surface first.
  bool m_fillPending = false;
  DWORD m_pendingFill = 0;
  void SettleFill();
  void Fetch() {
    SettleFill();
    if (!m_mirror) return;
    m_mirror->Fetch(*this);  // may read the device's picture into the memory
    WroteAll();
  }
  void Changed() {
    if (m_mirror) m_mirror->Changed(*this);
  }

  // What was written, row by row, for two readers: the window (what changed since the last
  // Present to it) and the fills and copies done before (what no longer holds their pixels).
  // Every write of the memory goes through Wrote.
  const uint64_t m_serial;       // never reused
  uint64_t m_version = 0;        // moves at every write
  HWND m_shownWindow = nullptr;  // the window given the changes since, null: none
  std::vector<host::RowSpan> m_shownChanges;
  // A fill, or an unstretched opaque copy, whose pixels stand in its rectangle but for the spans
  // written since (one a row, inside the rectangle): done again, only those are written.
  struct Drawing {
    RECT to;
    bool fill = false;
    DWORD color = 0;  // a fill's
    uint64_t source = 0, version = 0;  // a copy's source and its version then
    RECT from;
    std::vector<host::RowSpan> since;  // a row of `to` each
  };
  std::vector<Drawing> m_drawings;  // the latest last
  // Writes the rectangle (right and bottom excluded) with the fill or the copy (source rect of
  // the same size); with nothing held, only what was written since it was last done.
  HRESULT FillRect(const RECT& to, DWORD color);
  HRESULT CopyRect(const RECT& to, IDirectDrawSurface4& source, const RECT& from);
  Drawing* Remembered(const RECT& to, bool fill, DWORD color, const IDirectDrawSurface4* source,
                      const RECT& from);
  void Remember(Drawing drawing);
  bool Recording() const { return !m_linear && !m_mirror && !m_lockCount && !m_dcOut; }
  void Wrote(const RECT& rect, const Drawing* redone = nullptr);
  void WroteAll() { Wrote(RECT{0, 0, m_width, m_height}); }
};

using LPDDENUMMODESCALLBACK2 = HRESULT (*)(DDSURFACEDESC2* desc, void* context);
// The callback owns one reference to the surface it is given.
using LPDDENUMSURFACESCALLBACK2 = HRESULT (*)(IDirectDrawSurface4* surface, DDSURFACEDESC2* desc,
                                              void* context);

// Failures a test can make a DirectDraw object answer.
struct DirectDrawFaults {
  bool cooperativeRefused = false;  // SetCooperativeLevel: DDERR_INVALIDPARAMS
  bool videoMemoryMissing = false;  // video-memory surfaces: DDERR_OUTOFVIDEOMEMORY
  bool flipChainsRefused = false;   // flipping primaries: DDERR_NOFLIPHW
  int busyAnswers = 0;              // that many Lock and Flip calls answer DDERR_SURFACEBUSY
};

class IDirectDraw4 : public CDDObject {
 public:
  ~IDirectDraw4() override;

  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                         DWORD flags);
  HRESULT GetDisplayMode(DDSURFACEDESC2* desc) const;
  HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, void* context,
                           LPDDENUMMODESCALLBACK2 callback) const;
  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** surface, void* outer);
  HRESULT CreatePalette(DWORD caps, const PALETTEENTRY* entries, IDirectDrawPalette** palette,
                        void* outer);
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, void* outer);
  HRESULT GetCaps(DDCAPS* hardware, DDCAPS* software) const;
  HRESULT TestCooperativeLevel() const;
  // Every surface made by the object (flip-chain and mip-level members go with their first).
  HRESULT EnumSurfaces(DWORD flags, DDSURFACEDESC2* desc, void* context,
                       LPDDENUMSURFACESCALLBACK2 callback);
  HRESULT WaitForVerticalBlank(DWORD flags, void* event) const;
  HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) const;
  HRESULT RestoreAllSurfaces() { return m_displayTaken ? DDERR_SURFACELOST : DD_OK; }

  // The game's display modes: 640x480 to 1280x1024 at 16 and 32 bits.
  static const std::vector<std::pair<int, int>>& ModeSizes();
  DWORD CooperativeLevel() const { return m_level; }
  static DDPIXELFORMAT ScreenFormat(int bitsPerPixel);  // r5g6b5 or x8r8g8b8

  // Test hooks. Another program holds the display: presents answer "lost", restoring does not
  // help and the cooperative-level test fails. Textures refuse direct locks.
  void SetDisplayTakenForTest(bool taken) { m_displayTaken = taken; }
  void SetTextureLocksRefusedForTest(bool refused) { m_textureLocksRefused = refused; }
  DirectDrawFaults& FaultsForTest() { return m_faults; }
  DWORD LastFlipFlagsForTest() const { return m_lastFlipFlags; }
  // A render device's texture limits (null: none).
  void SetDeviceTextureLimits(const DeviceTextureLimits* limits) { m_textureLimits = limits; }

 private:
  friend HRESULT DirectDrawCreate(const GUID* driver, IDirectDraw4** directDraw);
  friend class IDirectDrawSurface4;
  IDirectDraw4() = default;
  int ScreenBits() const;

  HWND m_window = nullptr;
  DWORD m_level = 0;
  int m_modeWidth = 0;
  int m_modeHeight = 0;
  int m_modeBits = 0;
  IDirectDrawSurface4* m_primary = nullptr;  // not referenced
  std::vector<IDirectDrawSurface4*> m_surfaces;
  std::vector<uint8_t> m_presentScratch;
  bool m_displayTaken = false;
  bool m_textureLocksRefused = false;
  DirectDrawFaults m_faults;
  DWORD m_lastFlipFlags = 0;
  bool Busy();
  const DeviceTextureLimits* m_textureLimits = nullptr;
};

// Creates the DirectDraw object of a driver; null names the primary display driver, the only
// one there is.
HRESULT DirectDrawCreate(const GUID* driver, IDirectDraw4** directDraw);
// Test hook: called with each DirectDraw object DirectDrawCreate makes; returns the previous.
using DirectDrawCreatedFn = void (*)(IDirectDraw4& directDraw);
DirectDrawCreatedFn SetDirectDrawCreatedHookForTest(DirectDrawCreatedFn hook);

// Lists the drivers: one, the primary display (null identifier, name "display").
using LPDDENUMCALLBACKEX = int (*)(GUID* guid, const char* description, const char* name,
                                   void* context, void* monitor);
HRESULT DirectDrawEnumerateEx(LPDDENUMCALLBACKEX callback, void* context, DWORD flags);
