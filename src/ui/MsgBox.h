// The one global message box: a picture centred on the screen with a text and up to three
// buttons, built from cells, shown inside an interface, reporting the released button to a
// callback. The frame step, drawing and display resources the core calls are inline.
#pragma once

#include <string>

#include "ui/Interface.h"
#include "ui/LayoutCell.h"

namespace Vorngen {

class CItem;

// How the box makes its picture and its buttons; the widgets install theirs.
struct MsgBoxItemFactory {
  // The picture, sized by its frame relative to 800 x 600; null when it cannot be made.
  CItem* (*background)(const char* name, const char* spriteFile);
  // A button showing the sprite, raising its events to the script.
  CItem* (*button)(const char* name, const char* spriteFile, ScriptHandle script);
};

// One button configuration of the box: its sprite and its caption's string id (-1: no button).
struct MsgBoxButtonSlot {
  std::string sprite;
  int captionId = -1;
};

class CMsgBox {
 public:
  enum Slot { kSlotA, kSlotB, kSlotC, kSlotD };

  static void ShowHBox(int owner, int kind, int textId, float x, float y, MsgBoxCallback callback,
                       int value, int scriptHandle);
  static void ShowTBox(int owner, int kind, const char* text, float x, float y,
                       MsgBoxCallback callback, int value, int scriptHandle);
  // Builds the box; the buttons whose caption id is -1 are left out.
  static void Init(const char* text, const char* backgroundSprite, int caption1,
                   const char* sprite1, int caption2, const char* sprite2, int caption3,
                   const char* sprite3);
  static void InitById(int textId, const char* backgroundSprite, int caption1, const char* sprite1,
                       int caption2, const char* sprite2, int caption3, const char* sprite3);
  // Deletes the box, first taking it out of the interface that shows it.
  static void Release();
  static void OnButtonEvent(CLayoutCell* cell, int code, intptr_t button);

  static void Update(int ms) {
    if (s_boxCell) s_boxCell->Update(ms);
  }
  static void Draw() {
    if (s_boxCell) s_boxCell->Draw();
  }
  static void ReleaseResources() {
    if (s_boxCell) s_boxCell->ReleaseResources();
  }
  static void Refresh() {
    if (s_boxCell) s_boxCell->Refresh();
  }

  // The picture of the next boxes (an empty name keeps the current one).
  static void SetBackgroundSprite(const char* file) {
    if (file && *file) s_backgroundSprite = file;
  }
  static const std::string& GetBackgroundSprite() { return s_backgroundSprite; }
  static void SetButtonSlot(Slot slot, const char* sprite, int captionId);
  static void SetTextColor(uint32_t color) { s_textColor = color; }
  // Installs the item makers (null: the plain sprite items); returns the previous ones.
  static const MsgBoxItemFactory* SetItemFactory(const MsgBoxItemFactory* factory);

  // The interface whose root holds the box cell, told when the box goes away.
  static void SetHost(CInterface* host) { s_host = host; }
  // The host while it lives.
  static CInterface* GetHost() { return s_host.Get(); }
  static CCompositeCell* GetBoxCell() { return s_boxCell; }
  static CItem* GetButton(int n) { return n >= 1 && n <= 3 ? s_buttons[n - 1] : nullptr; }
  static int GetScriptHandle() { return s_scriptHandle; }

 private:
  // Stores the owner, script, callback and value, and fills the button slots of the kind; false
  // for a kind above 3.
  static bool Prepare(int owner, int kind, bool byId, MsgBoxCallback callback, int value,
                      int scriptHandle, MsgBoxButtonSlot slots[3]);

  static inline std::string s_backgroundSprite;
  static inline MsgBoxButtonSlot s_slots[4];
  static inline int s_owner = -1;
  static inline int s_scriptHandle = -1;
  static inline MsgBoxCallback s_callback = nullptr;
  static inline int s_value = 0;
  static inline CCompositeCell* s_boxCell = nullptr;
  static inline CItem* s_buttons[3] = {};
  static inline CItem* s_captions[3] = {};
  static inline uint32_t s_textColor = 0xFF000000u;
  static inline CLiveRef<CInterface, LiveObjectKind::Interface> s_host;
};

// Makes the box's buttons push buttons (CButtonItem), as the game shows them.
void InstallMsgBoxButtons();

}  // namespace Vorngen
