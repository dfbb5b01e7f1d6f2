// The sample game's panorama zones clicked by recorded input, headless on the generated data
// root: each zone of the lamp room and of the quay, clicked where its rectangle shows in the
// panorama's starting look, opens its screen or leads to its scene, as the scene's script logs.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/HeadlessEngineFixture.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/DemoRecording.h"
#include "panorama/WarpItem.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"

namespace {

using namespace Vorngen;

class DemoPanoramaZones : public demotest::SoundDemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    demotest::DemoRecording::Declare(root, "Zone.rec");
  }
  void Enter(const char* scene) {
    CCore* core = CCore::GetInstance();
    auto entered = [core, scene] {
      const char* current = core->GetCurSceneName();
      return current && std::string(current) == scene && !core->IsTransitionRunning();
    };
    if (!entered()) {
      const std::string go =
          std::string("SetStateLevel(\"Demo\", \"Phare\", \"") + scene + "\", \"\")";
      ASSERT_EQ(core->GetScriptManager().DoString(go.c_str()), 0);
    }
    for (int i = 0; i < 300 && !entered(); ++i) Pass();
    ASSERT_TRUE(entered()) << scene;
    Pass();
  }
  // A recorded click at (x, y): the mouse pressed as it reaches the point from the screen's
  // middle, where the panorama's view stays still (near the screen's edges the view turns from
  // the first frame there), and released; played to its end.
  void Click(int x, int y) {
    demotest::DemoRecording recording(320, 240);
    recording.Move(x, y, 100, true);
    recording.Move(x, y, 220);
    recording.End(400);
    recording.Write(dir, "Zone.rec");
    InputState.mouseX = 320;
    InputState.mouseY = 240;
    CCore* core = CCore::GetInstance();
    ASSERT_EQ(demotest::DemoRecording::Play("Zone.rec"), 0);
    for (int pass = 0; pass < 40 && core->GetInputRecorder()->IsPlaying(); ++pass) Pass();
    EXPECT_FALSE(core->GetInputRecorder()->IsPlaying());
    Pass();
  }
};

TEST_F(DemoPanoramaZones, RecordedClicksOnThePanoramasZonesOpenTheirScreensAndLeadOn) {
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  InputState.mouseX = 320;
  InputState.mouseY = 240;
  LeaveTheMainMenu(clock);
  struct Case {
    const char* scene;
    int left, top, right, bottom;  // the zone's rectangle in the level
    const char* logged;
    const char* screen;   // the screen opened, or null
    const char* leadsTo;  // the scene then current
  };
  const Case cases[] = {
      {"Lanterne", 290, 380, 350, 420, "Lanterne : ouvre EducateurHarmonique",
       "EducateurHarmonique", "Lanterne"},
      {"Lanterne", 380, 300, 440, 360, "Lanterne : ouvre BoitierDeCommande", "BoitierDeCommande",
       "Lanterne"},
      {"Lanterne", 200, 300, 260, 360, "Lanterne : ouvre LongueVue", "LongueVue", "Lanterne"},
      {"Quai", 500, 300, 572, 400, "Quai : ouvre Distributeur", "Distributeur", "Quai"},
      {"Quai", 72, 395, 568, 428, "Quai : zone Retour", nullptr, "Entree"},
  };
  // Every zone lies where the view stands still, clear of the bands along the screen's edges
  // where it turns (the level's rectangles are in pixels of the 640 x 480 screen).
  const float* still = CWarpItem::GetCameraDeadScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    EXPECT_GE(c.left / 640.0f, still[0]);
    EXPECT_LE(c.right / 640.0f, still[1]);
    EXPECT_GE(c.top / 480.0f, still[2]);
    EXPECT_LE(c.bottom / 480.0f, still[3]);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    ASSERT_NO_FATAL_FAILURE(Enter(c.scene));
    const size_t before = Log().size();
    Click((c.left + c.right) / 2, (c.top + c.bottom) / 2);
    for (int i = 0; i < 100 && core->IsTransitionRunning(); ++i) Pass();
    EXPECT_NE(Log().find(c.logged, before), std::string::npos) << Log().substr(before);
    EXPECT_EQ(Puzzle(), c.screen ? c.screen : "");
    EXPECT_STREQ(core->GetCurSceneName(), c.leadsTo);
    if (!c.screen) continue;
    core->CloseModule();
    for (int i = 0; i < 5; ++i) Pass();
    ASSERT_EQ(Puzzle(), "");
  }
  DestroyEngine();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

}  // namespace
