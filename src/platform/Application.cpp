// Program entry, application callbacks and argument accessors.
#include "platform/Application.h"

#include <cstdlib>
#include <cstring>

#include "platform/DebugLog.h"
#include "platform/Quit.h"
#include "platform/Task.h"

namespace {

// Carries the program from its entry to the end of the process. ProgramEntry copies the arguments
// into file-level storage and hands AppMain a pointer table, which the static accessors then read.
// Callbacks, arguments and the exit function are file-level too, so every CApplication object
// shares them. Both AppMain and AppQuit call BeginShutdown before the exit callback and finish
// through EndProcess.
CAppCallbackPtr g_initCallback;
CAppCallbackPtr g_exitCallback;
CExceptionCallbackPtr g_exceptionCallback;

int g_argCount = 0;
char** g_argTable = nullptr;

std::vector<std::string> g_argStorage;  // owns the texts the table points to
char* g_argPointers[CApplication::kMaxArguments] = {};

ExitFunction g_exit = nullptr;

void EndProcess(int code) {
  if (g_exit)
    g_exit(code);
  else
    std::exit(code);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && IsBlank(line[i])) ++i;
  // For example, "a b"c d"e" gives three arguments: a b, then c, then de. An unclosed quote runs
  // to the end of the line, and a pair of quotes with nothing between gives an empty argument.
  while (i < n) {
    std::string arg;
    if (line[i] == '"') {
      ++i;
      while (i < n && line[i] != '"') arg += line[i++];
      if (i < n) ++i;  // the closing quote
    } else {
      for (; i < n && !IsBlank(line[i]); ++i)
        if (line[i] != '"') arg += line[i];
    }
    while (i < n && IsBlank(line[i])) ++i;
    args.push_back(std::move(arg));
  }
  return args;
}

ExitFunction SetExitFunction(ExitFunction function) {
  ExitFunction old = g_exit;
  // Null brings std::exit back, since EndProcess tests for it.
  g_exit = function;
  return old;
}

int CApplication::AppMain(int argc, char** argv) {
  g_argCount = argc < 0 ? 0 : argc;
  g_argTable = argv;
  HandleTerminationSignals(true);
  try {
    g_initCallback.Invoke(this);
    RunTasks();
    BeginShutdown();
    g_exitCallback.Invoke(this);
  } catch (const std::exception& e) {
    g_exceptionCallback.Invoke(e);
  }
  // The status is read after the exit callback, so a quit requested there still counts.
  EndProcess(IsQuitRequested() ? RequestedQuitStatus() : 0);
  HandleTerminationSignals(false);  // reached only when the exit function returns (tests)
  return 0;
}

void CApplication::AppQuit(int code) {
  BeginShutdown();
  g_exitCallback.Invoke(this);
  EndProcess(code);
}

void CApplication::SetInitCallback(const CAppCallbackPtr& callback) { g_initCallback = callback; }
void CApplication::SetExitCallback(const CAppCallbackPtr& callback) { g_exitCallback = callback; }
void CApplication::SetExceptionCallback(const CExceptionCallbackPtr& callback) {
  g_exceptionCallback = callback;
}
// The getters return the stored objects themselves, so assigning through them replaces the
// registered callback.
CAppCallbackPtr& CApplication::GetInitCallback() { return g_initCallback; }
CAppCallbackPtr& CApplication::GetExitCallback() { return g_exitCallback; }
CExceptionCallbackPtr& CApplication::GetExceptionCallback() { return g_exceptionCallback; }

int CApplication::GetArgCount() { return g_argCount; }

int CApplication::FindArg(const char* name) {
  if (!g_argTable) return -1;
  // A null name is taken as an empty one and finds the first empty argument.
  if (!name) name = "";
  for (int i = 0; i < g_argCount; ++i)
    if (g_argTable[i] && std::strcmp(g_argTable[i], name) == 0) return i;
  return -1;
}

std::string CApplication::GetArg(int index) {
  if (!g_argTable || index < 0 || index >= g_argCount || !g_argTable[index]) return {};
  return g_argTable[index];
}

std::string CApplication::GetEnv(const char* name) {
  // Neither getenv nor the string constructor accepts null, hence both tests.
  const char* value = name ? std::getenv(name) : nullptr;
  return value ? value : "";
}

int ProgramEntry(int argc, char** argv) {
  int count = argc < 0 ? 0 : argc;
  if (count > CApplication::kMaxArguments) {
    LogMessage("Erreur( CApplication \\ ProgramEntry ) : %d arguments ignorés (%d au plus).\n",
               count - CApplication::kMaxArguments, CApplication::kMaxArguments);
    count = CApplication::kMaxArguments;
  }
  // The pointers below lead into these strings, so the vector must be filled first and left
  // unchanged while the table is in use.
  g_argStorage.assign(argv, argv + count);
  // Unused slots become null; with all 256 taken, no null entry closes the table.
  for (int i = 0; i < CApplication::kMaxArguments; ++i)
    g_argPointers[i] = i < count ? g_argStorage[i].data() : nullptr;
  CApplication application;
  application.AppMain(count, g_argPointers);
  return 0;
}
