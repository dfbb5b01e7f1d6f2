// The application shell: program entry, start-up callbacks and the program arguments.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Callback.h"

class CApplication;
using CAppCallback = CFunctionCallback<CApplication*>;
using CAppCallbackPtr = CCallbackPtr<CApplication*>;
using CExceptionCallback = CFunctionCallback<const std::exception&>;
using CExceptionCallbackPtr = CCallbackPtr<const std::exception&>;

// Runs the init callback, the task loop and the exit callback, then ends the process. The game
// registers the callbacks before the entry runs.
class CApplication {
 public:
  static constexpr int kMaxArguments = 256;

  // Stores the arguments, lets SIGINT and SIGTERM request a quit (platform/Quit.h), runs init,
  // RunTasks and exit (exit is skipped when a standard exception escapes: the exception
  // callback gets it) and ends the process with the requested quit's status, else 0.
  // Returns only when the installed exit function returns.
  int AppMain(int argc, char** argv);
  // Runs the exit callback, then ends the process with code.
  void AppQuit(int code);

  static void SetInitCallback(const CAppCallbackPtr& callback);
  static void SetExitCallback(const CAppCallbackPtr& callback);
  static void SetExceptionCallback(const CExceptionCallbackPtr& callback);
  static CAppCallbackPtr& GetInitCallback();
  static CAppCallbackPtr& GetExitCallback();
  static CExceptionCallbackPtr& GetExceptionCallback();

  static int GetArgCount();
  // Index of the first argument equal to name (exact bytes), -1 when none.
  static int FindArg(const char* name);
  // Argument index, or "" when out of range.
  static std::string GetArg(int index);
  // The environment variable's value, or "" when unset.
  static std::string GetEnv(const char* name);
};

// Splits a command line: blanks separate arguments; an argument that begins with a double quote
// runs to the next double quote (which ends it even when more characters follow at once);
// other arguments drop every double quote; backslashes are ordinary characters.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The program entry: copies argv (the first kMaxArguments; the rest are dropped with a log
// line) and runs CApplication::AppMain on them.
int ProgramEntry(int argc, char** argv);

// How the process ends (std::exit unless replaced, for tests). Returns the previous function.
using ExitFunction = void (*)(int code);
ExitFunction SetExitFunction(ExitFunction function);
