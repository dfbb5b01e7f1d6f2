// Our Direct3D object: device and Z-buffer format listings and viewports. The hardware device
// ("Direct3D HAL") draws through OpenGL and is listed when the window offers a GL context;
// without one the engine draws through its software path.
#pragma once

#include "display/DDraw.h"

constexpr DWORD D3DDEVCAPS_HWRASTERIZATION = 0x80000;
constexpr DWORD D3DDEVCAPS_TEXTUREVIDEOMEMORY = 0x800;
constexpr DWORD D3DDEVCAPS_TEXTURENONLOCALVIDMEM = 0x1000;
constexpr DWORD D3DPRASTERCAPS_ZBUFFERLESSHSR = 0x8000;
constexpr DWORD D3DPRASTERCAPS_TRANSLUCENTSORTINDEPENDENT = 0x80000;
// Blend-factor capabilities: bit (factor - 1) of each D3DBLEND factor.
constexpr DWORD D3DPBLENDCAPS_SRCALPHA = 0x10;
constexpr DWORD D3DPBLENDCAPS_INVSRCALPHA = 0x20;
constexpr DWORD D3DPBLENDCAPS_BOTHSRCALPHA = 0x800;
constexpr DWORD D3DPBLENDCAPS_BOTHINVSRCALPHA = 0x1000;
// Comparison capabilities: bit (function - 1) of each D3DCMPFUNC.
constexpr DWORD D3DPCMPCAPS_NEVER = 0x1;
constexpr DWORD D3DPCMPCAPS_LESS = 0x2;
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;

struct D3DPRIMCAPS {
  DWORD dwSize = sizeof(D3DPRIMCAPS);
  DWORD dwMiscCaps = 0;
  DWORD dwRasterCaps = 0;
  DWORD dwZCmpCaps = 0;
  DWORD dwSrcBlendCaps = 0;
  DWORD dwDestBlendCaps = 0;
  DWORD dwAlphaCmpCaps = 0;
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

// Render states, texture-stage states and their values, as the device receives them.
enum D3DRENDERSTATETYPE : DWORD {
  D3DRENDERSTATE_ZENABLE = 7,
  D3DRENDERSTATE_ZWRITEENABLE = 14,
  D3DRENDERSTATE_ALPHATESTENABLE = 15,
  D3DRENDERSTATE_SRCBLEND = 19,
  D3DRENDERSTATE_DESTBLEND = 20,
  D3DRENDERSTATE_CULLMODE = 22,
  D3DRENDERSTATE_ZFUNC = 23,
  D3DRENDERSTATE_ALPHAREF = 24,
  D3DRENDERSTATE_ALPHAFUNC = 25,
  D3DRENDERSTATE_ALPHABLENDENABLE = 27,
  D3DRENDERSTATE_FOGENABLE = 28,
  D3DRENDERSTATE_SPECULARENABLE = 29,
  D3DRENDERSTATE_TEXTUREFACTOR = 60,
};

enum D3DTEXTURESTAGESTATETYPE : DWORD {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_TEXCOORDINDEX = 11,
  D3DTSS_ADDRESS = 12,
  D3DTSS_ADDRESSU = 13,
  D3DTSS_ADDRESSV = 14,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
  D3DTSS_MIPFILTER = 18,
};

enum D3DTEXTUREOP : DWORD {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_MODULATE2X = 5,
  D3DTOP_MODULATE4X = 6,
  D3DTOP_ADD = 7,
};

// Texture-stage arguments.
constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;
constexpr DWORD D3DTA_TFACTOR = 3;
constexpr DWORD D3DTA_SPECULAR = 4;

enum D3DBLEND : DWORD {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
  D3DBLEND_SRCALPHASAT = 11,
  D3DBLEND_BOTHSRCALPHA = 12,
  D3DBLEND_BOTHINVSRCALPHA = 13,
};

enum D3DCMPFUNC : DWORD {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};

constexpr DWORD D3DTADDRESS_WRAP = 1;
constexpr DWORD D3DTADDRESS_MIRROR = 2;
constexpr DWORD D3DTADDRESS_CLAMP = 3;
constexpr DWORD D3DTFG_POINT = 1;
constexpr DWORD D3DTFG_LINEAR = 2;
constexpr DWORD D3DTFN_POINT = 1;
constexpr DWORD D3DTFN_LINEAR = 2;
constexpr DWORD D3DZB_FALSE = 0;
constexpr DWORD D3DZB_TRUE = 1;
constexpr DWORD D3DCULL_NONE = 1;

enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// Flexible vertex format bits and DrawPrimitive flags.
constexpr DWORD D3DFVF_XYZRHW = 0x4;
constexpr DWORD D3DFVF_DIFFUSE = 0x40;
constexpr DWORD D3DFVF_SPECULAR = 0x80;
constexpr DWORD D3DFVF_TEX2 = 0x200;
constexpr DWORD D3DDP_DONOTCLIP = 0x4;
constexpr DWORD D3DDP_DONOTUPDATEEXTENTS = 0x8;
constexpr DWORD D3DDP_DONOTLIGHT = 0x10;

enum D3DTRANSFORMSTATETYPE : DWORD {
  D3DTRANSFORMSTATE_WORLD = 1,
  D3DTRANSFORMSTATE_VIEW = 2,
  D3DTRANSFORMSTATE_PROJECTION = 3,
};

struct D3DMATRIX {
  float m[4][4] = {};
};

class IDirect3DDevice3;

class IDirect3DViewport3 : public CDDObject {
 public:
  HRESULT SetViewport2(const D3DVIEWPORT2* data);
  HRESULT GetViewport2(D3DVIEWPORT2* data) const;
  // Clears through the device the viewport belongs to.
  HRESULT Clear2(DWORD count, const D3DRECT* rects, DWORD flags, DWORD color, float z,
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
                                DWORD flags, DWORD color, float z, DWORD stencil) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  // The value a render state holds; a device that keeps no states answers DDERR_UNSUPPORTED
  // and leaves value as it was.
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE /*state*/, DWORD* /*value*/) {
    return DDERR_UNSUPPORTED;
  }
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state,
                                       DWORD value) = 0;
  // The texture view of a surface (IDirectDrawSurface4::GetTexture), or null to unbind.
  virtual HRESULT SetTexture(DWORD stage, IDirect3DTexture2* texture) = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  // vertices: count records of the format (0x2C4: pre-transformed, diffuse, specular, two
  // texture coordinate pairs).
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices,
                                DWORD count, DWORD flags) = 0;
};

using LPD3DENUMDEVICESCALLBACK = HRESULT (*)(GUID* guid, const char* description, const char* name,
                                             D3DDEVICEDESC* hardware, D3DDEVICEDESC* software,
                                             void* context);
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

// The hardware device's identifier.
constexpr GUID IID_IDirect3DHALDevice = {
    0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};

class IDirect3D3 : public CDDObject {
 public:
  explicit IDirect3D3(IDirectDraw4* directDraw = nullptr) : m_directDraw(directDraw) {}
  HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) const;
  HRESULT EnumZBufferFormats(const GUID& device, LPD3DENUMPIXELFORMATSCALLBACK callback,
                             void* context) const;
  HRESULT CreateDevice(const GUID& device, IDirectDrawSurface4* target, IDirect3DDevice3** created,
                       void* outer);
  HRESULT CreateViewport(IDirect3DViewport3** viewport, void* outer);

 private:
  IDirectDraw4* m_directDraw;  // not referenced: it outlives its Direct3D
};

// The Direct3D interface of a DirectDraw object.
HRESULT QueryDirect3D(IDirectDraw4* directDraw, IDirect3D3** direct3D);
