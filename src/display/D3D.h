// Our Direct3D object: device and Z-buffer format listings and viewports. No hardware device
// exists, so the engine draws through its software path.
#pragma once

#include "display/DDraw.h"

constexpr DWORD D3DDEVCAPS_TEXTUREVIDEOMEMORY = 0x800;
constexpr DWORD D3DDEVCAPS_TEXTURENONLOCALVIDMEM = 0x1000;
constexpr DWORD D3DPRASTERCAPS_ZBUFFERLESSHSR = 0x8000;
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;

struct D3DPRIMCAPS {
  DWORD dwSize = sizeof(D3DPRIMCAPS);
  DWORD dwMiscCaps = 0;
  DWORD dwRasterCaps = 0;
};

struct D3DDEVICEDESC {
  DWORD dwSize = 252;
  DWORD dwFlags = 0;  // 0 for a device without hardware
  DWORD dwDevCaps = 0;
  D3DPRIMCAPS dpcTriCaps;
};

struct D3DVIEWPORT2 {
  DWORD dwSize = sizeof(D3DVIEWPORT2);
  DWORD dwX = 0;
  DWORD dwY = 0;
  DWORD dwWidth = 0;
  DWORD dwHeight = 0;
  float dvClipX = 0;
  float dvClipY = 0;
  float dvClipWidth = 0;
  float dvClipHeight = 0;
  float dvMinZ = 0;
  float dvMaxZ = 0;
};

struct D3DRECT {
  LONG x1 = 0;
  LONG y1 = 0;
  LONG x2 = 0;
  LONG y2 = 0;
};

class IDirect3DDevice3;

class IDirect3DViewport3 : public CDDObject {
 public:
  HRESULT SetViewport2(const D3DVIEWPORT2* data);
  HRESULT GetViewport2(D3DVIEWPORT2* data) const;
  // Clears through the device the viewport belongs to.
  HRESULT Clear2(DWORD count, const D3DRECT* rects, DWORD flags, DWORD colour, float z,
                 DWORD stencil);
  void SetDevice(IDirect3DDevice3* device) { m_device = device; }

 private:
  D3DVIEWPORT2 m_data;
  bool m_set = false;
  IDirect3DDevice3* m_device = nullptr;
};

// The Direct3D device interface the window needs; devices come from a rendering backend.
class IDirect3DDevice3 : public CDDObject {
 public:
  using TextureFormatCallback = HRESULT (*)(DDPIXELFORMAT* format, void* context);
  virtual HRESULT AddViewport(IDirect3DViewport3* viewport) = 0;
  virtual HRESULT SetCurrentViewport(IDirect3DViewport3* viewport) = 0;
  virtual HRESULT EnumTextureFormats(TextureFormatCallback callback, void* context) = 0;
  virtual HRESULT ClearViewport(const D3DVIEWPORT2& viewport, DWORD count, const D3DRECT* rects,
                                DWORD flags, DWORD colour, float z, DWORD stencil) = 0;
};

using LPD3DENUMDEVICESCALLBACK = HRESULT (*)(GUID* guid, const char* description, const char* name,
                                             D3DDEVICEDESC* hardware, D3DDEVICEDESC* software,
                                             void* context);
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

class IDirect3D3 : public CDDObject {
 public:
  HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) const;
  HRESULT EnumZBufferFormats(const GUID& device, LPD3DENUMPIXELFORMATSCALLBACK callback,
                             void* context) const;
  HRESULT CreateDevice(const GUID& device, IDirectDrawSurface4* target, IDirect3DDevice3** created,
                       void* outer);
  HRESULT CreateViewport(IDirect3DViewport3** viewport, void* outer);
};

// The Direct3D interface of a DirectDraw object.
HRESULT QueryDirect3D(IDirectDraw4* directDraw, IDirect3D3** direct3D);
