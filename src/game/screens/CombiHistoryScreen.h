// The combination history screen: the combinations the player has performed, five formulas a
// page (object + object = result), with buttons to the first, previous, next and last page.
#pragma once

#include <array>
#include <memory>

#include "game/screens/ScreenModule.h"

namespace Vorngen {

class CCombiHistory;
struct CCombi;
class CCompositeCell;
class CSprItem;

class CCombiHistoryInterface : public CScreenInterface {
 public:
  static constexpr int kRows = 5;
  static constexpr int kElements = 5;
  static constexpr int kOperators = 4;

  CCombiHistoryInterface(int width, int height);
  ~CCombiHistoryInterface() override;

  void ReleaseResources() override;
  void Refresh() override;
  void Release() override;

  // Shows the history's current page and sets the buttons to match.
  void ShowPage();

  CCompositeCell* GetRow(int r) const { return m_rows[r]; }
  CLayoutCell* GetElementCell(int r, int i) const;
  CLayoutCell* GetOperatorCell(int r, int i) const;
  CLayoutCell* GetNavigationCell(int i) const { return m_navigation[i]; }

 protected:
  bool BuildScreen() override;
  void DrawScreen() override;
  void UpdateScreen(int ms) override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;

 private:
  void ClearRows();
  void ShowRecord(CCompositeCell& row, const CCombi& combi);
  void UpdateButtons();
  static CCombiHistory* History();

  std::unique_ptr<CSprItem> m_frame;
  // Owned by the root cell: Start, Previous, Next, End; the rows by the list cell.
  std::array<CLayoutCell*, 4> m_navigation{};
  std::array<CCompositeCell*, kRows> m_rows{};
  bool m_built = false;
};

class CCombiHistoryModule : public CScreenModuleOf<CCombiHistoryInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CCombiHistoryModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
