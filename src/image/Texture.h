// Named texture record: the core's work textures and the 3D world's texture registry.
#pragma once

#include <cstdint>
#include <string>

#include "image/TextureImage.h"

namespace Vorngen {

struct CTexture {
  std::string name;
  CTextureImage image;
  uint32_t made = 0;
};

}  // namespace Vorngen
