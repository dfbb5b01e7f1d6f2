// Software render state per material: colour, texture and palette locks, key, shade colour and
// the span state requested of the rasteriser.
#include "meshdraw/SoftRenderStates.h"

#include "core/Texture.h"
#include "display/DirectDrawSurface.h"
#include "meshdraw/Material.h"
#include "raster/Rasterizer.h"

namespace Vorngen {

namespace {

bool IsPaletted(const CImage& image) { return (image.format.flags & kPixelPaletted) != 0; }

}  // namespace

CImage* SoftTextureImage(const CMaterial& material) {
  if (!material.texture) return nullptr;
  CTextureImage& image = material.texture->image;
  return image.SurfacePart() ? image.SurfacePart() : &image.MipImage();
}

CImage* SoftPaletteImage(CImage& texture) {
  if (!IsPaletted(texture)) return nullptr;
  if (auto* surface = dynamic_cast<CDirectDrawSurface*>(&texture)) return &surface->Palette();
  if (auto* mip = dynamic_cast<CMipImage*>(&texture)) return &mip->Palette();
  return nullptr;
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
  CImage* palette = SoftPaletteImage(*image);
  m_Locks.Release();  // a set left without its release
  try {
    m_Locks.Add(*image, CImage::kLockRead);
    if (palette) m_Locks.Add(*palette, CImage::kLockWrite);
  } catch (...) {
    m_Locks.Release();
    throw;
  }
  raster.SetTexture(image);
  // No row keys a blended texture: the blend drops the key.
  const bool keyed = (m->flags & kMaterialAlphaTest) && !blended;
  RasterStateMask mask = rsFastPerspective | rsTextured | rsInterpolateZ;
  if (IsPaletted(*image)) {
    raster.SetPalette(palette);
    mask |= rsTexture8;
    if (keyed) raster.SetColorKeyByte(0);
  } else {
    if (image->format.bitsPerPixel > 16) mask |= rsTexture32;
    if (keyed) raster.SetColorKey(CColor(0xFF000000));
  }
  if (keyed) mask |= rsOpacity;
  if (zBuffer) mask |= rsInterpolateZ | rsZBuffer;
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

void CSoftRenderStates::ReleaseMaterial(Rasterizer& raster, const CMaterial* m, uint32_t) {
  CImage* image = m ? SoftTextureImage(*m) : nullptr;
  if (!image) return;
  m_Locks.Release();
  raster.SetTexture(nullptr);
  if (IsPaletted(*image)) raster.SetPalette(nullptr);
}

}  // namespace Vorngen
