// Vector, quaternion, matrix, colour and rectangle types and the fast square-root tables.
#include <gtest/gtest.h>

#include <cmath>

#include "Near3D.h"
#include "render3d/3DColor.h"
#include "render3d/FastSqrt.h"
#include "render3d/IntRect.h"
#include "render3d/Quaternion.h"

using namespace Vorngen;
using testsupport::QuatNear;
using testsupport::SameRotation;
using testsupport::VectorNear;

namespace {
constexpr float kPi = 3.14159265358979f;
}

// The expected vectors fix the handedness: a quarter turn about +z takes +x to +y, where a
// left-handed convention would give (0, -1, 0). The inverse rotation takes it back.
TEST(QuaternionTest, FollowsHamiltonAndRightHandConventions) {
  const CQuaternion aboutZ(C3DVector(0, 0, 1), kPi / 2);
  EXPECT_TRUE(VectorNear(RotateByQuaternion(aboutZ, C3DVector(1, 0, 0)), C3DVector(0, 1, 0)));
  EXPECT_TRUE(
      VectorNear(RotateByInverseQuaternion(aboutZ, C3DVector(0, 1, 0)), C3DVector(1, 0, 0)));
  // a * b rotates by b first: x about z to y, then y about x to z.
  const CQuaternion aboutX(C3DVector(2, 0, 0), kPi / 2);  // axis need not be unit length
  EXPECT_TRUE(
      VectorNear(RotateByQuaternion(aboutX * aboutZ, C3DVector(1, 0, 0)), C3DVector(0, 0, 1)));
  // InverseTimes is the conjugate product.
  EXPECT_TRUE(QuatNear(aboutZ.InverseTimes(aboutX), aboutZ.Conjugate() * aboutX));
}

// The two loops of values bracket the cutoff on axis length: 1.1e-7 still gives the identity and
// 1.2e-7 no longer does. The comparison is exact, so a short axis must yield the identity itself
// and not a tiny rotation.
TEST(QuaternionTest, ShortAxisGivesIdentityWhateverTheAngle) {
  for (float len : {0.0f, 1e-8f, 1.1e-7f}) {
    const CQuaternion q(C3DVector(len, 0, 0), 1.5f);
    EXPECT_TRUE(q == CQuaternion()) << len;
  }
  const CQuaternion q(C3DVector(1.2e-7f, 0, 0), 1.5f);
  EXPECT_FALSE(q == CQuaternion());
}

TEST(QuaternionTest, MatrixAndQuaternionCorrespond) {
  // The half turns about x, y and z have trace 1 + 2 cos(pi) = -1 and w near 0, so a conversion
  // that divides by w fails on them. Each one has a different largest diagonal element.
  struct Case {
    C3DVector axis;
    float angle;
  } cases[] = {
      {{0, 0, 1}, 0.7f}, {{1, 0, 0}, kPi},         {{0, 1, 0}, kPi},         {{0, 0, 1}, kPi},
      {{1, 2, 3}, 2.5f}, {{-1, 0.5f, 0.2f}, 3.0f}, {{1, 1, 1}, 2 * kPi / 3},  // trace 0
  };
  for (const Case& c : cases) {
    const CQuaternion q(c.axis, c.angle);
    C3DMatrix m;
    m.FromQuaternion(q);
    C3DMatrix fromAxis;
    fromAxis.FromAxisAngle(c.axis, c.angle);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(VectorNear(m.Row(i), fromAxis.Row(i))) << c.angle;
    // q and -q give the same matrix, so the sign of q cannot be recovered from m and both signs
    // are accepted.
    EXPECT_TRUE(SameRotation(CQuaternion(m), q)) << c.angle;
    EXPECT_TRUE(SameRotation(CQuaternion(m.Column(0), m.Column(1), m.Column(2)), q));
    const C3DVector v(0.3f, -1.2f, 2.0f);
    EXPECT_TRUE(VectorNear(m.Transform(v), RotateByQuaternion(q, v)));
    // The transpose of a rotation matrix is its inverse, so it must agree with the inverse
    // quaternion.
    EXPECT_TRUE(VectorNear(m.TransformTransposed(v), RotateByInverseQuaternion(q, v)));
  }
}

TEST(QuaternionTest, FromMatrixOnEqualDiagonalUsesFirstAxis) {
  // 120 degrees about (1, 1, 1): trace 0 and m00 = m11 = m22 = 0.
  const C3DMatrix m(0, 0, 1, 1, 0, 0, 0, 1, 0);
  // Worked from the x diagonal: sqrt(1 + 0 - 0 - 0) = 1 gives x = 0.5, then y = (m01 + m10) / (4 *
  // 0.5) = 0.5 and w = (m21 - m12) / (4 * 0.5) = 0.5. Reading the matrix by columns would flip the
  // sign of w against x, y and z.
  const CQuaternion q(m);
  EXPECT_FLOAT_EQ(q.x, 0.5f);
  EXPECT_FLOAT_EQ(q.y, 0.5f);
  EXPECT_FLOAT_EQ(q.z, 0.5f);
  EXPECT_FLOAT_EQ(q.w, 0.5f);
}

TEST(QuaternionTest, EulerAnglesRotateXThenYThenZ) {
  const float ax = 0.3f, ay = -0.8f, az = 1.9f;
  CQuaternion q;
  q.FromEuler(ax, ay, az);
  // The product applies its rightmost factor first, so this reads x, then y, then z. The three
  // angles differ, which makes a swapped order show up.
  const CQuaternion composed = CQuaternion(C3DVector(0, 0, 1), az) *
                               CQuaternion(C3DVector(0, 1, 0), ay) *
                               CQuaternion(C3DVector(1, 0, 0), ax);
  EXPECT_TRUE(QuatNear(q, composed));
  C3DMatrix m, fromQ;
  m.FromEuler(ax, ay, az);
  fromQ.FromQuaternion(q);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(VectorNear(m.Row(i), fromQ.Row(i)));
}

TEST(QuaternionTest, SlerpEndsAndShorterArc) {
  const CQuaternion a(C3DVector(0, 0, 1), 0.2f);
  const CQuaternion b(C3DVector(1, 1, 0), 1.4f);
  // a and b have the dot product cos(0.1) * cos(0.7), about 0.76, because their axes are
  // perpendicular. It is positive, so b is used as it stands, while negB lies on the far side and
  // has to be negated.
  const CQuaternion negB(-b.x, -b.y, -b.z, -b.w);
  EXPECT_TRUE(QuatNear(CQuaternion::Slerp(a, b, 0.0f), a));
  EXPECT_TRUE(QuatNear(CQuaternion::Slerp(a, b, 1.0f), b));
  EXPECT_TRUE(QuatNear(CQuaternion::Slerp(a, negB, 1.0f), b));  // the flip gives -(-b)
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
    // The dot product is -1 here. After the flip both ends are a, so the result stays a for each
    // t, sign included.
    EXPECT_TRUE(QuatNear(CQuaternion::Slerp(a, CQuaternion(-a.x, -a.y, -a.z, -a.w), t), a)) << t;
    // The midpoint turns half the angle.
    const CQuaternion h =
        CQuaternion::Slerp(CQuaternion(), CQuaternion(C3DVector(0, 0, 1), 1.0f), t);
    EXPECT_TRUE(QuatNear(h, CQuaternion(C3DVector(0, 0, 1), t))) << t;
  }
}

TEST(QuaternionTest, SlerpThresholdsDiffer) {
  // d = 1 - 2^-23 exactly: Slerp takes the linear weights, SlerpWithSpin does not.
  const float d = 1.0f - 1.1920929e-7f;
  const CQuaternion a(0, 0, 0, 1);
  // d * d rounds to 1 - 2^-22 in float, so x becomes 2^-11, about 0.000488. Since a is the
  // identity, the dot product is exactly d, which the assertion below confirms before the
  // thresholds are tried.
  const CQuaternion b(std::sqrt(1.0f - d * d), 0, 0, d);
  ASSERT_EQ(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w, d);
  const CQuaternion lin = CQuaternion::Slerp(a, b, 0.5f);
  EXPECT_FLOAT_EQ(lin.x, 0.5f * b.x);
  EXPECT_FLOAT_EQ(lin.w, 0.5f + 0.5f * d);
  // With a spin the sine weights of nearly equal rotations blow up; equal ones stay linear.
  EXPECT_GT(std::fabs(CQuaternion::SlerpWithSpin(a, b, 0.5f, 1).x), 0.9f);
  // Identical rotations have angle 0 and sine 0, so the sine weights would divide by zero. The
  // linear weights return a.
  EXPECT_TRUE(QuatNear(CQuaternion::SlerpWithSpin(a, a, 0.5f, 1), a));
}

TEST(QuaternionTest, SlerpWithSpinAddsHalfTurns) {
  const CQuaternion a;
  const CQuaternion c(C3DVector(0, 1, 0), 1.0f);
  EXPECT_TRUE(QuatNear(CQuaternion::SlerpWithSpin(a, c, 0.3f, 0), CQuaternion::Slerp(a, c, 0.3f)));
  // The reference is computed in double. c turns 1 radian, so omega is the half angle 0.5, and one
  // spin adds pi to the angle swept.
  const double omega = std::acos(double(c.w)), phi = omega + 3.14159265358979;
  for (float t : {0.25f, 0.5f, 1.0f}) {
    // At t = 0.5, phi / 2 is about 1.821, so w1 = 0.969 / 0.479 = 2.02 and w0 = -2.02. At t = 1,
    // w0 falls to 0 and w1 reaches -1.
    const double w0 = std::sin(omega - t * phi) / std::sin(omega);
    const double w1 = std::sin(t * phi) / std::sin(omega);
    const CQuaternion q = CQuaternion::SlerpWithSpin(a, c, t, 1);
    // a is the identity and c turns about y, so w0 contributes to w alone and y comes from c only.
    EXPECT_NEAR(q.y, w1 * c.y, 1e-5) << t;
    EXPECT_NEAR(q.w, w0 + w1 * c.w, 1e-5) << t;
  }
  // After the extra half turn the end is -c, the same rotation.
  EXPECT_TRUE(
      QuatNear(CQuaternion::SlerpWithSpin(a, c, 1.0f, 1), CQuaternion(-c.x, -c.y, -c.z, -c.w)));
}

TEST(QuaternionTest, LogAndExpAreInverse) {
  // A zero angle has no axis to divide out, so both directions need an exact result here: the
  // identity maps to all zeros and back.
  EXPECT_TRUE(CQuaternion::Log(CQuaternion()) == CQuaternion(0, 0, 0, 0));
  EXPECT_TRUE(CQuaternion::Exp(CQuaternion(0, 0, 0, 0)) == CQuaternion());
  const CQuaternion q(C3DVector(1, -2, 0.5f), 2.2f);
  EXPECT_TRUE(QuatNear(CQuaternion::Exp(CQuaternion::Log(q)), q));
  EXPECT_EQ(CQuaternion::Log(q).w, 0.0f);
}

TEST(MatrixTest, FromVectorsBuildsFrameAlongDirection) {
  C3DMatrix m;
  // The direction becomes the third column and the second column points against the reference, so
  // a reference of -y with direction +z gives the identity.
  m.FromVectors(C3DVector(0, 0, 1), C3DVector(0, -1, 0));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(VectorNear(m.Row(i), C3DMatrix().Row(i)));
  // A reference parallel to the direction is permuted: (0, 0, 5) becomes (0, 5, 0).
  m.FromVectors(C3DVector(0, 0, 1), C3DVector(0, 0, 5));
  EXPECT_TRUE(VectorNear(m.Column(2), C3DVector(0, 0, 1)));
  // The first column is the second crossed with the third: (0, -1, 0) x (0, 0, 1) = (-1, 0, 0),
  // which keeps the frame right-handed.
  EXPECT_TRUE(VectorNear(m.Column(0), C3DVector(-1, 0, 0)));
  EXPECT_TRUE(VectorNear(m.Column(1), C3DVector(0, -1, 0)));
  // The direction need not be unit length: (3, 4, 0) has length 5, so +z lands on (0.6, 0.8, 0).
  const CQuaternion q(C3DVector(3, 4, 0), C3DVector(0, 0, 1));
  EXPECT_TRUE(VectorNear(RotateByQuaternion(q, C3DVector(0, 0, 1)), C3DVector(0.6f, 0.8f, 0)));
}

TEST(MatrixTest, TransposeTimes) {
  const C3DMatrix a(1, 2, 3, 4, 5, 6, 7, 8, 10);
  const C3DMatrix b(2, 0, 1, 1, 3, 0, 0, 1, 4);
  // Each element is a column of a times a column of b. Here m00 is 6, where the plain product a *
  // b would give 4, so a forgotten transpose is caught.
  const C3DMatrix r = a.TransposeTimes(b);
  EXPECT_FLOAT_EQ(r.m00, 1 * 2 + 4 * 1 + 7 * 0);
  EXPECT_FLOAT_EQ(r.m12, 2 * 1 + 5 * 0 + 8 * 4);
  EXPECT_FLOAT_EQ(r.m21, 3 * 0 + 6 * 3 + 10 * 1);
}

TEST(ColorTest, ScalesAlphaAndNeverClamps) {
  // Doubling applies to alpha as well, 0.6 to 1.2, and values above 1 are kept, so clamping is
  // left to whoever uses the colour.
  const C3DColor c = C3DColor(0.8f, 0.5f, 0.2f, 0.6f) * 2.0f;
  EXPECT_TRUE(c == C3DColor(1.6f, 1.0f, 0.4f, 1.2f));
  EXPECT_TRUE(c + C3DColor(1, 1, 1, 1) == C3DColor(2.6f, 2.0f, 1.4f, 2.2f));
  EXPECT_TRUE(C3DColor().Set(1, 2, 3, 4).Clear() == C3DColor(0, 0, 0, 0));
}

TEST(IntRectTest, ConstructorOrderAndIntersection) {
  const CIntRect r(10, 20, 30, 40);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 40);
  // Edges are inclusive: rectangles that share only column 10 still meet in a strip with left =
  // right = 10. From 11 on they are apart, and the result then holds the first rectangle, so
  // notEmpty must be read before rect is used.
  struct Case {
    CIntRect a, b;
    bool notEmpty;
    CIntRect expected;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, true, {10, 0, 10, 10}},  // shared column
      {{0, 0, 10, 10}, {0, 10, 10, 20}, true, {0, 10, 10, 10}},  // shared row
      {{0, 0, 10, 10}, {11, 0, 20, 10}, false, {0, 0, 10, 10}},  // first rectangle back
      {{0, 0, 10, 10}, {0, -5, 10, -1}, false, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    const CClipRect x = IntersectRects(c.a, c.b);
    EXPECT_EQ(x.notEmpty, c.notEmpty);
    EXPECT_TRUE(x.rect == c.expected)
        << x.rect.left << " " << x.rect.top << " " << x.rect.right << " " << x.rect.bottom;
  }
}

TEST(FastSqrtTest, WorkedValues) {
  // These are exact comparisons, so they pin the table contents. FastSqrt(2) is 1.4141998 and not
  // the nearest float to the true root, and FastInvSqrt(1) falls just short of 1.
  EXPECT_EQ(FastSqrt(0.0f), 0.0f);
  EXPECT_EQ(FastSqrt(4.0f), 2.0f);
  EXPECT_EQ(FastSqrt(2.0f), 1.4141998f);
  EXPECT_EQ(FastInvSqrt(1.0f), 0.99999237f);
  EXPECT_EQ(FastInvSqrt(4.0f), 0.99999237f * 0.5f);  // every power of four shares entry 2048
}

TEST(FastSqrtTest, AccurateToTheTableStepOverManyBinades) {
  // The index keeps 11 mantissa bits of the argument.
  for (float v = 1e-6f; v < 1e7f; v *= 1.0137f) {
    const float root = std::sqrt(v);
    // Eleven mantissa bits make a relative step of 2^-11, about 4.9e-4, in the argument. A square
    // root halves relative error, to about 2.4e-4, which fits within 3e-4; the same holds for the
    // inverse root.
    EXPECT_NEAR(FastSqrt(v), root, root * 3e-4f) << v;
    EXPECT_NEAR(FastInvSqrt(v), 1.0f / root, 3e-4f / root) << v;
  }
}
