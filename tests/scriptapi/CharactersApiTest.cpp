// 3D character placeholders: checked arguments, neutral results, fresh objects; and the names
// the world-side families register.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "WorldApiFixture.h"
#include "script/ScriptBindings.h"

namespace {

using namespace scriptapitest;

using CharactersApi = WorldApiTest;

// Each call is evaluated in Lua and its result compared as text. Numbers and vector components
// answer 0, a rotation has w = 1 as the identity quaternion does, and calls without a result read
// as "nil".
TEST_F(CharactersApi, PlaceholdersAnswerNeutralValues) {
  // The calls below use v and q as script globals. Objects made with new() are not collected by
  // Lua, so the test deletes them itself at the end.
  Run("v = Vector3D:new() q = Quaternion3D:new()");
  struct Case {
    const char* call;
    const char* result;
  };
  // GotoPosition3D appears twice because it has two forms, told apart by the third argument: a
  // name, or a quaternion followed by the two names.
  const Case cases[] = {
      {"Distance(v, v)", "0"},
      {"GetClic3D().z", "0"},
      {"GetPosition3D('c').x", "0"},
      {"GetRotation3D('c').w", "1"},
      {"GetAngle3D('c', v)", "0"},
      {"SetPosition3D('c', v)", "nil"},
      {"SetRotation3D('c', q)", "nil"},
      {"GotoPosition3D('c', v, 'a', 'b')", "nil"},
      {"GotoPosition3D('c', v, q, 'a', 'b')", "nil"},
      {"PlayAnim3D('c', 'walk', 2)", "nil"},
      {"GetAnimSpeed3D('c')", "0"},
      {"PauseAnim3D('c', 1)", "nil"},
      {"GetAnim3D('c')", "nil"},
      {"ComputePathNextPosition3D('c', 0.5)", "nil"},
      {"GetPathEndPosition3D('c').y", "0"},
      {"SteerTowardsPosition3D('c', v, 1)", "nil"},
      {"FinalizeInterpolation3D('c', 1, 2)", "nil"},
      {"TriggerSwitchView('v')", "nil"},
      {"MoveCharacter('c', 't')", "nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Eval(c.call), c.result);
  }
  // A loop while the path answers true ends at once.
  Run("n = 0 while ComputePathNextPosition3D('c', 1) do n = n + 1 end");
  // The count stays at 0 because the path call answers nil. Lua treats the number 0 as true, so a
  // placeholder answering 0 here would never let such a loop end.
  EXPECT_FLOAT_EQ(Global("n"), 0.0f);
  Run("v:delete() q:delete()");
}

TEST_F(CharactersApi, EachPositionIsANewObject) {
  // Writing through a must not show through b. If the calls handed out one shared vector, b.x
  // would read 5 as well.
  Run("a = GetPosition3D('c') b = GetPosition3D('c') a.x = 5");
  EXPECT_EQ(Eval("a.x"), "5");
  EXPECT_EQ(Eval("b.x"), "0");
}

TEST_F(CharactersApi, WrongArgumentsRaiseTheFunctionsError) {
  Run("v = Vector3D:new() q = Quaternion3D:new()");
  struct Case {
    const char* call;
    const char* function;
  };
  // The rows cover a wrong type, a nil object and a missing argument. GotoPosition3D('c', v, q,
  // 'a') fits neither form: its third argument is no name, and with a quaternion there the second
  // name is missing.
  const Case cases[] = {
      {"Distance(v, 'a')", "Distance"},
      {"Distance(v, nil)", "Distance"},  // nil has no value to copy
      {"SetRotation3D('c', v)", "SetRotation3D"},
      {"GotoPosition3D('c', v, q, 'a')", "GotoPosition3D"},
      {"GotoPosition3D('c', nil, 'a', 'b')", "GotoPosition3D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Some rows name the same function, so a message left from the row before would satisfy the
    // check without this call having logged anything.
    log.Clear();
    EXPECT_EQ(Eval(c.call), "error");
    EXPECT_TRUE(log.Contains(std::string("error in function '") + c.function + "'.")) << log.Text();
  }
  Run("v:delete() q:delete()");
}

// Every row of the four world-side families has its wrapper, and the package registers it.
TEST_F(CharactersApi, WorldFamiliesRegisterTheirNames) {
  // The names expected from the families, grouped as below. Rows of the registration table with
  // other names are skipped, so functions outside this set do not affect the test.
  const std::set<std::string> world = {
      // levels, scenes and cameras
      "LoadLevel", "SetStateLevel", "DestroyLevel", "DestroyAllLevel", "DestroyAllLevelIm",
      "GetCurLevelName", "GetCurLevelFileName", "GetCurDecorName", "GetCurSceneName",
      "GetLastDecorName", "GetLastSceneName", "GetLevelName", "SaveWarpState", "RestaureWarpState",
      "RestaureOrientation", "SetCurCamera", "SetCameraView", "CenterCameraOn",
      "IsSmoothChangingView", "SetNotifyZone", "ResetIgnoredItemsList", "AddIgnoredItem",
      "RemoveIgnoredItem", "IsIgnoredItem", "SetCameraScreen", "SetCameraDeadScreen", "LockCamera",
      "LockWarp", "UnlockWarp", "SetPosPlayer", "SetSpeed", "SetTimeSmoothView", "SetFocale",
      "SetMouseVelocity", "GetMouseVelocity",
      // screen effects, cursors, transitions, video and panorama motions
      "CreateMask", "DestroyMask", "CreateColorFilter", "DestroyColorFilter", "StartTransition",
      "SetStateTransition", "IsTransitionRunning", "SkipFlips", "SetCursor", "ReleaseCursor",
      "ChangeCursor", "ShowCursor", "CenterView", "StartVideo", "IsVideoPlaying",
      "SubTitleBaseTime", "EnableAmbianceDuringVideo", "DisableAmbianceDuringVideo", "StartShake",
      "StopShake", "StartRool", "StopRool", "StartSpaceMovement", "StopSpaceMovement",
      "StartMouseDelay", "StartMouseEcho", "StopMouseDelay", "StopMouseEcho",
      // sprite animation, behaviours, inventory and dragging
      "PlayAnimSprite", "PlayAnimSpriteNoTimeReset", "StopAnimSprite", "PauseAnimSprite",
      "PlayAnimStart", "PlayAnimLoop", "PlayAnimEnd", "SetFPS", "SetSpwFPS", "GetEntityCurrentAnim",
      "GetEntityCurrentAnimFrame", "IsMouseCollision", "IsSpwInScene", "AnimSprite", "AnimPos",
      "GetAnimPos", "GetAnimNbFrames", "SetNoBehaviour", "SetExaminable", "SetActionable",
      "TakableBehaviour", "ExaminableBehaviour", "ActionableBehaviour", "TalkableBehaviour",
      "AddInventoryItem", "SupInventoryItem", "IsItemInInventory", "SetDraggedItem",
      "RemDraggedItem", "IsDraggedItem", "HasDraggedItem", "GetDraggedItemName", "UndoDrag",
      // 3D characters
      "MoveCharacter", "Distance", "GetClic3D", "GetPosition3D", "GetRotation3D", "GetAngle3D",
      "SetPosition3D", "SetRotation3D", "GotoPosition3D", "PlayAnim3D", "StopAnim3D",
      "SetAnimSpeed3D", "GetAnimSpeed3D", "PauseAnim3D", "SetAnimEvent3D", "SetAnimBehavior3D",
      "GetAnim3D", "ClearPath3D", "ComputePathNextPosition3D", "GetPathNextPosition3D",
      "GetPathEndPosition3D", "SteerTowardsPosition3D", "FinalizeInterpolation3D",
      "TriggerSwitchView"};
  // Counts table rows, not distinct names: a name with several rows adds one for each.
  size_t rows = 0;
  for (const ScriptFunctionRegistration& row : ScriptFunctionRegistrations()) {
    if (!world.count(row.name)) continue;
    ++rows;
    EXPECT_NE(row.wrapper, nullptr) << row.name;
  }
  // The set holds 120 names, so 123 rows mean that some names are registered more than once. A new
  // function in these families needs both its name in the set and a new total here.
  EXPECT_EQ(rows, 123u);
  // The opposite direction: a row in the table does not prove that the name reached Lua, so each
  // name is looked up as a global of the live state. The pop keeps the Lua stack level over the
  // loop.
  for (const std::string& name : world) {
    lua_getglobal(L(), name.c_str());
    EXPECT_TRUE(lua_iscfunction(L(), -1)) << name;
    lua_pop(L(), 1);
  }
}

}  // namespace
