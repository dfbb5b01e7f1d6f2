// Keyframe tracks that animate one frame from the keys of a ".db" animation.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render3d/Frame.h"

namespace Vorngen {

struct DbAnimation;

// Flags of the sampling operations; a value without any of them means all three.
enum KeyTrackFlags {
  kTrackRotation = 1,
  kTrackPosition = 2,
  kTrackScale = 4,
};

// A (time, value) key of a linear track.
template <class Value>
struct LinearKey {
  float time = 0.0f;
  Value value;
};
using PositionKey = LinearKey<C3DVector>;
using RotationKey = LinearKey<CQuaternion>;
struct ScaleKey {
  float time = 0.0f;
  float value = 1.0f;
};

// A key of a spline track: its value, its tangents and the ease of its two sides.
template <class Value>
struct SplineKey {
  float time = 0.0f;
  Value value;
  Value tangentIn;
  Value tangentOut;
  float ease1 = 0.0f;
  float ease2 = 0.0f;
};
using SplinePositionKey = SplineKey<C3DVector>;
using SplineRotationKey = SplineKey<CQuaternion>;
using SplineScaleKey = ScaleKey;

// Eased interpolation parameter: constant acceleration over the first easeOut of the interval,
// constant speed, constant deceleration over the last easeIn.
float EaseParameter(float u, float easeIn, float easeOut);

// Keys are kept sorted by time (stable, so equal times keep their file order).
class KeyTrack {
 public:
  std::string name;
  uint32_t frameCount = 0;
  std::vector<PositionKey> positionKeys;
  std::vector<RotationKey> rotationKeys;
  std::vector<ScaleKey> scaleKeys;
  std::map<float, std::string> textKeys;

  static void BuildFromDb(const DbAnimation& d, KeyTrack& k);
  static void ApplyToFrame(const KeyTrack& k, float time, CFrame& f, int flags);
  static void BlendToFrame(const KeyTrack& k, float time, float weight, CFrame& f, int flags);
  static const std::string& GetTextAt(const KeyTrack& k, float time);
};

class SplineKeyTrack {
 public:
  std::string name;
  uint32_t frameCount = 0;
  std::vector<SplinePositionKey> positionKeys;
  std::vector<SplineRotationKey> rotationKeys;
  std::vector<SplineScaleKey> scaleKeys;
  std::map<float, std::string> textKeys;

  static void BuildFromDb(const DbAnimation& d, SplineKeyTrack& k);
  // Linear and spherical-linear interpolation of the key values.
  static void ApplyToFrameLinear(const SplineKeyTrack& k, float time, CFrame& f, int flags);
  static void BlendToFrameLinear(const SplineKeyTrack& k, float time, float weight, CFrame& f,
                                 int flags);
  // Hermite positions and spherical-quadrangle rotations, both eased.
  static void ApplyToFrame(const SplineKeyTrack& k, float time, CFrame& f, int flags);
  static void BlendToFrame(const SplineKeyTrack& k, float time, float weight, CFrame& f, int flags);
  static const std::string& GetTextAt(const SplineKeyTrack& k, float time);
};

}  // namespace Vorngen
