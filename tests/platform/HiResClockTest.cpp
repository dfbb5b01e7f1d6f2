/*
 * Checks that the clock gives the host's nanoseconds divided by 1e9 as long double seconds, first
 * with a fake clock, then that real readings never go down.
 */
#include <gtest/gtest.h>

#include "platform/HiResClock.h"
#include "support/FakeClock.h"

namespace {

TEST(HiResClock, ReadsTheHostClockInSecondsAtAnyUptime) {
  testsupport::FakeClock clock(0x123456789ABCDEull);  // high 32 bits set
  EXPECT_EQ(CHiResClock::Now(), static_cast<long double>(0x123456789ABCDEull) / 1e9L);
  long double before = CHiResClock::Now();
  // Advance counts milliseconds, so 60 adds 0.06 s.
  clock.Advance(60);
  EXPECT_NEAR(static_cast<double>(CHiResClock::Now() - before), 0.06, 1e-9);
}

TEST(HiResClock, RealClockNeverDecreases) {
  long double previous = CHiResClock::Now();
  for (int i = 0; i < 1000; ++i) {
    long double now = CHiResClock::Now();
    ASSERT_GE(now, previous);
    previous = now;
  }
}

}  // namespace
