// Script functions of sprite animation, behaviours, interface sprite items, inventory and
// dragging, through the scene's own script and the current scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldApiFixture.h"
#include "authoring/LooseGameFiles.h"
#include "authoring/SpriteWriter.h"
#include "display/InputState.h"
#include "script/ScriptFunction.h"
#include "ui/Interface.h"
#include "ui/SprItem.h"
#include "world/SprLib.h"

namespace {

using namespace scriptapitest;

// A sprite "Bird" whose "fly" animation has only a loop phase, from frame 10 to 14, and "idle"
// with a start and an end phase.
CSpwItem::AnimationMap BirdAnimations() {
  // Only fly gets frame numbers, and the tests count relative frames from its loop start of 10.
  // Idle has no loop and serves the calls that name a start or end phase.
  SpwAnimation fly;
  fly.loop = true;
  fly.loopFirst = 10;
  fly.loopLast = 14;
  SpwAnimation idle;
  idle.start = idle.end = true;
  return {{"fly", fly}, {"idle", idle}};
}

// Bird starts with fly as its current animation; Still has none, so it gives the answers for a
// sprite that is present but plays nothing. The scene in the base class holds plain pointers to
// these two members, which are destroyed before it. TestScene's destructor empties its sprite list
// without touching them, and must go on doing so.
class SpritesApi : public WorldApiTest {
 protected:
  SpritesApi() : bird("Bird", BirdAnimations(), "fly"), still("Still", {}) {}
  void SetUp() override {
    // Frame 12 lies two frames into the loop that begins at 10, hence the relative frame 2 that
    // CurrentAnimationAndMouse expects.
    bird.Animation("fly").frame = 12;  // the current one
    // The scene's script has to be initialised before the first Eval, because the calls name their
    // owner as SCENE.this.
    EnterScene();
    scene.AddSprite(&bird);
    scene.AddSprite(&still);
  }
  // The default rate is static and outlives the test. FrameRatesRefuseRatesWithoutAPeriod leaves
  // it at 20 and itself expects to start from 15.
  void TearDown() override { CSpwItem::SetFPS(15); }

  TestSprite bird;
  TestSprite still;
};

// Each row is evaluated as Lua and its result compared as text, then the first request TestSprite
// recorded is compared with the expected one. A start frame counts from the first frame of the
// active phase: 2 in fly becomes 10 + 2 = 12, and 0 becomes 10. The value -1 is passed on
// unchanged. A refused call must leave the sprite unasked.
TEST_F(SpritesApi, PlaysGoThroughTheScriptsOwnerRelativeToTheActivePhase) {
  struct Case {
    const char* call;
    const char* result;
    const char* play;  // what the sprite was asked, "" for nothing
  };
  const Case cases[] = {
      {"PlayAnimSprite(SCENE.this, 'Bird', 'fly', 2)", "0", "fly 12 restart"},
      {"PlayAnimSprite(SCENE.this, 'Bird', 'fly', -1)", "0", "fly -1 restart"},
      {"PlayAnimSpriteNoTimeReset(SCENE.this, 'Bird', 'fly', 0)", "0", "fly 10 kept"},
      {"PlayAnimSprite(SCENE.this, 'Nobody', 'fly', 2)", "-1", ""},
      {"PlayAnimSprite(SCENE.this, 'Bird', nil, 2)", "-1", ""},
      {"PlayAnimSprite(nil, 'Bird', 'fly', 2)", "-1", ""},
      {"PlayAnimLoop(SCENE.this, 'Bird', 'fly')", "0", "phase fly 2"},
      {"PlayAnimEnd(SCENE.this, 'Bird', 'idle')", "0", "phase idle 3"},
      {"PlayAnimStart(SCENE.this, 'Nobody', 'idle')", "-1", ""},
      {"StopAnimSprite(SCENE.this, 'Nobody')", "-1", ""},
      {"PauseAnimSprite(SCENE.this, 'Bird', 2)", "0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Without this a refused row would see the plays of the row before it.
    bird.plays.clear();
    EXPECT_EQ(Eval(c.call), c.result);
    if (*c.play) {
      ASSERT_FALSE(bird.plays.empty());
      EXPECT_EQ(bird.plays.front(), c.play);
    } else {
      EXPECT_TRUE(bird.plays.empty());
    }
  }
  // TestSprite does not record a pause, so the effect of the last row is read from the sprite
  // itself.
  EXPECT_TRUE(bird.IsPaused());
  // The log gathers the messages of all rows, so this line was left by one of the refused
  // PlayAnimSprite calls.
  EXPECT_TRUE(log.Contains("Erreur ( CScriptFunction \\ PlayAnimSprite ) :  scene est invalide !"));
}

// An owner that is not a scene is asked itself, without a lookup; menus and interfaces refuse.
TEST_F(SpritesApi, OwnerThatIsNotASceneAnswersItself) {
  // A second scripted object with its own table. Its script file must be in the fake file set
  // before Init names it, and InitializeScript needs the handle that Init produces.
  coretest::FakeInterface ui(core->journal, "ui");
  core->scriptFiles.files["Scp\\Ui.scp"] = "UI = {}\nfunction UI.Initialize() end\n";
  ASSERT_TRUE(ui.CScriptedObject::Init("ui", "Scp\\Ui.scp", 100.0f));
  ASSERT_TRUE(core->GetScriptManager().InitializeScript(ui.GetScriptHandle()));
  // Bird exists in the current scene, so a lookup there would have succeeded; the refusal and the
  // empty play list below show that none took place.
  EXPECT_EQ(Eval("PlayAnimSprite(UI.this, 'Bird', 'fly', -1)"), "-1");
  EXPECT_EQ(Eval("PlayAnimSprite(UI.this, 'Bird', 'fly', 2)"), "-1");
  EXPECT_EQ(Eval("SetFPS(UI.this, 'Bird', 25)"), "0");  // holds no such sprite
  EXPECT_TRUE(bird.plays.empty());
}

// An accepted rate sets the period to 1000 / fps in whole milliseconds: 25 gives 40 and 3 gives
// 333. The results fit a rate narrowed to a signed byte: 256 + 50 becomes 50 and gives 20, while
// 200 becomes -56 and is refused like 0 and -5.
TEST_F(SpritesApi, FrameRatesRefuseRatesWithoutAPeriod) {
  struct Case {
    int fps;
    const char* result;
    int32_t period;
  };
  // The order matters: the refused rows expect 333 because they must leave the period set by the
  // row with rate 3.
  const Case cases[] = {{25, "0", 40},    {3, "0", 333},   {0, "-1", 333},
                        {200, "-1", 333}, {-5, "-1", 333}, {256 + 50, "0", 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    EXPECT_EQ(Eval("SetFPS(SCENE.this, 'Bird', " + std::to_string(c.fps) + ")"), c.result);
    EXPECT_EQ(bird.GetFramePeriod(), c.period);
  }
  // A missing sprite is not an error for this call, but a missing owner is.
  EXPECT_EQ(Eval("SetFPS(SCENE.this, 'Nobody', 25)"), "0");
  EXPECT_EQ(Eval("SetFPS(nil, 'Bird', 25)"), "-1");

  // 256 is refused as 0 is, since its low byte is 0. The default rate has to stay at 15
  // throughout.
  for (int fps : {0, 256, 200}) {
    Eval("SetSpwFPS(" + std::to_string(fps) + ")");
    EXPECT_EQ(CSpwItem::GetFPS(), 15) << fps;
  }
  Eval("SetSpwFPS(256 + 20)");
  EXPECT_EQ(CSpwItem::GetFPS(), 20);
}

// These calls take no owner and search the current scene. A sprite without a current animation, a
// nil name and a missing scene all give the text "failed", while the frame query answers -1.
TEST_F(SpritesApi, CurrentAnimationAndMouse) {
  EXPECT_EQ(Eval("GetEntityCurrentAnim('Bird')"), "fly");
  EXPECT_EQ(Eval("GetEntityCurrentAnim('Still')"), "failed");
  EXPECT_EQ(Eval("GetEntityCurrentAnim(nil)"), "failed");
  EXPECT_EQ(Eval("GetEntityCurrentAnimFrame('Bird')"), "2");
  EXPECT_EQ(Eval("GetEntityCurrentAnimFrame('Still')"), "-1");
  EXPECT_EQ(Eval("IsSpwInScene('Still')"), "1");
  // Sprite names are matched with their case, unlike the item names in the inventory tests.
  EXPECT_EQ(Eval("IsSpwInScene('still')"), "0");
  bird.hitX = 30, bird.hitY = 40;
  // InputState is global, so the mouse goes back to 0, 0 once the collision checks are done.
  InputState.mouseX = 30, InputState.mouseY = 40;
  EXPECT_EQ(Eval("IsMouseCollision('Bird')"), "1");
  InputState.mouseX = 31;
  EXPECT_EQ(Eval("IsMouseCollision('Bird')"), "0");
  InputState.mouseX = InputState.mouseY = 0;

  // With the level still current but its decor showing no scene, IsSpwInScene answers -1, distinct
  // from the 0 for an unknown name.
  level->decor.scene = nullptr;
  EXPECT_EQ(Eval("GetEntityCurrentAnim('Bird')"), "failed");
  EXPECT_TRUE(
      log.Contains("Erreur ( CScriptFunction \\ GetEntityCurrentAnim ) : la scene est invalide !"));
  EXPECT_EQ(Eval("IsSpwInScene('Bird')"), "-1");
}

// The bits are 1 takable, 2 examinable, 4 actionable and 8 talkable. The Set calls replace the
// whole word, so 1 | 4 becomes 2. The Behaviour calls change one bit and keep the rest: clearing
// examinable turns 15 into 13, and setting talkable turns 1 into 9. A value of 2 switches a bit on
// just as 1 does.
TEST_F(SpritesApi, BehaviourWords) {
  struct Case {
    const char* call;
    int32_t before, after;
  };
  const Case cases[] = {
      {"SetExaminable('Bird')", 1 | 4, 2},      {"SetActionable('Bird')", 15, 4},
      {"SetNoBehaviour('Bird')", 15, 0},        {"TakableBehaviour('Bird', 2)", 0, 1},
      {"TalkableBehaviour('Bird', 1)", 1, 9},   {"ExaminableBehaviour('Bird', 0)", 15, 13},
      {"ActionableBehaviour('Bird', 1)", 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    bird.SetBehaviourFlags(c.before);
    EXPECT_EQ(Eval(c.call), "0");
    EXPECT_EQ(bird.GetBehaviourFlags(), c.after);
  }
  EXPECT_EQ(Eval("SetExaminable('Nobody')"), "-1");
  EXPECT_TRUE(
      log.Contains("Erreur ( CScriptFunction \\ SetExaminable ) : le sprite est invalide !"));
}

TEST_F(SpritesApi, InterfaceSpriteFrames) {
  authoring::CLooseGameFiles files(core->GetFileManager(), dir.Path().string());
  authoring::SprFixture dial;
  dial.frames.resize(4);
  for (auto& frame : dial.frames) {
    frame.picture.width = frame.picture.height = 8;
    frame.picture.pixels.assign(64, 0xFF808080u);
  }
  ASSERT_TRUE(files.Add("dial.spr", authoring::BuildSpr(dial)));
  InitializeSprLib();
  // The guard releases the library even when a failed ASSERT returns from the test early.
  struct Release {
    ~Release() { ReleaseSprLib(); }
  } release;
  auto* item = new CSprItem();
  ASSERT_TRUE(item->Create("Dial", "dial.spr", 100, 0, 0, 640, 480, false, false));
  ASSERT_TRUE(core->AddItem(item));
  EXPECT_EQ(Eval("GetAnimNbFrames('dial')"), "4");
  EXPECT_EQ(Eval("AnimPos('Dial', 3)"), "0");
  EXPECT_EQ(Eval("GetAnimPos('Dial')"), "3");
  // Four frames are numbered 0 to 3. Position 4 is ignored although the call returns 0, so the
  // item stays on frame 3.
  EXPECT_EQ(Eval("AnimPos('Dial', 4)"), "0");
  EXPECT_EQ(Eval("GetAnimPos('Dial')"), "3");
  EXPECT_EQ(Eval("AnimSprite('Dial', 0)"), "0");
  EXPECT_FALSE(item->m_animated);
  EXPECT_EQ(Eval("AnimSprite('Dial', 2)"), "0");
  EXPECT_TRUE(item->m_animated);
  // Without a frame period an item never animates.
  auto* still = new CSprItem();
  ASSERT_TRUE(still->Create("Still", "dial.spr", 0, 0, 0, 640, 480, false, false));
  ASSERT_TRUE(core->AddItem(still));
  // The result is 0 here too; m_animated alone shows that the call had no effect.
  EXPECT_EQ(Eval("AnimSprite('Still', 1)"), "0");
  EXPECT_FALSE(still->m_animated);
  EXPECT_EQ(Eval("AnimSprite('Gone', 1)"), "-1");
  EXPECT_EQ(Eval("GetAnimPos(nil)"), "-1");
}

TEST_F(SpritesApi, InventoryAndDragging) {
  // No interface is set yet, so the calls with a numeric result answer -1 and the name is nil.
  // With an interface but nothing dragged, HasDraggedItem answers 0 instead.
  EXPECT_EQ(Eval("AddInventoryItem('Key')"), "-1");
  EXPECT_EQ(Eval("HasDraggedItem()"), "-1");
  EXPECT_EQ(Eval("GetDraggedItemName()"), "nil");
  DragInterface ui(core->journal, "ui");
  core->SetInterfaces(&ui, &ui);
  auto* key = new coretest::FakeItem(core->journal, "key");
  ASSERT_TRUE(core->AddItem(key));
  // The name is looked up among the core's items without regard to case, so 'Key' finds "key".
  EXPECT_EQ(Eval("AddInventoryItem('Key')"), "0");
  EXPECT_EQ(Eval("AddInventoryItem('Nothing')"), "-1");
  EXPECT_EQ(Eval("IsItemInInventory('KEY')"), "1");
  EXPECT_EQ(Eval("SupInventoryItem('kEy')"), "0");
  EXPECT_EQ(Eval("IsItemInInventory('key')"), "0");
  EXPECT_EQ(Eval("SupInventoryItem('key')"), "-1");

  EXPECT_EQ(Eval("HasDraggedItem()"), "0");
  EXPECT_EQ(Eval("GetDraggedItemName()"), "nil");
  ui.dragged = key;
  EXPECT_EQ(Eval("HasDraggedItem()"), "1");
  EXPECT_EQ(Eval("IsDraggedItem('KEY')"), "1");
  EXPECT_EQ(Eval("IsDraggedItem(nil)"), "0");
  EXPECT_EQ(Eval("GetDraggedItemName()"), "key");
  ui.objects.clear();
}

// The rows work on the main interface's own object list: an object that is not in the global
// item list stays in it. The save load adds through CScriptFunction, which is the same row.
TEST_F(SpritesApi, InventoryRowsUseTheMainInterfacesObjectList) {
  CInterface ui(640, 480);
  core->SetInterfaces(&ui, &ui);
  coretest::FakeItem lamp(core->journal, "Lamp");  // a scene's, not in the global list
  ASSERT_TRUE(ui.AddObject(&lamp));
  auto* key = new coretest::FakeItem(core->journal, "Key");
  ASSERT_TRUE(core->AddItem(key));
  EXPECT_EQ(Eval("AddInventoryItem('key')"), "0");
  EXPECT_EQ(ui.GetObjects(), (std::vector<CItem*>{&lamp, key}));
  EXPECT_EQ(Eval("AddInventoryItem('Key')"), "-1") << "a name twice";
  // Lamp was never given to the core, so it can be found through the interface's list alone.
  EXPECT_EQ(Eval("IsItemInInventory('LAMP')"), "1");
  EXPECT_EQ(Eval("SupInventoryItem('KEY')"), "0");
  EXPECT_EQ(ui.GetObjects(), (std::vector<CItem*>{&lamp}));
  EXPECT_EQ(Eval("SupInventoryItem(nil)"), "-1");
  EXPECT_EQ(Eval("IsItemInInventory(nil)"), "0");

  // Adding the key again works because removing it took it out of the interface's list but left it
  // in the global one.
  EXPECT_EQ(CScriptFunction::AddInventoryItem("KEY"), 0);
  EXPECT_EQ(ui.GetObjects(), (std::vector<CItem*>{&lamp, key}));
  EXPECT_EQ(CScriptFunction::AddInventoryItem("Nothing"), -1);
  EXPECT_TRUE(log.Contains(
      "Erreur ( CScriptFunction \\ AddInventoryItem ) : ajout de Nothing impossible !"));
  // Lamp and the key already fill two places, so Rope is refused although the core knows it.
  ui.m_maxObjects = 2;
  ASSERT_TRUE(core->AddItem(new coretest::FakeItem(core->journal, "Rope")));
  EXPECT_EQ(CScriptFunction::AddInventoryItem("Rope"), -1) << "the list is full";
  core->SetInterfaces(nullptr, nullptr);
  EXPECT_EQ(CScriptFunction::AddInventoryItem("Rope"), -1) << "no main interface";
}

TEST_F(SpritesApi, DragCallsGoToTheCurrentInterface) {
  struct Case {
    const char* call;
    const char* result;
    const char* drag;  // what the interface was asked, "" for nothing
  };
  // A name is resolved to an item before the interface is asked. An unknown or nil name arrives as
  // a null item, which ends the drag and still returns 0. RemDraggedItem passes null whatever name
  // it gets.
  const Case cases[] = {
      {"SetDraggedItem('KEY')", "0", "key"},  {"SetDraggedItem('Nothing')", "0", "(null)"},
      {"SetDraggedItem(nil)", "0", "(null)"}, {"RemDraggedItem('whatever')", "0", "(null)"},
      {"UndoDrag()", "nil", "undo"},
  };
  // Without a current interface the calls are refused: an interface that is not current is not
  // asked.
  DragInterface ui(core->journal, "ui");
  for (const char* call : {"SetDraggedItem('key')", "RemDraggedItem('key')"})
    EXPECT_EQ(Eval(call), "-1") << call;
  EXPECT_EQ(Eval("UndoDrag()"), "nil");
  EXPECT_TRUE(ui.drags.empty());

  core->SetInterfaces(&ui, &ui);
  auto* key = new coretest::FakeItem(core->journal, "key");
  ASSERT_TRUE(core->AddItem(key));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ui.drags.clear();
    EXPECT_EQ(Eval(c.call), c.result);
    // Comparing the whole list also proves that the interface was asked exactly once.
    EXPECT_EQ(ui.drags, (std::vector<std::string>{c.drag}));
  }
  // The UndoDrag row left nothing dragged, so the item is dragged again before its name is read
  // back.
  EXPECT_EQ(Eval("SetDraggedItem('key')"), "0");
  EXPECT_EQ(Eval("GetDraggedItemName()"), "key");
}

}  // namespace
