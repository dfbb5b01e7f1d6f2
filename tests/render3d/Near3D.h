// Approximate comparisons of vectors and quaternions for the 3D tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "render3d/Quaternion.h"

namespace testsupport {

// The tolerance is absolute and applies to each component, not to the distance; a difference equal
// to tol passes. A NaN in either vector fails, because its comparison is false. The returned
// result prints both vectors when an expectation fails.
inline ::testing::AssertionResult VectorNear(const Vorngen::C3DVector& a,
                                             const Vorngen::C3DVector& b, float tol = 1e-4f) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

// The sign counts here: q and -q are the same rotation but fail this check. Use SameRotation where
// the sign is free.
inline ::testing::AssertionResult QuatNear(const Vorngen::CQuaternion& a,
                                           const Vorngen::CQuaternion& b, float tol = 1e-4f) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
      std::fabs(a.w - b.w) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", "
         << b.y << ", " << b.z << ", " << b.w << ")";
}

// Same rotation: q or -q.
inline ::testing::AssertionResult SameRotation(const Vorngen::CQuaternion& a,
                                               const Vorngen::CQuaternion& b, float tol = 1e-4f) {
  if (QuatNear(a, b, tol) || QuatNear(a, Vorngen::CQuaternion(-b.x, -b.y, -b.z, -b.w), tol))
    return ::testing::AssertionSuccess();
  // Reached only when both signs have failed, so this comparison fails again and supplies the
  // message with both values.
  return QuatNear(a, b, tol);
}

}  // namespace testsupport
