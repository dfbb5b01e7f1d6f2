// Engine core object: the single instance, construction from "config.ini", configuration access,
// engine time and the current level, decor and scene accessors.
#include "engine/Core.h"

#include <cstdlib>
#include <cstring>

#include "core/DataBase.h"
#include "core/files/FileManager.h"
#include "core/files/ScriptFileSource.h"
#include "core/files/StringManager.h"
#include "core/print/PrintServices.h"
#include "core/screen/Fader.h"
#include "display/DirectDrawWindow.h"
#include "engine/CoreLinks.h"
#include "host/Clock.h"
#include "host/FileLock.h"
#include "host/Paths.h"
#include "host/Profile.h"
#include "host/Random.h"
#include "image/PixelFormat.h"
#include "image/Texture.h"
#include "platform/DebugLog.h"
#include "platform/HiResClock.h"
#include "platform/Task.h"
#include "render3d/Camera.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "text/FontManager.h"
#include "world/Decor.h"
#include "world/Level.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {
// Owning raw pointer: SetInstance deletes what it holds, and a core's destructor clears it only
// when it points to that core.
CCore* g_instance = nullptr;
// Engine time reached when the application was last deactivated.
double g_savedEngineTime = 0.0;
// Profile strings are read into buffers of this many bytes, terminator included.
constexpr size_t kProfileBytes = 260;

// Peeks, since asking for the log flag must not create a core. While GetInstance is still
// constructing one, the pointer is null and this answers false.
bool ReadCoreLogFlag() {
  CCore* core = CCore::PeekInstance();
  return core && core->IsLogOn();
}

// The fader's "Fader" / "Black" reaches its script through the engine's queue.
void QueueFaderNotify(int handle, const char* name, const char* event, void* data, int value) {
  // Without a core there is no queue to take the event, and it is dropped.
  if (CCore* core = CCore::PeekInstance())
    core->GetScriptManager().QueueActionNotify(handle, name, event, data, value);
}
}  // namespace

// ---- single instance ----

namespace {
// Wrappers are needed because a pointer to a function returning CCore* does not convert to one
// returning IEngine*.
IEngine* GetEngineInstance() { return CCore::GetInstance(); }
IEngine* PeekEngineInstance() { return CCore::PeekInstance(); }
// Installed before main, so that the layers below reach the engine from the first frame.
const bool g_engineAccessInstalled = (SetEngineAccess(&GetEngineInstance, &PeekEngineInstance), true);
}  // namespace

CCore* CCore::GetInstance() {
  // g_instance is set only once the constructor has returned, so PeekInstance gives null during
  // construction. If the core's own allocation fails, the result is null and the next call tries
  // again.
  if (!g_instance) g_instance = new (std::nothrow) CCore();
  return g_instance;
}

CCore* CCore::PeekInstance() { return g_instance; }

void CCore::SetInstance(CCore* core) {
  // Without this test, passing the current core again would delete it and then keep a dangling
  // pointer.
  if (core == g_instance) return;
  // The old core stays the instance while it shuts down, so its shutdown is still logged.
  delete g_instance;
  // The deleted core's destructor has set the pointer to null by now, so this assignment must come
  // after the delete.
  g_instance = core;
}

// Only forgets the pointer; no core is deleted here.
void CCore::StaticMembersInit() {
  g_savedEngineTime = 0.0;
  g_instance = nullptr;
}

// ---- construction ----

CCore::CCore() : CCore(host::ExecutableDir()) {}

CCore::CCore(const std::string& exeFolder)
    : m_gameCamera(std::make_unique<CCamera>()),
      m_interfaceCamera(std::make_unique<CCamera>()),
      m_screenFormat(std::make_unique<CPixelFormat>()),
      m_textureFormat(std::make_unique<CPixelFormat>()),
      m_textureFormat2(std::make_unique<CPixelFormat>()),
      m_window(std::make_unique<CDirectDrawWindow>()),
      m_frameTask(std::make_unique<CTask>()),
      m_fontManager(std::make_unique<CFontManager>([this](int& width, int& height) {
        // Read at each call through the captured core, so a game size changed after construction
        // is seen.
        width = m_gameWidth;
        height = m_gameHeight;
      })),
      m_scriptManager(std::make_unique<CScriptManager>()),
      m_dataBase(std::make_unique<CDataBase>()),
      m_stringManager(std::make_unique<CStringManager>()),
      m_fileManager(std::make_unique<CFileManager>()),
      m_exeFolder(exeFolder) {
  // The saved engine time restarts with each core; the instance pointer is left alone so that
  // SetInstance can still delete the core this one replaces.
  g_savedEngineTime = 0.0;
  // HasCurLevel compares this iterator with end(), which is valid only once it belongs to
  // m_levels.
  m_curLevel = m_levels.end();
  m_fileManager->SetOwner(this);
  m_scriptSource = std::make_unique<CScriptFileSource>(*m_fileManager);
  // The core keeps ownership of the source. m_scriptSource is declared before m_scriptManager, so
  // it is destroyed after the manager that points to it.
  m_scriptManager->SetSource(m_scriptSource.get());
  m_scriptManager->SetHost(this);
  CFader::SetNotifier(&QueueFaderNotify);
  m_stringManager->SetFileManager(m_fileManager.get());
  m_dataBaseServices = std::make_unique<CCoreDataBaseServices>(*this);
  m_saveServices = std::make_unique<CCoreSaveServices>(*this);
  m_dataBase->SetServices(m_dataBaseServices.get());
  InstallCoreLinks();
  // Paths are built by plain concatenation: "C:/Game" becomes "C:/Game/", giving
  // "C:/Game/config.ini". An empty folder stays empty, which leaves the file name relative.
  if (!m_exeFolder.empty() && m_exeFolder.back() != '/') m_exeFolder += '/';
  InstallLogFlagReader();
  host::Srand(host::TimeGetTime());
  // Must follow the slash step above, because the configuration path is built from m_exeFolder.
  ReadConfiguration();
}

// Destroy runs while the members still exist and while PeekInstance can still return this core.
// The pointer is cleared last, and a core that is not the instance leaves it alone.
CCore::~CCore() {
  CCore::Destroy();
  ClearQueue();
  if (g_instance == this) g_instance = nullptr;
}

void CCore::InstallLogFlagReader() {
  // A reader installed before (a test's log capture) stays in place.
  LogFlagReader previous = SetLogFlagReader(&ReadCoreLogFlag);
  // The setter returns the reader it replaced, so ours is installed first and a foreign one is
  // then put back.
  if (previous && previous != &ReadCoreLogFlag) SetLogFlagReader(previous);
}

// One string serves all the options because GetOption overwrites it even when the key is missing,
// leaving "" and so false or 0. The flags compared with "1" accept nothing else, while those going
// through atoi take any nonzero number: "2" turns DEBUGGER on but not DEVMODE.
void CCore::ReadConfiguration() {
  m_configPath = m_exeFolder + "config.ini";
  std::string value;
  GetOption("DVDMODE", value);
  m_dvdMode = value == "1";
  GetOption("DEMOMODE", value);
  m_demoMode = value == "1";
  GetOption("DEVMODE", value);
  m_devMode = value == "1";
  // Depends on DEVMODE having been read above. In development mode the INSTALL path of the file is
  // ignored.
  if (m_devMode) {
    m_installPath = m_exeFolder;
  } else {
    GetConfigValue("INSTALL", "PATH", m_installPath);
  }
  GetOption("DEBUGGER", value);
  m_debugger = std::atoi(value.c_str()) != 0;
  GetConfigValue("INSTALL", "LANGUAGE", m_language);
  GetOption("bFullScreen", value);
  m_fullScreen = std::atoi(value.c_str()) != 0;
  LoadFlags();
}

// ---- configuration ----

bool CCore::GetConfigValue(const char* section, const char* key, std::string& out) const {
  out = host::GetProfileString(section, key, "", m_configPath);
  // Leaves room for the terminator: a value of 300 characters is cut to 259.
  if (out.size() >= kProfileBytes) out.resize(kProfileBytes - 1);
  // A key that is present but empty gives false, just like a missing one.
  return !out.empty();
}

// Writes the file only; members already filled by ReadConfiguration keep their values.
bool CCore::SetConfigValue(const char* section, const char* key, const char* value) {
  std::string reason;
  if (host::WriteProfileString(section, key, value, m_configPath, &reason)) return true;
  LogMessage("Erreur ( CCore \\ SetConfigValue ) : écriture impossible de %s dans %s (%s)\n", key,
             m_configPath.c_str(), reason.c_str());
  return false;
}

bool CCore::GetOption(const char* key, std::string& out) const {
  return GetConfigValue("OPTION", key, out);
}

bool CCore::SetOption(const char* key, const char* value) {
  return SetConfigValue("OPTION", key, value);
}

void CCore::LoadFlags() {
  std::string value;
  GetOption("FLAGS", value);
  // A missing entry reads as "", which gives 0.
  m_flags = std::atoi(value.c_str());
}

void CCore::SaveFlags() { SetOption("FLAGS", std::to_string(m_flags).c_str()); }

void CCore::SetGameVersion(int major, int minor, int patch) {
  m_gameVersion[0] = major;
  m_gameVersion[1] = minor;
  m_gameVersion[2] = patch;
  // Tells a version given as 0.0.0 from one never given.
  m_gameVersionSet = true;
}

void CCore::GetGameVersion(int& major, int& minor, int& patch) const {
  major = m_gameVersion[0];
  minor = m_gameVersion[1];
  patch = m_gameVersion[2];
}

// ---- time ----

double CCore::GetEngineTime() const {
  // While inactive the clock is not consulted, so the time stays at the value saved on
  // deactivation.
  if (!m_appActive) return g_savedEngineTime;
  return static_cast<double>(CHiResClock::Now()) - m_activationClock + m_timeBase;
}

int CCore::UpdateFrameTime() {
  // Whole milliseconds, fraction dropped: 12.3456 s gives 12345. GetFrameTime returns this same
  // value until the next call.
  m_frameTime = static_cast<int>(GetEngineTime() * 1000.0);
  return m_frameTime;
}

// Engine time is the clock since activation plus the time gathered before it. With base 12,
// activation at clock 100 and deactivation at 130, 42 is saved; after reactivation at 500, clock
// 503 gives 45, so the pause is not counted. A repeated activation let through would throw the
// time back to the last saved value.
void CCore::OnActivateApp(bool active) {
  if (active == m_appActive) return;  // the time bases move only on a change
  if (active) {
    m_timeBase = g_savedEngineTime;
    m_activationClock = static_cast<double>(CHiResClock::Now());
    m_appActive = true;
  } else {
    g_savedEngineTime = static_cast<double>(CHiResClock::Now()) - m_activationClock + m_timeBase;
    m_appActive = false;
  }
  // No frame runs while inactive: the sounds the managers repeat themselves wait for the focus.
  for (auto& entry : m_soundManagers) entry.first->OnAppActivate(active);
}

// ---- current level, decor and scene ----

bool CCore::HasCurLevel() const { return m_curLevelValid && m_curLevel != m_levels.end(); }

CLevel* CCore::GetCurLevel() { return HasCurLevel() ? m_curLevel->second : nullptr; }

// Exact, case-sensitive lookup; the current level does not change.
CLevel* CCore::FindLevel(const std::string& name) const {
  auto it = m_levels.find(name);
  return it == m_levels.end() ? nullptr : it->second;
}

// Callers must check for null, as a std::string cannot be built from it.
const char* CCore::GetCurLevelName() {
  if (!HasCurLevel()) {
    LogMessage("Erreur( CCore \\ GetCurLevelName ) : Erreur curlevel invalide !\n");
    return nullptr;
  }
  return m_curLevel->second->GetName().c_str();
}

const char* CCore::GetCurLevelFileName() {
  if (!HasCurLevel()) {
    LogMessage("Erreur( CCore \\ GetCurLevelFileName ) : Erreur curlevel invalide !\n");
    return nullptr;
  }
  return m_curLevel->second->GetFileName().c_str();
}

const char* CCore::GetCurDecorName() {
  if (!HasCurLevel()) {
    LogMessage("Erreur( CCore \\ GetCurDecorName ) : Erreur curlevel invalide !\n");
    return nullptr;
  }
  CDecor* decor = m_curLevel->second->GetCurDecorPtr();
  // A level without a current decor gives null without a log, unlike a missing level.
  return decor ? decor->GetName().c_str() : nullptr;
}

const char* CCore::GetCurSceneName() {
  if (!HasCurLevel()) {
    LogMessage("Erreur( CCore \\ GetCurSceneName ) : Erreur curlevel invalide !\n");
    return nullptr;
  }
  CDecor* decor = m_curLevel->second->GetCurDecorPtr();
  // Uses the peeking accessor, so a missing decor or scene gives null silently.
  CScene* scene = decor ? decor->PeekCurScene() : nullptr;
  return scene ? scene->GetName().c_str() : nullptr;
}

CDecor* CCore::GetCurDecorPtr() {
  CLevel* level = GetCurLevel();
  return level ? level->GetCurDecorPtr() : nullptr;
}

CScene* CCore::GetCurScenePtr() {
  CDecor* decor = GetCurDecorPtr();
  // A missing level or decor returns without a log; only a decor that has no current scene is
  // reported below.
  if (!decor) return nullptr;
  CScene* scene = decor->PeekCurScene();
  if (!scene)
    LogMessage("Erreur( CDecor \\ GetCurScenePtr ) : Erreur iterateur de scene invalide !\n");
  return scene;
}

CScene* CCore::PeekCurScene() {
  CDecor* decor = GetCurDecorPtr();
  return decor ? decor->PeekCurScene() : nullptr;
}

}  // namespace Vorngen
