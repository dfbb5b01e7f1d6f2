// Task list, task timing and the scheduler loop.
#include "platform/Task.h"

#include <cmath>

#include "host/Clock.h"
#include "platform/HiResClock.h"
#include "platform/Quit.h"

double TaskClockStart = 0.0;
double TaskTimeOffset = 0.0;
uint32_t TaskEnableMask = 0xFFFFFFFFu;

namespace {

double g_currentTime = 0.0;
bool g_running = false;

// Never destroyed, so tasks living in static objects may still leave it at exit.
std::list<CTask*>& TaskList() {
  static std::list<CTask*>* list = new std::list<CTask*>;
  return *list;
}

// True when a runs before b: earlier due time, then greater order.
bool RunsBefore(const CTask& a, const CTask& b) {
  return a.DueTime() < b.DueTime() || (a.DueTime() == b.DueTime() && a.Order() > b.Order());
}

}  // namespace

double TaskCurrentTime() { return g_currentTime; }

int TaskCount() { return static_cast<int>(TaskList().size()); }

CTask::CTask(const CTask& other) { CopyFrom(other); }

CTask& CTask::operator=(const CTask& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

CTask::~CTask() { Stop(); }

void CTask::CopyFrom(const CTask& other) {
  Stop();
  m_endTime = other.m_endTime;
  m_dueTime = other.m_dueTime;
  m_lastRunTime = other.m_lastRunTime;
  m_duration = other.m_duration;
  m_period = other.m_period;
  m_userValue = other.m_userValue;
  m_enableMask = other.m_enableMask;
  m_order = other.m_order;
  m_startCallback = other.m_startCallback;
  m_stepCallback = other.m_stepCallback;
  m_endCallback = other.m_endCallback;
  m_started = other.m_started;
  if (other.m_queued) Requeue();
}

void CTask::StartAt(double delay) {
  m_dueTime = g_currentTime + delay;
  m_started = false;
  m_endTime = m_duration == DBL_MAX ? DBL_MAX : m_dueTime + m_duration;
  Requeue();
}

void CTask::Delay(double seconds) {
  m_dueTime += seconds;
  m_endTime = m_duration == DBL_MAX ? DBL_MAX : m_endTime + seconds;
  if (m_queued) Requeue();
}

void CTask::Stop() {
  if (!m_queued) return;
  TaskList().erase(m_position);
  m_queued = false;
  m_started = false;
}

void CTask::Requeue() {
  std::list<CTask*>& list = TaskList();
  auto from = list.begin();
  if (m_queued) {
    auto next = std::next(m_position);
    // A task whose due time moved earlier than its predecessor's is searched from the front, so
    // the list stays sorted whichever way the time moved.
    bool predecessorFirst =
        m_position == list.begin() || !RunsBefore(*this, **std::prev(m_position));
    if (predecessorFirst && next != list.end() && (*next)->m_dueTime > m_dueTime) return;
    list.erase(m_position);
    m_queued = false;
    if (predecessorFirst) from = next;
  }
  auto at = from;
  while (at != list.end() && !RunsBefore(*this, **at)) ++at;
  m_position = list.insert(at, this);
  m_queued = true;
}

void RunTaskPass() {
  std::list<CTask*>& list = TaskList();
  const double now = static_cast<double>(CHiResClock::Now()) - TaskClockStart + TaskTimeOffset;
  g_currentTime = now;
  while (!list.empty()) {
    CTask* task = list.front();
    if (!(now > task->m_dueTime)) break;
    if ((TaskEnableMask & task->m_enableMask) == 0) {
      // Disabled: wait for the next pass (never due before this pass's time, even when the end
      // time has passed, so the pass does not look at it again).
      task->m_dueTime = now;
      task->Requeue();
      continue;
    }
    if (!task->m_started) {
      task->m_started = true;
      task->m_startCallback.Invoke(task);
      task->m_lastRunTime = now;
    }
    if (now >= task->m_endTime) {
      task->Stop();
      task->m_endCallback.Invoke(task);
      task->m_lastRunTime = now;
      continue;
    }
    if (task->m_queued) {
      task->m_dueTime = now;
      task->m_stepCallback.Invoke(task);
      if (task->m_queued) {
        task->m_lastRunTime = task->m_dueTime;
        double next = now + task->m_period;
        task->m_dueTime = next < task->m_endTime ? next : task->m_endTime;
        task->Requeue();
      }
    }
  }
}

void WaitForNextTask() {
  const std::list<CTask*>& list = TaskList();
  if (list.empty()) return;
  // The clock reading at which the first task is strictly past its due time.
  const long double seconds = static_cast<long double>(list.front()->DueTime()) - TaskTimeOffset +
                              static_cast<long double>(TaskClockStart);
  if (!(seconds * 1e9L < 1.8e19L)) return;  // endless or not a time: nothing to wait for
  // Rounded up: a due time a hair below a whole nanosecond (2.05 s as a double) would otherwise
  // give the present reading, and a clock that moves only when slept would never get past it.
  const long double ns = std::ceil(seconds * 1e9L) + 1.0L;
  host::SleepUntil(ns <= 0.0L ? 0u : static_cast<uint64_t>(ns));
}

void RunTasks() {
  if (g_running) return;
  g_running = true;
  TaskClockStart = static_cast<double>(CHiResClock::Now());
  while (!TaskList().empty() && !IsQuitRequested()) {
    RunTaskPass();
    if (!IsQuitRequested()) WaitForNextTask();
  }
}

void ResetTaskSchedulerForTest() {
  g_running = false;
  g_currentTime = 0.0;
  TaskClockStart = 0.0;
  TaskTimeOffset = 0.0;
  TaskEnableMask = 0xFFFFFFFFu;
}
