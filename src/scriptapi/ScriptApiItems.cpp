// Script functions of interface items: the text, link-text and sprite items scripts create in
// the core's global item list, and the properties of items found by name or held by a script.
// Items a script holds by address are checked against the live-object registry before use.
#include <cstdint>
#include <cstring>
#include <new>

#include "core/files/StringManager.h"
#include "engine/Core.h"
#include "image/Color.h"
#include "script/LiveObjects.h"
#include "scriptapi/ScriptApiFamilies.h"
#include "scriptapi/ScriptColor.h"
#include "scriptapi/ScriptWrapper.h"
#include "ui/Interface.h"
#include "ui/JpegItem.h"
#include "ui/Menu.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"
#include "ui/items/InputItems.h"
#include "ui/items/LinkTextItem.h"
#include "ui/items/SurfaceViewItem.h"
#include "ui/items/TxtItem.h"
#include "ui/items/VerticalSliderItem.h"
#include "world/TgaItem.h"

namespace Vorngen {
namespace {

// Creates interface items for scripts and changes them afterwards. Creators check their arguments,
// allocate, call the item's Create and pass the result to Keep, which either puts the item in the
// core's global list or deletes it, so a script gets a listed item or null. Later calls mostly
// name the item: GlobalItem searches the global list, AnyItem the current scene as well, and
// OnItem applies the change. Functions given an item pointer go through IsLiveItem first. Failure
// is reported as -1 or null, and it usually means that no suitable item was found.
CCore& Core() { return *CCore::GetInstance(); }

constexpr auto Color = ScriptColor;

// The code of an alignment name (case counts), or -1.
struct Alignment {
  const char* name;
  int code;
};
constexpr Alignment kHorizontal[] = {
    {"HA_LEFT", 0}, {"HA_RIGHT", 1}, {"HA_CENTER", 2}, {"HA_JUSTIFY", 3}, {"HA_DEFAULT", 4}};
// VA_DEFAULT shares code 0 with VA_TOP, whereas HA_DEFAULT has a code of its own, 4.
constexpr Alignment kVertical[] = {
    {"VA_TOP", 0}, {"VA_BOTTOM", 1}, {"VA_CENTER", 2}, {"VA_JUSTIFY", 3}, {"VA_DEFAULT", 0}};

template <size_t N>
int AlignmentCode(const Alignment (&table)[N], const char* name) {
  // Valid codes start at 0, so callers can test for a negative result to catch both a nil and an
  // unknown name.
  if (!name) return -1;
  for (const Alignment& a : table)
    if (std::strcmp(a.name, name) == 0) return a.code;
  return -1;
}

// A created item joins the global item list; one whose creation failed is deleted.
template <class Item>
CItem* Keep(Item* item, bool created) {
  // Keep takes over the item whatever the outcome, so callers must not touch it after a null
  // result. AddItem is not reached when creation failed, because the test stops at the first
  // condition.
  if (!created || !Core().AddItem(item)) {
    delete item;
    return nullptr;
  }
  return item;
}

// ---- creation ----

CItem* CreateTextItem(const char* name, int32_t textId, int32_t font, float x, float y, float width,
                      float height, int32_t r, int32_t g, int32_t b, const char* horizontal,
                      const char* vertical) {
  // The names are resolved before the allocation, so a wrong alignment returns without anything to
  // free.
  const int h = AlignmentCode(kHorizontal, horizontal);
  const int v = AlignmentCode(kVertical, vertical);
  if (!name || h < 0 || v < 0) return nullptr;
  // Text id -1 stands for no string and becomes a single blank, so Create still gets a text.
  const char* text = textId == -1 ? " " : Core().GetStringManager().GetString(textId);
  const uint32_t color = Color(r, g, b);
  auto* item = new (std::nothrow) CTxtItem();
  if (!item) return nullptr;
  return Keep(item, item->Create(name, text, font, &color, x, y, h, v, width, height));
}

// The text itself is passed here, not a string id as in CreateTextItem.
CItem* CreateLinkTextItem(const char* name, const char* text, int32_t font, float x, float y,
                          float width, float height) {
  if (!name || !text) return nullptr;
  auto* item = new (std::nothrow) CLinkTextItem();
  if (!item) return nullptr;
  return Keep(item, item->Create(name, text, font, x, y, width, height));
}

CItem* CreateSprItem(const char* name, const char* sprite, int32_t period, float x, float y,
                     int32_t flag) {
  if (!name || !sprite) return nullptr;
  CCore& core = Core();
  // An item that already has this name is returned as it is, whatever its kind, and the other
  // arguments are ignored. Repeating the call therefore adds no second sprite; the other creators
  // do not look for an existing name.
  if (CItem* existing = core.FindItem(name)) return existing;
  CInterface* ui = core.GetCurInterface();
  // Without a current interface the sprite is laid out for a 640 by 480 screen.
  const int width = ui ? ui->GetScreenWidth() : 640;
  const int height = ui ? ui->GetScreenHeight() : 480;
  auto* item = new (std::nothrow) CSprItem();
  if (!item) return nullptr;
  return Keep(item, item->Create(name, sprite, period, x, y, width, height, flag != 0, false));
}

CItem* CreateButtonItem(const char* name, const char* sprite, int32_t textId, int32_t font,
                        float gap, float x, float y, float textOffset, int32_t designWidth,
                        int32_t designHeight) {
  if (!name || !sprite) return nullptr;
  // Id -1 passes null here, where CreateTextItem passes a blank.
  const char* text = textId == -1 ? nullptr : Core().GetStringManager().GetString(textId);
  auto* item = new (std::nothrow) CButtonItem();
  if (!item) return nullptr;
  return Keep(item, item->Create(name, sprite, text, font, gap, x, y, designWidth, designHeight,
                                 textOffset, 3));
}

// The list box owns its background sprite and scroll bar; when either cannot be made the list
// box is deleted with them.
CItem* CreateLstBoxItem(const char* name, const char* background, int32_t font, float x, float y,
                        float width, float height) {
  if (!name || !background) return nullptr;
  auto* list = new (std::nothrow) CListBoxItem();
  if (!list) return nullptr;
  // The font number is narrowed to eight bits, so values above 255 wrap: 256 becomes 0.
  if (!list->Create(name, x, y, width, height, static_cast<uint8_t>(font), 0.0333f,
                    CColor(255, 255, 255, 255).value, CColor(0, 0, 0, 255).value,
                    CColor(50, 50, 50, 255).value, -1, 0xFFFFFFFFu)) {
    delete list;
    return nullptr;
  }
  auto* sprite = new (std::nothrow) CSprItem();
  // The null test comes first, so a failed allocation and a failed Create end in the same cleanup.
  const bool spriteMade =
      sprite && sprite->Create("lstspr", background, 1, 0.1f, 0.1f, 800, 600, true, false);
  // The sprite has not been handed to the list yet and must be deleted separately; deleting a null
  // pointer does nothing.
  if (!spriteMade) {
    delete sprite;
    delete list;
    return nullptr;
  }
  // From here on the list owns the sprite, so later failures delete the list and leave the sprite
  // to it.
  list->SetBackground(sprite);
  list->FitBackground();
  // Margins are fractions of the screen, written as pixels of an 800 by 600 layout whose last
  // pixels are 799 and 599: 30 pixels across give about 0.0375, and 20 down about 0.0334.
  list->SetMargins(30.0f / 799, 20.0f / 599, 55.0f / 799, 20.0f / 599);
  auto* bar = new (std::nothrow) CSliderItem();
  // The bar belongs to the list only after SetScrollBar, so a failure at this point has to delete
  // both.
  if (!bar ||
      !bar->Create("ScrollBar", 0.1f, 0.1582638f, 0.02753442f, 0.5843072f, "Spr\\Test_ButtonUp.spr",
                   "Spr\\Test_ButtonDown.spr", "Spr\\Test_Slider.spr")) {
    delete bar;
    delete list;
    return nullptr;
  }
  list->SetScrollBar(bar);
  // Create has already succeeded, hence the fixed true. Keep still deletes the list, along with
  // its sprite and bar, if the core refuses it.
  return Keep(list, true);
}

CItem* CreateVerticalSliderItem(const char* name, const char* sprite, float x, float y, float width,
                                float height) {
  if (!name || !sprite) return nullptr;
  auto* item = new (std::nothrow) CVerticalSliderItem();
  if (!item) return nullptr;
  return Keep(item, item->Create(name, sprite, x, y, width, height));
}

// The item is a surface view; the script gives just its name and position, with no picture or
// size.
CItem* CreateSaveItem(const char* name, float x, float y) {
  if (!name) return nullptr;
  auto* item = new (std::nothrow) CSurfaceViewItem();
  if (!item) return nullptr;
  return Keep(item, item->Create(name, x, y));
}

// Without both a width and a height the picture keeps its own size.
CItem* CreateJpegItem(const char* name, const char* file, float x, float y, float width,
                      float height) {
  if (!name || !file) return nullptr;
  auto* item = new (std::nothrow) CJpegItem();
  if (!item) return nullptr;
  CDirectDrawWindow* window = &Core().GetWindow();
  // One zero is enough to select the picture's own size: a width of 200 with a height of 0 ignores
  // the 200.
  const bool created = width != 0.0f && height != 0.0f
                           ? item->Create(name, file, window, x, y, width, height)
                           : item->Create(name, file, window, x, y);
  return Keep(item, created);
}

CItem* CreateTgaItem(const char* name, const char* file, float x, float y, int32_t r, int32_t g,
                     int32_t b) {
  if (!name || !file) return nullptr;
  const CColor color(Color(r, g, b));
  auto* item = new (std::nothrow) CTgaItem();
  if (!item) return nullptr;
  return Keep(item, item->Create(name, file, &Core().GetWindow(), x, y, &color));
}

// ---- items held by the script ----

// The handle of a deleted item reads as nil; the registry then confirms the kind.
bool IsLiveItem(CItem* item) {
  // The null test must come first, as the registry is then asked about the address. The serial is
  // looked up from that same address, so the script has to keep nothing but the pointer.
  return item && CLiveObjects::IsLive(item, CLiveObjects::Serial(item), LiveObjectKind::Item);
}

// The liveness test comes before DeleteItem, so a pointer whose item is gone gives -1 without
// reaching the core. The same -1 reports a deletion the core refused.
int DestroyItem(CItem* item) { return IsLiveItem(item) && Core().DeleteItem(item) ? 0 : -1; }

const char* GetItemName(CItem* item) {
  return IsLiveItem(item) ? item->GetName().c_str() : nullptr;
}

// ---- items found by name ----

int DestroyItemByName(const char* name) { return Core().DeleteItemByName(name) ? 0 : -1; }

// The item of that name in the global item list; null for a nil name or none.
CItem* GlobalItem(const char* name) { return name ? Core().FindItem(name) : nullptr; }
// The same over the global items and then the current scene's.
CItem* AnyItem(const char* name) { return name ? Core().FindAnyItem(name) : nullptr; }

// Runs the change on the item: -1 without one.
template <class Change>
int OnItem(CItem* item, Change change) {
  // The change runs at most once and its own outcome is not reported: 0 means that the item was
  // found.
  if (!item) return -1;
  change(*item);
  return 0;
}

// The kind is checked before the static_cast, which does no check of its own. An item of another
// kind is treated like a missing one.
CLinkTextItem* FindLinkText(const char* name) {
  CItem* item = GlobalItem(name);
  return item && item->GetKind() == kItemLinkText ? static_cast<CLinkTextItem*>(item) : nullptr;
}

int SetColorLinkTextItem(const char* name, int32_t r1, int32_t g1, int32_t b1, int32_t r2,
                         int32_t g2, int32_t b2, int32_t r3, int32_t g3, int32_t b3) {
  CLinkTextItem* item = FindLinkText(name);
  if (!item) return -1;
  // The nine numbers form three colors of red, green and blue, kept in the order in which the
  // script gives them.
  const uint32_t colors[] = {Color(r1, g1, b1), Color(r2, g2, b2), Color(r3, g3, b3)};
  item->SetColors(&colors[0], &colors[1], &colors[2], 0);
  return 0;
}

// A dynamic_cast of null gives null, so a nil name, an unknown name and an item that is no list
// need just one test in the callers.
CListBoxItem* FindList(const char* name) { return dynamic_cast<CListBoxItem*>(GlobalItem(name)); }

// Returns the number of lines after the addition, not the index of the new line.
int AddLstLine(const char* name, const char* text) {
  CListBoxItem* list = FindList(name);
  if (!list || !text) return -1;
  list->AddString(text);
  return list->GetCount();
}

int ClearLstLines(const char* name) {
  CListBoxItem* list = FindList(name);
  if (!list) return -1;
  list->Clear();
  return 0;
}

int GetLstPos(const char* name) {
  CListBoxItem* list = FindList(name);
  return list ? list->GetPos() : -1;
}

// The index goes to the list as given, and 0 reports that the list was found.
int SetLstPos(const char* name, int32_t index) {
  CListBoxItem* list = FindList(name);
  if (!list) return -1;
  list->SetPos(index);
  return 0;
}

int SetColorTxtButtonItem(const char* name, int32_t r1, int32_t g1, int32_t b1, int32_t r2,
                          int32_t g2, int32_t b2, int32_t r3, int32_t g3, int32_t b3) {
  CItem* item = GlobalItem(name);
  // Both button kinds derive from CButtonBase, which makes the static_cast below valid; other
  // kinds are refused with -1.
  if (!item || (item->GetKind() != kItemButton && item->GetKind() != kItemButton2)) return -1;
  const uint32_t colors[] = {Color(r1, g1, b1), Color(r2, g2, b2), Color(r3, g3, b3)};
  static_cast<CButtonBase*>(item)->SetTextColors(&colors[0], &colors[1], &colors[2]);
  return 0;
}

int SetMemoSelectionLinkTextItem(const char* name, int32_t on) {
  CLinkTextItem* item = FindLinkText(name);
  if (!item) return -1;
  item->SetMemoSelection(on != 0);
  return 0;
}

int SetScriptItem(const char* name, int32_t handle) {
  return OnItem(GlobalItem(name), [handle](CItem& item) { item.SetScriptHandle(handle); });
}

// Just the value 1 switches notices on, so 2 switches them off. A menu is required even for
// switching off.
int SetNotifyItem(const char* name, CMenu* menu, int32_t on) {
  if (!menu) return -1;
  return OnItem(GlobalItem(name), [=](CItem& item) { item.SetNotify(on == 1, menu); });
}

// Any nonzero value shows the item, unlike EnableItem, which asks for exactly 1. Items of the
// current scene are reached too.
int SetVisibleItem(const char* name, int32_t visible) {
  return OnItem(AnyItem(name), [visible](CItem& item) { item.SetVisible(visible != 0); });
}

// SetVisible is called when the state really changes. For a visible item and the argument 5 both
// sides of the test are true, so nothing is called, yet the result is still 0.
int SetVisibleItemCond(const char* name, int32_t visible) {
  return OnItem(AnyItem(name), [visible](CItem& item) {
    if (item.IsVisible() != (visible != 0)) item.SetVisible(visible != 0);
  });
}

// There are three answers: 1 visible, 0 hidden, -1 no such item. Lua counts numbers as true, 0
// included, so scripts have to compare the result.
int IsVisibleItem(const char* name) {
  CItem* item = AnyItem(name);
  return item ? (item->IsVisible() ? 1 : 0) : -1;
}

int EnableItem(const char* name, int32_t on) {
  return OnItem(AnyItem(name), [on](CItem& item) { item.SetEnabled(on == 1); });
}

// Slot 0 holds the short text's id and slot 1 the long one's; GetItemLocDescr and
// GetItemLocLongDescr read these back.
int SetItemLocDescr2(const char* name, int32_t shortId, int32_t longId, int32_t third) {
  return OnItem(GlobalItem(name), [=](CItem& item) {
    item.SetDescriptionId(0, shortId);
    item.SetDescriptionId(1, longId);
    item.SetDescriptionId(2, third);
  });
}

// The third slot is set to -1, so an id stored there earlier by SetItemLocDescr2 is overwritten.
int SetItemLocDescr(const char* name, int32_t shortId, int32_t longId) {
  return SetItemLocDescr2(name, shortId, longId, -1);
}

// A result of -1 may mean a missing item or a slot that holds -1.
int32_t GetItemLocDescr(const char* name) {
  CItem* item = GlobalItem(name);
  return item ? item->GetDescriptionId(0) : -1;
}

int32_t GetItemLocLongDescr(const char* name) {
  CItem* item = GlobalItem(name);
  return item ? item->GetDescriptionId(1) : -1;
}

// DestroyItem and GetItemName are the rows that take an item itself; the others identify theirs by
// name.
const ScriptFunctionRegistration kRows[] = {
    ScriptRow<"CreateButtonItem", CreateButtonItem>(),
    ScriptRow<"CreateTextItem", CreateTextItem>(),
    ScriptRow<"CreateLinkTextItem", CreateLinkTextItem>(),
    ScriptRow<"CreateLstBoxItem", CreateLstBoxItem>(),
    ScriptRow<"CreateVerticalSliderItem", CreateVerticalSliderItem>(),
    ScriptRow<"CreateSaveItem", CreateSaveItem>(),
    ScriptRow<"CreateJpegItem", CreateJpegItem>(),
    ScriptRow<"CreateTgaItem", CreateTgaItem>(),
    ScriptRow<"CreateSprItem", CreateSprItem>(),
    ScriptRow<"DestroyItem", DestroyItem>(),
    ScriptRow<"DestroyItemByName", DestroyItemByName>(),
    ScriptRow<"AddLstLine", AddLstLine>(),
    ScriptRow<"ClearLstLines", ClearLstLines>(),
    ScriptRow<"GetLstPos", GetLstPos>(),
    ScriptRow<"SetLstPos", SetLstPos>(),
    ScriptRow<"SetColorTxtButtonItem", SetColorTxtButtonItem>(),
    ScriptRow<"SetColorLinkTextItem", SetColorLinkTextItem>(),
    ScriptRow<"SetMemoSelectionLinkTextItem", SetMemoSelectionLinkTextItem>(),
    ScriptRow<"SetScriptItem", SetScriptItem>(),
    ScriptRow<"SetNotifyItem", SetNotifyItem>(),
    ScriptRow<"SetVisibleItem", SetVisibleItem>(),
    ScriptRow<"SetVisibleItemCond", SetVisibleItemCond>(),
    ScriptRow<"IsVisibleItem", IsVisibleItem>(),
    ScriptRow<"EnableItem", EnableItem>(),
    ScriptRow<"SetItemLocDescr", SetItemLocDescr>(),
    ScriptRow<"SetItemLocDescr2", SetItemLocDescr2>(),
    ScriptRow<"GetItemLocDescr", GetItemLocDescr>(),
    ScriptRow<"GetItemLocLongDescr", GetItemLocLongDescr>(),
    ScriptRow<"GetItemName", GetItemName>(),
};

}  // namespace

ScriptWrapperList InterfaceItemScriptFunctions() { return kRows; }

}  // namespace Vorngen
