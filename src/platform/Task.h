// Cooperative task scheduler: timed tasks in a due-time ordered list, run by RunTasks.
#pragma once

#include <cfloat>
#include <cstdint>
#include <list>

#include "platform/Callback.h"

class CTask;
using CTaskCallback = CFunctionCallback<CTask*>;
using CTaskCallbackPtr = CCallbackPtr<CTask*>;

// One scheduled task. Times are scheduler seconds (since RunTasks began). A task runs when the
// pass time is strictly past its due time: the start callback on its first run, then the step
// callback on every run until the end time, then the end callback, after which it leaves the
// list. Period 0 runs it once in every pass.
class CTask {
 public:
  CTask() = default;
  CTask(const CTask& other);
  CTask& operator=(const CTask& other);
  ~CTask();

  void Start() { StartAt(0.0); }
  void StartAt(double delay);
  void Delay(double seconds);
  void Stop();
  void Requeue();

  void SetStartCallback(const CTaskCallbackPtr& callback) { m_startCallback = callback; }
  void SetStepCallback(const CTaskCallbackPtr& callback) { m_stepCallback = callback; }
  void SetEndCallback(const CTaskCallbackPtr& callback) { m_endCallback = callback; }
  void SetDuration(double seconds) { m_duration = seconds; }  // DBL_MAX: endless
  void SetPeriod(double seconds) { m_period = seconds; }
  void SetOrder(int order) { m_order = order; }
  void SetEnableMask(uint32_t mask) { m_enableMask = mask; }
  void SetUserValue(int32_t value) { m_userValue = value; }

  double EndTime() const { return m_endTime; }
  double DueTime() const { return m_dueTime; }
  double LastRunTime() const { return m_lastRunTime; }
  double Duration() const { return m_duration; }
  double Period() const { return m_period; }
  bool IsQueued() const { return m_queued; }
  bool IsStarted() const { return m_started; }
  int32_t UserValue() const { return m_userValue; }
  uint32_t EnableMask() const { return m_enableMask; }
  int Order() const { return m_order; }

 private:
  friend void RunTaskPass();
  void CopyFrom(const CTask& other);

  double m_endTime = DBL_MAX;
  double m_dueTime = 0.0;
  double m_lastRunTime = 0.0;
  double m_duration = DBL_MAX;
  double m_period = 0.0;
  std::list<CTask*>::iterator m_position;
  CTaskCallbackPtr m_startCallback;
  CTaskCallbackPtr m_stepCallback;
  CTaskCallbackPtr m_endCallback;
  bool m_queued = false;
  bool m_started = false;
  int32_t m_userValue = 0;
  uint32_t m_enableMask = 0xFFFFFFFFu;
  int m_order = 0;
};

// Scheduler state shared by every task.
extern double TaskClockStart;    // clock reading taken when RunTasks began
extern double TaskTimeOffset;    // added to the scheduler time
extern uint32_t TaskEnableMask;  // a task runs only when it shares a bit with this mask
double TaskCurrentTime();        // scheduler time of the current pass
int TaskCount();                 // tasks in the list

// Runs passes until the task list is empty or a quit is requested (platform/Quit.h), sleeping
// between passes until the first task is due. Runs once per process: a second call returns at
// once.
void RunTasks();
// One pass over the due tasks at the current clock time.
void RunTaskPass();
// Sleeps until the first task of the list is due (at once when it is, or the list is empty).
void WaitForNextTask();

// The period of the program's two endless tasks, the window's dispatch and the engine frame:
// at most 60 passes a second, so an idle screen does not keep the processor busy.
constexpr double kEngineTaskPeriod = 1.0 / 60.0;

// Test hook: clears the running flag and the scheduler times so RunTasks can run again.
void ResetTaskSchedulerForTest();
