// Our Direct3D object: no devices are listed, viewports keep their description.
#include "display/D3D.h"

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

HRESULT IDirect3DViewport3::Clear2(DWORD count, const D3DRECT* rects, DWORD flags, DWORD colour,
                                   float z, DWORD stencil) {
  if (!m_device) return D3DERR_VIEWPORTHASNODEVICE;
  return m_device->ClearViewport(m_data, count, rects, flags, colour, z, stencil);
}

HRESULT IDirect3D3::EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void*) const {
  return callback ? DD_OK : DDERR_INVALIDPARAMS;
}

HRESULT IDirect3D3::EnumZBufferFormats(const GUID&, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                       void*) const {
  return callback ? DD_OK : DDERR_INVALIDPARAMS;
}

HRESULT IDirect3D3::CreateDevice(const GUID&, IDirectDrawSurface4*, IDirect3DDevice3** created,
                                 void*) {
  if (created) *created = nullptr;
  return D3DERR_INVALID_DEVICE;
}

HRESULT IDirect3D3::CreateViewport(IDirect3DViewport3** viewport, void*) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  *viewport = new IDirect3DViewport3();
  return DD_OK;
}

HRESULT QueryDirect3D(IDirectDraw4* directDraw, IDirect3D3** direct3D) {
  if (!directDraw || !direct3D) return DDERR_INVALIDPARAMS;
  *direct3D = new IDirect3D3();
  return DD_OK;
}
