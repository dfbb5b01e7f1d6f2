// Interface base: creation and release, the frame's mouse events, dragging, hints, dialogue
// replies, the object list and the message box shown in the interface.
#include "ui/Interface.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/Engine.h"
#include "core/PauseState.h"
#include "core/files/StringManager.h"
#include "display/InputState.h"
#include "panorama/WarpItem.h"
#include "platform/DebugLog.h"
#include "render3d/Camera.h"
#include "script/LiveObjects.h"
#include "sound/SoundManagerEx.h"
#include "ui/LayoutCell.h"
#include "ui/MsgBox.h"
#include "ui/items/TxtItem.h"
#include "world/Scene.h"
#include "world/SpwItem.h"
#include "world/ZoneItem.h"

namespace Vorngen {

namespace {

// The one enumeration position of EnumObjectNames, shared by every interface.
size_t g_enumPosition = 0;

}  // namespace

// Enters the object in the register that Survived() asks after each script call, to learn whether
// a handler has deleted this interface.
CInterface::CInterface(int screenWidth, int screenHeight)
    : m_screenWidth(screenWidth), m_screenHeight(screenHeight) {
  CLiveObjects::Add(this, LiveObjectKind::Interface);
}

// Release() runs while the object is still registered, because stopping the sounds can call
// scripts. The qualified name states that this class's version runs here, as it must in a
// destructor.
CInterface::~CInterface() {
  CInterface::Release();
  CLiveObjects::Remove(this);
}

// The sound manager is made and registered before Init(), and the script handle is passed to it
// afterwards, once there is one. After a failure the sound manager stays in m_soundManager until
// Release() unregisters and deletes it. A second Create() must follow Release(), as in Reload(),
// because the pointers are overwritten here.
bool CInterface::Create(const char* scriptFile) {
  IEngine* core = GetEngine();
  m_soundManager = new (std::nothrow) CSoundManagerEx();
  if (!m_soundManager) {
    LogMessage("Erreur ( CInterface \\ Create ) : Erreur allocation sound manager !\n");
    return false;
  }
  core->RegisterSoundManager(m_soundManager);
  // Remembered for Reload(); a null name is kept as an empty string.
  m_scriptName = scriptFile ? scriptFile : "";
  if (!Init("Interface", scriptFile, 0.0f)) {
    LogMessage("Erreur ( CInterface \\ Create ) : Erreur appel fonction de base !\n");
    return false;
  }
  // The root cell covers 0 to 1 in both directions, the same fractions of the game size to which
  // Update() and Draw() convert the mouse position.
  m_rootCell = new CCompositeCell("Root", 0, 0, 1, 1, 0, -1, true, false);
  m_hintCell = new CLayoutCell("Hint", 0, 0, 0, 0, 0, -1, false, false);
  m_soundManager->SetScriptHandle(m_scriptHandle);
  return true;
}

bool CInterface::InitializeScript() {
  if (m_scriptHandle != kNoScript && m_scriptManager)
    m_scriptManager->InitializeScript(m_scriptHandle);
  return true;
}

// Takes the interface apart in a fixed order: sounds, script, cell tree, hint, message box,
// dragged cell. Each deleted member is set to null, so a second call, such as the destructor's
// after an explicit Release(), finds nothing left to delete.
void CInterface::Release() {
  // At shutdown the core empties the script manager before it deletes the interfaces.
  if (m_scriptManager && m_scriptHandle != kNoScript &&
      !m_scriptManager->FindScript(m_scriptHandle))
    m_scriptHandle = kNoScript;
  if (m_soundManager) {
    // The sounds cut short end while the script can still hear of it (a voice's end ends the
    // dialogue); then the script goes.
    if (m_scriptHandle == kNoScript) m_soundManager->SetScriptHandle(kNoScript);
    m_soundManager->StopAllSounds();
    m_soundManager->SetScriptHandle(kNoScript);
    if (IEngine* core = PeekEngine()) core->UnRegisterSoundManager(m_soundManager);
    delete m_soundManager;
    m_soundManager = nullptr;
  }
  CScriptedObject::Release();
  m_objects.clear();
  if (m_rootCell) {
    // The box cell belongs to CMsgBox, which releases it below; it leaves the tree first so that
    // deleting the root does not reach it.
    if (CMsgBox::GetBoxCell()) m_rootCell->RemoveCell(CMsgBox::GetBoxCell());
    delete m_rootCell;
    m_rootCell = nullptr;
  }
  delete m_hintCell;
  m_hintCell = nullptr;
  m_hintShown = false;
  if (CMsgBox::GetHost() == this) CMsgBox::SetHost(nullptr);
  CMsgBox::Release();
  m_messageBoxUp = false;
  if (m_draggedCell) {
    // The cell gives up its item before it is deleted, so that the dragged item does not go with
    // it.
    m_draggedCell->TakeItem();
    delete m_draggedCell;
  }
  m_messageBoxCell = nullptr;
  m_hoveredCell = nullptr;
  m_draggedCell = nullptr;
  m_dragSource = nullptr;
}

bool CInterface::Reload() {
  Release();
  return Create(m_scriptName.c_str());
}

// Widget events go first to the script of the current scene; without a scene, the interface's own
// script is the target.
ScriptHandle CInterface::TargetHandle() const {
  IEngine* core = PeekEngine();
  CScene* scene = core ? core->GetCurScenePtr() : nullptr;
  return scene ? scene->GetScriptHandle() : m_scriptHandle;
}

// Sends one event to the scene's script and then to the interface's own. The second call is left
// out when both are the same script, when the first handler has deleted this interface, or, with
// onlyWhileDragging, when it has ended the drag.
void CInterface::SendWidgetEvent(const char* cell, const char* event, CItem* item,
                                 const char* argument, bool onlyWhileDragging) {
  IEngine* core = PeekEngine();
  if (!core) return;
  CScriptManager& scripts = core->GetScriptManager();
  const ScriptHandle target = TargetHandle();
  // The names are copied: a handler may delete the item, the cell or this interface.
  const std::string itemName = item ? item->GetName() : std::string();
  const char* name = item ? itemName.c_str() : nullptr;
  const std::string cellName = cell ? cell : "";
  // The handle and the serial number are read before the first call, since members may not be read
  // after it until Survived() has answered.
  const ScriptHandle own = m_scriptHandle;
  const uint64_t self = CLiveObjects::Serial(this);
  scripts.WidgetNotifyScript(target, cellName.c_str(), event, name, argument);
  if (own == target || !Survived(self)) return;
  if (onlyWhileDragging && !GetDragged()) return;
  scripts.WidgetNotifyScript(own, cellName.c_str(), event, name, argument);
}

// The serial number tells this object from a later interface created at the same address.
bool CInterface::Survived(uint64_t self) const {
  return CLiveObjects::IsLive(this, self, LiveObjectKind::Interface);
}

// Runs one frame: sounds, mouse events, hint timing, then the cells. The hint code below uses ms
// as a point in time, not as the length of a frame. The result is that of UpdateBaseDoc() while
// the viewer is open, and false otherwise.
bool CInterface::Update(int ms) {
  if (m_soundManager) m_soundManager->Update(ms);
  IEngine* core = PeekEngine();
  CCompositeCell* box = m_messageBoxCell.Get();
  // While a message box is up, its cell alone is hit-tested and updated, so the rest of the
  // interface gets no mouse events and stands still.
  CCompositeCell* tested = m_messageBoxUp && box ? box : m_rootCell;
  if (!core || !core->GetInputState().IsActive()) {
    tested = m_rootCell;  // the cursor is hidden: no event, the tree still runs
  } else if (tested) {
    // The cast makes this a division of floats: a mouse at 400 in a game 800 wide gives 0.5, where
    // integers would give 0.
    const float x = static_cast<float>(InputState.mouseX) / core->GetGameWidth();
    const float y = static_cast<float>(InputState.mouseY) / core->GetGameHeight();
    // False means that a handler deleted this interface; no member may be touched after that.
    if (!UpdateMouse(tested->HitTest(x, y))) return false;
    const unsigned now = static_cast<unsigned>(ms);
    CLayoutCell* hovered = m_hoveredCell.Get();
    // Zero marks a hover that has not been timed yet; UpdateMouse() sets it whenever the hovered
    // cell changes. With a start of 1000 and a delay of 500, the hint appears from 1501 on, not at
    // 1500.
    if (m_hoverStart == 0)
      m_hoverStart = now;
    else if (hovered && now - m_hoverStart > m_hintDelay)
      m_hintShown = hovered->m_hasHint;
    // The box may have been closed or the tree rebuilt by a handler.
    box = m_messageBoxCell.Get();
    tested = m_messageBoxUp && box ? box : m_rootCell;
  }
  if (tested) tested->Update(ms);
  return m_viewerOpen ? UpdateBaseDoc(static_cast<unsigned>(ms)) : false;
}

// Compares the cell under the mouse with the hovered one, sends "Leave" to the old and "Enter" to
// the new, then handles both buttons. Any handler can delete cells or the interface, so cells are
// held as CLiveCell and fetched again after each call, and false is returned as soon as the
// interface is gone.
bool CInterface::UpdateMouse(CLayoutCell* hitCell) {
  IEngine* core = GetEngine();
  const uint64_t self = CLiveObjects::Serial(this);
  const CLiveCell hit(hitCell);
  if (hitCell != m_hoveredCell.Get()) {
    if (CLayoutCell* old = m_hoveredCell.Get()) {
      m_hoverStart = 0;
      m_hintShown = false;
      const CLiveCell left(old);
      SendWidgetEvent(old->m_name.c_str(), "Leave", old->GetItem(), "0");
      if (!Survived(self)) return false;
      // The scripts hear of an event before the cell does; a cell that they deleted is skipped.
      if (CLayoutCell* cell = left.Get()) OnItemEvent(cell, kItemEventLeave, 0);
      if (!Survived(self)) return false;
    }
    if (CLayoutCell* cell = hit.Get()) {
      m_hoverStart = 0;
      m_hintShown = false;
      SendWidgetEvent(cell->m_name.c_str(), "Enter", cell->GetItem(), "0");
      if (!Survived(self)) return false;
      if ((cell = hit.Get())) OnItemEvent(cell, kItemEventEnter, 0);
      if (!Survived(self)) return false;
      core->SetCursor(8);
    }
    // Set after the handlers have run, so during "Leave" and "Enter" m_hoveredCell still refers to
    // the old cell. If the new cell was deleted meanwhile, no cell counts as hovered.
    m_hoveredCell = hit;
  }
  // The second button is not looked at when a handler of the first deleted the interface.
  return UpdateButton(hit, 0) && UpdateButton(hit, 1);
}

// Acts on a change of the button, not on its being held: a press sends "Clic", or "Drop" while an
// item is dragged, and letting go sends "Release". Button 0 is reported as 1 and button 1 as 2, in
// the text argument and in the number. A change outside every cell is ignored.
bool CInterface::UpdateButton(const CLiveCell& hit, int button) {
  IEngine* core = GetEngine();
  const bool down = core->ButtonDown(button);
  CLayoutCell* cell = hit.Get();
  if (down == core->ButtonDownBefore(button) || !cell) return true;
  const uint64_t self = CLiveObjects::Serial(this);
  const int number = button + 1;
  const char* argument = button == 0 ? "1" : "2";
  if (!down) {
    SendWidgetEvent(cell->m_name.c_str(), "Release", cell->GetItem(), argument);
    if (!Survived(self)) return false;
    if ((cell = hit.Get())) OnItemEvent(cell, kItemEventRelease, number);
    return Survived(self);
  }
  // An item is carried from one press to the next: the first press picks it up and a later left
  // press drops it. The return at the end of this branch keeps the dropping press from also
  // counting as a click that starts a new drag.
  if (button == 0 && GetDragged()) {
    CItem* target = cell->GetItem();
    const std::string targetName = target ? target->GetName() : std::string();
    // The event names the dragged item as its item and the item of the cell under the mouse as its
    // argument, empty when that cell has none.
    SendWidgetEvent(cell->m_name.c_str(), "Drop", GetDragged(), targetName.c_str(), true);
    if (!Survived(self)) return false;
    // Asked again, because the scripts may have ended the drag or deleted the item.
    CItem* dragged = GetDragged();
    if (dragged && (cell = hit.Get()))
      OnItemEvent(cell, kItemEventDrop, reinterpret_cast<intptr_t>(dragged));
    return Survived(self);
  }
  SendWidgetEvent(cell->m_name.c_str(), "Clic", cell->GetItem(), argument);
  if (!Survived(self)) return false;
  if ((cell = hit.Get())) OnItemEvent(cell, kItemEventClic, number);
  if (!Survived(self)) return false;
  // The click handlers may have deleted the cell or changed its item, so the drag starts from what
  // is there now.
  cell = hit.Get();
  if (button != 0 || !cell || !cell->m_draggable) return true;
  if (CItem* item = cell->GetItem()) {
    SetDragged(item);
    // SetDragged() ignores the request when a click handler has already started another drag.
    // Without this comparison the item would be taken out of its cell and carried by nobody.
    if (cell->m_detachOnDrag && GetDragged() == item) {
      // Must come after SetDragged(), which clears m_dragSource. UndoDrag() uses it to put the
      // item back.
      m_dragSource = cell;
      cell->TakeItem();
    }
  }
  return true;
}

// While a message box is up, CMsgBox hears of the event first; it may delete the cell, hence the
// live reference before the cell's own handler is called.
void CInterface::OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) {
  const CLiveCell target(cell);
  if (m_messageBoxUp) CMsgBox::OnButtonEvent(cell, code, argument);
  if (CLayoutCell* live = target.Get()) live->OnItemEvent(code, argument);
}

void CInterface::Draw() {
  IEngine* core = PeekEngine();
  if (!core) return;
  const float x = static_cast<float>(InputState.mouseX) / core->GetGameWidth();
  const float y = static_cast<float>(InputState.mouseY) / core->GetGameHeight();
  if (m_rootCell) m_rootCell->Draw();
  // The dragged cell takes the mouse position here and is drawn after the tree, so it lies above
  // the other cells.
  CLayoutCell* dragged = LiveDraggedCell();
  if (dragged && dragged->m_active) {
    dragged->SetPosition(x, y);
    dragged->Draw();
  }
  if (m_viewerOpen) DrawBaseDoc();
}

void CInterface::ReleaseResources() {
  if (m_rootCell) m_rootCell->ReleaseResources();
  for (const CLiveItem& object : m_objects)
    if (CItem* item = object.Get()) item->ReleaseSurfaces();
}

void CInterface::Refresh() {
  if (m_rootCell) m_rootCell->Refresh();
  for (const CLiveItem& object : m_objects)
    if (CItem* item = object.Get()) item->Refresh();
  // The request is repeated with the level and handle that ShowBaseDoc() stored.
  if (m_viewerOpen) ShowBaseDoc(m_viewerLevel, m_viewerHandle);
}

// Builds the hint anew on each call, from the text of the hovered cell. It shows nothing while the
// cursor is hidden, when the cell is inactive, or when its item is missing or invisible and
// m_hintForHidden is off.
void CInterface::DrawHint() {
  IEngine* core = PeekEngine();
  CLayoutCell* cell = m_hoveredCell.Get();
  if (!core || !m_hintShown || !cell || !cell->m_hasHint || !cell->m_active ||
      !core->GetInputState().IsActive())
    return;
  CItem* held = cell->GetItem();
  if (!(held && held->IsVisible()) && !m_hintForHidden) return;
  delete m_hintCell;
  // Stays null when the text cannot be made, so the early returns below leave no pointer to the
  // deleted cell.
  m_hintCell = nullptr;
  auto* text = new (std::nothrow) CTxtItem();
  if (!text) return;
  const uint32_t color = m_hintTextColor.value;
  if (!text->Create("Hint", cell->m_hintText.c_str(), 0, &color, 0, 0, 4, 0, -1, -1)) {
    delete text;
    return;
  }
  text->SetBackground(true, m_hintBackgroundColor.value);
  const float mx = static_cast<float>(InputState.mouseX) / core->GetGameWidth();
  const float my = static_cast<float>(InputState.mouseY) / core->GetGameHeight();
  CItem* cursor = core->GetCurCursorItem();
  const float cw = cursor ? cursor->GetMaxWidth() : 0.0f;
  const float ch = cursor ? cursor->GetMaxHeight() : 0.0f;
  const float tw = text->GetWidth(), th = text->GetHeight();
  // Positions are fractions of the screen. The hint starts three text heights above the mouse, or
  // one cursor height below it.
  float x = m_hintAboveCursor ? mx - cw * 0.5f : mx + cw * 0.5f;
  float y = m_hintAboveCursor ? my - th * 3 : my + ch;
  m_hintCell = new CLayoutCell("Hint", 0, 0, tw, th, 0, -1, false, false);
  m_hintCell->SetItem(text);
  m_hintCell->m_placement = 16;
  m_hintCell->m_autoPlace = true;
  if (y > 1) y = 1;
  // A hint that passes the right edge is moved back to end there: x 0.97 with width 0.2 becomes
  // 0.8. One wider than the screen would then start below 0, so the next line puts it at the left
  // edge.
  if (x + tw > 1) x = 1 - tw;
  if (x < 0) x = 0;
  // Turns a hint that passes the bottom edge to the other side of the mouse. With the mouse at
  // 0.90, cursor height 0.05 and text height 0.1, y is 0.95 and would end at 1.05; it becomes
  // 0.80, and the hint ends at the mouse.
  if (y + th > 1) y -= th + ch;
  if (y < 0) y = ch;
  m_hintCell->SetPosition(x, y);
  m_hintCell->Draw();
}

// Starts the voice of a dialogue reply: the string manager gives the sound file for replyId, and
// the sound manager that was passed in plays it. After success the dialogue mode lasts until
// EndDialog().
bool CInterface::PlayDialog(const char* /*name*/, int /*mode*/, int replyId,
                            const CColor* /*colour*/, CSoundManagerEx* soundManager) {
  IEngine* core = GetEngine();
  // Both states must be read before the lines below change them, as fail() puts them back.
  const bool wasPlaying = m_dialogPlaying, wasShown = core->GetInputState().IsActive();
  m_dialogPlaying = true;
  core->ShowCursor(false);
  core->GetInputState().SetPaused(false);
  // Every failure gives the player the cursor and the dialogue mode back as they were.
  auto fail = [&]() {
    m_dialogPlaying = wasPlaying;
    core->ShowCursor(wasShown);
    return false;
  };
  std::string text, file;
  if (!core->GetStringManager().GetStrings(replyId, text, file)) {
    LogMessage("Error ( CInterface \\ PlayDialog ) : Invalide handle (%d) !", replyId);
    return fail();
  }
  if (!soundManager) {
    LogMessage("Erreur ( CInterface \\ PlayDialog ) : Erreur soundmanager de %d invalide !",
               replyId);
    return fail();
  }
  // The reply number serves as the name of the sound: reply 1234 is created and played as "1234".
  std::snprintf(m_replySoundName, sizeof m_replySoundName, "%d", replyId);
  if (file == "Fichtest") file = "wav\\Fichtest.wav";
  if (!soundManager->CreateSound(m_replySoundName, file.c_str(), 1, true, true)) {
    LogMessage("Erreur ( CInterface \\ PlayDialog ) : Erreur création son %s pour réplique %d !",
               file.c_str(), replyId);
    return fail();
  }
  if (!soundManager->PlaySound(m_replySoundName, 1, 0)) {
    LogMessage("Erreur ( CInterface \\ PlayDialog ) : Erreur lecture son %s pour réplique %d  !",
               file.c_str(), replyId);
    return fail();
  }
  return true;
}

bool CInterface::ShowDialogChoices(const char*, int, int, int, int, int, const CColor*,
                                   const CColor*) {
  // These switches belong to the item classes as a whole, not to this interface, and stay off
  // until EndDialog() turns them on again.
  CSpwItem::SetMouseEnabled(false);
  CZoneItem::SetMouseEnabled(false);
  GetEngine()->ShowCursor(true);
  return true;
}

// Turns everything on without asking for the earlier state, so it also suits a dialogue that
// showed no choices.
void CInterface::EndDialog() {
  m_dialogPlaying = false;
  CSpwItem::SetMouseEnabled(true);
  CZoneItem::SetMouseEnabled(true);
  IEngine* core = GetEngine();
  core->ShowCursor(true);
  core->GetInputState().SetPaused(false);
}

// ---- object list ----

bool CInterface::AddObjectByName(const char* name) {
  IEngine* core = PeekEngine();
  // An unknown name needs no test of its own if the lookup gives null, because AddObject() refuses
  // a null item.
  return core && AddObject(core->FindItem(name));
}

// An entry whose item has been deleted tests as false. Erasing moves the later entries, which is
// why EnumObjectNames() calls this at its start and not between two names.
void CInterface::DropDeadObjects() {
  std::erase_if(m_objects, [](const CLiveItem& object) { return !object; });
}

std::vector<CItem*> CInterface::GetObjects() const {
  std::vector<CItem*> objects;
  for (const CLiveItem& object : m_objects)
    if (CItem* item = object.Get()) objects.push_back(item);
  return objects;
}

// Refuses null, a name already in the list (upper and lower case count as equal) and an item
// beyond m_maxObjects.
bool CInterface::AddObject(CItem* item) {
  if (!item || FindObject(item->GetName().c_str())) return false;
  // Dead entries go before the count: with a limit of 10, a list of 10 with one dead entry still
  // takes a new item.
  DropDeadObjects();
  if (static_cast<int>(m_objects.size()) >= m_maxObjects) return false;
  m_objects.emplace_back(item);
  return true;
}

bool CInterface::RemoveObject(const char* name) {
  if (!name) return false;
  // Needed for the loop below, which uses each entry's item without a null test.
  DropDeadObjects();
  for (auto it = m_objects.begin(); it != m_objects.end(); ++it)
    if (strcasecmp(it->Get()->GetName().c_str(), name) == 0) {
      m_objects.erase(it);
      return true;
    }
  return false;
}

CItem* CInterface::FindObject(const char* name) {
  if (!name) return nullptr;
  for (const CLiveItem& object : m_objects)
    if (CItem* item = object.Get(); item && strcasecmp(item->GetName().c_str(), name) == 0)
      return item;
  return nullptr;
}

// Dead entries are skipped, not erased: the position stays valid between calls.
const char* CInterface::EnumObjectNames(bool first) {
  // Call with true for the first name, then with false until null comes back. Starting another
  // enumeration in between, even on another interface, moves this one as well.
  if (first) {
    DropDeadObjects();
    g_enumPosition = 0;
  }
  while (g_enumPosition < m_objects.size())
    if (CItem* item = m_objects[g_enumPosition++].Get()) return item->GetName().c_str();
  return nullptr;
}

// Compares addresses, unlike FindObject(), so another item of the same name does not count.
bool CInterface::HasObject(CItem* item) {
  if (!item) return false;
  for (const CLiveItem& object : m_objects)
    if (object.Get() == item) return true;
  return false;
}

// All or nothing: a null item, a repeated name or too many items brings the previous list back
// unchanged.
bool CInterface::ReplaceObjects(const std::vector<CItem*>& items) {
  std::vector<CLiveItem> previous;
  // The list starts empty, so AddObject() checks names and the limit against the new items alone.
  previous.swap(m_objects);
  for (CItem* item : items)
    if (!AddObject(item)) {
      m_objects.swap(previous);
      return false;
    }
  return true;
}

// ---- dragging ----

CLayoutCell* CInterface::LiveDraggedCell() {
  // The dragged item may be deleted elsewhere while it is carried, which leaves the cell empty;
  // the drag then ends here, at the next question about it.
  if (m_draggedCell && !m_draggedCell->GetItem()) {
    delete m_draggedCell;
    m_draggedCell = nullptr;
    m_dragSource = nullptr;
  }
  return m_draggedCell;
}

// An item starts a drag and null ends it. An item given while another is still dragged is ignored,
// and the running drag keeps its source.
void CInterface::SetDragged(CItem* item) {
  if (LiveDraggedCell()) {
    if (item) return;
    m_draggedCell->TakeItem();
    delete m_draggedCell;
    m_draggedCell = nullptr;
  }
  if (item) {
    m_draggedCell = new CLayoutCell("Dragged", 0, 0, 0, 0, 0, -1, false, false);
    m_draggedCell->SetItem(item);
    m_draggedCell->m_placement = 16;
    m_draggedCell->m_autoPlace = true;
  }
  // The source of an earlier drag must not remain; UpdateButton() sets the new one after this
  // call.
  m_dragSource = nullptr;
}

CItem* CInterface::GetDragged() {
  CLayoutCell* dragged = LiveDraggedCell();
  return dragged ? dragged->GetItem() : nullptr;
}

// Puts the item back into the cell it was taken from, if that cell still exists and detaches its
// items. Otherwise the scripts get "UndoDrag" and decide; the drag goes on unless they end it.
void CInterface::UndoDrag() {
  CItem* item = GetDragged();
  if (!item) return;
  if (CLayoutCell* source = m_dragSource.Get(); source && source->m_detachOnDrag) {
    source->SetItem(item);
    source->m_placement = 16;
    source->m_autoPlace = true;
    source->OnItemReturned();
    SetDragged(nullptr);
    return;
  }
  SendWidgetEvent("", "UndoDrag", item, "1");
}

void CInterface::ShowCursor(bool shown) {
  // The dragged item appears and disappears with the cursor: Draw() leaves out an inactive cell.
  if (CLayoutCell* dragged = LiveDraggedCell()) dragged->SetActive(shown);
}

// ---- documentary viewer request ----

bool CInterface::ShowBaseDoc(int level, int handle) {
  // Just stores the request; while m_viewerOpen is set, Update() and Draw() call UpdateBaseDoc()
  // and DrawBaseDoc().
  m_viewerLevel = level;
  m_viewerHandle = handle;
  m_viewerOpen = true;
  return true;
}

bool CInterface::CloseBaseDoc() {
  m_viewerOpen = false;
  return true;
}

// ---- message box ----

bool CInterface::ShowMessageHBox(int owner, int kind, int textId, float x, float y,
                                 MsgBoxCallback callback, int value, int scriptHandle) {
  CMsgBox::ShowHBox(owner, kind, textId, x, y, callback, value, scriptHandle);
  return ShowBuiltBox();
}

bool CInterface::ShowMessageTBox(int owner, int kind, const char* text, float x, float y,
                                 MsgBoxCallback callback, int value, int scriptHandle) {
  CMsgBox::ShowTBox(owner, kind, text, x, y, callback, value, scriptHandle);
  return ShowBuiltBox();
}

// Brings the box cell that CMsgBox has built into this interface's tree and makes this interface
// its host. False when there is no box or no root cell.
bool CInterface::ShowBuiltBox() {
  CCompositeCell* box = CMsgBox::GetBoxCell();
  if (!box || !m_rootCell) return false;
  // There is one box cell for all interfaces, so the one that showed it before must let go of it
  // first.
  if (CInterface* host = CMsgBox::GetHost(); host && host != this) host->DetachMessageBox();
  // The same interface may still hold the cell from an earlier box; removing it first keeps it
  // from being in the tree twice.
  m_rootCell->RemoveCell(box);
  m_rootCell->AddCell(box);
  CMsgBox::SetHost(this);
  m_messageBoxUp = true;
  m_messageBoxCell = box;
  box->SetActive(true);
  if (!box->m_visible) {
    box->m_visible = true;
    if (CItem* item = box->GetItem()) item->SetEnabled(true);
  }
  // CloseMessageBox() sets the counterpart, 0, 1, 0, 1.
  CWarpItem::SetCameraScreen(0, 0, 0, 0);
  return true;
}

// Gives the box up to another interface without hiding it, where CloseMessageBox() hides it and
// stays its host.
void CInterface::DetachMessageBox() {
  if (CCompositeCell* box = CMsgBox::GetBoxCell()) {
    if (m_rootCell) m_rootCell->RemoveCell(box);
    const auto& cells = box->GetChildren();
    CLayoutCell* hovered = m_hoveredCell.Get();
    // The hovered cell may be the box or one of its direct children. Forgetting it keeps this
    // interface from later sending "Leave" to a cell that another one now shows.
    if (hovered == box || std::find(cells.begin(), cells.end(), hovered) != cells.end())
      m_hoveredCell = nullptr;
  }
  m_messageBoxUp = false;
  m_messageBoxCell = nullptr;
  if (CMsgBox::GetHost() == this) CMsgBox::SetHost(nullptr);
}

// Hides the box and takes its cell out of the tree without deleting it. If the cell no longer
// exists, the flag and the warp camera screen are still reset.
void CInterface::CloseMessageBox() {
  m_messageBoxUp = false;
  if (CCompositeCell* box = m_messageBoxCell.Get()) {
    box->SetActive(false);
    if (box->m_visible) {
      box->m_visible = false;
      if (CItem* item = box->GetItem()) item->SetEnabled(false);
    }
    if (m_rootCell) m_rootCell->RemoveCell(box);
  }
  // This interface stays the box's host: a cell of it may still be the hovered one.
  m_messageBoxCell = nullptr;
  CWarpItem::SetCameraScreen(0, 1, 0, 1);
}

// ---- visibility and screen size ----

void CInterface::SetVisible(bool visible) {
  if (visible == m_visible) return;
  if (m_rootCell) {
    m_rootCell->m_visible = visible;
    CItem* item = m_rootCell->GetItem();
    // The root's item is switched only when its state differs, so SetEnabled() is not called
    // without a change.
    if (item && item->IsEnabled() != visible) item->SetEnabled(visible);
  }
  m_visible = visible;
}

void CInterface::SetScreenSize(int width, int height) {
  // The size is kept even without an engine; the camera is then left as it was.
  m_screenWidth = width;
  m_screenHeight = height;
  IEngine* core = PeekEngine();
  if (!core) return;
  CCamera& camera = core->GetInterfaceCamera();
  camera.SetCenter(C2DVector(width * 0.5f, height * 0.5f));
  // The viewport names its last pixels: a screen of 800 by 600 gives 0, 0, 799, 599, with the
  // camera centred at 400, 300.
  camera.SetViewport(CIntRect(0, 0, width - 1, height - 1));
  camera.SetFov(1.3264502f, width, height, width, height);
}

}  // namespace Vorngen
