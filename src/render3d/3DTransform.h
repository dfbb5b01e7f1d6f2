// Placement of one frame in another: p' = rotation * p + translation, with the scale repeated.
#pragma once

#include "render3d/3DMatrix.h"
#include "render3d/3DVector.h"

namespace Vorngen {

class CFrame;

class C3DTransform {
 public:
  C3DVector translation;
  C3DMatrix rotation;  // already carries the scale
  float scale = 1.0f;

  // Kinds of FromFrames.
  static constexpr int kRotationOnly = 2;
  static constexpr int kFull = 7;

  // The placement of b in a's coordinates; kinds other than 2 and 7 give the identity.
  static C3DTransform FromFrames(CFrame& a, CFrame& b, int kind);

  C3DVector Apply(const C3DVector& p) const { return rotation.Transform(p) + translation; }
};

}  // namespace Vorngen
