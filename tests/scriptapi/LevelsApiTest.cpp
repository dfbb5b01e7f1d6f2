// Script functions of levels, scenes and cameras, called from Lua on a headless core.
#include <gtest/gtest.h>
#include <tolua++.h>

#include <string>

#include "WorldApiFixture.h"
#include "authoring/StringFileWriter.h"
#include "core/files/StringManager.h"
#include "panorama/WarpItem.h"
#include "render3d/Camera.h"
#include "render3d/Frame.h"
#include "script/ScriptFunction.h"
#include "scriptapi/WorldScriptFunctions.h"

namespace {

using namespace scriptapitest;

// Gives the core two levels, each a file name with its level name. LoadLevel takes the file name
// and SetStateLevel the level name. Both only queue a command, and Frame() carries it out, so
// tests check the answer at once and the effect after a frame.
class LevelsApi : public WorldApiTest {
 protected:
  LevelsApi() { core->levelNames = {{"l.lvl", "L"}, {"m.lvl", "M"}}; }
};

// Result of each call; nil names give the failure value and queue nothing.
TEST_F(LevelsApi, CallsAnswerTheirResults) {
  struct Case {
    const char* call;
    const char* result;
    size_t queued;
  };
  // Most refused calls answer -1, but SetStateLevel with a nil name answers 0 just as an accepted
  // one does; only the queue count tells them apart. No scene has been entered, so the getters of
  // current names answer nil, while the last decor is an empty text.
  const Case cases[] = {
      {"LoadLevel('m.lvl')", "0", 1},
      {"LoadLevel(nil)", "-1", 0},
      {"SetStateLevel('M', 'D', 'S', '')", "0", 1},
      {"SetStateLevel(nil, 'D', 'S', 'v')", "0", 0},
      {"DestroyLevel('L')", "0", 1},
      {"DestroyLevel(nil)", "-1", 0},
      {"DestroyAllLevel()", "0", 1},
      {"DestroyAllLevelIm()", "-1", 0},
      {"GetCurLevelName()", "nil", 0},
      {"GetCurSceneName()", "nil", 0},
      {"GetLastDecorName()", "", 0},
      {"GetLevelName()", "nil", 0},
      {"SetCameraView(nil, 1)", "-1", 0},
      {"CenterCameraOn('x')", "-1", 0},
      {"IsSmoothChangingView()", "0", 0},
      {"SetNotifyZone('x', 1)", "-1", 0},
      {"IsIgnoredItem(nil)", "0", 0},
      {"SetTimeSmoothView(0)", "-1", 0},
      {"SetTimeSmoothView(600)", "0", 0},
      {"SetCurCamera(nil, 0, 0, 0, 1, 0, 0, 0, 1)", "-1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Nothing runs the queue between rows, so it keeps growing and only the difference belongs to
    // this call.
    const size_t before = core->GetQueuedCommandCount();
    EXPECT_EQ(Eval(c.call), c.result);
    EXPECT_EQ(core->GetQueuedCommandCount() - before, c.queued);
  }
  EXPECT_TRUE(log.Contains("IsSmoothChangingView : bad scene ptr"));
  // Arguments that do not fit the signature raise a script error. That differs from
  // LoadLevel(nil), which is accepted as a call and answers -1.
  EXPECT_EQ(Eval("LoadLevel(1, 2)"), "error");
  EXPECT_TRUE(log.Contains("error in function 'LoadLevel'."));
}

TEST_F(LevelsApi, NamesOfTheCurrentAndTheLastDecorAndScene) {
  EnterScene();
  EXPECT_EQ(Eval("GetCurLevelName()"), "L");
  EXPECT_EQ(Eval("GetCurLevelFileName()"), "l.lvl");
  EXPECT_EQ(Eval("GetCurDecorName()"), "D");
  EXPECT_EQ(Eval("GetCurSceneName()"), "S");
  // The switch keeps the names that were current.
  Eval("LoadLevel('m.lvl')");
  // The load has to run before the state change is requested, hence a frame after each. Afterwards
  // the last names are D and S, the ones left behind, not D2 and S2.
  Frame();
  Eval("SetStateLevel('M', 'D2', 'S2', '')");
  Frame();
  EXPECT_EQ(Eval("GetCurLevelName()"), "M");
  EXPECT_EQ(Eval("GetLastDecorName()"), "D");
  EXPECT_EQ(Eval("GetLastSceneName()"), "S");
}

TEST_F(LevelsApi, LevelNameComesFromTheGameTableWithoutRegardToCase) {
  authoring::CStringFileWriter strings;
  // Places in the name table share texts: 0 and 2 both give 4529, 9 and 10 both give 4534. Text
  // 4532 is loaded too, but no case below expects it.
  for (int id = 4529; id <= 4534; ++id) strings.Add(id, "text " + std::to_string(id));
  const std::string bytes = strings.Build();
  ASSERT_TRUE(core->GetStringManager().LoadFromMemory(bytes.data(), bytes.size()));
  EnterScene();
  struct Case {
    int place;  // of "l" in the table
    const char* text;
  };
  for (const Case& c :
       {Case{0, "text 4529"}, Case{2, "text 4529"}, Case{3, "text 4530"}, Case{6, "text 4531"},
        Case{8, "text 4533"}, Case{9, "text 4534"}, Case{10, "text 4534"}}) {
    SCOPED_TRACE(c.place);
    std::vector<std::string> names(11, "other");
    // The current level is called "L", so finding it under "l" shows that case is ignored. The
    // other ten places hold a name that cannot match.
    names[c.place] = "l";
    SetScriptLevelNames(names);
    EXPECT_EQ(Eval("GetLevelName()"), c.text);
  }
  // With the level absent from the table the answer is nil, not the text of some default place.
  SetScriptLevelNames({"x"});
  EXPECT_EQ(Eval("GetLevelName()"), "nil");
  // The table is set through a free function and not held by the fixture, so it is emptied again
  // for the tests that follow.
  SetScriptLevelNames({});
}

TEST_F(LevelsApi, SetStateLevelSendsTheIsolatedZoneCommandFirst) {
  DragInterface ui(core->journal, "ui");
  core->SetInterfaces(&ui, &ui);
  EXPECT_EQ(Eval("SetStateLevel('X', 'D', 'S', 'v')"), "0");
  // The command is already there before any frame has run: it goes out during the call itself,
  // while the level change waits in the queue.
  EXPECT_EQ(ui.commands, (std::vector<std::string>{"SetHandleIsolatedZone 1"}));
  Frame();  // an unknown level is logged by the switch
  EXPECT_TRUE(log.Contains("Level X introuvable"));
}

TEST_F(LevelsApi, LoadLevelOfAMissingFileAnswersZeroAndFailsAtTheNextStep) {
  DragInterface ui(core->journal, "ui");
  core->SetInterfaces(&ui, &ui);
  // The missing file is only found missing at the next frame step.
  EXPECT_EQ(Eval("LoadLevel('missing.lvl')"), "0");
  Frame();
  EXPECT_TRUE(log.Contains("missing.lvl"));
  EXPECT_EQ(Eval("LoadLevel(nil)"), "-1");
}

// An accepted request undoes the drag of one of the listed objects, whatever the case.
TEST_F(LevelsApi, LoadLevelUndoesTheDragOfAListedObject) {
  // The listed "Key" and the item "KEY" differ in case on purpose; the rope is not listed and
  // keeps its drag.
  SetScriptDragUndoNames({"Key", "Lamp"});
  DragInterface ui(core->journal, "ui");
  core->SetInterfaces(&ui, &ui);
  coretest::FakeItem key(core->journal, "KEY");
  coretest::FakeItem rope(core->journal, "rope");
  struct Case {
    CItem* dragged;
    const char* call;
    const char* result;
    bool undone;
  };
  // The drag is undone only when the request is accepted and the dragged object is listed. Each of
  // the last three rows breaks one condition: an object not listed, nothing dragged, a nil file
  // name. That the file does not exist plays no part, as this shows up only when the queue runs.
  const Case cases[] = {
      {&key, "LoadLevel('missing.lvl')", "0", true},
      {&rope, "LoadLevel('missing.lvl')", "0", false},
      {nullptr, "LoadLevel('missing.lvl')", "0", false},
      {&key, "LoadLevel(nil)", "-1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ui.dragged = c.dragged;
    // Cleared for each row, so an undo recorded by the first row is not counted for the next.
    ui.drags.clear();
    EXPECT_EQ(Eval(c.call), c.result);
    EXPECT_EQ(ui.drags, c.undone ? std::vector<std::string>{"undo"} : std::vector<std::string>{});
  }
  // The three accepted loads are still queued. They run here, while the interface and the items,
  // all locals of this test, still exist.
  Frame();
  SetScriptDragUndoNames({});
}

TEST_F(LevelsApi, SaveWarpStateKeepsTheViewGlobalsOutsidePanoramaScenes) {
  EnterScene();
  scene.hasCamera = true;
  EXPECT_EQ(Eval("SaveWarpState()"), "0");
  EXPECT_EQ(GlobalText("CurLevelFile"), "l.lvl");
  EXPECT_EQ(GlobalText("CurScene"), "S");
  EXPECT_FLOAT_EQ(Global("CurViewQuaternion3"), 0.5f);
  EXPECT_FLOAT_EQ(Global("CurViewTranslation2"), 3.0f);
  EXPECT_FLOAT_EQ(Global("CurViewFOV"), 1.25f);

  // With kind 1 the names are saved but the view globals are left alone. CurDecor changes from
  // 'old' to D, while CurViewTranslation0 stays at 1 from the first save although the scene's
  // position is now 7.
  scene.SetKind(1);
  scene.position = C3DVector(7.0f, 7.0f, 7.0f);
  Run("CurDecor = 'old'");
  EXPECT_EQ(Eval("SaveWarpState()"), "0");
  EXPECT_EQ(GlobalText("CurDecor"), "D");
  EXPECT_FLOAT_EQ(Global("CurViewTranslation0"), 1.0f);

  // The level hands its state over through the same function.
  scene.SetKind(0);
  // Called directly from C++ with kind 0 again, the same save now takes the position, and the
  // global becomes 7.
  CScriptFunction::SaveWarpState();
  EXPECT_FLOAT_EQ(Global("CurViewTranslation0"), 7.0f);
}

TEST_F(LevelsApi, SaveWarpStateWithoutASceneSetsTheNamesToNil) {
  // Old values are put in first, to tell a global that is set to nil from one that is not touched:
  // the level name is cleared, the field of view keeps its 2. The call still answers 0, so only
  // the log reports the missing scene.
  Run("CurLevel = 'old' CurViewFOV = 2");
  EXPECT_EQ(Eval("SaveWarpState()"), "0");
  EXPECT_EQ(GlobalText("CurLevel"), "nil");
  EXPECT_FLOAT_EQ(Global("CurViewFOV"), 2.0f);
  EXPECT_TRUE(log.Contains("Bad scene ptr : savewarpstate"));
}

// The seven-argument form sets all eleven globals; nil engine values, as any other call that
// fits neither form, raise the function's error.
TEST_F(LevelsApi, SaveWarpStateFormsByArguments) {
  lua_State* state = L();
  // A unit quaternion, since 0.6 * 0.6 + 0.8 * 0.8 = 1. The digit at the end of a view global is
  // the component's index from 0, so CurViewQuaternion1 receives 0.6 and CurViewTranslation1
  // receives 5.
  CQuaternion q(0.0f, 0.6f, 0.0f, 0.8f);
  C3DVector p(4.0f, 5.0f, 6.0f);
  // Lua gets only a pointer to the local and does not own it, so the globals q and p may be used
  // only while this test runs.
  tolua_pushusertype(state, &q, "CQuaternion");
  lua_setglobal(state, "q");
  tolua_pushusertype(state, &p, "C3DVector");
  lua_setglobal(state, "p");
  EXPECT_EQ(Eval("SaveWarpState('f.lvl', 'F', 'FD', 'FS', q, p, 0.75)"), "0");
  EXPECT_EQ(GlobalText("CurLevelFile"), "f.lvl");
  EXPECT_EQ(GlobalText("CurScene"), "FS");
  EXPECT_FLOAT_EQ(Global("CurViewQuaternion1"), 0.6f);
  EXPECT_FLOAT_EQ(Global("CurViewTranslation1"), 5.0f);
  EXPECT_FLOAT_EQ(Global("CurViewFOV"), 0.75f);
  for (const char* call : {"SaveWarpState('f', 'F', 'FD', 'FS', nil, p, 1)",
                           "SaveWarpState('f', 'F', 'FD', 'FS', q, nil, 1)", "SaveWarpState(1)"}) {
    SCOPED_TRACE(call);
    // Every row expects the same message, so the log has to be empty before each call.
    log.Clear();
    EXPECT_EQ(Eval(call), "error");
    EXPECT_TRUE(log.Contains("error in function 'SaveWarpState'."));
  }
}

TEST_F(LevelsApi, RestaureWarpStateQueuesTheSavedLevelOrNothing) {
  // Nothing saved: refused, nothing queued.
  EXPECT_EQ(Eval("RestaureWarpState()"), "-1");
  EXPECT_EQ(core->GetQueuedCommandCount(), 0u);
  // The script globals are the whole saved state, so setting them by hand stands for an earlier
  // SaveWarpState.
  Run("CurLevelFile = 'm.lvl' CurLevel = 'M' CurDecor = 'D' CurScene = 'S'");
  EXPECT_EQ(Eval("RestaureWarpState()"), "0");
  // Two commands, as one LoadLevel and one SetStateLevel would queue. After the frame the journal
  // shows the file read and then the decor and scene of level M entered.
  EXPECT_EQ(core->GetQueuedCommandCount(), 2u);
  Frame();
  EXPECT_TRUE(Logged("read m.lvl"));
  EXPECT_TRUE(Logged("decor M D"));
  EXPECT_TRUE(Logged("scene M S"));
}

TEST_F(LevelsApi, RestaureOrientationQueuesTheSavedCamera) {
  // The answer is 0 whether or not a camera is queued, so the test asks the core for a pending
  // camera instead.
  EXPECT_EQ(Eval("RestaureOrientation()"), "0");
  EXPECT_FALSE(core->IsCameraPending());
  EXPECT_TRUE(log.Contains("Bad scene ptr : resaureorientation"));
  EnterScene();
  // Never set: all zeros.
  EXPECT_EQ(Eval("RestaureOrientation()"), "0");
  EXPECT_TRUE(core->IsCameraPending());
  Frame();
  EXPECT_TRUE(Logged("camera L 0"));
  Run("CurViewFOV = 1.5");
  // A scene of kind 2 gets no camera, even with a saved field of view; back at kind 0 the same
  // call queues it.
  scene.SetKind(2);
  EXPECT_EQ(Eval("RestaureOrientation()"), "0");
  EXPECT_FALSE(core->IsCameraPending());
  scene.SetKind(0);
  EXPECT_EQ(Eval("RestaureOrientation()"), "0");
  Frame();
  EXPECT_TRUE(Logged("camera L 1.5"));
}

TEST_F(LevelsApi, CameraAndViewOfTheCurrentScene) {
  EnterScene();
  EXPECT_EQ(Eval("SetCurCamera(SCENE.this, 0, 0, 0, 1, 0, 0, 0, 1.3)"), "0");
  Frame();
  EXPECT_TRUE(Logged("camera L 1.3"));  // the field of view as a float
  // The view change reaches the level during the call, with no frame needed, and the 1 asks for a
  // smooth change.
  EXPECT_EQ(Eval("SetCameraView('North', 1)"), "0");
  EXPECT_TRUE(Logged("level view L North smooth"));
  EXPECT_EQ(Eval("IsSmoothChangingView()"), "0");
  // The answer follows the scene's own flag, which the view change above did not set in this test
  // scene.
  scene.smoothChanging = true;
  EXPECT_EQ(Eval("IsSmoothChangingView()"), "1");
}

// The panorama turns at once to look from the camera at the sprite, with a 76-degree view.
TEST_F(LevelsApi, CenterCameraOnTurnsThePanoramaToTheSprite) {
  // The root frame must exist before frames are placed relative to it, and each acquire needs its
  // release at the end.
  CFrame::AcquireRoot();
  EnterScene();
  TestSprite bird("Bird", {});
  CFrame place;
  place.SetPosition(CFrame::Root(), C3DVector(5.0f, 0.0f, 0.0f));
  bird.SetFrame(place);
  scene.AddSprite(&bird);
  // An item that is found by name but is not a sprite, to show that this too is refused.
  coretest::FakeItem zone(core->journal, "Z");
  scene.AddPlainItem(&zone);
  EXPECT_EQ(Eval("CenterCameraOn('Bird')"), "-1");  // no panorama to turn
  CWarpItem panorama;
  scene.SetBackgroundItem(&panorama);
  EXPECT_EQ(Eval("CenterCameraOn('Z')"), "-1");  // not a sprite
  EXPECT_EQ(Eval("CenterCameraOn('Bird')"), "0");
  // Only the direction to the sprite matters, not its distance: the bird at x = 5 gives the unit
  // direction (1, 0, 0). The components are compared with a tolerance because the result comes
  // from float arithmetic.
  const CQuaternion look(C3DVector(1.0f, 0.0f, 0.0f), C3DVector(0.0f, -1.0f, 0.0f));
  const CQuaternion turned = CWarpItem::GetPanoramaViewFrame().GetOrientation(CFrame::Root());
  EXPECT_NEAR(turned.x, look.x, 1e-5f);
  EXPECT_NEAR(turned.y, look.y, 1e-5f);
  EXPECT_NEAR(turned.z, look.z, 1e-5f);
  EXPECT_NEAR(turned.w, look.w, 1e-5f);
  // 76 degrees in radians: 76 * pi / 180 = 1.32645.
  EXPECT_NEAR(CWarpItem::GetPanoramaCamera().Fov(), 1.32645f, 1e-4f);
  // The panorama is a local, so the scene, which belongs to the fixture, must let go of it before
  // it is destroyed.
  scene.SetBackgroundItem(nullptr);
  CFrame::ReleaseRoot();
}

TEST_F(LevelsApi, NotifyZoneIsOnOnlyForOne) {
  EnterScene();
  coretest::FakeItem zone(core->journal, "Z");
  scene.AddPlainItem(&zone);
  // The order matters: 2 follows 1, so the zone has to be switched off by it and not merely left
  // as it was. The last 1 shows that the zone can be switched on again.
  for (int on : {1, 2, 0, 1}) {
    SCOPED_TRACE(on);
    EXPECT_EQ(Eval("SetNotifyZone('Z', " + std::to_string(on) + ")"), "0");
    EXPECT_EQ(zone.IsNotifyOn(), on == 1);
    EXPECT_EQ(zone.IsEnabled(), on == 1);
  }
  EXPECT_EQ(Eval("SetNotifyZone('z', 1)"), "-1");  // exact names
}

TEST_F(LevelsApi, IgnoredItems) {
  Eval("AddIgnoredItem('A')");
  EXPECT_TRUE(core->IsIgnoredItem("A"));
  // Two names are needed to show that removing A leaves B on the list.
  Eval("AddIgnoredItem('B')");
  Eval("RemoveIgnoredItem('A')");
  EXPECT_EQ(Eval("IsIgnoredItem('A')"), "0");
  EXPECT_EQ(Eval("IsIgnoredItem('B')"), "1");
  EXPECT_EQ(Eval("AddIgnoredItem(nil)"), "nil");
  // A nil name must not be stored as an empty one either.
  EXPECT_FALSE(core->IsIgnoredItem(""));
  EXPECT_FALSE(core->IsIgnoredItem("A"));
  EXPECT_TRUE(core->IsIgnoredItem("B")) << "a nil name changes nothing";
  Eval("ResetIgnoredItemsList()");
  EXPECT_EQ(Eval("IsIgnoredItem('B')"), "0");
}

TEST_F(LevelsApi, PanoramaMouseSettings) {
  Eval("SetCameraScreen(0.1, 0.2, 0.9, 0.8)");
  // The script passes x0, y0, x1, y1, but the array is stored as x0, x1, y0, y1. So 0.9, the third
  // argument, is found at index 1 and 0.2, the second, at index 2.
  const float* screen = CWarpItem::GetCameraScreen();
  EXPECT_FLOAT_EQ(screen[0], 0.1f);  // x0, x1, y0, y1
  EXPECT_FLOAT_EQ(screen[1], 0.9f);
  EXPECT_FLOAT_EQ(screen[2], 0.2f);
  Eval("SetCameraDeadScreen(0.3, 0.35, 0.7, 0.65)");
  // Locking widens the dead area, whose right edge at index 1 goes from 0.7 to 1. Unlocking has to
  // bring back the script's own 0.7, so the earlier rectangle is remembered.
  Eval("LockWarp()");
  EXPECT_FLOAT_EQ(CWarpItem::GetCameraDeadScreen()[1], 1.0f);
  Eval("UnlockWarp()");
  EXPECT_FLOAT_EQ(CWarpItem::GetCameraDeadScreen()[1], 0.7f);
  EXPECT_EQ(Eval("GetMouseVelocity()"), "2");
  Eval("SetMouseVelocity(3.5)");
  EXPECT_EQ(Eval("GetMouseVelocity()"), "3.5");
  // The velocity outlives this test, so the starting value of 2 is put back.
  Eval("SetMouseVelocity(2)");

  // LockCamera acts only on a scene with a background; any non-zero locks.
  Eval("LockCamera(2)");
  // No scene has been entered yet, so the call has no effect.
  EXPECT_FALSE(CWarpItem::IsCameraLocked());
  EnterScene();
  coretest::FakeItem background(core->journal, "B");
  scene.SetBackgroundItem(&background);
  Eval("LockCamera(2)");
  EXPECT_TRUE(CWarpItem::IsCameraLocked());
  Eval("LockCamera(0)");
  EXPECT_FALSE(CWarpItem::IsCameraLocked());
  // The background is a local and has to be detached before it goes out of scope.
  scene.SetBackgroundItem(nullptr);
  // These rectangles are static in CWarpItem and outlast the fixture, so the ones set above are
  // replaced before the next test.
  Eval("SetCameraScreen(0, 0, 1, 1)");
  Eval("SetCameraDeadScreen(0.1, 0.1, 0.9, 0.9)");
}

}  // namespace
