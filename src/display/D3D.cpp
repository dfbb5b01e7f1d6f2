// Our Direct3D object: the OpenGL device listed and made when a GL context exists, the depth
// formats, viewports keeping their description.
#include "display/D3D.h"

#include "display/GlDevice.h"
#include "host/GlContext.h"
#include "host/GlRenderer.h"
#include "platform/DebugLog.h"

namespace {

// The window's context when its renderer is set up.
host::CGlContext* UsableContext() {
  host::CGlContext* context = host::Display().GlContext();
  return context && context->Renderer() ? context : nullptr;
}

DDPIXELFORMAT DepthFormat(DWORD bits, DWORD mask) {
  DDPIXELFORMAT f;
  f.dwFlags = DDPF_ZBUFFER;
  f.dwZBufferBitDepth = bits;
  f.dwZBitMask = mask;
  return f;
}

}  // namespace

HRESULT IDirect3DViewport3::SetViewport2(const D3DVIEWPORT2* data) {
  if (!data) return DDERR_INVALIDPARAMS;
  m_data = *data;
  m_set = true;
  return DD_OK;
}

HRESULT IDirect3DViewport3::GetViewport2(D3DVIEWPORT2* data) const {
  if (!data) return DDERR_INVALIDPARAMS;
  *data = m_data;
  return DD_OK;
}

HRESULT IDirect3DViewport3::Clear2(DWORD count, const D3DRECT* rects, DWORD flags, DWORD color,
                                   float z, DWORD stencil) {
  if (!m_device) return D3DERR_VIEWPORTHASNODEVICE;
  return m_device->ClearViewport(m_data, count, rects, flags, color, z, stencil);
}

HRESULT IDirect3D3::EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) const {
  if (!callback) return DDERR_INVALIDPARAMS;
  host::CGlContext* gl = host::Display().GlContext();
  if (!gl) return DD_OK;  // no context wanted or none to be had: the software path
  if (!gl->Renderer()) {
    LogMessage(
        "Erreur( IDirect3D3 \\ EnumDevices ) : OpenGL inutilisable (%s), pas de "
        "périphérique matériel.\n",
        gl->SetupError().c_str());
    return DD_OK;
  }
  D3DDEVICEDESC hardware, software;
  hardware.dwFlags = 0x7FF;  // every description field is valid
  hardware.dwDevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_TEXTUREVIDEOMEMORY;
  hardware.dpcTriCaps = GlDeviceTriangleCaps();
  GUID guid = IID_IDirect3DHALDevice;
  const std::string description = "OpenGL 3.3 (" + gl->Renderer()->Name() + ")";
  callback(&guid, description.c_str(), "Direct3D HAL", &hardware, &software, context);
  return DD_OK;
}

HRESULT IDirect3D3::EnumZBufferFormats(const GUID& device, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                       void* context) const {
  if (!callback) return DDERR_INVALIDPARAMS;
  if (!(device == IID_IDirect3DHALDevice)) return DD_OK;
  for (DDPIXELFORMAT format : {DepthFormat(16, 0xFFFF), DepthFormat(32, 0xFFFFFF)})
    if (callback(&format, context) == DDENUMRET_CANCEL) break;
  return DD_OK;
}

HRESULT IDirect3D3::CreateDevice(const GUID& device, IDirectDrawSurface4* target,
                                 IDirect3DDevice3** created, void*) {
  if (!created) return DDERR_INVALIDPARAMS;
  *created = nullptr;
  host::CGlContext* gl = UsableContext();
  if (!(device == IID_IDirect3DHALDevice) || !gl) return D3DERR_INVALID_DEVICE;
  HRESULT hr = CreateGlDevice(*gl, m_directDraw, target, created);
  if (hr == DD_OK)
    LogMessage("Info( IDirect3D3 \\ CreateDevice ) : périphérique OpenGL %s, %dx%d.\n",
               gl->Renderer()->Name().c_str(), target->Width(), target->Height());
  return hr;
}

HRESULT IDirect3D3::CreateViewport(IDirect3DViewport3** viewport, void*) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  *viewport = new IDirect3DViewport3();
  return DD_OK;
}

HRESULT QueryDirect3D(IDirectDraw4* directDraw, IDirect3D3** direct3D) {
  if (!directDraw || !direct3D) return DDERR_INVALIDPARAMS;
  *direct3D = new IDirect3D3(directDraw);
  return DD_OK;
}
