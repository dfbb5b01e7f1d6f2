// Events and semaphores over mutex and condition variable.
#include "host/Sync.h"

#include <chrono>

namespace host {
namespace {

// Waits until ready() holds or the timeout passes; returns ready().
template <typename Ready>
bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t timeoutMs,
             Ready ready) {
  if (timeoutMs == kInfinite) {
    // The predicate form goes back to sleep after a spurious wake-up. Taken as milliseconds,
    // kInfinite would end after about 49.7 days.
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

}  // namespace

void CEvent::Set() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_signalled = true;
  // A manual-reset event stays set, so all waiters may pass; otherwise one waiter consumes the
  // signal and waking more is pointless.
  if (m_manualReset)
    m_condition.notify_all();
  else
    m_condition.notify_one();
}

void CEvent::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_signalled = false;
}

bool CEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_signalled;
}

bool CEvent::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!WaitFor(lock, m_condition, timeoutMs, [this] { return m_signalled; })) return false;
  // Cleared under the lock that saw it set, so two waiters cannot take the same signal.
  if (!m_manualReset) m_signalled = false;
  return true;
}

CSemaphore::CSemaphore(long initialCount, long maximumCount)
    : m_count(initialCount < 0 ? 0 : initialCount), m_maximum(maximumCount < 1 ? 1 : maximumCount) {
  // An initial count of 5 with a maximum of 3 starts at 3.
  if (m_count > m_maximum) m_count = m_maximum;
}

bool CSemaphore::Release(long count, long* previous) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Written even when the release is then refused.
  if (previous) *previous = m_count;
  // Comparing with the room left avoids overflow in m_count + count: at 2 of 3, releasing 2 fails.
  if (count <= 0 || count > m_maximum - m_count) return false;
  m_count += count;
  if (count == 1)
    m_condition.notify_one();
  else
    m_condition.notify_all();
  return true;
}

bool CSemaphore::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!WaitFor(lock, m_condition, timeoutMs, [this] { return m_count > 0; })) return false;
  --m_count;
  return true;
}

long CSemaphore::Count() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_count;
}

}  // namespace host
