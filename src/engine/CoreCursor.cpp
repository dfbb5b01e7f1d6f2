// Engine core: the cursor table, cursor selection and forcing, the carried item, cursor
// visibility and the cursor frame phase.
#include <new>

#include "display/InputState.h"
#include "engine/Core.h"
#include "host/CodePage.h"
#include "panorama/WarpItem.h"
#include "platform/DebugLog.h"
#include "ui/CursorSprite.h"
#include "ui/Interface.h"
#include "world/Decor.h"
#include "world/Scene.h"

namespace Vorngen {

// Fills a table of cursor slots with sprite items, picks which slot is shown and draws it once per
// frame, together with an item that may be carried along. The table must be allocated first: until
// then its count is zero and index checks turn requests away. Choosing a cursor changes only
// indexes and flags; UpdateCursor later resolves them to an item, converts the mouse position to
// fractions of the game size and draws. The last shown position and item are kept for later use.
bool CCore::AllocTabCursor() {
  FreeTabCursor();
  m_cursors.reset(new (std::nothrow) CursorSlot[kCursorCount]);
  if (!m_cursors) {
    LogMessage("Erreur( CCore \\ AllocTabCursor ) : Erreur allocation tableau de curseur. !\n");
    m_cursorCount = 0;
    return false;
  }
  m_cursorCount = kCursorCount;
  return true;
}

void CCore::FreeTabCursor() {
  m_cursors.reset();
  m_cursorCount = 0;
}

const CursorSlot* CCore::GetCursorSlot(int index) const {
  return index >= 0 && index < m_cursorCount ? &m_cursors[index] : nullptr;
}

// Registers a cursor file in a slot. An item already known under that file name is reused, so two
// slots can share one sprite; a new item is created and added to the core only when the lookup
// finds none.
bool CCore::Cursor(int index, const char* file) {
  if (index < 0 || index >= m_cursorCount || !file) {
    LogMessage("Erreur( CCore \\ Cursor ) : Erreur handle curseur invalide !\n");
    return false;
  }
  CItem* item = FindItem(file);
  if (!item) {
    CItem* cursor = NewCursorItem(file, 66, 640, 480);
    if (!cursor) return false;
    AddItem(cursor);
    item = cursor;
  }
  if (host::EqualsNoCase(file, "spr\\C_ExitZoom.SPR"))
    if (auto* sprite = dynamic_cast<CCursorSprite*>(item)) sprite->m_loop = false;
  m_cursors[index].item = item;
  m_cursors[index].file = file;
  return true;
}

bool CCore::SetCursor(int index) {
  // The wait cursor can't be replaced until m_cursorReleased is set, which SetWaitCursor clears.
  // False also comes back when the index is already selected, so it doesn't always mean an error.
  if (m_currentCursor == kWaitCursor && !m_cursorReleased) return false;
  if (index == m_currentCursor) return false;
  if (index < 0 || index >= m_cursorCount) return false;
  if (!m_cursors[index].item) return false;
  m_currentCursor = index;
  return true;
}

CItem* CCore::GetCurCursorItem() {
  const CursorSlot* slot = GetCursorSlot(m_forcedCursor ? m_forcedCursorIndex : m_currentCursor);
  return slot ? slot->item : nullptr;
}

CItem* CCore::FindCursorItem(const char* file) {
  if (!file) return nullptr;
  for (int i = 0; i < m_cursorCount; ++i)
    if (m_cursors[i].file == file) return m_cursors[i].item;
  return nullptr;
}

// Writes m_currentCursor directly, because SetCursor would refuse to leave an unreleased wait
// cursor. A null item ends the wait and selects the default cursor.
void CCore::SetWaitCursor(CItem* item) {
  if (m_cursorCount <= kWaitCursor) return;
  m_cursors[kWaitCursor].item = item;
  if (item) {
    m_currentCursor = kWaitCursor;
    m_cursorReleased = false;
  } else {
    m_currentCursor = kDefaultCursor;
  }
}

// The offsets are fractions of the screen, as UpdateCursor adds them to the cursor position.
void CCore::SetCursorItem(CItem* item, float dx, float dy) {
  m_carriedItem = item;
  m_carriedDx = dx;
  m_carriedDy = dy;
}

void CCore::ClearCursorItem() { SetCursorItem(nullptr, 0.0f, 0.0f); }

void CCore::ForceCursor(bool on, bool highlighted) {
  m_forcedCursor = on;
  m_forcedCursorHighlighted = highlighted;
}

bool CCore::ShowCursor(bool show) {
  m_inputState.SetActive(show);
  if (show) m_cursorReturned = true;
  if (m_curInterface) {
    m_curInterface->ShowCursor(show);
    m_curInterface->ForgetHoveredCell();
  }
  // The main interface is told separately only when it differs from the current one, so neither is
  // notified twice.
  if (m_mainInterface && m_mainInterface != m_curInterface) m_mainInterface->ShowCursor(show);
  return m_inputState.SetPaused(!show);
}

bool CCore::CenterView(bool on) {
  if (m_centerMouse) {
    m_centeredView = on;
    return on;
  }
  m_centeredView = false;
  return false;
}

void CCore::SetCurInterface(CInterface* interface) {
  m_curInterface = interface;
  if (interface) interface->ShowCursor(m_inputState.IsActive());
}

int CCore::UpdateCursor() {
  const CursorSlot* forcedSlot = m_forcedCursor ? GetCursorSlot(m_forcedCursorIndex) : nullptr;
  if (forcedSlot)
    if (auto* sprite = dynamic_cast<CCursorSprite*>(forcedSlot->item)) {
      if (m_forcedCursorHighlighted) {
        // Frame 1 is the highlighted picture and frame 0 the plain one; a sprite with a single
        // frame is left as it is.
        if (sprite->m_frameCount > 1) sprite->m_curFrame = 1;
      } else if (sprite->m_frameCount >= 1) {
        sprite->m_curFrame = 0;
      }
    }

  const float width = m_gameWidth, height = m_gameHeight;
  float x = static_cast<float>(InputState.mouseX) / width;
  float y = static_cast<float>(InputState.mouseY) / height;
  CScene* scene = PeekCurScene();
  if (m_centeredView && m_centerMouse && scene && scene->IsActive()) {
    x = y = 0.5f;
    CWarpItem::SetCenteredLook(true);
  } else if (scene) {
    CWarpItem::SetCenteredLook(false);
  }

  CItem* item = GetCurCursorItem();
  if (m_cursorFollowsScene && item) {
    item->SetPosition(x, y);
    auto* sprite = dynamic_cast<CCursorSprite*>(item);
    // A newly selected sprite that stopped on a later frame is rewound, so its animation starts
    // from frame 0.
    if (sprite && !m_forcedCursor && item != m_previousCursorItem && sprite->m_curFrame != 0) {
      sprite->m_animated = true;
      sprite->m_countdown = -1;
      sprite->m_curFrame = 0;
    }
    if (sprite) {
      const SpriteZone zone = sprite->GetZone();
      // Pushes an overhanging sprite back inside. With a width of 1024, a zone at x 1000 that is
      // 32 wide ends at 1032, so x drops by 1032/1024 - 1, which is 8 pixels.
      if (zone.x < 0)
        x += static_cast<float>(-zone.x) / width;
      else if (zone.x + zone.w > width)
        x -= static_cast<float>(zone.x + zone.w) / width - 1.0f;
      if (zone.y < 0)
        y += static_cast<float>(-zone.y) / height;
      else if (zone.y + zone.h > height)
        y -= static_cast<float>(zone.y + zone.h) / height - 1.0f;
    }
  }
  m_cursorX = x;
  m_cursorY = y;

  const bool active = m_inputState.IsActive();
  // A forced cursor stays hidden while m_cursorReturned is set; EndFrame clears that flag.
  const bool drawCursor = item && active && !(m_forcedCursor && m_cursorReturned);
  if (item) item->SetPosition(x, y);
  if (drawCursor) {
    item->Update(UpdateFrameTime());
    if (!m_cursorAboveCarried) item->Draw();
  }
  if (m_carriedItem && (active || m_carriedAlwaysShown)) {
    m_carriedItem->SetPosition(x + m_carriedDx, y + m_carriedDy);
    m_carriedItem->Draw();
  }
  if (drawCursor && m_cursorAboveCarried) item->Draw();

  m_cursorClaimed = false;
  const CursorSlot* current = GetCursorSlot(m_currentCursor);
  // Remembers the selected slot's item, not the forced one, for the rewind test in the next frame.
  m_previousCursorItem = current ? current->item : nullptr;
  return 0;
}

CItem* CCore::GetDraggedItem() { return m_curInterface ? m_curInterface->GetDragged() : nullptr; }

bool CCore::GetInterfaceScriptHandle(int32_t& handle) const {
  if (!m_curInterface) return false;
  handle = m_curInterface->GetScriptHandle();
  return true;
}

CFrame* CCore::GetSceneCameraFrame() {
  CScene* scene = GetCurScenePtr();
  return scene ? scene->GetCameraFrame() : nullptr;
}

void CCore::SendInterfaceCommand(const char* command, const char* arguments) {
  if (m_curInterface) m_curInterface->OnCommand(command, arguments);
}

}  // namespace Vorngen
