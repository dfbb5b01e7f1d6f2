// The screen pattern: the module's creation and release around its interface, and the steps the
// screen interfaces share (panorama lock, the HUD's cells, world sounds, back-to-game button).
#include "game/screens/ScreenModule.h"

#include "display/DirectDrawWindow.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/MainInterface.h"
#include "image/Color.h"
#include "panorama/WarpItem.h"
#include "platform/DebugLog.h"
#include "script/LiveObjects.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "ui/LayoutCell.h"
#include "world/Decor.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {
// Carries a screen from opening to closing, with the variations switched by flags in the two
// specs. The module remembers the interface that was current, creates its own, and restores the
// earlier one on failure or release. The interface locks the panorama, borrows the HUD's cells for
// its root cell, builds the screen and starts its script; Release undoes the loan and the lock. In
// between, Update, Draw and the event methods do the common work and hand the rest to the derived
// screen's hooks.
constexpr const char* kBackToGame = "BackToGame";
}  // namespace

// ---- module ----

CScreenModule::~CScreenModule() { CScreenModule::Release(); }

bool CScreenModule::Create() {
  if (!Init(m_spec.typeName, m_spec.moduleScript, 100.0f)) return false;
  CCore* core = CCore::GetInstance();
  // Read before SetCurInterface changes it; the failure path, Draw and Release all depend on it.
  m_previous = core->GetCurInterface();
  // A design size of zero or less means the screen is laid out for the game's own size.
  const int width = m_spec.designWidth > 0 ? m_spec.designWidth : core->GetGameWidth();
  const int height = m_spec.designHeight > 0 ? m_spec.designHeight : core->GetGameHeight();
  m_interface = MakeInterface(width, height);
  if (!m_interface) return false;
  PrepareInterface(*m_interface);
  bool created;
  // With currentFirst, code that runs during Create already finds this interface as the current
  // one. Otherwise it becomes current only once it has been created.
  if (m_spec.currentFirst) {
    core->SetCurInterface(m_interface.get());
    created = m_interface->Create(m_spec.interfaceScript);
  } else {
    created = m_interface->Create(m_spec.interfaceScript);
    if (created) core->SetCurInterface(m_interface.get());
  }
  if (!created) {
    // A half-made screen is never left up: the core closes it at the next step.
    LogMessage("Erreur( %s \\ Create ) : Erreur creation interface %s !\n", m_spec.typeName,
               m_spec.interfaceScript);
    core->SetCurInterface(m_previous);
    return false;
  }
  // The module's own script starts last, when its interface exists; its result decides whether the
  // module counts as created.
  return m_scriptManager && m_scriptManager->InitializeScript(m_scriptHandle);
}

void CScreenModule::Release() {
  if (!m_interface) return;
  CCore* core = CCore::PeekInstance();
  // The comparison has to be made before reset destroys the interface.
  const bool wasCurrent = core && core->GetCurInterface() == m_interface.get();
  m_interface.reset();
  // The earlier interface comes back if there was one. If there was none but this one was current,
  // null is set, so the core does not keep a pointer to a destroyed object.
  if (core && (m_previous || wasCurrent)) core->SetCurInterface(m_previous);
}

void CScreenModule::Draw() {
  // Clearing comes first, or it would wipe out the previous screen drawn below.
  if (m_spec.blackBackground) {
    if (CCore* core = CCore::PeekInstance()) core->GetWindow().Clear(CColor(0xFF000000u), 0);
  }
  if (m_spec.drawsPrevious && m_previous) m_previous->Draw();
}

void CScreenModule::ReleaseResources() {
  if (m_spec.passesResources && m_previous) m_previous->ReleaseResources();
}

void CScreenModule::Refresh() {
  if (m_spec.passesResources && m_previous) m_previous->Refresh();
}

// ---- interface ----

CScreenInterface::~CScreenInterface() { CScreenInterface::Release(); }

bool CScreenInterface::Create(const char* scriptFile) {
  if (m_spec.lockAndHud) {
    CWarpItem::LockWarp();
    // Recorded at once, so that Release unlocks the panorama even if a later step of Create fails.
    m_locked = true;
  }
  if (!CInterface::Create(scriptFile)) return false;
  CCore* core = CCore::GetInstance();
  m_strings = &core->GetStringManager();
  m_hud = CMainInterface::Get();
  // Placed after CInterface::Create and after m_hud is set: LendHud does nothing without a HUD or
  // a root cell.
  if (m_spec.lockAndHud) LendHud(m_rootCell);
  if (m_spec.scriptBeforeCells) {
    InitializeOwnScript();  // its result is not looked at: the cells do not depend on it
  }
  if (!BuildScreen()) return false;
  m_created = true;
  // A script already started before the cells is not started again; otherwise its result becomes
  // the result of Create.
  return m_spec.scriptBeforeCells || InitializeOwnScript();
}

bool CScreenInterface::InitializeOwnScript() {
  // Having no script manager counts as success, so only a script that fails to start gives false.
  return !m_scriptManager || m_scriptManager->InitializeScript(m_scriptHandle);
}

bool CScreenInterface::Update(int ms) {
  // The base update can lead to this very object being destroyed. The serial is taken beforehand,
  // so that Survived can tell afterwards whether it is still the same live object before the work
  // goes on.
  const uint64_t self = CLiveObjects::Serial(this);
  CInterface::Update(ms);
  if (!Survived(self)) return false;
  if (m_spec.worldSounds) UpdateWorldSounds();
  if (m_spec.hudText) UpdateHudText(ms);
  if (m_spec.hudHook) UpdateHudForScreen(ms);
  UpdateScreen(ms);
  if (!m_spec.runsScript || !Survived(self) || !m_scriptManager) return false;
  return m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(ms));
}

void CScreenInterface::Draw() {
  // The picture goes first and CInterface::Draw last, so the cells lie over the picture, the
  // screen's own drawing and the HUD's background.
  if (m_background) m_background->Draw();
  DrawScreen();
  if (m_spec.drawsHudInfo) DrawHudInfo();
  CInterface::Draw();
}

void CScreenInterface::ReleaseResources() {
  CInterface::ReleaseResources();
  if (m_background) m_background->ReleaseSurfaces();
}

void CScreenInterface::Refresh() {
  CInterface::Refresh();
  if (m_background) m_background->Refresh();
}

void CScreenInterface::Release() {
  // The HUD's cells are returned before the base releases the interface, while the root cell is
  // still there to detach them from. m_lent and m_locked make a repeated Release skip the loan and
  // the lock.
  ReturnHud(m_rootCell);
  CInterface::Release();
  m_created = false;
  if (m_locked) {
    CScriptFunction::CenterMouse();
    CWarpItem::UnlockWarp();
    m_locked = false;
  }
}

void CScreenInterface::OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) {
  if (!cell) return;
  // Events of this button stop here and never reach OnScreenEvent. With argument 1, the click
  // plays the sound and the release closes the screen, so one press goes through both in turn.
  if (m_spec.backToGame && cell->m_name == kBackToGame) {
    if (argument != 1) return;
    if (code == kItemEventClic && m_spec.backSound) PlayHudBackSound();
    if (code != kItemEventRelease) return;
    CCore* core = CCore::GetInstance();
    CScriptedObject* module = core->GetActiveModule();
    if (m_spec.endsPuzzleOnBack && module)
      EndPuzzle(module->GetTypeName().c_str());
    else
      core->CloseModule();
    return;
  }
  OnScreenEvent(cell, code, argument);
}

const char* CScreenInterface::OnCommand(const char* command, const char* arguments) {
  // The screen answers first; the HUD is asked only when that answer is null and the spec allows
  // it.
  const char* answer = OnScreenCommand(command, arguments);
  if (answer || !m_spec.commandsToHud || !m_hud) return answer;
  return m_hud->OnCommand(command, arguments);
}

bool CScreenInterface::PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                                  CSoundManagerEx* soundManager) {
  if (!m_spec.relaysDialogues)
    return CInterface::PlayDialog(name, mode, replyId, color, soundManager);
  // The text cells are made active before the HUD starts the line that uses them.
  if (IsHudSubtitleNeeded(name, replyId)) ShowHudTextCells(true);
  return m_hud && m_hud->PlayDialog(name, mode, replyId, color, soundManager);
}

void CScreenInterface::EndDialog() {
  if (!m_spec.relaysDialogues) return CInterface::EndDialog();
  // The HUD puts the mouse back where the line found it; over a screen the player may have moved
  // it meanwhile, towards what the next click is for.
  const int x = InputState.mouseX, y = InputState.mouseY;
  if (m_hud) m_hud->EndDialog();
  InputState.mouseX = x;
  InputState.mouseY = y;
  ShowHudTextCells(false);
}

void CScreenInterface::EndPuzzle(const char* typeName) {
  // The scene's script is notified while the module is still open. Without a current scene the
  // notice is dropped, but the module closes all the same.
  NotifyPuzzleEnd(typeName);
  CCore::GetInstance()->CloseModule();
}

void CScreenInterface::NotifyPuzzleEnd(const char* typeName) {
  CCore* core = CCore::GetInstance();
  if (CScene* scene = core->PeekCurScene())
    core->GetScriptManager().ActionNotifyScript(scene->GetScriptHandle(), typeName, "EndPuzzle",
                                                nullptr, 1);
}

void CScreenInterface::ChangeCursor(int slot) {
  CCore* core = CCore::GetInstance();
  CInterface* main = core->GetMainInterface();
  // Queued for the main interface's script rather than run here, so the cursor does not change
  // within this call. Without a main interface the handle is kNoScript.
  core->GetScriptManager().QueueActionNotify(main ? main->GetScriptHandle() : kNoScript, "dummy",
                                             "SetCursor", nullptr, slot);
}

void CScreenInterface::UpdateWorldSounds() {
  CCore* core = CCore::GetInstance();
  if (CDecor* decor = core->GetCurDecorPtr()) decor->UpdateSounds();
  if (CScene* scene = core->PeekCurScene()) scene->UpdateSounds();
}

// ---- the HUD's parts ----

void CScreenInterface::LendHud(CCompositeCell* root) {
  // A second loan is refused, because attaching again would reuse the m_hudState that ReturnHud
  // needs for the first.
  if (m_lent || !m_hud || !root) return;
  m_lent = true;
  m_hud->AttachHudToPage(root, m_hudState);
  if (m_spec.hidesHudItems) m_hud->HideHudItems();
  m_hud->ShowBackToGame(m_spec.backToGame);
}

void CScreenInterface::ReturnHud(CCompositeCell* root) {
  if (!m_lent) return;
  // Cleared even if the HUD or the root is missing, so a later call does not try again.
  m_lent = false;
  if (m_hud && root) m_hud->DetachHudFromPage(root, m_hudState, true);
}

void CScreenInterface::UpdateHudText(int ms) {
  if (!m_hud) return;
  m_hud->UpdateTimedText(ms);
  m_hud->CheckSkipVoiceOff();
}

void CScreenInterface::UpdateHudForScreen(int ms) {
  if (m_hud) m_hud->UpdateForScreen(ms);
}

void CScreenInterface::PlayHudBackSound() {
  if (m_hud) m_hud->PlayBackSound();
}

void CScreenInterface::DrawHudInfo() {
  if (m_hud) m_hud->DrawInfoBackground();
}

bool CScreenInterface::IsHudSubtitleNeeded(const char* name, int replyId) {
  // A null name is passed on as an empty one.
  return m_hud && m_hud->IsSubtitleNeeded(name ? name : "", replyId);
}

void CScreenInterface::ShowHudTextCells(bool shown) {
  if (!m_hud) return;
  for (const char* name : {"FondDuTexte", "TxtUp", "TxtDown"}) {
    CLayoutCell* cell = m_hud->GetHudCell(name);
    if (!cell) continue;
    cell->SetActive(shown);
    // When shown, the background cell keeps its visibility, while the two text cells become active
    // but hidden, so old text does not appear before a new line. When hidden, all three only
    // become inactive.
    if (shown && cell->m_name != "FondDuTexte" && cell->m_visible) cell->SetVisible(false);
  }
}

}  // namespace Vorngen
