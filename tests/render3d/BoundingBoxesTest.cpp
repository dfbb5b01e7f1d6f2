// Axis boxes, the convex hull, the Jacobi iteration and principal-axes boxes of point sets.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>

#include "Near3D.h"
#include "host/Random.h"
#include "render3d/BoundingBoxes.h"

using namespace Vorngen;
using testsupport::VectorNear;

namespace {

std::vector<C3DVector> CubeCorners(float half) {
  std::vector<C3DVector> p;
  for (int k = 0; k < 8; ++k)
    p.emplace_back((k & 1) ? half : -half, (k & 2) ? half : -half, (k & 4) ? half : -half);
  return p;
}

// Every point lies on one side of every hull face (the hull is convex and closed around them).
::testing::AssertionResult IsHullOf(const std::vector<std::array<int, 3>>& hull,
                                    const std::vector<C3DVector>& pts, float tolerance) {
  for (const auto& f : hull) {
    const C3DVector& a = pts[size_t(f[0])];
    const C3DVector n = NormalizeVector(CrossProduct(pts[size_t(f[1])] - a, pts[size_t(f[2])] - a));
    float above = 0, below = 0;
    for (const C3DVector& p : pts) {
      const float d = C3DVector::Dot(n, p - a);
      above = std::max(above, d);
      below = std::max(below, -d);
    }
    if (std::min(above, below) > tolerance)
      return ::testing::AssertionFailure() << "face " << f[0] << " " << f[1] << " " << f[2]
                                           << " splits the points by " << std::min(above, below);
  }
  return ::testing::AssertionSuccess();
}

// Every edge belongs to exactly two faces: a closed surface.
bool IsClosed(const std::vector<std::array<int, 3>>& hull) {
  std::map<std::pair<int, int>, int> edges;
  for (const auto& f : hull)
    for (int k = 0; k < 3; ++k) {
      const int a = f[size_t(k)], b = f[size_t((k + 1) % 3)];
      ++edges[{std::min(a, b), std::max(a, b)}];
    }
  for (const auto& e : edges)
    if (e.second != 2) return false;
  return !hull.empty();
}

float Area(const std::vector<std::array<int, 3>>& hull, const std::vector<C3DVector>& pts) {
  float area = 0;
  for (const auto& f : hull)
    area +=
        CrossProduct(pts[size_t(f[1])] - pts[size_t(f[0])], pts[size_t(f[2])] - pts[size_t(f[0])])
            .Length() /
        2;
  return area;
}

float Volume(const COrientedBox& b) { return 8 * b.extent[0] * b.extent[1] * b.extent[2]; }

}  // namespace

TEST(AxisBoxTest, OfPoints) {
  const CAxisBox one = AxisBoxOfPoints({C3DVector(1, -2, 3)});
  EXPECT_TRUE(one.min == C3DVector(1, -2, 3) && one.max == C3DVector(1, -2, 3));
  const CAxisBox none = AxisBoxOfPoints({});
  EXPECT_EQ(none.min.x, FLT_MAX);
  EXPECT_EQ(none.max.z, -FLT_MAX);
  const COrientedBox flat =
      AxisOrientedBoxOfPoints({C3DVector(0, 0, 0), C3DVector(4, 0, 0), C3DVector(4, 6, 0)});
  EXPECT_EQ(flat.extent[2], 0.0f);
  EXPECT_TRUE(flat.axis[2] == C3DVector(0, 0, 1));
  EXPECT_TRUE(VectorNear(flat.axis[0], C3DVector(1, 0, 0)));
  EXPECT_TRUE(VectorNear(flat.centre, C3DVector(2, 3, 0)));
  EXPECT_FLOAT_EQ(flat.radius, std::sqrt(2.0f * 2 + 3 * 3));
}

TEST(ConvexHullTest, CubeGivesTwelveTriangles) {
  const std::vector<C3DVector> cube = CubeCorners(1);
  const auto hull = ConvexHullOfPoints(cube);
  ASSERT_EQ(hull.size(), 12u);
  EXPECT_TRUE(IsClosed(hull));
  for (const auto& f : hull)
    for (int i : f) EXPECT_TRUE(i >= 0 && i < 8);
  EXPECT_TRUE(IsHullOf(hull, cube, 1e-4f));
  EXPECT_NEAR(Area(hull, cube), 24.0f, 1e-3f);
  EXPECT_TRUE(ConvexHullOfPoints({}).empty());
  EXPECT_TRUE(ConvexHullOfPoints({C3DVector(1, 1, 1), C3DVector(1, 1, 1)}).empty());
}

TEST(ConvexHullTest, PointClouds) {
  CRandom random(11);
  auto unit = [&] { return float(random.Next()) / 32767.0f * 2 - 1; };
  std::vector<C3DVector> ball;
  while (ball.size() < 200) {
    const C3DVector p(unit(), unit(), unit());
    if (p.LengthSquared() <= 1) ball.push_back(p * 10);
  }
  const auto hull = ConvexHullOfPoints(ball);
  ASSERT_FALSE(hull.empty());
  EXPECT_TRUE(IsClosed(hull));
  // The enclosing points are finitely far: a face may bend in by a few percent of the cloud's
  // size (spheres through a far point are not planes).
  EXPECT_TRUE(IsHullOf(hull, ball, 1.0f));
  // A larger cloud on a sphere's surface: every point is on the hull.
  std::vector<C3DVector> shell;
  while (shell.size() < 1500) {
    const C3DVector p(unit(), unit(), unit());
    if (p.LengthSquared() > 0.01f && p.LengthSquared() <= 1)
      shell.push_back(NormalizeVector(p) * 10);
  }
  const auto big = ConvexHullOfPoints(shell);
  EXPECT_TRUE(IsClosed(big));
  EXPECT_TRUE(IsHullOf(big, shell, 1.0f));
  // Points in one plane still give a (flat) hull.
  std::vector<C3DVector> square;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) square.emplace_back(float(i), float(j), 0);
  EXPECT_FALSE(ConvexHullOfPoints(square).empty());
}

// The hull's jitter comes from its own generator, started afresh each time: the program's rand
// sequence goes on untouched, and the same points give the same hull.
TEST(ConvexHullTest, KeepsToItsOwnRandomSequence) {
  Srand(99);
  const int expected[3] = {Rand(), Rand(), Rand()};
  Srand(99);
  EXPECT_EQ(Rand(), expected[0]);
  const std::vector<C3DVector> cube = CubeCorners(1);
  const auto hull = ConvexHullOfPoints(cube);
  EXPECT_EQ(Rand(), expected[1]);
  EXPECT_EQ(Rand(), expected[2]);
  EXPECT_EQ(ConvexHullOfPoints(cube), hull);
}

TEST(JacobiTest, DiagonalAndKnownMatrix) {
  const float diagonal[9] = {3, 0, 0, 0, -1, 0, 0, 0, 7};
  const EigenSystem3 d = JacobiEigen3(diagonal);
  EXPECT_EQ(d.values[0], 3.0f);
  EXPECT_EQ(d.values[1], -1.0f);
  EXPECT_EQ(d.values[2], 7.0f);
  EXPECT_TRUE(d.rows[0] == C3DVector(1, 0, 0) && d.rows[2] == C3DVector(0, 0, 1));

  const float m[9] = {2, 1, 0, 1, 2, 0, 0, 0, 3};
  const EigenSystem3 e = JacobiEigen3(m);
  std::array<float, 3> values = e.values;
  std::sort(values.begin(), values.end());
  EXPECT_NEAR(values[0], 1, 1e-5f);
  EXPECT_NEAR(values[1], 3, 1e-5f);
  EXPECT_NEAR(values[2], 3, 1e-5f);
  for (int j = 0; j < 3; ++j) {
    const C3DVector v(e.rows[0][j], e.rows[1][j], e.rows[2][j]);
    EXPECT_NEAR(v.Length(), 1, 1e-5f);
    const C3DVector mv(2 * v.x + v.y, v.x + 2 * v.y, 3 * v.z);
    EXPECT_TRUE(VectorNear(mv, v * e.values[size_t(j)], 1e-4f)) << j;
  }
}

TEST(OrientedBoxTest, PrincipalBoxFollowsATurnedBar) {
  // A 20 x 4 x 1 bar turned 45 degrees about z.
  std::vector<C3DVector> bar;
  const float c = std::sqrt(0.5f);
  for (int k = 0; k < 8; ++k) {
    const float x = (k & 1) ? 10.0f : -10.0f, y = (k & 2) ? 2.0f : -2.0f,
                z = (k & 4) ? 0.5f : -0.5f;
    bar.emplace_back(c * x - c * y + 3, c * x + c * y - 1, z);
  }
  const COrientedBox principal = PrincipalOrientedBoxOfPoints(bar);
  const COrientedBox axis = AxisOrientedBoxOfPoints(bar);
  bool alongDiagonal = false;
  for (const C3DVector& a : principal.axis)
    alongDiagonal |= std::fabs(std::fabs(C3DVector::Dot(a, C3DVector(c, c, 0))) - 1) < 1e-3f;
  EXPECT_TRUE(alongDiagonal);
  EXPECT_NEAR(Volume(principal), 20 * 4 * 1, 0.1f);
  EXPECT_LT(Volume(principal), Volume(axis) / 3);
  EXPECT_TRUE(VectorNear(principal.centre, C3DVector(3, -1, 0), 1e-3f));
  const COrientedBox best = BestOrientedBoxOfPoints(bar);
  EXPECT_NEAR(Volume(best), Volume(principal), 1e-3f);

  // An axis-aligned cube: every direction is principal, so the best box is the cube itself.
  const std::vector<C3DVector> cube = CubeCorners(2);
  EXPECT_GE(Volume(PrincipalOrientedBoxOfPoints(cube)), 64 - 1e-2f);
  EXPECT_NEAR(Volume(BestOrientedBoxOfPoints(cube)), 64, 1e-2f);
}

TEST(OrientedBoxTest, DegenerateInput) {
  const COrientedBox none = PrincipalOrientedBoxOfPoints({});
  EXPECT_TRUE(none.centre == C3DVector());
  // One point: no hull, so the axes X, Y, Z and zero extents.
  const COrientedBox one = PrincipalOrientedBoxOfPoints({C3DVector(4, 5, 6)});
  EXPECT_TRUE(one.axis[0] == C3DVector(1, 0, 0));
  EXPECT_TRUE(VectorNear(one.centre, C3DVector(4, 5, 6)));
  EXPECT_EQ(one.extent[1], 0.0f);
}
