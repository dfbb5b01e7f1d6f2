// Render material of meshes and sprite quads, and the two colour packings of the renderers.
#pragma once

#include <cstdint>
#include <string>

#include "render3d/3DColor.h"

namespace Vorngen {

struct CTexture;

enum MaterialFlags : uint32_t {
  kMaterialAlphaTest = 0x1,
  kMaterialAdditive = 0x2,
  kMaterialDarkening = 0x4,
  kMaterialTextureFactor = 0x8000,
  kMaterialSnapshot = 0x1000000,
  kMaterialConstantColor = 0x2000000,
  kMaterialDbFlagsMask = 0x8FFFFFFF,  // the ".db" flags lose bits 28 to 30
};

// The four colours of a ".db" material take one role each: the first field (colour A, the
// file's second colour) is the diffuse colour, whose alpha is the opacity; colour B (the
// fourth) the emissive colour, which the transparent states also use as the constant colour
// and texture factor; colour C (the first) the ambient colour; colour D (the third) the
// specular colour. The material value is the specular power.
class CMaterial {
 public:
  std::string name;
  C3DColor m_DiffuseColor;   // colour A
  C3DColor m_EmissiveColor;  // colour B
  C3DColor m_AmbientColor;   // colour C
  C3DColor m_SpecularColor;  // colour D
  uint32_t word = 0;
  float m_Power = 0.0f;
  uint32_t flags = 0;
  int32_t opacityLevel = 127;
  uint32_t reserved = 0;
  CTexture* texture = nullptr;  // owned by the texture registry

  // The constant colour and texture factor of the transparent states.
  const C3DColor& ConstantColor() const { return m_EmissiveColor; }
};

// A 0..1 colour as 0xAARRGGBB: each component times 255, truncated; above 255 gives 255,
// negative or not a number 0.
uint32_t PackARGB(const C3DColor& c);

// A 0..255 colour as 0xAARRGGBB: each component truncated and held to 0..255 (not a number
// gives 0).
uint32_t PackColor255(const C3DColor& c);
// 0xAARRGGBB as a 0..255 colour.
C3DColor UnpackColor255(uint32_t argb);

}  // namespace Vorngen
