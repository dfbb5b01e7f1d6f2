// Direct3D render and texture-stage states: the defaults and the state set of each material.
#pragma once

#include <cstdint>

#include "display/D3D.h"
#include "meshdraw/Material.h"
#include "meshdraw/VertexBatch.h"

namespace Vorngen {

class CTextureImage;

class CD3DRenderStates {
 public:
  static constexpr uint32_t kDebugColorStep = 0x102030;
  // Capability bits.
  static constexpr uint32_t kAlphaTestReady = 0x1;
  static constexpr uint32_t kDeferTransparent = 0x2;
  // Answers of SetMaterial.
  static constexpr int kDrawNow = 1;
  static constexpr int kDefer = 2;

  // Stage-0 addressing, filters and colour/alpha selection; blending off; debug colour 0.
  void SetDefaults();
  // The texture and states of a material (null: the next debug colour as constant colour). The
  // texture key and the tag are not read.
  void ApplyMaterial(CVertexBatch& batch, const CMaterial* material, uint32_t textureKey = 0,
                     uint32_t drawTag = 0);
  // The state of a group drawn now (kDrawNow), or kDefer, setting nothing, for a translucent
  // material (blend colour without additive or subtractive blending, or a texture with more
  // than one bit of alpha) while transparent faces are deferred. The key and tag are not read.
  int SetMaterial(CVertexBatch& batch, const CMaterial* material, uint32_t textureKey = 0,
                  uint32_t drawTag = 0);

  IDirect3DDevice3* m_Device = nullptr;  // not owned; no device, no state calls
  uint32_t m_DebugColor = 0;
  uint32_t m_Capabilities = 0;
  bool m_TextureModulate = false;  // textured opaque faces: texture times vertex colour
  bool m_DepthTest = false;
  uint32_t m_DepthEnable = D3DZB_TRUE;  // ZENABLE while depth testing
  bool m_VendorFlag = false;

 private:
  void Render(D3DRENDERSTATETYPE state, DWORD value);
  void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value);
  void AlphaTest(const CMaterial& m);
  void DisableStages12();
};

// What the render states read of a material's texture: the Direct3D texture view of its
// surface (null without one; of a texture image's surface part too) and the alpha mask of the
// surface's pixel format.
IDirect3DTexture2* TextureHandle(const CTexture* texture);
IDirect3DTexture2* TextureHandle(const CTextureImage& image);
uint32_t TextureAlphaMask(const CTexture* texture);

}  // namespace Vorngen
