// Loaded levels, the current level, pending decor/scene/view/camera changes and the scene
// sequence.
#include <gtest/gtest.h>

#include <algorithm>

#include "CoreFakes.h"
#include "script/ScriptFunction.h"
#include "support/LogCapture.h"

namespace {

using namespace coretest;
using testsupport::LogCapture;

// Asks for level work between frames, lets Frame() carry it out, then checks the journal that the
// fakes write to, the captured error log and the core's own state. A level is loaded by file name
// and made current by its own name, and a switch also names the decor, the scene and the view,
// where an empty view asks for none. A change can take more than one frame, because some steps end
// the frame early, so the number of Frame() calls between checks matters.
class CoreLevels : public CoreTest {
 protected:
  CoreLevels() {
    // Each level file is paired with the name of the level made from it: LoadLevel takes "a.lvl",
    // while SetCurLevel and Level take "A".
    core->levelNames = {{"a.lvl", "A"}, {"b.lvl", "B"}};
    core->makeTransitions = true;
  }
};

// The valid switch comes first so that there is a current level to lose. The failed lookup must
// leave A current and not end with no level at all.
TEST_F(CoreLevels, UnknownLevelCannotBecomeCurrent) {
  core->LoadLevel("a.lvl");
  core->SetCurLevel("A", "D", "S", "");
  Frame();
  ASSERT_NE(core->GetCurLevel(), nullptr);
  LogCapture log;
  core->SetCurLevel("Nowhere", "D", "S", "");
  Frame();
  EXPECT_TRUE(log.Contains("Erreur( CCore \\ SetCurLevel ) : Erreur Level Nowhere introuvable !"));
  EXPECT_EQ(core->GetCurLevel(), core->Level("A"));
}

// Three of these calls could queue work, yet the count is 2: a null file name returns -1 and
// queues nothing. The queue still holds both commands before the frame, and one frame runs the
// load and then the switch that depends on it.
TEST_F(CoreLevels, ScriptsQueueTheLoadAndTheSwitchOfALevel) {
  EXPECT_EQ(CScriptFunction::LoadLevel("a.lvl"), 0);
  EXPECT_EQ(CScriptFunction::LoadLevel(nullptr), -1);
  EXPECT_EQ(CScriptFunction::SetStateLevel("A", "D", "S", "North"), 0);
  EXPECT_EQ(core->GetQueuedCommandCount(), 2u);
  Frame();
  EXPECT_TRUE(Logged("read a.lvl"));
  EXPECT_TRUE(Logged("decor A D"));
  EXPECT_TRUE(Logged("scene A S"));
  EXPECT_TRUE(Logged("level view A North"));
}

// The level object already exists when its read fails, so the core has to delete it. The count of
// 0 shows that no pointer to the deleted level stays in the map.
TEST_F(CoreLevels, LevelOfAFailedReadIsDeletedNotFiled) {
  core->failHandingOut = true;
  LogCapture log;
  core->LoadLevel("a.lvl");
  Frame();
  EXPECT_TRUE(log.Contains("Erreur( CCore \\ LoadLevel ) : Erreur lecture level a.lvl. !"));
  EXPECT_TRUE(Logged("delete A"));
  EXPECT_EQ(core->GetLevelCount(), 0u);
}

// The first switch finds no current level and completes in one frame. The second has A to
// deactivate first and needs two.
TEST_F(CoreLevels, ChangeOfLevelDeactivatesThenAppliesThePendingChange) {
  core->LoadLevel("a.lvl");
  core->LoadLevel("b.lvl");
  core->SetCurLevel("A", "D1", "S1", "");
  Frame();
  EXPECT_TRUE(Logged("decor A D1"));
  EXPECT_TRUE(Logged("scene A S1"));
  EXPECT_TRUE(Logged("start transition 1"));
  EXPECT_FALSE(core->IsChangePending());

  core->SetCurLevel("B", "D2", "S2", "");
  Frame();
  // The previous level's decor goes first and that ends the frame.
  EXPECT_TRUE(Logged("unactive A"));
  EXPECT_FALSE(Logged("decor B D2"));
  // The target has to outlive the shortened frame: D2 is still stored here, and the next frame
  // applies it to B.
  EXPECT_TRUE(core->IsChangePending());
  EXPECT_EQ(core->GetPendingDecor(), "D2");
  Frame();
  EXPECT_TRUE(Logged("decor B D2"));
  EXPECT_TRUE(Logged("scene B S2"));
  EXPECT_STREQ(core->GetCurLevelName(), "B");
  EXPECT_STREQ(core->GetCurLevelFileName(), "b.lvl");
}

// Naming a view selects another transition: 20 starts here, where the same switch with an empty
// view starts 1.
TEST_F(CoreLevels, PendingViewTurnsWithoutSmoothingBehindATransition) {
  core->LoadLevel("a.lvl");
  core->SetCurLevel("A", "D", "S", "North");
  Frame();
  EXPECT_TRUE(Logged("start transition 20"));
  EXPECT_TRUE(Logged("level view A North"));
}

// The transition starts even though no level can take the camera. The request is cleared along
// with the error, so it does not wait for a level that becomes current later.
TEST_F(CoreLevels, PendingCameraWithoutLevelIsLoggedAndDropped) {
  LogCapture log;
  core->SetCurCamera(CQuaternion(), C3DVector(1, 2, 3), 1.25f);
  Frame();
  EXPECT_TRUE(log.Contains("Erreur( CCore \\ MainLoop ) : Erreur pas de level courant.\n"));
  EXPECT_TRUE(Logged("start transition 5"));
  EXPECT_FALSE(core->IsCameraPending());
}

TEST_F(CoreLevels, PendingCameraGoesToTheCurrentLevel) {
  core->makeTransitions = false;  // a running transition holds the level still
  core->LoadLevel("a.lvl");
  core->SetCurLevel("A", "D", "S", "");
  Frame();
  // The third value is a field of view and reaches the level whole.
  core->SetCurCamera(CQuaternion(), C3DVector(1, 2, 3), 1.25f);
  Frame();
  // The fraction is what counts here: a conversion to an integer on the way would log 1 in place
  // of 1.25.
  EXPECT_TRUE(Logged("camera A 1.25"));
  // The main loop ended that frame; the next one runs the level again.
  EXPECT_FALSE(Logged("update decor D"));
  Frame();
  EXPECT_TRUE(Logged("update decor D"));
}

// With the restore flag set, the level is given a camera in place of the named view, although the
// switch asked for North and nothing called SetCurCamera.
TEST_F(CoreLevels, RestoredOrientationReplacesTheView) {
  core->LoadLevel("a.lvl");
  core->SetCurLevel("A", "D", "S", "North");
  core->SetRestoreOrientation(true);
  Frame();
  EXPECT_TRUE(Logged("camera A 0"));
  EXPECT_FALSE(Logged("level view A North"));
}

// Both loads produce a level named A, so the second takes the place of the first in the map and
// the count stays 1. A caller that reloads the current level has to call SetCurLevel again.
TEST_F(CoreLevels, LoadingALevelAgainReplacesIt) {
  core->LoadLevel("a.lvl");
  core->SetCurLevel("A", "D", "S", "");
  Frame();
  core->LoadLevel("a.lvl");
  Frame();
  EXPECT_TRUE(Logged("delete A"));
  EXPECT_EQ(core->GetLevelCount(), 1u);
  // The replaced level was current; its successor is loaded but not current.
  EXPECT_EQ(core->GetCurLevel(), nullptr);
}

// No SetCurLevel call is made, so the clean-up has to reach both levels without the help of a
// current one.
TEST_F(CoreLevels, DestroyAllLevelsEmptiesTheMapWhetherOrNotALevelIsCurrent) {
  core->LoadLevel("a.lvl");
  core->LoadLevel("b.lvl");
  core->DestroyAllLevel();
  Frame();
  EXPECT_EQ(core->GetLevelCount(), 0u);
  EXPECT_TRUE(Logged("destroy decors A"));
  EXPECT_TRUE(Logged("delete B"));
}

TEST_F(CoreLevels, DestroyedLevelIsNotDeactivatedLater) {
  core->LoadLevel("a.lvl");
  core->LoadLevel("b.lvl");
  core->SetCurLevel("A", "D", "S", "");
  Frame();
  // B becomes current and A is to be deactivated, but A is destroyed first: the main loop then
  // goes straight on to the pending change.
  core->SetCurLevel("B", "D", "S", "");
  core->DestroyLevel("A");
  Frame();
  EXPECT_TRUE(Logged("delete A"));
  // Counted and not just looked up, because a second entry would mean that the level was
  // deactivated again.
  EXPECT_EQ(std::count(core->journal.begin(), core->journal.end(), "unactive A"), 1);
  EXPECT_TRUE(Logged("decor B D"));
}

TEST_F(CoreLevels, NameAccessorsWithAndWithoutACurrentLevel) {
  LogCapture log;
  EXPECT_EQ(core->GetCurLevelName(), nullptr);
  EXPECT_EQ(core->GetCurSceneName(), nullptr);
  EXPECT_TRUE(log.Contains("Erreur( CCore \\ GetCurLevelName ) : Erreur curlevel invalide !"));
  EXPECT_TRUE(log.Contains("Erreur( CCore \\ GetCurSceneName ) : Erreur curlevel invalide !"));
  core->LoadLevel("a.lvl");
  core->SetCurLevel("A", "D", "S", "");
  Frame();
  EXPECT_STREQ(core->GetCurDecorName(), "D");
  EXPECT_STREQ(core->GetCurSceneName(), "S");
  EXPECT_EQ(core->GetCurScenePtr(), &core->Level("A")->scene);
  // The level and its decor stay current and just the decor's scene is taken away. This reaches
  // the second error, reported under CDecor, and not the missing-level error checked above.
  core->Level("A")->decor.scene = nullptr;
  log.Clear();
  EXPECT_EQ(core->GetCurScenePtr(), nullptr);
  EXPECT_TRUE(
      log.Contains("Erreur( CDecor \\ GetCurScenePtr ) : Erreur iterateur de scene invalide !"));
}

// Traces the state at the end of each frame: 5 while the view turns, 7, 10 while the decor change
// is pending, 15 while the video plays, 20, then 0 when the sequence is over. The fakes' viewDone
// and video state decide how long 5 and 15 last.
TEST_F(CoreLevels, SceneSequenceRunsOneStatePerFrame) {
  core->LoadLevel("a.lvl");
  core->SetCurLevel("A", "D", "S", "");
  Frame();
  FakeScene& scene = core->Level("A")->scene;
  scene.viewDone = false;
  core->StartSceneSequence("D2", "S2", "East", "walk.hnm", "North");
  Frame();
  EXPECT_TRUE(Logged("view S North smooth"));
  EXPECT_EQ(core->GetSceneSequenceState(), 5);
  Frame();
  EXPECT_EQ(core->GetSceneSequenceState(), 5);  // the turn is not done
  scene.viewDone = true;
  Frame();
  EXPECT_EQ(core->GetSceneSequenceState(), 7);
  Frame();
  EXPECT_EQ(core->GetSceneSequenceState(), 10);
  EXPECT_TRUE(core->IsChangePending());
  Frame();  // the pending change ends this frame before the sequence step
  EXPECT_TRUE(Logged("decor A D2"));
  EXPECT_EQ(core->GetSceneSequenceState(), 10);
  Frame();
  EXPECT_EQ(core->GetSceneSequenceState(), 15);
  Frame();  // the video starts and ends the frame
  EXPECT_TRUE(Logged("create video WALK.HNM 640x480"));
  // Plays the part of a film reaching its end. The core needs two more frames to react, one to
  // queue the stop and one to carry it out, and the sequence stays at 15 until the video is gone.
  static_cast<FakeVideo*>(core->GetVideoItem())->state = IVideoItem::kFinished;
  Frame();  // queues the stop
  EXPECT_EQ(core->GetSceneSequenceState(), 15);
  Frame();  // stops the video; the sequence sees it at once
  EXPECT_FALSE(core->IsVideoPlaying());
  EXPECT_EQ(core->GetSceneSequenceState(), 20);
  Frame();
  EXPECT_EQ(core->GetSceneSequenceState(), 0);
  EXPECT_FALSE(core->IsSceneSequenceRunning());
}

}  // namespace
