// Script functions of the screen: mask, transitions, flips, cursors, video and panorama motions.
#include <gtest/gtest.h>

#include <string>

#include "WorldApiFixture.h"
#include "panorama/WarpItem.h"
#include "render3d/Frame.h"
#include "world/TgaItem.h"

namespace {

using namespace scriptapitest;

// Checks the screen's script functions by evaluating each call in the core's Lua state and
// comparing its result as text, so a returned nil is the string "nil" and a number 0 is "0". After
// a call, the tests look at what it left behind: the core's transition, mask, flip count, queued
// commands and journal, the interface's cursor, or the panorama's static state. Transitions are
// switched on in the constructor, so this holds before a test body runs.
class ScreenApi : public WorldApiTest {
 protected:
  ScreenApi() { core->makeTransitions = true; }
};

TEST_F(ScreenApi, TransitionsAndTheirState) {
  EXPECT_EQ(Eval("IsTransitionRunning()"), "0");
  EXPECT_EQ(Eval("StartTransition(5)"), "nil");
  EXPECT_TRUE(Logged("start transition 5"));
  EXPECT_EQ(Eval("IsTransitionRunning()"), "1");
  // The transition is already running here, so the order 2, 1, 0 drives the flag off, on and off
  // again. State 1 is the one of the three that means running.
  for (int state : {2, 1, 0}) {
    EXPECT_EQ(Eval("SetStateTransition(" + std::to_string(state) + ")"), "0");
    EXPECT_EQ(core->LastTransition()->running, state == 1);
  }
}

// The mask the core is asked for, with the file it was made from.
class MaskPicture : public CTgaPicture {
 public:
  MaskPicture() : CTgaPicture(kItemTga) {}
  // Keeps the path for the test to read and sets up a 1 by 1 item, so the mask file need not
  // exist.
  bool Create(const char* name, const char* file, CDirectDrawWindow*, float x, float y,
              const CColor*) override {
    m_file = file;
    return Setup(name, x, y, 1, 1);
  }
  std::string m_file;
};

TEST_F(ScreenApi, TheMaskIsTheCoresAndTheColorFilterIsNotMadeHere) {
  // The factory must be swapped before CreateMask runs: the static_cast below relies on the mask
  // being a MaskPicture.
  const TgaItemFactory previous =
      SetTgaItemFactory([]() -> CTgaPicture* { return new MaskPicture; });
  // The path is unescaped twice, by C++ and then by Lua, so four backslashes here reach the core
  // as one.
  EXPECT_EQ(Eval("CreateMask('tga\\\\mask.tga')"), "nil");
  auto* mask = static_cast<MaskPicture*>(core->GetMask());
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetName(), "Mask");
  EXPECT_EQ(mask->m_file, "tga\\mask.tga");
  Eval("CreateMask(nil)");
  EXPECT_EQ(core->GetMask(), mask) << "no file, no new mask";
  // Emptied so that the comparison with an empty journal covers CreateColorFilter alone.
  core->journal.clear();
  EXPECT_EQ(Eval("CreateColorFilter(1, 2, 3)"), "nil");
  EXPECT_EQ(core->GetMask(), mask);
  EXPECT_EQ(core->GetQueuedCommandCount(), 0u);
  EXPECT_EQ(core->journal, coretest::Journal{}) << "the game commands drive the colour filter";
  Eval("DestroyMask()");
  EXPECT_EQ(core->GetMask(), nullptr);
  SetTgaItemFactory(previous);
}

// Each skipped flip is one frame not presented; a count below 0 is none.
TEST_F(ScreenApi, SkipFlipsCountsDownToZero) {
  Eval("SkipFlips(3)");
  // From 3, the four updates leave 2, 1, 0 and 0: the last one shows that the count stops at zero.
  for (int left : {2, 1, 0, 0}) {
    core->UpdateSoundAndFlip();
    EXPECT_EQ(core->GetFlipsToSkip(), left);
  }
  Eval("SkipFlips(-1)");
  EXPECT_EQ(core->GetFlipsToSkip(), 0);
  core->UpdateSoundAndFlip();
  EXPECT_EQ(core->GetFlipsToSkip(), 0);
}

TEST_F(ScreenApi, ChangeCursorGoesThroughTheMainInterfacesScript) {
  EXPECT_EQ(Eval("ChangeCursor(3)"), "-1");
  EXPECT_EQ(core->GetScriptManager().QueuedActionNotifies(), 0u);
  coretest::FakeInterface ui(core->journal, "ui");
  core->SetInterfaces(&ui, &ui);
  EXPECT_EQ(Eval("ChangeCursor(3)"), "0");
  EXPECT_EQ(core->GetScriptManager().QueuedActionNotifies(), 1u);
  // The call has only queued its notify. With the journal emptied, the entry looked for below must
  // come from the flush.
  core->journal.clear();
  core->GetScriptManager().FlushActionNotifies();
  EXPECT_TRUE(Logged("notify dummy SetCursor"));
}

TEST_F(ScreenApi, CursorSlotsAndVisibility) {
  EXPECT_EQ(Eval("SetCursor(99, 'a.spr')"), "-1");
  EXPECT_TRUE(log.Contains("curseur invalide"));
  EXPECT_EQ(Eval("SetCursor(1, nil)"), "-1");
  coretest::FakeInterface ui(core->journal, "ui");
  core->SetInterfaces(&ui, &ui);
  EXPECT_EQ(Eval("ShowCursor(2)"), "0");
  EXPECT_TRUE(ui.shown);
  EXPECT_EQ(Eval("ShowCursor(0)"), "0");
  EXPECT_FALSE(ui.shown);
  Eval("ReleaseCursor()");
  EXPECT_TRUE(core->IsCursorReleased());
}

TEST_F(ScreenApi, VideoSettings) {
  EXPECT_EQ(Eval("StartVideo(nil, 's.txt')"), "-1");
  EXPECT_EQ(Eval("StartVideo('v.hnm', nil)"), "0");
  // The call without a video file queued nothing, and the one without a subtitle file queued its
  // start. The video is therefore not yet playing below.
  EXPECT_EQ(core->GetQueuedCommandCount(), 1u);
  EXPECT_EQ(Eval("IsVideoPlaying()"), "0");
  Eval("SubTitleBaseTime(25.5)");
  EXPECT_FLOAT_EQ(core->GetSubtitleTimeBase(), 25.5f);
}

TEST_F(ScreenApi, PanoramaMotionsStartOnceAndStopWhenRunning) {
  Eval("StartShake(0.1, 500)");
  EXPECT_TRUE(CWarpItem::IsShaking());
  Eval("StopShake()");
  EXPECT_FALSE(CWarpItem::IsShaking());
  Eval("StartShake(0.3, 0)");  // the period reaches the panorama, which refuses it
  EXPECT_FALSE(CWarpItem::IsShaking());
  EXPECT_TRUE(log.Contains("Erreur( CWarpItem \\ StartShake ) : Periode invalide( > 0 )  !"));
  // The same strength with a period of 100 starts the shake, so it was the zero period that was
  // refused above.
  Eval("StartShake(0.3, 100)");
  EXPECT_TRUE(CWarpItem::IsShaking());
  Eval("StopShake()");
  EXPECT_FALSE(CWarpItem::IsShaking());

  const CQuaternion before = CWarpItem::GetPanoramaViewFrame().GetOrientation(CFrame::Root());
  Eval("StopRool()");  // none runs: nothing moves
  const CQuaternion after = CWarpItem::GetPanoramaViewFrame().GetOrientation(CFrame::Root());
  EXPECT_EQ(before.w, after.w);
  EXPECT_EQ(CWarpItem::GetRoolAngle(), 0.0f);

  Eval("StartMouseDelay(200)");
  EXPECT_TRUE(CWarpItem::IsMouseDelayed());
  // Delay and echo are stopped crosswise: either stop call leaves the mouse undelayed, whichever
  // of the two was started.
  Eval("StopMouseEcho()");
  EXPECT_FALSE(CWarpItem::IsMouseDelayed());
  Eval("StartMouseEcho(200)");
  Eval("StopMouseDelay()");
  EXPECT_FALSE(CWarpItem::IsMouseDelayed());
  EXPECT_EQ(Eval("StartSpaceMovement(0)"), "nil");
  Eval("StopSpaceMovement()");
}

}  // namespace
