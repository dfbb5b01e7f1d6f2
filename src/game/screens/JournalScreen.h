// The news journal screen: the journal's entries laid out as two-column spreads with page
// buttons; a click on a video entry plays its video, on a comic entry opens the comic strip, on a
// picture entry shows the picture over the whole screen until the next click.
#pragma once

#include <memory>
#include <string>

#include "game/screens/BookPages.h"
#include "game/screens/ScreenModule.h"

namespace Vorngen {

class CJournal;

class CJournalInterface : public CScreenInterface {
 public:
  CJournalInterface(int width, int height);
  ~CJournalInterface() override;

  void ReleaseResources() override;
  void Refresh() override;
  void Release() override;

  // Page turns, each rebuilding the spread when it happens (the game commands "JournalPrev",
  // "JournalNext", "JournalStart" and "JournalEnd").
  void PrevPage();
  void NextPage();
  void FirstPage();
  void LastPage();

  // A clickable entry's cell name: its prefix, the entry's index and its word (the video, the
  // comic or the picture file). False when the name is not of that form.
  static bool ParseEntryCell(const std::string& name, const char* prefix, int& index,
                             std::string& word);

  CCompositeCell* GetColumn(int k) const { return m_columns[k]; }
  CLayoutCell* GetPictureCell() const { return m_picture; }
  const CPageButtons& GetButtons() const { return m_buttons; }

 protected:
  bool BuildScreen() override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;

 private:
  // The entries from the first that fill the spreads up to the current page; the index of the
  // last spread built.
  int BuildPage();
  void Rebuild(int page);
  void MakeBackground();
  // The entry's cell for that column, or null for an entry that makes none.
  CLayoutCell* MakeEntryCell(int column, size_t index);
  void ShowPicture(const std::string& file);
  void HidePicture();

  CJournal* m_journal = nullptr;
  CCompositeCell* m_spread = nullptr;
  CCompositeCell* m_columns[2] = {};
  CLayoutCell* m_frame = nullptr;
  CLayoutCell* m_picture = nullptr;
  CPageButtons m_buttons;
};

class CJournalModule : public CScreenModuleOf<CJournalInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CJournalModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
