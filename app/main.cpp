// Program entry of the game: the start-up callbacks and the scheduler loop.
#include "platform/Application.h"
#include "platform/DebugLog.h"
#include "platform/Task.h"

namespace {

// Until the engine core exists, the game's start-up runs a short task and ends.
constexpr int kStartupPasses = 3;

CTask g_startupTask;
int g_passes = 0;

void StartupStep(CTask* task) {
  if (++g_passes >= kStartupPasses) task->Stop();
}

void OnInit(CApplication*) {
  DebugPrint("Ombra : initialisation\n");
  g_startupTask.SetStepCallback(CTaskCallbackPtr(&StartupStep));
  g_startupTask.Start();
}

void OnExit(CApplication*) { DebugPrint("Ombra : fin (%d passes)\n", g_passes); }

void OnException(const std::exception& e) { LogMessage("%s", e.what()); }

struct StartupCallbacks {
  StartupCallbacks() {
    CApplication::SetInitCallback(CAppCallbackPtr(&OnInit));
    CApplication::SetExitCallback(CAppCallbackPtr(&OnExit));
    CApplication::SetExceptionCallback(CExceptionCallbackPtr(&OnException));
  }
} g_startupCallbacks;

}  // namespace

int main(int argc, char** argv) { return ProgramEntry(argc, argv); }
