// Time: the monotonic clock, wrapping millisecond time and Sleep, all injectable for tests.
#pragma once

#include <cstdint>

namespace host {

// A source of monotonic time in nanoseconds.
class IClockSource {
 public:
  virtual ~IClockSource() = default;
  virtual uint64_t Nanoseconds() = 0;
};

// Installs the clock every reader below uses; null restores the real steady clock.
// Returns the previous source (null for the real one).
IClockSource* SetClockSource(IClockSource* source);

uint64_t Nanoseconds();
long double MonotonicSeconds();
// Milliseconds as a u32 that wraps; take differences unsigned.
uint32_t TimeGetTime();

using SleepFunction = void (*)(uint32_t ms);
// Installs the function Sleep calls; null restores the real sleep. Returns the previous one.
SleepFunction SetSleepFunction(SleepFunction fn);
void Sleep(uint32_t ms);
// Sleeps until Nanoseconds() reaches the given reading; returns at once when it has. An
// installed Sleep function is given the wait rounded up to whole milliseconds.
void SleepUntil(uint64_t nanoseconds);

}  // namespace host

using host::Sleep;
using host::TimeGetTime;
