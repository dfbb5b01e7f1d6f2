// Interface item script functions called from Lua on a test core with the game's fonts over a
// 640x480 back buffer: creation into the global item list, alignment names and colours, items
// held by address after their deletion, and the properties of items found by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "ItemsApiFixture.h"
#include "authoring/StringFileWriter.h"
#include "core/files/StringManager.h"
#include "core/save/SaveManager.h"
#include "ui/Menu.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"
#include "ui/items/InputItems.h"
#include "ui/items/LinkTextItem.h"
#include "ui/items/TxtItem.h"
#include "world/TgaItem.h"

namespace scriptapitest {
namespace {

// An item that records each SetVisible it is asked.
class WatchedItem : public coretest::FakeItem {
 public:
  using FakeItem::FakeItem;
  // Counts the request and passes it on, so IsVisible keeps answering correctly while the test
  // sees how often the item was asked.
  void SetVisible(bool visible) override {
    ++setVisibleCalls;
    FakeItem::SetVisible(visible);
  }
  int setVisibleCalls = 0;
};

using ScriptApiItems = DisplayedApiTest;

// Creates text items for each pair of alignment names, then checks link text items, whose setters
// must refuse an item of another kind.
TEST_F(ScriptApiItems, TextItemsTakeTheirAlignmentNamesAndColors) {
  struct Case {
    const char* horizontal;
    const char* vertical;
    int h, v;  // -1: nothing created
  };
  // The names are matched exactly: lower case or an empty name creates nothing, and the call
  // answers nil instead of falling back to a default.
  const Case cases[] = {
      {"HA_DEFAULT", "VA_DEFAULT", 4, 0}, {"HA_LEFT", "VA_TOP", 0, 0},
      {"HA_RIGHT", "VA_BOTTOM", 1, 1},    {"HA_CENTER", "VA_CENTER", 2, 2},
      {"HA_JUSTIFY", "VA_JUSTIFY", 3, 3}, {"ha_left", "VA_TOP", -1, -1},
      {"HA_LEFT", "va_top", -1, -1},      {"HA_LEFT", "", -1, -1},
  };
  for (const Case& c : cases) {
    const size_t before = Globals().size();
    // The three numbers before the names are red, green and blue, and each keeps its low eight
    // bits: 300 - 256 = 44 is 2C, -1 is FF and 7 is 07, under a full alpha of FF.
    const std::string call = std::string("CreateTextItem('T', -1, 0, 0.1, 0.1, 0.5, 0.1, ") +
                             "300, -1, 7, '" + c.horizontal + "', '" + c.vertical + "')";
    if (c.h < 0) {
      EXPECT_EQ(Eval(call), "nil") << call;
      EXPECT_EQ(Globals().size(), before) << call;
      continue;
    }
    ASSERT_EQ(Eval(call), "object") << call;
    ASSERT_EQ(Globals().size(), before + 1);
    // New items are added at the end of the global list, so the last one is the item just created.
    auto* item = static_cast<CTxtItem*>(Globals().back());
    EXPECT_EQ(item->GetJustifyH(), c.h) << call;
    EXPECT_EQ(item->GetJustifyV(), c.v) << call;
    EXPECT_EQ(item->GetColor(), 0xFF2CFF07u) << call;  // 300 is taken as 44
    EXPECT_STREQ(item->GetText(), " ");
    // Removed so that the next row can use the name T again and starts from the same list.
    api.core->DeleteItem(item);
  }
  EXPECT_EQ(Eval("CreateTextItem(nil, -1, 0, 0, 0, 0.5, 0.1, 0, 0, 0, 'HA_LEFT', 'VA_TOP')"),
            "nil");
  EXPECT_EQ(Eval("CreateLinkTextItem('L', '@7[Heron]', 0, 0.1, 0.1, 0.5, 0.2)"), "object");
  ASSERT_NE(Global("L"), nullptr) << api.log.Text();
  EXPECT_EQ(Global("L")->GetKind(), kItemLinkText);
  EXPECT_EQ(Eval("CreateLinkTextItem('L2', nil, 0, 0.1, 0.1, 0.5, 0.2)"), "nil");
  // The nine numbers are three colours in the order text, link and mouse over. 258 wraps to 02 in
  // the last one. The second link colour is not among them and stays 0.
  EXPECT_EQ(Eval("SetColorLinkTextItem('L', 1, 2, 3, 4, 5, 6, 7, 8, 258)"), "0");
  const auto* link = static_cast<const CLinkTextItem*>(Global("L"));
  EXPECT_EQ(link->GetTextColor(), 0xFF010203u);
  EXPECT_EQ(link->GetLinkColor(), 0xFF040506u);
  EXPECT_EQ(link->GetOverColor(), 0xFF070802u);
  EXPECT_EQ(link->GetSecondLinkColor(), 0u);
  // Any doubt about values other than 1 is settled here: 2 switches the memo selection on, whereas
  // EnableItem below takes 2 as off.
  EXPECT_EQ(Eval("SetMemoSelectionLinkTextItem('L', 2)"), "0");
  EXPECT_TRUE(link->IsMemoSelection());
  // An item that exists but is no link text must be refused like an unknown name; the setter may
  // not treat it as a CLinkTextItem.
  api.core->AddItem(new coretest::FakeItem(api.core->journal, "Plain"));
  EXPECT_EQ(Eval("SetColorLinkTextItem('Plain', 1, 2, 3, 4, 5, 6, 7, 8, 9)"), "-1");
  EXPECT_EQ(Eval("SetMemoSelectionLinkTextItem('Nobody', 1)"), "-1");
}

TEST_F(ScriptApiItems, ASpriteItemOfAnExistingNameIsTheFirstOne) {
  // Only key.spr is registered. The later calls name files that are not, and they still succeed
  // because no second sprite item is made.
  api.AddSprite("spr\\key.spr", 1);
  EXPECT_EQ(Eval("CreateSprItem('Key', 'spr\\\\key.spr', 100, 0.2, 0.3, 1)"), "object");
  CItem* first = Global("Key");
  ASSERT_NE(first, nullptr);
  // Names are compared without regard to case, so KEY and Key both give the item made first.
  // Comparing inside Lua shows that the two calls return equal handles.
  EXPECT_EQ(Eval("CreateSprItem('KEY', 'spr\\\\other.spr', 5, 0, 0, 0) == "
                 "CreateSprItem('Key', 'x', 1, 0, 0, 0)"),
            "true");
  EXPECT_EQ(std::count(Globals().begin(), Globals().end(), first), 1);
  EXPECT_EQ(Globals().size(), 1u);
  // The first file name is still there, so the arguments of the repeated calls were dropped, not
  // applied to the existing item.
  EXPECT_EQ(static_cast<CSprItem*>(first)->m_fileName, "spr\\key.spr");
  EXPECT_EQ(Eval("GetItemName(CreateSprItem('Key', 'x', 1, 0, 0, 0))"), "'Key'");
}

// A script may hold an item that is gone: it is checked against the live items, never read.
TEST_F(ScriptApiItems, ItemsHeldByTheScriptAfterTheyAreDeleted) {
  api.AddSprite("a.spr", 1);
  ASSERT_EQ(Eval("CreateSprItem('Gone', 'a.spr', 1, 0, 0, 0)"), "object");
  // Keeps the item in a Lua global, which stays set after the item is deleted; the calls below go
  // through that stale handle.
  Hold("held", Global("Gone"));
  EXPECT_EQ(Eval("GetItemName(held)"), "'Gone'");
  EXPECT_EQ(Eval("DestroyItem(held)"), "0");
  EXPECT_EQ(Global("Gone"), nullptr);
  EXPECT_EQ(Eval("GetItemName(held)"), "nil");
  // The second DestroyItem answers -1 instead of deleting the same address twice.
  EXPECT_EQ(Eval("DestroyItem(held)"), "-1");
  EXPECT_EQ(Eval("DestroyItem(nil)"), "-1");
  EXPECT_EQ(Eval("GetItemName(nil)"), "nil");

  coretest::FakeItem owned(api.core->journal, "Owned");  // a scene's, not in the global list
  Hold("owned", &owned);
  // DestroyItem takes only items of the global list, so this one, a local of the test, is left
  // alone. GetItemName still reads it, since it asks only that the item be alive.
  EXPECT_EQ(Eval("DestroyItem(owned)"), "-1");
  EXPECT_EQ(Eval("GetItemName(owned)"), "'Owned'");
}

// A new item at the address of a deleted one is not reached through the old one's handle.
TEST_F(ScriptApiItems, AHandleOfADeletedItemDoesNotReachANewItemAtItsAddress) {
  // Fixed storage makes both items share one address, which the heap would give only by chance. It
  // needs the alignment of the item type for placement new.
  alignas(coretest::FakeItem) unsigned char storage[sizeof(coretest::FakeItem)];
  auto* old = new (storage) coretest::FakeItem(api.core->journal, "Old");
  Hold("held", old);
  EXPECT_EQ(Eval("GetItemName(held)"), "'Old'");
  // Ends the item's life without freeing memory, as the storage belongs to the stack. The handle
  // in held is stale from here on.
  old->~FakeItem();
  auto* fresh = new (storage) coretest::FakeItem(api.core->journal, "Fresh");
  // The rest of the test means nothing unless the addresses are equal, so this check stops it.
  ASSERT_EQ(static_cast<void*>(fresh), static_cast<void*>(old));
  EXPECT_EQ(Eval("GetItemName(held)"), "nil");
  Hold("again", fresh);
  EXPECT_EQ(Eval("GetItemName(again)"), "'Fresh'");
  // Same address but different handles: the old handle must not become valid again, nor compare
  // equal to the new one.
  EXPECT_EQ(Eval("held == again"), "false");
  Hold("twice", fresh);
  EXPECT_EQ(Eval("again == twice"), "true") << "one handle per object";
  // Nothing destroys an object in raw storage on its own, so the test must do it. The handle made
  // for it then goes stale as the first one did.
  fresh->~FakeItem();
  EXPECT_EQ(Eval("GetItemName(again)"), "nil");
}

TEST_F(ScriptApiItems, PropertiesOfItemsFoundByName) {
  auto* button = new WatchedItem(api.core->journal, "button");
  api.core->AddItem(button);
  // Deletion by name needs the exact case, so 'Button' does not find button. The calls in the
  // table are looser, and 'BUTTON' reaches it there.
  EXPECT_EQ(Eval("DestroyItemByName('Button')"), "-1");
  EXPECT_EQ(Global("button"), button);

  struct Case {
    const char* code;
    const char* result;
  };
  // The rows build on each other: 10 and 11 are read back before SetItemLocDescr2 replaces them,
  // and the item is hidden before IsVisibleItem is asked again.
  const Case cases[] = {
      {"SetVisibleItemCond('BUTTON', 1)", "0"},  // already visible: not asked again
      {"IsVisibleItem('button')", "1"},           {"SetVisibleItem('button', 2)", "0"},
      {"SetVisibleItemCond('button', 0)", "0"},   {"IsVisibleItem('button')", "0"},
      {"IsVisibleItem('nobody')", "-1"},          {"IsVisibleItem(nil)", "-1"},
      {"EnableItem('button', 2)", "0"},  // only 1 enables
      {"SetItemLocDescr('button', 10, 11)", "0"}, {"GetItemLocDescr('button')", "10"},
      {"GetItemLocLongDescr('button')", "11"},    {"SetItemLocDescr2('button', 20, 21, 22)", "0"},
      {"GetItemLocDescr('nobody')", "-1"},        {"SetItemLocDescr(nil, 1, 2)", "-1"},
      {"SetScriptItem('button', 42)", "0"},       {"SetScriptItem('nobody', 42)", "-1"},
      {"SetNotifyItem('button', nil, 1)", "-1"},  {"SetVisibleItem('nobody', 1)", "-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.result) << c.code;
  // SetVisibleItem with 2 and SetVisibleItemCond with 0 are the two calls counted. The second was
  // passed on because 2 had left the item visible; the first row changed nothing and is not
  // counted.
  EXPECT_EQ(button->setVisibleCalls, 2);
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_EQ(button->GetDescriptionId(0), 20);
  EXPECT_EQ(button->GetDescriptionId(2), 22);
  EXPECT_EQ(button->GetScriptHandle(), 42);
  CMenu menu;
  lua_State* L = api.core->GetScriptManager().GetLuaState();
  // Gives Lua a typed handle to a real menu. The table showed that SetNotifyItem refuses nil, so a
  // live object is needed to see it succeed.
  PushScriptObject(L, &menu, "CMenu");
  lua_setglobal(L, "menu");
  EXPECT_EQ(Eval("SetNotifyItem('button', menu, 1)"), "0");
  EXPECT_TRUE(button->IsNotifyOn());
  // The object passed to SetNotifyItem is kept as the item's user data, by address, so menu has to
  // live as long as it may be used there.
  EXPECT_EQ(button->GetUserData(), &menu);
  EXPECT_EQ(Eval("SetNotifyItem('button', menu, 2)"), "0");  // only 1 turns events on
  EXPECT_FALSE(button->IsNotifyOn());
  EXPECT_EQ(Eval("EnableItem('button', 1)"), "0");
  EXPECT_TRUE(button->IsEnabled());
  EXPECT_EQ(Eval("DestroyItemByName('button')"), "0");
  EXPECT_EQ(Global("button"), nullptr);
}

// A list box is kept only with its background and its scroll bar, which it owns; neither joins
// the global item list.
TEST_F(ScriptApiItems, AListBoxNeedsItsBackgroundAndScrollBar) {
  // The same call is made three times while the sprites are added in between, so each result
  // depends only on what is still missing.
  const char* create = "CreateLstBoxItem('List', 'spr\\\\lst.spr', 0, 0.1, 0.1, 0.5, 0.5)";
  EXPECT_EQ(Eval(create), "nil");  // no background sprite
  EXPECT_TRUE(Globals().empty());
  api.AddSprite("spr\\lst.spr", 1);
  // The background can now be made but the scroll bar cannot. The list box must then be given up
  // as a whole, leaving the global list empty.
  EXPECT_EQ(Eval(create), "nil");  // no scroll bar sprites
  EXPECT_TRUE(Globals().empty());
  // The scroll bar needs all of these: two buttons and a slider.
  for (const char* sprite :
       {"spr\\test_buttonup.spr", "spr\\test_buttondown.spr", "spr\\test_slider.spr"})
    api.AddSprite(sprite, 1);
  ASSERT_EQ(Eval(create), "object") << api.log.Text();
  // One entry although three items were made, because the background and the scroll bar belong to
  // the list box.
  ASSERT_EQ(Globals().size(), 1u);
  auto* list = dynamic_cast<CListBoxItem*>(Global("List"));
  ASSERT_NE(list, nullptr);
  EXPECT_NE(list->GetBackground(), nullptr);
  EXPECT_NE(list->GetScrollBar(), nullptr);
  EXPECT_EQ(Eval("CreateLstBoxItem('L2', nil, 0, 0.1, 0.1, 0.5, 0.5)"), "nil");

  api.core->AddItem(new coretest::FakeItem(api.core->journal, "Plain"));
  struct Case {
    const char* call;
    const char* result;
  };
  // AddLstLine answers the number of lines after adding. With two lines, position 9 is cut to 1,
  // the last index. After ClearLstLines the count starts again at 1.
  const Case cases[] = {
      {"AddLstLine('list', 'one')", "1"}, {"AddLstLine('List', 'two')", "2"},
      {"AddLstLine('List', nil)", "-1"},  {"SetLstPos('List', 9)", "0"},
      {"GetLstPos('List')", "1"},  // clamped to the last line
      {"SetLstPos('List', 0)", "0"},      {"GetLstPos('List')", "0"},
      {"ClearLstLines('List')", "0"},     {"AddLstLine('List', 'three')", "1"},
      {"AddLstLine('Plain', 'x')", "-1"}, {"ClearLstLines('Plain')", "-1"},
      {"GetLstPos('Nobody')", "-1"},      {"SetLstPos(nil, 0)", "-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  // The line added after the clearing is at index 0, so the earlier two are really gone.
  EXPECT_STREQ(list->GetString(0), "three");
}

TEST_F(ScriptApiItems, WidgetAndPictureItemsJoinTheGlobalList) {
  // Builds a string table in memory with a text under number 5, which the button rows below pass
  // as their label.
  authoring::CStringFileWriter strings;
  strings.Add(5, "Jouer");
  const std::string bytes = strings.Build();
  ASSERT_TRUE(api.core->GetStringManager().LoadFromMemory(bytes.data(), bytes.size()));
  api.AddSprite("spr\\b.spr", 1);
  api.AddSprite("spr\\v.spr", 2);
  struct Case {
    const char* call;
    const char* name;  // null: nothing created
    ItemKind kind;
  };
  // A missing sprite or JPEG file refuses the item, but a missing TGA file does not: that item is
  // created all the same. The kind is not checked in rows that create nothing.
  const Case cases[] = {
      {"CreateButtonItem('B', 'spr\\\\b.spr', 5, 0, 0.01, 0.1, 0.2, 0, 640, 480)", "B",
       kItemButton},
      {"CreateButtonItem('B2', 'spr\\\\none.spr', 5, 0, 0.01, 0.1, 0.2, 0, 640, 480)", nullptr,
       kItemButton},
      {"CreateVerticalSliderItem('V', 'spr\\\\v.spr', 0.1, 0.1, 0.05, 0.5)", "V",
       kItemVerticalSlider},
      {"CreateVerticalSliderItem('V2', 'spr\\\\none.spr', 0.1, 0.1, 0.05, 0.5)", nullptr,
       kItemVerticalSlider},
      {"CreateJpegItem('J', 'none.jpg', 0.1, 0.1, 0, 0.5)", nullptr, kItemJpeg},  // no file
      {"CreateJpegItem('J2', 'none.jpg', 0.1, 0.1, 0.2, 0.5)", nullptr, kItemJpeg},
      {"CreateJpegItem('J3', nil, 0.1, 0.1, 0, 0)", nullptr, kItemJpeg},
      {"CreateTgaItem('T', 'none.tga', 0.1, 0.1, 300, 2, 3)", "T", kItemTga},
      {"CreateSaveItem('S', 0.1, 0.1)", nullptr, kItemSave},  // no save manager
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const size_t before = Globals().size();
    EXPECT_EQ(Eval(c.call), c.name ? "object" : "nil");
    // A refused call must leave the list as it was, so a half-built item may not stay behind. The
    // check is fatal because the next line looks the item up.
    ASSERT_EQ(Globals().size(), before + (c.name ? 1 : 0));
    if (c.name) {
      EXPECT_EQ(Global(c.name)->GetKind(), c.kind);
    }
  }
  EXPECT_EQ(static_cast<CTgaItem*>(Global("T"))->GetColor().value, 0xFF2C0203u);

  // The call that failed in the table now succeeds, so the save manager was all it lacked.
  CSaveManager saves;
  api.core->SetSaveManager(&saves);
  EXPECT_EQ(Eval("CreateSaveItem('S', 0.1, 0.1)"), "object");
  EXPECT_EQ(Global("S")->GetKind(), kItemSave);
  // The item goes before the manager is taken away and destroyed, so no save item is left in the
  // core without one.
  api.core->DeleteItem(Global("S"));
  api.core->SetSaveManager(nullptr);

  auto* button = static_cast<CButtonItem*>(Global("B"));
  ASSERT_NE(button->GetText(), nullptr);
  // Nine numbers again make three colours, the first being the normal one: 300, 2, 3 becomes
  // 2C0203. The name is found in lower case.
  EXPECT_EQ(Eval("SetColorTxtButtonItem('b', 300, 2, 3, 4, 5, 6, 7, 8, 9)"), "0");
  // The text colour is read only after Update, which chooses it by whether the mouse is over the
  // button.
  button->Update(0);  // the mouse is not over it: the normal colour
  EXPECT_EQ(button->GetText()->GetColor(), 0xFF2C0203u);
  // V exists but is a slider, so it is refused just as an unknown name is.
  EXPECT_EQ(Eval("SetColorTxtButtonItem('V', 1, 2, 3, 4, 5, 6, 7, 8, 9)"), "-1");
  EXPECT_EQ(Eval("SetColorTxtButtonItem('Nobody', 1, 2, 3, 4, 5, 6, 7, 8, 9)"), "-1");
}

}  // namespace
}  // namespace scriptapitest
