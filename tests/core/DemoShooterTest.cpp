// The demo's shooter on the quay, played headless: reached by the first room's window on the
// frame clock, or chosen at start in a game run as its executable runs it, the quay fires its
// bullet through the first buoy, the scene's script logs the bullet's hit and the buoy's, the
// explosion plays and is hidden once done, and the game ends with status 0.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "GameChild.h"
#include "HeadlessEngineFixture.h"
#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "items/Item.h"
#include "platform/Application.h"
#include "platform/Quit.h"
#include "script/ScriptManager.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"

namespace {

using namespace Vorngen;

class DemoShooter : public coretest::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
  }
  void RunPasses(int passes) { HeadlessEngineTest::RunPasses(clock, passes); }

  testsupport::FakeClock clock;
};

TEST_F(DemoShooter, TheRoomsWindowLeadsToTheQuayWhoseBulletBlowsUpTheFirstBuoy) {
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  LeaveTheMainMenu(clock);
  ASSERT_EQ(
      core->GetScriptManager().DoString("SetStateLevel(\"Demo\", \"Phare\", \"Salle\", \"\")"), 0);
  RunPasses(3);
  ASSERT_STREQ(core->GetCurSceneName(), "Salle");
  // A click on the room's window leads out to the quay.
  InputState.mouseX = 160;
  InputState.mouseY = 160;
  RunPasses(2);
  display->SetMouseButton(0, true);
  RunPasses(1);
  display->SetMouseButton(0, false);
  RunPasses(1);
  InputState.mouseX = 320;  // the panorama's middle, where the view stays still
  InputState.mouseY = 240;
  RunPasses(3);
  ASSERT_STREQ(core->GetCurSceneName(), "Quai");
  CItem* explosion = core->FindAnyItem("Explosion");
  ASSERT_NE(explosion, nullptr);
  EXPECT_FALSE(explosion->IsVisible());
  bool exploded = false;
  for (int i = 0; i < 60 && !exploded; ++i) {
    RunPasses(1);
    exploded = explosion->IsVisible();
  }
  EXPECT_TRUE(exploded) << Log();
  RunPasses(40);  // the explosion's four frames and more
  EXPECT_FALSE(explosion->IsVisible());
  const std::string log = Log();
  EXPECT_TRUE(InOrder(log, {authoring::kDemoBulletHitLog, authoring::kDemoTargetHitLog})) << log;
  EXPECT_EQ(log.find("Tir : cible t2b"), std::string::npos) << log;  // the other buoy stands
  EXPECT_EQ(log.find(authoring::kDemoBulletHitLog), log.rfind(authoring::kDemoBulletHitLog));

  {
    coretest::CExitRecorder exit;
    core->Quit();
    RunPasses(1);
    EXPECT_EQ(exit.code(), 0);
  }
  DestroyEngine();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

// The game run as its executable runs it, a start-up script choosing the quay at the first frame
// (the main menu left, the mouse in the panorama's middle) and ending the game once the buoy's hit
// is logged: both hits are in the log and the game ends with status 0 after an orderly shutdown.
TEST_F(DemoShooter, AGameStartedOnTheQuayLogsTheHitsAndEndsWithStatusZero) {
  std::string hit = authoring::kDemoTargetHitLog;
  hit.pop_back();  // its newline, written as the escape in the script
  std::ofstream(root + "CMN/CMN/INS/Install.ins", std::ios::app)
      << "AddFile(\"Scp\\Loop.scp\",255,0)\n";
  dir.Write("datas/CMN/CMN/Scp/Loop.scp", R"(LOOP = {}
function LOOP.UnInitialize() end
function LOOP.ActionNotify()
  StopPuzzle()
  ShowCursor(1)
  SetMousePos(320, 240)
  SetStateLevel("Demo", "Phare", "Quai", "")
end
LOOP.Log = Log
function Log(text)
  LOOP.Log(text)
  if text == LOOP.Last then ExitGame() end
end
)" + std::string("LOOP.Last = \"") + hit + "\\n\"\n");
  testsupport::ChildProcess game([&] { coretest::RunGame(exe, true); });
  EXPECT_EQ(game.Wait(), 0) << game.Errors();
  EXPECT_EQ(game.Errors().find("Sanitizer"), std::string::npos) << game.Errors();
  EXPECT_TRUE(InOrder(Log(), {"Moteur créé", authoring::kDemoBulletHitLog,
                              authoring::kDemoTargetHitLog, "Moteur détruit"}))
      << Log();
}

}  // namespace
