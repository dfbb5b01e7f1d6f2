// The sample game's four close-up puzzles played by one recorded input sequence, headless on the
// generated data root: from the cellar (the taps) up through the entrance (the carved symbols),
// the stairs and the keeper's room (the safe, its questions from a fixed random seed) to the lamp
// room (the control box); each scene's script logs the puzzle's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/GameChild.h"
#include "core/HeadlessEngineFixture.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/DemoRecording.h"
#include "game/MainInterface.h"
#include "game/screens/BoitierDeCommandeScreen.h"
#include "game/screens/ClavierNumeriqueScreen.h"
#include "host/Random.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"
#include "ui/LayoutCell.h"

namespace {

using namespace Vorngen;

constexpr uint32_t kSeed = 1234;
host::CRandom g_random(kSeed);
int SeededDraw() { return g_random.Next(); }

// Clicks at points of the 640 x 480 screen, each a move, a press and a release, as the input
// recorder stores them: movements from the last point, times from the sequence's start.
class Recording {
 public:
  // The mouse starts at (x, y).
  explicit Recording(int x = 0, int y = 0) : m_recording(x, y) {}
  void Click(int x, int y, uint32_t after = 400) {
    m_time += after;
    m_recording.Click(x, y, m_time, 100);
    m_time += 200;
  }
  // The centre of a cell of a 1024 x 768 design.
  void ClickDesign(int x, int y, int w, int h, uint32_t after = 400) {
    Click((x + w / 2) * 640 / 1024, (y + h / 2) * 480 / 768, after);
  }
  void Move(int x, int y, uint32_t after) {
    m_time += after;
    m_recording.Move(x, y, m_time);
  }
  void Wait(uint32_t ms) { m_time += ms; }
  // The sequence ended 100 ms after its last record, saved as "Scp\<file>" of the root.
  void Write(const testsupport::TempDir& dir, const std::string& file) const {
    demotest::DemoRecording ended = m_recording;
    ended.End(m_time + 100);
    ended.Write(dir, file);
  }

 private:
  demotest::DemoRecording m_recording;
  uint32_t m_time = 0;
};

class DemoPuzzles : public demotest::SoundDemoTest {
 protected:
  void TearDown() override {
    CClavierNumeriqueInterface::SetRandomSource(nullptr);
    DemoTest::TearDown();
  }
};

TEST_F(DemoPuzzles, ARecordedSequenceSolvesTheFourPuzzles) {
  demotest::DemoRecording::Declare(root, "Puzzles.rec");
  demotest::DemoRecording::Declare(root, "Boitier.rec");
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  InputState.mouseX = 320;  // the panorama's middle, where the view stays still
  InputState.mouseY = 240;
  LeaveTheMainMenu(clock);
  RunPasses(clock, 3);
  ASSERT_EQ(core->GetScriptManager().DoString("SetStateLevel(\"Demo\", \"Phare\", \"Cave\", \"\")"),
            0);
  RunPasses(clock, 3);
  ASSERT_STREQ(core->GetCurSceneName(), "Cave");

  // The safe's questions (the rule of a missing "nPuzzle6SC") from the seed.
  g_random.Seed(kSeed);
  CClavierNumeriqueInterface::SetRandomSource(&SeededDraw);
  host::CRandom draws(kSeed);
  const float inverse = 1.0f / 32767.0f;
  const int x = 18 + static_cast<int>(static_cast<float>(draws.Next()) * inverse + 0.5f);
  const int y = static_cast<int>(17.0f * (static_cast<float>(draws.Next()) * inverse) + 0.5f);
  const int first = (x + 2) % 20, second = y + 2;
  CLayoutCell* back = CMainInterface::Get()->GetHudCell("BackToGame");
  ASSERT_NE(back, nullptr);

  Recording r;
  // The cellar's taps (the w26 panel): 0, 6, 11, 13, checked a second later.
  r.Click(250, 200);
  for (int k : {0, 6, 11, 13}) r.ClickDesign(399 + 70 * (k % 4), 138 + 80 * (k / 4), 62, 56, 600);
  r.Wait(1500);
  // Up to the entrance; its carved symbols 8, 14, 7.
  r.Click(80, 300);
  r.Wait(2000);
  r.Click(130, 190);
  for (int k : {8, 14, 7}) r.ClickDesign(427 + 62 * (k % 4), 213 + 71 * (k / 4), 56, 50, 600);
  r.Wait(1500);
  // The stairs, the keeper's room and its safe.
  r.Click(320, 450);
  r.Wait(2000);
  r.Click(320, 440);
  r.Wait(2000);
  r.Click(300, 280);
  r.Wait(600);
  auto type = [&r](int value) {
    for (int i = 0; i < value / 5; ++i) r.ClickDesign(545, 378, 86, 33, 300);  // bar
    for (int i = 0; i < value % 5; ++i) r.ClickDesign(436, 372, 41, 40, 300);  // dot
  };
  type(first);
  r.ClickDesign(430, 305, 56, 50, 300);  // the second answer's field
  type(second);
  r.ClickDesign(547, 429, 83, 48, 300);  // validate
  r.Wait(1600);
  // Through the door and up the stairs to the lamp room.
  r.Click(460, 270);
  r.Wait(2000);
  r.Click(320, 60);
  r.Move(320, 240, 100);  // the panorama's middle, where the view stays still
  r.Wait(1000);
  r.Write(dir, "Puzzles.rec");
  // The control box, opened by its zone in the panorama: left needle to 7, right needle to 4;
  // while the character's line plays the mouse goes to the back-to-game button, and once the
  // line is over it clicks there.
  const int backX = static_cast<int>((back->m_x + back->m_width / 2) * 640);
  const int backY = static_cast<int>((back->m_y + back->m_height / 2) * 480);
  Recording box(320, 240);  // the panorama's middle
  box.Click(410, 330, 100);
  for (int i = 0; i < 7; ++i) box.ClickDesign(284, 484, 70, 34, 300);
  for (int i = 0; i < 4; ++i) box.ClickDesign(758, 484, 70, 34, 300);
  box.Move(backX, backY, 300);
  box.Click(backX, backY, 2700);
  box.Wait(400);
  box.Write(dir, "Boitier.rec");

  InputState.mouseX = InputState.mouseY = 0;
  ASSERT_EQ(demotest::DemoRecording::Play("Puzzles.rec"), 0);
  std::vector<std::string> opened;
  std::pair<int, int> needles{-1, -1};
  int reply = 0;
  bool boxPlayed = false;
  for (int pass = 0; pass < 2000; ++pass) {
    if (!boxPlayed && !core->GetActiveModule() &&
        Log().find("Salle : fin de") != std::string::npos &&
        std::string(core->GetCurSceneName()) == "Lanterne" && !core->IsTransitionRunning()) {
      for (int wait = 0; wait < 40; ++wait) Pass();
      InputState.mouseX = 320;
      InputState.mouseY = 240;
      ASSERT_EQ(demotest::DemoRecording::Play("Boitier.rec"), 0);
      boxPlayed = true;
    }
    Pass();
    CScriptedObject* module = core->GetActiveModule();
    const std::string name = module ? module->GetTypeName() : "";
    if (!name.empty() && (opened.empty() || opened.back() != name)) opened.push_back(name);
    // The box's needles as the clicks set them, its line over before the box is left.
    if (auto* screen = dynamic_cast<CBoitierDeCommandeInterface*>(core->GetCurInterface())) {
      needles = {screen->GetLeftNeedle(), screen->GetRightNeedle()};
      reply = screen->GetCurrentReply();
    }
    if (Log().find("Lanterne : fin de BoitierDeCommande") != std::string::npos) break;
  }
  for (int pass = 0; pass < 10; ++pass) Pass();
  EXPECT_EQ(needles, (std::pair<int, int>{7, 4}));
  EXPECT_EQ(reply, -1);
  EXPECT_EQ(opened, (std::vector<std::string>{"Robinet", "Ideogrammes", "ClavierNumerique",
                                              "BoitierDeCommande"}))
      << Log();
  EXPECT_EQ(core->GetActiveModule(), nullptr);
  EXPECT_STREQ(core->GetCurSceneName(), "Lanterne");
  {
    coretest::CExitRecorder exit;
    ASSERT_EQ(core->GetScriptManager().DoString("ExitGame()"), 0);
    for (int pass = 0; pass < 20 && exit.code() == -1; ++pass) Pass();
    EXPECT_EQ(exit.code(), 0);
  }
  DestroyEngine();
  const std::string log = Log();
  EXPECT_TRUE(
      InOrder(log, {"Cave : fin de Robinet", "Entree : fin de Ideogrammes",
                    "Salle : fin de ClavierNumerique, le coffre s'ouvre", "Boitier : aiguilles 7 4",
                    "Lanterne : fin de BoitierDeCommande", "Lanterne : la lampe est rallumee"}))
      << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

}  // namespace
