/*
 * Checks the random generator's fixed sequence for seed 1, and that the global functions match a
 * separate object given the same seed.
 */
#include <gtest/gtest.h>

#include "host/Random.h"

namespace {

TEST(Random, SeedOneGivesTheRuntimeSequence) {
  // A new generator starts as if seeded with 1.
  CRandom r;
  for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(r.Next(), expected);
  r.Seed(1);
  EXPECT_EQ(r.Next(), 41);
}

TEST(Random, GlobalGeneratorFollowsSrandAndStaysIn15Bits) {
  Srand(1);
  EXPECT_EQ(Rand(), 41);
  EXPECT_EQ(Rand(), 18467);
  Srand(12345);
  CRandom same(12345);
  for (int i = 0; i < 1000; ++i) {
    int v = Rand();
    ASSERT_EQ(v, same.Next());
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 0x7FFF);
  }
}

}  // namespace
