// The ideogram book screen on the demo data root: its spreads of the opening texts and the
// ideograms learnt, the page buttons and their sound, "FirstPage", both screen names and leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameScreenFixture.h"
#include "game/screens/IdeogramBookScreen.h"
#include "game/stores/IdeogramBook.h"
#include "script/ScriptManager.h"

namespace {

using namespace Vorngen;
using Names = std::vector<std::string>;

class IdeogramBookScreen : public screentest::GameScreenTest {
 protected:
  CIdeogrammeInterface* Book() const {
    return dynamic_cast<CIdeogrammeInterface*>(game->GetCurInterface());
  }
  // The page sounds the book raised through the HUD since the last call.
  int PageSounds() {
    float sounds = 0.0f;
    CScriptFunction::GetGlobalFloat("gPageSounds", sounds);
    game->GetScriptManager().DoString("gPageSounds = 0");
    return static_cast<int>(sounds);
  }
  void CountPageSounds() {
    ASSERT_EQ(game->GetScriptManager().DoString(
                  "gPageSounds = 0\n"
                  "function INTERFACE.ActionNotify(name, event, data, value)\n"
                  "  if event == \"SoundEvent\" and name == \"N_Page\" then\n"
                  "    gPageSounds = gPageSounds + 1\n"
                  "  end\n"
                  "end\n"),
              0);
  }
  static std::string Sprite(int entry, int ideogram) {
    return "BookWSpr( " + std::to_string(entry) + " " + CIdeogramBook::GetIdeogramSprite(ideogram) +
           " )";
  }
  static std::string Text(int entry) { return "BookWTxt" + std::to_string(entry); }
};

// Seven ideograms learnt: the opening spread (the title alone, then the four texts), two spreads
// of three ideograms to a column, then the last ideogram; the book opens on its third spread.
// The buttons turn it with the page sound; a refused turn plays none and changes nothing. Signs
// and texts are drawn apart, inside their pages.
TEST_F(IdeogramBookScreen, SevenIdeogramsMakeThreeSpreadsTurnedByTheButtons) {
  Start();
  CIdeogramBook& book = game->GetIdeogramBook();
  book.ResetIdeogramBook();
  for (int ideogram = 0; ideogram < 7; ++ideogram) ASSERT_TRUE(book.LearnIdeogram(ideogram));
  Open("Ideogramme");
  CIdeogrammeInterface* screen = Book();
  ASSERT_NE(screen, nullptr) << Log();
  EXPECT_EQ(Puzzle(), "Ideogramme");
  EXPECT_EQ(book.PageCount(), 3);
  EXPECT_EQ(book.CurrentPage(), 3);
  const Names spreads[3][2] = {
      {{Text(0)}, {Text(1), Text(2), Text(3), Text(4)}},
      {{Sprite(5, 0), Text(6), Sprite(7, 1), Text(8), Sprite(9, 2), Text(10)},
       {Sprite(11, 3), Text(12), Sprite(13, 4), Text(14), Sprite(15, 5), Text(16)}},
      {{Sprite(17, 6), Text(18)}, {}},
  };
  auto expectSpread = [&](int page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(book.CurrentPage(), page);
    EXPECT_EQ(CellNames(screen->GetColumn(0)), spreads[page - 1][0]);
    EXPECT_EQ(CellNames(screen->GetColumn(1)), spreads[page - 1][1]);
    const CPageButtons& b = screen->GetButtons();
    EXPECT_EQ(Enabled(b.GetCell(CPageButtons::kStart)), page != 1);
    EXPECT_EQ(Enabled(b.GetCell(CPageButtons::kPrevious)), page > 1);
    EXPECT_EQ(Enabled(b.GetCell(CPageButtons::kNext)), page < 3);
    EXPECT_EQ(Enabled(b.GetCell(CPageButtons::kEnd)), page < 3);
  };
  expectSpread(3);
  // Drawn, each sign and each text of a spread lies inside its page, none over another.
  auto expectApart = [&] {
    for (int k = 0; k < 2; ++k) EXPECT_EQ(Crowded(*screen->GetColumn(k)), "") << k;
  };
  expectApart();
  CountPageSounds();
  struct Turn {
    CPageButtons::Button button;
    int page;
    bool sound;
  };
  for (const Turn& t :
       {Turn{CPageButtons::kNext, 3, false}, Turn{CPageButtons::kEnd, 3, false},
        Turn{CPageButtons::kStart, 1, true}, Turn{CPageButtons::kPrevious, 1, false},
        Turn{CPageButtons::kStart, 1, false}, Turn{CPageButtons::kNext, 2, true},
        Turn{CPageButtons::kPrevious, 1, true}, Turn{CPageButtons::kEnd, 3, true},
        Turn{CPageButtons::kPrevious, 2, true}}) {
    SCOPED_TRACE(testing::Message() << t.button << " to " << t.page);
    screen->OnItemEvent(screen->GetButtons().GetCell(t.button), kItemEventRelease, 1);  // no turn
    screen->OnItemEvent(screen->GetButtons().GetCell(t.button), kItemEventClic, 2);     // no turn
    screen->OnItemEvent(screen->GetButtons().GetCell(t.button), kItemEventClic, 1);
    expectSpread(t.page);
    EXPECT_EQ(PageSounds(), t.sound ? 1 : 0);
  }
  expectApart();  // the full spread of six ideograms
  // "FirstPage" turns without the sound; no command has an answer, none reaches the HUD.
  EXPECT_EQ(screen->OnCommand("firstpage", ""), nullptr);
  expectSpread(1);
  EXPECT_EQ(PageSounds(), 0);
  EXPECT_EQ(screen->OnCommand("IsKnownIdeogram", "3"), nullptr);
  // The book opens again on its last spread; without ideograms it is the opening alone.
  game->CloseModule();
  RunPasses(clock, 1);
  book.ResetIdeogramBook();
  Open("ideogrammeviainventaire");
  ASSERT_NE(Book(), nullptr);
  screen = Book();
  EXPECT_EQ(Puzzle(), "Ideogramme");
  EXPECT_EQ(book.PageCount(), 1);
  EXPECT_EQ(CellNames(screen->GetColumn(0)), (Names{Text(0)}));
  EXPECT_EQ(CellNames(screen->GetColumn(1)), (Names{Text(1), Text(2), Text(3), Text(4)}));
  for (int b = 0; b < CPageButtons::kButtonCount; ++b)
    EXPECT_FALSE(Enabled(screen->GetButtons().GetCell(b))) << b;
}

// The book has the 1024 x 768 design; the HUD's back-to-game button closes it at a left release,
// with no "EndPuzzle".
TEST_F(IdeogramBookScreen, TheBackToGameButtonClosesTheBook) {
  Start();
  CInterface* under = game->GetCurInterface();
  Open("Ideogramme");
  CIdeogrammeInterface* screen = Book();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetScreenWidth(), 1024);
  EXPECT_EQ(screen->GetScreenHeight(), 768);
  CLayoutCell* back = hud->GetHudCell("BackToGame");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->m_active);
  screen->OnItemEvent(back, kItemEventClic, 1);
  RunPasses(clock, 1);
  EXPECT_EQ(Puzzle(), "Ideogramme");
  screen->OnItemEvent(back, kItemEventRelease, 1);
  RunPasses(clock, 1);
  EXPECT_EQ(Puzzle(), "");
  EXPECT_EQ(game->GetCurInterface(), under);
  EXPECT_EQ(Log().find("EndPuzzle"), std::string::npos);
}

}  // namespace
