// The game's start-up and shutdown of the engine core, until the game object takes them over.
#include "Startup.h"

#include <cstdio>
#include <memory>

#include "core/Core.h"
#include "game/GameSaveManager.h"
#include "host/Clock.h"
#include "host/MessageBox.h"
#include "host/Paths.h"
#include "panorama/WarpItem.h"
#include "platform/Application.h"
#include "platform/DebugLog.h"
#include "platform/Quit.h"
#include "scriptapi/ScriptApi.h"
#include "sound/MusicManager.h"
#include "sound/SoundSystem.h"
#include "ui/GameFonts.h"
#include "ui/Interface.h"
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
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;
constexpr uint32_t kSettleMs = 1000;
constexpr int kStartupFailureStatus = 1;
constexpr const char* kGameName = "Ombra";

// The music the data root plays from the start, looping ("Music\\Theme.ogg").
constexpr const char* kStartMusic = "Music\\Theme.ogg";

// The core as the game object will run it: its frame also steps the music manager, which lives
// over the core's own sound manager and goes before it.
class CStartupCore : public CCore {
 public:
  using CCore::CCore;
  ~CStartupCore() override { m_music.reset(); }
  void StartMusic() {
    if (!GetSoundManager()) return;
    m_music = std::make_unique<CMusicManager>(GetSoundManager());
    m_music->SetLoopDelay(0);
    m_music->Playmusic(kStartMusic, 100);
  }
  void OnFrame(bool complete) override {
    CCore::OnFrame(complete);
    if (m_music) m_music->Update();
  }

 private:
  std::unique_ptr<CMusicManager> m_music;
};

// Set while the program's static objects are constructed: no global string of its own.
std::string& ExeFolder() {
  static std::string folder;
  return folder;
}

std::string ProgramName() {
  std::string name = CApplication::GetArg(0);
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  return name.empty() ? "ombra" : name;
}

// One line on stderr, whatever the log option, and the message box when a display exists.
void ReportStartupFailure() {
  const CCore* core = CCore::PeekInstance();
  StartupFailure failure = core ? core->GetStartupFailure() : StartupFailure{};
  if (failure.subject.empty()) failure = {"moteur", "création impossible"};
  const std::string text = failure.subject + ": " + failure.reason;
  std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), text.c_str());
  std::fflush(stderr);
  if (host::HasMessageBoxDisplay()) host::ShowMessageBox(kGameName, text, host::MB_OK, host::IDOK);
}

void OnInit(CApplication* application) {
  if (CreateEngine(ExeFolder())) return;
  if (IsQuitRequested()) {  // a script asked to quit, or a signal came, during the creation
    application->AppQuit(RequestedQuitStatus());
    return;
  }
  ReportStartupFailure();
  application->AppQuit(kStartupFailureStatus);
}

void OnExit(CApplication*) { DestroyEngine(); }

void OnException(const std::exception& e) { LogMessage("%s", e.what()); }
}  // namespace

bool CreateEngine(const std::string& exeFolder) {
  host::Sleep(kSettleMs);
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
  auto* core = new CStartupCore(exeFolder);
  CCore::SetInstance(core);
  const std::string dataRoot = host::JoinPath(exeFolder, "../../Datas/");
  CoreCreateParams params;
  params.dataRoot = dataRoot.c_str();
  params.mainInterface = new CInterface(kDesignWidth, kDesignHeight);
  params.mainInterface->SetSubtitles(true);  // until the game's option exists
  params.saveManager = new CGameSaveManager();
  params.stringFile = "Txt\\QZ8.bin";
  params.fontCount = kGameFontCount;
  params.fonts = kGameFonts;
  if (!core->Create(params)) return false;
  core->BuildMenu();  // the game's menu, from its script; a root without one starts without
  core->StartMusic();
  return true;
}

void DestroyEngine() {
  CCore::SetInstance(nullptr);
  TerminateSoundSystem();
  host::Sleep(kSettleMs);
}

void RegisterStartupCallbacks(const std::string& exeFolder) {
  ExeFolder() = exeFolder;
  CApplication::SetInitCallback(CAppCallbackPtr(&OnInit));
  CApplication::SetExitCallback(CAppCallbackPtr(&OnExit));
  CApplication::SetExceptionCallback(CExceptionCallbackPtr(&OnException));
}

void RegisterStartupCallbacks() { RegisterStartupCallbacks(host::ExecutableDir()); }

}  // namespace Vorngen
