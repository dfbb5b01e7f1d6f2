// The ideogram book screen: the book's opening texts, then the picture and the text of each
// ideogram learnt, three to a page column and two columns to a spread, with page buttons.
#pragma once

#include <memory>

#include "game/screens/BookPages.h"
#include "game/screens/ScreenModule.h"

namespace Vorngen {

class CIdeogramBook;

class CIdeogrammeInterface : public CScreenInterface {
 public:
  CIdeogrammeInterface(int width, int height);
  ~CIdeogrammeInterface() override;

  void ReleaseResources() override;
  void Refresh() override;
  void Release() override;

  CCompositeCell* GetColumn(int k) const { return m_columns[k]; }
  const CPageButtons& GetButtons() const { return m_buttons; }

 protected:
  bool BuildScreen() override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;
  // "FirstPage": back to the first spread, without the page sound; null for every command.
  const char* OnScreenCommand(const char* command, const char* arguments) override;

 private:
  // The entries from the first that fill the spreads up to the current page.
  void BuildPage();
  void ShowPage(int page);
  void MakeBackground();
  CLayoutCell* MakeEntryCell(size_t index);

  CIdeogramBook* m_book = nullptr;
  CCompositeCell* m_bookCell = nullptr;
  CCompositeCell* m_columns[2] = {};
  CPageButtons m_buttons;
};

class CIdeogrammeModule : public CScreenModuleOf<CIdeogrammeInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  // Both screen names open the same book.
  explicit CIdeogrammeModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
