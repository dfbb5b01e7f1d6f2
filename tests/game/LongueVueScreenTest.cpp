// The telescope over the demo's panorama: the state the scripts give it, the lines the player
// speaks on a first visit timed with the system clock, a display reset, and the "EndPuzzle" on
// leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/DrawnRects.h"
#include "game/GameScreenFixture.h"
#include "game/screens/LongueVueScreen.h"

namespace {

using namespace Vorngen;

class LongueVueTest : public screentest::GameScreenTest {
 protected:
  void OpenTelescope(const char* setting = "") {
    StartInScene();
    Do(setting);
    telescope = Open<CLongueVueInterface>("LongueVue");
    ASSERT_NE(telescope, nullptr);
    ASSERT_EQ(Puzzle(), "LongueVue");
  }
  // Runs frames of 100 ms for that long; the lines started on the way, in order.
  std::vector<int> Run(int ms) {
    std::vector<int> started;
    for (int t = 0; t < ms; t += 100) {
      const int before = telescope->GetPlayingLine();
      Pass(1, 100);
      const int now = telescope->GetPlayingLine();
      if (now != -1 && now != before) started.push_back(now);
    }
    return started;
  }
  void EndLine(int line) { telescope->OnCommand("EndOfVoixOff", std::to_string(line).c_str()); }

  CLongueVueInterface* telescope = nullptr;
};

// With the boat in view, line 2026 a second after opening, then line 2025 two seconds after 2026
// began, once it has ended; without the boat only 2025, two seconds after opening; none on a
// later visit.
TEST_F(LongueVueTest, TheLinesOfAFirstVisit) {
  struct Step {
    int ms;                    // frames of 100 ms run for that long
    int end;                   // then the line ended by its command, -1 none
    std::vector<int> started;  // the lines started during the frames
  };
  struct Case {
    const char* setting;
    bool figure;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"", true, {{900, -1, {}}, {200, -1, {2026}}, {3000, 2026, {}}, {100, -1, {2025}}}},
      {"bGardienRentre = 1", false, {{2000, -1, {}}, {300, -1, {2025}}}},
      {"bFirstTimeIn39L = 1", true, {{5000, -1, {}}}},
      {"bQILunetteL = 1", true, {{5000, -1, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    OpenTelescope(c.setting);
    EXPECT_EQ(telescope->IsFigureShown(), c.figure);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.ms);
      EXPECT_EQ(Run(step.ms), step.started);
      if (step.end != -1) {
        EXPECT_EQ(telescope->GetPlayingLine(), step.end) << "a line still playing delays the next";
        EndLine(step.end);
        EXPECT_EQ(telescope->GetPlayingLine(), -1);
      }
    }
    EndLine(telescope->GetPlayingLine());
    EXPECT_EQ(telescope->GetVoiceState(), 4);
    EXPECT_EQ(Run(3000), std::vector<int>{});
    Vorngen::DestroyEngine();
  }
}

// "EndOfVoixOff" ends only the line being spoken.
TEST_F(LongueVueTest, OnlyTheEndOfTheSpokenLineEndsIt) {
  OpenTelescope();
  Run(1200);
  ASSERT_EQ(telescope->GetPlayingLine(), 2026);
  EndLine(2025);
  EXPECT_EQ(telescope->GetPlayingLine(), 2026);
  telescope->OnCommand("endofvoixoff", "2026");
  EXPECT_EQ(telescope->GetPlayingLine(), -1);
  // Leaving while a line plays ends it quietly.
  Run(2100);
  ASSERT_EQ(telescope->GetPlayingLine(), 2025);
  Click(telescope, HudCell("BackToGame"));
  Pass(2);
  EXPECT_EQ(Puzzle(), "");
  EXPECT_EQ(Count(Log(), "Erreur"), 0u) << Log();
}

// A display reset gives the HUD's cells back once and rebuilds the items, reading the state
// globals again; the door is drawn open when "ePorte40L" is 1, inside the screen.
TEST_F(LongueVueTest, ADisplayResetRebuildsTheViewAndReadsTheStateAgain) {
  OpenTelescope();
  EXPECT_TRUE(telescope->IsFigureShown());
  EXPECT_FALSE(telescope->IsDoorOpen());
  ASSERT_NE(telescope->GetView(), nullptr);
  ASSERT_NE(telescope->GetDoor(), nullptr);
  CLayoutCell* back = HudCell("BackToGame");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->m_active);
  telescope->ReleaseResources();
  EXPECT_EQ(telescope->GetView(), nullptr);
  EXPECT_FALSE(back->m_active);  // the HUD has its cells back
  telescope->ReleaseResources();
  Do("bGardienRentre = 1 bPorteNezOuverte = 1");
  telescope->Refresh();
  EXPECT_FALSE(telescope->IsFigureShown());
  EXPECT_TRUE(telescope->IsDoorOpen());
  ASSERT_NE(telescope->GetView(), nullptr);
  EXPECT_TRUE(back->m_active);  // lent again
  telescope->Draw();
  Pass();
  // The open door and the keeper's boat are drawn on the view, inside the screen.
  ASSERT_NE(telescope->GetDoor(), nullptr);
  ASSERT_NE(telescope->GetFigure(), nullptr);
  EXPECT_EQ(drawn::FramesOutside(*telescope->GetDoor(), drawn::kScreen), "");
  EXPECT_EQ(drawn::FramesOutside(*telescope->GetFigure(), drawn::kScreen), "");
  // Leaving by the back-to-game button tells the scene, and the HUD's cells go back.
  Click(telescope, back);
  EXPECT_EQ(Count(Log(), "Scene LongueVue EndPuzzle"), 1u) << Log();
  Pass(2);
  EXPECT_EQ(Puzzle(), "");
  EXPECT_FALSE(back->m_active);
}

// A screen closed after a display reset gave the HUD its cells back does not give them back a
// second time: the HUD's state since the reset is not overwritten by the one saved at opening.
TEST_F(LongueVueTest, ClosingAfterADisplayResetGivesTheHudBackOnce) {
  OpenTelescope();
  CLayoutCell* back = HudCell("BackToGame");
  ASSERT_NE(back, nullptr);
  telescope->ReleaseResources();
  EXPECT_FALSE(back->m_active);
  hud->ShowBackToGame(true);  // the HUD's own state after the reset
  game->CloseModule();
  Pass(2);
  EXPECT_EQ(Puzzle(), "");
  EXPECT_TRUE(back->m_active);
}

}  // namespace
