// Interface base on a test core: the order of the mouse events and where they go, buttons,
// dragging with and without detaching, the hint delay, the hidden cursor, dialogue replies and
// the object list. Cells A (left top quarter, holding "Key") and B (right top quarter, empty).
#include <gtest/gtest.h>

#include <algorithm>

#include "UiFixture.h"
#include "render3d/Camera.h"
#include "sound/SoundManagerEx.h"
#include "support/LogCapture.h"

namespace uitest {
namespace {

// A cell that logs its item events and returned items with the widget events.
class EventCell : public CLayoutCell {
 public:
  // The cell is half its parent's width and height at y 0, so x 0.0 gives the left top quarter and
  // 0.5 the right one. The mark callback puts its lines into the same text as the script's widget
  // events, which lets one expected string check the order of both.
  EventCell(UiTest& test, std::function<void(const std::string&)> mark, const char* name, float x)
      : CLayoutCell(name, x, 0, 0.5f, 0.5f, 0, -1, true, false), m_mark(std::move(mark)) {
    (void)test;
  }
  // The tests see code 0 for Drop, 1 for Enter, 2 for Leave, 3 for Clic and 4 for Release. A
  // Drop's argument is written as the word "item" instead of a number, so that the expected text
  // stays the same from run to run.
  void OnItemEvent(int code, intptr_t argument) override {
    m_mark("cell " + m_name + " " + std::to_string(code) + " " +
           (code == kItemEventDrop ? std::string("item") : std::to_string(argument)));
  }
  // Called when UndoDrag puts a detached item back into this cell.
  void OnItemReturned() override { m_mark("returned " + m_name); }

 private:
  std::function<void(const std::string&)> m_mark;
};

// A sound manager that plays nothing: it writes down each create and play request and answers with
// a preset result, so a test can make either step of PlayDialog fail.
class SoundJournal : public CSoundManagerEx {
 public:
  explicit SoundJournal(coretest::Journal& journal) : m_journal(journal) {}
  bool CreateSound(const char* name, const char* file, int category, bool, bool) override {
    // The line is written before the result is returned, so a refused creation still leaves its
    // trace in the journal.
    m_journal.push_back(std::string("create ") + name + " " + file + " " +
                        std::to_string(category));
    return createResult;
  }
  bool PlaySound(const char* name, int count, int) override {
    m_journal.push_back(std::string("play ") + name + " " + std::to_string(count));
    return playResult;
  }
  // Set these before the call under test; with the defaults both steps succeed.
  bool createResult = true, playResult = true;

 private:
  // Held by reference, so the journal must be declared before the manager and outlive it.
  coretest::Journal& m_journal;
};

class InterfaceTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Slot 8 is the cursor that entering a cell selects and slot 3 is the one tests select by
    // hand. Both need a loaded cursor before a test can switch to them.
    for (int slot : {3, 8}) {
      const std::string file = "spr\\cursor" + std::to_string(slot) + ".spr";
      core->AddItem(new coretest::FakeCursor(core->journal, file));
      ASSERT_TRUE(core->Cursor(slot, file.c_str()));
    }
    // The script must be in the fake file store before Create is called with its path.
    WidgetScript("Scp\\Interface.scp", "INTERFACE", "ui");
    ASSERT_TRUE(ui.Create("Scp\\Interface.scp"));
    core->SetInterfaces(&ui, &ui);
    auto mark = [this](const std::string& m) { Mark(m); };
    a = new EventCell(*this, mark, "A", 0.0f);
    b = new EventCell(*this, mark, "B", 0.5f);
    key = new JournalItem(items, "Key");
    // "Key" is not added to the core here. Tests that delete it through the core or expect it to
    // survive a release add it themselves.
    a->SetItem(key);
    ui.GetRootCell()->AddCell(a);
    ui.GetRootCell()->AddCell(b);
    // The flag is written directly because SetVisible on a composite reaches its children too and
    // would hide A and B as well.
    ui.GetRootCell()->m_visible = false;  // outside A and B nothing is hit
  }
  // The interface is released and taken out of the core before the base fixture is torn down, so
  // the core is not left pointing at it.
  void TearDown() override {
    ui.Release();
    core->SetInterfaces(nullptr, nullptr);
    UiTest::TearDown();
  }
  // A frame of the interface with the mouse over A, B or nothing.
  void Over(const char* where, int ms, bool left = false, bool right = false) {
    const std::string w = where;
    // Pixels on a 640 x 480 screen: (100, 100) is about (0.16, 0.21), inside A; (400, 100) is
    // about (0.63, 0.21), inside B; (100, 400) is about (0.16, 0.83), below both cells, which end
    // at 0.5.
    Mouse(w == "A" ? 100 : w == "B" ? 400 : 100, w == "-" ? 400 : 100, left, right);
    ui.Update(ms);
  }
  // The current scene "S" with a script of its own.
  void EnterScene(const std::string& script) {
    auto* level = new coretest::FakeLevel(core->journal, "L", "l.lvl");
    level->GiveDecor();
    core->AddLevel(level);
    core->levelNames["l.lvl"] = "L";
    core->SetCurLevel("L", "D", "S", "");
    core->RunFrame();
    core->scriptFiles.files["Scp\\Scene.scp"] = script;
    ASSERT_TRUE(level->scene.Init("Scene", "Scp\\Scene.scp", 0));
    ASSERT_EQ(core->GetCurScenePtr(), &level->scene);
    // Reading the events also empties them, so a test starts from a clean text after the scene is
    // entered.
    Widgets();
  }

  coretest::Journal items;  // outlives the interface's items
  CInterface ui{640, 480};
  EventCell* a = nullptr;
  EventCell* b = nullptr;
  JournalItem* key = nullptr;
};

TEST_F(InterfaceTest, CellChangeRaisesLeaveThenEnterAndSelectsCursor8) {
  Over("A", 10);
  EXPECT_EQ(Widgets(), "ui A Enter [Key] 0;cell A 1 0;");
  EXPECT_EQ(core->GetCurrentCursor(), 8);
  // Cursor 3 is set by hand to show when the interface selects 8 again: staying in A leaves 3
  // alone, while entering B brings back 8.
  ASSERT_TRUE(core->SetCursor(3));
  Over("A", 20);
  EXPECT_EQ(Widgets(), "");
  EXPECT_EQ(core->GetCurrentCursor(), 3);
  Over("B", 30);
  EXPECT_EQ(Widgets(), "ui A Leave [Key] 0;cell A 2 0;ui B Enter [] 0;cell B 1 0;");
  EXPECT_EQ(core->GetCurrentCursor(), 8);
  ASSERT_TRUE(core->SetCursor(3));
  // Leaving for no cell raises Leave alone and selects no cursor, so the 3 set just before
  // remains.
  Over("-", 40);
  EXPECT_EQ(Widgets(), "ui B Leave [] 0;cell B 2 0;");
  EXPECT_EQ(core->GetCurrentCursor(), 3);
  EXPECT_EQ(ui.GetHoveredCell(), nullptr);
}

TEST_F(InterfaceTest, EveryEventGoesToTheSceneScriptFirstThenTheInterfaces) {
  WidgetScript("Scp\\Scene.scp", "SCENE", "scene");
  // EnterScene stores the script itself, so the text that WidgetScript has just written is read
  // back and passed on.
  EnterScene(core->scriptFiles.files["Scp\\Scene.scp"]);
  Over("A", 10);
  // The move and the press come in one frame. Leave and Enter are raised before the Clic, so the
  // Clic goes to B, the cell now under the mouse.
  Over("B", 20, true);
  EXPECT_EQ(Widgets(),
            "scene A Enter [Key] 0;ui A Enter [Key] 0;cell A 1 0;"
            "scene A Leave [Key] 0;ui A Leave [Key] 0;cell A 2 0;"
            "scene B Enter [] 0;ui B Enter [] 0;cell B 1 0;"
            "scene B Clic [] 1;ui B Clic [] 1;cell B 3 1;");
}

TEST_F(InterfaceTest, ButtonChangesRaiseClicAndReleaseOverTheCellUnderTheMouse) {
  Over("A", 10);
  Widgets();
  Over("A", 20, true);
  EXPECT_EQ(Widgets(), "ui A Clic [Key] 1;cell A 3 1;");
  Over("A", 30, true);  // still held
  EXPECT_EQ(Widgets(), "");
  // The Release goes to the cell under the mouse at that moment, after the Leave and Enter of the
  // move, and not to A where the button was pressed.
  Over("B", 40);  // released over another cell
  EXPECT_EQ(Widgets(),
            "ui A Leave [Key] 0;cell A 2 0;ui B Enter [] 0;cell B 1 0;"
            "ui B Release [] 1;cell B 4 1;");
  // The event's argument names the button: 1 for the left one, 2 for the right one.
  Over("B", 50, false, true);
  EXPECT_EQ(Widgets(), "ui B Clic [] 2;cell B 3 2;");
  // With no cell under the mouse there is nowhere to send a Release, so the Leave is the frame's
  // single event.
  Over("-", 60);  // released over no cell
  EXPECT_EQ(Widgets(), "ui B Leave [] 0;cell B 2 0;");
  EXPECT_EQ(ui.GetDragged(), nullptr);  // a right click never drags
}

TEST_F(InterfaceTest, DetachingDragEmptiesTheCellAndUndoPutsItBack) {
  a->m_draggable = true;
  // Both events still name "Key" although the cell is empty after the frame: the item is detached
  // after the Clic has been raised.
  Over("A", 10, true);
  EXPECT_EQ(Widgets(), "ui A Enter [Key] 0;cell A 1 0;ui A Clic [Key] 1;cell A 3 1;");
  EXPECT_EQ(ui.GetDragged(), key);
  EXPECT_EQ(a->GetItem(), nullptr);
  // The dragged item follows the mouse on top of the tree.
  items.clear();
  // The item is drawn at the mouse: 300 / 640 = 0.46875, printed as 0.4688, and 240 / 480 = 0.5.
  // One line in the journal shows that cell A no longer draws it as well.
  Mouse(300, 240);
  ui.Draw();
  EXPECT_EQ(items, (coretest::Journal{"draw Key 0.4688 0.5"}));
  // A press while dragging drops (no Clic) and the drag goes on.
  Over("B", 20);
  Widgets();
  Over("B", 30, true);
  EXPECT_EQ(Widgets(), "ui B Drop [Key] ;cell B 0 item;");
  EXPECT_EQ(ui.GetDragged(), key);
  JournalItem other(items, "Other");
  // A second item is refused while a drag is under way; the drag has to be ended before another
  // can start.
  ui.SetDragged(&other);
  EXPECT_EQ(ui.GetDragged(), key);
  // The item was detached, so the undo can put it back into the cell it came from, tell that cell
  // and end the drag.
  ui.UndoDrag();
  EXPECT_EQ(Widgets(), "returned A;");
  EXPECT_EQ(a->GetItem(), key);
  EXPECT_EQ(ui.GetDragged(), nullptr);
}

TEST_F(InterfaceTest, DragWithoutDetachLeavesTheItemAndUndoAsksTheScripts) {
  a->m_draggable = true;
  // The item stays in its cell during the drag, so the same pointer is both the dragged item and
  // A's item.
  a->m_detachOnDrag = false;
  Over("A", 10, true);
  Widgets();
  EXPECT_EQ(ui.GetDragged(), key);
  EXPECT_EQ(a->GetItem(), key);
  // There is no emptied cell to refill, so the undo becomes an UndoDrag event with an empty cell
  // name. The drag goes on until someone calls SetDragged with null.
  ui.UndoDrag();
  EXPECT_EQ(Widgets(), "ui  UndoDrag [Key] 1;");
  EXPECT_EQ(ui.GetDragged(), key);
  ui.SetDragged(nullptr);
  EXPECT_EQ(ui.GetDragged(), nullptr);
  EXPECT_EQ(a->GetItem(), key);  // the drag's end deletes nothing
}

TEST_F(InterfaceTest, DropEndedByTheFirstScriptIsNotSentAgain) {
  // Gives the scene script a function that ends the drag from inside its own Drop handler, in the
  // middle of the interface's event delivery.
  ScriptCall("EndDrag", [this] { ui.SetDragged(nullptr); });
  EnterScene(
      "SCENE = {}\nfunction SCENE.WidgetNotify(cell, event, item, argument)\n"
      "  gWidget = (gWidget or '') .. 'scene ' .. cell .. ' ' .. event .. ';'\n"
      "  if event == 'Drop' then EndDrag() end\nend\n");
  // The drag is started directly, without a Clic, so the press over B is a Drop from the start.
  ui.SetDragged(key);
  Over("B", 10);
  Widgets();
  Over("B", 20, true);
  // The scene script hears the Drop first. Once it has ended the drag, neither the interface's
  // script nor the cell is told: a "ui B Drop" or "cell B 0" here would mean an item no longer
  // dragged was dropped.
  EXPECT_EQ(Widgets(), "scene B Drop;");
}

TEST_F(InterfaceTest, HintIsShownAfterMoreThanTheDelayOnACellWithAHint) {
  Strings({{12, "Open the door", ""}});
  a->SetHintId(12);
  struct Step {
    const char* where;
    int ms;
    bool shown;
  };
  // The delay counts from entering the cell and must be exceeded: A is entered at 100, so 1100 is
  // exactly 1000 ms and shows nothing, while 1101 does. B has no hint however long the mouse
  // stays. Coming back to A at 5100 starts the count again, so the hint returns at 6101.
  const Step steps[] = {{"A", 100, false},  {"A", 1100, false}, {"A", 1101, true},
                        {"B", 1200, false}, {"B", 5000, false}, {"A", 5100, false},
                        {"A", 6101, true}};
  for (const Step& s : steps) {
    Over(s.where, s.ms);
    EXPECT_EQ(ui.IsHintShown(), s.shown) << s.where << " " << s.ms;
  }
}

TEST_F(InterfaceTest, HiddenCursorRaisesNothingButTheTreeStillRuns) {
  Over("A", 10);
  Widgets();
  core->ShowCursor(false);
  // Hiding the cursor clears the hovered cell at once, before any frame runs.
  EXPECT_EQ(ui.GetHoveredCell(), nullptr);
  items.clear();
  Over("B", 20, true);
  EXPECT_EQ(Widgets(), "");
  // The cells are still updated with the frame's time; the mouse events alone are held back.
  EXPECT_EQ(items, (coretest::Journal{"update Key 20"}));
  core->ShowCursor(true);
  // The press made while the cursor was hidden raised no Clic, yet its state was kept: letting go
  // now counts as a change and raises a Release, after the Enter that the cleared hover makes due
  // again.
  Over("A", 30);  // the button goes up over A
  EXPECT_EQ(Widgets(), "ui A Enter [Key] 0;cell A 1 0;ui A Release [Key] 1;cell A 4 1;");
}

TEST_F(InterfaceTest, AHandlerDeletingTheHoveredItemLeavesNoDanglingPointer) {
  ScriptCall("DestroyKey", [this] { core->DeleteItem(key); });
  core->scriptFiles.files["Scp\\Interface.scp"] =
      "INTERFACE = {}\nfunction INTERFACE.WidgetNotify(cell, event, item, argument)\n"
      "  gWidget = (gWidget or '') .. cell .. ' ' .. event .. ' [' .. item .. '];'\n"
      "  if event == 'Enter' then DestroyKey() end\nend\n";
  // Reload takes up the new script and starts a new tree, so the root has to be hidden again and
  // cell A built anew. The journal is cleared again below the rebuild's needs, before anything new
  // is logged.
  ASSERT_TRUE(ui.Reload());
  items.clear();
  ui.GetRootCell()->m_visible = false;
  ui.GetRootCell()->AddCell(a = new EventCell(
                                *this, [this](const std::string& m) { Mark(m); }, "A", 0));
  key = new JournalItem(items, "Key");
  // The core must know the item, or the script's DeleteItem could not delete it.
  core->AddItem(key);
  a->SetItem(key);
  a->m_draggable = true;
  Over("A", 10);
  Over("A", 20, true);  // the empty cell starts no drag
  ui.Draw();
  Over("-", 30);
  // The item dies in the script's Enter handler, before the cell hears of the event. From then on
  // the cell counts as empty, so the later events carry no item name and the draggable cell has
  // nothing to drag.
  EXPECT_EQ(Widgets(), "A Enter [Key];cell A 1 0;A Clic [];cell A 3 1;A Leave [];cell A 2 0;");
  EXPECT_EQ(ui.GetDragged(), nullptr);
  // One deletion and no update or draw after it shows that the cell lets go of the pointer.
  EXPECT_EQ(items, (coretest::Journal{"delete Key"}));
}

// Each event's handler deletes the cell it arrived for: nothing of the cell is used after it.
TEST_F(InterfaceTest, AHandlerDeletingTheHitCellEndsItsEvents) {
  struct Case {
    const char* event;
    const char* widgets;
  };
  // Each text stops at the script's line for the chosen event. The "cell A" line that would follow
  // is missing because the cell is gone by then, and the frames after it find nothing under the
  // mouse.
  const Case cases[] = {
      {"Enter", "A Enter [Key];"},
      {"Clic", "A Enter [Key];cell A 1 0;A Clic [Key];"},
      {"Release", "A Enter [Key];cell A 1 0;A Clic [Key];cell A 3 1;A Release [Key];"},
  };
  // The cell is taken out of the tree before it is deleted; clearing the pointer lets the test
  // check that the handler really ran.
  ScriptCall("DeleteCell", [this] {
    ui.GetRootCell()->RemoveCell(a);
    delete a;
    a = nullptr;
  });
  for (const Case& c : cases) {
    core->scriptFiles.files["Scp\\Interface.scp"] =
        std::string(
            "INTERFACE = {}\nfunction INTERFACE.WidgetNotify(cell, event, item, argument)\n"
            "  gWidget = (gWidget or '') .. cell .. ' ' .. event .. ' [' .. item .. '];'\n"
            "  if event == '") +
        c.event + "' then DeleteCell() end\nend\n";
    ASSERT_TRUE(ui.Reload());
    ui.GetRootCell()->m_visible = false;
    ui.GetRootCell()->AddCell(a = new EventCell(
                                  *this, [this](const std::string& m) { Mark(m); }, "A", 0));
    a->SetItem(key = new JournalItem(items, "Key"));
    a->m_draggable = std::string(c.event) == "Clic";  // a drag would start after the Clic
    Widgets();
    items.clear();
    // The three frames raise Enter, Clic and Release in turn, and they run on after the deletion
    // to show that no state still refers to the cell.
    Over("A", 10);
    Over("A", 20, true);
    Over("A", 30);
    ui.Draw();
    EXPECT_EQ(Widgets(), c.widgets) << c.event;
    EXPECT_EQ(a, nullptr) << c.event;
    EXPECT_EQ(ui.GetHoveredCell(), nullptr) << c.event;
    EXPECT_EQ(ui.GetDragged(), nullptr) << c.event;
    // The cell deletes the item it holds, and nothing deletes it a second time.
    EXPECT_EQ(std::count(items.begin(), items.end(), "delete Key"), 1) << c.event;
  }
}

// Items deleted elsewhere (a script's DestroyItem) leave the object list and end the drag, even
// when a new item takes a deleted one's address.
TEST_F(InterfaceTest, ItemsDeletedElsewhereLeaveTheObjectListAndTheDrag) {
  auto* coin = new JournalItem(items, "Coin");
  auto* map = new JournalItem(items, "Map");
  auto* rope = new JournalItem(items, "Rope");
  for (CItem* item :
       {static_cast<CItem*>(coin), static_cast<CItem*>(map), static_cast<CItem*>(rope)})
    core->AddItem(item);
  // The list is filled to its limit, so adding "Stranger" later succeeds only if the places of the
  // deleted items have been given back.
  ui.m_maxObjects = 3;
  for (CItem* item :
       {static_cast<CItem*>(coin), static_cast<CItem*>(map), static_cast<CItem*>(rope)})
    ASSERT_TRUE(ui.AddObject(item));
  ui.SetDragged(rope);
  // Two routes lead to the deletion, by pointer and by name. "Rope" is also the dragged item, so
  // its deletion must end the drag.
  ASSERT_TRUE(core->DeleteItem(map));
  ASSERT_TRUE(core->DeleteItemByName("Rope"));
  // This item may be given the memory of a deleted one. A list that compared bare addresses could
  // then take it for an old entry.
  auto* stranger = new JournalItem(items, "Stranger");
  core->AddItem(stranger);
  EXPECT_EQ(ui.FindObject("Map"), nullptr);
  EXPECT_EQ(ui.FindObject("Rope"), nullptr);
  EXPECT_FALSE(ui.HasObject(stranger));
  std::string names;
  for (const char* n = ui.EnumObjectNames(true); n; n = ui.EnumObjectNames(false)) names += n;
  EXPECT_EQ(names, "Coin");
  EXPECT_EQ(ui.GetObjects(), (std::vector<CItem*>{coin}));
  EXPECT_EQ(ui.GetDragged(), nullptr);
  items.clear();
  ui.ReleaseResources();
  ui.Refresh();
  ui.Draw();
  EXPECT_EQ(items, (coretest::Journal{"draw Key 0 0"})) << "the tree alone, no dragged item";
  EXPECT_TRUE(ui.AddObject(stranger)) << "the deleted items' places are free";
  ui.SetDragged(coin);
  EXPECT_EQ(ui.GetDragged(), coin) << "a new drag starts";
  // "Coin" is found although the case differs, and it can leave the list while it is being
  // dragged.
  EXPECT_TRUE(ui.RemoveObject("coin"));
  EXPECT_EQ(ui.GetObjects(), (std::vector<CItem*>{stranger}));
  ui.SetDragged(nullptr);
  core->DeleteItem(coin);  // before the journal goes
  core->DeleteItem(stranger);
}

TEST_F(InterfaceTest, PlayDialogPlaysTheReplySoundOrGivesTheCursorBack) {
  // A bare name is turned into a path, "Fichtest" into "wav\\Fichtest.wav", while "voice\\bye.wav"
  // is used as it stands.
  Strings({{5, "Hello", "Fichtest"}, {6, "Bye", "voice\\bye.wav"}});
  struct Case {
    int id;
    bool manager, create, play, result;
    coretest::Journal sounds;
    const char* logged;
  };
  // The rows follow the steps of a reply: both sounds work, the id is unknown, there is no
  // manager, creation fails, playing fails. The journal shows how far each got: nothing for the
  // second and third kind, a create without a play for a failed creation.
  const Case cases[] = {
      {5, true, true, true, true, {"create 5 wav\\Fichtest.wav 1", "play 5 1"}, ""},
      {6, true, true, true, true, {"create 6 voice\\bye.wav 1", "play 6 1"}, ""},
      {77,
       true,
       true,
       true,
       false,
       {},
       "Error ( CInterface \\ PlayDialog ) : Invalide handle (77) !"},
      {6, false, true, true, false, {}, "Erreur soundmanager de 6 invalide !"},
      {6,
       true,
       false,
       true,
       false,
       {"create 6 voice\\bye.wav 1"},
       "Erreur création son voice\\bye.wav pour réplique 6 !"},
      {6,
       true,
       true,
       false,
       false,
       {"create 6 voice\\bye.wav 1", "play 6 1"},
       "Erreur lecture son voice\\bye.wav pour réplique 6  !"},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    coretest::Journal sounds;
    SoundJournal manager(sounds);
    manager.createResult = c.create;
    manager.playResult = c.play;
    core->ShowCursor(true);
    EXPECT_EQ(ui.PlayDialog("d", 0, c.id, nullptr, c.manager ? &manager : nullptr), c.result)
        << c.id;
    EXPECT_EQ(sounds, c.sounds) << c.id;
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    EXPECT_EQ(ui.IsDialogPlaying(), c.result) << c.id;
    // A playing dialogue takes the input away until EndDialog; a failed one must hand it back at
    // once, or the player would be left without a cursor.
    EXPECT_EQ(core->GetInputState().IsActive(), !c.result) << c.id;
    EXPECT_FALSE(core->GetInputState().IsPaused()) << c.id;
    if (c.result) {
      // The sound is named after the reply's id, so reply 5 plays the sound "5".
      EXPECT_STREQ(ui.GetReplySoundName(), std::to_string(c.id).c_str());
    }
    ui.EndDialog();
    EXPECT_FALSE(ui.IsDialogPlaying());
    EXPECT_TRUE(core->GetInputState().IsActive());
  }
}

TEST_F(InterfaceTest, ObjectListHoldsEightNamesUniqueIgnoringCase) {
  std::vector<std::unique_ptr<JournalItem>> objects;
  // The test owns the items. Adding, removing, replacing and clearing leave them alive, since the
  // list holds pointers without owning them.
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "A"})
    objects.push_back(std::make_unique<JournalItem>(items, name));
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(ui.AddObject(objects[i].get()));
  EXPECT_FALSE(ui.AddObject(objects[8].get()));  // a ninth
  // This frees a place, so the refusal of "A" on the next line comes from its name and not from a
  // full list.
  EXPECT_TRUE(ui.RemoveObject("H"));
  EXPECT_FALSE(ui.AddObject(objects[9].get()));  // "A" beside "a"
  EXPECT_FALSE(ui.AddObject(nullptr));
  EXPECT_EQ(ui.FindObject("C"), objects[2].get());
  std::string names;
  for (const char* n = ui.EnumObjectNames(true); n; n = ui.EnumObjectNames(false)) names += n;
  EXPECT_EQ(names, "abcdefg");
  std::vector<CItem*> twice = {objects[0].get(), objects[9].get()};
  // A replacement is checked as a whole: "a" beside "A" is refused and the seven items already
  // listed stay.
  EXPECT_FALSE(ui.ReplaceObjects(twice));
  EXPECT_EQ(ui.GetObjects().size(), 7u);
  EXPECT_TRUE(ui.ReplaceObjects({objects[8].get()}));
  EXPECT_EQ(ui.FindObject("i"), objects[8].get());
  ui.ClearObjects();
  EXPECT_EQ(ui.EnumObjectNames(true), nullptr);
}

TEST_F(InterfaceTest, ScreenSizeSetsTheInterfaceCamera) {
  ui.SetScreenSize(800, 600);
  EXPECT_EQ(ui.GetScreenWidth(), 800);
  const CCamera& camera = core->GetInterfaceCamera();
  EXPECT_FLOAT_EQ(camera.CenterX(), 400);
  EXPECT_FLOAT_EQ(camera.CenterY(), 300);
  // The viewport's right and bottom edges are inclusive, hence 799 and 599 for a size of 800 x
  // 600.
  EXPECT_TRUE(camera.Viewport() == CIntRect(0, 0, 799, 599));
  EXPECT_FLOAT_EQ(camera.Fov(), 1.3264502f);
  EXPECT_EQ(camera.Width(), 800);
  EXPECT_EQ(camera.AspectX(), 800);
  EXPECT_EQ(camera.AspectY(), 600);
}

TEST_F(InterfaceTest, ReleaseLeavesNoCellsNoScriptNoSoundsAndReloadMakesThemAgain) {
  // Counted while the interface has its own sound manager: Release must lower the count by one and
  // Reload bring it back.
  const size_t managers = core->GetSoundManagerCount();
  core->AddItem(key);  // a global item, as dragged items are
  a->m_draggable = true;
  Over("A", 10, true);
  ASSERT_EQ(ui.GetDragged(), key);
  ui.Release();
  EXPECT_EQ(ui.GetRootCell(), nullptr);
  EXPECT_EQ(ui.GetDraggedCell(), nullptr);
  EXPECT_EQ(ui.GetHoveredCell(), nullptr);
  EXPECT_EQ(ui.GetOwnSoundManager(), nullptr);
  EXPECT_EQ(core->GetSoundManagerCount(), managers - 1);
  EXPECT_TRUE(items.empty());  // the dragged item is not deleted with the cells
  // A released interface may still be updated and drawn, without a root cell.
  ui.Update(20);
  ui.Draw();
  // Reload works after Release because the script's path is kept.
  ASSERT_TRUE(ui.Reload());
  EXPECT_EQ(core->GetSoundManagerCount(), managers);
  ASSERT_NE(ui.GetRootCell(), nullptr);
  EXPECT_EQ(ui.GetRootCell()->m_name, "Root");
  EXPECT_EQ(ui.GetScriptFile(), "Scp\\Interface.scp");
  // The core still has the item, so neither the release of the cells nor the end of the drag
  // deleted it.
  EXPECT_TRUE(core->DeleteItem(key));
}

}  // namespace
}  // namespace uitest
