// Software render state per material: the rasteriser's colour, texture, palette, key, shade
// colour and span state for a material group, or the answer to defer it.
#pragma once

#include <cstdint>

#include "image/Image.h"
#include "raster/RasterState.h"

namespace Vorngen {

class CMaterial;
class Rasterizer;

class CSoftRenderStates {
 public:
  static constexpr int kDrawNow = 1;
  static constexpr int kDefer = 2;

  // kDrawNow with the state set, or kDefer, touching nothing, for a blend-colour material
  // without additive or subtractive blending. A textured material's texture (and palette)
  // stay locked and bound until ReleaseMaterial. The key and tag are not read.
  int SetMaterial(Rasterizer& raster, const CMaterial* material, uint32_t textureKey = 0,
                  uint32_t drawTag = 0);
  // Unlocks and unbinds what SetMaterial bound for the material.
  void ReleaseMaterial(Rasterizer& raster, const CMaterial* material, uint32_t textureKey = 0);

  bool gouraudMono = false;  // shade by the vertex intensity (the world's texture modulation)
  bool zBuffer = true;       // depth interpolation and test
  uint8_t textureLevel = 0;  // mip level textures are drawn from, lowered to an image's last

 private:
  CImageLockScope m_Locks;  // the bound texture and palette
};

// Locks the texture at the level (lowered to its last) and its palette into the scope and binds
// them: the textured state bits (paletted or 32-bit texels; the colour key and opacity when
// keyed). A failed lock releases the scope and rethrows.
RasterStateMask BindSoftTexture(Rasterizer& raster, CImageLockScope& locks, CImage& image,
                                bool keyed, int level);

// Unlocks and unbinds what BindSoftTexture bound for the material's texture.
void UnbindSoftTexture(Rasterizer& raster, CImageLockScope& locks, const CMaterial* material);

// The image the software path draws a texture from: its surface part, else its memory image.
CImage* SoftTextureImage(const CMaterial& material);
// The palette image of a paletted texture image; null for any other.
CImage* SoftPaletteImage(CImage& texture);

}  // namespace Vorngen
