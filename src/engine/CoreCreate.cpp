// Engine core: creation in its fixed order, the window and display options, the display reset,
// the window event hook, the disc prompt, the quit key and shutdown.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/DataBase.h"
#include "core/Languages.h"
#include "core/SoundLink.h"
#include "core/WorldLink.h"
#include "core/files/FileManager.h"
#include "core/files/StringManager.h"
#include "core/print/PrintManager.h"
#include "core/save/InputRecorder.h"
#include "core/save/SaveManager.h"
#include "core/screen/Transition.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectXProbe.h"
#include "display/InputState.h"
#include "display/KeyNames.h"
#include "engine/Core.h"
#include "engine/CoreLinks.h"
#include "engine/VideoLink.h"
#include "host/Clock.h"
#include "host/CodePage.h"
#include "host/Display.h"
#include "host/FileCheck.h"
#include "host/FileLock.h"
#include "host/GlContext.h"
#include "host/MessageBox.h"
#include "image/Color.h"
#include "image/PixelFormat.h"
#include "image/Texture.h"
#include "panorama/WarpItem.h"
#include "platform/Application.h"
#include "platform/DebugLog.h"
#include "platform/Quit.h"
#include "platform/Task.h"
#include "render3d/3DWorld.h"
#include "render3d/Camera.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "text/FontManager.h"
#include "ui/Interface.h"
#include "ui/Menu.h"
#include "ui/MsgBox.h"
#include "ui/SprItem.h"
#include "world/Decor.h"
#include "world/Level.h"
#include "world/Scene.h"
#include "world/SpwItem.h"
#include "world/ZoneItem.h"

namespace Vorngen {

namespace {
// A display reset opens the window again unless the reset follows a lost full-screen display.
bool g_recreateWindow = true;
// A disc prompt is on screen.
bool g_promptOpen = false;

constexpr const char* kMainScript = "Scp\\Global.scp";
constexpr const char* kInterfaceScript = "Scp\\Interface.scp";
// The disc prompt's frames are no more frequent than the scheduler's.
constexpr uint32_t kPromptFrameMs = static_cast<uint32_t>(kEngineTaskPeriod * 1000.0);
constexpr int kSaveSlots = 20;
constexpr float kThumbnailScale = 0.25f;
// This number goes through KeyCodeOf before it is compared with InputState.lastKey, whereas
// kKeyAlt is handed to IsKeyHeld as it stands.
constexpr int kKeyF4 = 62;
constexpr int kKeyAlt = 122;

// Passes window activation on to the core. The user pointer is compared with the current instance
// before it is used, so an event that arrives once that core is no longer the instance touches
// nothing. The result is true on both paths.
bool CoreEventHook(const host::WindowEvent& event, void* user) {
  auto* core = static_cast<CCore*>(user);
  if (CCore::PeekInstance() != core) return true;
  if (event.kind == host::WindowEventKind::Activate) core->OnActivateApp(true);
  if (event.kind == host::WindowEventKind::Deactivate) core->OnActivateApp(false);
  return true;
}

// The window argument is ignored: the core is looked up at call time, and nothing happens when
// there is none.
void DisplayRestoreThunk(CDirectDrawWindow* /*window*/) {
  if (CCore* core = CCore::PeekInstance()) core->DisplayRestoreCallback();
}

void QuitKeyThunk(void*) { CCore::QuitKeyCallback(); }

// Given to the display layer by CreateWindow as its source for the game size. Without a core it
// answers 640x480, the same size ReadWindowOptions falls back to.
void ReadGameSize(int& width, int& height) {
  CCore* core = CCore::PeekInstance();
  width = core ? core->GetGameWidth() : 640;
  height = core ? core->GetGameHeight() : 480;
}
}  // namespace

// ---- creation ----

bool CCore::InitialisalizeLoader() {
  // The table holds plain function pointers. The lambdas below convert to them because they
  // capture nothing, which works since kWorld is static and constexpr.
  struct Loader {
    bool (*registerLoader)();
    const char* name;
  };
  // The world's loaders through its link; the panorama's directly.
  static constexpr auto kWorld = [](const char* className) {
    IWorldLink* link = GetWorldLink();
    // Without a world link there is nothing to register with, and that counts as success.
    return !link || link->RegisterItemLoader(className);
  };
  const Loader loaders[] = {{[] { return kWorld("CFixedViewItem"); }, "CFixedView"},
                            {&CWarpItem::RegisterLoader, "CWarpItem"},
                            {[] { return kWorld("CSpwItem"); }, "CSpwItem"},
                            {[] { return kWorld("CZoneItem"); }, "CZoneItem"},
                            {[] { return kWorld("CViewItem"); }, "CViewItem"}};
  // Registration follows the table's order and stops at the first loader that refuses, so those
  // after it stay unregistered.
  for (const Loader& loader : loaders) {
    if (!loader.registerLoader()) {
      LogMessage("Erreur( CCore \\ InitialisalizeLoader ) : Erreur initialisation loader %s. !\n",
                 loader.name);
      return false;
    }
  }
  return true;
}

// Must run before the file, font and window setup in Create: the language index, the data set and
// the character set chosen here are handed to them. The switches are on only for exactly "1".
void CCore::ReadCreationOptions() {
  std::string value;
  GetOption("LOG", value);
  m_logOn = value == "1";
  SelectLanguage();
  GetOption("dataset", value);
  // "0" or empty is the first set; a value outside the three sets falls back to it.
  m_dataset = value == "1" ? 2 : value == "2" ? 3 : 1;
  GetOption("bCenterMouse", value);
  m_centerMouse = value == "1";
}

void CCore::SelectLanguage() {
  std::string loc;
  GetOption("LOC", loc);
  // An unknown language sets only the index, to French; the code page and character set keep the
  // values they already had.
  if (const GameLanguage* language = FindGameLanguage(loc)) {
    m_languageIndex = language->index;
    m_codePage = language->codePage;
    m_charset = language->charset;
    return;
  }
  m_languageIndex = kLanguageFR;
}

// Keeps the subject and reason in m_startupFailure, logs them, and returns false so that Create
// can return the call directly.
bool CCore::FailStartup(const std::string& subject, const std::string& reason) {
  m_startupFailure = {subject, reason};
  LogMessage("Erreur( CCore \\ Create ) : %s : %s.\n", subject.c_str(), reason.c_str());
  return false;
}

// Returns false only when another process holds the lock, with m_startupFailure already filled in.
// A lock that cannot be taken for another reason fills problem and still returns true. A root that
// is empty or does not start with '/' takes no lock at all.
bool CCore::LockUsersFolder(const std::string& dataRoot, std::string& problem) {
  if (dataRoot.empty() || dataRoot.front() != '/') return true;
  const std::string users = UsersFolderBeside(dataRoot);
  std::error_code error;
  // The error_code overload keeps a folder that cannot be made from throwing out of the startup.
  std::filesystem::create_directories(users, error);
  const std::string path = (std::filesystem::path(users) / ".lock").string();
  // The lock is a member so that it lasts beyond this call.
  m_usersLock = std::make_unique<host::CFileLock>();
  long holder = 0;
  std::string reason;
  switch (m_usersLock->Take(path, &holder, &reason)) {
    case host::CFileLock::Result::Taken:
      return true;
    case host::CFileLock::Result::Held:
      // The process number is quoted only when Take reported one; holder stays 0 otherwise and the
      // shorter message is used.
      m_startupFailure = {users, holder > 0 ? "déjà utilisé par le jeu lancé (processus " +
                                                  std::to_string(holder) + ")"
                                            : std::string("déjà utilisé par le jeu lancé")};
      return false;
    case host::CFileLock::Result::Failed:
      break;
  }
  // Only the Failed case gets here, as the other two return. The text goes back to the caller
  // because the log is not started yet.
  problem = "verrou " + path + " impossible : " + reason + ", le jeu continue sans";
  return true;
}

// Each step returns at its first failure and leaves what was built so far to Destroy. m_created
// turns true only once the interface's script is initialised, so a failed attempt does not count
// as a creation.
bool CCore::Create(const CoreCreateParams& params) {
  if (m_created) {
    LogMessage(
        "Erreur( CCore \\ Create ) : Erreur l'objet Core ne peut être instancié qu'une fois !\n");
    return false;
  }
  // Drops the reason left by an earlier attempt, so that an empty m_startupFailure after a false
  // return means no failure was recorded, as when a script asks to quit.
  m_startupFailure = {};
  if (!params.mainInterface) {
    LogMessage("Erreur( CCore \\ Create ) : le pointeur sur interface est nul !\n");
    return FailStartup("CCore::Create", "pas d'interface principale");
  }
  // Both pointers start on the same object. Destroy compares them before deleting, so the
  // interface is not freed twice.
  m_curInterface = m_mainInterface = params.mainInterface;
  // Both are the core's from here on, whether or not the creation goes through.
  m_saveManager = params.saveManager;
  InitialisalizeLoader();

  ReadCreationOptions();
  // Before the log starts: a start refused leaves the log of the game that runs alone.
  std::string lockProblem;
  if (!LockUsersFolder(m_devMode && params.dataRoot ? params.dataRoot : m_installPath, lockProblem))
    return false;
  if (!StartDebugLog((m_exeFolder + "report.log").c_str(), true, true))
    LogMessage("Erreur( Vorngen \\ OnInitialize ) : Création log impossible.\n");
  // The lock was tried before the log existed, so its problem is reported only now.
  if (!lockProblem.empty()) LogMessage("Erreur( CCore \\ Create ) : %s.\n", lockProblem.c_str());
  LogMessage("Info( CCore \\ Create ) : Chargeurs d'items enregistrés, langue %d, données %d.\n",
             m_languageIndex, m_dataset);
  // Without a readable configuration every option would silently take its default.
  const std::string configProblem =
      host::DescribeTextFileProblem(host::CheckTextFile(m_configPath));
  if (!configProblem.empty()) return FailStartup(m_configPath, configProblem);

  // The core goes along as the user pointer, which OnMediaMissing casts back.
  m_fileManager->SetMediaCallback(&CCore::OnMediaMissing, this);
  m_fileManager->SetDataFolder("datas");
  m_fileManager->SetLanguageIndex(m_languageIndex);
  // The index comes from the "dataset" option as ReadCreationOptions mapped it: "1" gives 2, "2"
  // gives 3, anything else gives 1.
  m_fileManager->SetQualityIndex(m_dataset);
  bool filesOk;
  // Development mode takes the root from the caller and names no install list; otherwise the
  // installation folder and its INS list are used.
  if (m_devMode) {
    m_fileManager->SetRoot(params.dataRoot);
    filesOk = m_fileManager->ReadInstallList(nullptr);
  } else {
    m_fileManager->SetRoot(m_installPath.c_str());
    filesOk = m_fileManager->ReadInstallList("INS\\Install.ins");
  }
  if (!filesOk) {
    LogMessage("Erreur( CCore \\ Create ) : Erreur création file manager !\n");
    // The file manager's own path and problem are preferred; fixed texts stand in when it left
    // either one empty.
    const std::string& problem = m_fileManager->GetInstallListProblem();
    return FailStartup(m_fileManager->GetInstallListPath().empty()
                           ? std::string("INS\\Install.ins")
                           : m_fileManager->GetInstallListPath(),
                       problem.empty() ? "liste d'installation refusée" : problem);
  }
  LogMessage("Info( CCore \\ Create ) : Gestionnaire de fichiers créé.\n");
  if (!params.stringFile || !m_stringManager->Load(params.stringFile)) {
    LogMessage("Erreur( CCore \\ Create ) : Erreur creation gestionnaire de string !\n");
    return FailStartup(params.stringFile ? params.stringFile : "(fichier de textes)",
                       "fichier de textes absent, illisible ou endommagé");
  }
  LogMessage("Info( CCore \\ Create ) : Gestionnaire de string créé.\n");
  AllocTabCursor();
  if (!CanCreateWindow()) {
    m_startupFailure = {"fenêtre", "création refusée par le jeu"};
    return false;
  }
  if (!CreateWindow()) {
    LogMessage("Erreur( CCore \\ Create ) : Erreur creation fenetre !\n");
    // CreateWindow fills m_windowError only from a caught exception. When no display mode is
    // available it stays empty, hence the general text.
    return FailStartup("fenêtre", m_windowError.empty() ? "ouverture impossible" : m_windowError);
  }
  LogMessage("Info( CCore \\ Create ) : Fenêtre %dx%d créée.\n", m_gameWidth, m_gameHeight);
  if (IWorldLink* world = GetWorldLink()) world->InitializeSprLib();
  m_centeredView = m_centerMouse;
  m_frameTask->SetStepCallback(CTaskCallbackPtr(&CCore::FrameStepCallback));
  // The period is in seconds: kPromptFrameMs multiplies the same constant by 1000 to get
  // milliseconds.
  m_frameTask->SetPeriod(kEngineTaskPeriod);
  m_frameTask->Start();
  InputState.onKeyUp = CInputCallbackPtr(&QuitKeyThunk);

  if (!m_fontManager->Create(params.fontCount, params.fonts, m_charset)) {
    LogMessage("Erreur( CCore \\ Create ) : Erreur creation gestionnaire de font. !\n");
    return FailStartup("polices", "création impossible");
  }
  LogMessage("Info( CCore \\ Create ) : Gestionnaire de font créé.\n");
  ISoundLink* sound = GetSoundLink();
  // Sound is optional only as a whole: without a link the creation goes on with no sound manager,
  // but a link that cannot open its system stops it.
  if (sound && !sound->OpenSoundSystem(m_window->window)) {
    LogMessage("Erreur( CCore \\ Create ) : Erreur initialisation SoundManager( static ) !\n");
    return FailStartup("son", "ouverture impossible");
  }
  m_soundManager = sound ? sound->NewSoundManager() : nullptr;
  if (m_soundManager) RegisterSoundManager(m_soundManager);
  LogMessage("Info( CCore \\ Create ) : Son initialisé.\n");

  // Stays false without a save manager, so a null one in the parameters ends the creation here. A
  // thumbnail size counts only if both sides are non-zero; with 160 by 0, for instance, the slots
  // are set up with the 0.25 scale instead.
  bool savesOk = false;
  if (m_saveManager) {
    m_saveManager->SetServices(m_saveServices.get());
    if (params.thumbnailWidth && params.thumbnailHeight)
      savesOk = m_saveManager->Init(kSaveSlots, params.thumbnailWidth, params.thumbnailHeight);
    else
      savesOk = m_saveManager->InitByScale(kSaveSlots, kThumbnailScale);
  }
  if (!savesOk) {
    LogMessage("Erreur( CCore \\ Create ) : Erreur creation sauvegarde !\n");
    return FailStartup("sauvegardes", "initialisation impossible");
  }
  LogMessage("Info( CCore \\ Create ) : Sauvegardes créées.\n");
  m_scriptManager->SetRootPath(m_fileManager->GetRoot().c_str());
  if (!m_scriptManager->Create(kMainScript)) {
    LogMessage("Erreur( CCore \\ Create ) : Erreur creation script manager. !\n");
    // Returning without FailStartup leaves m_startupFailure empty, which tells a requested quit
    // apart from a broken script.
    if (IsQuitRequested()) return false;  // the script asked to quit, or was stopped for it
    const std::string& error = m_scriptManager->GetMainScriptError();
    return FailStartup(kMainScript, error.empty() ? "exécution impossible" : error);
  }
  LogMessage("Info( CCore \\ Create ) : Script manager créé.\n");
  CWarpItem::SetCameraScreen(0.0f, 1.0f, 0.0f, 1.0f);
  CWarpItem::SetCameraDeadScreen(0.1f, 0.9f, 0.1f, 0.9f);

  // The interface goes through three stages in this order, pre-creation, creation, then its
  // script's initialisation, and a refusal at one skips the rest.
  if (!m_curInterface->PreCreate(kInterfaceScript)) {
    LogMessage("Erreur( CCore \\ Create ) : Erreur precreate interface !\n");
    return FailStartup(kInterfaceScript, "pré-création de l'interface impossible");
  }
  if (!m_curInterface->Create(kInterfaceScript)) {
    LogMessage("Erreur( CCore \\ Create ) : Erreur allocation interface !\n");
    return FailStartup(kInterfaceScript, "création de l'interface impossible");
  }
  if (!m_curInterface->InitializeScript()) {
    LogMessage("Erreur( CCore \\ Create ) : Erreur postcreate interface !\n");
    if (IsQuitRequested()) return false;
    return FailStartup(kInterfaceScript, "initialisation du script de l'interface impossible");
  }
  LogMessage("Info( CCore \\ Create ) : Interface créée.\n");

  m_created = true;
  m_inputRecorder = new CInputRecorder();
  // Needs the window to be open already: CreateWindow settles both m_hardware and the texture
  // format used here.
  InitTextures();
  m_3dWorld = New3DWorld();
  m_3dWorld->SetupDevice();
  SetupCameras();
  host::Display().SetTitle(m_windowTitle.c_str());
  // g_recreateWindow is still true at this point, so this goes through a whole reset: resources
  // released, the window opened again, then textures, cameras and the rest restored.
  ResetDevice();
  // Attached after the reset, so DisplayRestoreCallback cannot be reached this way while the
  // creation is still going on.
  SetActivationCallback(CWindowCallbackPtr(&DisplayRestoreThunk));
  LogMessage("Info( CCore \\ Create ) : Moteur créé.\n");
  return true;
}

void CCore::SetWindowTitle(const std::string& title) {
  // The title is kept as well as shown, because CreateWindow passes it to each window it opens
  // later.
  m_windowTitle = title;
  host::Display().SetTitle(m_windowTitle.c_str());
}

// Repeated after each display reset, since CreateWindow reads the resolution again and may change
// it. The interface camera follows the interface's own size and the game camera the window's.
void CCore::SetupCameras() {
  auto setup = [](CCamera& camera, int w, int h) {
    camera.SetCenter(C2DVector(w * 0.5f, h * 0.5f));
    // The last column and row are inclusive: 640x480 gives a viewport of 0, 0, 639, 479 around the
    // centre 320, 240.
    camera.SetViewport(CIntRect(0, 0, w - 1, h - 1));
    // Pi times 19/45 is 76 degrees, expressed in radians.
    camera.SetFov(static_cast<float>(3.14159265358979323846) * (19.0f / 45.0f), w, h, w, h);
    camera.SetNear(1.5f);
    camera.SetFar(100000.0f);
  };
  if (m_mainInterface)
    setup(*m_interfaceCamera, m_mainInterface->GetScreenWidth(),
          m_mainInterface->GetScreenHeight());
  setup(*m_gameCamera, m_gameWidth, m_gameHeight);
}

void CCore::InitTextures() {
  // Work textures exist only on the hardware path: slots 0 to 4 hold sides 256 down to 16.
  if (!m_hardware) return;
  unsigned side = 256;
  for (auto& texture : m_textures) {
    // A slot that already has a texture keeps the object, and only its surface is initialised
    // again.
    if (!texture) texture = std::make_unique<CTexture>();
    try {
      texture->image.Surface().Initialize(side, side, *m_textureFormat,
                                          kSurfaceTexture | kSurfaceManaged);
    } catch (const std::exception& e) {
      // A failure costs only this slot: the side is still halved below, so the later slots keep
      // their own sizes.
      LogMessage("Erreur( CCore \\ InitTextures ) : texture %u : %s\n", side, e.what());
    }
    side /= 2;
  }
}

void CCore::DestroyTextures() {
  for (auto& texture : m_textures) texture.reset();
}

void CCore::ReadWindowOptions() {
  std::string value;
  GetOption("bScreenResolution", value);
  m_resolutionChosen = true;
  // atoi gives 0 for an empty or non-numeric text, which lands in the default case. "2" gives
  // 1024x768 and marks the resolution as chosen; "7" gives 640x480 and does not.
  switch (std::atoi(value.c_str())) {
    case 1:
      m_gameWidth = 800, m_gameHeight = 600;
      break;
    case 2:
      m_gameWidth = 1024, m_gameHeight = 768;
      break;
    case 3:
      m_gameWidth = 1280, m_gameHeight = 1024;
      break;
    default:
      m_gameWidth = 640, m_gameHeight = 480;
      m_resolutionChosen = false;
      break;
  }
  GetOption("bUseHardware", value);
  // Only a wish at this stage: CreateWindow clears it when no hardware window could be opened.
  m_hardware = value == "1";
  GetOption("bSoftBilinear", value);
  m_softBilinear = value == "1";
  GetOption("bUse32BitsSprites", value);
  m_use32BitSprites = value == "1";
  // This is the format asked of the window. CreateWindow replaces it with the back buffer's real
  // one, except for a full-screen software window, which keeps the request.
  GetOption("bUse32BitsScreen", value);
  *m_screenFormat = CPixelFormat(value == "1" ? kFormatX8R8G8B8 : kFormatR5G6B5);
}

bool CCore::CreateWindow() {
  // The core is made inactive while its window is replaced; OnActivateApp(true) below makes it
  // active again once the new one is open.
  if (m_appActive) OnActivateApp(false);
  m_windowError.clear();

  ReadWindowOptions();
  SetGameSizeReader(&ReadGameSize);
  host::Display().SetGlWanted(m_hardware);
  try {
    // Separates the two attempts: it turns true only when the hardware Open returned without
    // throwing, and the software path runs in the other cases.
    bool hardwareOpen = false;
    // The formats are logged and, in the same call, their absence rules out the hardware path.
    if (m_hardware && LogZBufferFormats("display", "Direct3D HAL")) {
      // A device that cannot be set up leaves the software path.
      try {
        m_window->Open(m_gameWidth, m_gameHeight, *m_screenFormat,
                       m_fullScreen ? kWindowFullScreen | kWindowDirect3D : kWindowDirect3D,
                       CPixelFormat(kFormatD16), m_windowTitle.c_str());
        hardwareOpen = true;
        *m_screenFormat = BackBufferSurface.format;
      } catch (const std::exception& e) {
        LogMessage("Erreur( CCore \\ CreateWindow ) : Direct3D refusé (%s), rendu logiciel.\n",
                   e.what());
      }
    } else if (m_hardware) {
      host::CGlContext* gl = host::Display().GlContext();
      const std::string why = gl ? gl->SetupError() : host::Display().LastError();
      LogMessage(
          "Info( CCore \\ CreateWindow ) : pas de périphérique Direct3D (%s), rendu logiciel.\n",
          why.empty() ? "pas de contexte OpenGL 3.3" : why.c_str());
    }
    if (!hardwareOpen) {
      // Cleared so that the format choice below, InitTextures and DestroyTextures follow the
      // window that really opened rather than the option.
      m_hardware = false;
      // Without a display mode there is no path left to try: the application is told to quit and
      // the caller gets false.
      if (!LogDisplayModes("display")) {
        LogMessage("Erreur( CCore \\ CreateWindow ) : Erreur initialisation Direct Draw.\n");
        CApplication().AppQuit(0);
        return false;
      }
      m_window->Open(m_gameWidth, m_gameHeight, *m_screenFormat,
                     m_fullScreen ? kWindowFullScreen | kWindowBlitPresent : 0, CPixelFormat(),
                     m_windowTitle.c_str());
      if (!m_fullScreen) *m_screenFormat = BackBufferSurface.format;
    }
  } catch (const std::exception& e) {
    LogMessage("Erreur( CCore \\ CreateWindow ) : %s\n", e.what());
    // The display's own message is preferred to the exception's text when there is one.
    const std::string& display = host::Display().LastError();
    m_windowError = display.empty() ? e.what() : display;
    return false;
  }
  m_window->SetEventHook(&CoreEventHook, this);
  if (m_fullScreen) host::Display().ShowCursor(false);
  m_window->Clear(CColor(0), 0);
  OnActivateApp(true);

  if (!m_fullScreen) {
    // In a window the desktop decides the depth, so the option is brought into line with it: 15 or
    // 16 bits write "0", 32 bits write "1", and another depth, such as 24, leaves the option
    // alone.
    int depth = host::Display().DesktopBitsPerPixel();
    if (depth == 15 || depth == 16)
      SetOption("bUse32BitsScreen", "0");
    else if (depth == 32)
      SetOption("bUse32BitsScreen", "1");
  }
  // Hardware textures need an alpha channel whatever the screen uses; in software they share the
  // screen's format.
  if (m_hardware) {
    *m_textureFormat = *m_textureFormat2 = CPixelFormat(kFormatA8R8G8B8);
  } else {
    *m_textureFormat = *m_textureFormat2 = *m_screenFormat;
  }
  return true;
}

// ---- display reset ----

void CCore::ReleaseDeviceResources() {
  // First half of a reset, run while the old window still exists. RestoreDeviceResources is its
  // counterpart, and a resource released here needs its refresh there.
  CSprItem::FlushSpriteCache();
  OnReleaseDevice();
  if (m_transition) m_transition->ReleaseResources();
  if (m_3dWorld) m_3dWorld->ReleaseDeviceResources();
  // m_hardware still describes the window being left. CreateWindow may change it, so this test has
  // to come before the new window.
  if (m_hardware) DestroyTextures();
  m_quickSaved = false;
  // The save is made before UnActivate, while the scene is still active. Without a level or a save
  // manager m_quickSaved stays false and nothing is loaded back.
  if (HasCurLevel()) {
    // Only a quick save made by this reset is loaded back afterwards.
    if (m_saveManager) m_quickSaved = m_saveManager->Save(0, nullptr, 0);
    CScene* scene = PeekCurScene();
    // The panorama's shared resources are released only for scenes of kind 0, and before the scene
    // itself is deactivated.
    if (scene && scene->GetKind() == 0) CWarpItem::ReleaseStatics();
    if (scene) scene->UnActivate();
  }
  // The active module is held apart from the stack, so both are visited; the stack may contain
  // null entries.
  if (!m_moduleStack.empty() || m_activeModule) {
    if (m_activeModule) m_activeModule->ReleaseResources();
    for (CScriptedObject* object : m_moduleStack)
      if (object) object->ReleaseResources();
  }
  if (m_saveManager) m_saveManager->ReleaseSurfaces();
  if (m_menu) m_menu->ReleaseResources();
  if (m_curInterface) m_curInterface->ReleaseResources();
  CMsgBox::ReleaseResources();
  if (IWorldLink* world = GetWorldLink()) world->ReleaseSprLib();
}

bool CCore::RestoreDeviceResources() {
  // The sprite library comes back first, as it was released last, so it is there for everything
  // refreshed below.
  if (IWorldLink* world = GetWorldLink()) world->InitializeSprLib();
  CMsgBox::Refresh();
  if (m_curInterface) m_curInterface->Refresh();
  if (!m_moduleStack.empty() || m_activeModule) {
    if (m_activeModule) m_activeModule->Refresh();
    for (CScriptedObject* object : m_moduleStack)
      if (object) object->Refresh();
  }
  if (m_menu) m_menu->Refresh();
  if (m_saveManager) m_saveManager->RestoreSurfaces();
  if (HasCurLevel()) {
    // The scene is activated before the quick save is loaded over it.
    if (CScene* scene = PeekCurScene()) scene->Activate();
    if (m_saveManager && m_quickSaved) m_saveManager->Load(-1, 0);
  }
  // The quick save serves one restore only.
  m_quickSaved = false;
  // Reads the hardware flag and texture format again, as the new window may have settled on
  // others.
  InitTextures();
  SetupCameras();
  if (m_3dWorld) m_3dWorld->RestoreDeviceResources();
  if (m_transition) m_transition->Refresh();
  OnRestoreDevice();
  return true;
}

// Releases, reopens the window if wanted, then restores. When the window cannot be opened the
// resources stay released and the caller gets false.
bool CCore::ResetDevice() {
  ReleaseDeviceResources();
  if (g_recreateWindow) {
    if (!CreateWindow()) {
      LogMessage("Erreur( CCore \\ Create ) : Erreur creation fenetre !\n");
      return false;
    }
  }
  // The flag skips the window for a single reset; the next one opens it again unless
  // DisplayRestoreCallback clears it once more.
  g_recreateWindow = true;
  return RestoreDeviceResources();
}

// Acts only for a full-screen display that can no longer render. Clearing the flag before the
// request makes the reset keep the present window and only release and restore its resources.
void CCore::DisplayRestoreCallback() {
  if (!m_window->CanRender() && m_fullScreen) {
    g_recreateWindow = false;
    RequestRecreateWindow();
  }
}

void CCore::Quit() {
  // Like a posted quit message: the window's dispatch ends the program at its next pass, outside
  // the frame step that asked for it.
  if (m_window->opened)
    m_window->quitPosted = true;
  else
    CApplication().AppQuit(0);
}

void CCore::CenterMouse() {
  // Only the position held in InputState is set: 1280x1024 gives 640, 512.
  InputState.mouseX = static_cast<int32_t>(m_gameWidth * 0.5);
  InputState.mouseY = static_cast<int32_t>(m_gameHeight * 0.5);
}

// Runs on a key release, so Alt has to be still down when F4 comes up; letting go of Alt first
// does not quit.
void CCore::QuitKeyCallback() {
  if (InputState.lastKey == KeyCodeOf(kKeyF4) && IsKeyHeld(kKeyAlt)) CApplication().AppQuit(0);
}

// ---- disc prompt ----

bool CCore::OnMediaMissing(int discIndex, void* user) {
  // Answers the file manager's request for a disc. True means a drive was set for it, or that a
  // prompt already open has taken the request over; false means development mode, no core, or a
  // cancelled prompt.
  auto* core = static_cast<CCore*>(user);
  if (!core || core->m_devMode) return false;
  // The file manager counts discs from 0 and the prompt from 1: index 0 is disc 1.
  const int disc = discIndex + 1;
  int drive = core->FindMediaDrive(disc);
  // Drive 0 stands for not found. A disc already in a drive is accepted without a prompt.
  if (drive) {
    core->m_fileManager->SetDiscDrive(disc, drive);
    return true;
  }
  int target = disc;
  // The frame steps run by the prompt's own loop can ask for a disc again. Such a request only
  // changes the disc waited for: if disc 1 is awaited and disc 2 is asked for, the outer loop goes
  // on with 2 and sets its drive at the end.
  if (g_promptOpen) {
    core->m_discWanted = disc;
    return true;
  }
  // Each return from here on must clear this flag, or later requests would only change
  // m_discWanted and never show a prompt.
  g_promptOpen = true;
  core->m_inputState.SetPaused(false);
  core->ShowCursor(true);
  core->SetCursor(14);
  core->m_cursorReturned = false;

  // With a window open the prompt is the engine's own message box, kept alive by frame steps;
  // otherwise a system message box is used.
  if (core->m_window->opened) {
    core->m_window->Clear(CColor(0xFF000000), 0);
    core->UpdateSoundAndFlip();
    // This and m_queueHeld are let go after the loop, before the cancelled case returns, so both
    // outcomes free them.
    core->m_notificationsHeld = true;
    core->m_discWanted = disc;
    core->ShowMessageTBox(nullptr, core->GetMediaPromptText(disc).c_str(), false, false, 0);
    core->m_queueHeld = true;
    bool shown = core->m_inputState.IsActive();
    core->ShowCursor(false);
    // -1 matches no disc number, so the loop looks at the drives at least once.
    core->m_discFound = -1;
    // The window keeps being served: closing it, or a quit request, cancels the prompt (the
    // close then ends the program at the dispatch task's next run).
    bool cancelled = false;
    while (core->m_discFound != core->m_discWanted) {
      PumpWindowEvents();
      if (core->m_window->quitPosted || IsQuitRequested()) {
        cancelled = true;
        break;
      }
      core->FrameStep();
      // The wanted disc is read again at each turn because the frame step just above may have
      // changed it.
      drive = core->FindMediaDrive(core->m_discWanted);
      if (drive)
        core->m_discFound = core->m_discWanted;
      else
        host::Sleep(kPromptFrameMs);
    }
    // Taken after the loop for the same reason: the drive found belongs to the last disc wanted,
    // not necessarily to the first.
    target = core->m_discWanted;
    // A found disc leaves the box up for one more second; a cancelled prompt closes at once.
    if (!cancelled) host::Sleep(1000);
    core->CloseMessageBox();
    core->m_notificationsHeld = false;
    core->m_queueHeld = false;
    core->ShowCursor(shown);
    if (cancelled) {
      CScriptFunction::ExitGame();
      g_promptOpen = false;
      return false;
    }
  } else {
    // No frame step runs here, so the disc cannot change between turns. OK checks the drives again
    // and asks anew when the disc is still missing.
    for (;;) {
      std::string text = core->GetMediaPromptText(disc);
      std::string caption = core->GetMediaPromptCaption();
      // Without anyone to answer, the box answers Cancel rather than asking for ever.
      if (host::ShowMessageBox(caption, text, host::MB_OKCANCEL, host::IDCANCEL) ==
          host::IDCANCEL) {
        CScriptFunction::ExitGame();
        g_promptOpen = false;
        return false;
      }
      drive = core->FindMediaDrive(disc);
      if (drive) break;
    }
  }
  core->m_fileManager->SetDiscDrive(target, drive);
  g_promptOpen = false;
  return true;
}

// ---- shutdown ----

bool CCore::Destroy() {
  // Shutdown is traced once: the destructor runs it again on an emptied core.
  const bool trace = m_created;
  auto step = [trace](const char* what) {
    if (trace) LogMessage("Info( CCore \\ Destroy ) : %s.\n", what);
  };
  if (m_videoItem) {
    // The script manager is still complete at this point. The "End" notification needs the item's
    // handle and name, so it is queued before the delete.
    m_videoItem->Stop();
    m_scriptManager->QueueActionNotify(m_videoItem->GetScriptHandle(),
                                       m_videoItem->GetName().c_str(), "End", nullptr, 0);
    delete m_videoItem;
    m_videoItem = nullptr;
  }
  m_videoPlaying = false;

  m_warpStateSaved = false;
  while (m_activeModule) CloseActiveModule();
  m_moduleStack.clear();
  step("Modules fermés");

  CWarpItem::ReleaseStatics();
  // Every level goes in the next call, so a destruction still pending has nothing left to name.
  m_levelToDestroy.clear();
  DestroyLevels();
  step("Niveaux détruits");

  // The list is emptied after the deletes so that a second run of Destroy finds nothing to free.
  for (CItem* item : m_globalItems) delete item;
  m_globalItems.clear();
  step("Items détruits");

  delete m_menu;
  // The pointers are nulled as they are freed, because the destructor runs this function again and
  // deleting null does nothing.
  m_menu = nullptr;
  m_menuUp = false;
  delete m_saveManager;
  m_saveManager = nullptr;
  DestroyMask();
  FreeTabCursor();
  m_carriedItem = nullptr;
  m_previousCursorItem = nullptr;
  step("Menu, sauvegardes et curseurs détruits");

  // The managers are emptied, not deleted, and only after the modules, levels and items above are
  // gone.
  m_dataBase->Clear();
  m_stringManager->Clear();
  m_scriptManager->Destroy();
  m_fontManager->DeleteFonts();
  m_fileManager->Reset();
  DestroyPrintManager();
  step("Gestionnaires détruits");

  // A replaced interface is freed separately; when both pointers are the same object, only the
  // delete below applies.
  if (m_curInterface != m_mainInterface) delete m_curInterface;
  delete m_mainInterface;
  m_curInterface = m_mainInterface = nullptr;
  step("Interfaces détruites");

  if (m_hardware) DestroyTextures();
  if (m_soundManager) {
    // Taken out of the set of known managers before the delete, so no dangling pointer stays
    // listed there.
    m_soundManagers.erase(m_soundManager);
    delete m_soundManager;
    m_soundManager = nullptr;
  }
  delete m_inputRecorder;
  m_inputRecorder = nullptr;
  delete m_3dWorld;
  m_3dWorld = nullptr;
  CWarpItem::ResetShared();
  // The switches every zone and sprite share, set by scripts and dialogues, as a program starts.
  CZoneItem::SetMouseEnabled(true);
  CZoneItem::SetHandleIsolatedZone(false);
  CSpwItem::SetMouseEnabled(true);
  CSpwItem::SetFPS(15);

  step("Son et monde 3D détruits");
  IWorldLink* world = GetWorldLink();
  // The result of Destroy is that of the sprite library's release alone, and true when there is no
  // world link.
  bool released = !world || world->ReleaseSprLib();
  // Lets Create run again on this core and keeps a second Destroy from being traced.
  m_created = false;
  step("Moteur détruit");
  return released;
}

}  // namespace Vorngen
