// What a display reset releases and restores, in which order, and the quick save around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CoreFakes.h"
#include "engine/CoreLinks.h"

namespace {

using namespace coretest;

// Fixture that gives the core a recording main interface, a recording save manager and one global
// item. They all write to the core's journal, so the effects of a reset can be compared as one
// ordered list.
class CoreDisplayReset : public CoreTest {
 protected:
  CoreDisplayReset() {
    main = new InventoryInterface(core->journal, "main");
    core->SetInterfaces(main, main);
    saves = new RecordingSaveManager(core->journal);
    core->SetSaveManager(saves);
    core->AddItem(new FakeItem(core->journal, "global"));
  }
  // The level name has to be registered before the frame, because LoadLevel only queues a command
  // and ReadLevel looks the file up when that command runs.
  void MakeLevelCurrent() {
    core->levelNames["a.lvl"] = "A";
    core->LoadLevel("a.lvl");
    core->SetCurLevel("A", "D", "S", "");
    core->RunFrame();
  }
  // The journal is cleared first so that entries from the set-up cannot satisfy a search. The
  // returned list is a copy, which a second reset does not touch.
  Journal Reset() {
    core->journal.clear();
    core->ReleaseDeviceResources();
    core->RestoreDeviceResources();
    return core->journal;
  }

  InventoryInterface* main;
  RecordingSaveManager* saves;
};

TEST_F(CoreDisplayReset, ReleasesThenRestoresInOppositeOrder) {
  core->makeTransitions = true;
  core->StartTransition(1);
  core->RunModule(new FakeModule(core->journal, "M"));
  // StartTransition takes effect at once, but RunModule only queues, so M is there to be released
  // only after this frame.
  core->RunFrame();
  EXPECT_EQ(Reset(),
            (Journal{"release global", "release transition", "release M", "release main",
                     "refresh main", "refresh M", "refresh transition", "refresh global"}));
}

TEST_F(CoreDisplayReset, CurrentLevelIsQuickSavedAndLoadedBack) {
  MakeLevelCurrent();
  Journal j = Reset();
  // A missing entry gives the journal's size. The chain of strict comparisons that ends below that
  // size therefore also proves that every entry in it was found.
  auto at = [&](const std::string& e) { return std::find(j.begin(), j.end(), e) - j.begin(); };
  ASSERT_LT(at("save 0"), static_cast<long>(j.size()));
  EXPECT_LT(at("save 0"), at("deactivate S"));
  EXPECT_LT(at("deactivate S"), at("activate S"));
  EXPECT_LT(at("activate S"), at("load -1"));
  EXPECT_LT(at("load -1"), static_cast<long>(j.size()));
}

TEST_F(CoreDisplayReset, FailedQuickSaveIsNotLoadedBack) {
  MakeLevelCurrent();
  // The fake logs the attempt even when it reports failure, so "save 0" is still expected while
  // "load -1" must be absent.
  saves->saveResult = false;
  Journal j = Reset();
  EXPECT_NE(std::find(j.begin(), j.end(), "save 0"), j.end());
  EXPECT_EQ(std::find(j.begin(), j.end(), "load -1"), j.end());
  // A later reset that saves loads its own save back.
  saves->saveResult = true;
  j = Reset();
  EXPECT_NE(std::find(j.begin(), j.end(), "load -1"), j.end());
}

TEST_F(CoreDisplayReset, QuickSaveAndLoadKeepTheInventory) {
  CCoreSaveServices services(*core);
  CSaveManager quick;
  quick.SetServices(&services);
  quick.AddEntry("Inventory", kSaveRecordInventory);
  core->SetSaveManager(&quick);
  // The root is the Datas folder, and the quick save is expected beside it in Users, as checked at
  // the end.
  core->GetFileManager().SetRoot((dir.Path() / "Datas").string().c_str());
  CItem* cle = new FakeItem(core->journal, "Cle");
  CItem* lampe = new FakeItem(core->journal, "Lampe");
  core->AddItem(cle);
  core->AddItem(lampe);
  main->objects = {cle, lampe};
  MakeLevelCurrent();
  // The second round starts from the inventory that the first one put back, so a loss or a changed
  // order that only shows after a reload is caught too.
  for (int reset = 0; reset < 2; ++reset) {
    Reset();
    EXPECT_EQ(main->objects, (std::vector<CItem*>{cle, lampe})) << reset;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Users" / "Save.tmp"));
  // The real manager and its services are locals, so the core gets the fixture's manager back
  // before they go out of scope.
  core->SetSaveManager(saves);
}

TEST_F(CoreDisplayReset, WithoutALevelNothingIsSaved) {
  Journal j = Reset();
  EXPECT_EQ(std::find(j.begin(), j.end(), "save 0"), j.end());
  EXPECT_EQ(std::find(j.begin(), j.end(), "load -1"), j.end());
}

}  // namespace
