// Texture image: construction and destruction order of its two parts.
#include "image/TextureImage.h"

namespace Vorngen {

CTextureImage::CTextureImage() = default;
CTextureImage::~CTextureImage() = default;

}  // namespace Vorngen
