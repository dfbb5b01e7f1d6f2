// The sample game's shapes box and foghorn played headless by recorded input: the harmonic
// educator in the lamp room, whose pairing the sequence is computed from with the game's seed,
// then the shapes box in the keeper's room, opened by a click on its zone; each end is logged
// by the scene's script.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/HeadlessEngineFixture.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/DemoRecording.h"
#include "game/GameCore.h"
#include "game/PolygonesShapes.h"
#include "game/screens/EducateurHarmoniqueScreen.h"
#include "game/screens/PolygonesScreen.h"
#include "host/Random.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"

namespace {

using namespace Vorngen;

constexpr int kSequences = 8;
constexpr uint32_t kSeed = 20261219;

class DemoShapesAndFoghorn : public demotest::SoundDemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    // The sequences are listed now and written once the clicks are known.
    for (int i = 0; i < kSequences; ++i)
      demotest::DemoRecording::Declare(root, "S3a" + std::to_string(i) + ".rec");
  }
  const char* Puzzle() {
    CScriptedObject* module = CCore::GetInstance()->GetActiveModule();
    return module ? module->GetTypeName().c_str() : "";
  }
  // The centre of a rectangle of the 1024 x 768 layout in pixels of the game screen.
  static demotest::Point Centre(int x, int y, int w, int h) {
    CCore* core = CCore::GetInstance();
    return {(2 * x + w) * core->GetGameWidth() / 2048, (2 * y + h) * core->GetGameHeight() / 1536};
  }
  // Clicks at each point in turn, from the screen's top left, 300 ms apart; the whole
  // sequence played from a file of the root, then passes until it is over.
  void PlayClicks(const std::vector<demotest::Point>& points) {
    ASSERT_LT(m_next, kSequences);
    demotest::DemoRecording recording(m_startX, m_startY);
    recording.Clicks(points, 100, 300, 100);
    const std::string name = "S3a" + std::to_string(m_next++) + ".rec";
    recording.Write(dir, name);
    InputState.mouseX = m_startX, InputState.mouseY = m_startY;
    CCore* core = CCore::GetInstance();
    ASSERT_EQ(demotest::DemoRecording::Play(name), 0);
    for (int pass = 0; pass < 400 && core->GetInputRecorder()->IsPlaying(); ++pass) Pass();
    EXPECT_FALSE(core->GetInputRecorder()->IsPlaying());
    Pass();
  }

  // Passes until the change of scene is over: the scene's zones answer the mouse again.
  void WaitForTheScene() {
    CCore* core = CCore::GetInstance();
    for (int i = 0; i < 300 && core->IsTransitionRunning(); ++i) Pass();
    ASSERT_FALSE(core->IsTransitionRunning());
    Pass();
  }

  int m_next = 0;
  // Sequences start with the mouse at the screen's centre, where the panorama stands still.
  int m_startX = 320, m_startY = 240;
};

TEST_F(DemoShapesAndFoghorn, RecordedInputSolvesTheFoghornAndTheShapesBox) {
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  InputState.mouseX = 320, InputState.mouseY = 240;
  LeaveTheMainMenu(clock);
  for (int i = 0; i < 5; ++i) Pass();
  ASSERT_STREQ(core->GetCurSceneName(), "Lanterne");

  // The foghorn: the zone opens the educator; its board reset, pressed again once the screen is
  // up (the lamp room's sprites draw from the game's generator at every frame until then),
  // draws the pairing from the generator; the same seed gives the sequence its pairs.
  host::CRandom random(kSeed);
  std::array<int, 16> pairing;
  for (int k = 0; k < 16; ++k) pairing[k] = k;
  for (int i = 1; i < 16; ++i) std::swap(pairing[i], pairing[(random.Next() & 0x7FFF) % (i + 1)]);
  WaitForTheScene();
  PlayClicks({{320, 400}});  // the foghorn's zone
  ASSERT_STREQ(Puzzle(), "EducateurHarmonique");
  host::Srand(kSeed);
  std::vector<demotest::Point> clicks = {Centre(186, 502, 58, 63)};  // the board reset
  for (int k = 0; k < 16; ++k) {
    const int i = k % 4, j = k / 4, p = pairing[k];
    clicks.push_back(Centre(266 + 56 * i, 131 + 62 * j, 48, 43));
    clicks.push_back(Centre(564 + 56 * (p % 4), 131 + 62 * (p / 4), 48, 43));
  }
  PlayClicks(clicks);
  for (int i = 0; i < 40 && *Puzzle(); ++i) Pass();
  EXPECT_STREQ(Puzzle(), "");
  float level = -1;
  CScriptFunction::GetGlobalFloat(CEducateurHarmoniqueInterface::kLevelGlobal, level);
  EXPECT_EQ(level, 4.0f);

  // The shapes box: the zone opens it; each question is answered as it shows.
  ASSERT_EQ(
      core->GetScriptManager().DoString("SetStateLevel(\"Demo\", \"Phare\", \"Salle\", \"\")"), 0);
  for (int i = 0; i < 5; ++i) Pass();
  ASSERT_STREQ(core->GetCurSceneName(), "Salle");
  WaitForTheScene();
  PlayClicks({{300, 375}});  // the shapes box's zone
  ASSERT_STREQ(Puzzle(), "Polygones");
  for (int answer = 0; answer < 5 && *Puzzle(); ++answer) {
    auto* module = dynamic_cast<CPolygonesModule*>(core->GetActiveModule());
    ASSERT_NE(module, nullptr);
    const int shape = demotest::kShapeOfNumber[module->GetScreen()->GetQuestion().result];
    PlayClicks({Centre(376 + 58 * (shape % 5), shape < 5 ? 115 : 220, 52, 60)});
    for (int i = 0; i < 20 && module->GetScreen()->IsAnswerPending(); ++i) Pass();
    EXPECT_EQ(module->GetScreen()->GetRightAnswers(), answer + 1);
  }
  for (int i = 0; i < 40 && *Puzzle(); ++i) Pass();
  EXPECT_STREQ(Puzzle(), "");
  DestroyEngine();
  const std::string log = Log();
  EXPECT_NE(log.find("Enigme : EducateurHarmonique terminee"), std::string::npos) << log;
  EXPECT_NE(log.find("Enigme : Polygones terminee"), std::string::npos) << log;
  EXPECT_NE(log.find("HUD : QI + 40"), std::string::npos);
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

}  // namespace
