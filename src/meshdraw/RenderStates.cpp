// Direct3D render states: defaults and the per-material state sets, colour packing.
#include "meshdraw/RenderStates.h"

#include "display/DirectDrawSurface.h"
#include "image/PixelFormat.h"
#include "image/Texture.h"

namespace Vorngen {

namespace {

// Turns a mesh material into device render states, a bound texture and the constant-colour
// settings of the vertex batch, and converts float colours to and from packed ARGB words.
// SetMaterial prepares a group to be drawn at once or answers kDefer before writing any state;
// ApplyMaterial holds the translucent and debug-colour setups. Both write through Render and
// Stage, which do nothing without a device, while the batch is still updated. Device states
// persist between groups, so several branches set just the operation and depend on the stage
// arguments from SetDefaults.
uint32_t PackComponent01(float v) {
  const float scaled = v * 255.0f;
  if (!(scaled > 0.0f)) return 0;  // negative or NaN
  // The cast below truncates, so 0.5 scales to 127.5 and packs as 127. Anything from 255 up to 256
  // truncates to 255 as well, which is why the clamp starts at 256.
  if (scaled >= 256.0f) return 255;
  return uint32_t(scaled);
}

uint32_t PackComponent255(float v) {
  if (!(v > 0.0f)) return 0;  // negative or NaN
  if (v >= 255.0f) return 255;
  return uint32_t(v);
}

}  // namespace

// Expects channels on a 0 to 1 scale: red 1, green 0.5, blue 0 and alpha 1 give 0xFFFF7F00.
uint32_t PackARGB(const C3DColor& c) {
  return PackComponent01(c.a) << 24 | PackComponent01(c.r) << 16 | PackComponent01(c.g) << 8 |
         PackComponent01(c.b);
}

uint32_t PackColor255(const C3DColor& c) {
  return PackComponent255(c.a) << 24 | PackComponent255(c.r) << 16 | PackComponent255(c.g) << 8 |
         PackComponent255(c.b);
}

// Channels stay on the 0 to 255 scale, so the way back is PackColor255, which returns the same
// word. PackARGB would saturate every channel of 1 or more.
C3DColor UnpackColor255(uint32_t argb) {
  return C3DColor(float((argb >> 16) & 0xFF), float((argb >> 8) & 0xFF), float(argb & 0xFF),
                  float(argb >> 24));
}

IDirect3DTexture2* TextureHandle(const CTexture* texture) {
  return texture ? TextureHandle(texture->image) : nullptr;
}

// A null surface part also fails the cast, so one test covers both a missing part and one that is
// not a DirectDraw surface.
IDirect3DTexture2* TextureHandle(const CTextureImage& image) {
  auto* surface = dynamic_cast<CDirectDrawSurface*>(image.SurfacePart());
  if (!surface || !surface->GetSurface()) return nullptr;
  IDirect3DTexture2* handle = nullptr;
  if (surface->GetSurface()->GetTexture(&handle) != DD_OK) return nullptr;
  // GetTexture hands over a counted reference. Dropping it here makes the returned pointer a
  // borrowed one: callers must not release it or keep it beyond the surface.
  handle->Release();  // the view lives with its surface
  return handle;
}

uint32_t TextureAlphaMask(const CTexture* texture) {
  if (!texture) return 0;
  const CImage* part = texture->image.SurfacePart();
  return part ? part->format.alphaMask : texture->image.MipImage().format.alphaMask;
}

void CD3DRenderStates::Render(D3DRENDERSTATETYPE state, DWORD value) {
  if (m_Device) m_Device->SetRenderState(state, value);
}

void CD3DRenderStates::Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  if (m_Device) m_Device->SetTextureStageState(stage, state, value);
}

// Selecting the second argument shows the plain vertex colour until a textured material changes
// the operation. Resetting the debug colour restarts its sequence, so the first null material
// afterwards gets 0x102030 and the second 0x204060.
void CD3DRenderStates::SetDefaults() {
  Stage(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  Stage(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  Render(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
  Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  Stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  Stage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  Render(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
  Render(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
  Stage(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  Stage(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  m_DebugColor = 0;
}

void CD3DRenderStates::AlphaTest(const CMaterial& m) {
  if (m.flags & kMaterialAlphaTest) {
    Render(D3DRENDERSTATE_ALPHATESTENABLE, 1);
    // With a reference of 1 and greater-or-equal, just the pixels whose alpha is 0 are dropped.
    Render(D3DRENDERSTATE_ALPHAREF, 1);
    Render(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  } else {
    Render(D3DRENDERSTATE_ALPHATESTENABLE, 0);
  }
}

void CD3DRenderStates::DisableStages12() {
  for (DWORD stage = 1; stage <= 2; ++stage) {
    Stage(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Stage(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
}

// The branches are tried in order: additive, texture factor, texture with several alpha bits, then
// constant alpha. A material that matches more than one takes the first.
void CD3DRenderStates::ApplyMaterial(CVertexBatch& batch, const CMaterial* m, uint32_t, uint32_t) {
  if (!m) {
    m_DebugColor += kDebugColorStep;
    batch.SetConstantColor(m_DebugColor);
    batch.m_UseConstantColor = true;
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    Render(D3DRENDERSTATE_ALPHATESTENABLE, 0);
    return;
  }
  if (!m->texture) {
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    Render(D3DRENDERSTATE_ALPHATESTENABLE, 0);
    return;
  }
  IDirect3DTexture2* texture = TextureHandle(m->texture);
  if (m->flags & kMaterialAdditive) {
    if (m->flags & kMaterialConstantColor) {
      batch.SetConstantColor(PackARGB(m->ConstantColor()));
      batch.m_UseConstantColor = true;
    } else {
      batch.m_UseConstantColor = false;
    }
    if (m_Device) m_Device->SetTexture(0, texture);
    // MODULATE2X doubles the product of texel and constant colour, so a constant of 0.5 leaves the
    // texel about as it was and larger values brighten it.
    Stage(0, D3DTSS_COLOROP,
          (m->flags & kMaterialConstantColor) ? D3DTOP_MODULATE2X : D3DTOP_SELECTARG1);
    Render(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    Render(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    Render(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    // Added light must not hide what is drawn behind it later, so depth is not written. The opaque
    // branch of SetMaterial sets depth writing again.
    Render(D3DRENDERSTATE_ZWRITEENABLE, 0);
    return;
  }
  if (m->flags & kMaterialTextureFactor) {
    if (m_Device) m_Device->SetTexture(0, texture);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    Stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Stage(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    DisableStages12();
    // The constant colour travels as device state here, so the batch's constant colour and flags
    // are not touched.
    Render(D3DRENDERSTATE_TEXTUREFACTOR, PackARGB(m->ConstantColor()));
    Render(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    // BOTHSRCALPHA implies the inverse source alpha for the destination too, the same factor the
    // next line sets.
    Render(D3DRENDERSTATE_SRCBLEND, D3DBLEND_BOTHSRCALPHA);
    Render(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    AlphaTest(*m);
    return;
  }
  // An alpha mask of 0xF000 takes this branch, while a one-bit mask of 0x8000 or no alpha at all
  // falls through to constant alpha.
  if (MaskWidth(TextureAlphaMask(m->texture)) > 1) {
    batch.m_UseConstantAlpha = false;
    batch.m_UseConstantColor = false;
    if (m_Device) m_Device->SetTexture(0, texture);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // At stage 0 there is no earlier stage, so CURRENT reads the diffuse colour.
    Stage(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    DisableStages12();
    Render(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    // Source factor ONE adds the texel colour in full, which suits colours already multiplied by
    // their alpha: a texel with alpha 0.25 is added to 75% of the frame.
    Render(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    Render(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    return;
  }
  batch.m_UseConstantAlpha = true;
  batch.m_UseConstantColor = false;
  batch.SetConstantColor(PackARGB(m->ConstantColor()));
  if (m_Device) m_Device->SetTexture(0, texture);
  Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  // Opacity comes from the vertex alpha, not from the texture, and scales the blend below.
  Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  Render(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  Render(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  Render(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  AlphaTest(*m);
}

int CD3DRenderStates::SetMaterial(CVertexBatch& batch, const CMaterial* m, uint32_t, uint32_t) {
  if (!m) {
    ApplyMaterial(batch, nullptr);  // the next debug colour
    return kDrawNow;
  }
  const bool defer = (m_Capabilities & kDeferTransparent) != 0;
  // Additive and darkening materials have their own branch below, so a constant colour on them
  // does not make them translucent here.
  const bool blended = (m->flags & (kMaterialAdditive | kMaterialDarkening)) != 0;
  if ((m->flags & kMaterialConstantColor) && !blended) {
    if (defer) return kDefer;
    ApplyMaterial(batch, m);
  }
  if (!m->texture) {
    batch.m_UseConstantColor = false;
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    Render(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    return kDrawNow;
  }
  // This test does not look at blended, so an additive material whose texture has several alpha
  // bits is deferred too.
  if (MaskWidth(TextureAlphaMask(m->texture)) > 1) {
    if (defer) return kDefer;
    ApplyMaterial(batch, m);
  }
  if (m_Device) m_Device->SetTexture(0, TextureHandle(m->texture));
  const DWORD depth = m_DepthTest ? m_DepthEnable : D3DZB_FALSE;
  if (blended) {
    if (m->flags & kMaterialConstantColor) {
      batch.SetConstantColor(PackARGB(m->ConstantColor()));
      batch.m_UseConstantColor = true;
      Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    } else {
      batch.m_UseConstantColor = false;
      Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    }
    const bool additive = (m->flags & kMaterialAdditive) != 0;
    Render(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    Render(D3DRENDERSTATE_SRCBLEND, additive ? D3DBLEND_ONE : D3DBLEND_ZERO);
    // Darkening scales the frame by one minus the source: a texel of 0.25 leaves 75% of it. A
    // black texel changes nothing in either mode. With both flags set, additive wins.
    Render(D3DRENDERSTATE_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCCOLOR);
    Render(D3DRENDERSTATE_ZWRITEENABLE, 0);
    Render(D3DRENDERSTATE_ZENABLE, depth);
    return kDrawNow;
  }
  Render(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
  // Blended groups leave depth writing off, so the opaque state has to set it explicitly.
  Render(D3DRENDERSTATE_ZWRITEENABLE, m_DepthTest ? 1 : 0);
  Render(D3DRENDERSTATE_ZENABLE, depth);
  batch.m_UseConstantColor = false;
  batch.m_UseConstantAlpha = false;
  Stage(0, D3DTSS_COLOROP, m_TextureModulate ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
  if (m->flags & kMaterialAlphaTest) {
    batch.m_UseConstantAlpha = true;  // every vertex opaque: the texel alpha decides
    batch.SetConstantColor(0xFFFFFFFF);
    Render(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    // Texel alpha times an opaque vertex alpha is the texel alpha itself, which the alpha test
    // then compares with 1.
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Render(D3DRENDERSTATE_ALPHATESTENABLE, 1);
    Render(D3DRENDERSTATE_ALPHAREF, 1);
    Render(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  } else {
    Render(D3DRENDERSTATE_ALPHATESTENABLE, 0);
  }
  return kDrawNow;
}

}  // namespace Vorngen
