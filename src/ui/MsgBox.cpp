// The global message box: building its cells by kind, its release and its button callback.
#include "ui/MsgBox.h"

#include <new>

#include "core/Engine.h"
#include "core/files/StringManager.h"
#include "platform/DebugLog.h"
#include "script/LiveObjects.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"
#include "ui/items/TxtItem.h"

namespace Vorngen {

namespace {

// Builds the one global message box from layout cells held in static state, so a new box replaces
// the last. The show calls store the callback data and copy the button slots of the kind, then
// pass text and slots to Init, by way of a string lookup when the text is an id. Init makes the
// picture's cell the root and adds a text cell, then a button cell and a caption cell for each
// button. The items come from a replaceable pair of makers. On a button's release, the event
// handler finds the button among the stored pointers and calls the callback.
CItem* NewSpriteItem(const char* name, const char* file) {
  auto* sprite = new (std::nothrow) CSprItem();
  if (sprite && !sprite->Create(name, file, -1, 0, 0, 800, 600, true, false)) {
    delete sprite;
    return nullptr;
  }
  return sprite;
}

CItem* NewPlainButton(const char* name, const char* file, ScriptHandle script) {
  // A null from the sprite maker is passed on to the caller, with no script handle set.
  CItem* button = NewSpriteItem(name, file);
  if (button) button->SetScriptHandle(script);
  return button;
}

// The game's buttons: the slot's sprite with no label (the caption is a cell of its own).
CItem* NewBoxButton(const char* name, const char* file, ScriptHandle script) {
  auto* button = new (std::nothrow) CButtonItem();
  if (button && !button->Create(name, file, nullptr, 1, 0, 0, 0, 800, 600, 0, 4)) {
    delete button;
    return nullptr;
  }
  if (button) button->SetScriptHandle(script);
  return button;
}

const MsgBoxItemFactory kPlainItems = {NewSpriteItem, NewPlainButton};
const MsgBoxItemFactory kButtonItems = {NewSpriteItem, NewBoxButton};
const MsgBoxItemFactory* g_items = &kPlainItems;

// A centred text item with the box's grey shadow; null when it cannot be made.
CTxtItem* NewBoxText(const char* name, const char* text, uint32_t color, float w, float h) {
  auto* item = new (std::nothrow) CTxtItem();
  if (!item) return nullptr;
  if (!item->Create(name, text, 0, &color, 0, 0, 2, 2, w, h)) {
    delete item;
    return nullptr;
  }
  item->SetShadow(true, 0xFF808080u);
  return item;
}

// A cell holding the item centred and auto-placed; it never takes the mouse when hidden is set.
void Hold(CLayoutCell& cell, CItem* item, bool hidden) {
  cell.SetItem(item);
  cell.m_placement = 16;
  cell.m_autoPlace = true;
  // HitTest answers for visible cells, so a hidden one lets the mouse through to what lies behind
  // it.
  if (hidden) cell.SetVisible(false);
}

}  // namespace

const MsgBoxItemFactory* CMsgBox::SetItemFactory(const MsgBoxItemFactory* factory) {
  const MsgBoxItemFactory* previous = g_items;
  // Null falls back to the plain makers, so g_items is never null and Init uses it without a test.
  g_items = factory ? factory : &kPlainItems;
  return previous;
}

void InstallMsgBoxButtons() { CMsgBox::SetItemFactory(&kButtonItems); }

// Changes the boxes shown later: Prepare copies the slots when a box is shown.
void CMsgBox::SetButtonSlot(Slot slot, const char* sprite, int captionId) {
  s_slots[slot].sprite = sprite ? sprite : "";
  s_slots[slot].captionId = captionId;
}

bool CMsgBox::Prepare(int owner, int kind, bool byId, MsgBoxCallback callback, int value,
                      int scriptHandle, MsgBoxButtonSlot slots[3]) {
  s_owner = owner;
  s_scriptHandle = scriptHandle;
  s_callback = callback;
  s_value = value;
  // The kind indexes both tables below, hence the range 0 to 3.
  if (kind < 0 || kind > 3) return false;
  // Slots of the buttons in order, by kind; kind 0 by literal text has none.
  static const Slot kButtons[4][3] = {
      {kSlotD}, {kSlotD, kSlotC}, {kSlotA, kSlotB}, {kSlotA, kSlotB, kSlotC}};
  static const int kCounts[4] = {1, 2, 2, 3};
  // Kind 0 with a text id has one button, from slot D. Kind 2 has two, from slots A and B, and
  // slots[2] keeps its default caption id of -1, which Init reads as no button.
  const int count = kind == 0 && !byId ? 0 : kCounts[kind];
  for (int n = 0; n < count; ++n) slots[n] = s_slots[kButtons[kind][n]];
  return true;
}

// The two unnamed floats have no effect: Init centres the box by the size of its picture.
void CMsgBox::ShowHBox(int owner, int kind, int textId, float, float, MsgBoxCallback callback,
                       int value, int scriptHandle) {
  MsgBoxButtonSlot b[3];
  if (!Prepare(owner, kind, true, callback, value, scriptHandle, b)) return;
  InitById(textId, s_backgroundSprite.c_str(), b[0].captionId, b[0].sprite.c_str(), b[1].captionId,
           b[1].sprite.c_str(), b[2].captionId, b[2].sprite.c_str());
}

void CMsgBox::ShowTBox(int owner, int kind, const char* text, float, float, MsgBoxCallback callback,
                       int value, int scriptHandle) {
  MsgBoxButtonSlot b[3];
  if (!Prepare(owner, kind, false, callback, value, scriptHandle, b)) return;
  Init(text, s_backgroundSprite.c_str(), b[0].captionId, b[0].sprite.c_str(), b[1].captionId,
       b[1].sprite.c_str(), b[2].captionId, b[2].sprite.c_str());
}

void CMsgBox::InitById(int textId, const char* backgroundSprite, int caption1, const char* sprite1,
                       int caption2, const char* sprite2, int caption3, const char* sprite3) {
  IEngine* core = PeekEngine();
  if (!core) return;
  std::string text, sound;
  // A missing text ends the call before Init releases anything, so a box already shown stays up.
  if (!core->GetStringManager().GetStrings(textId, text, sound)) {
    LogMessage("Erreur ( CMsgBox \\ Init ) : Creation TxtItem (handle : %d) impossible.\n", textId);
    return;
  }
  Init(text.c_str(), backgroundSprite, caption1, sprite1, caption2, sprite2, caption3, sprite3);
}

void CMsgBox::Init(const char* text, const char* backgroundSprite, int caption1,
                   const char* sprite1, int caption2, const char* sprite2, int caption3,
                   const char* sprite3) {
  IEngine* core = PeekEngine();
  if (!core) return;
  // A script handle of 0 stands for the script of the current interface, or for no script when
  // there is no interface.
  if (s_scriptHandle == 0) {
    CInterface* ui = core->GetCurInterface();
    s_scriptHandle = ui ? ui->GetScriptHandle() : kNoScript;
  }
  // The old box must go first, since its cell and button pointers are overwritten below.
  Release();

  CItem* background = g_items->background("MsgBox_Bg", backgroundSprite);
  const float bw = background ? background->GetWidth() : 0.0f;
  const float bh = background ? background->GetHeight() : 0.0f;
  s_boxCell = new CCompositeCell("MessageBox", 0, 0, bw, bh, 1, -1, true, false);
  // Sizes are fractions of the screen, so half of what is left over centres the box: a picture 0.5
  // wide and 0.4 high goes to x 0.25, y 0.3. Without a picture the size is 0 and the point is the
  // middle of the screen.
  s_boxCell->SetPosition((1 - bw) * 0.5f, (1 - bh) * 0.5f);
  Hold(*s_boxCell, background, false);

  auto* textCell =
      new CLayoutCell("MsgBox_Txt", 0.05f, 0, bw * 0.9f, bh * 0.7f, 0, -1, false, false);
  Hold(*textCell, NewBoxText("MsgBox_Txt", text, s_textColor, bw * 0.9f, bh * 0.7f), true);
  s_boxCell->AddCell(textCell);

  const int captions[3] = {caption1, caption2, caption3};
  const char* sprites[3] = {sprite1, sprite2, sprite3};
  const int count = caption3 != -1 ? 3 : 2;
  static const char* const kCellNames[3] = {"MsgBox_Button1", "MsgBox_Button2", "MsgBox_Button3"};
  for (int n = 0; n < 3; ++n) {
    // A skipped button keeps its index, so the others are not renumbered: with captions -1, 5, -1
    // the one button shown is still number 2.
    if (captions[n] == -1) continue;
    // Three buttons take the anchors 12, 3 and 13. With no third caption the second button takes
    // 13, the place the third would have had.
    const CellAnchor anchor = n == 0 ? 12 : n == 2 ? 13 : count == 3 ? 3 : 13;
    auto* cell = new CLayoutCell(kCellNames[n], 0, 0, -1, -1, anchor, -1, true, false);
    std::string caption, sound;
    if (!core->GetStringManager().GetStrings(captions[n], caption, sound)) {
      LogMessage("Erreur ( CMsgBox \\ Init ) : Creation TxtItem (handle : %d) impossible.\n",
                 captions[n]);
      // The cell has not been added to the box yet, so nothing else would delete it.
      delete cell;
      return;
    }
    CItem* button = g_items->button(kCellNames[n], sprites[n] ? sprites[n] : "", s_scriptHandle);
    if (button) button->SetNotify(true, nullptr);
    // Kept to recognise the button later; the cell owns the item.
    s_buttons[n] = button;
    Hold(*cell, button, false);
    // The button must be in the cell by now: AddCell replaces the cell's size of -1 by the size of
    // its item.
    s_boxCell->AddCell(cell);

    CTxtItem* label = NewBoxText("MsgBox_Txt1", caption.c_str(), s_textColor, -1, -1);
    s_captions[n] = label;
    // Made after the button's cell was added, so that it copies the resolved width and height
    // instead of -1, and with the same anchor it covers the button.
    auto* labelCell = new CLayoutCell("MsgBox_Txt1", 0, 0, cell->m_width, cell->m_height, anchor,
                                      -1, true, false);
    Hold(*labelCell, label, true);
    // Added after the button and so hit-tested before it; being hidden, it leaves the click to the
    // button.
    s_boxCell->AddCell(labelCell);
  }
}

void CMsgBox::Release() {
  // The host is told while the box cell still exists.
  if (CInterface* host = GetHost()) host->DetachMessageBox();
  s_host = nullptr;
  delete s_boxCell;
  s_boxCell = nullptr;
  // These items were deleted along with their cells, so the pointers would dangle.
  for (int n = 0; n < 3; ++n) s_buttons[n] = s_captions[n] = nullptr;
}

void CMsgBox::OnButtonEvent(CLayoutCell* cell, int code, intptr_t /*button*/) {
  if (!s_callback || code != kItemEventRelease || !cell) return;
  CItem* item = cell->GetItem();
  // Missing buttons are null in the array, so an empty cell must not be compared with them.
  for (int n = 0; n < 3; ++n)
    if (item && item == s_buttons[n]) {
      // Reports 1 for the first button. Nothing of the box is used after the call, because the
      // callback may release it or show another.
      s_callback(s_owner, n + 1, s_value);
      return;
    }
}

}  // namespace Vorngen
