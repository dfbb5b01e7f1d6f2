// Test helper: waits on the real clock for a condition that another thread or process makes true,
// polling it, with a deadline generous enough for a loaded machine.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

constexpr int kGenerousWaitMs = 60000;

// Calls condition until it returns true (true) or timeoutMs passed (false), pollMs apart.
template <class Condition>
bool WaitUntil(Condition condition, int timeoutMs = kGenerousWaitMs, int pollMs = 5) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
}

}  // namespace testsupport
