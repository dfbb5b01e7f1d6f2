// Textured screen quads on the render device: the states around one quad and its draw.
#include "core/screen/TextureQuad.h"

namespace Vorngen {

namespace {

void SetQuadStates(IDirect3DDevice3& d, IDirect3DTexture2* texture, bool modulate) {
  d.SetTexture(0, texture);
  d.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d.SetTextureStageState(0, D3DTSS_COLOROP, modulate ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
  d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  d.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
  d.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
  d.SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
  d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  d.SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  d.SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d.SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  d.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
}

// The engine's defaults for the states above (those the 3D world's defaults set, depth on).
void RestoreDefaultStates(IDirect3DDevice3& d) {
  d.SetTexture(0, nullptr);
  d.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  d.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  d.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
  d.SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
  d.SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
  d.SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
  d.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
}

}  // namespace

void DrawTextureQuad(IDirect3DDevice3& device, CVertexBatch& batch, IDirect3DTexture2* texture,
                     const CTextureQuad& quad) {
  IDirect3DDevice3* const previousDevice = batch.m_Device;
  const bool constantColor = batch.m_UseConstantColor, constantAlpha = batch.m_UseConstantAlpha;
  batch.m_Device = &device;
  batch.m_UseConstantColor = batch.m_UseConstantAlpha = false;
  batch.m_Cursor = batch.m_PolygonStart = batch.Begin();
  batch.m_ClipFlags = 0;
  device.BeginScene();
  SetQuadStates(device, texture, quad.modulate);
  batch.BeginPolygon(quad.clipCode, 4);
  for (int i = 0; i < 4; ++i) {
    batch.SetDiffuse(quad.diffuse);
    batch.SetSpecular(0);
    batch.SetTexCoord0(quad.uv[i][0], quad.uv[i][1]);
    batch.SetTexCoord1(0.0f, 0.0f);
    batch.AddVertex(quad.corners[i]);
  }
  batch.Flush();
  device.EndScene();
  RestoreDefaultStates(device);
  batch.m_UseConstantColor = constantColor;
  batch.m_UseConstantAlpha = constantAlpha;
  if (previousDevice) batch.m_Device = previousDevice;
}

}  // namespace Vorngen
