// The vending machine: the catalogue's objects in stock on twelve tabs of six by three slots,
// their price in base-20 digits on hover, a confirmation box on click and the purchase on
// "BuyObject".
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "game/inventory/InventoryObject.h"
#include "game/screens/ScreenModule.h"

namespace Vorngen {

class CSprItem;

class CDistributeurInterface : public CScreenInterface {
 public:
  static constexpr int kTabs = 12;
  static constexpr int kColumns = 6;
  static constexpr int kRows = 3;
  static constexpr int kNormalCursor = 8;
  static constexpr int kBuyableCursor = 10;
  static constexpr int kRefusedCursor = 11;

  using Slot = std::pair<int, int>;  // (column, row)
  using TabList = std::map<Slot, CInventoryObject>;

  // An object cell's name parsed: the name (at most 255 bytes), its column and row.
  struct Selection {
    std::string name;
    int column = 0;
    int row = 0;
  };

  CDistributeurInterface(int width, int height);
  ~CDistributeurInterface() override;

  // Rebuilds the grid when asked, then the shared steps.
  bool Update(int ms) override;
  void Release() override;
  bool PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                  CSoundManagerEx* soundManager) override;
  void EndDialog() override;

  // "objdistrib(name column row)" with a name of 1 to 255 bytes; nothing for any other text.
  static std::optional<Selection> ParseObjectCell(const std::string& cellName);
  // The three digit sprites: -1 (or any price below it) hides them, else p in base 20.
  void ShowPrice(int price);

  int GetCursor() const { return m_cursor; }
  int GetCurrentTab() const { return m_currentTab; }
  int GetMoney() const { return m_money; }
  const TabList& GetTabList(int tab) const { return m_tabLists[tab]; }
  CLayoutCell* GetGridCell(int column, int row) const;
  CLayoutCell* GetTabCell(int tab) const { return m_tabCells[tab]; }
  CLayoutCell* GetPriceCell(int index) const { return m_priceCells[index]; }
  CSprItem* GetPriceSprite(int index) const;
  const std::optional<Selection>& GetSelection() const { return m_selected; }

 protected:
  bool BuildScreen() override;
  void UpdateScreen(int ms) override;
  const char* OnScreenCommand(const char* command, const char* arguments) override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;

 private:
  void BuildTabs();
  void FillTabLists();
  void BuildGrid();
  void ClearGrid();
  void ChangeTab(CLayoutCell* cell);
  void HoverObject(CLayoutCell* cell, bool entering);
  void ClickObject(CLayoutCell* cell);
  void BuySelected();
  bool HudHoldsObject();
  void ShowHudText(int textId);
  void ClearHudText();
  const char* Hud(const char* command, const char* arguments);

  int m_cursor = kNormalCursor;
  int m_voiceId = -1;
  std::array<TabList, kTabs> m_tabLists;
  std::array<CLayoutCell*, kTabs> m_tabCells{};
  int m_currentTab = 0;
  std::map<Slot, CLayoutCell*> m_grid;
  int m_money = 0;
  bool m_numbering = false;
  std::array<CLayoutCell*, 3> m_priceCells{};
  CLayoutCell* m_moneyCell = nullptr;
  bool m_rebuild = false;
  std::optional<Selection> m_selected;
  bool m_built = false;
};

class CDistributeurModule : public CScreenModuleOf<CDistributeurInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CDistributeurModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
