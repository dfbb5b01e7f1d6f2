// Interface base of every game screen: its cell tree under "Root", the mouse events raised to the
// scripts and the cells, dragging, the hint of the cell under the mouse, dialogue replies, the
// object list and the message box shown in it. The engine core reaches it through its virtual
// operations only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ScriptedObject.h"
#include "image/Color.h"
#include "script/LiveObjects.h"

namespace Vorngen {

class CCompositeCell;
class CItem;
class CLayoutCell;
class CSoundManagerEx;

// The code of a mouse event passed to CInterface::OnItemEvent and CLayoutCell::OnItemEvent.
enum ItemEventCode : int {
  kItemEventDrop = 0,     // argument: the dragged item
  kItemEventEnter = 1,    // argument: 0
  kItemEventLeave = 2,    // argument: 0
  kItemEventClic = 3,     // argument: mouse button, 1 left, 2 right
  kItemEventRelease = 4,  // argument: mouse button
};

// Called with the box owner, the number of the released button (1 to 3) and the box's value.
using MsgBoxCallback = void (*)(int owner, int button, int value);

class CInterface : public CScriptedObject {
 public:
  CInterface(int screenWidth = 640, int screenHeight = 480);
  ~CInterface() override;

  void Release() override;
  bool Update(int ms) override;
  void Draw() override;
  void ReleaseResources() override;
  void Refresh() override;
  void Rebuild() override {}
  bool PlayAnimSprite(const char*, const char*, int) override { return false; }
  int StopAnimSprite(const char*) override { return 0; }
  bool PauseAnimSprite(const char*, bool) override { return false; }

  virtual bool PreCreate(const char* /*scriptFile*/) { return true; }
  using CScriptedObject::Create;
  virtual bool Create(const char* scriptFile);
  virtual bool InitializeScript();
  virtual void OnFrame(bool /*completed*/) {}
  virtual void Reserved() {}
  virtual bool Reload();
  virtual bool PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                          CSoundManagerEx* soundManager);
  virtual bool ShowDialogChoices(const char* name, int a, int b, int c, int d, int e,
                                 const CColor* colour1, const CColor* colour2);
  virtual void EndDialog();
  virtual bool IsDialogPlaying() { return m_dialogPlaying; }
  virtual bool AddObjectByName(const char* name);
  virtual bool AddObject(CItem* item);
  virtual bool RemoveObject(const char* name);
  virtual void ClearObjects() { m_objects.clear(); }
  virtual CItem* FindObject(const char* name);
  // The first (first = true) or next object's name, null after the last.
  virtual const char* EnumObjectNames(bool first);
  virtual bool HasObject(CItem* item);
  // The object list borrows its items: one deleted elsewhere (a script's DestroyItem) is out of
  // the list from then on, for every operation below.
  // Makes these items the whole object list, in order, or refuses them all and keeps the list
  // as it was (a save being loaded): more than max objects, a null item or a name twice.
  virtual bool ReplaceObjects(const std::vector<CItem*>& items);
  // Starts dragging the item (ignored while one is dragged); null ends the drag. A drag ends
  // too when its item is deleted elsewhere.
  virtual void SetDragged(CItem* item);
  // The item of the dragged cell; null when nothing is dragged.
  virtual CItem* GetDragged();
  virtual void UndoDrag();
  virtual bool ShowBaseDoc(int level, int handle);
  virtual bool UpdateBaseDoc(unsigned /*ms*/) { return true; }
  virtual bool DrawBaseDoc() { return true; }
  virtual bool CloseBaseDoc();
  // A command by name with an argument text; null when the interface does not know it.
  virtual const char* OnCommand(const char* /*command*/, const char* /*arguments*/) {
    return nullptr;
  }
  virtual void ShowCursor(bool shown);
  // The argument of a Drop is the dragged item's address. The message box's callback, run
  // first, may delete the cell: the cell's own event then does not happen.
  virtual void OnItemEvent(CLayoutCell* cell, int code, intptr_t argument);

  // The global message box, by string id or with a literal text, shown in this interface.
  virtual bool ShowMessageHBox(int owner, int kind, int textId, float x, float y,
                               MsgBoxCallback callback, int value, int scriptHandle);
  virtual bool ShowMessageTBox(int owner, int kind, const char* text, float x, float y,
                               MsgBoxCallback callback, int value, int scriptHandle);
  virtual void CloseMessageBox();
  // Draws the hovered cell's hint; the core calls it once per frame after the cursor step.
  virtual void DrawHint();
  void SetVisible(bool visible);
  // Takes the box cell out of the root and forgets it and its cells (the box is going away or
  // moving to another interface).
  void DetachMessageBox();
  void SetScreenSize(int width, int height);

  int GetScreenWidth() const { return m_screenWidth; }
  int GetScreenHeight() const { return m_screenHeight; }
  bool IsMessageBoxUp() const { return m_messageBoxUp; }
  bool IsSubtitlesOn() const { return m_subtitles; }
  void SetSubtitles(bool on) { m_subtitles = on; }
  void ForgetHoveredCell() { m_hoveredCell = nullptr; }
  CLayoutCell* GetHoveredCell() const { return m_hoveredCell.Get(); }
  CCompositeCell* GetRootCell() const { return m_rootCell; }
  CLayoutCell* GetDraggedCell() const { return m_draggedCell; }
  CLayoutCell* GetHintCell() const { return m_hintCell; }
  bool IsHintShown() const { return m_hintShown; }
  bool IsViewerOpen() const { return m_viewerOpen; }
  int GetViewerLevel() const { return m_viewerLevel; }
  int GetViewerHandle() const { return m_viewerHandle; }
  const char* GetReplySoundName() const { return m_replySoundName; }
  CSoundManagerEx* GetOwnSoundManager() const { return m_soundManager; }
  // The objects still alive, in order.
  std::vector<CItem*> GetObjects() const;

  unsigned m_hintDelay = 1000;
  CColor m_hintTextColor = 0xFFFFFFFFu;
  CColor m_hintBackgroundColor = 0x80000000u;
  bool m_hintForHidden = false;
  bool m_hintAboveCursor = false;
  int m_maxObjects = 8;

 protected:
  // The script that receives events first: the current scene's, else the interface's own.
  ScriptHandle TargetHandle() const;
  // One widget event to the target script, then to the interface's own when it differs; the
  // second sending only while onlyWhileDragging finds an item still dragged.
  void SendWidgetEvent(const char* cell, const char* event, CItem* item, const char* argument,
                       bool onlyWhileDragging = false);
  // Whether the interface that had that serial number still lives: any handler may delete it.
  bool Survived(uint64_t self) const;
  // Hovered-cell change, button events and the drag they start; after each handler the
  // interface and the hit cell are looked at again. False when a handler deleted the interface.
  bool UpdateMouse(CLayoutCell* hit);
  bool UpdateButton(const CLiveCell& hit, int button);
  // Ends a drag whose item was deleted elsewhere; the dragged cell then.
  CLayoutCell* LiveDraggedCell();
  void DropDeadObjects();
  // Adds the box just built to the root and gives it the mouse.
  bool ShowBuiltBox();

  CCompositeCell* m_rootCell = nullptr;
  CLiveCell m_hoveredCell;
  std::vector<CLiveItem> m_objects;
  unsigned m_hoverStart = 0;
  bool m_hintShown = false;
  CLayoutCell* m_hintCell = nullptr;
  bool m_messageBoxUp = false;
  CLiveRef<CCompositeCell, LiveObjectKind::Cell> m_messageBoxCell;
  bool m_viewerOpen = false;
  int m_viewerLevel = 0;
  int m_viewerHandle = -1;
  bool m_dialogPlaying = false;
  bool m_visible = true;
  char m_replySoundName[26] = {};
  CLayoutCell* m_draggedCell = nullptr;
  CLiveCell m_dragSource;
  std::string m_scriptName;
  bool m_subtitles = true;
  int m_screenWidth;
  int m_screenHeight;
  CSoundManagerEx* m_soundManager = nullptr;
};

}  // namespace Vorngen
