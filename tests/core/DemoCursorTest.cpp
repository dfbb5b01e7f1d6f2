// The demo's cursors as the game starts: the menu page shows the menu's cursor at the mouse, the
// panorama the arrow of the region under the mouse, a room its hand over a zone and the default
// arrow elsewhere; the system cursor stays hidden over the window. The rooms show their pictures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "HeadlessEngineFixture.h"
#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/DemoRecipes.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "host/Jpeg.h"
#include "items/Item.h"
#include "platform/Task.h"
#include "support/FakeClock.h"
#include "ui/LayoutCell.h"
#include "ui/Page.h"

namespace {

using namespace Vorngen;

class DemoCursors : public coretest::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
  }
  void RunPasses(int passes) { HeadlessEngineTest::RunPasses(clock, passes); }
  // Makes the demo decor's scene current and lets it draw.
  void Enter(const std::string& scene) {
    CCore* core = CCore::GetInstance();
    ASSERT_EQ(core->GetScriptManager().DoString(
                  ("SetStateLevel(\"Demo\", \"Phare\", \"" + scene + "\", \"\")").c_str()),
              0);
    RunPasses(3);
    ASSERT_STREQ(core->GetCurSceneName(), scene.c_str());
  }
  void MouseAt(int x, int y) {
    InputState.mouseX = x;
    InputState.mouseY = y;
  }
  // Whether the back buffer shows the slot's cursor with its hot spot at (x, y): every opaque
  // pixel of its frame, outline and fill.
  static ::testing::AssertionResult ShowsCursor(int slot, int x, int y) {
    const authoring::SprFrameFixture frame = authoring::DemoCursorFrame(slot);
    const authoring::SpritePicture& picture = frame.picture;
    if (picture.pixels.empty()) return ::testing::AssertionFailure() << "no cursor " << slot;
    int wrong = 0;
    for (int row = 0; row < picture.height; ++row)
      for (int column = 0; column < picture.width; ++column) {
        const uint32_t argb = picture.pixels[static_cast<size_t>(row) * picture.width + column];
        if (argb >> 24 >= 128 && !PixelIs(x + frame.dx + column, y + frame.dy + row, argb)) ++wrong;
      }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << wrong << " pixels of cursor " << slot << " missing at " << x << "," << y;
  }

  testsupport::FakeClock clock;
};

// Without the logo movies the game starts on its main menu screen, where the menu's cursor
// follows the mouse, over the menu's picture and over its button alike; the system cursor is
// hidden.
TEST_F(DemoCursors, TheMenuPageShowsTheMenusCursorAtTheMouse) {
  ASSERT_TRUE(CreateEngine(exe));
  CMenuInterface* menu = nullptr;
  for (int i = 0; i < 100 && !(menu = ShownMainMenu()); ++i) RunPasses(1);
  ASSERT_NE(menu, nullptr) << Log();
  const CLayoutCell* button = menu->GetMenuCell()->FindCell("NouvellePartie");
  ASSERT_NE(button, nullptr);
  const int buttonX = static_cast<int>((button->m_x + button->m_width / 2) * 640);
  const int buttonY = static_cast<int>((button->m_y + button->m_height / 2) * 480);
  for (auto [x, y] : {std::pair{450, 60}, {buttonX, buttonY}, {600, 440}}) {
    MouseAt(x, y);
    RunPasses(2);
    EXPECT_TRUE(ShowsCursor(14, x, y));
    EXPECT_FALSE(ShowsCursor(8, x, y));
  }
  EXPECT_FALSE(display->CursorShown());
  DestroyEngine();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

// Once the menu is left: in the panorama the middle shows the default arrow and each edge region
// the arrow towards it (the view turning under it); in the first room a zone shows the hand, the
// fixed view around it the default arrow.
TEST_F(DemoCursors, PanoramaRegionsAndRoomZonesChooseTheirCursors) {
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  LeaveTheMainMenu(clock);
  struct Case {
    const char* scene;
    int x, y;
    int slot;
  };
  const Case cases[] = {
      {"Lanterne", 320, 240, 8}, {"Lanterne", 30, 20, 0},   {"Lanterne", 320, 20, 1},
      {"Lanterne", 610, 20, 2},  {"Lanterne", 620, 240, 3}, {"Lanterne", 610, 460, 4},
      {"Lanterne", 320, 465, 5}, {"Lanterne", 30, 460, 6},  {"Lanterne", 20, 240, 7},
      {"Salle", 460, 270, 9},    {"Salle", 300, 330, 8},    {"Salle", 160, 160, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    if (std::string(core->GetCurSceneName()) != c.scene) {
      ASSERT_NO_FATAL_FAILURE(Enter(c.scene));
    }
    MouseAt(c.x, c.y);
    RunPasses(3);
    EXPECT_EQ(core->GetCurrentCursor(), c.slot);
    EXPECT_TRUE(ShowsCursor(c.slot, c.x, c.y));
  }
  EXPECT_FALSE(display->CursorShown());
  DestroyEngine();
}

// Each room shows its picture over the whole screen: at points all over it (off the HUD's boxes
// on the right and the shell on the first room's floor), the screen is the room's picture as the
// demo makes it; no error is logged.
TEST_F(DemoCursors, EachRoomShowsItsPictureOverTheScreen) {
  authoring::DemoPlan plan;
  std::string error;
  ASSERT_TRUE(authoring::LoadDemoPlan(authoring::DemoSourceFolder(), plan, &error)) << error;
  ASSERT_TRUE(CreateEngine(exe));
  LeaveTheMainMenu(clock);
  MouseAt(630, 10);
  const std::pair<const char*, const char*> rooms[] = {{"Salle", "Jpg\\salle.jpg"},
                                                       {"Escalier", "Jpg\\escalier.jpg"},
                                                       {"Entree", "Jpg\\entree.jpg"},
                                                       {"Cave", "Jpg\\cave.jpg"},
                                                       {"Radio", "Jpg\\radio.jpg"}};
  for (const auto& [scene, picture] : rooms) {
    SCOPED_TRACE(scene);
    const authoring::DemoFile* file = authoring::FindDemoFile(plan, picture);
    ASSERT_NE(file, nullptr);
    std::string jpeg;
    ASSERT_TRUE(authoring::BuildDemoFile(plan, *file, jpeg, &error)) << error;
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;
    ASSERT_TRUE(host::DecodeJpegBgr24(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(),
                                      width, height, bgr));
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    ASSERT_NO_FATAL_FAILURE(Enter(scene));
    int wrong = 0, tried = 0;
    for (int y = 20; y < 480; y += 40)
      for (int x = 20; x < 560; x += 40) {
        if (std::string(scene) == "Salle" && x >= 150 && x < 240 && y >= 370 && y < 425) continue;
        const uint8_t* p = &bgr[(static_cast<size_t>(y) * 640 + x) * 3];
        const uint32_t argb = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        ++tried;
        if (!PixelIs(x, y, argb)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "of " << tried;
  }
  DestroyEngine();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

}  // namespace
