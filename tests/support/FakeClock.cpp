// Test clock installed in place of the host clock and Sleep.
#include "support/FakeClock.h"

namespace testsupport {
namespace {
// Puts a test clock in place of the host's time source and sleep function. FakeSleep receives no
// object, so it finds the clock through this pointer. Nested clocks must end in reverse order, as
// each restores what it replaced.
std::atomic<FakeClock*> g_installed{nullptr};
}

FakeClock::FakeClock(uint64_t startNs) : m_now(startNs) {
  m_previousSource = host::SetClockSource(this);
  m_previousSleep = host::SetSleepFunction(&FakeClock::FakeSleep);
  m_previousInstalled = g_installed.exchange(this);
}

FakeClock::~FakeClock() {
  g_installed = m_previousInstalled;
  host::SetSleepFunction(m_previousSleep);
  host::SetClockSource(m_previousSource);
}

void FakeClock::FakeSleep(uint32_t ms) {
  if (FakeClock* clock = g_installed.load()) {
    ++clock->m_sleepCalls;
    clock->m_slept += ms;
    clock->Advance(ms);
  }
}

}  // namespace testsupport
