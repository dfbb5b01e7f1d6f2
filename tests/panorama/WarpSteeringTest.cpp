// The panorama's view steering: views set at once or smoothly, the smooth step time, the locked
// camera, the pitch limit, the centred look, the dead screen's lock, and the motion effects.
#include <cmath>

#include "WarpItemFixture.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

namespace {

using namespace panoramatest;
using testsupport::FakeClock;
using testsupport::LogCapture;

CQuaternion Yaw(float angle) { return CQuaternion(C3DVector(0, 1, 0), angle); }
CQuaternion Pitch(float angle) { return CQuaternion(C3DVector(1, 0, 0), angle); }

CFrame& ViewFrame() { return CWarpItem::GetPanoramaViewFrame(); }
CFrame& CameraFrame() { return CWarpItem::GetPanoramaCamera().Frame(); }
CQuaternion ViewOrientation() { return ViewFrame().GetOrientation(CFrame::Root()); }
CQuaternion CameraOrientation() { return CameraFrame().GetOrientation(CFrame::Root()); }

// Whether two unit quaternions give the same rotation (q and -q alike).
::testing::AssertionResult SameRotation(const CQuaternion& a, const CQuaternion& b) {
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (std::fabs(dot) > 1.0f - 1e-5f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") against (" << b.x << ", "
         << b.y << ", " << b.z << ", " << b.w << ")";
}

ViewRecord ViewTo(const CQuaternion& orientation, float fov = 1.0f) {
  ViewRecord view;
  view.orientation = orientation;
  view.fov = fov;
  return view;
}

class WarpSteering : public WarpItemTest {
 protected:
  WarpSteering() {
    MakeBackBuffer(kFormatR5G6B5);
    for (int i = 0; i <= 8; ++i) core->Cursor(i, ("spr\\c" + std::to_string(i) + ".spr").c_str());
    CWarpItem::SetCameraDeadScreen(0.1f, 0.9f, 0.1f, 0.9f);
    InputState.clamp = CIntRect(0, 0, kWidth - 1, kHeight - 1);
    MouseAt(kWidth / 2, kHeight / 2);
  }
  CWarpItem* EnterPanorama(bool scripted = false) {
    CScene* scene = Enter("pan\\cube.jp6", scripted);
    return scene ? static_cast<CWarpItem*>(scene->GetBackgroundItem()) : nullptr;
  }
  static void MouseAt(int x, int y) {
    InputState.mouseX = x;
    InputState.mouseY = y;
  }
  // The next update, 100 ms after the last one.
  void Step(CWarpItem* item, int32_t ms = 100) { item->Update(m_time += ms); }

  int32_t m_time = 1000;
};

TEST_F(WarpSteering, SetViewAtOnceTakesOrientationPositionAndFieldOfViewAndEndsASmoothChange) {
  CWarpItem* item = EnterPanorama();
  ASSERT_TRUE(item);
  ViewRecord view = ViewTo(Yaw(0.7f), 1.2f);
  view.position = C3DVector(1, 2, 3);
  EXPECT_TRUE(Panorama().SetView(item, view, false));
  EXPECT_TRUE(SameRotation(ViewOrientation(), Yaw(0.7f)));
  EXPECT_TRUE(SameRotation(CameraOrientation(), Yaw(0.7f)));
  const C3DVector position = ViewFrame().GetPosition(CFrame::Root());
  EXPECT_EQ(position.x, 1.0f);
  EXPECT_EQ(position.z, 3.0f);
  const CCamera& camera = CWarpItem::GetPanoramaCamera();
  EXPECT_EQ(camera.Fov(), 1.2f);

  EXPECT_TRUE(Panorama().SetView(item, ViewTo(Yaw(-0.5f)), true));
  EXPECT_TRUE(Panorama().IsSmoothChanging(item));
  EXPECT_TRUE(item->SetView(ViewTo(Yaw(0.2f)), false));
  EXPECT_FALSE(Panorama().IsSmoothChanging(item));
  Step(item);
  Step(item);
  EXPECT_TRUE(SameRotation(CameraOrientation(), Yaw(0.2f)));
}

// An eased turn from the camera's orientation; the end is told to the scene's script only.
TEST_F(WarpSteering, SmoothViewEasesTheOrientationOverTheStepTimeAndReportsSmoothView) {
  ASSERT_TRUE(CWarpItem::SetSmoothViewTime(6000));  // 1000 ms
  for (bool scripted : {false, true}) {
    SCOPED_TRACE(scripted);
    CWarpItem* item = EnterPanorama(scripted);
    ASSERT_TRUE(item);
    item->SetView(ViewTo(CQuaternion(), 1.0f), false);
    Step(item);
    ViewRecord view = ViewTo(Yaw(1.0f), 0.3f);
    view.position = C3DVector(5, 0, 0);
    EXPECT_TRUE(item->SetView(view, true));
    EXPECT_EQ(item->GetTargetView().position.x, 5.0f);
    Step(item, 500);
    EXPECT_NEAR(item->GetSmoothProgress(), 0.5f, 1e-6f);
    const CQuaternion half =
        CQuaternion::Slerp(CQuaternion(), Yaw(1.0f), std::cos(0.5f * 1.5707985f));
    EXPECT_TRUE(SameRotation(ViewOrientation(), half));
    EXPECT_TRUE(SameRotation(CameraOrientation(), half));
    EXPECT_TRUE(Panorama().IsSmoothChanging(item));
    core->GetScriptManager().FlushActionNotifies();
    EXPECT_FALSE(Has("lua action Panorama SmoothView 1"));

    Step(item, 500);
    EXPECT_FALSE(Panorama().IsSmoothChanging(item));
    EXPECT_TRUE(SameRotation(ViewOrientation(), Yaw(1.0f)));
    EXPECT_TRUE(SameRotation(CameraOrientation(), Yaw(1.0f)));
    // Only the orientation changes smoothly.
    EXPECT_EQ(ViewFrame().GetPosition(CFrame::Root()).x, 0.0f);
    EXPECT_EQ(CWarpItem::GetPanoramaCamera().Fov(), 1.0f);
    core->GetScriptManager().FlushActionNotifies();
    EXPECT_EQ(Has("lua action Panorama SmoothView 1"), scripted);
    m_level.reset();
  }
}

TEST_F(WarpSteering, SmoothViewTimeIsASixthAndTimesOfZeroOrLessAreRefused) {
  LogCapture log;
  const struct {
    int32_t time;
    bool accepted;
    int32_t stepTime;
  } cases[] = {{6, true, 1},     {12, true, 2},     {6000, true, 1000},
               {0, false, 1000}, {-5, false, 1000}, {5, true, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(CWarpItem::SetSmoothViewTime(c.time), c.accepted) << c.time;
    EXPECT_EQ(CWarpItem::GetSmoothStepTime(), c.stepTime) << c.time;
  }
  EXPECT_TRUE(log.Contains("Erreur( CWarpItem \\ SetSmoothViewTime ) : Time invalide( > 0 )  !\n"));

  // A step time of 0 reaches the view at the next update, even one without elapsed time.
  CWarpItem* item = EnterPanorama();
  ASSERT_TRUE(item);
  item->SetView(ViewTo(Yaw(0.8f)), true);
  item->Update(1000);  // the item's first update: no elapsed time
  EXPECT_FALSE(item->IsSmoothChanging());
  EXPECT_TRUE(SameRotation(ViewOrientation(), Yaw(0.8f)));
  EXPECT_TRUE(SameRotation(CameraOrientation(), Yaw(0.8f)));
}

TEST_F(WarpSteering, LockedCameraNeitherTurnsNorFollowsNorSetsCursorsButSmoothChangesComplete) {
  CWarpItem* item = EnterPanorama();
  ASSERT_TRUE(item);
  Step(item);
  CWarpItem::LockCamera(true);
  ASSERT_TRUE(CWarpItem::StartRool(0.1f, 70.0f));  // an angle that is never 0 at an update
  const struct {
    const char* what;
    bool inputActive;
    int x, y;
    float screenRight;
    bool centreCursor, rolls;
  } cases[] = {
      {"input inactive", false, 0, 60, 1.0f, true, true},
      {"outside the camera screen", true, 159, 60, 0.5f, false, true},
      {"past the dead screen", true, 0, 60, 1.0f, false, false},
      {"in the dead screen", true, 80, 60, 1.0f, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    core->GetInputState().SetActive(c.inputActive);
    CWarpItem::SetCameraScreen(0, c.screenRight, 0, 1);
    MouseAt(c.x, c.y);
    ViewFrame().SetOrientation(CFrame::Root(), Yaw(0.4f));
    CameraFrame().SetOrientation(CFrame::Root(), CQuaternion());
    core->SetCursor(5);
    Step(item);
    EXPECT_EQ(core->GetCurrentCursor(), c.centreCursor ? 8 : 5);
    EXPECT_EQ(SameRotation(ViewOrientation(), Yaw(0.4f)), !c.rolls);
    EXPECT_TRUE(SameRotation(CameraOrientation(), CQuaternion())) << "the camera does not follow";
  }
  CWarpItem::StopRool();
  ASSERT_TRUE(CWarpItem::SetSmoothViewTime(600));  // 100 ms
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    core->GetInputState().SetActive(c.inputActive);
    CWarpItem::SetCameraScreen(0, c.screenRight, 0, 1);
    MouseAt(c.x, c.y);
    item->SetView(ViewTo(CQuaternion()), false);
    item->SetView(ViewTo(Yaw(0.9f)), true);
    Step(item);
    EXPECT_FALSE(item->IsSmoothChanging());
    EXPECT_TRUE(SameRotation(CameraOrientation(), Yaw(0.9f)));
  }
  core->GetInputState().SetActive(true);
}

TEST_F(WarpSteering, BordersOfTheCameraAndDeadScreensBelongInside) {
  CWarpItem* item = EnterPanorama();
  ASSERT_TRUE(item);
  Step(item);
  CWarpItem::SetCameraScreen(0, 0.1f, 0, 1);
  MouseAt(16, 60);  // u = 0.1: the right border of the camera screen, the left of the dead one
  core->SetCursor(5);
  Step(item);
  EXPECT_EQ(core->GetCurrentCursor(), 8);
  EXPECT_EQ(item->GetYawStep(), 0.0f);
}

// However far the mouse pitches the view, it stops at the vertical.
TEST_F(WarpSteering, PitchStopsAtTheVertical) {
  CWarpItem* item = EnterPanorama();
  ASSERT_TRUE(item);
  Step(item);
  const struct {
    float startPitch;
    int mouseY;
    bool limited;
  } cases[] = {{1.5f, 0, true}, {1.5f, 119, false}, {-1.5f, 0, false}, {-1.5f, 119, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.startPitch << " " << c.mouseY);
    ViewFrame().SetOrientation(CFrame::Root(), Yaw(0.3f) * Pitch(c.startPitch));
    MouseAt(80, c.mouseY);
    Step(item, 1000);  // a pitch step of about a quarter turn
    const C3DVector up = RotateByQuaternion(ViewOrientation(), C3DVector(0, 1, 0));
    EXPECT_GE(up.y, -1e-4f);
    if (c.limited) {
      EXPECT_NEAR(up.y, 0.0f, 1e-4f);
      EXPECT_EQ(item->GetEdgeExcessY(), 0.0f);
    } else {
      EXPECT_GT(up.y, 0.05f);
      EXPECT_NE(item->GetEdgeExcessY(), 0.0f);
    }
  }
}

// The centred look turns by the mouse's movement times the velocity, wherever the mouse lies,
// and puts the mouse back in the middle.
TEST_F(WarpSteering, CentredLookTurnsByTheMouseMovementAndRecentresIt) {
  CWarpItem* item = EnterPanorama();
  ASSERT_TRUE(item);
  Step(item);
  CWarpItem::SetCenteredLook(true);
  CWarpItem::SetMouseVelocity(3.0f);
  EXPECT_EQ(CWarpItem::GetMouseVelocity(), 3.0f);
  for (int x : {80, 0}) {
    SCOPED_TRACE(x);
    ViewFrame().SetOrientation(CFrame::Root(), CQuaternion());
    MouseAt(x, 60);
    InputState.deltaX = 16;
    InputState.deltaY = -12;
    core->SetCursor(5);
    Step(item);
    EXPECT_NEAR(item->GetYawStep(), 16.0f / 160 * 3, 1e-6f);
    EXPECT_NEAR(item->GetPitchStep(), -12.0f / 120 * 3, 1e-6f);
    EXPECT_EQ(item->GetEdgeExcessX(), 0.0f);
    EXPECT_EQ(core->GetCurrentCursor(), 8);
    EXPECT_EQ(InputState.mouseX, 80);
    EXPECT_EQ(InputState.mouseY, 60);
    EXPECT_TRUE(SameRotation(ViewOrientation(), Yaw(0.3f) * Pitch(0.3f)));
  }
}

// While the mouse turns the view, by its movement or at the edges, the roll goes on top of the
// turn: the look comes out as yaw, then pitch, then roll.
TEST_F(WarpSteering, RollGoesOnTopOfTheMousesTurn) {
  CWarpItem* item = EnterPanorama();
  ASSERT_TRUE(item);
  Step(item);
  ASSERT_TRUE(CWarpItem::StartRool(0.22f, 110.0f));  // 0.2 per 100 ms
  const CQuaternion none;
  for (bool centred : {true, false}) {
    SCOPED_TRACE(centred);
    CWarpItem::SetCenteredLook(centred);
    ViewFrame().SetOrientation(CFrame::Root(), none);
    MouseAt(centred ? 80 : 0, centred ? 60 : 5);
    InputState.deltaX = 16;
    InputState.deltaY = -12;
    Step(item);
    ASSERT_NE(item->GetYawStep(), 0.0f);
    ASSERT_NE(item->GetPitchStep(), 0.0f);
    ASSERT_NE(CWarpItem::GetRoolAngle(), 0.0f);
    EXPECT_TRUE(SameRotation(ViewOrientation(),
                             Yaw(item->GetYawStep()) * Pitch(-item->GetPitchStep()) *
                                 CQuaternion(C3DVector(0, 0, 1), CWarpItem::GetRoolAngle())));
  }
}

TEST_F(WarpSteering, LockWarpWidensTheDeadScreenUntilUnlockWarpOneLevelDeep) {
  CWarpItem* item = EnterPanorama();
  ASSERT_TRUE(item);
  Step(item);
  auto dead = [] {
    const float* d = CWarpItem::GetCameraDeadScreen();
    return std::vector<float>(d, d + 4);
  };
  const std::vector<float> whole = {0, 1, 0, 1}, set = {0.1f, 0.9f, 0.2f, 0.8f};
  CWarpItem::SetCameraDeadScreen(0.1f, 0.9f, 0.2f, 0.8f);
  CWarpItem::LockWarp();
  EXPECT_EQ(dead(), whole);
  MouseAt(0, 60);
  Step(item);
  EXPECT_EQ(item->GetYawStep(), 0.0f) << "the left edge lies in the widened dead screen";
  EXPECT_EQ(core->GetCurrentCursor(), 8);
  CWarpItem::UnlockWarp();
  EXPECT_EQ(dead(), set);
  Step(item);
  EXPECT_LT(item->GetYawStep(), 0.0f);
  EXPECT_EQ(core->GetCurrentCursor(), 7);

  CWarpItem::LockWarp();
  CWarpItem::LockWarp();  // saves the widened area: the first one is lost
  CWarpItem::UnlockWarp();
  EXPECT_EQ(dead(), whole);
  CWarpItem::SetCameraDeadScreen(0.1f, 0.9f, 0.2f, 0.8f);  // sets both
  CWarpItem::LockWarp();
  CWarpItem::SetCameraDeadScreen(0.3f, 0.7f, 0.3f, 0.7f);
  CWarpItem::UnlockWarp();
  EXPECT_EQ(dead(), (std::vector<float>{0.3f, 0.7f, 0.3f, 0.7f}));
}

// The shake moves the projection centre up and down between 0.5 -/+ amplitude, within the
// screen; a start while it runs is ignored.
TEST_F(WarpSteering, ShakeMovesTheProjectionCentreBetweenItsBounds) {
  LogCapture log;
  EXPECT_FALSE(CWarpItem::StartShake(0.1f, 0.0f));
  EXPECT_FALSE(CWarpItem::StartShake(0.1f, -1.0f));
  EXPECT_FALSE(CWarpItem::IsShaking());
  EXPECT_TRUE(log.Contains("Erreur( CWarpItem \\ StartShake )"));
  CWarpItem* item = EnterPanorama();
  ASSERT_TRUE(item);
  Step(item);
  ASSERT_TRUE(CWarpItem::StartShake(0.22f, 110.0f));  // 0.1 per 50 ms
  EXPECT_TRUE(CWarpItem::StartShake(0.4f, 10.0f));    // ignored
  for (float y : {0.6f, 0.7f, 0.72f, 0.62f, 0.52f, 0.42f, 0.32f, 0.28f, 0.38f}) {
    Step(item, 50);
    EXPECT_NEAR(CWarpItem::GetPanoramaCamera().CenterY(), y * kHeight, 1e-3f) << y;
  }
  CWarpItem::StopShake();
  EXPECT_FALSE(CWarpItem::IsShaking());
  EXPECT_NEAR(CWarpItem::GetPanoramaCamera().CenterY(), 0.38f * kHeight, 1e-3f)
      << "the centre follows at the next SetProjectionCenter";
  // An amplitude past the screen stops at its edge, and turns only past the amplitude.
  ASSERT_TRUE(CWarpItem::StartShake(0.7f, 125.0f));  // 0.28 per 50 ms from 0.5
  for (float y : {0.78f, 1.0f, 1.0f, 0.72f}) {
    Step(item, 50);
    EXPECT_NEAR(CWarpItem::GetPanoramaCamera().CenterY(), y * kHeight, 1e-3f) << y;
  }
}

// The roll angle swings between -/+ amplitude and turns the look about its axis at each update;
// the stop turns back the last angle.
TEST_F(WarpSteering, RollSwingsAndTurnsTheLookAboutItsAxis) {
  LogCapture log;
  EXPECT_FALSE(CWarpItem::StartRool(0.1f, 0.0f));
  EXPECT_TRUE(log.Contains("Erreur( CWarpItem \\ StartRool )"));
  CWarpItem* item = EnterPanorama();
  ASSERT_TRUE(item);
  Step(item);
  ASSERT_TRUE(CWarpItem::StartRool(0.22f, 110.0f));  // 0.1 per 50 ms
  float total = 0;
  for (float angle : {0.1f, 0.2f, 0.22f, 0.12f, 0.02f, -0.08f, -0.18f, -0.22f, -0.12f}) {
    Step(item, 50);
    total += angle;
    EXPECT_NEAR(CWarpItem::GetRoolAngle(), angle, 1e-5f);
    EXPECT_TRUE(SameRotation(ViewOrientation(), CQuaternion(C3DVector(0, 0, 1), total)));
  }
  CWarpItem::StopRool();
  EXPECT_EQ(CWarpItem::GetRoolAngle(), 0.0f);
  EXPECT_TRUE(SameRotation(ViewOrientation(), CQuaternion(C3DVector(0, 0, 1), total + 0.12f)));
  Step(item, 50);
  EXPECT_TRUE(SameRotation(ViewOrientation(), CQuaternion(C3DVector(0, 0, 1), total + 0.12f)));
}

// The swaying turns the look by sin(t) / d about the vertical and -cos(t) / d about its x axis,
// d = k full screen and 4k in a window.
TEST_F(WarpSteering, SpaceMovementSwaysTheLookByTheTime) {
  LogCapture log;
  EXPECT_FALSE(CWarpItem::StartSpaceMovement(0));
  EXPECT_TRUE(log.Contains("Erreur( CWarpItem \\ StartSpaceMovement )"));
  CWarpItem* item = EnterPanorama();
  ASSERT_TRUE(item);
  ASSERT_TRUE(CWarpItem::StartSpaceMovement(2));
  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen);
    core->SetFullScreen(fullScreen);
    const float d = fullScreen ? 2.0f : 8.0f;
    ViewFrame().SetOrientation(CFrame::Root(), CQuaternion());
    item->Update(3000);
    EXPECT_TRUE(
        SameRotation(ViewOrientation(), Yaw(std::sin(3.0f) / d) * Pitch(-std::cos(3.0f) / d)));
  }
  core->SetFullScreen(false);
  CWarpItem::StopSpaceMovement();
  ViewFrame().SetOrientation(CFrame::Root(), CQuaternion());
  item->Update(4000);
  EXPECT_TRUE(SameRotation(ViewOrientation(), CQuaternion()));
}

// The mouse replayed late: without echo it stays where it was until the delay has passed.
TEST_F(WarpSteering, MouseDelayReplaysTheMouseLate) {
  FakeClock clock;
  CWarpItem* item = EnterPanorama();
  ASSERT_TRUE(item);
  Step(item);
  CWarpItem::StartMouseDelay(200, false);
  EXPECT_TRUE(CWarpItem::IsMouseDelayed());
  MouseAt(90, 60);
  InputState.deltaX = 10;
  clock.Advance(50);
  Step(item);
  EXPECT_EQ(InputState.mouseX, 80);
  InputState.deltaX = 0;
  clock.Advance(250);
  Step(item);
  EXPECT_EQ(InputState.mouseX, 90);
  CWarpItem::StopMouseDelay();
  EXPECT_FALSE(CWarpItem::IsMouseDelayed());
  MouseAt(100, 60);
  InputState.deltaX = 10;
  clock.Advance(50);
  Step(item);
  EXPECT_EQ(InputState.mouseX, 100);
}

}  // namespace
