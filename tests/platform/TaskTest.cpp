#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Quit.h"
#include "platform/Task.h"
#include "support/FakeClock.h"

namespace {

constexpr uint64_t kMs = 1'000'000;

struct Event {
  std::string what;
  double time;
};
std::vector<Event> g_events;

// A step callback that records its task's name and stops the task after a number of runs.
class RecordingStep : public CCallback<CTask*> {
 public:
  RecordingStep(std::string name, int stopAfter)
      : m_name(std::move(name)), m_stopAfter(stopAfter) {}
  RecordingStep* Clone() const override { return new RecordingStep(*this); }
  void Invoke(CTask* task) override {
    g_events.push_back({m_name, TaskCurrentTime()});
    if (++m_runs >= m_stopAfter) task->Stop();
  }

 private:
  std::string m_name;
  int m_stopAfter;
  int m_runs = 0;
};

void RecordStart(CTask*) { g_events.push_back({"start", TaskCurrentTime()}); }
void RecordStep(CTask*) { g_events.push_back({"step", TaskCurrentTime()}); }
void RecordEnd(CTask* task) {
  g_events.push_back({"end", TaskCurrentTime()});
  EXPECT_FALSE(task->IsQueued());
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const Event& e : g_events) names.push_back(e.what);
  return names;
}

class Scheduler : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTaskSchedulerForTest();
    ResetQuitForTest();
    g_events.clear();
  }
  void TearDown() override {
    ResetTaskSchedulerForTest();
    ResetQuitForTest();
  }
  // With an auto-advance, each clock reading moves the time: one when RunTasks begins, one per
  // pass and one per wait between passes.
  testsupport::FakeClock clock;
};

TEST_F(Scheduler, PeriodZeroTasksAlternateOncePerPass) {
  clock.SetAutoAdvance(10 * kMs);
  CTask a, b;
  a.SetStepCallback(CTaskCallbackPtr(new RecordingStep("a", 3)));
  b.SetStepCallback(CTaskCallbackPtr(new RecordingStep("b", 3)));
  a.Start();
  b.Start();
  RunTasks();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "a", "b", "a", "b"}));
  for (size_t i = 0; i < g_events.size(); i += 2) {
    EXPECT_EQ(g_events[i].time, g_events[i + 1].time);  // both in the same pass
    if (i > 0) {
      EXPECT_GT(g_events[i].time, g_events[i - 1].time);
    }
  }
  EXPECT_EQ(TaskCount(), 0);
}

TEST_F(Scheduler, SameDueTimeRunsGreaterOrderFirstThenFirstQueued) {
  clock.SetAutoAdvance(10 * kMs);
  struct Spec {
    const char* name;
    int order;
  };
  const Spec specs[] = {{"low", 0}, {"five-first", 5}, {"one", 1}, {"five-second", 5}, {"neg", -2}};
  std::vector<CTask> tasks(std::size(specs));
  for (size_t i = 0; i < tasks.size(); ++i) {
    tasks[i].SetOrder(specs[i].order);
    tasks[i].SetStepCallback(CTaskCallbackPtr(new RecordingStep(specs[i].name, 1)));
    tasks[i].Start();
  }
  RunTasks();
  EXPECT_EQ(Names(), (std::vector<std::string>{"five-first", "five-second", "one", "low", "neg"}));
}

TEST_F(Scheduler, DurationEndsTheTaskAndAnEmptyListEndsTheLoop) {
  clock.SetAutoAdvance(125 * kMs);  // passes at 0.125, 0.375, 0.625 s (the waits read between)
  CTask task;
  task.SetDuration(0.5);
  task.SetStartCallback(CTaskCallbackPtr(&RecordStart));
  task.SetStepCallback(CTaskCallbackPtr(&RecordStep));
  task.SetEndCallback(CTaskCallbackPtr(&RecordEnd));
  task.Start();
  EXPECT_EQ(task.EndTime(), 0.5);
  RunTasks();
  EXPECT_EQ(Names(), (std::vector<std::string>{"start", "step", "step", "end"}));
  EXPECT_EQ(g_events.front().time, 0.125);
  EXPECT_EQ(g_events.back().time, 0.625);
  EXPECT_EQ(task.LastRunTime(), 0.625);
  EXPECT_FALSE(task.IsQueued());
  EXPECT_EQ(clock.SleepCalls(), 0u);  // a period-0 task is always due: nothing to wait for
}

// Starts a task that records its steps and its end.
void StartRecordedTask(CTask& task, double period, double duration) {
  task.SetPeriod(period);
  task.SetDuration(duration);
  task.SetStepCallback(CTaskCallbackPtr(&RecordStep));
  task.SetEndCallback(CTaskCallbackPtr(&RecordEnd));
  task.Start();
}

TEST_F(Scheduler, PeriodSpacesRunsAndTheLastDueTimeIsClippedToTheEnd) {
  clock.SetAutoAdvance(125 * kMs);
  CTask task;
  StartRecordedTask(task, 0.25, 0.6);
  RunTasks();
  // 0.125 runs (next due 0.375); the wait reads 0.25 and sleeps to just past 0.375, in whole
  // milliseconds: 0.501 runs with the next due time clipped to 0.6; the wait reads 0.626, past
  // it; 0.751 ends it.
  ASSERT_EQ(Names(), (std::vector<std::string>{"step", "step", "end"}));
  EXPECT_EQ(g_events[0].time, 0.125);
  EXPECT_DOUBLE_EQ(g_events[1].time, 0.501);
  EXPECT_DOUBLE_EQ(g_events[2].time, 0.751);
  EXPECT_DOUBLE_EQ(task.DueTime(), 0.6);
}

TEST_F(Scheduler, LoopSleepsUntilTheNextDueTaskAndKeepsThePeriod) {
  clock.SetAutoAdvance(1000);  // 1 us a reading: polling would take a million passes a second
  CTask task;
  StartRecordedTask(task, 0.25, 1.0);
  RunTasks();
  ASSERT_EQ(Names(), (std::vector<std::string>{"step", "step", "step", "step", "end"}));
  for (size_t i = 1; i < g_events.size(); ++i) {
    const double gap = g_events[i].time - g_events[i - 1].time;
    EXPECT_GE(gap, 0.25) << i;
    EXPECT_LT(gap, 0.252) << i;  // woken within the sleep's millisecond
  }
  EXPECT_EQ(clock.SleepCalls(), 4u);  // one sleep before each later run, none while it is due
  EXPECT_GE(clock.SleptMilliseconds(), 999u);
}

TEST_F(Scheduler, WaitGetsPastADueTimeThatIsNotAWholeNanosecond) {
  clock.SetNanoseconds(2'050'000'000);  // 2.05 s: no double holds it exactly
  TaskClockStart = 2.05;
  CTask task;
  StartRecordedTask(task, 0.25, 1.0);
  RunTaskPass();  // due at 0, not past it
  EXPECT_TRUE(g_events.empty());
  WaitForNextTask();
  EXPECT_EQ(clock.SleepCalls(), 1u);
  RunTaskPass();
  EXPECT_EQ(Names(), (std::vector<std::string>{"step"}));
}

TEST_F(Scheduler, QuitRequestEndsTheLoopAfterThePass) {
  clock.SetAutoAdvance(10 * kMs);
  static int quitAfter;
  quitAfter = 2;
  struct QuitStep {
    static void Run(CTask*) {
      g_events.push_back({"quitter", TaskCurrentTime()});
      if (--quitAfter == 0) RequestQuit(5);
    }
  };
  CTask quitter, other;
  quitter.SetStepCallback(CTaskCallbackPtr(&QuitStep::Run));
  other.SetStepCallback(CTaskCallbackPtr(&RecordStep));
  quitter.Start();
  other.Start();
  RunTasks();
  // The pass that asked still runs to its end; no pass follows.
  EXPECT_EQ(Names(), (std::vector<std::string>{"quitter", "step", "quitter", "step"}));
  EXPECT_TRUE(quitter.IsQueued() && other.IsQueued());
  EXPECT_TRUE(IsQuitRequested());
  EXPECT_EQ(RequestedQuitStatus(), 5);
}

TEST_F(Scheduler, StepThatStopsItsTaskLeavesLastRunTime) {
  clock.SetAutoAdvance(10 * kMs);
  CTask task;
  task.SetStepCallback(CTaskCallbackPtr(new RecordingStep("t", 2)));
  task.Start();
  RunTasks();
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(task.LastRunTime(), g_events[0].time);  // the second run did not update it
  EXPECT_LT(task.LastRunTime(), g_events[1].time);
  EXPECT_FALSE(task.IsQueued());
}

TEST_F(Scheduler, SecondRunTasksReturnsAtOnce) {
  clock.SetAutoAdvance(10 * kMs);
  CTask first;
  first.SetStepCallback(CTaskCallbackPtr(new RecordingStep("first", 1)));
  first.Start();
  RunTasks();
  CTask second;
  second.SetStepCallback(CTaskCallbackPtr(&RecordStep));
  second.Start();
  RunTasks();
  EXPECT_EQ(Names(), (std::vector<std::string>{"first"}));
  EXPECT_TRUE(second.IsQueued());
}

TEST_F(Scheduler, DisabledTaskPastItsEndWaitsForTheNextPass) {
  CTask task;
  task.SetDuration(0.1);
  task.SetEnableMask(0x2);
  task.SetStartCallback(CTaskCallbackPtr(&RecordStart));
  task.SetEndCallback(CTaskCallbackPtr(&RecordEnd));
  task.Start();
  TaskEnableMask = 0x1;
  TaskClockStart = static_cast<double>(clock.Nanoseconds()) / 1e9;
  clock.Advance(500);
  RunTaskPass();  // returns: the disabled task is not looked at again in this pass
  EXPECT_TRUE(task.IsQueued());
  EXPECT_EQ(task.DueTime(), TaskCurrentTime());
  EXPECT_TRUE(g_events.empty());
  RunTaskPass();  // same clock time: nothing is due
  EXPECT_TRUE(g_events.empty());

  TaskEnableMask = 0xFFFFFFFFu;
  clock.Advance(10);
  RunTaskPass();
  EXPECT_EQ(Names(), (std::vector<std::string>{"start", "end"}));
  EXPECT_FALSE(task.IsQueued());
}

TEST_F(Scheduler, DelayCopyAndRestartKeepTheListInDueOrder) {
  CTask a, b;
  a.SetStepCallback(CTaskCallbackPtr(new RecordingStep("a", 1)));
  b.SetStepCallback(CTaskCallbackPtr(new RecordingStep("b", 1)));
  a.SetDuration(2.0);
  a.StartAt(1.0);
  b.StartAt(2.0);
  a.Delay(1.5);  // now due at 2.5, after b
  EXPECT_EQ(a.DueTime(), 2.5);
  EXPECT_EQ(a.EndTime(), 4.5);
  b.StartAt(3.0);  // b moves behind a
  b.StartAt(0.5);  // and earlier again, before a
  CTask copy(a);   // a queued copy is queued too, with its own callbacks
  EXPECT_TRUE(copy.IsQueued());
  EXPECT_EQ(TaskCount(), 3);

  TaskClockStart = static_cast<double>(clock.Nanoseconds()) / 1e9;
  clock.Advance(3000);
  RunTaskPass();
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a", "a"}));
  EXPECT_EQ(TaskCount(), 0);
}

}  // namespace
