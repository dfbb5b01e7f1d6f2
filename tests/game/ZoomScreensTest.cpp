// The zoom screens over the demo's panorama: their picture and page commands, the pages browsed
// with the HUD's arrows, the burnt paper's animation and the formula books' hot spots.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/DrawnRects.h"
#include "game/GameScreenFixture.h"
#include "game/screens/ZoomScreens.h"
#include "ui/JpegItem.h"
#include "ui/SprItem.h"
#include "ui/items/TxtItem.h"

namespace {

using namespace Vorngen;

class ZoomScreensTest : public screentest::GameScreenTest {
 protected:
  // The text of the HUD's active text area.
  std::string Shown() const {
    CLayoutCell* area = hud->GetActiveTextArea();
    auto* item = area ? dynamic_cast<CTxtItem*>(area->GetItem()) : nullptr;
    return item && item->GetText() ? item->GetText() : "(no text)";
  }
  // "up down": 1 where the arrow is hit-testable, 0 where not, - where inactive.
  std::string Arrows() const {
    std::string state;
    for (const char* name : {"TxtUp", "TxtDown"}) {
      CLayoutCell* arrow = HudCell(name);
      state += !arrow || !arrow->m_active ? '-' : arrow->m_visible ? '1' : '0';
    }
    return state;
  }
  void Release(CInterface* screen, const char* cell) {
    screen->OnItemEvent(HudCell(cell), kItemEventRelease, 1);
  }
};

// The torn letter's three pages: the first shown, browsed down and up with the arrows; the arrow
// towards the end reached is not hit-testable and browsing past it does nothing.
TEST_F(ZoomScreensTest, TheArrowsBrowseThePages) {
  StartInScene();
  auto* zoom = Open<CQZ8ZoomerInterface>("zoomlettredechiree");
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(Puzzle(), "QZ8Zoomer");
  ASSERT_EQ(zoom->GetPages().size(), 3u);
  ASSERT_NE(hud->GetActiveTextArea(), nullptr);
  EXPECT_TRUE(hud->GetActiveTextArea()->m_active);
  struct Step {
    const char* arrow;
    unsigned page;
    const char* arrows;
    const char* text;
  };
  EXPECT_EQ(Arrows(), "01");
  EXPECT_NE(Shown().find("premier morceau"), std::string::npos) << Shown();
  for (const Step& s : {Step{"TxtUp", 0, "01", "premier"}, Step{"TxtDown", 1, "11", "deuxi\xE8me"},
                        Step{"TxtDown", 2, "10", "dernier"}, Step{"TxtDown", 2, "10", "dernier"},
                        Step{"TxtUp", 1, "11", "deuxi\xE8me"}}) {
    SCOPED_TRACE(std::string(s.arrow) + " to " + std::to_string(s.page));
    Release(zoom, s.arrow);
    EXPECT_EQ(zoom->GetCurrentPage(), s.page);
    EXPECT_EQ(Arrows(), s.arrows);
    EXPECT_NE(Shown().find(s.text), std::string::npos) << Shown();
  }
  // "ResetText" keeps the pages; "DisplayText" shows the current page again.
  zoom->OnCommand("ResetText", "");
  EXPECT_EQ(zoom->GetPages().size(), 3u);
  zoom->OnCommand("DisplayText", "");
  EXPECT_EQ(zoom->GetCurrentPage(), 1u);
  EXPECT_NE(Shown().find("deuxi\xE8me"), std::string::npos) << Shown();
  // The back-to-game button closes the screen without telling the scene.
  Click(zoom, HudCell("BackToGame"));
  Pass(2);
  EXPECT_EQ(Puzzle(), "");
  EXPECT_EQ(Count(Log(), "EndPuzzle"), 0u);
}

// "AddText" takes only a non-zero number; a single page leaves both arrows inactive.
TEST_F(ZoomScreensTest, PagesAreNonZeroNumbersAndOnePageHasNoArrows) {
  StartInScene();
  // The default interface script adds no page.
  game->RunModule(new CQZ8ZoomerModule(nullptr, nullptr));
  Pass();
  auto* zoom = dynamic_cast<CQZ8ZoomerInterface*>(game->GetCurInterface());
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(Puzzle(), "QZ8Zoomer");
  for (const char* argument : {"0", "abc", "", "-"}) zoom->OnCommand("AddText", argument);
  zoom->OnCommand("AddText", nullptr);
  EXPECT_TRUE(zoom->GetPages().empty());
  zoom->OnCommand("DisplayText", "");
  EXPECT_EQ(Arrows(), "--");
  zoom->OnCommand("addtext", "3106");
  zoom->OnCommand("DisplayText", "");
  ASSERT_EQ(zoom->GetPages().size(), 1u);
  EXPECT_EQ(zoom->GetPages()[0], 3106);
  EXPECT_EQ(Arrows(), "--");
  EXPECT_NE(Shown().find("formules"), std::string::npos) << Shown();
}

// "SetBackground" puts the picture in the root cell, a second one replaces it, an empty argument
// or a picture that cannot be read removes it.
TEST_F(ZoomScreensTest, TheBackgroundIsReplacedOrRemoved) {
  StartInScene();
  auto* zoom = Open<CQZ8ZoomerInterface>("ZoomLettreDechiree");
  ASSERT_NE(zoom, nullptr);
  CCompositeCell* root = zoom->GetRootCell();
  ASSERT_NE(dynamic_cast<CJpegItem*>(root->GetItem()), nullptr);
  zoom->OnCommand("SetBackground", "Jpg\\zoom_livres.jpg");
  auto* picture = dynamic_cast<CJpegItem*>(root->GetItem());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetName(), "background");
  zoom->OnCommand("SetBackground", "");
  EXPECT_EQ(root->GetItem(), nullptr);
  zoom->OnCommand("SetBackground", "Jpg\\zoom_papier.jpg");
  EXPECT_NE(root->GetItem(), nullptr);
  zoom->Draw();
}

// The burnt paper burns once, a frame every 100 ms, then stays on its last frame.
TEST_F(ZoomScreensTest, TheBurntPaperBurnsOnceAndStaysOnItsLastFrame) {
  StartInScene();
  auto* paper = Open<CZoomPapierBruleInterface>("ZoomPapierBrule");
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(Puzzle(), "ZoomPapierBrule");
  CSprItem* burn = paper->GetBurnSprite();
  ASSERT_NE(burn, nullptr);
  ASSERT_EQ(burn->m_frameCount, 6);
  int last = burn->m_curFrame;
  for (int i = 0; i < 60; ++i) {
    Pass(1, 20);
    EXPECT_GE(burn->m_curFrame, last);  // never back to the start
    last = burn->m_curFrame;
  }
  EXPECT_EQ(burn->m_curFrame, 5);
  paper->Draw();
  EXPECT_EQ(paper->GetPages().size(), 2u);
  // Every frame burns the sheet alone: without the burn, what lies under each frame is one
  // colour, the sheet's, and not the table round it.
  EXPECT_EQ(drawn::FramesOutside(*burn, drawn::kScreen), "");
  burn->SetVisible(false);
  Pass();
  for (int frame = 0; frame < burn->m_frameCount; ++frame) {
    burn->m_curFrame = frame;
    const std::vector<uint32_t> under = drawn::Grab(drawn::Drawn(*burn));
    ASSERT_FALSE(under.empty()) << frame;
    EXPECT_EQ(std::count(under.begin(), under.end(), under.front()),
              static_cast<std::ptrdiff_t>(under.size()))
        << frame << ": " << drawn::Drawn(*burn);
  }
}

// The formula books have six hot spots, or eight when "nZoomLivreL" is 1; several share the name
// W2093.
TEST_F(ZoomScreensTest, TheFormulaBooksHaveSixOrEightHotSpots) {
  StartInScene();
  struct Case {
    const char* setting;
    size_t spots;
    size_t named2093;
  };
  for (const Case& c : {Case{"nZoomLivreL = 0", 6, 3}, Case{"nZoomLivreL = 1", 8, 3},
                        Case{"nZoomLivreL = 2", 6, 3}}) {
    SCOPED_TRACE(c.setting);
    Do(c.setting);
    auto* books = Open<CZoomLivresFormulesInterface>("ZoomLivresFormules");
    ASSERT_NE(books, nullptr);
    EXPECT_EQ(Puzzle(), "ZoomLivresFormules");
    ASSERT_EQ(books->GetHotSpots().size(), c.spots);
    size_t named = 0;
    for (CLayoutCell* spot : books->GetHotSpots()) named += spot->m_name == "W2093";
    EXPECT_EQ(named, c.named2093);
    CLayoutCell* first = books->GetHotSpots()[0];
    EXPECT_EQ(books->GetRootCell()->FindCell(first->m_name.c_str()), first);
    // Pointing sends the HUD "DisplayInfo" with the spot's name and leaving "ClearInfo".
    books->OnItemEvent(first, kItemEventEnter, 0);
    books->OnItemEvent(first, kItemEventLeave, 0);
    Click(books, HudCell("BackToGame"));
    Pass(2);
    EXPECT_EQ(Puzzle(), "");
  }
}

}  // namespace
