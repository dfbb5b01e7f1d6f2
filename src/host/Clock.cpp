// Monotonic clock, millisecond time and Sleep over std::chrono, with injectable replacements.
#include "host/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace host {
namespace {
// Derives each reading of time from Nanoseconds, which asks the installed source or else the
// steady clock; both sleeps go to the installed function or else suspend the thread. The
// replacements are plain atomic pointers without ownership, so an installed source must outlive
// its use.
std::atomic<IClockSource*> g_source{nullptr};
std::atomic<SleepFunction> g_sleep{nullptr};
}  // namespace

IClockSource* SetClockSource(IClockSource* source) { return g_source.exchange(source); }

uint64_t Nanoseconds() {
  if (IClockSource* source = g_source.load()) return source->Nanoseconds();
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

long double MonotonicSeconds() { return static_cast<long double>(Nanoseconds()) / 1e9L; }

// The cast keeps the low 32 bits: after 4294967295 ms, about 49.7 days, the count starts again at
// 0.
uint32_t TimeGetTime() { return static_cast<uint32_t>(Nanoseconds() / 1000000u); }

SleepFunction SetSleepFunction(SleepFunction fn) { return g_sleep.exchange(fn); }

void Sleep(uint32_t ms) {
  if (SleepFunction fn = g_sleep.load()) {
    fn(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SleepUntil(uint64_t nanoseconds) {
  const uint64_t now = Nanoseconds();
  // Tested before the subtraction, which is unsigned and would turn a past deadline into an
  // enormous wait.
  if (nanoseconds <= now) return;
  const uint64_t wait = nanoseconds - now;
  if (SleepFunction fn = g_sleep.load()) {
    fn(static_cast<uint32_t>(std::min<uint64_t>((wait + 999'999u) / 1'000'000u, UINT32_MAX)));
    return;
  }
  std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
}

}  // namespace host
