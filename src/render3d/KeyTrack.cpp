// Building key tracks from ".db" animations and sampling them onto frames.
#include "render3d/KeyTrack.h"

#include <algorithm>
#include <optional>

#include "render3d/DbScene.h"

namespace Vorngen {

namespace {

// Builds key lists from animations and samples them onto frames. Building fills the lists and then
// sorts them by time, because the binary search in Locate depends on ascending order. Sampling
// asks Locate for a single key or an interval, gathers the channels in a Sample, and lets Apply or
// Blend write the requested ones relative to the frame's parent. Spline tracks can be sampled
// along their tangents or as plain linear keys. Flags with none of the low three bits set are
// replaced by 7.
int Requested(int flags) { return (flags & 7) == 0 ? 7 : flags; }

template <class Key>
void SortByTime(std::vector<Key>& keys) {
  // The stable sort keeps keys with equal times in source order, so a lookup at that time finds
  // the first of them.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Key& a, const Key& b) { return a.time < b.time; });
}

// The name and frame count; the key lists are emptied for the caller to fill.
template <class Track>
void StartTrack(const DbAnimation& d, Track& k) {
  k.name = d.name;
  k.frameCount = d.frameCount;
  k.rotationKeys.clear();
  k.positionKeys.clear();
  k.scaleKeys.clear();
}

// Sorts the filled key lists and takes the text keys.
template <class Track>
void FinishTrack(const DbAnimation& d, Track& k) {
  SortByTime(k.rotationKeys);
  SortByTime(k.positionKeys);
  SortByTime(k.scaleKeys);
  k.textKeys.clear();
  // The map orders the texts itself, and emplace keeps the first text when two share a frame.
  for (const DbTextKey& t : d.textKeys) k.textKeys.emplace(float(t.frame), t.value);
}

// Plain (time, value) keys from either the spline or the linear lists of a .db animation.
template <class Rotation, class Position, class Scale>
void AddLinearKeys(KeyTrack& k, const std::vector<Rotation>& rotations,
                   const std::vector<Position>& positions, const std::vector<Scale>& scales) {
  for (const Rotation& s : rotations) k.rotationKeys.push_back({float(s.frame), s.value});
  for (const Position& s : positions) k.positionKeys.push_back({float(s.frame), s.value});
  // Only the x component is taken, so the track holds one uniform scale per key.
  for (const Scale& s : scales) k.scaleKeys.push_back({float(s.frame), NonZeroScale(s.value.x)});
}

// A spline key from a .db rotation or position key.
template <class DbKey>
auto SplineKeyFrom(const DbKey& s) {
  const DbTcbParams& p = s.params;
  using Key = SplineKey<decltype(s.value)>;
  // The samplers use ease1 on the way into this key and ease2 on the way out of it.
  return Key{float(s.frame), s.value, s.tangentIn, s.tangentOut, p.ease1, p.ease2};
}

// Where a sample time falls among sorted keys: one key, or an interval and its parameter.
struct KeySpot {
  size_t index = 0;      // the key, or the end of the interval
  bool between = false;  // interpolate from index - 1 to index with u
  float u = 0.0f;
};

// The list must be sorted and not empty. With keys at 0, 10 and 20, time 15 gives index 2 and u =
// 0.5, between the second and third keys. Times outside the range hold the first or last key.
template <class Key>
KeySpot Locate(const std::vector<Key>& keys, float time) {
  KeySpot spot;
  const auto it = std::lower_bound(keys.begin(), keys.end(), time,
                                   [](const Key& k, float t) { return k.time < t; });
  if (it == keys.end()) {
    // An empty list would wrap this index around, which is why the samplers test for emptiness
    // first.
    spot.index = keys.size() - 1;
    return spot;
  }
  spot.index = size_t(it - keys.begin());
  // An exact match uses the key itself, and a time before the first key has no earlier key to
  // start from.
  if (it->time != time && spot.index > 0) {
    const float t0 = keys[spot.index - 1].time;
    spot.between = true;
    // The search guarantees t0 < time < it->time here, so the divisor is positive even with
    // duplicate keys.
    spot.u = (time - t0) / (it->time - t0);
  }
  return spot;
}

// Interpolating between scales of opposite sign can reach zero, as 1 and -1 do at u = 0.5, so the
// result goes through NonZeroScale.
float LinearScale(float s0, float s1, float u) { return NonZeroScale(s0 + (s1 - s0) * u); }

// Reads only time and value, so it serves plain and spline keys alike.
template <class Key>
std::optional<CQuaternion> SampleRotationLinear(const std::vector<Key>& keys, float time) {
  if (keys.empty()) return std::nullopt;
  const KeySpot s = Locate(keys, time);
  if (!s.between) return keys[s.index].value;
  return CQuaternion::Slerp(keys[s.index - 1].value, keys[s.index].value, s.u);
}

template <class Key>
std::optional<C3DVector> SamplePositionLinear(const std::vector<Key>& keys, float time) {
  if (keys.empty()) return std::nullopt;
  const KeySpot s = Locate(keys, time);
  if (!s.between) return keys[s.index].value;
  const C3DVector& v0 = keys[s.index - 1].value;
  return v0 + (keys[s.index].value - v0) * s.u;
}

template <class Key>
std::optional<float> SampleScale(const std::vector<Key>& keys, float time) {
  if (keys.empty()) return std::nullopt;
  const KeySpot s = Locate(keys, time);
  if (!s.between) return keys[s.index].value;
  return LinearScale(keys[s.index - 1].value, keys[s.index].value, s.u);
}

std::optional<CQuaternion> SampleRotationSpline(const std::vector<SplineRotationKey>& keys,
                                                float time) {
  if (keys.empty()) return std::nullopt;
  const KeySpot s = Locate(keys, time);
  if (!s.between) return keys[s.index].value;
  const SplineRotationKey& a = keys[s.index - 1];
  const SplineRotationKey& b = keys[s.index];
  // Easing combines the arrival at the later key with the departure from the earlier one.
  const float u = EaseParameter(s.u, b.ease1, a.ease2);
  // Blends the slerp of the keys with the slerp of the tangents. The outer weight 2u(1 - u) is 0
  // at both ends, so the curve passes through the keys, and 0.5 in the middle.
  return CQuaternion::Slerp(CQuaternion::Slerp(a.value, b.value, u),
                            CQuaternion::Slerp(a.tangentOut, b.tangentIn, u),
                            2.0f * u * (1.0f - u));
}

std::optional<C3DVector> SamplePositionSpline(const std::vector<SplinePositionKey>& keys,
                                              float time) {
  if (keys.empty()) return std::nullopt;
  const KeySpot s = Locate(keys, time);
  if (!s.between) return keys[s.index].value;
  const SplinePositionKey& a = keys[s.index - 1];
  const SplinePositionKey& b = keys[s.index];
  const float u = EaseParameter(s.u, b.ease1, a.ease2);
  const float u2 = u * u, u3 = u2 * u;
  // Cubic Hermite weights: u = 0 gives a.value and u = 1 gives b.value. At u = 0.5 the values
  // weigh 0.5 each and the tangents 0.125 and -0.125.
  return a.value * (2 * u3 - 3 * u2 + 1) + b.value * (-2 * u3 + 3 * u2) +
         a.tangentOut * (u3 - 2 * u2 + u) + b.tangentIn * (u3 - u2);
}

// An empty member means the track has no keys for that channel, and the frame then keeps its own
// value.
struct Sample {
  std::optional<CQuaternion> rotation;
  std::optional<C3DVector> position;
  std::optional<float> scale;
};

void Apply(const Sample& s, CFrame& f, int flags) {
  CFrame* r = f.Parent();
  // Keys are relative to the parent, so a frame without one is left unchanged.
  if (!r) return;
  flags = Requested(flags);
  if ((flags & kTrackRotation) && s.rotation) f.SetOrientation(r, *s.rotation);
  if ((flags & kTrackPosition) && s.position) f.SetPosition(r, *s.position);
  if ((flags & kTrackScale) && s.scale) f.SetScale(r, *s.scale);
}

// Weight 0 keeps the frame's present pose and 1 takes the sample. Each call starts from the pose
// it finds, so blending a position twice with 0.5 covers 0.75 of the way.
void Blend(const Sample& s, float w, CFrame& f, int flags) {
  CFrame* r = f.Parent();
  if (!r) return;
  flags = Requested(flags);
  if ((flags & kTrackRotation) && s.rotation)
    f.SetOrientation(r, CQuaternion::Slerp(f.GetOrientation(r), *s.rotation, w));
  if ((flags & kTrackPosition) && s.position) {
    const C3DVector c = f.GetPosition(r);
    f.SetPosition(r, c + (*s.position - c) * w);
  }
  if ((flags & kTrackScale) && s.scale) {
    const float c = f.GetScale(r);
    f.SetScale(r, NonZeroScale(c + (*s.scale - c) * w));
  }
}

// Gives the latest text at or before the time. With keys at 5 and 10, time 7 gives the text of 5,
// and time 3 gives empty. The result is a reference, so empty must outlive the call.
const std::string& TextAt(const std::map<float, std::string>& keys, float time,
                          const std::string& empty) {
  if (keys.empty()) return empty;
  auto it = keys.lower_bound(time);
  if (it != keys.end() && it->first == time) return it->second;
  if (it == keys.begin()) return empty;
  return std::prev(it)->second;
}

Sample LinearSample(const KeyTrack& k, float time) {
  return {SampleRotationLinear(k.rotationKeys, time), SamplePositionLinear(k.positionKeys, time),
          SampleScale(k.scaleKeys, time)};
}

Sample LinearSample(const SplineKeyTrack& k, float time) {
  return {SampleRotationLinear(k.rotationKeys, time), SamplePositionLinear(k.positionKeys, time),
          SampleScale(k.scaleKeys, time)};
}

Sample SplineSample(const SplineKeyTrack& k, float time) {
  return {SampleRotationSpline(k.rotationKeys, time), SamplePositionSpline(k.positionKeys, time),
          SampleScale(k.scaleKeys, time)};
}

}  // namespace

// Maps u so that speed rises over the first easeOut of the interval, stays constant, and falls
// over the last easeIn. With both at 0.5, k is 1, u = 0.25 gives 0.125 and u = 0.5 gives 0.5.
float EaseParameter(float u, float easeIn, float easeOut) {
  const float s = easeIn + easeOut;
  if (s == 0.0f) return u;
  // Ramps longer than the interval together are shrunk in proportion, so 1 and 1 become 0.5 and
  // 0.5 and no longer overlap.
  if (s > 1.0f) {
    easeIn /= s;
    easeOut /= s;
  }
  // This factor makes the three pieces meet and end at 1.
  const float k = 1.0f / (2.0f - easeOut - easeIn);
  // A zero-length ramp continues the constant-speed part instead of dividing by zero.
  if (u < easeOut) return k * u * u / easeOut;
  if (u < 1.0f - easeIn || easeIn == 0.0f) return k * (2.0f * u - easeOut);
  return 1.0f - k * (1.0f - u) * (1.0f - u) / easeIn;
}

// --- KeyTrack ---

void KeyTrack::BuildFromDb(const DbAnimation& d, KeyTrack& k) {
  StartTrack(d, k);
  // Plain tracks keep only time and value, so tangents and easing of spline keys are dropped here.
  if (d.UsesSplineKeys())
    AddLinearKeys(k, d.rotationKeys, d.positionKeys, d.scaleKeys);
  else
    AddLinearKeys(k, d.linearRotationKeys, d.linearPositionKeys, d.linearScaleKeys);
  FinishTrack(d, k);
}

void KeyTrack::ApplyToFrame(const KeyTrack& k, float time, CFrame& f, int flags) {
  Apply(LinearSample(k, time), f, flags);
}

void KeyTrack::BlendToFrame(const KeyTrack& k, float time, float weight, CFrame& f, int flags) {
  Blend(LinearSample(k, time), weight, f, flags);
}

const std::string& KeyTrack::GetTextAt(const KeyTrack& k, float time) {
  // Static, because the caller receives a reference that has to stay valid after the return.
  static const std::string empty;
  return TextAt(k.textKeys, time, empty);
}

// --- SplineKeyTrack ---

void SplineKeyTrack::BuildFromDb(const DbAnimation& d, SplineKeyTrack& k) {
  StartTrack(d, k);
  if (d.UsesSplineKeys()) {
    for (const DbRotationKey& s : d.rotationKeys) k.rotationKeys.push_back(SplineKeyFrom(s));
    for (const DbPositionKey& s : d.positionKeys) k.positionKeys.push_back(SplineKeyFrom(s));
  }
  FinishTrack(d, k);
}

void SplineKeyTrack::ApplyToFrameLinear(const SplineKeyTrack& k, float time, CFrame& f, int flags) {
  // Uses the key values alone; tangents and easing have no effect on this path.
  Apply(LinearSample(k, time), f, flags);
}

void SplineKeyTrack::BlendToFrameLinear(const SplineKeyTrack& k, float time, float weight,
                                        CFrame& f, int flags) {
  Blend(LinearSample(k, time), weight, f, flags);
}

// Follows tangents and easing between keys; exactly on a key it gives the same pose as
// ApplyToFrameLinear.
void SplineKeyTrack::ApplyToFrame(const SplineKeyTrack& k, float time, CFrame& f, int flags) {
  Apply(SplineSample(k, time), f, flags);
}

void SplineKeyTrack::BlendToFrame(const SplineKeyTrack& k, float time, float weight, CFrame& f,
                                  int flags) {
  Blend(SplineSample(k, time), weight, f, flags);
}

const std::string& SplineKeyTrack::GetTextAt(const SplineKeyTrack& k, float time) {
  static const std::string empty;
  return TextAt(k.textKeys, time, empty);
}

}  // namespace Vorngen
