// A textured screen quad through the render device, as the sprites put their work-texture tiles
// on screen: nearest texels, blended by the texture's alpha times the vertex alpha, no depth.
#pragma once

#include <cstdint>

#include "display/D3D.h"
#include "meshdraw/VertexBatch.h"
#include "render3d/Camera.h"

namespace Vorngen {

struct CTextureQuad {
  CScreenVertex corners[4];  // clockwise from the top left
  float uv[4][2] = {};
  uint32_t diffuse = 0xFF000000u;
  // Texture colour times the vertex colour; otherwise the texture colour alone.
  bool modulate = false;
  // Texture colour times twice the vertex colour, added to the target (the blending of an
  // additive constant-colour material); overrides modulate.
  bool tint = false;
  uint32_t clipCode = 0;  // the corners' clip codes together, for the batch
};

// Draws the quad in one DrawPrimitive inside its own scene, the batch emptied first. The render
// and stage states it needs are set before and put back to the engine's defaults afterwards
// (stage 0 selecting the diffuse colour, linear filters, blending off, depth test and writes
// on); the batch's constant-colour switches are kept.
void DrawTextureQuad(IDirect3DDevice3& device, CVertexBatch& batch, IDirect3DTexture2* texture,
                     const CTextureQuad& quad);

}  // namespace Vorngen
