// Test clock: installs itself as the host clock source and Sleep, and moves only when told.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/Clock.h"

namespace testsupport {

class FakeClock : public host::IClockSource {
 public:
  // Starts at startNs and installs itself (clock source and Sleep) until destroyed.
  explicit FakeClock(uint64_t startNs = 1'000'000'000ull);
  ~FakeClock() override;
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  // Each reading returns the time, then moves the clock by the auto-advance step (0 by default).
  uint64_t Nanoseconds() override { return m_now.fetch_add(m_autoAdvance.load()); }
  void SetAutoAdvance(uint64_t nsPerReading) { m_autoAdvance = nsPerReading; }
  void Advance(uint32_t ms) { m_now += static_cast<uint64_t>(ms) * 1'000'000u; }
  void AdvanceNanoseconds(uint64_t ns) { m_now += ns; }
  void SetNanoseconds(uint64_t ns) { m_now = ns; }
  void SetSeconds(long double seconds) { m_now = static_cast<uint64_t>(seconds * 1e9L); }

  // What the fake Sleep was asked for: it advances the clock by the requested time.
  uint64_t SleepCalls() const { return m_sleepCalls.load(); }
  uint64_t SleptMilliseconds() const { return m_slept.load(); }

 private:
  static void FakeSleep(uint32_t ms);
  std::atomic<uint64_t> m_now;
  std::atomic<uint64_t> m_autoAdvance{0};
  std::atomic<uint64_t> m_sleepCalls{0};
  std::atomic<uint64_t> m_slept{0};
  host::IClockSource* m_previousSource;
  host::SleepFunction m_previousSleep;
  FakeClock* m_previousInstalled;
};

}  // namespace testsupport
