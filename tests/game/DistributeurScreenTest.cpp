// The vending machine screen over the game's world: its price digits, the tabs its objects fill,
// the hover and click rules, and a purchase that needs a known, stocked, affordable selection.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/GameScreenFixture.h"
#include "game/inventory/Inventory.h"
#include "game/screens/DistributeurScreen.h"
#include "game/screens/MsgBoxScreen.h"
#include "game/stores/DistribCatalogue.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace {

using namespace Vorngen;
using Distributeur = CDistributeurInterface;

class DistributeurScreen : public screentest::GameScreenTest {
 protected:
  void Start() {
    AddSprite("Spr\\SC_points_barre.SPR", 20);
    AddSprite("spr\\I_distributeur_Onglets.SPR", 24);
    AddFile("scp\\Puzzles\\Distributeur.scp", Script("DISTRIBUTEUR"));
    AddFile(
        "scp\\Puzzles\\DistributeurInterface.scp",
        Script("DISTRIBUTEURINTERFACE", "",
               "function DISTRIBUTEURINTERFACE.ActionNotify(name, event, data, value)\n"
               "  if event == \"RemArgent\" then Log(\"Paye \" .. value .. \"\\n\") end\nend\n"));
    LogPuzzleEnds();
    GameScreenTest::Start();
    // The game stocks its own objects at the start; the machine here sells only the test's.
    Catalogue().ResetDistribStock();
  }
  CDistribCatalogue& Catalogue() { return game->GetDistribCatalogue(); }
  // Objects "O000".. in stock, each at that buy price.
  void Stock(int count, int price = 5) {
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "O%03d", i);
      Catalogue().SetDistribObjectPrice(name, price, 1, 2);
      Catalogue().SetDistribObjectStock(name, 1);
    }
  }
  Distributeur* OpenMachine() {
    Distributeur* screen = Open<Distributeur>("Distributeur");
    if (screen) Pass();  // the grid is built at the first update
    return screen;
  }
  struct Digits {
    bool shown[3];
    int frame[3];
  };
  static Digits Read(const Distributeur& screen) {
    Digits d{};
    for (int i = 0; i < 3; ++i) {
      d.shown[i] = screen.GetPriceSprite(i)->IsVisible();
      d.frame[i] = screen.GetPriceSprite(i)->m_curFrame;
    }
    return d;
  }
};

TEST_F(DistributeurScreen, ObjectCellNamesParseBoundedAndWhole) {
  struct Case {
    std::string cell;
    bool parsed;
    std::string name;
    int column, row;
  };
  const Case cases[] = {
      {"objdistrib(Corde 2 1)", true, "Corde", 2, 1},
      {"OBJDISTRIB(Corde 0 0)", true, "Corde", 0, 0},
      {"objdistrib(" + std::string(255, 'x') + " 5 2)", true, std::string(255, 'x'), 5, 2},
      {"objdistrib(" + std::string(256, 'x') + " 5 2)", false, "", 0, 0},
      {"objdistrib( 1 2)", false, "", 0, 0},
      {"objdistrib(Corde 1)", false, "", 0, 0},
      {"objdistrib(Corde 1 2", false, "", 0, 0},
      {"objdistribCorde 1 2)", false, "", 0, 0},
      {"voiddistrib(1 2)", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell.substr(0, 40));
    const auto parsed = Distributeur::ParseObjectCell(c.cell);
    ASSERT_EQ(parsed.has_value(), c.parsed);
    if (!parsed) continue;
    EXPECT_EQ(parsed->name, c.name);
    EXPECT_EQ(parsed->column, c.column);
    EXPECT_EQ(parsed->row, c.row);
  }
}

// Base-20 digits: the first shown only when not 0, the second when not 0 or the price is 400 or
// more; -1 hides them, and so does any price below it.
TEST_F(DistributeurScreen, PricesShowInBase20AndNegativePricesHide) {
  Start();
  Distributeur* screen = OpenMachine();
  ASSERT_NE(screen, nullptr) << Log();
  struct Case {
    int price;
    Digits digits;
  };
  const Case cases[] = {
      {0, {{false, false, true}, {0, 0, 0}}},     {20, {{false, true, true}, {0, 1, 0}}},
      {400, {{true, true, true}, {1, 0, 0}}},     {419, {{true, true, true}, {1, 0, 19}}},
      {7999, {{true, true, true}, {19, 19, 19}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    screen->ShowPrice(c.price);
    const Digits d = Read(*screen);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(d.shown[i], c.digits.shown[i]) << i;
      if (c.digits.shown[i]) {
        EXPECT_EQ(d.frame[i], c.digits.frame[i]) << i;
      }
    }
  }
  for (const int hidden : {-1, -2, -419}) {
    screen->ShowPrice(419);
    screen->ShowPrice(hidden);
    const Digits d = Read(*screen);
    EXPECT_FALSE(d.shown[0] || d.shown[1] || d.shown[2]) << hidden;
  }
}

// Objects in stock fill six columns, three rows, then the next tab, in name order; one without
// stock is not listed, nor one past the twelfth tab.
TEST_F(DistributeurScreen, ObjectsInStockFillTheTabsInNameOrder) {
  Start();
  Stock(217);
  Catalogue().SetDistribObjectPrice("A-sans-stock", 1, 1, 1);
  Distributeur* screen = OpenMachine();
  ASSERT_NE(screen, nullptr) << Log();
  struct Case {
    int tab, column, row;
    const char* name;
  };
  for (const Case& c : {Case{0, 0, 0, "O000"}, Case{0, 5, 0, "O005"}, Case{0, 0, 1, "O006"},
                        Case{1, 0, 0, "O018"}, Case{11, 5, 2, "O215"}}) {
    const auto& list = screen->GetTabList(c.tab);
    auto found = list.find({c.column, c.row});
    ASSERT_NE(found, list.end()) << c.name;
    EXPECT_EQ(found->second.name, c.name);
  }
  int listed = 0;
  for (int t = 0; t < Distributeur::kTabs; ++t) listed += screen->GetTabList(t).size();
  EXPECT_EQ(listed, 216);
  // The grid of the current tab; another tab rebuilds it at once, the same tab changes nothing.
  ASSERT_NE(screen->GetGridCell(0, 0), nullptr);
  EXPECT_EQ(screen->GetGridCell(0, 0)->m_name, "objdistrib(O000 0 0)");
  CLayoutCell* first = screen->GetGridCell(0, 0);
  screen->OnItemEvent(screen->GetTabCell(0), kItemEventClic, 1);
  EXPECT_EQ(screen->GetGridCell(0, 0), first);
  screen->OnItemEvent(screen->GetTabCell(1), kItemEventClic, 1);
  EXPECT_EQ(screen->GetCurrentTab(), 1);
  EXPECT_EQ(screen->GetGridCell(0, 0)->m_name, "objdistrib(O018 0 0)");
  auto* tab = static_cast<CSprItem*>(screen->GetTabCell(1)->GetItem());
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->m_curFrame, 2);
}

// Hovering: affordable gives cursor 10 and its price; too dear or money not yet told, 11.
TEST_F(DistributeurScreen, HoverTellsWhetherTheObjectCanBeBought) {
  Start();
  Catalogue().SetDistribObjectPrice("Corde", 419, 1, 2);
  Catalogue().SetDistribObjectStock("Corde", 2);
  Distributeur* screen = OpenMachine();
  ASSERT_NE(screen, nullptr) << Log();
  struct Case {
    const char* money;
    int cursor;
  };
  for (const Case& c : {Case{nullptr, 11}, Case{"418", 11}, Case{"419", 10}}) {
    if (c.money) screen->OnCommand("SetArgent", c.money);
    Pass();
    CLayoutCell* cell = screen->GetGridCell(0, 0);
    ASSERT_NE(cell, nullptr);
    screen->OnItemEvent(cell, kItemEventEnter, 0);
    EXPECT_EQ(screen->GetCursor(), c.cursor) << (c.money ? c.money : "none");
    EXPECT_EQ(Read(*screen).frame[2], 19);
    screen->OnItemEvent(cell, kItemEventLeave, 0);
    EXPECT_EQ(screen->GetCursor(), 8);
    EXPECT_FALSE(screen->GetPriceSprite(2)->IsVisible());
  }
  // Three owned already: refused whatever the money, and a click asks nothing.
  for (int i = 0; i < 3; ++i) AddObjectToCaph("Corde", -1);
  screen->OnItemEvent(screen->GetGridCell(0, 0), kItemEventEnter, 0);
  EXPECT_EQ(screen->GetCursor(), 11);
  screen->OnItemEvent(screen->GetGridCell(0, 0), kItemEventClic, 1);
  Pass();
  EXPECT_EQ(Puzzle(), "Distributeur");
}

// A click on an affordable object asks through the message box; "BuyObject" then takes its
// price, one unit of stock, tells the interface's script and lists the machine again.
TEST_F(DistributeurScreen, APurchaseTakesThePriceAndOneUnit) {
  Start();
  Catalogue().SetDistribObjectPrice("Corde", 30, 1, 2);
  Catalogue().SetDistribObjectStock("Corde", 1);
  Distributeur* screen = OpenMachine();
  ASSERT_NE(screen, nullptr) << Log();
  screen->OnCommand("SetArgent", "40");
  Pass();
  screen->OnItemEvent(screen->GetGridCell(0, 0), kItemEventClic, 1);
  ASSERT_TRUE(screen->GetSelection().has_value());
  EXPECT_EQ(screen->GetSelection()->name, "Corde");
  Pass();
  EXPECT_EQ(Puzzle(), "MsgBox");
  screen->OnCommand("BuyObject", "");
  EXPECT_EQ(screen->GetMoney(), 10);
  EXPECT_EQ(Catalogue().GetDistribObjectStock("Corde"), 0);
  EXPECT_EQ(Count(Log(), "Paye 30"), 1u) << Log();
  EXPECT_TRUE(screen->GetTabList(0).empty());
}

// Leaving the machine hides the HUD's money counter at once: a change still counting (a
// purchase made just before) is added to the money there and then, not a second later.
TEST_F(DistributeurScreen, ReleaseSettlesTheMoneyCounter) {
  Start();
  Distributeur* screen = OpenMachine();
  ASSERT_NE(screen, nullptr) << Log();
  hud->SetArgent(50);
  hud->AddArgent(-30);
  Pass();
  ASSERT_EQ(hud->GetArgent(), 50);  // still counting
  game->CloseModule();
  Pass();
  ASSERT_EQ(Puzzle(), "");
  EXPECT_EQ(hud->GetArgent(), 20);
}

// "BuyObject" refuses a selection that is missing, unknown, sold out or too dear: the money,
// the stock and the script are left as they were.
TEST_F(DistributeurScreen, BuyObjectRefusesWhatCannotBeBought) {
  Start();
  Catalogue().SetDistribObjectPrice("Corde", 30, 1, 2);
  Catalogue().SetDistribObjectStock("Corde", 1);
  struct Case {
    const char* what;
    const char* cell;   // clicked first, null for none
    int stock;          // set after the click
    const char* money;  // told after the click
  };
  for (const Case& c : {Case{"nothing selected", nullptr, 1, "40"},
                        Case{"unknown object", "objdistrib(Fantome 0 0)", 1, "40"},
                        Case{"sold out", "objdistrib(Corde 0 0)", 0, "40"},
                        Case{"too dear", "objdistrib(Corde 0 0)", 1, "29"}}) {
    SCOPED_TRACE(c.what);
    Catalogue().SetDistribObjectStock("Corde", 1);
    Distributeur* screen = OpenMachine();
    ASSERT_NE(screen, nullptr) << Log();
    screen->OnCommand("SetArgent", "40");
    if (c.cell) {
      CLayoutCell named(c.cell, 0.5f, 0.5f, 0.1f, 0.1f, 0, -1, true, false);
      screen->OnItemEvent(&named, kItemEventClic, 1);
    }
    Catalogue().SetDistribObjectStock("Corde", c.stock);
    screen->OnCommand("SetArgent", c.money);
    const int money = screen->GetMoney();
    screen->OnCommand("BuyObject", "");
    EXPECT_EQ(screen->GetMoney(), money);
    EXPECT_EQ(Catalogue().GetDistribObjectStock("Corde"), c.stock);
    EXPECT_EQ(Count(Log(), "Paye"), 0u);
    game->CloseModule();  // the message box, when the click opened one
    Pass(2);
    while (!Puzzle().empty()) {
      game->CloseModule();
      Pass(2);
    }
  }
}

}  // namespace
