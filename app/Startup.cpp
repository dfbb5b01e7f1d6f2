// The game's start-up and shutdown: the factories installed, then the game object created.
#include "Startup.h"

#include <cstdio>
#include <memory>

#include "engine/Core.h"
#include "game/GameCore.h"
#include "host/Clock.h"
#include "host/MessageBox.h"
#include "host/Paths.h"
#include "panorama/WarpItem.h"
#include "platform/Application.h"
#include "platform/DebugLog.h"
#include "platform/Quit.h"
#include "scriptapi/ScriptApi.h"
#include "sound/SoundSystem.h"
#include "ui/JpegItem.h"
#include "ui/Menu.h"
#include "ui/MsgBox.h"
#include "ui/SprItem.h"
#include "ui/items/TextItemLoaders.h"
#include "video/VideoItem.h"
#include "world/WorldLink.h"
#include "world3d/WorldHost.h"

namespace Vorngen {

namespace {
// Slept once before the first factory is installed and once after the sound system is terminated,
// so a start followed by a shutdown spends at least two seconds waiting.
constexpr uint32_t kSettleMs = 1000;
constexpr int kStartupFailureStatus = 1;
constexpr const char* kGameName = "Ombra";

// Set while the program's static objects are constructed: no global string of its own.
std::string& ExeFolder() {
  // Built on the first call, so it is ready even when main.cpp's static object registers the
  // callbacks before this file's own globals would have been constructed.
  static std::string folder;
  return folder;
}

std::string ProgramName() {
  // "/usr/games/ombra" loses its first 11 characters and gives "ombra"; a path that ends in a
  // slash leaves nothing, and the fixed name is returned instead.
  std::string name = CApplication::GetArg(0);
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  return name.empty() ? "ombra" : name;
}

// One line on stderr, whatever the log option, and the message box when a display exists.
void ReportStartupFailure() {
  const CCore* core = CCore::PeekInstance();
  StartupFailure failure = core ? core->GetStartupFailure() : StartupFailure{};
  // Covers two cases with one test: no core exists, or the core exists but recorded no failure.
  if (failure.subject.empty()) failure = {"moteur", "création impossible"};
  const std::string text = failure.subject + ": " + failure.reason;
  std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), text.c_str());
  std::fflush(stderr);
  if (host::HasMessageBoxDisplay()) host::ShowMessageBox(kGameName, text, host::MB_OK, host::IDOK);
}

void OnInit(CApplication* application) {
  if (CreateEngine(ExeFolder())) return;
  // Tested before the report because a false result does not tell a requested quit from a failure;
  // in the other order a script's exit would be shown as an error and end with status 1.
  if (IsQuitRequested()) {  // a script asked to quit, or a signal came, during the creation
    application->AppQuit(RequestedQuitStatus());
    return;
  }
  ReportStartupFailure();
  application->AppQuit(kStartupFailureStatus);
}

void OnExit(CApplication*) { DestroyEngine(); }

// The text goes in as an argument, not as the format, so a percent sign in it is printed as it
// stands.
void OnException(const std::exception& e) { LogMessage("%s", e.what()); }
}  // namespace

bool CreateEngine(const std::string& exeFolder) {
  host::Sleep(kSettleMs);
  // All the installs come before CreateGame, which creates and starts the core and so must find
  // them in place.
  InstallWorldLink();
  InstallSoundLink();
  InstallPanoramaItem();
  RegisterTextItemLoaders();
  InstallCursorItemFactory();
  InstallJpegItemFactory();
  InstallMeshWorld();
  InstallScriptApi();
  InstallVideoItem();
  SetMenuFactory(&NewGameMenu);
  InstallMsgBoxButtons();
  CMsgBox::SetBackgroundSprite("spr\\I_popup_H.SPR");
  CMsgBox::SetButtonSlot(CMsgBox::kSlotA, "spr\\I_popup_H_boutonG.SPR", 185);
  CMsgBox::SetButtonSlot(CMsgBox::kSlotB, "spr\\I_popup_H_boutonD.SPR", 186);
  CMsgBox::SetButtonSlot(CMsgBox::kSlotC, "spr\\I_popup_H_boutonD.SPR", 186);
  CMsgBox::SetButtonSlot(CMsgBox::kSlotD, "spr\\I_popup_H_boutonG.SPR", 185);
  // With an exeFolder of /g/a/b the data root is /g/Datas/, two levels up.
  return CreateGame(exeFolder, host::JoinPath(exeFolder, "../../Datas/"));
}

void DestroyEngine() {
  // The core is deleted while the sound system is still up; swapped, its destructor would run
  // after the sound had been terminated.
  CCore::SetInstance(nullptr);
  TerminateSoundSystem();
  host::Sleep(kSettleMs);
}

void RegisterStartupCallbacks(const std::string& exeFolder) {
  // The callbacks carry no folder of their own, so OnInit reads it back from here when the
  // application shell calls it later.
  ExeFolder() = exeFolder;
  CApplication::SetInitCallback(CAppCallbackPtr(&OnInit));
  CApplication::SetExitCallback(CAppCallbackPtr(&OnExit));
  CApplication::SetExceptionCallback(CExceptionCallbackPtr(&OnException));
}

void RegisterStartupCallbacks() { RegisterStartupCallbacks(host::ExecutableDir()); }

}  // namespace Vorngen
