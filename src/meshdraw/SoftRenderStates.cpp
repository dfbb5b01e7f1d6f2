// Software render state per material: colour, texture and palette locks, key, shade colour and
// the span state requested of the rasteriser.
#include "meshdraw/SoftRenderStates.h"

#include "display/DirectDrawSurface.h"
#include "image/Texture.h"
#include "meshdraw/Material.h"
#include "raster/Rasterizer.h"

namespace Vorngen {

namespace {

// Prepares the software rasteriser for a material group and undoes it afterwards. SetMaterial sets
// colour and span state, and for a textured material has BindSoftTexture lock the image and
// palette into m_Locks before the rasteriser gets their pointers. The locks must last while the
// group is drawn, so each textured SetMaterial is to be followed by ReleaseMaterial with the same
// material.
bool IsPaletted(const CImage& image) { return (image.format.flags & kPixelPaletted) != 0; }

}  // namespace

CImage* SoftTextureImage(const CMaterial& material) {
  if (!material.texture) return nullptr;
  CTextureImage& image = material.texture->image;
  return image.SurfacePart() ? image.SurfacePart() : &image.MipImage();
}

// The palette belongs to the concrete image class, so both known classes are tried in turn.
CImage* SoftPaletteImage(CImage& texture) {
  if (!IsPaletted(texture)) return nullptr;
  if (auto* surface = dynamic_cast<CDirectDrawSurface*>(&texture)) return &surface->Palette();
  if (auto* mip = dynamic_cast<CMipImage*>(&texture)) return &mip->Palette();
  return nullptr;
}

RasterStateMask BindSoftTexture(Rasterizer& raster, CImageLockScope& locks, CImage& image,
                                bool keyed, int level) {
  CImage* palette = SoftPaletteImage(image);
  // A mip count of 0 or 1 gives level 0; with four levels, a request for level 6 locks level 3.
  const int last = image.mipCount > 1 ? int(image.mipCount) - 1 : 0;
  try {
    locks.Add(image, CImage::kLockRead, level < last ? level : last);
    if (palette) locks.Add(*palette, CImage::kLockWrite);
  } catch (...) {
    // If the palette lock fails, the texture lock already taken must go too. Nothing is bound to
    // the rasteriser yet.
    locks.Release();
    throw;
  }
  raster.SetTexture(&image);
  RasterStateMask mask = rsFastPerspective | rsTextured | rsInterpolateZ;
  if (IsPaletted(image)) {
    raster.SetPalette(palette);
    mask |= rsTexture8;
    // The key is palette index 0 for paletted texels and opaque black for direct colour.
    if (keyed) raster.SetColorKeyByte(0);
  } else {
    if (image.format.bitsPerPixel > 16) mask |= rsTexture32;
    if (keyed) raster.SetColorKey(CColor(0xFF000000));
  }
  return keyed ? mask | rsOpacity : mask;
}

int CSoftRenderStates::SetMaterial(Rasterizer& raster, const CMaterial* m, uint32_t, uint32_t) {
  if (!m) {
    raster.SetColor(CColor(0xFFFFFFFF));
    raster.SetState(rsFlat);
    return kDrawNow;
  }
  const bool blended = (m->flags & (kMaterialAdditive | kMaterialDarkening)) != 0;
  if ((m->flags & kMaterialConstantColor) && !blended) return kDefer;
  raster.SetColor(CColor(PackARGB(m->m_DiffuseColor)));
  CImage* image = SoftTextureImage(*m);
  if (!image) {
    // No row shades an untextured face: mono shading draws it flat, depth-tested with a depth
    // buffer.
    raster.SetState(gouraudMono && zBuffer ? rsFlat | rsInterpolateZ | rsZBuffer : rsFlat);
    return kDrawNow;
  }
  m_Locks.Release();  // a set left without its release
  // No row keys a blended texture: the blend drops the key.
  RasterStateMask mask = BindSoftTexture(raster, m_Locks, *image,
                                         (m->flags & kMaterialAlphaTest) && !blended, textureLevel);
  if (zBuffer) mask |= rsInterpolateZ | rsZBuffer;
  // Only blended materials get here with a constant colour, because the others were deferred
  // above.
  if (m->flags & kMaterialConstantColor) {
    raster.SetShadeColor(m->ConstantColor());
    mask |= rsVarTransparency;
  }
  if (m->flags & kMaterialAdditive)
    mask |= rsAddTransparency;
  else if (m->flags & kMaterialDarkening)
    mask |= rsDestSubSrcTransparency;
  else if (gouraudMono)
    mask |= rsGouraudmono;
  raster.SetState(mask);
  return kDrawNow;
}

void UnbindSoftTexture(Rasterizer& raster, CImageLockScope& locks, const CMaterial* m) {
  // The image is looked up again from the material, so its texture must not change between binding
  // and unbinding. Without an image nothing is released.
  CImage* image = m ? SoftTextureImage(*m) : nullptr;
  if (!image) return;
  locks.Release();
  raster.SetTexture(nullptr);
  if (IsPaletted(*image)) raster.SetPalette(nullptr);
}

void CSoftRenderStates::ReleaseMaterial(Rasterizer& raster, const CMaterial* m, uint32_t) {
  UnbindSoftTexture(raster, m_Locks, m);
}

}  // namespace Vorngen
