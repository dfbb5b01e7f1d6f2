// Key tracks: building from ".db" animations, sampling, blending, easing and texts.
#include <gtest/gtest.h>

#include "Near3D.h"
#include "render3d/DbScene.h"
#include "render3d/KeyTrack.h"

using namespace Vorngen;
using testsupport::QuatNear;
using testsupport::VectorNear;

namespace {

// Turns animation records into key tracks and samples those at given times into a CFrame, whose
// local values are then checked. The data goes one way: a DbAnimation is filled, BuildFromDb
// converts it, and ApplyToFrame or BlendToFrame writes the result for a time. KeyTrack takes the
// spline lists or else the linear ones, whereas SplineKeyTrack reads spline lists only. The linear
// animation built here is shared by many tests and is deliberately awkward, with unsorted keys, a
// zero scale and a repeated text time.
DbAnimation LinearAnimation() {
  DbAnimation a;
  a.name = "door";
  a.frameCount = 40;
  // Out of order in the file: the track sorts them.
  a.linearPositionKeys = {
      {20, C3DVector(2, 0, 0)}, {0, C3DVector(0, 0, 0)}, {40, C3DVector(2, 4, 0)}};
  a.linearRotationKeys = {{0, CQuaternion()}, {40, CQuaternion(C3DVector(0, 0, 1), 2.0f)}};
  a.linearScaleKeys = {{10, C3DVector(0, 5, 5)}, {30, C3DVector(3, 0, 0)}};
  a.textKeys = {{10, "open"}, {30, "shut"}, {10, "ignored"}};
  return a;
}

}  // namespace

TEST(KeyTrackTest, BuildsFromLinearListsSorted) {
  KeyTrack k;
  KeyTrack::BuildFromDb(LinearAnimation(), k);
  EXPECT_EQ(k.name, "door");
  EXPECT_EQ(k.frameCount, 40u);
  ASSERT_EQ(k.positionKeys.size(), 3u);
  EXPECT_EQ(k.positionKeys[0].time, 0.0f);
  EXPECT_EQ(k.positionKeys[1].time, 20.0f);
  // Only the x of a stored scale is used; the 5s in y and z have no effect.
  EXPECT_EQ(k.scaleKeys[0].value, 1.0f);  // a stored 0 becomes 1
  EXPECT_EQ(k.scaleKeys[1].value, 3.0f);
  EXPECT_EQ(k.textKeys.at(10.0f), "open");  // the first text at a time stays
}

// One spline list of any kind is enough to discard all linear lists, even for kinds that have no
// spline keys. Here the scale spline leaves position and rotation empty, so the two sorts are
// never mixed in one track.
TEST(KeyTrackTest, SplineListsWinAndDropLinearOnes) {
  DbAnimation a = LinearAnimation();
  a.scaleKeys = {{5, C3DVector(2, 2, 2), {}}};
  KeyTrack k;
  KeyTrack::BuildFromDb(a, k);
  EXPECT_TRUE(k.positionKeys.empty());
  EXPECT_TRUE(k.rotationKeys.empty());
  ASSERT_EQ(k.scaleKeys.size(), 1u);
  EXPECT_EQ(k.scaleKeys[0].time, 5.0f);
  SplineKeyTrack s;
  SplineKeyTrack::BuildFromDb(LinearAnimation(), s);  // no fallback to the linear lists
  EXPECT_TRUE(s.positionKeys.empty() && s.rotationKeys.empty() && s.scaleKeys.empty());
  // Texts do not depend on the kind of key. Three were given, two of them at time 10, so two
  // remain.
  EXPECT_EQ(s.textKeys.size(), 2u);
}

// Values between keys are interpolated linearly, and outside the keys the nearest one is held. At
// time 30 the position is halfway from (2, 0, 0) to (2, 4, 0). The scale keys only start at 10, so
// the scale stays 1 until then and passes 2 at time 20.
TEST(KeyTrackTest, SamplingAtBeforeBetweenAndAfterKeys) {
  KeyTrack k;
  KeyTrack::BuildFromDb(LinearAnimation(), k);
  struct Case {
    float time;
    C3DVector position;
    float scale;
  } cases[] = {
      {-5, {0, 0, 0}, 1}, {0, {0, 0, 0}, 1},  {10, {1, 0, 0}, 1}, {20, {2, 0, 0}, 2},
      {30, {2, 2, 0}, 3}, {40, {2, 4, 0}, 3}, {99, {2, 4, 0}, 3},
  };
  for (const Case& c : cases) {
    CFrame f;
    KeyTrack::ApplyToFrame(k, c.time, f, 31);
    EXPECT_TRUE(VectorNear(f.LocalPosition(), c.position)) << c.time;
    EXPECT_FLOAT_EQ(f.LocalScale(), c.scale) << c.time;
  }
  CFrame f;
  KeyTrack::ApplyToFrame(k, 20, f, 0);
  // Time 20 is halfway through the turn of 2 radians, hence 1 radian.
  EXPECT_TRUE(QuatNear(f.LocalRotation(), CQuaternion(C3DVector(0, 0, 1), 1.0f)));
}

// Keys that share a time keep their file order: the first is the value at that time, the last
// starts the next interval.
TEST(KeyTrackTest, EqualTimesKeepFileOrder) {
  DbAnimation a;
  // The times run 0, 20, 40, 10, 30 and repeat, which puts eight keys on each of five times. The x
  // value records the place in the file.
  for (uint32_t i = 0; i < 40; ++i)
    a.linearPositionKeys.push_back({(i * 7) % 5 * 10, C3DVector(float(i), 0, 0)});
  KeyTrack k;
  KeyTrack::BuildFromDb(a, k);
  ASSERT_EQ(k.positionKeys.size(), 40u);
  for (size_t i = 1; i < k.positionKeys.size(); ++i) {
    const PositionKey &before = k.positionKeys[i - 1], &key = k.positionKeys[i];
    // Among equal times x has to rise, which holds only if the sort is stable.
    EXPECT_TRUE(before.time < key.time || (before.time == key.time && before.value.x < key.value.x))
        << i;
  }

  a.linearPositionKeys = {{10, C3DVector(1, 0, 0)},
                          {10, C3DVector(2, 0, 0)},
                          {0, C3DVector(0, 0, 0)},
                          {20, C3DVector(4, 0, 0)},
                          {10, C3DVector(3, 0, 0)}};
  KeyTrack::BuildFromDb(a, k);
  // Time 5 runs towards the first key at 10, giving 0.5. Time 15 starts from the last one, with x
  // = 3, and is halfway to 4, giving 3.5.
  struct Case {
    float time, x;
  } cases[] = {{5, 0.5f}, {10, 1}, {15, 3.5f}};
  for (const Case& c : cases) {
    CFrame f;
    KeyTrack::ApplyToFrame(k, c.time, f, kTrackPosition);
    EXPECT_FLOAT_EQ(f.LocalPosition().x, c.x) << c.time;
  }
}

// 1 selects rotation, 2 position and 4 scale. A value with none of these bits, such as 0 or 8,
// selects all three.
TEST(KeyTrackTest, FlagsSelectKinds) {
  KeyTrack k;
  KeyTrack::BuildFromDb(LinearAnimation(), k);
  struct Case {
    int flags;
    bool rotation, position, scale;
  } cases[] = {{0, true, true, true},   {31, true, true, true},  {2, false, true, false},
               {1, true, false, false}, {4, false, false, true}, {8, true, true, true}};
  for (const Case& c : cases) {
    // The starting values differ from what the track yields at time 30, position (2, 2, 0) and
    // scale 3, so an untouched kind can be told from a written one.
    CFrame f(CFrame::Root(), C3DVector(9, 9, 9), CQuaternion(0, 1, 0, 0), 7);
    KeyTrack::ApplyToFrame(k, 30, f, c.flags);
    EXPECT_EQ(f.LocalPosition() != C3DVector(9, 9, 9), c.position) << c.flags;
    EXPECT_EQ(!(f.LocalRotation() == CQuaternion(0, 1, 0, 0)), c.rotation) << c.flags;
    EXPECT_EQ(f.LocalScale() != 7.0f, c.scale) << c.flags;
  }
}

// A lone key has no neighbour to interpolate with and applies before, at and after its time. A
// kind without keys must leave the frame's value alone and not reset it to a default.
TEST(KeyTrackTest, SingleKeyHoldsAndEmptyKindsLeaveFrame) {
  DbAnimation a;
  a.linearRotationKeys = {{12, CQuaternion(C3DVector(1, 0, 0), 0.5f)}};
  KeyTrack k;
  KeyTrack::BuildFromDb(a, k);
  for (float t : {0.0f, 12.0f, 100.0f}) {
    CFrame f(CFrame::Root(), C3DVector(1, 2, 3), CQuaternion(), 4);
    KeyTrack::ApplyToFrame(k, t, f, 0);
    EXPECT_TRUE(QuatNear(f.LocalRotation(), CQuaternion(C3DVector(1, 0, 0), 0.5f)));
    EXPECT_TRUE(f.LocalPosition() == C3DVector(1, 2, 3));
    EXPECT_EQ(f.LocalScale(), 4.0f);
  }
}

TEST(KeyTrackTest, InterpolatedZeroScaleBecomesOne) {
  DbAnimation a;
  a.linearScaleKeys = {{0, C3DVector(-1, 0, 0)}, {10, C3DVector(1, 0, 0)}};
  KeyTrack k;
  KeyTrack::BuildFromDb(a, k);
  CFrame f;
  KeyTrack::ApplyToFrame(k, 5, f, kTrackScale);
  // Halfway from -1 to 1 the scale is 0, which is replaced after interpolation just as a stored 0
  // is when building. The negative value at a quarter of the way is kept.
  EXPECT_EQ(f.LocalScale(), 1.0f);
  KeyTrack::ApplyToFrame(k, 2.5f, f, kTrackScale);
  EXPECT_EQ(f.LocalScale(), -0.5f);
}

// Samples are written as local values, so the parent's offset, turn and scale of 3 must not show
// in them.
TEST(KeyTrackTest, SamplesRelativeToParent) {
  KeyTrack k;
  KeyTrack::BuildFromDb(LinearAnimation(), k);
  CFrame parent(CFrame::Root(), C3DVector(100, 0, 0), CQuaternion(C3DVector(0, 1, 0), 1.0f), 3);
  CFrame f(&parent, C3DVector(), CQuaternion(), 1);
  KeyTrack::ApplyToFrame(k, 10, f, 0);
  EXPECT_TRUE(VectorNear(f.LocalPosition(), C3DVector(1, 0, 0)));
}

// The weight is the share of the sampled value: 0 keeps the frame as it is, 1 equals ApplyToFrame.
TEST(KeyTrackTest, BlendWeights) {
  KeyTrack k;
  KeyTrack::BuildFromDb(LinearAnimation(), k);
  const C3DVector start(5, 5, 5);
  CFrame none(CFrame::Root(), start, CQuaternion(C3DVector(0, 1, 0), 0.3f), 2);
  KeyTrack::BlendToFrame(k, 30, 0.0f, none, 0);
  EXPECT_TRUE(VectorNear(none.LocalPosition(), start));
  EXPECT_TRUE(QuatNear(none.LocalRotation(), CQuaternion(C3DVector(0, 1, 0), 0.3f)));
  EXPECT_FLOAT_EQ(none.LocalScale(), 2.0f);

  CFrame full(CFrame::Root(), start, CQuaternion(C3DVector(0, 1, 0), 0.3f), 2);
  CFrame applied;
  KeyTrack::BlendToFrame(k, 30, 1.0f, full, 0);
  KeyTrack::ApplyToFrame(k, 30, applied, 0);
  EXPECT_TRUE(VectorNear(full.LocalPosition(), applied.LocalPosition()));
  EXPECT_TRUE(QuatNear(full.LocalRotation(), applied.LocalRotation()));
  EXPECT_FLOAT_EQ(full.LocalScale(), applied.LocalScale());

  CFrame half(CFrame::Root(), start, CQuaternion(), 1);
  KeyTrack::BlendToFrame(k, 30, 0.5f, half, kTrackPosition | kTrackScale);
  // Halfway from (5, 5, 5) to the sample (2, 2, 0), and for the scale halfway from 1 to 3.
  EXPECT_TRUE(VectorNear(half.LocalPosition(), C3DVector(3.5f, 3.5f, 2.5f)));
  EXPECT_FLOAT_EQ(half.LocalScale(), 2.0f);
}

// The text in force is that of the latest key at or before the time. It lasts until the next key,
// or for good after the last; before the first key and in an empty track there is none.
TEST(KeyTrackTest, TextInForce) {
  KeyTrack k;
  KeyTrack::BuildFromDb(LinearAnimation(), k);
  struct Case {
    float time;
    const char* text;
  } cases[] = {{0, ""}, {10, "open"}, {20, "open"}, {30, "shut"}, {500, "shut"}};
  for (const Case& c : cases) EXPECT_EQ(KeyTrack::GetTextAt(k, c.time), c.text) << c.time;
  EXPECT_EQ(KeyTrack::GetTextAt(KeyTrack(), 3), "");
}

// easeOut is the length of the accelerating start and easeIn that of the decelerating end. The top
// speed follows from k = 1 / (2 - easeIn - easeOut), so a sum of 0.5 gives 1 / 1.5. Ramps adding
// up to more than 1 are shrunk to fit, and with both at 0 the parameter passes through unchanged.
TEST(EaseParameterTest, Curves) {
  struct Case {
    float u, easeIn, easeOut, expected;
  } cases[] = {
      {0.3f, 0, 0, 0.3f},
      {0.25f, 1, 1, 2 * 0.25f * 0.25f},  // halved to 0.5 each, k = 1
      {0.75f, 1, 1, 1 - 2 * 0.25f * 0.25f},
      {0.5f, 1, 1, 0.5f},
      {0.1f, 0, 0.5f, (1 / 1.5f) * 0.01f / 0.5f},   // acceleration ramp
      {0.8f, 0, 0.5f, (1 / 1.5f) * (1.6f - 0.5f)},  // constant speed
      {1.0f, 0, 0.5f, 1.0f},                        // no deceleration ramp: ends at 1
      {1.0f, 0.3f, 0.2f, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(EaseParameter(c.u, c.easeIn, c.easeOut), c.expected, 1e-6f)
        << c.u << " " << c.easeIn << " " << c.easeOut;
}

TEST(SplineKeyTrackTest, HermiteAndQuadrangleSampling) {
  DbAnimation a;
  a.positionKeys = {{0, C3DVector(0, 0, 0), C3DVector(), C3DVector(4, 0, 0), {}},
                    {10, C3DVector(1, 0, 0), C3DVector(0, 4, 0), C3DVector(), {}}};
  const CQuaternion q1(C3DVector(0, 0, 1), 1.0f);
  a.rotationKeys = {{0, CQuaternion(), CQuaternion(), CQuaternion(), 0, {}},
                    {10, q1, q1, q1, 0, {}}};
  SplineKeyTrack k;
  SplineKeyTrack::BuildFromDb(a, k);
  CFrame f;
  SplineKeyTrack::ApplyToFrame(k, 5, f, 0);
  // u = 0.5: 0.5 p1 + 0.125 out0 - 0.125 in1.
  EXPECT_TRUE(VectorNear(f.LocalPosition(), C3DVector(1.0f, -0.5f, 0)));
  // With tangents equal to the key values the quadrangle is plain slerp.
  EXPECT_TRUE(QuatNear(f.LocalRotation(), CQuaternion(C3DVector(0, 0, 1), 0.5f)));
  SplineKeyTrack::ApplyToFrameLinear(k, 5, f, 0);
  // The linear variant ignores the tangents and lands halfway between the key values.
  EXPECT_TRUE(VectorNear(f.LocalPosition(), C3DVector(0.5f, 0, 0)));

  // Ease of the next key's ease1 and the previous key's ease2.
  a.positionKeys[1].params.ease1 = 1.0f;
  // The track is built again because k was filled before the ease value changed.
  SplineKeyTrack eased;
  SplineKeyTrack::BuildFromDb(a, eased);
  EXPECT_EQ(eased.positionKeys[1].ease1, 1.0f);
  SplineKeyTrack::ApplyToFrame(eased, 10, f, kTrackPosition);
  // At the key's own time easing must not shift the result: the curve still ends at 1.
  EXPECT_TRUE(VectorNear(f.LocalPosition(), C3DVector(1, 0, 0)));
  SplineKeyTrack::BlendToFrame(eased, 10, 0.5f, f, kTrackPosition);
  // The frame already holds the sampled value, so blending at any weight leaves it there.
  EXPECT_TRUE(VectorNear(f.LocalPosition(), C3DVector(1, 0, 0)));
}

// Between keys the parameter is eased by the next key's ease1 (deceleration) and the previous
// key's ease2 (acceleration); the other two ease values play no part.
TEST(SplineKeyTrackTest, EasingBetweenKeys) {
  // The two unused ease values are set to distinct numbers so that picking the wrong one would
  // change the results below.
  DbTcbParams first, second;
  first.ease1 = 0.9f;  // not used
  first.ease2 = 0.25f;
  second.ease1 = 0.5f;
  second.ease2 = 0.7f;  // not used
  DbAnimation a;
  // Zero tangents reduce the Hermite curve to 10 * (3u^2 - 2u^3), which shows the eased parameter
  // u directly.
  a.positionKeys = {{0, C3DVector(), C3DVector(), C3DVector(), first},
                    {10, C3DVector(10, 0, 0), C3DVector(), C3DVector(), second}};
  const CQuaternion q1(C3DVector(0, 0, 1), 1.0f);
  // With tangents equal to the keys the rotation is plain slerp over 1 radian, so the angle is the
  // eased parameter itself.
  a.rotationKeys = {{0, CQuaternion(), CQuaternion(), CQuaternion(), 0, first},
                    {10, q1, q1, q1, 0, second}};
  SplineKeyTrack k;
  SplineKeyTrack::BuildFromDb(a, k);
  // Easing 0.25 out and 0.5 in: k = 0.8; 3.2 u^2 up to 0.25, then 0.8 (2u - 0.25) up to 0.5,
  // then 1 - 1.6 (1 - u)^2.
  struct Case {
    float time, eased;
  } cases[] = {{1, 0.032f}, {4, 0.44f}, {7.5f, 0.9f}};
  // One time for each stretch of the curve: 3.2 * 0.01 = 0.032 while accelerating, 0.8 * (0.8 -
  // 0.25) = 0.44 at constant speed, and 1 - 1.6 * 0.0625 = 0.9 while slowing down.
  for (const Case& c : cases) {
    CFrame f;
    SplineKeyTrack::ApplyToFrame(k, c.time, f, 0);
    const float u = c.eased;
    // The eased parameter goes into the curve in place of the plain time fraction: at time 4, u =
    // 0.44 gives x = 4.104.
    EXPECT_NEAR(f.LocalPosition().x, 10 * (3 * u * u - 2 * u * u * u), 1e-4f) << c.time;
    EXPECT_TRUE(QuatNear(f.LocalRotation(), CQuaternion(C3DVector(0, 0, 1), u))) << c.time;
  }
}
