// Distances between linear components, points and triangles, with their closest parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "Near3D.h"
#include "host/Random.h"
#include "render3d/Distance.h"

using namespace Vorngen;
using testsupport::VectorNear;

namespace {

// Tests closest-point functions first on cases worked out by hand, then against a brute-force
// search over a grid. A segment is an origin plus a direction whose length counts, so parameter 1
// is its far end; a triangle point is the origin plus s and u times its two edges, with s + u at
// most 1. The functions return the distance and write the parameters through references, and At
// turns those back into points to check that both belong together. This triangle has legs of 4 in
// the plane z = 0.
const C3DTriangle kTriangle{C3DVector(0, 0, 0), C3DVector(4, 0, 0), C3DVector(0, 4, 0)};

C3DVector At(const C3DLine& l, float s) { return l.origin + l.direction * s; }
C3DVector At(const C3DTriangle& t, float s, float u) {
  return t.origin + t.edge0 * s + t.edge1 * u;
}

class Sampler {
 public:
  explicit Sampler(uint32_t seed) : m_random(seed) {}
  // Maps 0 to -1 and 32767 to 1.
  float Unit() { return float(m_random.Next()) / 32767.0f * 2 - 1; }
  // The order in which the three arguments are evaluated is unspecified, so another compiler may
  // assign the same draws to different components.
  C3DVector Vector(float scale) { return C3DVector(Unit(), Unit(), Unit()) * scale; }

 private:
  CRandom m_random;
};

}  // namespace

TEST(DistanceTest, LinearPairs) {
  float s, t;
  // Crossing segments.
  EXPECT_NEAR(DistanceSegmentSegment({C3DVector(-1, 0, 0), C3DVector(2, 0, 0)},
                                     {C3DVector(0, -1, 0), C3DVector(0, 2, 0)}, s, t),
              0, 1e-6f);
  EXPECT_FLOAT_EQ(s, 0.5f);
  EXPECT_FLOAT_EQ(t, 0.5f);
  // Parallel, side by side, same direction with b0 > 0: s = 0.
  EXPECT_FLOAT_EQ(DistanceSegmentSegment({C3DVector(1, 0, 0), C3DVector(2, 0, 0)},
                                         {C3DVector(0, 1, 0), C3DVector(2, 0, 0)}, s, t),
                  1.0f);
  // The segments overlap from x = 1 to x = 2 and are equally far apart all along it, so the test
  // pins the pair chosen: x = 1 on both.
  EXPECT_EQ(s, 0.0f);
  EXPECT_FLOAT_EQ(t, 0.5f);
  // A ray pointing away from a segment.
  EXPECT_FLOAT_EQ(DistanceRaySegment({C3DVector(0, 0, 0), C3DVector(-1, 0, 0)},
                                     {C3DVector(1, -1, 0), C3DVector(0, 2, 0)}, s, t),
                  1.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_FLOAT_EQ(t, 0.5f);
  // Ray against the near end of a segment (S >= 0, T > det).
  EXPECT_FLOAT_EQ(DistanceRaySegment({C3DVector(0, 0, 0), C3DVector(1, 0, 0)},
                                     {C3DVector(2, -3, 1), C3DVector(0, 1, 0)}, s, t),
                  std::sqrt(5.0f));
  // The segment ends at (2, -2, 1), and the ray is nearest at (2, 0, 0), which gives the root of 4
  // + 1.
  EXPECT_EQ(t, 1.0f);
  EXPECT_FLOAT_EQ(s, 2.0f);
  // Lines meet where the segment and ray do not.
  EXPECT_NEAR(DistanceLineLine({C3DVector(0, 0, 0), C3DVector(1, 0, 0)},
                               {C3DVector(5, -3, 0), C3DVector(0, 1, 0)}, s, t),
              0, 1e-6f);
  EXPECT_FLOAT_EQ(s, 5);
  // Lines have no ends, so a parameter beyond 1 is valid.
  EXPECT_FLOAT_EQ(t, 3);
  EXPECT_FLOAT_EQ(DistanceLineRay({C3DVector(0, 0, 0), C3DVector(1, 0, 0)},
                                  {C3DVector(5, 3, 2), C3DVector(0, 1, 0)}, s, t),
                  std::sqrt(13.0f));
  // The lines would come closest at y = 0, behind the ray's start at y = 3, so t is held at 0 and
  // the distance is the root of 9 + 4.
  EXPECT_EQ(t, 0.0f);
  EXPECT_FLOAT_EQ(DistanceLineSegment({C3DVector(0, 0, 0), C3DVector(1, 0, 0)},
                                      {C3DVector(5, -3, 2), C3DVector(0, 1, 0)}, s, t),
                  std::sqrt(8.0f));
  EXPECT_EQ(t, 1.0f);
  EXPECT_FLOAT_EQ(DistanceRayRay({C3DVector(0, 0, 0), C3DVector(1, 0, 0)},
                                 {C3DVector(-2, 1, 0), C3DVector(-1, 0, 0)}, s, t),
                  std::sqrt(5.0f));
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.0f);
}

// Long components: a small angle is not taken for parallel, and exactly parallel directions
// whose products round to a non-zero det still are.
TEST(DistanceTest, NearlyParallelLongComponents) {
  const float angle = 0.15f * 3.14159265f / 180;
  const C3DVector turned(100 * std::cos(angle), 100 * std::sin(angle), 0);
  const C3DLine s0{C3DVector(-50, 0, 0), C3DVector(100, 0, 0)};
  const C3DLine s1{C3DVector(0, 0, 0.01f) - turned * 0.5f, turned};
  float s, t;
  // The squared distance cancels terms of about 2500: its rounding is worth a few thousandths.
  EXPECT_NEAR(DistanceSegmentSegment(s0, s1, s, t), 0.01f, 0.005f);
  // The segments cross over at their middles, 0.01 apart. Treated as parallel and paired at an
  // end, they would be about 0.13 apart, since 50 * sin(0.15 degrees) is 0.13.
  EXPECT_NEAR(s, 0.5f, 0.01f);
  EXPECT_NEAR(t, 0.5f, 0.01f);
  EXPECT_NEAR(DistanceLineLine(s0, s1, s, t), 0.01f, 0.005f);
  EXPECT_NEAR(s, 0.5f, 0.01f);

  for (int i = 0; i < 60; ++i) {
    const C3DVector d = C3DVector(0.3127f + 0.01f * i, -0.4419f, 0.5531f - 0.003f * i) * 300;
    // A vector of length 2 at right angles to d. The y part of d is never zero, so the cross
    // product with the z axis does not vanish.
    const C3DVector side = NormalizeVector(CrossProduct(d, C3DVector(0, 0, 1))) * 2;
    const C3DLine a{C3DVector(1.3f, 2.1f, 3.7f), d};
    // Runs backwards from 0.25 to -0.45 of a's length, so the two overlap between 0 and 0.25 and
    // the distance is exactly the sideways 2.
    const C3DLine b{a.origin + side + d * 0.25f, d * -0.7f};
    EXPECT_NEAR(DistanceSegmentSegment(a, b, s, t), 2, 0.01f) << i;
    EXPECT_NEAR((At(a, s) - At(b, t)).Length(), 2, 0.01f) << i;
  }
}

TEST(DistanceTest, PointAndTriangle) {
  // The parameters are fractions of the edges of length 4: the point (1, 1, 3) lies above (1, 1,
  // 0), so s = t = 0.25. Beyond the long edge, (3, 3, 0) drops to (2, 2, 0), which is the root of
  // 2 away.
  struct Case {
    const char* what;
    C3DVector p;
    float distance, s, t;
  } cases[] = {
      {"above the interior", {1, 1, 3}, 3, 0.25f, 0.25f},
      {"beyond corner V1", {6, -1, 0}, std::sqrt(5.0f), 1, 0},
      {"beyond corner V2", {-1, 5, 2}, std::sqrt(6.0f), 0, 1},
      {"beyond the origin", {-1, -1, 0}, std::sqrt(2.0f), 0, 0},
      {"beyond the long edge", {3, 3, 0}, std::sqrt(2.0f), 0.5f, 0.5f},
      {"below edge 0", {2, -2, 1}, std::sqrt(5.0f), 0.5f, 0},
  };
  for (const Case& c : cases) {
    float s, t;
    EXPECT_NEAR(DistancePointTriangle(c.p, kTriangle, s, t), c.distance, 1e-5f) << c.what;
    EXPECT_NEAR(s, c.s, 1e-6f) << c.what;
    EXPECT_NEAR(t, c.t, 1e-6f) << c.what;
  }
}

TEST(DistanceTest, SegmentAndTriangle) {
  // The second vector is a direction, not an end point: "ending short" runs from z = 10 to z = 3.
  // "Crossing beside" passes (5, 5, 0), whose nearest triangle point is (2, 2, 0), the root of 18
  // away.
  struct Case {
    const char* what;
    C3DLine segment;
    float distance;
  } cases[] = {
      {"piercing", {{1, 1, 1}, {0, 0, -2}}, 0},
      {"parallel above", {{1, 1, 2}, {1, 0, 0}}, 2},
      {"pointing away", {{1, 1, 5}, {0, 0, 1}}, 5},
      {"ending short", {{1, 1, 10}, {0, 0, -7}}, 3},
      {"past an edge", {{2, -1, 1}, {0, 0, -2}}, 1},
      {"crossing beside", {{5, 5, 1}, {0, 0, -2}}, std::sqrt(18.0f)},
  };
  for (const Case& c : cases) {
    float r, s, t;
    const float d = DistanceSegmentTriangle(c.segment, kTriangle, r, s, t);
    EXPECT_NEAR(d, c.distance, 1e-4f) << c.what;
    // The closest pair need not be unique, as in the parallel case, so the points are checked by
    // their distance and not by fixed parameters.
    EXPECT_NEAR((At(c.segment, r) - At(kTriangle, s, t)).Length(), d, 1e-4f) << c.what;
  }
  // This form takes the segment's two end points instead of an origin and a direction.
  const PointPair pp =
      ClosestPointsSegmentTriangle(C3DVector(1, 1, 10), C3DVector(1, 1, 3), C3DVector(0, 0, 0),
                                   C3DVector(4, 0, 0), C3DVector(0, 4, 0));
  EXPECT_TRUE(VectorNear(pp.first, C3DVector(1, 1, 3)));
  EXPECT_TRUE(VectorNear(pp.second, C3DVector(1, 1, 0)));
}

// The exact answers never exceed, and come close to, a fine sampling of the components.
TEST(DistanceTest, AgreesWithSampling) {
  Sampler random(5);
  for (int k = 0; k < 40; ++k) {
    const C3DLine a{random.Vector(5), random.Vector(4)};
    C3DLine b{random.Vector(5), random.Vector(4)};
    if (k % 8 == 0) b.direction = a.direction * -0.7f;  // parallel cases too
    float s, t;
    const float d = DistanceSegmentSegment(a, b, s, t);
    // Without this check a parameter outside the segment could give a distance below anything the
    // grid can reach.
    ASSERT_TRUE(s >= 0 && s <= 1 && t >= 0 && t <= 1) << k;
    EXPECT_NEAR((At(a, s) - At(b, t)).Length(), d, 1e-3f) << k;
    float sampled = 1e30f;
    for (int i = 0; i <= 200; ++i)
      for (int j = 0; j <= 200; ++j)
        sampled = std::min(sampled, (At(a, i / 200.0f) - At(b, j / 200.0f)).Length());
    // No sampled pair can be closer than the true minimum, so this side allows for rounding only.
    EXPECT_LE(d, sampled + 1e-3f) << k;
    // A direction is at most about 6.93 long, so half a grid step is about 0.017 on each segment,
    // and the best sample lies within about 0.035 of the minimum.
    EXPECT_GE(d, sampled - 0.06f) << k;

    const C3DTriangle tri{random.Vector(5), random.Vector(4), random.Vector(4)};
    const C3DVector p = random.Vector(6);
    float u, v;
    const float dp = DistancePointTriangle(p, tri, u, v);
    ASSERT_TRUE(u >= 0 && v >= 0 && u + v <= 1 + 1e-6f) << k;
    float sampledPoint = 1e30f;
    // Keeping i + j within 100 keeps the samples inside the triangle.
    for (int i = 0; i <= 100; ++i)
      for (int j = 0; i + j <= 100; ++j)
        sampledPoint = std::min(sampledPoint, (p - At(tri, i / 100.0f, j / 100.0f)).Length());
    EXPECT_LE(dp, sampledPoint + 1e-3f) << k;
    EXPECT_GE(dp, sampledPoint - 0.1f) << k;

    float r;
    const float ds = DistanceSegmentTriangle(a, tri, r, u, v);
    EXPECT_NEAR((At(a, r) - At(tri, u, v)).Length(), ds, 2e-3f) << k;
    float sampledSegment = 1e30f;
    for (int i = 0; i <= 400; ++i) {
      float su, sv;
      // Samples the segment alone and leaves the triangle to DistancePointTriangle, which was
      // compared with its own grid just above.
      sampledSegment =
          std::min(sampledSegment, DistancePointTriangle(At(a, i / 400.0f), tri, su, sv));
    }
    EXPECT_LE(ds, sampledSegment + 1e-3f) << k;
    EXPECT_GE(ds, sampledSegment - 0.05f) << k;
  }
}
