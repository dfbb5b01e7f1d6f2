// Engine core: the frame step, the deferred command queue and the frame phases.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/WorldLink.h"
#include "core/files/FileManager.h"
#include "core/save/InputRecorder.h"
#include "core/save/SaveManager.h"
#include "core/screen/Transition.h"
#include "display/DirectDrawWindow.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "engine/VideoLink.h"
#include "host/CodePage.h"
#include "platform/DebugLog.h"
#include "platform/HiResClock.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/Interface.h"
#include "ui/Menu.h"
#include "ui/MsgBox.h"
#include "world/Decor.h"
#include "world/ItemLoaders.h"
#include "world/Level.h"
#include "world/Scene.h"
#include "world/TgaItem.h"

namespace Vorngen {

namespace {
// Drives the engine one frame at a time and carries out requests that were queued earlier. Level,
// video, module and window requests are stored as commands and run near the start of a frame,
// before the phases that update and draw. Each phase returns 1 to end the frame early and 0 to let
// the next one run, so their order decides what may interrupt what. Video, module, menu and level
// share flags such as m_videoPlaying, m_pendingChange and m_warpStateSaved, which one phase sets
// and a later phase or frame acts on.
constexpr size_t kMessageBytes = 260;

// Engine key numbers of the keys the frame step tests.
constexpr int kKeyF10 = 68;
constexpr int kKeyF11 = 84;
constexpr int kKeyF12 = 85;
constexpr int kKeyAlt = 122;

// The development sequence file, where the file manager finds "scp\sequence.rec" as a loose file,
// with its missing folders made; empty, logged, when it cannot be.
std::string DevSequencePath(const CFileManager& files) {
  std::string path;
  if (!files.ResolveRootPath("cmn\\cmn\\scp\\sequence.rec", path)) {
    LogMessage("Erreur( CCore \\ RunDeveloperKeys ) : chemin de la séquence invalide !\n");
    return std::string();
  }
  // The error_code overload reports a failure here instead of throwing out of the frame step.
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) {
    LogMessage("Erreur( CCore \\ RunDeveloperKeys ) : création du dossier de %s impossible : %s\n",
               path.c_str(), error.message().c_str());
    return std::string();
  }
  return path;
}
}  // namespace

// ---- queuing ----

bool CCore::LoadLevel(const char* file) {
  // True means only that the command was queued. The file is read when RunCommandQueue reaches it,
  // and a failure there is just logged.
  m_commands.emplace_back(kCommandLoadLevel, std::initializer_list<const char*>{file});
  return true;
}

void CCore::SetCurLevel(const char* level, const char* decor, const char* scene, const char* view) {
  m_commands.emplace_back(kCommandSetCurLevel,
                          std::initializer_list<const char*>{level, decor, scene, view});
}

bool CCore::DestroyLevel(const char* name) {
  m_commands.emplace_back(kCommandDestroyLevel, std::initializer_list<const char*>{name});
  return true;
}

bool CCore::DestroyAllLevel() {
  m_commands.emplace_back(kCommandDestroyAllLevels);
  return true;
}

bool CCore::StartVideo(const char* file, int x, int y, int width, int height,
                       const char* subtitles) {
  // Command arguments are strings, so the numbers travel as text and PlayVideoCommand parses them
  // back in the same order.
  std::string xs = std::to_string(x), ys = std::to_string(y), ws = std::to_string(width),
              hs = std::to_string(height);
  m_commands.emplace_back(kCommandPlayVideo,
                          std::initializer_list<const char*>{file, xs.c_str(), ys.c_str(),
                                                             ws.c_str(), hs.c_str(), subtitles});
  return true;
}

bool CCore::StopVideo() {
  m_commands.emplace_back(kCommandStopVideo);
  return true;
}

void CCore::RequestRecreateWindow() { m_commands.emplace_back(kCommandRecreateWindow); }

// The list and the index must be reset together, otherwise the next queued command would be
// skipped.
void CCore::ClearQueue() {
  m_commands.clear();
  m_commandIndex = 0;
}

// ---- the frame step ----

void CCore::FrameStepCallback(CTask* /*task*/) {
  if (CCore* core = PeekInstance()) core->FrameStep();
}

void CCore::FrameStep() {
  if (!m_created || !m_window->CanRender() || !m_appActive) return;
  RunFrame();
}

void CCore::LatchButtons() {
  for (int i = 0; i < 3; ++i) {
    m_buttonDownBefore[i] = m_buttonsHeld[i];
    // Bit i of the input mask is button i: a mask of 5 means buttons 0 and 2 are held. The
    // previous state is saved first so that a change can be detected.
    m_buttonsHeld[i] = (InputState.buttons >> i & 1u) != 0;
    m_buttonDown[i] = m_buttonsHeld[i];
  }
}

void CCore::RunFrame() {
  // A sequence being played gives this frame's buttons before they are latched.
  if (m_inputRecorder) m_inputRecorder->Update(static_cast<int>(GetEngineTime()));
  LatchButtons();
  // A held queue stops commands, video, level changes and the scene sequence, while the interface,
  // message box and cursor still run.
  if (!m_queueHeld) {
    RunCommandQueue();
    OnFrameBegin();
    if (m_sceneSequence)
      if (CDecor* decor = GetCurDecorPtr()) decor->UpdateSounds();
    // A playing video takes the whole frame, so the level change and scene sequence phases wait
    // until it is over.
    if (UpdateVideo() == 1) return EndFrameEarly();
    if (MainLoop() == 1) return EndFrameEarly();
    if (UpdateSceneSequence() == 1) return EndFrameEarly();
  }
  RunDeveloperKeys();
  m_inputState.ClearChanged();
  if (m_curInterface && !m_menuUp) m_curInterface->Update(UpdateFrameTime());
  if (DispatchUpdate() == 1) return EndFrameEarly();
  // Script notifications wait in their queue while a transition is running or they are held.
  if (!m_notificationsHeld && !m_transition) m_scriptManager->FlushActionNotifies();
  if (UpdateCursor() == 1) return EndFrameEarly();
  if (m_curInterface) m_curInterface->DrawHint();
  // Slot 0 holds the start time and slot 1 gathers the time elapsed since then, to which slot 2 is
  // added. A sum of 0.02 gives 50 frames per second.
  m_frameStats[1] = static_cast<double>(CHiResClock::Now()) - m_frameStats[0] + m_frameStats[1];
  double frame = m_frameStats[2] + m_frameStats[1];
  if (frame > 0.0) m_fps = static_cast<float>(1.0 / frame);
  if (DrawFps(m_frameStats) == 1) return EndFrameEarly();
  m_frameStats[1] = m_frameStats[2] = 0.0;
  m_frameStats[0] = static_cast<double>(CHiResClock::Now());
  if (UpdateTransition() == 1) return EndFrameEarly();
  OnFrame(true);
  if (UpdateSoundAndFlip() != 1) EndFrame();
}

void CCore::RunCommandQueue() {
  // The length is read again before each command: a command may queue more.
  while (!m_commands.empty() && m_commandIndex < m_commands.size()) {
    // The command is moved out and the index advanced before it runs, because a command may append
    // to the vector and so move its storage.
    CCoreCommand command = std::move(m_commands[m_commandIndex]);
    ++m_commandIndex;
    // A command that returns true stops the queue for this frame. The index stays put, so the
    // remaining commands resume on a later frame.
    if (RunCommand(command)) break;
  }
  if (m_commandIndex == m_commands.size()) ClearQueue();
}

bool CCore::RunCommand(CCoreCommand& command) {
  switch (command.GetType()) {
    case kCommandRunModule:
      RunModuleCommand(command);
      break;
    case kCommandCloseModule:
      CloseActiveModule();
      break;
    case kCommandPlayVideo:
      // This is the only command whose result can stop the queue, so that commands queued behind a
      // started video wait for a later frame.
      return PlayVideoCommand(command);
    case kCommandStopVideo:
      StopVideoCommand();
      break;
    case kCommandLoadLevel:
      LoadLevelCommand(command);
      break;
    case kCommandSetCurLevel:
      SetCurLevelCommand(command);
      break;
    case kCommandDestroyLevel:
    case kCommandDestroyAllLevels:
      DestroyLevelCommand(command);
      break;
    case kCommandRecreateWindow:
      ResetDevice();
      break;
    default:
      break;
  }
  return false;
}

void CCore::RunDeveloperKeys() {
  if (!m_devMode || !IsKeyHeld(kKeyAlt) || !m_inputRecorder) return;
  if (IsKeyHeld(kKeyF10)) m_inputRecorder->StartRecording(true);
  if (IsKeyHeld(kKeyF12)) m_inputRecorder->Play("scp/sequence.rec");
  if (IsKeyHeld(kKeyF11)) {
    const std::string path = DevSequencePath(*m_fileManager);
    // Stop is called even when no path could be made; it then receives null.
    m_inputRecorder->Stop(path.empty() ? nullptr : path.c_str());
  }
}

// ---- commands ----

bool CCore::PlayVideoCommand(const CCoreCommand& command) {
  OnVideoStart();
  int x = std::atoi(command.Arg(1).c_str());
  int y = std::atoi(command.Arg(2).c_str());
  int width = std::atoi(command.Arg(3).c_str());
  int height = std::atoi(command.Arg(4).c_str());
  if (m_videoPlaying) {
    LogMessage("Erreur( CCore \\ PlayVideo ) : Erreur une video est déja en lecture. !\n");
    return false;
  }
  if (m_curInterface) m_curInterface->EndDialog();
  // With a level current and no module active, the warp state and thumbnail are captured before
  // the video takes over the screen. The flag set here also decides below which script handle the
  // video gets.
  if (CLevel* level = GetCurLevel(); level && !m_activeModule) {
    level->SaveWarpState();
    if (m_saveManager) m_saveManager->CaptureThumbnail();
    m_levelToDestroy.clear();
    m_warpStateSaved = true;
  }
  m_videoPlaying = true;
  m_videoFinished = false;
  // A width or height of -1 stands for the full game size; x and y are passed on unchanged.
  if (width == -1) width = m_gameWidth;
  if (height == -1) height = m_gameHeight;
  IVideoItem* item = NewVideoItem();
  if (!item) {
    LogMessage("Erreur( CCore \\ PlayVideo ) : Erreur allocation objet video. !\n");
    m_videoPlaying = false;
    return false;
  }
  ScriptHandle handle = kNoScript;
  // The video reports to the current scene's script if the warp state was saved, otherwise to the
  // interface's script. With neither, the handle stays kNoScript.
  if (m_warpStateSaved) {
    if (CScene* scene = PeekCurScene()) handle = scene->GetScriptHandle();
  } else if (m_curInterface) {
    handle = m_curInterface->GetScriptHandle();
  }
  item->SetScriptHandle(handle);
  std::string file = host::ToUpper1252(command.Arg(0));
  std::string subtitles = host::ToUpper1252(command.Arg(5));
  EndTransition();
  // Until Create succeeds the item belongs to this function, which deletes it on failure.
  // Afterwards m_videoItem owns it and StopVideoCommand deletes it.
  if (!item->Create(file.c_str(), m_window.get(), file.c_str(), static_cast<float>(x),
                    static_cast<float>(y), static_cast<float>(width), static_cast<float>(height), true,
                    true)) {
    LogMessage("Erreur( CCore \\ PlayVideo ) : Erreur creation objet video. !\n");
    m_videoPlaying = false;
    delete item;
    return false;
  }
  m_videoItem = item;
  if (m_mainInterface && m_mainInterface->IsSubtitlesOn() && !subtitles.empty()) {
    item->m_subtitleTimeBase = m_subtitleTimeBase;
    item->LoadSubtitles(subtitles.c_str(), 1);
  }
  if (m_menu) {
    m_menu->PauseSound("Music");
    m_menuMusicPaused = true;
  }
  m_videoPlaying = item->Play();
  // True is returned even if Play failed, since the item exists by now and has to be handled by
  // the video phase.
  return true;
}

void CCore::StopVideoCommand() {
  if (!m_videoPlaying) return;
  m_videoPlaying = false;
  if (m_videoItem) {
    m_videoItem->Stop();
    // The "End" notification is queued before the delete because it takes its handle and name from
    // the item.
    m_scriptManager->QueueActionNotify(m_videoItem->GetScriptHandle(),
                                       m_videoItem->GetName().c_str(), "End", nullptr, 0);
    delete m_videoItem;
    m_videoItem = nullptr;
    CScriptFunction::CenterMouse();
  }
  // Clearing the flag keeps MainLoop from restoring the warp state once the video has ended.
  m_warpStateSaved = false;
  if (m_menu && m_menuMusicPaused) {
    m_menuMusicPaused = false;
    m_menu->ResumeSound("Music");
  }
  OnVideoEnd();
}

bool CCore::ReadLevel(const char* file, std::string& name, CLevel*& level) {
  level = nullptr;
  IWorldLink* world = GetWorldLink();
  return world && world->LoadLevel(file, name, level);
}

namespace {
// Without a registered factory NewVideoItem returns null, and PlayVideoCommand logs the error and
// gives up.
VideoItemFactory g_videoItemFactory = nullptr;
}

void CCore::SetVideoItemFactory(VideoItemFactory factory) { g_videoItemFactory = factory; }

IVideoItem* CCore::NewVideoItem() { return g_videoItemFactory ? g_videoItemFactory() : nullptr; }

void CCore::LoadLevelCommand(const CCoreCommand& command) {
  const std::string& file = command.Arg(0);
  std::string name;
  CLevel* level = nullptr;
  if (!ReadLevel(file.c_str(), name, level) || !level) {
    delete level;  // a reader that failed keeps nothing
    char text[kMessageBytes];
    std::snprintf(text, sizeof text, "Erreur( CCore \\ LoadLevel ) : Erreur lecture level %s. !",
                  file.c_str());
    LogMessage("%s", text);
    return;
  }
  // A level of the same name is replaced only after the new one has been read, so a failed read
  // leaves the old level in place. The old one must go first, as assigning over its map entry
  // would lose the pointer.
  if (m_levels.count(name)) {
    m_levelToDestroy = name;
    DestroyLevels();
  }
  m_levels[name] = level;
}

void CCore::SetCurLevelCommand(const CCoreCommand& command) {
  // The decor and scene names are recorded before the current level moves, since they are read
  // from the level being left.
  if (m_levels.count(command.Arg(0))) KeepLastDecorAndScene();
  if (!SetCurLevelByName(command.Arg(0).c_str())) return;
  // The change is only noted here. MainLoop first deactivates the level being left and ends that
  // frame, then applies the decor, scene and view on a later one.
  m_pendingChange = true;
  m_pendingDecor = command.Arg(1);
  m_pendingScene = command.Arg(2);
  m_pendingView = command.Arg(3);
}

void CCore::DestroyLevelCommand(const CCoreCommand& command) {
  if (command.GetType() == kCommandDestroyLevel) {
    const std::string& name = command.Arg(0);
    if (!m_levels.count(name)) {
      LogMessage("Erreur( CCore \\ DestroyLevel ) : Erreur handle curseur invalide !\n");
      return;
    }
    m_levelToDestroy = name;
  } else {
    // An empty name tells DestroyLevels to remove every level.
    m_levelToDestroy.clear();
  }
  // Loaded levels are destroyed whether or not one of them is current.
  m_destroyingLevels = true;
  DestroyLevels();
  m_destroyingLevels = false;
}

// ---- phases ----

int CCore::UpdateVideo() {
  if (m_videoItem) {
    int state = m_videoItem->GetState();
    if (state == IVideoItem::kPlaying)
      m_videoPlaying = true;
    else if (state == IVideoItem::kFinished)
      m_videoFinished = true;
  }
  if (!m_videoPlaying) return 0;
  if (IsSkipPressed("", true)) SkipVideo();
  if (m_videoFinished) {
    // StopVideo merely queues the command, so the item stays alive until the queue runs it in a
    // later frame.
    StopVideo();
    return 1;
  }
  if (!m_videoItem) {
    m_videoPlaying = false;
    return 1;
  }
  int ms = UpdateFrameTime();
  if (m_decorSoundsDuringVideo)
    if (CDecor* decor = GetCurDecorPtr()) decor->UpdateSounds();
  m_videoItem->Update(ms);
  m_videoItem->Draw();
  // The flags are tested again after Update and Draw. m_videoNoFlip works once: it suppresses one
  // sound update and flip, then resets itself.
  if (m_videoItem && m_videoPlaying && !m_videoNoFlip)
    UpdateSoundAndFlip();
  else
    m_videoNoFlip = false;
  return 1;
}

int CCore::DispatchUpdate() {
  CMsgBox::Update(UpdateFrameTime());
  if (!m_queueHeld) {
    int result;
    // Only one of the three is updated: a running module that isn't held comes first, then the
    // menu, then the level. The message box is drawn after them and so lies on top.
    if (m_moduleRunning && m_activeModule && !m_moduleHeld)
      result = UpdateModule();
    else if (m_menuUp)
      result = UpdateMenu();
    else
      result = UpdateLevel();
    if (result == 1) return 1;
  }
  CMsgBox::Draw();
  return 0;
}

int CCore::UpdateModule() {
  int ms = UpdateFrameTime();
  if (m_activeModule) {
    m_activeModule->Update(ms);
    m_activeModule->Draw();
  }
  // A change requested during the module's update ends the frame before the interface is drawn, so
  // that MainLoop can apply it next time.
  if (m_pendingChange || m_pendingCamera || m_videoPlaying) {
    StartTransition(10);
    return 1;
  }
  OnInterfaceDraw();
  if (m_curInterface) m_curInterface->Draw();
  OnInterfaceDrawn();
  return 0;
}

int CCore::UpdateMenu() {
  int ms = UpdateFrameTime();
  // The menu stands still while the interface shows a message box, but it is still drawn.
  if (m_menu && !(m_curInterface && m_curInterface->IsMessageBoxUp())) m_menu->Update(ms);
  if (m_menu && !m_videoPlaying) {
    m_menu->Draw();
    // Returning 0 lets the frame finish; a pending change, a video or a missing menu ends it early
    // instead.
    if (!m_pendingChange && !m_pendingCamera && !m_videoPlaying) return 0;
  }
  return 1;
}

int CCore::UpdateLevel() {
  CLevel* level = GetCurLevel();
  if (!level) {
    m_window->Clear(CColor(0), 0);
  } else {
    if (m_moduleRunning) {
      // The warp state and thumbnail must be taken while the level still exists, so both come
      // before DestroyLevels.
      level->SaveWarpState();
      if (m_saveManager) m_saveManager->CaptureThumbnail();
      DestroyLevels();
      m_warpStateSaved = true;
      return 1;
    }
    // During a transition the decor isn't updated, but its scene is still drawn.
    if (!m_transition) {
      int ms = UpdateFrameTime();
      if (CDecor* decor = level->GetCurDecorPtr()) decor->Update(ms);
      // The decor's update may have requested a change. Leaving here avoids drawing a scene that
      // is about to be replaced.
      if (m_pendingChange || m_pendingCamera || m_videoPlaying) return 1;
    }
    OnSceneDraw();
    CDecor* decor = level->GetCurDecorPtr();
    CScene* scene = decor ? decor->PeekCurScene() : nullptr;
    // Drawing order matters: the mask covers the scene, and the interface goes over both.
    if (scene && scene->IsActive()) scene->Draw();
    OnSceneDrawn();
    if (m_mask) m_mask->Draw();
  }
  OnInterfaceDraw();
  if (m_curInterface) m_curInterface->Draw();
  OnInterfaceDrawn();
  return 0;
}

int CCore::UpdateTransition() {
  if (m_transition) {
    m_transition->Update(UpdateFrameTime());
    if (m_transition->Draw()) EndTransition();
  }
  return 0;
}

int CCore::UpdateSoundAndFlip() {
  int ms = UpdateFrameTime();
  if (m_soundManager) m_soundManager->Update(ms);
  // Skipped flips are counted down one per call, while the sound is updated every time. With a
  // count of 2, the third call is the first to flip.
  if (m_flipsToSkip == 0)
    m_window->Flip();
  else
    --m_flipsToSkip;
  return 0;
}

bool CCore::UpdateSoundNow() {
  UpdateSoundAndFlip();
  return true;
}

int CCore::EndFrame() {
  // The menu is deleted only here, after its own Update and Draw have returned, because a close
  // request may come from inside them.
  if (m_menu && m_menu->IsCloseRequested()) {
    StartTransition(15);
    m_menu->Release();
    delete m_menu;
    m_menu = nullptr;
    m_menuUp = false;
  }
  if (m_destroyingLevels && HasCurLevel()) DestroyLevels();
  if (m_cursorReturned) {
    // Once the cursor is back, mouse handling for zone and Spw items is enabled again, but only
    // when no interface is present.
    if (!m_curInterface) {
      CZoneItem::SetMouseEnabled(true);
      CSpwItem::SetMouseEnabled(true);
    }
    m_cursorReturned = false;
  }
  return 0;
}

void CCore::OnFrame(bool complete) {
  if (m_curInterface) m_curInterface->OnFrame(complete);
}

}  // namespace Vorngen
