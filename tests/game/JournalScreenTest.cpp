// The journal screen on the demo data root: its spreads built from the entries, the page
// commands and buttons, an entry taller than a column, the clickable entries' cell names and the
// enlarged picture, and leaving by the back-to-game button.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "authoring/JpegWriter.h"
#include "game/GameScreenFixture.h"
#include "game/screens/JournalScreen.h"
#include "game/stores/Journal.h"
#include "ui/JpegItem.h"
#include "ui/SprItem.h"

namespace {

using namespace Vorngen;
using Names = std::vector<std::string>;

class JournalScreen : public screentest::GameScreenTest {
 protected:
  CJournalInterface* Journal() const {
    return dynamic_cast<CJournalInterface*>(game->GetCurInterface());
  }
  void Add(const char* command, const std::string& arguments) {
    game->OnCommand(command, arguments.c_str());
  }
  void ExpectButtons(int page, int count) {
    const CPageButtons& b = Journal()->GetButtons();
    EXPECT_EQ(Enabled(b.GetCell(CPageButtons::kStart)), page != 1);
    EXPECT_EQ(Enabled(b.GetCell(CPageButtons::kPrevious)), page > 1);
    EXPECT_EQ(Enabled(b.GetCell(CPageButtons::kNext)), page < count);
    EXPECT_EQ(Enabled(b.GetCell(CPageButtons::kEnd)), page < count);
  }
  CJournal& Entries() { return game->GetJournal(); }
};

// An empty journal opens on page 1 of 1 with its buttons off; the page commands do nothing
// without the journal up. The back-to-game button leaves without "EndPuzzle".
TEST_F(JournalScreen, AnEmptyJournalOpensOnItsOnlyPage) {
  Start();
  for (const char* command : {"JournalNext", "JournalPrev", "JournalStart", "JournalEnd"})
    EXPECT_EQ(game->OnCommand(command, ""), nullptr) << command;
  CInterface* under = game->GetCurInterface();
  Open("journal");
  ASSERT_NE(Journal(), nullptr) << Log();
  EXPECT_EQ(Puzzle(), "Journal");
  EXPECT_EQ(Entries().CurrentPage(), 1);
  EXPECT_EQ(Entries().PageCount(), 1);
  EXPECT_TRUE(CellNames(Journal()->GetColumn(0)).empty());
  ExpectButtons(1, 1);
  ASSERT_NE(Journal()->GetBackground(), nullptr);
  EXPECT_EQ(Journal()->GetBackground()->GetFileName(), "Jpg\\I_JournalFond.jpg");
  // A display reset drops the background and makes it again.
  Journal()->ReleaseResources();
  EXPECT_EQ(Journal()->GetBackground(), nullptr);
  Journal()->Refresh();
  ASSERT_NE(Journal()->GetBackground(), nullptr);
  CLayoutCell* back = hud->GetHudCell("BackToGame");
  ASSERT_NE(back, nullptr);
  Journal()->OnItemEvent(back, kItemEventClic, 1);
  Journal()->OnItemEvent(back, kItemEventRelease, 1);
  RunPasses(clock, 1);
  EXPECT_EQ(Puzzle(), "");
  EXPECT_EQ(game->GetCurInterface(), under);
  EXPECT_EQ(Log().find("EndPuzzle"), std::string::npos);
}

// Entries overflowing the left column go on in the right one and then on the next spreads, each
// once and in order, each drawn inside its column and clear of the others; the journal opens on
// its last spread. The commands and the buttons turn the pages; a turn past either end rebuilds
// nothing.
TEST_F(JournalScreen, EntriesFillTheSpreadsInOrderAndThePagesTurn) {
  Start();
  const std::vector<int> texts = {3001, 3002, 3004, 3007, 1853, 1854, 1855, 1856, 2077, 2078,
                                  2079, 2080, 2081, 2082, 2083, 5011, 5012, 5013, 5021, 5022};
  // The film's thumbnail and the lighthouse's sprite each between two texts.
  const size_t film = 4, sprite = 11;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i == film) Add("AddNewsVideo", "3006 Spr\\I_Journal_Film.spr Hnm\\Demo.hnm");
    if (i + 1 == sprite) Add("AddNewsSpr", "Spr\\I_Journal_Phare.spr");
    Add("AddNewsText", std::to_string(texts[i]));
  }
  Add("AddNewsPicture", "3003 Jpg\\I_Journal_Lampe.jpg Jpg\\I_Journal_Lampe.jpg");
  Add("AddNewsText", "3001");  // repeats: refused
  const size_t count = texts.size() + 3;
  ASSERT_EQ(Entries().Entries().size(), count);
  Open("Journal");
  CJournalInterface* screen = Journal();
  ASSERT_NE(screen, nullptr) << Log();
  const int pages = Entries().PageCount();
  ASSERT_GE(pages, 2);
  EXPECT_EQ(Entries().CurrentPage(), pages);
  ExpectButtons(pages, pages);
  // A turn past the last page keeps the very cells and background.
  const CLayoutCell* first = screen->GetColumn(0)->GetChildren().front();
  const CJpegItem* background = screen->GetBackground();
  game->OnCommand("JournalNext", "");
  game->OnCommand("JournalEnd", "");
  EXPECT_EQ(screen->GetColumn(0)->GetChildren().front(), first);
  EXPECT_EQ(screen->GetBackground(), background);
  // From the first page to the last by the commands, every entry once, in order.
  game->OnCommand("JournalStart", "");
  std::vector<std::string> seen;
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(Entries().CurrentPage(), page);
    ExpectButtons(page, pages);
    for (int k = 0; k < 2; ++k) {
      EXPECT_TRUE(screen->GetColumn(k)->CanArrange(8));
      EXPECT_EQ(Crowded(*screen->GetColumn(k)), "") << k;  // drawn inside, none over another
      for (const std::string& name : CellNames(screen->GetColumn(k))) seen.push_back(name);
    }
    EXPECT_FALSE(CellNames(screen->GetColumn(0)).empty());
    if (page < pages) {
      EXPECT_FALSE(CellNames(screen->GetColumn(1)).empty());
    }
    game->OnCommand("JournalNext", "");
  }
  Names expected;
  for (size_t i = 0; i < count - 1; ++i)
    expected.push_back(i == film ? "JournalWVid( " + std::to_string(i) + " Hnm\\Demo.hnm )"
                       : i == sprite
                           ? "JournalWSpr( " + std::to_string(i) + " Spr\\I_Journal_Phare.spr )"
                           : "JournalWTxt" + std::to_string(i));
  expected.push_back("JournalWPic( " + std::to_string(count - 1) + " Jpg\\I_Journal_Lampe.jpg )");
  EXPECT_EQ(seen, expected);
  // The buttons send the same commands.
  screen->OnItemEvent(screen->GetButtons().GetCell(CPageButtons::kStart), kItemEventClic, 1);
  EXPECT_EQ(Entries().CurrentPage(), 1);
  first = screen->GetColumn(0)->GetChildren().front();
  game->OnCommand("JournalPrev", "");
  EXPECT_EQ(screen->GetColumn(0)->GetChildren().front(), first);
  screen->OnItemEvent(screen->GetButtons().GetCell(CPageButtons::kNext), kItemEventRelease, 1);
  EXPECT_EQ(Entries().CurrentPage(), 1);
  screen->OnItemEvent(screen->GetButtons().GetCell(CPageButtons::kNext), kItemEventClic, 1);
  EXPECT_EQ(Entries().CurrentPage(), 2);
  screen->OnItemEvent(screen->GetButtons().GetCell(CPageButtons::kEnd), kItemEventClic, 1);
  EXPECT_EQ(Entries().CurrentPage(), pages);
  screen->OnItemEvent(screen->GetButtons().GetCell(CPageButtons::kPrevious), kItemEventClic, 1);
  EXPECT_EQ(Entries().CurrentPage(), pages - 1);
}

// An entry taller than a column gets a column of its own, cut to the column's height and its
// sprite clipped at the column's bottom; the entries after it go on as usual.
TEST_F(JournalScreen, AnEntryTallerThanAColumnTakesAColumnOfItsOwn) {
  AddSprite("Spr\\Grand.spr", 1, 40, 700);
  Start();
  struct Case {
    std::vector<std::string> entries;  // "T<id>" a text, "S" the tall sprite
    std::vector<std::pair<Names, Names>> spreads;
  };
  const std::string tall = "Spr\\Grand.spr";
  auto sprite = [&](int i) { return "JournalWSpr( " + std::to_string(i) + " " + tall + " )"; };
  const Case cases[] = {
      {{"T3001", "S", "T3002"}, {{{"JournalWTxt0"}, {sprite(1)}}, {{"JournalWTxt2"}, {}}}},
      {{"S", "T3001"}, {{{sprite(0)}, {"JournalWTxt1"}}}},
      {{"T3001", "T3002", "S"}, {{{"JournalWTxt0", "JournalWTxt1"}, {sprite(2)}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.size());
    Entries().ClearJournal();
    for (const std::string& e : c.entries)
      if (e == "S")
        Add("AddNewsSpr", tall);
      else
        Add("AddNewsText", e.substr(1));
    Open("Journal");
    CJournalInterface* screen = Journal();
    ASSERT_NE(screen, nullptr) << Log();
    ASSERT_EQ(Entries().PageCount(), static_cast<int>(c.spreads.size()));
    game->OnCommand("JournalStart", "");
    for (size_t page = 0; page < c.spreads.size(); ++page) {
      SCOPED_TRACE(page);
      EXPECT_EQ(CellNames(screen->GetColumn(0)), c.spreads[page].first);
      EXPECT_EQ(CellNames(screen->GetColumn(1)), c.spreads[page].second);
      for (int k = 0; k < 2; ++k)
        for (CLayoutCell* cell : screen->GetColumn(k)->GetChildren()) {
          if (cell->m_name.rfind("JournalWSpr", 0) != 0) continue;
          EXPECT_FLOAT_EQ(cell->m_height, 1.0f - kBookSpacing);
          auto* item = static_cast<CSprItem*>(cell->GetItem());
          EXPECT_EQ(item->GetClipBottom(), 395);  // the column's bottom on the 480 rows
        }
      game->OnCommand("JournalNext", "");
    }
    game->CloseModule();
    RunPasses(clock, 1);
  }
}

// A picture taller than a column is cut at the column's bottom, not drawn down the screen.
TEST_F(JournalScreen, APictureTallerThanAColumnIsCutAtItsBottom) {
  AddFile("Jpg\\Grand.jpg",
          authoring::BuildJpeg({100, 460, std::vector<uint32_t>(100 * 460, 0xFFFF0000u)}));
  Start();
  Add("AddNewsPicture", "10 Jpg\\Grand.jpg --");
  Open("Journal");
  CJournalInterface* screen = Journal();
  ASSERT_NE(screen, nullptr) << Log();
  ASSERT_EQ(CellNames(screen->GetColumn(0)), (Names{"JournalWPic( 0 Jpg\\Grand.jpg )"}));
  EXPECT_EQ(Entries().PageCount(), 1);
  auto* picture = static_cast<CJpegItem*>(screen->GetColumn(0)->GetChildren()[0]->GetItem());
  EXPECT_EQ(picture->GetClipBottom(), 395);
  RunPasses(clock, 1);
  EXPECT_TRUE(PixelIs(120, 300, 0xFFFF0000u));  // inside the column
  EXPECT_TRUE(PixelIs(120, 390, 0xFFFF0000u));
  EXPECT_FALSE(PixelIs(120, 420, 0xFFFF0000u));  // below it: the journal's paper
  EXPECT_TRUE(PixelIs(120, 420, 0xFF30302Cu));
}

// The clickable entries' cell names give their number and their word, whatever its length; a
// picture entry enlarges over the whole screen until clicked, unless it is marked "--".
TEST_F(JournalScreen, PictureEntriesEnlargeAndCellNamesGiveTheirWord) {
  const std::string longName(300, 'v');
  struct Name {
    std::string name;
    const char* prefix;
    bool parsed;
    int index;
    std::string word;
  };
  for (const Name& n :
       {Name{"JournalWVid( 3 Hnm\\Demo.hnm )", "JournalWVid", true, 3, "Hnm\\Demo.hnm"},
        Name{"journalwcom( 12 BDGardien )", "JournalWCom", true, 12, "BDGardien"},
        Name{"JournalWPic( 0 " + longName + " )", "JournalWPic", true, 0, longName},
        Name{"JournalWPic(7 a.jpg)", "JournalWPic", true, 7, "a.jpg)"},
        Name{"JournalWPic( x a.jpg )", "JournalWPic", false, 0, ""},
        Name{"JournalWPic( 2 )", "JournalWPic", true, 2, ")"},
        Name{"JournalWPic( 2", "JournalWPic", false, 0, ""},
        Name{"JournalWPic 2 a.jpg", "JournalWPic", false, 0, ""},
        Name{"JournalWVid( 2 a.hnm )", "JournalWPic", false, 0, ""}}) {
    int index = 0;
    std::string word;
    EXPECT_EQ(CJournalInterface::ParseEntryCell(n.name, n.prefix, index, word), n.parsed) << n.name;
    if (!n.parsed) continue;
    EXPECT_EQ(index, n.index) << n.name;
    EXPECT_EQ(word, n.word) << n.name;
  }
  Start();
  Add("AddNewsPicture", "10 Jpg\\I_Journal_Lampe.jpg Jpg\\I_Journal_Lampe.jpg");
  Add("AddNewsPicture", "11 Jpg\\I_Journal_BD.jpg --");
  Open("Journal");
  CJournalInterface* screen = Journal();
  ASSERT_NE(screen, nullptr) << Log();
  const Names names = CellNames(screen->GetColumn(0));
  ASSERT_EQ(names, (Names{"JournalWPic( 0 Jpg\\I_Journal_Lampe.jpg )",
                          "JournalWPic( 1 Jpg\\I_Journal_BD.jpg )"}));
  CLayoutCell* enlargeable = screen->GetColumn(0)->GetChildren()[0];
  CLayoutCell* fixed = screen->GetColumn(0)->GetChildren()[1];
  EXPECT_TRUE(enlargeable->m_visible);
  EXPECT_FALSE(fixed->m_visible);
  CLayoutCell* picture = screen->GetPictureCell();
  EXPECT_FALSE(picture->m_active);
  EXPECT_FALSE(picture->m_visible);
  screen->OnItemEvent(enlargeable, kItemEventClic, 2);  // the right button: nothing
  EXPECT_FALSE(picture->m_active);
  screen->OnItemEvent(enlargeable, kItemEventClic, 1);
  EXPECT_TRUE(picture->m_active);
  EXPECT_TRUE(picture->m_visible);
  auto* shown = dynamic_cast<CJpegItem*>(picture->GetItem());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetName(), "JpgPicture");
  EXPECT_EQ(shown->GetFileName(), "Jpg\\I_Journal_Lampe.jpg");
  // Over everything: a click anywhere reaches it, and closes it.
  EXPECT_EQ(screen->GetRootCell()->HitTest(0.5f, 0.5f), picture);
  screen->OnItemEvent(picture, kItemEventClic, 1);
  EXPECT_FALSE(picture->m_active);
  EXPECT_FALSE(picture->m_visible);
  EXPECT_EQ(picture->GetItem(), nullptr);
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

}  // namespace
