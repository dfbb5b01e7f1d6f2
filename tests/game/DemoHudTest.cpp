// The HUD on screen in the sample game: the first room counts the keeper's money in on the HUD's
// digit sprites, shows its can gauge, names its zones on the info line while the mouse is over
// them, and lets the shell on its floor be picked up into the inventory with its taken frame.
#include <gtest/gtest.h>

#include <string>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/HeadlessEngineFixture.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/DrawnRects.h"
#include "game/MainInterface.h"
#include "game/hud/HudCells.h"
#include "game/inventory/Inventory.h"
#include "support/FakeClock.h"
#include "ui/LayoutCell.h"
#include "ui/items/TxtItem.h"
#include "world/Scene.h"
#include "world/ZoneItem.h"

namespace {

using namespace Vorngen;

// The demo's digit sprites: 12 x 18 seven-segment glyphs, lit segments on a dark box.
constexpr uint32_t kLit = 0xFFF8E8A0u;
constexpr uint32_t kDark = 0xFF1A1A20u;
constexpr int kMoneyX[4] = {585, 597, 609, 621};
constexpr int kMoneyY = 284;

class DemoHud : public coretest::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
    ASSERT_TRUE(CreateEngine(exe));
    core = CCore::GetInstance();
    ASSERT_NO_FATAL_FAILURE(LeaveTheMainMenu(clock));
    MouseAt(300, 330);  // over no zone
    ASSERT_EQ(
        core->GetScriptManager().DoString("SetStateLevel(\"Demo\", \"Phare\", \"Salle\", \"\")"),
        0);
    RunPasses(clock, 3);
    ASSERT_STREQ(core->GetCurSceneName(), "Salle");
    hud = CMainInterface::Get();
    ASSERT_NE(hud, nullptr);
  }
  void TearDown() override {
    DestroyEngine();
    HeadlessEngineTest::TearDown();
  }
  static void MouseAt(int x, int y) {
    InputState.mouseX = x;
    InputState.mouseY = y;
  }
  // Whether the digit drawn at (x, y) shows exactly the segments of that digit.
  static ::testing::AssertionResult ShowsDigit(int x, int y, int digit) {
    static const char* const kSegments[10] = {"abcdef", "bc",     "abged", "abgcd",   "fgbc",
                                              "afgcd",  "afgedc", "abc",   "abcdefg", "abcdfg"};
    struct Spot {
      char segment;
      int dx, dy;
    };
    const Spot spots[] = {{'a', 6, 1},  {'b', 10, 5}, {'c', 10, 12}, {'d', 6, 15},
                          {'e', 1, 12}, {'f', 1, 5},  {'g', 6, 8}};
    for (const Spot& s : spots) {
      const bool lit = std::string(kSegments[digit]).find(s.segment) != std::string::npos;
      if (!PixelIs(x + s.dx, y + s.dy, lit ? kLit : kDark))
        return ::testing::AssertionFailure()
               << "segment " << s.segment << " of " << digit << " at " << x << "," << y;
    }
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult ShowsMoney(const char* digits) {
    for (int i = 0; i < 4; ++i)
      if (auto result = ShowsDigit(kMoneyX[i], kMoneyY, digits[i] - '0'); !result) return result;
    return ::testing::AssertionSuccess();
  }
  // The info line's text while it is shown, else "(hidden)".
  std::string Info() const {
    CLayoutCell* info = hud->GetHudCell("TxtInfo");
    auto* text = info && info->m_active ? dynamic_cast<CTxtItem*>(info->GetItem()) : nullptr;
    return text ? text->GetText() : "(hidden)";
  }

  testsupport::FakeClock clock;
  CCore* core = nullptr;
  CMainInterface* hud = nullptr;
};

// The room counts 42 coins in: the box shows 0000 at once, then 0042 a second later, drawn by the
// digit sprites; the can gauge is up beside it, and neither box covers a zone of the room. No
// error is logged.
TEST_F(DemoHud, TheFirstRoomCountsItsMoneyInOnTheDigitSprites) {
  EXPECT_TRUE(hud->GetHudCell("Argent")->m_active);
  EXPECT_TRUE(hud->GetHudCell("Bidon")->m_active);
  EXPECT_TRUE(ShowsMoney("0000"));
  RunPasses(clock, 70);  // past a second
  EXPECT_EQ(hud->GetArgent(), 42);
  EXPECT_TRUE(ShowsMoney("0042"));
  EXPECT_TRUE(PixelIs(580, 200, 0xFF405060u));  // the can's box
  // The boxes stand over no place of the room that takes clicks: each zone lies clear of them.
  CScene* room = core->GetCurScenePtr();
  ASSERT_NE(room, nullptr);
  for (const char* name : {"Bidon", "Argent"}) {
    const drawn::Rect box = drawn::Drawn(*hud->GetHudCell(name));
    for (CItem* item : room->GetItems()) {
      auto* zone = item->GetKind() == kItemZone ? static_cast<CZoneItem*>(item) : nullptr;
      bool under = false;
      for (int y = box.top; zone && y < box.bottom; y += 2)
        for (int x = box.left; x < box.right; x += 2) under = under || zone->ContainsPoint(x, y);
      EXPECT_FALSE(under) << item->GetName() << " under " << name << " " << box;
    }
  }
  RunPasses(clock, 70);
  EXPECT_NE(Log().find("Salle : argent 0"), std::string::npos) << Log();
  EXPECT_TRUE(ShowsMoney("0042"));  // the room keeps the counter shown

  // Leaving the room puts the counter away; coming back counts nothing in again.
  ASSERT_EQ(
      core->GetScriptManager().DoString("SetStateLevel(\"Demo\", \"Phare\", \"Radio\", \"\")"), 0);
  RunPasses(clock, 3);
  EXPECT_FALSE(hud->GetHudCell("Argent")->m_active);
  ASSERT_EQ(
      core->GetScriptManager().DoString("SetStateLevel(\"Demo\", \"Phare\", \"Salle\", \"\")"), 0);
  RunPasses(clock, 70);
  EXPECT_EQ(hud->GetArgent(), 42);
  DestroyEngine();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

// Over a zone its name shows on the info line, and goes when the mouse leaves. A click on the
// shell takes it: the shell leaves the floor, the taken frame shows the object inside it and the
// info line its name inside the screen, which a mouse leaving keeps until the frame empties three
// seconds later.
TEST_F(DemoHud, HoverNamesTheZonesAndAClickTakesTheShell) {
  MouseAt(460, 270);
  RunPasses(clock, 3);
  EXPECT_EQ(Info(), "L'escalier");
  MouseAt(300, 330);
  RunPasses(clock, 3);
  EXPECT_EQ(Info(), "(hidden)");

  const uint32_t shell = 0xFFF0D8C0u;
  EXPECT_TRUE(PixelIs(195, 397, shell));
  MouseAt(195, 397);
  RunPasses(clock, 3);
  EXPECT_EQ(Info(), "Un coquillage");
  display->SetMouseButton(0, true);
  RunPasses(clock, 1);
  display->SetMouseButton(0, false);
  RunPasses(clock, 2);
  EXPECT_NE(Log().find("Salle : coquillage pris"), std::string::npos) << Log();
  EXPECT_STREQ(core->GetCurSceneName(), "Salle");
  EXPECT_FALSE(PixelIs(195, 397, shell));
  EXPECT_EQ(CountOwnedObjects("Coquillage"), 1);
  CHeldObjectFrame* taken = hud->GetTaken();
  EXPECT_TRUE(taken->m_active);
  EXPECT_EQ(taken->GetItem(), core->FindItem("Coquillage"));
  EXPECT_NE(taken->GetItem(), nullptr);
  EXPECT_EQ(Info(), "Vous prenez un coquillage");
  // The shell lies inside the taken frame's picture; the info line's text is drawn inside its box
  // and the screen (the band above the frame, where the frame's fading does not reach).
  auto* object = dynamic_cast<CSprItem*>(taken->GetItem());
  ASSERT_NE(object, nullptr);
  ASSERT_NE(taken->GetTakeBackground(), nullptr);
  const drawn::Rect frame = drawn::Drawn(*taken->GetTakeBackground());
  EXPECT_TRUE(drawn::Drawn(*object).Inside(frame)) << drawn::Drawn(*object) << " in " << frame;
  CLayoutCell* line = hud->GetHudCell("TxtInfo");
  const drawn::Rect band{0, 0, 640, frame.top};
  const std::vector<uint32_t> with = drawn::Grab(band);
  line->SetActive(false);
  RunPasses(clock, 1);
  const drawn::Rect text = drawn::Changed(drawn::Grab(band), with, band);
  line->SetActive(true);
  EXPECT_TRUE(text.Inside(drawn::Place(*line).Around(1))) << text << " in " << drawn::Place(*line);
  EXPECT_TRUE(drawn::Place(*line).Inside(drawn::kScreen)) << drawn::Place(*line);

  MouseAt(300, 330);
  RunPasses(clock, 3);
  EXPECT_EQ(Info(), "Vous prenez un coquillage");
  RunPasses(clock, 200);  // past the frame's three seconds
  EXPECT_EQ(taken->GetItem(), nullptr);
  EXPECT_EQ(Info(), "(hidden)");
  DestroyEngine();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

}  // namespace
