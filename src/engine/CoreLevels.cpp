// Engine core: loaded levels, pending decor/scene/view/camera changes performed by the main-loop
// phase, the scene sequence, and the module stack.
#include <cstdio>

#include "engine/Core.h"
#include "platform/DebugLog.h"
#include "render3d/Frame.h"
#include "script/ScriptFunction.h"
#include "ui/Interface.h"
#include "world/Decor.h"
#include "world/Level.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {
// Keeps the loaded levels by name and carries out changes of level, decor, scene and camera in
// stages. Callers record a request in pending fields, and MainLoop applies it at a fixed point of
// the frame, returning 1 so that the frame ends there. The scene sequence is a small state machine
// built on the same requests: it turns the view, changes scene, plays a video and waits for it.
// Modules are stacked above the level, each suspended one stored together with its interface, and
// are opened and closed through the command queue.
constexpr size_t kMessageBytes = 260;

enum SequenceState {
  kSequenceTurn = 0,
  kSequenceWaitTurn = 5,
  kSequenceChange = 7,
  kSequenceVideo = 10,
  kSequenceWaitVideo = 15,
  kSequenceEnd = 20,
};
}  // namespace

// ---- levels ----

bool CCore::SetCurLevelByName(const char* name) {
  auto it = m_levels.find(name ? name : "");
  if (it == m_levels.end()) {
    char text[kMessageBytes];
    std::snprintf(text, sizeof text,
                  "Erreur( CCore \\ SetCurLevel ) : Erreur Level %s introuvable !",
                  name ? name : "");
    LogMessage("%s", text);
    return false;
  }
  // The level being left is only remembered here. MainLoop deactivates its decor before it applies
  // any pending change.
  m_levelToDeactivate = GetCurLevel();
  m_curLevel = it;
  m_curLevelValid = true;
  return true;
}

// Removes the level named in m_levelToDestroy, or every level when that name is empty. A name that
// isn't loaded removes nothing.
void CCore::DestroyLevels() {
  if (!m_levelToDestroy.empty()) {
    auto it = m_levels.find(m_levelToDestroy);
    if (it != m_levels.end()) {
      // Erasing an entry invalidates iterators to it, so a current level that is about to go is
      // first reset to the end of the map.
      if (HasCurLevel() && it == m_curLevel) {
        m_curLevel = m_levels.end();
        m_curLevelValid = false;
      }
      CLevel* level = it->second;
      // MainLoop would otherwise call into a deleted level through this pointer.
      if (m_levelToDeactivate == level) m_levelToDeactivate = nullptr;
      level->UnActiveCurDecor();
      delete level;
      m_levels.erase(it);
    }
  } else {
    for (auto& entry : m_levels) {
      entry.second->UnActiveCurDecor();
      entry.second->DestroyDecors();
      delete entry.second;
    }
    m_levels.clear();
    m_curLevel = m_levels.end();
    m_curLevelValid = false;
    m_levelToDeactivate = nullptr;
  }
  m_destroyingLevels = false;
}

void CCore::KeepLastDecorAndScene() {
  CDecor* decor = GetCurDecorPtr();
  CScene* scene = decor ? decor->PeekCurScene() : nullptr;
  m_lastDecorName = decor ? decor->GetName() : std::string();
  m_lastSceneName = scene ? scene->GetName() : std::string();
}

// Records the request without applying it. Null names are stored as empty strings.
void CCore::SetPendingLevel(const char* decor, const char* scene, const char* view) {
  KeepLastDecorAndScene();
  m_pendingChange = true;
  m_pendingDecor = decor ? decor : "";
  m_pendingScene = scene ? scene : "";
  m_pendingView = view ? view : "";
}

void CCore::SetCurCamera(const CQuaternion& orientation, const C3DVector& position, float fov) {
  m_cameraOrientation = orientation;
  m_cameraPosition = position;
  m_cameraFov = fov;
  m_pendingCamera = true;
}

bool CCore::SetCameraView(const char* view, bool smooth) {
  // A direct jump to a view starts a transition; a smooth turn needs none.
  if (!smooth) StartTransition(20);
  CLevel* level = GetCurLevel();
  return level ? level->View(view, smooth) : false;
}

bool CCore::SetPendingDecor(const char* name) {
  CLevel* level = GetCurLevel();
  if (!level) {
    LogMessage("Erreur( CCore \\ SetCurLevel ) : Erreur iterateur de level invalide !\n");
    return false;
  }
  return level->SetCurDecor(name);
}

bool CCore::SetPendingScene(const char* name) {
  CLevel* level = GetCurLevel();
  return level ? level->SetCurScene(name) : false;
}

void CCore::StartSceneSequence(const char* decor, const char* scene, const char* view,
                               const char* video, const char* firstView) {
  m_sequenceDecor = decor ? decor : "";
  m_sequenceScene = scene ? scene : "";
  m_sequenceView = view ? view : "";
  m_sequenceVideo = video ? video : "";
  m_sequenceFirstView = firstView ? firstView : "";
  m_sceneSequence = true;
}

// Does at most one stage per call, in fixed order: deactivate the old level, restore the warp
// state, then apply pending changes. Returns 0 only if there was nothing to do.
int CCore::MainLoop() {
  if (m_levelToDeactivate) {
    m_levelToDeactivate->UnActiveCurDecor();
    m_levelToDeactivate = nullptr;
    return 1;
  }
  if (m_warpStateSaved) {
    CScriptFunction::RestaureWarpState();
    m_warpStateSaved = false;
    return 1;
  }
  if (m_pendingChange) {
    SetPendingDecor(m_pendingDecor.c_str());
    SetPendingScene(m_pendingScene.c_str());
    if (m_restoreOrientation) {
      CScriptFunction::RestaureOrientation();
      // The restored camera is applied directly below, so the flag is cleared to stop the pending
      // camera block from applying it a second time. A restored orientation also takes precedence
      // over a pending view.
      m_pendingCamera = false;
      if (CLevel* level = GetCurLevel())
        level->SetCurCamera(m_cameraOrientation, m_cameraPosition, m_cameraFov);
      else
        LogMessage("Erreur( CCore \\ MainLoop ) : Erreur pas de level courant.\n");
    } else if (!m_pendingView.empty()) {
      SetCameraView(m_pendingView.c_str(), false);
    }
    m_restoreOrientation = false;
    StartTransition(1);
    MoveSceneCamera();
  }
  if (m_pendingCamera) {
    StartTransition(5);
    if (CLevel* level = GetCurLevel())
      level->SetCurCamera(m_cameraOrientation, m_cameraPosition, m_cameraFov);
    else
      LogMessage("Erreur( CCore \\ MainLoop ) : Erreur pas de level courant.\n");
  }
  if (!m_pendingChange && !m_pendingCamera) return 0;
  m_pendingChange = false;
  m_pendingCamera = false;
  return 1;
}

// Advances one state per call. Since RunFrame skips this phase when MainLoop returns 1, the frame
// that applies the requested scene doesn't advance the sequence, and the video state is reached
// only after it.
int CCore::UpdateSceneSequence() {
  if (!m_sceneSequence) return 0;
  switch (m_sequenceState) {
    case kSequenceTurn:
      if (CScene* scene = GetCurScenePtr()) scene->View(m_sequenceFirstView.c_str(), true);
      m_sequenceState = kSequenceWaitTurn;
      break;
    case kSequenceWaitTurn: {
      // Without a current scene there is no turn to wait for.
      CScene* scene = GetCurScenePtr();
      if (!scene || scene->IsViewReached()) m_sequenceState = kSequenceChange;
      break;
    }
    case kSequenceChange:
      SetPendingLevel(m_sequenceDecor.c_str(), m_sequenceScene.c_str(), m_sequenceView.c_str());
      m_sequenceState = kSequenceVideo;
      break;
    case kSequenceVideo:
      // The video is only queued here. It starts in a later frame's queue run, and UpdateVideo
      // then ends each frame early, so the waiting state isn't evaluated until playback stops.
      // With no video name the sequence simply moves on.
      if (!m_sequenceVideo.empty()) StartVideo(m_sequenceVideo.c_str(), -1, -1, -1, -1, nullptr);
      m_sequenceState = kSequenceWaitVideo;
      break;
    case kSequenceWaitVideo:
      if (!m_videoPlaying) m_sequenceState = kSequenceEnd;
      break;
    case kSequenceEnd:
      m_sceneSequence = false;
      m_sequenceState = kSequenceTurn;
      break;
    default:
      break;
  }
  return 0;
}

void CCore::MoveSceneCamera() {
  CDecor* decor = GetCurDecorPtr();
  CScene* scene = decor ? decor->PeekCurScene() : nullptr;
  CFrame* root = CFrame::Root();
  if (!scene || !root) return;
  CFrame* camera = scene->GetCameraFrame();
  if (!camera) return;
  CFrame frame = decor->GetCurSceneFrame();
  // Only the position is copied, relative to the root frame; the camera's orientation is
  // untouched.
  camera->SetPosition(root, frame.GetPosition(root));
}

// ---- modules ----

bool CCore::RunModule(CScriptedObject* module) {
  m_commands.push_back(CCoreCommand::RunModule(module));
  return true;
}

void CCore::CloseModule() {
  // The module is asked to close at once but deleted only when the queued command runs, so it may
  // call this from its own update.
  if (m_activeModule) m_activeModule->RequestClose();
  m_commands.emplace_back(kCommandCloseModule);
}

void CCore::HoldModule() { m_moduleHeld = true; }

void CCore::UnholdModule() { m_moduleHeld = false; }

void CCore::RunModuleCommand(CCoreCommand& command) {
  CScriptedObject* module = command.TakeModule();
  if (!module) return;
  ReleaseCursor();
  m_menuUp = false;
  m_forcedCursor = false;
  if (m_activeModule) {
    // The suspended module and its interface are pushed as a pair in this order, which
    // CloseActiveModule relies on. The interface is pushed even when null, to keep the pair
    // complete.
    m_moduleStack.push_back(m_activeModule);
    m_moduleStack.push_back(m_curInterface);
    m_activeModule = nullptr;
  }
  // The new module is on the stack only until ActivateTopModule pops it. Opening B over A
  // therefore leaves just A and A's interface there.
  m_moduleStack.push_back(module);
  ActivateTopModule();
}

void CCore::ActivateTopModule() {
  if (m_moduleStack.empty()) return;
  m_activeModule = m_moduleStack.back();
  m_moduleStack.pop_back();
  if (m_activeModule->Create()) {
    UnholdModule();
    m_moduleRunning = true;
  } else {
    // A module that fails to create stays active until the queued close command removes it, so the
    // pointer is still valid below.
    CloseModule();
  }
  if (m_curInterface) m_curInterface->ForgetHoveredCell();
  // The view mode in force is saved under the module's pointer before centring is switched off.
  // DeleteModule puts it back.
  m_moduleViewModes[m_activeModule] = m_centeredView;
  CenterView(false);
}

void CCore::RestoreModuleViewMode(CScriptedObject* module) {
  auto it = m_moduleViewModes.find(module);
  if (it == m_moduleViewModes.end()) return;
  CenterView(it->second);
  m_moduleViewModes.erase(it);
}

void CCore::DeleteModule(CScriptedObject* module) {
  RestoreModuleViewMode(module);
  delete module;
  // Button presses are dropped so that the click that closed the module isn't also taken by what
  // lies beneath it.
  for (bool& down : m_buttonDown) down = false;
}

void CCore::CloseActiveModule() {
  if (m_activeModule && m_moduleStack.size() >= 2) {
    DeleteModule(m_activeModule);
    size_t n = m_moduleStack.size();
    m_activeModule = m_moduleStack[n - 2];
    // The cast relies on RunModuleCommand having pushed an interface in the upper slot of the
    // pair.
    SetCurInterface(static_cast<CInterface*>(m_moduleStack[n - 1]));
    m_moduleStack.resize(n - 2);
    return;
  }
  // If a level is current there is nothing to bring back, so the saved state is dropped; otherwise
  // it is restored before the module is deleted.
  if (HasCurLevel()) m_warpStateSaved = false;
  if (m_warpStateSaved) {
    CScriptFunction::RestaureWarpState();
    m_warpStateSaved = false;
  }
  if (m_activeModule) {
    DeleteModule(m_activeModule);
    m_activeModule = nullptr;
  }
  m_moduleRunning = false;
  m_moduleHeld = false;
}

}  // namespace Vorngen
