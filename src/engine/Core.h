// Engine core object: the single instance that owns the managers, the window, the loaded levels,
// the module stack, the cursors and the deferred command queue, and runs the frame step.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "core/Languages.h"
#include "core/PauseState.h"
#include "core/files/FileManager.h"
#include "engine/CoreCommand.h"
#include "render3d/3DVector.h"
#include "render3d/Quaternion.h"
#include "script/ScriptManager.h"

namespace host {
class CFileLock;
}

class CTask;

namespace Vorngen {

class C3DWorld;
class CCamera;
class CDataBase;
class CDecor;
class CDirectDrawWindow;
class CFontManager;
class CImage;
class CInputRecorder;
class CInterface;
class CItem;
class CLevel;
class CMenu;
class CPixelFormat;
class CPrintManager;
class CSaveManager;
class CScene;
class CScriptFileSource;
class CSoundManagerEx;
class CStringManager;
class CTexture;
class CCoreDataBaseServices;
class CCoreSaveServices;
class CEnginePrintServices;
class CTgaPicture;
class CTransition;
class IVideoItem;
using VideoItemFactory = IVideoItem* (*)();
struct FontDescription;
class CIntRect;

// What the game gives to CCore::Create. Unless the core is already created, it takes ownership
// of the main interface and of the save manager, also when the creation then fails.
struct CoreCreateParams {
  const char* dataRoot = nullptr;
  CInterface* mainInterface = nullptr;
  CSaveManager* saveManager = nullptr;
  const char* stringFile = nullptr;
  int fontCount = 0;
  const FontDescription* fonts = nullptr;
  int thumbnailWidth = 0;
  int thumbnailHeight = 0;
};

// Why CCore::Create failed: the file (or the part of the engine) that failed and the reason, in
// a few words as the user reads them; empty while nothing failed.
struct StartupFailure {
  std::string subject;
  std::string reason;
};

// One cursor slot: the cursor item (owned by the global item list) and its sprite file.
struct CursorSlot {
  CItem* item = nullptr;
  std::string file;
};

class CCore : public IFileManagerOwner, public IScriptHost, public IEngine {
 public:
  static constexpr int kCursorCount = 16;
  static constexpr int kWaitCursor = 15;

  // Reads "config.ini" in the executable's folder.
  CCore();
  // Reads "config.ini" in the given folder, which then stands for the executable's folder.
  explicit CCore(const std::string& exeFolder);
  ~CCore() override;
  CCore(const CCore&) = delete;
  CCore& operator=(const CCore&) = delete;

  // ---- single instance ----
  // The instance; creates a plain core when there is none.
  static CCore* GetInstance();
  // The instance or null; never creates one.
  static CCore* PeekInstance();
  // Deletes the current instance (once) and keeps the given one.
  static void SetInstance(CCore* core);
  static void StaticMembersInit();

  // ---- configuration ----
  bool GetConfigValue(const char* section, const char* key, std::string& out) const;
  bool SetConfigValue(const char* section, const char* key, const char* value);
  bool GetOption(const char* key, std::string& out) const override;
  bool SetOption(const char* key, const char* value);
  void LoadFlags();
  void SaveFlags();
  void SetGameVersion(int major, int minor, int patch) override;
  bool IsDevelopmentMode() const override { return m_devMode; }
  bool IsDevMode() override { return m_devMode; }
  bool IsDebuggerEnabled() override { return m_debugger; }
  const std::string& GetConfigPath() const { return m_configPath; }
  const std::string& GetExeFolder() const { return m_exeFolder; }

  // ---- creation, display, shutdown ----
  virtual bool Create(const CoreCreateParams& params);
  const StartupFailure& GetStartupFailure() const { return m_startupFailure; }
  virtual bool Destroy();
  bool CreateWindow();
  // The window's title, kept for every later opening of the window.
  void SetWindowTitle(const std::string& title);
  const std::string& GetWindowTitle() const { return m_windowTitle; }
  bool ResetDevice();
  bool InitialisalizeLoader();
  void Quit();
  // The script functions' hooks: the mouse to the centre of the game screen, and Quit.
  void CenterMouse() override;
  void ExitGame() override { Quit(); }
  // Called by the window on every activation change.
  void DisplayRestoreCallback();
  // The window's event hook: activation changes move the engine time bases.
  void OnActivateApp(bool active);
  // The key-release hook: Alt+F4 quits.
  static void QuitKeyCallback();
  // The file manager's callback for a file on a disc whose drive is not known.
  static bool OnMediaMissing(int discIndex, void* core);

  // ---- virtual operations (hooks and overridable work) ----
  virtual void OnFrame(bool complete);
  virtual void OnFrameBegin() {}
  virtual void OnVideoEnd() {}
  virtual void OnVideoStart() {}
  virtual void OnSceneDrawn() {}
  virtual void OnSceneDraw() {}
  virtual void OnInterfaceDrawn() {}
  virtual void OnInterfaceDraw() {}
  virtual void OnRestoreDevice();
  virtual void OnReleaseDevice();
  virtual bool CanCreateWindow() { return true; }
  virtual void OnReInitGame() {}
  virtual bool IsSkipPressed(const char* /*name*/, bool /*once*/) { return false; }
  virtual std::string GetMediaPromptText(int /*disc*/) { return std::string(); }
  virtual std::string GetMediaPromptCaption() { return std::string(); }
  virtual int FindMediaDrive(int /*disc*/) { return 0; }
  bool LoadLevel(const char* file) override;
  void SetCurLevel(const char* level, const char* decor, const char* scene,
                   const char* view) override;
  void SetPendingLevel(const char* decor, const char* scene, const char* view) override;
  virtual bool RunModule(CScriptedObject* module);
  virtual CScriptedObject* CreateModule(const char* /*name*/) { return nullptr; }
  virtual void CloseModule();
  virtual void HoldModule();
  virtual void UnholdModule();
  virtual void ActivateTopModule();
  virtual void CloseActiveModule();
  virtual CTransition* CreateTransition(int /*kind*/) { return nullptr; }
  virtual void OnTransitionDone(CTransition* /*transition*/) {}
  virtual bool UpdateSoundNow();
  virtual void RequestRecreateWindow();
  void OnScriptEvent(ScriptHandle handle, const char* item, const char* event, void* data,
                     int32_t value) override;
  virtual const char* OnCommand(const char* /*name*/, const char* /*args*/) { return nullptr; }

  // Frame phases, in this order in the frame step; 1 ends the frame at once.
  virtual int UpdateVideo();
  virtual int MainLoop();
  virtual int UpdateModule();
  virtual int UpdateMenu();
  virtual int UpdateLevel();
  virtual int UpdateCursor();
  virtual int DrawFps(const double stats[3]);
  virtual int UpdateTransition();
  virtual int UpdateSoundAndFlip();
  virtual int EndFrame();
  virtual int UpdateSceneSequence();
  virtual int DispatchUpdate();

  // ---- frame step and command queue ----
  // The frame task's step: nothing unless created, renderable and active.
  static void FrameStepCallback(CTask* task);
  void FrameStep();
  bool StartVideo(const char* file, int x, int y, int width, int height, const char* subtitles);
  bool StopVideo();
  void SkipVideo() { m_videoFinished = true; }
  bool DestroyLevel(const char* name);
  bool DestroyAllLevel();
  size_t GetQueuedCommandCount() const { return m_commands.size(); }
  void HoldQueue(bool held) { m_queueHeld = held; }
  void HoldNotifications(bool held) { m_notificationsHeld = held; }

  // ---- levels and scene changes ----
  bool SetCurLevelByName(const char* name);
  void DestroyLevels();
  void SetCurCamera(const CQuaternion& orientation, const C3DVector& position, float fov);
  bool SetCameraView(const char* view, bool smooth);
  bool SetPendingDecor(const char* name);
  bool SetPendingScene(const char* name);
  void StartSceneSequence(const char* decor, const char* scene, const char* view, const char* video,
                          const char* firstView) override;
  void SetRestoreOrientation(bool on) { m_restoreOrientation = on; }
  const char* GetCurLevelName();
  const char* GetCurLevelFileName();
  const char* GetCurDecorName();
  const char* GetCurSceneName();
  CLevel* GetCurLevel();
  CDecor* GetCurDecorPtr() override;
  CScene* GetCurScenePtr() override;
  // The current scene or null, without a log: for callers that ask every frame.
  CScene* PeekCurScene();
  CLevel* FindLevel(const std::string& name) const;
  size_t GetLevelCount() const { return m_levels.size(); }
  bool IsChangePending() const { return m_pendingChange; }
  bool IsCameraPending() const { return m_pendingCamera; }
  const std::string& GetPendingDecor() const { return m_pendingDecor; }
  const std::string& GetPendingScene() const { return m_pendingScene; }
  const std::string& GetPendingView() const { return m_pendingView; }
  bool IsSceneSequenceRunning() const { return m_sceneSequence; }
  int GetSceneSequenceState() const { return m_sequenceState; }
  bool IsWarpStateSaved() const { return m_warpStateSaved; }
  // The decor and scene that were current when the last level switch was performed; "" before.
  const std::string& GetLastDecorName() const { return m_lastDecorName; }
  const std::string& GetLastSceneName() const { return m_lastSceneName; }

  // ---- modules ----
  void RunModuleCommand(CCoreCommand& command);
  CScriptedObject* GetActiveModule() const { return m_activeModule; }
  const std::vector<CScriptedObject*>& GetModuleStack() const { return m_moduleStack; }
  bool IsModuleRunning() const { return m_moduleRunning; }
  bool IsModuleHeld() const { return m_moduleHeld; }

  // ---- cursors and input state ----
  bool AllocTabCursor();
  void FreeTabCursor();
  bool Cursor(int index, const char* file);
  bool SetCursor(int index) override;
  void ReleaseCursor() { m_cursorReleased = true; }
  CItem* GetCurCursorItem() override;
  CItem* FindCursorItem(const char* file);
  void SetWaitCursor(CItem* item);
  void SetCursorItem(CItem* item, float dx, float dy);
  void ClearCursorItem();
  CItem* GetCarriedItem() const { return m_carriedItem; }
  bool ShowCursor(bool show) override;
  bool CenterView(bool on);
  void SetCurInterface(CInterface* interface);
  void ForceCursor(bool on, bool highlighted = false);
  int GetCurrentCursor() const { return m_currentCursor; }
  const CursorSlot* GetCursorSlot(int index) const;
  CPauseState& GetInputState() override { return m_inputState; }
  float GetCursorX() const { return m_cursorX; }
  float GetCursorY() const { return m_cursorY; }
  bool IsCenteredView() const { return m_centeredView; }
  void SetCursorFollowsScene(bool on) { m_cursorFollowsScene = on; }
  void SetCursorAboveCarried(bool on) { m_cursorAboveCarried = on; }
  void SetCarriedAlwaysShown(bool on) { m_carriedAlwaysShown = on; }
  void ClaimCursor() override { m_cursorClaimed = true; }
  bool IsCursorClaimed() const override { return m_cursorClaimed; }

  // ---- global items, ignored names, mask ----
  bool AddItem(CItem* item);
  bool DeleteItem(CItem* item) override;
  bool DeleteItemByName(const char* name);
  CItem* FindItem(const char* name) const override;
  CItem* FindAnyItem(const char* name);
  bool IsIgnoredItem(const char* name) const override;
  void ResetIgnoredItems();
  void AddIgnoredItem(const char* name);
  void RemoveIgnoredItem(const char* name);
  bool TakeIgnoredNamesChanged() override;
  bool CreateMask(const char* file);
  void DestroyMask();

  // ---- transitions ----
  void StartTransition(int kind) override;
  void EndTransition();
  bool SetStateTransition(int state);
  bool IsTransitionRunning() const { return m_transition != nullptr; }

  // ---- sound managers ----
  void RegisterSoundManager(CSoundManagerEx* manager) override;
  bool UnRegisterSoundManager(CSoundManagerEx* manager) override;
  void SetVolumeSfx(float volume);
  void SetVolumeVoice(float volume);
  void SetVolumeAmbient(float volume);
  void SetVolumeSfx3d(float volume);
  bool StopAllSounds();
  size_t GetSoundManagerCount() const { return m_soundManagers.size(); }

  // ---- message boxes, menu, print manager ----
  // A background sprite file replaces the message box's picture (null keeps it).
  bool ShowMessageHBox(const char* background, int textId, bool flagA, bool flagB, int value);
  bool ShowMessageTBox(const char* background, const char* text, bool flagA, bool flagB, int value);
  void CloseMessageBox();
  bool BuildMenu();
  void CloseMenu();
  void SetMenu(CMenu* menu) { m_menu = menu; }
  CMenu* GetMenu() const { return m_menu; }
  // While shown, the frame step runs and draws the menu screen in place of the level, without
  // the interface update, and the cursor step shows the menu's cursor slot (the forced one).
  void DisplayMenu(bool shown) { m_menuUp = m_forcedCursor = shown; }
  bool IsMenuDisplayed() const { return m_menuUp; }
  bool BuildPrintManager();
  void DestroyPrintManager();

  // ---- other services ----
  CTexture* GetTexture(unsigned size) override;
  static int Random(int n);
  void FillScreenRect(const CIntRect& rect, uint32_t color, CImage& surface, bool relock);

  // ---- time ----
  // Engine time in seconds: stands still while the application is inactive.
  double GetEngineTime() const override;
  // Refreshes the frame time from the engine time and returns it.
  int UpdateFrameTime() override;
  int GetFrameTime() const { return m_frameTime; }
  float GetFramesPerSecond() const { return m_fps; }

  // ---- focus and mouse buttons of the frame, shared with the items ----
  bool ButtonDown(int button) const override { return m_buttonDown[button]; }
  bool ButtonDownBefore(int button) const override { return m_buttonDownBefore[button]; }
  void ClearButtonDown(int button) override { m_buttonDown[button] = false; }
  // Set by the frame start from the input state; by tests and recorded input directly.
  void SetButtonDown(int button, bool down) { m_buttonDown[button] = down; }
  void SetButtonDownBefore(int button, bool down) { m_buttonDownBefore[button] = down; }
  const std::string& FocusName() const override { return m_focusName; }
  void SetFocusName(const std::string& name) override { m_focusName = name; }
  const std::string& LastFocusName() const override { return m_lastFocusName; }
  void SetLastFocusName(const std::string& name) override { m_lastFocusName = name; }
  bool FocusResetRequest() const override { return m_focusResetRequest; }
  void SetFocusResetRequest(bool on) override { m_focusResetRequest = on; }
  bool GameDragCursor() const override { return m_gameDragCursor; }
  // Set by the game at start-up: dragged cells then keep their own cursor over sprites.
  void SetGameDragCursor(bool on) { m_gameDragCursor = on; }
  // Set by the game's interface when the object in hand changes (and after a display reset);
  // whoever shows the hand clears it once it has followed.
  bool HeldObjectChanged() const { return m_heldObjectChanged; }
  void SetHeldObjectChanged(bool on) { m_heldObjectChanged = on; }
  // Latches the buttons from the input state at each frame start.
  void LatchButtons();

  // ---- members reached by the other subsystems ----
  uint16_t GetGameWidth() const override { return m_gameWidth; }
  uint16_t GetGameHeight() const override { return m_gameHeight; }
  bool IsCreated() const { return m_created; }
  bool IsLogOn() const { return m_logOn; }
  bool IsHardware() const override { return m_hardware; }
  bool IsFullScreen() const override { return m_fullScreen; }
  bool IsDemoMode() const { return m_demoMode; }
  bool IsDvdMode() const { return m_dvdMode; }
  bool IsDebugger() const { return m_debugger; }
  bool IsAppActive() const { return m_appActive; }
  bool IsVideoPlaying() const { return m_videoPlaying; }
  bool IsCenterMouse() const { return m_centerMouse; }
  bool IsSoftBilinear() const { return m_softBilinear; }
  bool Is32BitSprites() const { return m_use32BitSprites; }
  int GetFlags() const { return m_flags; }
  void SetFlags(int flags) { m_flags = flags; }
  int GetDataset() const override { return m_dataset; }
  int GetLanguageIndex() const { return m_languageIndex; }
  int GetCharset() const { return m_charset; }
  const std::string& GetInstallPath() const { return m_installPath; }
  const std::string& GetLanguage() const { return m_language; }
  void GetGameVersion(int& major, int& minor, int& patch) const;
  void SetFlipsToSkip(int n) { m_flipsToSkip = n > 0 ? n : 0; }
  int GetFlipsToSkip() const { return m_flipsToSkip; }
  void SetDecorSoundsDuringVideo(bool on) { m_decorSoundsDuringVideo = on; }
  void SetSubtitleTimeBase(float t) { m_subtitleTimeBase = t; }
  float GetSubtitleTimeBase() const { return m_subtitleTimeBase; }

  CScriptManager& GetScriptManager() override { return *m_scriptManager; }
  CFileManager& GetFileManager() override { return *m_fileManager; }
  CStringManager& GetStringManager() override { return *m_stringManager; }
  CFontManager& GetFontManager() override { return *m_fontManager; }
  CDataBase& GetDataBase() { return *m_dataBase; }
  CDirectDrawWindow& GetWindow() override { return *m_window; }
  CSoundManagerEx* GetSoundManager() const { return m_soundManager; }
  CSaveManager* GetSaveManager() const override { return m_saveManager; }
  CPrintManager* GetPrintManager() const { return m_printManager; }
  CInputRecorder* GetInputRecorder() const { return m_inputRecorder; }
  C3DWorld* Get3DWorld() const { return m_3dWorld; }
  CInterface* GetCurInterface() const override { return m_curInterface; }
  CItem* GetDraggedItem() override;
  bool GetInterfaceScriptHandle(int32_t& handle) const override;
  CFrame* GetSceneCameraFrame() override;
  void SendInterfaceCommand(const char* command, const char* arguments) override;
  CInterface* GetMainInterface() const { return m_mainInterface; }
  CTransition* GetTransition() const { return m_transition; }
  IVideoItem* GetVideoItem() const { return m_videoItem; }
  CTgaPicture* GetMask() const { return m_mask; }
  CCamera& GetGameCamera() override { return *m_gameCamera; }
  CCamera& GetInterfaceCamera() override { return *m_interfaceCamera; }
  const CPixelFormat& GetScreenFormat() const override { return *m_screenFormat; }
  const CPixelFormat& GetTextureFormat() const override { return *m_textureFormat; }
  // While on, sprites drawn through the render device take the ARGB colour.
  void SetSpriteTint(bool on, uint32_t argb) {
    m_spriteTint = on;
    m_spriteTintColor = argb;
  }
  bool IsSpriteTinted() const override { return m_spriteTint; }
  uint32_t GetSpriteTintColor() const override { return m_spriteTintColor; }
  const std::vector<CItem*>& GetGlobalItems() const { return m_globalItems; }
  // What NewVideoItem makes (the program installs the video item through it).
  static void SetVideoItemFactory(VideoItemFactory factory);

 protected:
  // Seams for the game object and for tests: how levels and video items come into being.
  virtual bool ReadLevel(const char* file, std::string& name, CLevel*& level);
  // The installed factory's item; null (the video is not played) without one.
  virtual IVideoItem* NewVideoItem();
  // The queued command at the index, as the frame step performs it; true ends the command loop.
  bool RunCommand(CCoreCommand& command);
  void RunCommandQueue();
  bool PlayVideoCommand(const CCoreCommand& command);
  void StopVideoCommand();
  void LoadLevelCommand(const CCoreCommand& command);
  void SetCurLevelCommand(const CCoreCommand& command);
  void DestroyLevelCommand(const CCoreCommand& command);
  // The frame step's work once the core, the window and the application are ready.
  void RunFrame();
  void EndFrameEarly() { OnFrame(false); }
  void RunDeveloperKeys();
  void UpdateFrameRate();
  // Moves the current scene's camera to the frame its decor gives for the background item.
  void MoveSceneCamera();
  void ReadConfiguration();
  // Records why the creation fails and logs it after the step's own message; returns false.
  bool FailStartup(const std::string& subject, const std::string& reason);
  // Takes the lock of the profiles' folder beside an absolute data root, for the life of the
  // core: false when another process holds it. A lock that cannot be made leaves the reason in
  // problem and the start goes on.
  bool LockUsersFolder(const std::string& dataRoot, std::string& problem);
  // Options read at creation (log flag, language, dataset, centred mouse) and at window
  // creation (game size, hardware, sprite and screen depths).
  void ReadCreationOptions();
  void ReadWindowOptions();
  void SelectLanguage();
  void SetupCameras();
  void ReleaseDeviceResources();
  bool RestoreDeviceResources();
  void RestoreModuleViewMode(CScriptedObject* module);
  void DeleteModule(CScriptedObject* module);
  void ClearQueue();
  bool HasCurLevel() const;
  // Takes the current decor and scene names as the last ones (a level switch is performed).
  void KeepLastDecorAndScene();
  void InstallLogFlagReader();
  void InitTextures();
  void DestroyTextures();
  bool DevKeyHeld(int key) const;

  // Members, in the order of the engine's data model.
  CSoundManagerEx* m_soundManager = nullptr;
  std::map<CScriptedObject*, bool> m_moduleViewModes;
  bool m_centerMouse = false;
  bool m_hardware = false;
  bool m_use32BitSprites = false;
  bool m_spriteTint = false;
  uint32_t m_spriteTintColor = 0;
  bool m_softBilinear = false;
  std::unique_ptr<CCamera> m_gameCamera;
  std::unique_ptr<CCamera> m_interfaceCamera;
  std::unique_ptr<CPixelFormat> m_screenFormat;
  std::unique_ptr<CPixelFormat> m_textureFormat;
  std::unique_ptr<CPixelFormat> m_textureFormat2;
  std::array<std::unique_ptr<CTexture>, 5> m_textures;
  double m_activationClock = 0.0;
  double m_timeBase = 0.0;
  std::unique_ptr<CDirectDrawWindow> m_window;
  bool m_logOn = false;
  int m_flags = 0;
  bool m_decorSoundsDuringVideo = true;
  float m_subtitleTimeBase = 100.0f;
  uint16_t m_gameWidth = 640;
  uint16_t m_gameHeight = 480;
  bool m_resolutionChosen = false;
  std::map<CSoundManagerEx*, int> m_soundManagers;
  bool m_queueHeld = false;
  bool m_fullScreen = false;
  bool m_appActive = false;
  bool m_debugger = false;
  bool m_dvdMode = false;
  bool m_devMode = false;
  bool m_demoMode = false;
  int m_frameTime = 0;
  float m_fps = 60.0f;
  CPauseState m_inputState;
  bool m_destroyingLevels = false;
  std::string m_levelToDestroy;
  bool m_created = false;
  bool m_cursorReturned = false;
  bool m_warpStateSaved = false;
  bool m_moduleRunning = false;
  bool m_moduleHeld = false;
  bool m_notificationsHeld = false;
  int m_discFound = -1;
  int m_discWanted = 0;
  bool m_videoFinished = false;
  std::unique_ptr<CTask> m_frameTask;
  bool m_forcedCursor = false;
  bool m_forcedCursorHighlighted = false;
  int m_forcedCursorIndex = 14;
  bool m_menuMusicPaused = false;
  std::unique_ptr<CFontManager> m_fontManager;
  std::unique_ptr<CursorSlot[]> m_cursors;
  int m_cursorCount = 0;
  int m_currentCursor = kDefaultCursor;
  bool m_centeredView = false;
  bool m_cursorClaimed = false;
  bool m_cursorReleased = false;
  IVideoItem* m_videoItem = nullptr;
  bool m_videoPlaying = false;
  bool m_videoNoFlip = false;
  CTransition* m_transition = nullptr;  // made and owned by the transition factory
  CTgaPicture* m_mask = nullptr;
  CInterface* m_curInterface = nullptr;
  CInterface* m_mainInterface = nullptr;
  CScriptedObject* m_activeModule = nullptr;
  std::vector<CScriptedObject*> m_moduleStack;
  CMenu* m_menu = nullptr;
  bool m_menuUp = false;
  CSaveManager* m_saveManager = nullptr;
  CPrintManager* m_printManager = nullptr;
  CInputRecorder* m_inputRecorder = nullptr;
  std::map<std::string, CLevel*> m_levels;
  std::map<std::string, CLevel*>::iterator m_curLevel;
  bool m_curLevelValid = false;
  bool m_sceneSequence = false;
  std::string m_sequenceVideo, m_sequenceFirstView, m_sequenceDecor, m_sequenceScene,
      m_sequenceView;
  bool m_pendingChange = false;
  std::string m_pendingDecor, m_pendingScene, m_pendingView;
  bool m_pendingCamera = false;
  bool m_restoreOrientation = false;
  CQuaternion m_cameraOrientation;
  C3DVector m_cameraPosition{0.0f, 0.0f, 0.0f};
  float m_cameraFov = 0.0f;
  std::string m_installPath;
  std::string m_language;
  std::string m_configPath;
  std::unique_ptr<CScriptFileSource> m_scriptSource;
  std::unique_ptr<CScriptManager> m_scriptManager;
  std::unique_ptr<CDataBase> m_dataBase;
  std::unique_ptr<CStringManager> m_stringManager;
  std::unique_ptr<CFileManager> m_fileManager;
  int m_dataset = 1;
  int m_languageIndex = kLanguageFR;
  std::vector<CItem*> m_globalItems;
  C3DWorld* m_3dWorld = nullptr;
  float m_cursorX = 0.0f;
  float m_cursorY = 0.0f;
  bool m_buttonsHeld[3] = {false, false, false};  // as the input state gave them last frame
  CLevel* m_levelToDeactivate = nullptr;
  CItem* m_carriedItem = nullptr;
  float m_carriedDx = 0.0f;
  float m_carriedDy = 0.0f;
  bool m_cursorAboveCarried = false;
  bool m_carriedAlwaysShown = false;
  bool m_cursorFollowsScene = true;
  std::set<std::string> m_ignoredNames;
  std::vector<CCoreCommand> m_commands;
  int m_gameVersion[3] = {0, 0, 0};
  bool m_gameVersionSet = false;
  int m_flipsToSkip = 0;
  bool m_ignoredNamesChanged = false;
  std::string m_lastDecorName, m_lastSceneName;

  std::unique_ptr<CCoreDataBaseServices> m_dataBaseServices;
  std::unique_ptr<CCoreSaveServices> m_saveServices;
  std::unique_ptr<CEnginePrintServices> m_printServices;
  std::string m_exeFolder;
  int m_charset = 0;
  int m_codePage = 1252;
  int m_sequenceState = 0;
  // Next command of the queue to run; kept across frame steps, nested ones included.
  size_t m_commandIndex = 0;
  // Frame statistics: frame start clock, accumulated frame time, extra time.
  double m_frameStats[3] = {0.0, 0.0, 0.0};
  CItem* m_previousCursorItem = nullptr;
  // The display reset in progress made a quick save, to be loaded back after the reset.
  bool m_quickSaved = false;
  std::string m_focusName;
  std::string m_lastFocusName;
  bool m_focusResetRequest = false;
  bool m_gameDragCursor = false;
  bool m_heldObjectChanged = false;
  bool m_buttonDown[3] = {false, false, false};
  bool m_buttonDownBefore[3] = {false, false, false};
  StartupFailure m_startupFailure;
  std::string m_windowError;              // why the last CreateWindow failed
  std::string m_windowTitle = "Vorngen";  // the engine's name until the game gives its own
  std::unique_ptr<host::CFileLock> m_usersLock;
};

}  // namespace Vorngen
