// Multimedia timers: one thread runs the callbacks of every timer when their time on the host
// clock has come. It ends once no timer is left (an engine's end kills its timers), so that no
// thread outlives the engine that wanted it: a process forked later has none it cannot join.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "host/Clock.h"
#include "host/Winmm.h"

namespace host {
namespace {

struct Timer {
  uint32_t id;
  uint64_t periodNs;
  uint64_t dueNs;
  bool periodic;
  TimerCallback callback;
  void* user;
};

class CTimerThread {
 public:
  ~CTimerThread() {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

  uint32_t Add(uint32_t delayMs, TimerCallback callback, void* user, bool periodic) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    uint32_t id = ++m_lastId;
    if (id == 0) id = ++m_lastId;
    uint64_t period = uint64_t(delayMs) * 1'000'000u;
    m_timers.push_back({id, period, Nanoseconds() + period, periodic, callback, user});
    m_wake.notify_all();
    return id;
  }

  bool Kill(uint32_t id) {
    std::unique_lock<std::mutex> lock(m_lock);
    auto it =
        std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == m_timers.end()) return false;
    m_timers.erase(it);
    if (std::this_thread::get_id() == m_thread.get_id()) return true;
    m_wake.notify_all();
    // The last timer gone, the thread is waited for until it has ended.
    m_idle.wait(lock,
                [&] { return m_running != id && (!m_timers.empty() || !m_thread.joinable()); });
    return true;
  }

  void Sync() {
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_thread.joinable() || std::this_thread::get_id() == m_thread.get_id()) return;
    uint64_t ticket = ++m_requested;
    m_wake.notify_all();
    m_idle.wait(lock, [&] { return m_completed >= ticket; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_quit) {
      uint64_t ticket = m_requested;
      RunDue(lock);
      m_completed = ticket;
      m_idle.notify_all();
      if (m_requested != ticket) continue;
      if (m_timers.empty()) {
        // No timer left: the thread ends (no clock reading either: a test's clock may be gone);
        // the next timer starts another.
        m_thread.detach();
        m_idle.notify_all();
        return;
      }
      uint64_t now = Nanoseconds();
      uint64_t wait = 50'000'000u;
      for (const Timer& t : m_timers) wait = std::min(wait, t.dueNs > now ? t.dueNs - now : 0);
      if (wait == 0) continue;
      m_wake.wait_for(lock, std::chrono::nanoseconds(wait));
    }
  }

  // Runs each timer whose time has come, once per pass, with the lock left during callbacks.
  void RunDue(std::unique_lock<std::mutex>& lock) {
    if (m_timers.empty()) return;
    uint64_t now = Nanoseconds();
    std::vector<uint32_t> due;
    for (const Timer& t : m_timers)
      if (t.dueNs <= now) due.push_back(t.id);
    for (uint32_t id : due) {
      auto it = std::find_if(m_timers.begin(), m_timers.end(),
                             [id](const Timer& t) { return t.id == id; });
      if (it == m_timers.end()) continue;
      Timer t = *it;
      if (t.periodic) {
        it->dueNs += std::max<uint64_t>(t.periodNs, 1);
        if (it->dueNs <= now) it->dueNs = now + t.periodNs;  // late: no burst of catch-up calls
      } else {
        m_timers.erase(it);
      }
      m_running = id;
      lock.unlock();
      t.callback(id, t.user);
      lock.lock();
      m_running = 0;
      m_idle.notify_all();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::vector<Timer> m_timers;
  std::thread m_thread;
  uint32_t m_lastId = 0;
  uint32_t m_running = 0;
  uint64_t m_requested = 0;
  uint64_t m_completed = 0;
  bool m_quit = false;
};

CTimerThread& Timers() {
  static CTimerThread timers;
  return timers;
}

}  // namespace

uint32_t timeSetEvent(uint32_t delayMs, uint32_t /*resolutionMs*/, TimerCallback callback,
                      void* user, uint32_t flags) {
  if (!callback || delayMs == 0) return 0;
  return Timers().Add(delayMs, callback, user, (flags & TIME_PERIODIC) != 0);
}

MMRESULT timeKillEvent(uint32_t id) {
  return Timers().Kill(id) ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
}

void SyncTimers() { Timers().Sync(); }

}  // namespace host
