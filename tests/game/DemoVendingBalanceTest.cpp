// The sample game's vending machine on the quay and isotope balance in the cellar, played
// headless by recorded input sequences: a rope bought through the message box (its question and
// its buttons drawn where they are clicked), the balance solved with a fixed random seed; each
// scene's script logs the puzzle's end, no error is logged and the game ends with status 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/GameChild.h"
#include "core/HeadlessEngineFixture.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/DemoRecording.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/screens/BalanceScreen.h"
#include "game/screens/DistributeurScreen.h"
#include "host/Random.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "ui/LayoutCell.h"

namespace {

using namespace Vorngen;

// A point of the 640 x 480 game screen.
struct Point {
  int x, y;
};

// The centre of a rectangle of the 1024 x 768 design.
Point Design(float x, float y, float width, float height) {
  return {static_cast<int>((x + width / 2) * 640 / 1024),
          static_cast<int>((y + height / 2) * 480 / 768)};
}

class DemoVendingBalance : public demotest::DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    // The sequences are listed now and written once the places they click are known.
    for (const char* name : {"Distrib", "Balance1", "Balance2"})
      demotest::DemoRecording::Declare(root, std::string(name) + ".rec");
  }
  const char* Puzzle() {
    CScriptedObject* module = CCore::GetInstance()->GetActiveModule();
    return module ? module->GetTypeName().c_str() : "";
  }
  // Clicks at each point in turn (a point with drag set is reached
  // with the button held from the one before), 400 ms apart; played at once.
  struct Step {
    Point at;
    bool drag = false;
  };
  // The mouse starts at the screen's middle, where the panorama's view stays still, and presses
  // one frame after reaching a point, before the view follows it.
  void Play(const char* name, const std::vector<Step>& steps) {
    demotest::DemoRecording recording(320, 240);
    uint32_t t = 100;
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      const bool held = i + 1 < steps.size() && steps[i + 1].drag;
      recording.Move(step.at.x, step.at.y, t, step.drag);
      t += 40;
      if (!step.drag) {
        recording.Move(step.at.x, step.at.y, t, true);
        t += 120;
      }
      if (!held) {
        recording.Move(step.at.x, step.at.y, t);
        t += 400;
      }
    }
    recording.End(t + 100);
    recording.Write(dir, std::string(name) + ".rec");
    InputState.mouseX = 320;
    InputState.mouseY = 240;
    ASSERT_EQ(demotest::DemoRecording::Play(std::string(name) + ".rec"), 0);
    Pass(static_cast<int>(t / 40) + 10);
  }
  void GoTo(const char* scene) {
    ASSERT_EQ(
        CCore::GetInstance()->GetScriptManager().DoString(
            (std::string("SetStateLevel(\"Demo\", \"Phare\", \"") + scene + "\", \"\")").c_str()),
        0);
    RunPasses(clock, 3);
    ASSERT_STREQ(CCore::GetInstance()->GetCurSceneName(), scene);
  }
  Point BackToGame() {
    CLayoutCell* back = CMainInterface::Get()->GetHudCell("BackToGame");
    return {static_cast<int>((back->m_x + back->m_width / 2) * 640),
            static_cast<int>((back->m_y + back->m_height / 2) * 480)};
  }
};

TEST_F(DemoVendingBalance, RecordedInputBuysARopeAndSolvesTheBalance) {
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  CGameCore* game = CGameCore::Get();
  InputState.mouseX = 320;  // the panorama's middle, where the view stays still
  InputState.mouseY = 240;
  LeaveTheMainMenu(clock);

  // The quay's machine: the rope (30 of the 50 the player has), yes in the box, back.
  GoTo("Quai");
  ASSERT_NE(CMainInterface::Get(), nullptr);
  const Point back = BackToGame();
  const Point rope{static_cast<int>((0.166015625f + 0.099609375f / 2) * 640),
                   static_cast<int>((0.0833333358f + 0.1328125f / 2) * 480)};
  const Point yes{static_cast<int>((0.279296875f + 0.2109375f / 2) * 640),
                  static_cast<int>((0.5950521f + 0.07421875f / 2) * 480)};
  EXPECT_EQ(game->GetDistribCatalogue().GetDistribObjectStock("Corde"), 1);
  Play("Distrib", {{{540, 350}}, {rope}});  // the machine's zone first
  ExpectMessageBoxShows("Acheter cet objet ?", "Oui", "Non");
  Play("Distrib", {{yes}});
  EXPECT_STREQ(Puzzle(), "Distributeur") << Log();
  EXPECT_EQ(game->GetDistribCatalogue().GetDistribObjectStock("Corde"), 0) << Log();
  Play("Distrib", {{back}});
  EXPECT_STREQ(Puzzle(), "") << Log();

  // The cellar's balance: the light canister against another, one weighing.
  GoTo("Cave");
  host::Srand(1234);
  Play("Balance1", {{{470, 245}}});
  auto* balance = dynamic_cast<CBalanceInterface*>(core->GetCurInterface());
  ASSERT_NE(balance, nullptr) << Log();
  int light = 0;
  for (int i = 0; i < CBalanceInterface::kIsotopes; ++i)
    if (balance->GetIsotope(i).light) light = i;
  const int other = light == 0 ? 1 : 0;
  auto slot = [](int j) { return Design(125.0f + 83 * j, 20, 66, 66); };
  const Point left = Design(170, 250, 210, 90), right = Design(632, 250, 191, 90);
  const Point button = Design(466, 443, 96, 52);
  Play("Balance2", {{slot(other)}, {left, true}, {slot(light)}, {right, true}, {button}});
  EXPECT_EQ(balance->GetWeighings(), 1);
  EXPECT_EQ(balance->GetIsotope(light).state, CBalanceIsotope::kFound);
  for (int i = 0; i < 120 && *Puzzle(); ++i) Pass();
  EXPECT_STREQ(Puzzle(), "");
  EXPECT_TRUE(core->GetInputState().IsActive());

  {
    coretest::CExitRecorder exit;
    core->Quit();
    Pass();
    EXPECT_EQ(exit.code(), 0);
  }
  DestroyEngine();
  const std::string log = Log();
  EXPECT_TRUE(InOrder(log, {"Distributeur : achat pour 30, reste 20", "Quai : fin Distributeur",
                            "Cave : fin Balance"}))
      << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

}  // namespace
