// Synchronisation objects: recursive critical sections, events and counting semaphores.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace host {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// A recursive mutex; also usable with std::lock_guard / std::unique_lock.
class CCriticalSection {
 public:
  void Enter() { m_mutex.lock(); }
  void Leave() { m_mutex.unlock(); }
  bool TryEnter() { return m_mutex.try_lock(); }

  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }

 private:
  std::recursive_mutex m_mutex;
};

// Holds a critical section for the lifetime of the object.
class CScopedLock {
 public:
  explicit CScopedLock(CCriticalSection& section) : m_section(section) { m_section.Enter(); }
  ~CScopedLock() { m_section.Leave(); }
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;

 private:
  CCriticalSection& m_section;
};

// A manual-reset event stays signalled until Reset; an auto-reset event releases one waiter and
// turns unsignalled again. Timeouts are in milliseconds on the real steady clock.
class CEvent {
 public:
  explicit CEvent(bool manualReset = false, bool initialState = false)
      : m_manualReset(manualReset), m_signalled(initialState) {}
  void Set();
  void Reset();
  bool IsSet() const;
  // True when the event was signalled within timeoutMs (kInfinite waits for ever).
  bool Wait(uint32_t timeoutMs = kInfinite);

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_condition;
  bool m_manualReset;
  bool m_signalled;
};

// A counting semaphore with a maximum count.
class CSemaphore {
 public:
  CSemaphore(long initialCount, long maximumCount);
  // Adds count; false (and no change) when the count would pass the maximum or count <= 0.
  bool Release(long count = 1, long* previous = nullptr);
  // Takes one unit; false when none came within timeoutMs.
  bool Wait(uint32_t timeoutMs = kInfinite);
  long Count() const;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_condition;
  long m_count;
  long m_maximum;
};

}  // namespace host

using host::CCriticalSection;
using host::CEvent;
using host::CScopedLock;
using host::CSemaphore;
