// Textured screen quads on the render device: the states around one quad and its draw.
#include "core/screen/TextureQuad.h"

namespace Vorngen {

namespace {

// A state the quad sets: its value for the quad and the engine's default (the 3D world's, depth
// on), put back afterwards unless the device reports the value it had. Stage -1 marks a render
// state.
struct QuadState {
  int stage;
  DWORD state;
  DWORD quad;
  DWORD fallback;
};
// The quad's colour operation and blend factors are chosen per quad.
constexpr DWORD kColorOp = 0xFFFFFFFF;
constexpr DWORD kSourceBlend = 0xFFFFFFFE;
constexpr DWORD kDestinationBlend = 0xFFFFFFFD;

const QuadState kQuadStates[] = {
    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE, D3DTA_DIFFUSE},
    {0, D3DTSS_COLOROP, kColorOp, D3DTOP_SELECTARG2},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE, D3DTA_TEXTURE},
    {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE, D3DTOP_SELECTARG2},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE, D3DTOP_DISABLE},
    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE, D3DTOP_DISABLE},
    {0, D3DTSS_MAGFILTER, D3DTFG_POINT, D3DTFG_LINEAR},
    {0, D3DTSS_MINFILTER, D3DTFN_POINT, D3DTFN_LINEAR},
    {-1, D3DRENDERSTATE_ALPHATESTENABLE, 0, 0},
    {-1, D3DRENDERSTATE_ALPHABLENDENABLE, 1, 0},
    {-1, D3DRENDERSTATE_SRCBLEND, kSourceBlend, D3DBLEND_ONE},
    {-1, D3DRENDERSTATE_DESTBLEND, kDestinationBlend, D3DBLEND_ONE},
    {-1, D3DRENDERSTATE_ZENABLE, D3DZB_FALSE, D3DZB_TRUE},
    {-1, D3DRENDERSTATE_ZWRITEENABLE, 0, 1},
};

constexpr size_t kStateCount = sizeof kQuadStates / sizeof kQuadStates[0];

// What each state goes back to: the device's own value where it can report it (the depth
// states), else the engine's default.
void ReadStates(IDirect3DDevice3& d, DWORD (&restore)[kStateCount]) {
  for (size_t i = 0; i < kStateCount; ++i) {
    const QuadState& s = kQuadStates[i];
    DWORD value = 0;
    restore[i] =
        s.stage < 0 && d.GetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), &value) == DD_OK
            ? value
            : s.fallback;
  }
}

// The quad's value of a state: tinted quads add, the others blend by the alpha.
DWORD QuadValue(const QuadState& s, const CTextureQuad& quad) {
  switch (s.quad) {
    case kColorOp:
      return quad.tint ? D3DTOP_MODULATE2X : quad.modulate ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
    case kSourceBlend:
      return quad.tint ? D3DBLEND_ONE : D3DBLEND_SRCALPHA;
    case kDestinationBlend:
      return quad.tint ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA;
    default:
      return s.quad;
  }
}

// The quad's values, or with values those of the array.
void SetStates(IDirect3DDevice3& d, const DWORD* values, const CTextureQuad& quad) {
  for (size_t i = 0; i < kStateCount; ++i) {
    const QuadState& s = kQuadStates[i];
    const DWORD value = values ? values[i] : QuadValue(s, quad);
    if (s.stage < 0)
      d.SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), value);
    else
      d.SetTextureStageState(static_cast<DWORD>(s.stage),
                             static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), value);
  }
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
  DWORD restore[kStateCount];
  ReadStates(device, restore);
  device.BeginScene();
  device.SetTexture(0, texture);
  SetStates(device, nullptr, quad);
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
  device.SetTexture(0, nullptr);
  SetStates(device, restore, quad);
  batch.m_UseConstantColor = constantColor;
  batch.m_UseConstantAlpha = constantAlpha;
  if (previousDevice) batch.m_Device = previousDevice;
}

}  // namespace Vorngen
