// The sample game's close-ups played headless by recorded input: the telescope from the lantern
// room, the lever door from the entree (solved, then leading to the cellar), the burnt letter and
// the formula books from the first room; the scenes log each "EndPuzzle" and the game quits with
// status 0 and no error logged.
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
#include "game/screens/LongueVueScreen.h"
#include "game/screens/PorteNezScreen.h"
#include "game/screens/ZoomScreens.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"
#include "ui/LayoutCell.h"

namespace {

using namespace Vorngen;

// A point of the recording: the mouse at (x, y) in game pixels, its left button down or up, at a
// time in milliseconds since the start.
struct Point {
  int x, y;
  bool down;
  uint32_t time;
};

class DemoCloseUps : public demotest::SoundDemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    CPorteNezInterface::ResetSharedState();
    // The sequences are listed now and written once the places of the HUD's cells are known.
    for (const char* name : {"Lanterne", "Entree", "Salle"})
      demotest::DemoRecording::Declare(root, std::string(name) + ".rec");
  }
  void Enter(const char* scene) {
    CCore* core = CCore::GetInstance();
    ASSERT_EQ(
        core->GetScriptManager().DoString(
            (std::string("SetStateLevel(\"Demo\", \"Phare\", \"") + scene + "\", \"\")").c_str()),
        0);
    for (int i = 0; i < 10; ++i) Pass();
    ASSERT_STREQ(core->GetCurSceneName(), scene);
  }
  // The centre of a HUD cell in game pixels.
  static Point HudCentre(const char* name, bool down, uint32_t time) {
    CCore* core = CCore::GetInstance();
    CLayoutCell* cell = CMainInterface::Get()->GetHudCell(name);
    EXPECT_NE(cell, nullptr) << name;
    if (!cell) return {0, 0, down, time};
    return {static_cast<int>((cell->m_x + cell->m_width / 2) * core->GetGameWidth()),
            static_cast<int>((cell->m_y + cell->m_height / 2) * core->GetGameHeight()), down, time};
  }
  // A click at (x, y): there at time, pressed 100 ms later, released 100 ms after that.
  static void Click(std::vector<Point>& points, int x, int y, uint32_t time) {
    points.push_back({x, y, false, time});
    points.push_back({x, y, true, time + 100});
    points.push_back({x, y, false, time + 200});
  }
  static void ClickHud(std::vector<Point>& points, const char* cell, uint32_t time) {
    const Point at = HudCentre(cell, false, time);
    Click(points, at.x, at.y, time);
  }
  // Writes the points as a recording, the mouse moved by differences from the first point (away
  // from the edges, where the panorama turns), plays it from there and runs frames until it has
  // ended and a second more.
  void Play(const char* name, const std::vector<Point>& points, uint32_t end) {
    demotest::DemoRecording recording(points.front().x, points.front().y);
    for (const Point& p : points) recording.Move(p.x, p.y, p.time, p.down);
    recording.End(end);
    recording.Write(dir, std::string(name) + ".rec");
    InputState.mouseX = points.front().x;
    InputState.mouseY = points.front().y;
    ASSERT_EQ(demotest::DemoRecording::Play(std::string(name) + ".rec"), 0);
    for (uint32_t t = 0; t < end + 1000; t += 40) {
      Pass();
      if (CScriptedObject* module = CCore::GetInstance()->GetActiveModule())
        seen.push_back(module->GetTypeName());
    }
  }
  static size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }
  bool Seen(const std::string& puzzle) const {
    for (const std::string& name : seen)
      if (name == puzzle) return true;
    return false;
  }

  std::vector<std::string> seen;  // the active module's type name at each frame
};

TEST_F(DemoCloseUps, RecordedInputReachesAndSolvesEachCloseUp) {
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  InputState.mouseX = 320;  // the panorama's middle, where the view stays still
  InputState.mouseY = 240;
  LeaveTheMainMenu(clock);
  for (int i = 0; i < 30; ++i) Pass();
  ASSERT_STREQ(core->GetCurSceneName(), "Lanterne");

  // The telescope, opened by its zone in the panorama: its lines spoken, then left by the
  // back-to-game button.
  std::vector<Point> points;
  points.push_back({320, 240, false, 100});
  Click(points, 230, 330, 500);
  ClickHud(points, "BackToGame", 6500);
  Play("Lanterne", points, 7000);
  EXPECT_TRUE(Seen("LongueVue"));
  EXPECT_EQ(Puzzle(), "");

  // The lever door: left, left, right, right, left, right, right; then the door leads down.
  ASSERT_NO_FATAL_FAILURE(Enter("Entree"));
  points.clear();
  Click(points, 320, 270, 100);
  const int left = 313, right = 373;
  const int levers[] = {left, left, right, right, left, right, right};
  for (int i = 0; i < 7; ++i) Click(points, levers[i], 199, 1000 + 700 * i);
  Click(points, 320, 270, 7000);
  Play("Entree", points, 8000);
  EXPECT_TRUE(Seen("PorteNez"));
  EXPECT_STREQ(core->GetCurSceneName(), "Cave");

  // The burnt letter, paged to its second page; the formula books, a hot spot pointed at.
  ASSERT_NO_FATAL_FAILURE(Enter("Salle"));
  points.clear();
  Click(points, 45, 270, 100);
  ClickHud(points, "TxtDown", 1500);
  ClickHud(points, "BackToGame", 2500);
  Click(points, 120, 270, 3500);
  points.push_back({87, 104, false, 4500});
  ClickHud(points, "BackToGame", 5500);
  Play("Salle", points, 6500);
  EXPECT_TRUE(Seen("ZoomPapierBrule"));
  EXPECT_TRUE(Seen("ZoomLivresFormules"));
  EXPECT_EQ(Puzzle(), "");

  {
    coretest::CExitRecorder exit;  // the program's end, recorded in place of ending the process
    ASSERT_EQ(core->GetScriptManager().DoString("ExitGame()"), 0);
    for (int pass = 0; pass < 100 && exit.code() == -1; ++pass) Pass();
    EXPECT_EQ(exit.code(), 0);
  }
  DestroyEngine();
  const std::string log = Log();
  EXPECT_TRUE(InOrder(log, {"Scene LongueVue EndPuzzle", "Scene PorteNez EndPuzzle",
                            "Salle : ZoomPapierBrule", "Salle : ZoomLivresFormules"}))
      << log;
  EXPECT_EQ(Count(log, "EndPuzzle"), 2u) << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

}  // namespace
