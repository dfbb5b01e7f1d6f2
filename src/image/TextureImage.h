// Texture image: a display surface part and a memory image part, of which the user sets up one.
#pragma once

#include <memory>

#include "image/MipImage.h"

namespace Vorngen {

// The display surface wrapper, an image kind of the platform layer.
class CDirectDrawSurface;

class CTextureImage {
 public:
  CTextureImage();
  // Destroys the memory image part, then the surface part.
  ~CTextureImage();
  CTextureImage(const CTextureImage&) = delete;
  CTextureImage& operator=(const CTextureImage&) = delete;

  // The surface part, made on first use. Defined with the surface wrapper, which installs it
  // through SetSurfacePart.
  CDirectDrawSurface& Surface();
  CImage* SurfacePart() const { return m_surface.get(); }
  void SetSurfacePart(std::unique_ptr<CImage> surface) { m_surface = std::move(surface); }

  CMipImage& MipImage() { return m_mipImage; }
  const CMipImage& MipImage() const { return m_mipImage; }

 private:
  std::unique_ptr<CImage> m_surface;  // declared first: destroyed after the memory image
  CMipImage m_mipImage;
};

}  // namespace Vorngen
