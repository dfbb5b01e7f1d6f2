// The combination history screen opened in the game over the game's history: the page it opens
// on, the paging buttons, the formulas of the rows and the back-to-game button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameScreenFixture.h"
#include "game/MainInterface.h"
#include "game/screens/CombiHistoryScreen.h"
#include "game/stores/CombiHistory.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"

namespace {

using namespace Vorngen;

constexpr const char* kObjectSprite = "Spr\\objet.spr";

class CombiHistoryScreen : public screentest::GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    AddScript("Scp\\Interface\\CombiHistory.scp", "COMBIHISTORY");
    AddScript("Scp\\Interface\\CombiHistoryInterface.scp", "COMBIHISTORYINTERFACE");
    AddSprite("Spr\\I_Formule.SPR", 2);
    AddSprite(kObjectSprite, 1);
    for (const char* button : {"debut", "precedent", "suivant", "fin"})
      AddSprite(std::string("Spr\\I_bricolage_") + button + ".SPR", 4);
  }
  // The game started with these objects as items of the core.
  void StartWith(const std::vector<std::string>& objects) {
    Start();
    for (const std::string& name : objects) {
      auto* item = new CSprItem();
      ASSERT_TRUE(item->Create(name.c_str(), kObjectSprite, -1, 0.5f, 0.5f, 640, 480, true, false));
      game->AddItem(item);
    }
  }
  static CCombi Combi(const std::vector<std::string>& operands,
                      const std::vector<std::string>& results) {
    CCombi combi;
    for (const std::string& name : operands) combi.operands.push_back({{name}});
    for (const std::string& name : results) combi.results.push_back({{name}});
    return combi;
  }
  CCombiHistory& History() { return game->GetCombiHistory(); }
  // The history holds that many records of "A + B = C".
  void Fill(int count) {
    History().ClearCombiHistory();
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(History().AddCombiHistoryEntry(Combi({"A", "B"}, {"C"})));
  }
  CCombiHistoryInterface* OpenHistory() {
    screen = Open<CCombiHistoryInterface>("CombiHistory");
    return screen;
  }
  void Close() {
    game->CloseModule();
    Pass();
  }
  int FilledRows() const {
    int rows = 0;
    for (int r = 0; r < CCombiHistoryInterface::kRows; ++r)
      if (screen->GetElementCell(r, 0)->GetItem()) ++rows;
    return rows;
  }
  // The navigation buttons' enabled flags, Start, Previous, Next, End.
  std::vector<bool> Buttons() const {
    std::vector<bool> enabled;
    for (int i = 0; i < 4; ++i) {
      CItem* button = screen->GetNavigationCell(i)->GetItem();
      enabled.push_back(button && button->IsEnabled());
    }
    return enabled;
  }
  // Which element cells of the row hold a picture, and the operator frames shown (-1: none).
  std::string Row(int r) const {
    std::string shown;
    for (int i = 0; i < CCombiHistoryInterface::kElements; ++i)
      shown += screen->GetElementCell(r, i)->GetItem() ? 'o' : '.';
    shown += ' ';
    for (int i = 0; i < CCombiHistoryInterface::kOperators; ++i) {
      CLayoutCell* cell = screen->GetOperatorCell(r, i);
      auto* sign = static_cast<CSprItem*>(cell->GetItem());
      shown += !cell->m_active ? '.' : sign->m_curFrame == 0 ? '+' : '=';
    }
    return shown;
  }

  CCombiHistoryInterface* screen = nullptr;
};

// Each opening computes the page count from the records and shows the last page.
TEST_F(CombiHistoryScreen, OpensOnTheLastPage) {
  StartWith({"A", "B", "C"});
  struct Case {
    int records, pages, rows;
  };
  for (const Case& c : {Case{0, 1, 0}, Case{1, 1, 1}, Case{5, 1, 5}, Case{6, 2, 1}, Case{10, 2, 5},
                        Case{11, 3, 1}}) {
    SCOPED_TRACE(c.records);
    Fill(c.records);
    ASSERT_NE(OpenHistory(), nullptr) << Log();
    EXPECT_EQ(Puzzle(), "CombiHistory");
    EXPECT_EQ(History().PageCount(), c.pages);
    EXPECT_EQ(History().CurrentPage(), c.pages);
    EXPECT_EQ(FilledRows(), c.rows);
    EXPECT_EQ(Buttons(), (std::vector<bool>{c.pages > 1, c.pages > 1, false, false}));
    Close();
  }
}

// The four buttons page through the history on a left click; a page already reached, or another
// button, changes nothing.
TEST_F(CombiHistoryScreen, TheButtonsTurnThePages) {
  StartWith({"A", "B", "C"});
  Fill(11);
  ASSERT_NE(OpenHistory(), nullptr);
  enum { kStart, kPrevious, kNext, kEnd };
  struct Case {
    int button, code, mouse;
    int page, rows;
  };
  for (const Case& c :
       {Case{kNext, kItemEventClic, 1, 3, 1}, Case{kStart, kItemEventClic, 2, 3, 1},
        Case{kStart, kItemEventRelease, 1, 3, 1}, Case{kStart, kItemEventClic, 1, 1, 5},
        Case{kPrevious, kItemEventClic, 1, 1, 5}, Case{kNext, kItemEventClic, 1, 2, 5},
        Case{kEnd, kItemEventClic, 1, 3, 1}, Case{kPrevious, kItemEventClic, 1, 2, 5}}) {
    SCOPED_TRACE(testing::Message() << c.button << " " << c.code << " " << c.mouse);
    screen->OnItemEvent(screen->GetNavigationCell(c.button), c.code, c.mouse);
    EXPECT_EQ(History().CurrentPage(), c.page);
    EXPECT_EQ(FilledRows(), c.rows);
    EXPECT_EQ(Buttons(), (std::vector<bool>{c.page != 1, c.page > 1, c.page < 3, c.page < 3}));
  }
  Close();
  ASSERT_NE(OpenHistory(), nullptr);
  EXPECT_EQ(History().CurrentPage(), 3);  // the next opening shows the last page again
}

// A row shows the operands then the results, an operator between each two and the equals sign
// after the last operand found; an operand without an item leaves its cell empty and does not
// move the equals sign; a record of more than five elements shows its first five.
TEST_F(CombiHistoryScreen, RowsShowTheFormulas) {
  StartWith({"A", "B", "C", "D", "E", "F", "G"});
  struct Case {
    CCombi combi;
    const char* row;
  };
  const std::vector<Case> cases = {
      {Combi({"A", "B"}, {"C"}), "ooo.. +=.."},
      {Combi({"A"}, {"C"}), "oo... =..."},
      {Combi({"A", "B", "D"}, {"C", "E"}), "ooooo ++=+"},
      {Combi({"X", "B"}, {"C", "D"}), ".ooo. =+.."},
      {Combi({"X"}, {"C"}), ".o... =..."},
      {Combi({"A", "B", "C", "D"}, {"E", "F", "G"}), "ooooo +++="},
      {Combi({"A", "B", "C"}, {"D", "E", "F", "G"}), "ooooo ++=+"},
  };
  History().ClearCombiHistory();
  for (const Case& c : cases) ASSERT_TRUE(History().AddCombiHistoryEntry(c.combi));
  History().AddCombiHistoryEntry(Combi({"A"}, {"B"}));  // a second page, shown first
  ASSERT_NE(OpenHistory(), nullptr);
  screen->OnItemEvent(screen->GetNavigationCell(0), kItemEventClic, 1);
  for (int r = 0; r < CCombiHistoryInterface::kRows; ++r) EXPECT_EQ(Row(r), cases[r].row) << r;
  screen->OnItemEvent(screen->GetNavigationCell(2), kItemEventClic, 1);
  for (int r = 0; r < 2; ++r) EXPECT_EQ(Row(r), cases[5 + r].row) << 5 + r;
  EXPECT_EQ(Row(2), "oo... =...");
  // The operator cells keep their own signs: no element goes past the five element cells.
  for (int r = 0; r < CCombiHistoryInterface::kRows; ++r)
    for (int i = 0; i < CCombiHistoryInterface::kOperators; ++i)
      EXPECT_EQ(screen->GetOperatorCell(r, i)->GetItem()->GetName(), "ope_" + std::to_string(i));
  EXPECT_EQ(screen->GetRow(0)->GetChildren().size(), 9u);
}

// A left release on the back-to-game button leaves; a right one does not. The hint delay is short.
TEST_F(CombiHistoryScreen, BackToGameLeaves) {
  StartWith({});
  ASSERT_NE(OpenHistory(), nullptr);
  CLayoutCell* back = CMainInterface::Get()->GetHudCell("BackToGame");
  ASSERT_NE(back, nullptr);
  screen->OnItemEvent(back, kItemEventRelease, 2);
  Pass();
  EXPECT_EQ(Puzzle(), "CombiHistory");
  screen->OnItemEvent(back, kItemEventRelease, 1);
  Pass();
  EXPECT_EQ(Puzzle(), "");
  EXPECT_EQ(game->GetCurInterface(), CMainInterface::Get());
}

}  // namespace
