/*
 * A scripted clock stands in for the system one, and the nanosecond, millisecond and second
 * readers are compared against it. Sleeping moves that same clock forward instead of waiting, so
 * the tests run without delay. When the clock object leaves its scope, the real clock answers
 * again.
 */
#include <gtest/gtest.h>

#include "host/Clock.h"
#include "support/FakeClock.h"

namespace {

TEST(Clock, FakeSourceDrivesEveryReader) {
  testsupport::FakeClock clock(5'000'000'000ull);
  EXPECT_EQ(host::Nanoseconds(), 5'000'000'000ull);
  EXPECT_EQ(TimeGetTime(), 5000u);
  EXPECT_DOUBLE_EQ(static_cast<double>(host::MonotonicSeconds()), 5.0);
  clock.Advance(250);
  EXPECT_EQ(TimeGetTime(), 5250u);
  EXPECT_DOUBLE_EQ(static_cast<double>(host::MonotonicSeconds()), 5.25);
}

TEST(Clock, MillisecondTimeWrapsAndDifferencesStayUnsigned) {
  // The start lies 16 ms before the 32-bit wrap, so 0x20 ms later reads 0x10, and unsigned
  // subtraction still gives 0x20.
  testsupport::FakeClock clock(0xFFFFFFF0ull * 1'000'000ull);
  uint32_t before = TimeGetTime();
  EXPECT_EQ(before, 0xFFFFFFF0u);
  clock.Advance(0x20);
  uint32_t after = TimeGetTime();
  EXPECT_EQ(after, 0x10u);
  EXPECT_EQ(after - before, 0x20u);
}

TEST(Clock, SleepGoesToTheInjectedFunctionAndUninstallRestoresRealClock) {
  {
    testsupport::FakeClock clock;
    uint32_t start = TimeGetTime();
    Sleep(40);
    Sleep(2);
    EXPECT_EQ(clock.SleepCalls(), 2u);
    EXPECT_EQ(TimeGetTime() - start, 42u);
  }
  uint64_t a = host::Nanoseconds();
  uint64_t b = host::Nanoseconds();
  EXPECT_LE(a, b);
  EXPECT_GT(a, 0u);
}

TEST(Clock, SleepUntilWaitsOnlyForTheTimeLeftInWholeMilliseconds) {
  testsupport::FakeClock clock(1'000'000'000ull);
  host::SleepUntil(999'000'000ull);  // already past
  host::SleepUntil(1'000'000'000ull);
  EXPECT_EQ(clock.SleepCalls(), 0u);
  // The 2.5 ms left round up to 3, as 2 would end before the deadline.
  host::SleepUntil(1'002'500'000ull);
  EXPECT_EQ(clock.SleepCalls(), 1u);
  EXPECT_EQ(clock.SleptMilliseconds(), 3u);
  EXPECT_GE(host::Nanoseconds(), 1'002'500'000ull);
}

}  // namespace
