/*
 * Checks how a command line is split into arguments and how the program entry runs from init
 * callback to process exit. Plain functions installed as callbacks append names to the shared
 * g_calls list, and the tests compare that list to prove the order of events. The fixture replaces
 * the exit function with one that only records its status, so a run comes back to the test.
 * Scheduler, quit state and callback holders outlive a test, so they are reset before and after
 * it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <csignal>

#include "platform/Application.h"
#include "platform/Quit.h"
#include "platform/Task.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, SplitRules) {
  struct Case {
    const char* line;
    Args args;
  };
  // Blanks and tabs both separate, and a run of them makes no empty argument. Only a quoted pair
  // can give one, as in the case that yields an empty string and then x.
  const Case cases[] = {
      {"", {}},
      {" \t  ", {}},
      {"game.exe", {"game.exe"}},
      {"  a \"b c\" d  ", {"a", "b c", "d"}},
      {"ab\"cd", {"abcd"}},
      {"a\"b c\"d", {"ab", "cd"}},  // quotes inside an unquoted argument are only dropped
      {"\"ab\"cd", {"ab", "cd"}},   // a closing quote ends the argument at once
      {"\"never closed  x", {"never closed  x"}},
      {"\"\" x", {"", "x"}},
      {"C:\\Jeu\\ombra.exe \\\"q", {"C:\\Jeu\\ombra.exe", "\\q"}},  // no escape character
      {"a\t\tb", {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

std::vector<std::string> g_calls;
// Starts at -1, a status that no test expects, so a run that never reaches the exit function can't
// pass as a normal end.
int g_exitCode = -1;
// Returns to its caller, where a real process exit would not; this is what lets the tests look at
// the results afterwards.
void RecordExit(int code) {
  g_calls.push_back("process-exit");
  g_exitCode = code;
}
void OnInit(CApplication*) { g_calls.push_back("init"); }
// The recorded text depends on the interrupt flag, so a test that expects plain "exit" also proves
// that scripts were allowed to run again by then.
void OnExit(CApplication*) {
  g_calls.push_back(ShouldInterruptScripts() ? "exit, scripts stopped" : "exit");
}
void OnException(const std::exception& e) {
  g_calls.push_back(std::string("exception:") + e.what());
}
void ThrowingInit(CApplication*) {
  g_calls.push_back("init");
  throw std::runtime_error("boom");
}

// Global because the callbacks are plain functions and can't carry a pointer to a local task.
CTask g_task;
// With the user value starting at 0, the first step raises it to 1, and the second sees 1, stops
// the task and leaves 2. That gives exactly two "step" entries.
void StepTwice(CTask* task) {
  g_calls.push_back("step");
  if (task->UserValue() == 1) task->Stop();
  task->SetUserValue(task->UserValue() + 1);
}
void StartTask(CApplication*) {
  g_calls.push_back("init");
  // The task keeps its value between tests, and StepTwice counts from 0, so it has to be set
  // before Start.
  g_task.SetUserValue(0);
  g_task.SetStepCallback(CTaskCallbackPtr(&StepTwice));
  g_task.Start();
}

class Application : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_exitCode = -1;
    ResetTaskSchedulerForTest();
    ResetQuitForTest();
    clock.SetAutoAdvance(1'000'000);
    previousExit = SetExitFunction(&RecordExit);
    CApplication::SetExceptionCallback(CExceptionCallbackPtr(&OnException));
    CApplication::SetExitCallback(CAppCallbackPtr(&OnExit));
  }
  // The three callback holders are static members of CApplication, so a functor left here would
  // still be installed in the next test.
  void TearDown() override {
    SetExitFunction(previousExit);
    CApplication::SetInitCallback(CAppCallbackPtr());
    CApplication::SetExitCallback(CAppCallbackPtr());
    CApplication::SetExceptionCallback(CExceptionCallbackPtr());
    ResetTaskSchedulerForTest();
    ResetQuitForTest();
  }
  // Takes the strings by value because argv needs writable buffers. The closing null pointer
  // follows the rule for argv and isn't part of the count. The buffers die on return, while
  // ArgumentAccessors reads the arguments after that.
  int Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return ProgramEntry(static_cast<int>(args.size()), argv.data());
  }
  testsupport::FakeClock clock;
  ExitFunction previousExit = nullptr;
};

TEST_F(Application, MainRunsInitThenTheLoopThenExitAndEndsWithZero) {
  CApplication::SetInitCallback(CAppCallbackPtr(&StartTask));
  Run({"ombra", "-window"});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"init", "step", "step", "exit", "process-exit"}));
  EXPECT_EQ(g_exitCode, 0);
}

// The exit callback is skipped, but the process still ends through the exit function, with status
// 0.
TEST_F(Application, EscapedExceptionGoesToItsCallbackAndSkipsExit) {
  CApplication::SetInitCallback(CAppCallbackPtr(&ThrowingInit));
  Run({"ombra"});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"init", "exception:boom", "process-exit"}));
  EXPECT_EQ(g_exitCode, 0);
}

// An endless task whose step does what the test sets.
void (*g_endlessStep)() = nullptr;
void StepEndlessTask(CTask*) {
  g_calls.push_back("step");
  g_endlessStep();
}
void StartEndlessTask(CApplication*) {
  g_calls.push_back("init");
  g_task.SetStepCallback(CTaskCallbackPtr(&StepEndlessTask));
  g_task.Start();
}

TEST_F(Application, QuitRequestsAndTerminationSignalsEndInOrderWithTheirStatus) {
  struct Case {
    const char* what;
    void (*step)();
    int status;
  };
  // A signal ends with 128 plus its number, so SIGINT (2) gives 130 and SIGTERM (15) gives 143.
  const Case cases[] = {
      {"request", [] { RequestQuit(7); }, 7},
      {"SIGINT", [] { std::raise(SIGINT); }, 128 + SIGINT},
      {"SIGTERM", [] { std::raise(SIGTERM); }, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    // SetUp runs once for the whole test, so the loop has to clear what the previous case left
    // behind.
    g_calls.clear();
    ResetTaskSchedulerForTest();
    ResetQuitForTest();
    g_endlessStep = c.step;
    CApplication::SetInitCallback(CAppCallbackPtr(&StartEndlessTask));
    Run({"ombra"});
    // The endless step never stops its own task, so this must happen before the next case starts
    // it again.
    g_task.Stop();
    // The loop ends after the pass; the exit callback runs with the scripts no longer stopped.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"init", "step", "exit", "process-exit"}))
        << c.what;
    EXPECT_EQ(g_exitCode, c.status) << c.what;
    struct sigaction now {};
    // With a null new action this call only reads the handler now in place.
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << c.what;  // put back when the entry returned
  }
}

TEST_F(Application, AppQuitRunsExitCallbackBeforeEndingWithItsCode) {
  CApplication app;
  app.AppQuit(3);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"exit", "process-exit"}));
  EXPECT_EQ(g_exitCode, 3);
}

TEST_F(Application, SettingAHolderFromItselfKeepsIt) {
  CApplication::SetInitCallback(CAppCallbackPtr(&OnInit));
  CCallback<CApplication*>* before = CApplication::GetInitCallback().Get();
  // Passes the holder to its own setter. The same functor address and a working Invoke afterwards
  // show that it wasn't deleted or cloned on the way.
  CApplication::SetInitCallback(CApplication::GetInitCallback());
  EXPECT_EQ(CApplication::GetInitCallback().Get(), before);
  CApplication::GetInitCallback().Invoke(nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"init"}));
}

TEST_F(Application, ArgumentAccessors) {
  Run({"ombra.exe", "-dev", "Level", "-dev", ""});
  EXPECT_EQ(CApplication::GetArgCount(), 5);
  // "-dev" stands at 1 and 3, and the search gives the first.
  EXPECT_EQ(CApplication::FindArg("-dev"), 1);
  EXPECT_EQ(CApplication::FindArg("level"), -1);  // exact bytes
  EXPECT_EQ(CApplication::FindArg("Level"), 2);
  EXPECT_EQ(CApplication::FindArg(nullptr), 4);  // compared as ""
  EXPECT_EQ(CApplication::GetArg(0), "ombra.exe");
  EXPECT_EQ(CApplication::GetArg(-1), "");
  EXPECT_EQ(CApplication::GetArg(5), "");
  setenv("OMBRA_TEST_VALUE", "42", 1);
  EXPECT_EQ(CApplication::GetEnv("OMBRA_TEST_VALUE"), "42");
  unsetenv("OMBRA_TEST_VALUE");
  EXPECT_EQ(CApplication::GetEnv("OMBRA_TEST_VALUE"), "");

  // A second run replaces the five arguments, and with none left even the empty string is not
  // found.
  Run({});
  EXPECT_EQ(CApplication::GetArgCount(), 0);
  EXPECT_EQ(CApplication::FindArg(""), -1);
}

TEST_F(Application, ArgumentsBeyondTheTableAreDroppedAndLogged) {
  testsupport::LogCapture log;
  std::vector<std::string> args;
  for (int i = 0; i < 300; ++i) args.push_back("arg" + std::to_string(i));
  Run(args);
  EXPECT_EQ(CApplication::GetArgCount(), CApplication::kMaxArguments);
  EXPECT_EQ(CApplication::GetArg(255), "arg255");
  EXPECT_EQ(CApplication::GetArg(256), "");
  EXPECT_EQ(CApplication::FindArg("arg299"), -1);
  // 300 arguments against a table of 256 leaves 44 to drop.
  EXPECT_TRUE(log.Contains("44 arguments ignorés")) << log.Text();
}

}  // namespace
