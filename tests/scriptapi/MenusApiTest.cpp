// Menu, page, interface-cell, message-box and dialogue script functions called from Lua on a
// test core with the game's fonts: pages created, activated and rebuilt through their scripts,
// page items changed through the menu's exact type name, the slider clamped, pictures reloaded
// in place, cells found at the root or at any depth, message-box kinds and dialogue replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemsApiFixture.h"
#include "WorldApiFixture.h"
#include "authoring/JpegWriter.h"
#include "sound/SoundManagerEx.h"
#include "ui/Interface.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/Menu.h"
#include "ui/MsgBox.h"
#include "ui/Page.h"
#include "ui/items/LinkTextItem.h"
#include "ui/items/TxtItem.h"
#include "ui/items/VerticalSliderItem.h"

namespace scriptapitest {
namespace {

// The page "Main" builds a text, a link text, a picture and a slider whose events go to the
// page's own script, which logs them in gEvents.
const char* const kBuildMain =
    "BUILDMAIN = {}\n"
    "function BUILDMAIN.Initialize()\n"
    "  gBuilds = (gBuilds or 0) + 1\n"
    "  local menu = GetMenuPtr()\n"
    "  CreateTextItem('Titre', -1, 0, 0.1, 0.1, 0.5, 0.1, 255, 255, 255, 'HA_LEFT', 'VA_TOP')\n"
    "  AddItemMenu(menu, 'Main', 'Titre')\n"
    "  CreateLinkTextItem('Lien', 'Une ligne', 0, 0.1, 0.3, 0.5, 0.05)\n"
    "  AddItemMenu(menu, 'Main', 'Lien')\n"
    "  CreateJpegItem('Image', 'jpg\\\\pic.jpg', 0.25, 0.5, 0, 0)\n"
    "  AddItemMenu(menu, 'Main', 'Image')\n"
    "  CreateVerticalSliderItem('Curseur', 'spr\\\\knob.spr', 0.8, 0.1, 0.05, 0.5)\n"
    "  SetScriptItem('Curseur', GetScriptPage(menu, 'Main'))\n"
    "  SetNotifyItem('Curseur', menu, 1)\n"
    "  AddItemMenu(menu, 'Main', 'Curseur')\n"
    "end\n";
// Initialize counts how often this script is created. ActionNotify appends the name, event and
// value but leaves out data, so a slider event reads "Curseur Scroll 0;". gEvents starts as nil
// and the tests set it back to nil, hence the "or ''" before the first append.
const char* const kMainScript =
    "MAIN = {}\n"
    "function MAIN.Initialize() gMainInits = (gMainInits or 0) + 1 end\n"
    "function MAIN.ActionNotify(name, event, data, value)\n"
    "  gEvents = (gEvents or '') .. name .. ' ' .. event .. ' ' .. value .. ';'\n"
    "end\n";

// Each test starts with an empty menu of type name "Menu", held in the Lua global "menu", and with
// the scripts and pictures its pages need already registered. No page exists until a test calls
// CreatePageMenu or ShowMain, so creation itself can be tested.
class MenusApi : public DisplayedApiTest {
 protected:
  // SetJpegItemFactory hands back the factory it replaces, which is kept so that the destructor
  // can restore it for later tests. With this factory CreateJpegItem makes a real CJpegItem, the
  // type the picture test casts to.
  MenusApi() {
    m_previousPictures = SetJpegItemFactory([]() -> CPictureItem* { return new CJpegItem(); });
    api.core->scriptFiles.files["scp\\BuildMain.scp"] = kBuildMain;
    api.core->scriptFiles.files["scp\\Main.scp"] = kMainScript;
    api.core->scriptFiles.files["scp\\Other.scp"] = "OTHER = {}\n";
    api.AddSprite("spr\\knob.spr", 1);
    // The four widths differ so that an item's width tells which file it was loaded from. On a
    // screen 640 wide, pic.jpg gives 64/640 = 0.1, pic_S.jpg 32/640 = 0.05 and autre.jpg 16/640 =
    // 0.025.
    Picture("jpg\\back.jpg", 640, 480);
    Picture("jpg\\pic.jpg", 64, 48);
    Picture("jpg\\pic_S.jpg", 32, 24);
    Picture("jpg\\autre.jpg", 16, 16);
    menu = new CMenu();
    // EXPECT is used because gtest's fatal ASSERT macros return from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(menu->Create("Menu", "", nullptr, 100.0f));
    api.core->SetMenu(menu);  // the core deletes it
    Hold("menu", menu, "CMenu");
  }
  ~MenusApi() override { SetJpegItemFactory(m_previousPictures); }

  // Adds a one-colour JPEG to the test's files under the given name; the tests compare names and
  // sizes, not pixels. A failed ASSERT leaves this helper alone, and the constructor that called
  // it goes on.
  void Picture(const std::string& name, int width, int height) {
    const std::string jpeg =
        authoring::BuildJpeg(authoring::SolidPicture(width, height, 0xFF4080C0u));
    ASSERT_FALSE(jpeg.empty());
    ASSERT_TRUE(api.files->Add(name, jpeg));
  }
  // The page "Main" created and shown.
  CPage* ShowMain() {
    // Backslashes are escaped twice, once for C++ and once for Lua: four in this source become two
    // in the Lua text and one in the path, giving jpg\back.jpg. The call must return "object"
    // before the page can be activated by name.
    EXPECT_EQ(Eval("CreatePageMenu(menu, 'Main', 'jpg\\\\back.jpg', 'scp\\\\BuildMain.scp', "
                   "'scp\\\\Main.scp')"),
              "object");
    // Activation is what runs BuildMain.scp, so the page's four items exist only from here on. The
    // helper returns a value and so cannot use ASSERT; callers that need the page test the pointer
    // for null themselves.
    EXPECT_EQ(Eval("ActivatePage(menu, 'Main')"), "0");
    return menu->FindPagePtr("Main");
  }
  std::string Text(const char* global) { return Eval(std::string("tostring(") + global + ")"); }
  // Delivers the queued action notifications and takes the events the page script logged.
  std::string Events() {
    // Notifications wait in the script manager's queue, so gEvents has to be read after the flush;
    // read before it, the events just caused would be missing.
    api.core->GetScriptManager().FlushActionNotifies();
    const std::string events = Eval("gEvents");
    // Clearing the log makes the next call return just the events that came since this one. When
    // there were none, Eval gives "nil".
    api.Run("gEvents = nil");
    return events;
  }

  CMenu* menu = nullptr;

 private:
  JpegItemFactory m_previousPictures = nullptr;
};

// A Lua expression and the text Eval gives for its value: strings come in single quotes, numbers
// bare, nil as "nil", an engine object as "object", and a call that returns nothing as "(0
// results)".
struct Case {
  const char* call;
  const char* result;
};

// The rows run in order on one menu, so each depends on those before it: the second creation of
// "Main" is refused because the first succeeded. At the end of the table gMainInits is 1 and
// gBuilds still nil, because a page's own script is created with the page while its build script
// waits for activation.
TEST_F(MenusApi, PagesAreCreatedShownAndRebuiltThroughTheirScripts) {
  const Case creation[] = {
      {"GetMenuPtr()", "object"},
      {"CreatePageMenu(menu, 'Main', 'jpg\\\\back.jpg', 'scp\\\\BuildMain.scp', "
       "'scp\\\\Main.scp')",
       "object"},
      // the name taken: the page made for it goes, the first stays
      {"CreatePageMenu(menu, 'Main', 'jpg\\\\back.jpg', '', '')", "nil"},
      {"CreatePageMenu(nil, 'X', 'jpg\\\\back.jpg', '', '')", "nil"},
      {"CreatePageMenu(menu, nil, 'jpg\\\\back.jpg', '', '')", "nil"},
      {"CreatePageMenu(menu, 'Other', 'jpg\\\\back.jpg', 'scp\\\\Other.scp', '')", "object"},
      {"GetScriptPage(menu, 'Other')", "-1"},
      {"GetScriptPage(menu, 'main')", "-1"},
      {"GetScriptPage(nil, 'Main')", "-1"},
      {"ActivatePage(menu, 'main')", "-1"},
      {"ActivatePage(nil, 'Main')", "-1"},
      {"gBuilds", "nil"},
      {"gMainInits", "1"},
  };
  for (const Case& c : creation) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  // rfind with start position 0 can match only at the beginning, so this checks the message's
  // prefix and leaves the rest of its text open. A string argument raises an error instead of
  // returning -1.
  EXPECT_EQ(Eval("DisplayMenu('yes')").rfind("error: error in function 'DisplayMenu'.", 0), 0u);
  // Only "Main" and "Other" are counted, which shows that none of the refused creations left a
  // page behind.
  EXPECT_EQ(menu->GetPageCount(), 2u);
  CPage* main = menu->FindPagePtr("Main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Eval("GetScriptPage(menu, 'Main')"), std::to_string(main->GetScriptHandle()));

  EXPECT_EQ(Eval("ActivatePage(menu, 'Main')"), "0") << api.log.Text();
  EXPECT_EQ(menu->GetCurrentPage(), main);
  EXPECT_TRUE(main->IsActive());
  EXPECT_EQ(Eval("gBuilds"), "1");
  ASSERT_EQ(main->GetItems().size(), 4u);
  const Case items[] = {
      {"AddItemMenu(menu, 'Main', 'Titre')", "-1"},  // the page has that name already
      {"AddItemMenu(menu, 'Nowhere', 'Titre')", "-1"},
      {"AddItemMenu(nil, 'Main', 'Titre')", "-1"},
      {"AddItemMenu(menu, 'Other', 'Nobody')", "0"},  // an unknown item goes in as an empty entry
      {"ChangeScriptPage(menu, 'Nowhere', 'scp\\\\Other.scp')", "0"},  // only logged
      {"ChangeScriptPage(nil, 'Main', 'scp\\\\Other.scp')", "-1"},
      {"RefreshPage(menu, 'Nowhere')", "-1"},
      {"RefreshPage(nil, 'Main')", "-1"},
  };
  for (const Case& c : items) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  EXPECT_EQ(menu->FindPagePtr("Other")->GetItems().size(), 1u);

  // ChangeScriptPage only stores the new file name: the page keeps its handle and its running
  // script. The change takes effect at RefreshPage, which also empties the page and leaves it
  // inactive. The items return at the next activation, when the build script runs a second time
  // and gBuilds goes from 1 to 2.
  const int handle = main->GetScriptHandle();
  EXPECT_EQ(Eval("ChangeScriptPage(menu, 'Main', 'scp\\\\Other.scp')"), "0");
  EXPECT_EQ(main->GetScriptHandle(), handle);
  EXPECT_EQ(Eval("RefreshPage(menu, 'Main')"), "0");  // its own script again, inactive
  EXPECT_FALSE(main->IsActive());
  EXPECT_TRUE(main->GetItems().empty());
  EXPECT_EQ(Eval("gMainInits"), "1");  // the stored script is Other.scp now
  EXPECT_EQ(Eval("ActivatePage(menu, 'Main')"), "0");
  EXPECT_EQ(Eval("gBuilds"), "2");
}

TEST_F(MenusApi, DisplayMenuSetsTheMenuAndItsCursorForOneOnly) {
  // The values alternate so that 2 and 0 each follow a 1: the menu is showing when they arrive,
  // and the false result is a real change. The forced cursor must follow the menu in each row.
  for (const auto& [show, shown] : std::vector<std::pair<const char*, bool>>{
           {"1", true}, {"2", false}, {"1", true}, {"0", false}, {"-1", false}}) {
    EXPECT_EQ(Eval(std::string("DisplayMenu(") + show + ")"), "0");
    EXPECT_EQ(api.core->IsMenuDisplayed(), shown) << show;
    EXPECT_EQ(api.core->IsForcedCursor(), shown) << show;
  }
  // The menu has to go back into the core afterwards, because the core is what deletes it. Taking
  // it out leaves the object itself alive.
  api.core->SetMenu(nullptr);
  EXPECT_EQ(Eval("GetMenuPtr()"), "nil");
  api.core->SetMenu(menu);
}

TEST_F(MenusApi, AMenuDeletedWhileAScriptHoldsItIsRefused) {
  // This menu is never given to the core, so the test owns it and can delete it. The successful
  // CreatePageMenu before the deletion shows that the global works, and that the failures which
  // follow come from the deletion.
  auto* gone = new CMenu();
  ASSERT_TRUE(gone->Create("Menu", "", nullptr, 100.0f));
  Hold("gone", gone, "CMenu");
  EXPECT_EQ(Eval("CreatePageMenu(gone, 'Main', 'jpg\\\\back.jpg', '', '')"), "object");
  // The Lua global "gone" still holds the object after this. Each function called with it must
  // notice that the menu has died and return its usual failure value, nil for the creation and -1
  // for the others.
  delete gone;
  const Case cases[] = {
      {"CreatePageMenu(gone, 'Autre', 'jpg\\\\back.jpg', '', '')", "nil"},
      {"ActivatePage(gone, 'Main')", "-1"},
      {"RefreshPage(gone, 'Main')", "-1"},
      {"ChangeScriptPage(gone, 'Main', 'scp\\\\Other.scp')", "-1"},
      {"GetScriptPage(gone, 'Main')", "-1"},
      {"AddItemMenu(gone, 'Main', 'Titre')", "-1"},
      {"GetSliderLevel(gone, 'Main', 'Curseur')", "-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
}

// These functions take the menu as the string "Menu", its type name, where SetLinkTextLevel takes
// the menu object. Menu, page and item names are all compared with case, so 'menu', 'main' and
// 'titre' each fail with -1.
TEST_F(MenusApi, ItemsChangeOnlyThroughTheMenusExactName) {
  CPage* main = ShowMain();
  ASSERT_NE(main, nullptr);
  auto* title = dynamic_cast<CTxtItem*>(main->FindItemPtr("Titre"));
  auto* link = dynamic_cast<CLinkTextItem*>(main->FindItemPtr("Lien"));
  ASSERT_NE(title, nullptr);
  ASSERT_NE(link, nullptr);
  // Besides the names, the item's class has to fit the function: SetTxtTxtItem refuses the link
  // text "Lien", and SetLinkTxtItem refuses the plain text "Titre". ShowItemGame returns no value
  // at all, not even a failure code.
  const Case cases[] = {
      {"SetTxtTxtItem('menu', 'Main', 'Titre', 'Faux')", "-1"},
      {"SetTxtTxtItem('MENU', 'Main', 'Titre', 'Faux')", "-1"},
      {"SetTxtTxtItem('Menu', 'main', 'Titre', 'Faux')", "-1"},
      {"SetTxtTxtItem('Menu', 'Main', 'titre', 'Faux')", "-1"},
      {"SetTxtTxtItem(nil, 'Main', 'Titre', 'Faux')", "-1"},
      {"SetTxtTxtItem('Menu', 'Main', 'Lien', 'Faux')", "-1"},  // not a text item
      {"SetTxtTxtItem('Menu', 'Main', 'Titre', 'Bonjour')", "0"},
      {"SetLinkTxtItem('Menu', 'Main', 'Titre', '@3[fiche]')", "-1"},
      {"SetLinkTxtItem('Menu', 'Main', 'Lien', 'Voir @3[la fiche].')", "0"},
      {"EnableItemMenu('Menu', 'Main', 'Titre', 2)", "0"},
      {"ShowItemMenu('Menu', 'Main', 'Lien', 0)", "0"},
      {"ShowItemMenu('menu', 'Main', 'Titre', 0)", "-1"},
      {"EnableItemMenu('Menu', 'Main', 'Nobody', 1)", "-1"},
      {"ShowItemGame()", "(0 results)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  EXPECT_STREQ(title->GetText(), "Bonjour");
  // The markup "@3[la fiche]" inside "Voir @3[la fiche]." becomes one link to card 3.
  ASSERT_EQ(link->GetLinks().size(), 1u);
  EXPECT_EQ(link->GetLinks()[0].card, 3);
  EXPECT_FALSE(title->IsEnabled());  // only 1 enables
  EXPECT_TRUE(title->IsVisible());
  EXPECT_FALSE(link->IsVisible());
  EXPECT_EQ(Eval("EnableItemMenu('Menu', 'Main', 'Titre', 1)"), "0");
  EXPECT_TRUE(title->IsEnabled());

  // A link text's level is not clamped, unlike a slider's: -20 is stored as it is and gives a
  // negative offset. The offset is that percentage of the height by which the text exceeds the
  // item, cut toward zero. With an excess of 200, level 50 gives 100 and level -20 gives -40.
  for (int percent : {50, 0, 100, -20}) {
    EXPECT_EQ(Eval("SetLinkTextLevel(menu, 'Main', 'Lien', " + std::to_string(percent) + ")"), "0");
    EXPECT_EQ(link->GetScrollLevel(), static_cast<float>(percent));
    EXPECT_EQ(link->GetScrollOffset(),
              static_cast<int>(percent * (link->GetTextHeight() - link->GetHeight()) * 0.01f))
        << percent;
  }
  EXPECT_EQ(Eval("SetLinkTextLevel(menu, 'Main', 'Titre', 50)"), "-1");
  EXPECT_EQ(Eval("SetLinkTextLevel(nil, 'Main', 'Lien', 50)"), "-1");
}

TEST_F(MenusApi, TheSliderLevelIsClampedAndScrollIsSentEachTime) {
  ShowMain();
  auto* slider = dynamic_cast<CVerticalSliderItem*>(Global("Curseur"));
  ASSERT_NE(slider, nullptr);
  struct LevelCase {
    const char* level;
    const char* read;
  };
  // Levels are held between 0 and 100, fractions included: -5 reads back as 0, 250 as 100, and
  // 42.5 stays 42.5.
  const LevelCase cases[] = {
      {"-5", "0"}, {"250", "100"}, {"42.5", "42.5"}, {"0", "0"}, {"100", "100"}};
  for (const LevelCase& c : cases) {
    EXPECT_EQ(Eval(std::string("SetSliderLevel(menu, 'Main', 'Curseur', ") + c.level + ")"), "0");
    EXPECT_EQ(Eval("GetSliderLevel(menu, 'Main', 'Curseur')"), c.read) << c.level;
    // The event's value is 0 whatever the level, so a script that wants the position has to call
    // GetSliderLevel. Events empties the log, so each row accounts for exactly one Scroll event.
    EXPECT_EQ(Events(), "'Curseur Scroll 0;'") << c.level;
  }
  const Case refused[] = {
      {"SetSliderLevel(menu, 'Main', 'Titre', 5)", "-1"},
      {"SetSliderLevel(menu, 'Main', 'curseur', 5)", "-1"},
      {"SetSliderLevel(nil, 'Main', 'Curseur', 5)", "-1"},
      {"GetSliderLevel(menu, 'Main', 'Titre')", "-1"},
      {"GetSliderLevel(menu, 'Nowhere', 'Curseur')", "-1"},
      {"GetSliderLevel(nil, 'Main', 'Curseur')", "-1"},
  };
  for (const Case& c : refused) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  // A refused call must not send a notification either, and the slider keeps 100, the level of the
  // last accepted row.
  EXPECT_EQ(Events(), "nil");
  EXPECT_EQ(slider->GetLevel(), 100.0f);
}

TEST_F(MenusApi, APictureIsReloadedInPlaceTheSmallOneAsUnderscoreS) {
  CPage* main = ShowMain();
  ASSERT_NE(main, nullptr);
  CItem* before = main->FindItemPtr("Image");
  ASSERT_NE(before, nullptr);
  // The rows run in order on the same item, so a refused row expects the file name left by the row
  // before it.
  struct PictureCase {
    const char* call;
    const char* result;
    const char* file;  // the picture's file afterwards
    float width;       // its width afterwards, in screen fractions
  };
  // A last argument of exactly 1 puts "_S" before the four-character extension: jpg\pic.jpg
  // becomes jpg\pic_S.jpg, while 2 loads the plain name. In the last row the item takes the new
  // name before the load fails, so it reports jpg\none_S.jpg although the call returned -1.
  const PictureCase cases[] = {
      {"ChangeImageItem('Menu', 'Main', 'Image', 'jpg\\\\pic.jpg', 1)", "0", "jpg\\pic_S.jpg",
       32.0f / 640},
      {"ChangeImageItem('Menu', 'Main', 'Image', 'jpg\\\\autre.jpg', 0)", "0", "jpg\\autre.jpg",
       16.0f / 640},
      {"ChangeImageItem('Menu', 'Main', 'Image', 'jpg', 1)", "-1", "jpg\\autre.jpg",
       16.0f / 640},  // no four-character extension: nothing changes
      {"ChangeImageItem('menu', 'Main', 'Image', 'jpg\\\\pic.jpg', 0)", "-1", "jpg\\autre.jpg",
       16.0f / 640},
      {"ChangeImageItem('Menu', 'Main', 'Image', 'jpg\\\\pic.jpg', 2)", "0", "jpg\\pic.jpg",
       64.0f / 640},
      {"ChangeImageItem('Menu', 'Main', 'Image', 'jpg\\\\none.jpg', 1)", "-1", "jpg\\none_S.jpg",
       64.0f / 640},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Eval(c.call), c.result);
    // The item is looked up again for each row and must be the same object, so pointers to it that
    // the page or scripts hold stay valid across a reload.
    auto* picture = dynamic_cast<CJpegItem*>(main->FindItemPtr("Image"));
    ASSERT_EQ(picture, before);  // the same item, made again
    EXPECT_EQ(picture->GetFileName(), c.file);
    // After a successful load the item keeps the position the build script gave it, 0.25 and 0.5,
    // while its width follows the new picture.
    if (std::string(c.result) == "0") {
      EXPECT_FLOAT_EQ(picture->GetX(), 0.25f);
      EXPECT_FLOAT_EQ(picture->GetY(), 0.5f);
      EXPECT_FLOAT_EQ(picture->GetWidth(), c.width);
    }
  }
  EXPECT_EQ(Eval("ChangeImageItem('Menu', 'Main', 'Titre', 'jpg\\\\pic.jpg', 0)"), "-1");
}

// An item that counts the SetEnabled calls it receives.
class EnabledItem : public coretest::FakeItem {
 public:
  using FakeItem::FakeItem;
  // Forwarding to FakeItem keeps IsEnabled correct, so a test can check both the state and how
  // many calls led to it.
  void SetEnabled(bool enabled) override {
    ++calls;
    FakeItem::SetEnabled(enabled);
  }
  int calls = 0;
};

// An interface that records what the message-box and dialogue calls ask of it.
class RecordingInterface : public coretest::FakeInterface {
 public:
  using FakeInterface::FakeInterface;
  // Writes the request down as one line of text, so a test compares a whole call with a single
  // string. Nothing is shown, and the result is whatever the answer field holds.
  bool ShowMessageHBox(int owner, int kind, int textId, float x, float y, MsgBoxCallback callback,
                       int value, int handle) override {
    return Record("hbox " + Box(owner, kind, x, y, callback, value, handle) + " text " +
                  std::to_string(textId));
  }
  bool ShowMessageTBox(int owner, int kind, const char* text, float x, float y,
                       MsgBoxCallback callback, int value, int handle) override {
    return Record("tbox " + Box(owner, kind, x, y, callback, value, handle) + " " + text);
  }
  void CloseMessageBox() override { Record("close"); }
  // The colour is written as eight hexadecimal digits, alpha first. The sound manager is reduced
  // to "own" when it is this interface's and "other" for any different one, because an address
  // would change from run to run.
  bool PlayDialog(const char* name, int mode, int reply, const CColor* color,
                  CSoundManagerEx* sounds) override {
    char line[96];
    std::snprintf(line, sizeof line, "play %s %d %d %08X %s", name, mode, reply, color->value,
                  sounds == GetOwnSoundManager() ? "own" : "other");
    return Record(line);
  }
  bool ShowDialogChoices(const char* name, int a, int b, int c, int d, int e, const CColor* c1,
                         const CColor* c2) override {
    char line[96];
    std::snprintf(line, sizeof line, "choices %s %d %d %d %d %d %08X %08X", name, a, b, c, d, e,
                  c1->value, c2->value);
    return Record(line);
  }
  void EndDialog() override { Record("end dialog"); }

  std::vector<std::string> calls;
  // What the recorded calls return. Setting it to false makes the interface refuse, and the script
  // functions must turn that into -1. The call is recorded either way.
  bool answer = true;

 private:
  static std::string Box(int owner, int kind, float x, float y, MsgBoxCallback callback, int value,
                         int handle) {
    char line[96];
    std::snprintf(line, sizeof line, "owner %d kind %d at %.2f %.2f %s value %d handle %d", owner,
                  kind, x, y, callback ? "callback" : "none", value, handle);
    return line;
  }
  bool Record(const std::string& call) {
    calls.push_back(call);
    return answer;
  }
};

class InterfaceApi : public DisplayedApiTest {
 protected:
  InterfaceApi() : ui(api.core->journal, "ui") {
    // Both scripts append to gSounds with their own prefix, "ui" or "voice", so the text shows who
    // was notified and in what order. tostring lets the "ended" argument be logged whatever its
    // type.
    api.core->scriptFiles.files["scp\\Ui.scp"] =
        "UI = {}\n"
        "function UI.SoundNotify(sound, looped, ended, category)\n"
        "  gSounds = (gSounds or '') .. 'ui ' .. sound .. ' ' .. tostring(ended) .. ' ' .. "
        "category .. ';'\n"
        "end\n";
    api.core->scriptFiles.files["scp\\Voice.scp"] =
        "VOICE = {}\n"
        "function VOICE.SoundNotify(sound, looped, ended, category)\n"
        "  gSounds = (gSounds or '') .. 'voice ' .. sound .. ';'\n"
        "end\n";
    EXPECT_TRUE(ui.Create("scp\\Ui.scp"));
    // The same object fills both interface places, so the script functions reach it through either
    // one.
    api.core->SetInterfaces(&ui, &ui);
  }
  // ui is a member and is destroyed after this body has run, so the core must let go of it here or
  // it would keep a pointer to a dead interface.
  ~InterfaceApi() override { api.core->SetInterfaces(nullptr, nullptr); }

  RecordingInterface ui;
};

TEST_F(InterfaceApi, WidgetItemsAreFoundAtTheRootOnlyAndNotifiedAtAnyDepth) {
  CCompositeCell* root = ui.GetRootCell();
  ASSERT_NE(root, nullptr);
  auto* top = new CLayoutCell("Haut", 0, 0, 1, 0.2f, 0, -1, true, false);
  top->SetItem(new coretest::FakeItem(api.core->journal, "Bouton"));
  auto* unnamed = new CLayoutCell("Muet", 0, 0.2f, 1, 0.2f, 0, -1, true, false);
  unnamed->SetItem(new coretest::FakeItem(api.core->journal, ""));
  auto* empty = new CLayoutCell("Vide", 0, 0.4f, 1, 0.2f, 0, -1, true, false);
  auto* bottom = new CCompositeCell("Bas", 0, 0.6f, 1, 0.4f, 0, -1, true, false);
  auto* deep = new CLayoutCell("Fond", 0, 0, 1, 1, 0, -1, true, false);
  auto* deepItem = new EnabledItem(api.core->journal, "Image");
  deep->SetItem(deepItem);
  bottom->AddCell(deep);
  // The braced list needs one element type, so the composite goes in as a CLayoutCell pointer.
  // "Fond" hangs under "Bas" and is therefore not a child of the root.
  for (CLayoutCell* cell :
       {static_cast<CLayoutCell*>(top), unnamed, empty, static_cast<CLayoutCell*>(bottom)})
    root->AddCell(cell);

  const Case cases[] = {
      {"GetWidgetItem('Haut')", "'Bouton'"},
      {"GetWidgetItem('haut')", "''"},  // exact names at the root
      {"GetWidgetItem('Muet')", "''"},
      {"GetWidgetItem('Vide')", "''"},
      {"GetWidgetItem('Fond')", "''"},  // a grandchild
      {"GetWidgetItem(nil)", "''"},
      {"SetNotifyWidget('Fond', 0)", "0"},
      {"SetNotifyWidget('FOND', 2)", "0"},  // any case, any depth; already hidden
      {"SetNotifyWidget('Nowhere', 1)", "-1"},
      {"SetNotifyWidget('Root', 1)", "-1"},  // the root itself is not searched
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  EXPECT_FALSE(deep->m_visible);
  EXPECT_FALSE(deepItem->IsEnabled());
  // Two calls asked for the cell to be hidden, with 0 and then 2, yet the item heard of it once: a
  // request that does not change the cell's visibility succeeds without calling SetEnabled again.
  EXPECT_EQ(deepItem->calls, 1);
  EXPECT_EQ(Eval("SetNotifyWidget('fond', 1)"), "0");
  EXPECT_TRUE(deep->m_visible);
  EXPECT_TRUE(deepItem->IsEnabled());
  EXPECT_EQ(Eval("SetNotifyWidget('Bas', 0)"), "-1");  // a composite never answers its name
  EXPECT_TRUE(bottom->m_visible);

  api.core->SetInterfaces(nullptr, nullptr);
  EXPECT_EQ(Eval("GetWidgetItem('Haut')"), "''");
  EXPECT_EQ(Eval("SetNotifyWidget('Fond', 0)"), "-1");
}

TEST_F(InterfaceApi, MessageBoxesTakeKindOneOnlyWithBothButtons) {
  // The background is static in CMsgBox and outlives the test, so it is copied here and set back
  // after the calls that change it.
  const std::string background = CMsgBox::GetBackgroundSprite();
  struct BoxCase {
    const char* call;
    const char* result;
    const char* recorded;  // null: the interface is not asked
  };
  // Kind 1 needs both button arguments to be nonzero, so 2 and -1 give kind 1 while 1 and 0 give
  // kind 0. A handle of -1 is refused before the interface is asked. Owner, position, callback and
  // value are fixed by the script functions themselves.
  const BoxCase cases[] = {
      {"ShowMessageHBox(-1, nil, 10, 1, 1)", "-1", nullptr},
      {"ShowMessageHBox(7, nil, 10, 1, 0)", "0",
       "hbox owner 1 kind 0 at 0.65 0.20 none value 0 handle 7 text 10"},
      {"ShowMessageHBox(7, nil, 11, 0, 1)", "0",
       "hbox owner 1 kind 0 at 0.65 0.20 none value 0 handle 7 text 11"},
      {"ShowMessageHBox(7, nil, 12, 0, 0)", "0",
       "hbox owner 1 kind 0 at 0.65 0.20 none value 0 handle 7 text 12"},
      {"ShowMessageHBox(8, nil, 13, 2, -1)", "0",
       "hbox owner 1 kind 1 at 0.65 0.20 none value 0 handle 8 text 13"},
      {"ShowMessageTBox(-1, nil, 'Quitter ?', 1, 1)", "-1", nullptr},
      {"ShowMessageTBox(9, nil, 'Quitter ?', 1, 1)", "0",
       "tbox owner 1 kind 1 at 0.65 0.20 none value 0 handle 9 Quitter ?"},
      {"ShowMessageTBox(9, nil, 'Fin', 0, 3)", "0",
       "tbox owner 1 kind 0 at 0.65 0.20 none value 0 handle 9 Fin"},
      {"CloseMessageBox()", "0", "close"},
  };
  for (const BoxCase& c : cases) {
    ui.calls.clear();
    EXPECT_EQ(Eval(c.call), c.result) << c.call;
    if (c.recorded) {
      ASSERT_EQ(ui.calls.size(), 1u) << c.call;
      EXPECT_EQ(ui.calls[0], c.recorded);
    } else {
      EXPECT_TRUE(ui.calls.empty()) << c.call;
    }
  }
  EXPECT_EQ(CMsgBox::GetBackgroundSprite(), background);  // nil keeps the picture
  EXPECT_EQ(Eval("ShowMessageHBox(7, 'spr\\\\fond.spr', 10, 1, 1)"), "0");
  EXPECT_EQ(CMsgBox::GetBackgroundSprite(), "spr\\fond.spr");
  EXPECT_EQ(Eval("ShowMessageTBox(7, nil, 'x', 1, 1)"), "0");
  EXPECT_EQ(CMsgBox::GetBackgroundSprite(), "spr\\fond.spr");  // it stays for later boxes
  CMsgBox::SetBackgroundSprite(background.c_str());

  api.core->SetInterfaces(nullptr, nullptr);
  EXPECT_EQ(Eval("CloseMessageBox()"), "-1");
}

TEST_F(InterfaceApi, ANegativeReplyOnlyNotifiesTheScripts) {
  CSoundManagerEx* own = ui.GetOwnSoundManager();
  ASSERT_NE(own, nullptr);
  // The manager starts with the interface's own script handle. This equality is what reduces the
  // first case to one notification; without it the same script would be told twice.
  ASSERT_EQ(own->GetScriptHandle(), ui.GetScriptHandle());
  // One notification when the sound manager speaks to the interface's own script.
  EXPECT_EQ(Eval("PlayDialog('Gardien', 0, -3, 1, 2, 3)"), "0");
  // The negative reply number itself is passed as the sound, here -3, with 1 for "ended" and 1 for
  // the category.
  EXPECT_EQ(Eval("gSounds"), "'ui -3 1 1;'");
  EXPECT_TRUE(ui.calls.empty());  // nothing played, whatever the interface can do
  api.Run("gSounds = nil");

  // The sound manager's own script first, then the interface's.
  const ScriptHandle voice = CScriptManager::NewScriptHandle();
  ASSERT_TRUE(api.core->GetScriptManager().CreateScript(nullptr, voice, "scp\\Voice.scp"));
  own->SetScriptHandle(voice);
  EXPECT_EQ(Eval("PlayDialog('Gardien', 0, -12, 1, 2, 3)"), "0");
  EXPECT_EQ(Eval("gSounds"), "'voice -12;ui -12 1 1;'");
  api.Run("gSounds = nil");
  own->SetScriptHandle(kNoScript);  // a manager without a script: only the interface hears
  EXPECT_EQ(Eval("PlayDialog('Gardien', 0, -1, 1, 2, 3)"), "0");
  EXPECT_EQ(Eval("gSounds"), "'ui -1 1 1;'");
  // The manager gets its first handle back, and the second script is destroyed once the manager no
  // longer refers to it.
  own->SetScriptHandle(ui.GetScriptHandle());
  api.core->GetScriptManager().DestroyScript(voice);
}

TEST_F(InterfaceApi, RepliesAndChoicesGoToTheCurrentInterface) {
  const Case cases[] = {
      {"PlayDialog('Gardien', 2, 40, 300, 2, 3)", "0"},
      {"PlayMultipleChoiceDialog('Sujets', 1, 2, 3, 4, 5, 255, 0, 0, 0, 256, 7)", "0"},
      {"StopDialog()", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  // Colour components keep their low byte and alpha is FF: 300 is 256 + 44, so 300, 2, 3 gives
  // FF2C0203, and 0, 256, 7 gives FF000007.
  EXPECT_EQ(ui.calls,
            (std::vector<std::string>{"play Gardien 2 40 FF2C0203 own",
                                      "choices Sujets 1 2 3 4 5 FFFF0000 FF000007", "end dialog"}));
  ui.answer = false;
  EXPECT_EQ(Eval("PlayDialog('Gardien', 2, 40, 1, 2, 3)"), "-1");
  EXPECT_EQ(Eval("PlayMultipleChoiceDialog('Sujets', 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 6)"), "-1");

  api.core->SetInterfaces(nullptr, nullptr);
  const Case without[] = {
      {"PlayDialog('Gardien', 2, 40, 1, 2, 3)", "-1"},
      {"PlayDialog('Gardien', 2, -3, 1, 2, 3)", "-1"},  // no sound manager either
      {"PlayMultipleChoiceDialog('Sujets', 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 6)", "-1"},
      {"StopDialog()", "-1"},
  };
  for (const Case& c : without) EXPECT_EQ(Eval(c.call), c.result) << c.call;
}

// The reply's sound manager is the current scene's while that scene runs, else the interface's.
class DialogApi : public WorldApiTest {
 protected:
  DialogApi() : ui(core->journal, "ui") {
    core->scriptFiles.files["scp\\Ui.scp"] = "UI = {}\n";
    EXPECT_TRUE(ui.Create("scp\\Ui.scp"));
    core->SetInterfaces(&ui, &ui);
  }
  ~DialogApi() override { core->SetInterfaces(nullptr, nullptr); }

  RecordingInterface ui;
  CSoundManagerEx sceneSounds;
};

TEST_F(DialogApi, RepliesPlayThroughTheRunningScenesSoundManager) {
  EnterScene();
  struct SceneCase {
    bool active;
    bool withSounds;
    const char* manager;
  };
  // The scene's manager is used only when the scene is running and has one. Stopped with a
  // manager, or running without one, it gives way to the interface's.
  const SceneCase cases[] = {{true, true, "other"}, {false, true, "own"}, {true, false, "own"}};
  for (const SceneCase& c : cases) {
    scene.SetRunning(c.active, c.withSounds ? &sceneSounds : nullptr);
    ui.calls.clear();
    EXPECT_EQ(Eval("PlayDialog('Gardien', 1, 40, 0, 0, 0)"), "0");
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0], std::string("play Gardien 1 40 FF000000 ") + c.manager)
        << c.active << c.withSounds;
  }
  // sceneSounds is destroyed before the base fixture that holds the scene, so the scene is made to
  // drop its pointer first.
  scene.SetRunning(false, nullptr);
}

}  // namespace
}  // namespace scriptapitest
