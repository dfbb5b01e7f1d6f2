// Runtime light of a 3D scene and its filling from a ".db" light.
#pragma once

#include <cstdint>
#include <string>

#include "render3d/3DColor.h"
#include "render3d/Frame.h"

namespace Vorngen {

struct DbLight;

class C3DLight {
 public:
  uint32_t kind = 1;
  CFrame placement;
  C3DColor ambient;
  C3DColor diffuse;
  C3DColor specular;
  float range = 1.0f;
  float paramA = 0.0f;
  float paramB = 0.0f;
  float coneAngle = 0.0f;
  float coneCos = 1.0f;
  float paramC = 1.0f;
  std::string name;
};

// 0xAARRGGBB to (r, g, b, a) in 0..1.
C3DColor UnpackARGB(uint32_t argb);

// Fills the runtime light from the record; values the record leaves out stay as they were.
void ConvertDbLight(const DbLight& light, C3DLight& out);

}  // namespace Vorngen
