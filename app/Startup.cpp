// The game's start-up and shutdown of the engine core, until the game object takes them over.
#include "Startup.h"

#include "core/Core.h"
#include "core/save/SaveManager.h"
#include "host/Clock.h"
#include "host/Paths.h"
#include "platform/Application.h"
#include "platform/DebugLog.h"
#include "ui/Interface.h"

namespace Vorngen {

namespace {
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;
constexpr uint32_t kSettleMs = 1000;

void OnInit(CApplication* application) {
  if (!CreateEngine(host::ExecutableDir())) application->AppQuit(0);
}

void OnExit(CApplication*) { DestroyEngine(); }

void OnException(const std::exception& e) { LogMessage("%s", e.what()); }
}  // namespace

bool CreateEngine(const std::string& exeFolder) {
  host::Sleep(kSettleMs);
  CCore::SetInstance(new CCore(exeFolder));
  const std::string dataRoot = host::JoinPath(exeFolder, "../../Datas/");
  CoreCreateParams params;
  params.dataRoot = dataRoot.c_str();
  params.mainInterface = new CInterface(kDesignWidth, kDesignHeight);
  params.saveManager = new CSaveManager();
  params.stringFile = "Txt\\QZ8.bin";
  return CCore::GetInstance()->Create(params);
}

void DestroyEngine() {
  CCore::SetInstance(nullptr);
  host::Sleep(kSettleMs);
}

void RegisterStartupCallbacks() {
  CApplication::SetInitCallback(CAppCallbackPtr(&OnInit));
  CApplication::SetExitCallback(CAppCallbackPtr(&OnExit));
  CApplication::SetExceptionCallback(CExceptionCallbackPtr(&OnException));
}

}  // namespace Vorngen
