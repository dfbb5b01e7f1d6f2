// Menu and pages through the C++ calls: activation runs the build script, which makes the items;
// re-activation rebuilds them; names compare exactly; the page step survives handlers that
// delete items or the page itself.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "support/LogCapture.h"
#include "ui/JpegItem.h"
#include "ui/Menu.h"
#include "ui/Page.h"

namespace uitest {
namespace {

// A background picture that always loads.
class TestPicture : public CJpegItem {
 public:
  // Skips the file and the window: it only sets the name, the position and a 1 x 1 size, then
  // reports success, so activating a page never depends on a picture file.
  bool Create(const char* name, const char*, CDirectDrawWindow*, float x, float y) override {
    Setup(name, x, y, 1, 1);
    return true;
  }
};

class MenuTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    core->makeTransitions = true;
    // The factory is global to the process, so the previous one is kept for TearDown to put back.
    m_previousPictures = SetJpegItemFactory([]() -> CPictureItem* { return new TestPicture(); });
    // The build script's Initialize makes the page's items through Build().
    ScriptCall("Build", [this] {
      ++builds;
      for (const char* name : {"OK", "Cancel"}) {
        // Each item writes its updates, draws and deletion to the items journal, but not its
        // creation. It is registered with both the core and the page, so a test can delete it
        // through the core and see what the page's table does.
        auto* item = new JournalItem(items, name);
        core->AddItem(item);
        building->AddItem(name, item);
      }
    });
    core->scriptFiles.files["scp\\BuildMain.scp"] =
        "BUILDMAIN = {}\nfunction BUILDMAIN.Initialize() Build() end\n";
    // Each run appends its step to gWidget, so Update(40) adds "main 40;". Widgets() returns the
    // text gathered so far and empties it.
    core->scriptFiles.files["scp\\Main.scp"] =
        "MAIN = {}\nfunction MAIN.Update(ms) gWidget = (gWidget or '') .. 'main ' .. ms .. ';' "
        "end\n";
    ASSERT_TRUE(menu.Create("Menu", "", "", 100));
    main = AddPage("Main", "scp\\Main.scp");
    other = AddPage("Other", "");
  }
  void TearDown() override {
    // Pages still in the menu are deleted here, while the journal their items write to and the
    // core are still up.
    menu.Release();
    SetJpegItemFactory(m_previousPictures);
    UiTest::TearDown();
  }
  CPage* AddPage(const char* name, const char* script) {
    // The menu owns the page once AddPage accepts it: SupPage and Release delete it, so tests must
    // not.
    auto* page = new CPage();
    EXPECT_TRUE(page->Create(name, "jpg\\back.jpg", &core->GetWindow(), "scp\\BuildMain.scp",
                             script, &menu));
    EXPECT_TRUE(menu.AddPage(name, page));
    return page;
  }
  // building has to be set before ActivePage, because the build script runs inside that call and
  // Build() adds its items to whatever page building points at.
  bool Activate(CPage* page) {
    building = page;
    return menu.ActivePage(page->GetName().c_str());
  }
  std::vector<std::string> Names(CPage* page) {
    std::vector<std::string> names;
    for (CItem* item : page->GetItems()) names.push_back(item ? item->GetName() : "-");
    return names;
  }

  // Declared before menu so that it is destroyed after it; items deleted with the menu still write
  // here.
  coretest::Journal items;
  CMenu menu;
  CPage* main = nullptr;
  CPage* other = nullptr;
  CPage* building = nullptr;
  int builds = 0;

 private:
  JpegItemFactory m_previousPictures = nullptr;
};

TEST_F(MenuTest, ActivationBuildsTheItemsAndReactivationRebuildsThem) {
  ASSERT_TRUE(Activate(main));
  EXPECT_TRUE(Logged("start transition 30"));
  EXPECT_TRUE(main->IsActive());
  EXPECT_EQ(menu.GetCurrentPage(), main);
  ASSERT_NE(main->GetBackgroundItem(), nullptr);
  EXPECT_EQ(main->GetBackgroundItem()->GetName(), "Background");
  EXPECT_EQ(Names(main), (std::vector<std::string>{"OK", "Cancel"}));
  ASSERT_TRUE(Activate(main));
  EXPECT_EQ(builds, 2);
  // Only the first build's items are deleted; the second pair, with the same names, is alive in
  // the page.
  EXPECT_EQ(items, (coretest::Journal{"delete OK", "delete Cancel"}));
  EXPECT_EQ(Names(main), (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_NE(main->FindItemPtr("OK"), nullptr);
  // Switching pages deletes the first one's items and picture; its script stays.
  items.clear();
  // Other shares the build script, so it gets its own OK and Cancel; the two deletions checked
  // below are Main's.
  ASSERT_TRUE(Activate(other));
  EXPECT_FALSE(main->IsActive());
  EXPECT_EQ(main->GetBackgroundItem(), nullptr);
  EXPECT_TRUE(main->GetItems().empty());
  EXPECT_NE(main->GetScriptHandle(), kNoScript);
  EXPECT_EQ(other->GetScriptHandle(), kNoScript);
  EXPECT_EQ(items, (coretest::Journal{"delete OK", "delete Cancel"}));
}

TEST_F(MenuTest, NamesOfPagesAndItemsCompareExactly) {
  testsupport::LogCapture log;
  ASSERT_TRUE(Activate(main));
  // Drops the first activation's transition line, so the check below can only match the failed
  // call: the transition starts even though the name is not found, and Main stays current.
  core->journal.clear();
  EXPECT_FALSE(menu.ActivePage("main"));
  EXPECT_TRUE(Logged("start transition 30"));
  EXPECT_TRUE(log.Contains("Erreur( CMenu \\ ActivePage ) : Erreur page inexistant !"));
  EXPECT_EQ(menu.GetCurrentPage(), main);
  EXPECT_TRUE(main->IsActive());
  EXPECT_EQ(menu.FindPagePtr("MAIN"), nullptr);
  EXPECT_TRUE(log.Contains("Erreur( CMenu \\ FindPagePtr ) : Erreur page MAIN inexistant !"));
  EXPECT_EQ(main->FindItemPtr("ok"), nullptr);
  EXPECT_TRUE(log.Contains("Erreur( CPage \\ FindItemPtr ) : Erreur item ok introuvable !"));
  // The name is already taken, so the call is refused whatever the item is; a null item under a
  // new name is accepted.
  EXPECT_FALSE(main->AddItem("OK", nullptr));
  EXPECT_TRUE(log.Contains("Erreur( CPage \\ AddItem ) : Erreur item existant !"));
  EXPECT_FALSE(main->SupItem("cancel"));
  EXPECT_TRUE(main->SupItem("Cancel"));
  EXPECT_EQ(Names(main), (std::vector<std::string>{"OK"}));
  // Can live on the stack because the duplicate name is refused and the menu never takes ownership
  // of it.
  CPage twin;
  EXPECT_FALSE(menu.AddPage("Main", &twin));
  EXPECT_TRUE(log.Contains("Erreur( CMenu \\ AddPage ) : Erreur page existant !"));
  EXPECT_FALSE(menu.SupPage("other"));
  EXPECT_TRUE(log.Contains("Erreur( CMenu \\ SupPage ) : Erreur page inexistant !"));
}

TEST_F(MenuTest, UpdateRunsTheItemsThenThePageScriptSkippingNullEntries) {
  ASSERT_TRUE(Activate(main));
  EXPECT_TRUE(main->AddItem("none", nullptr));
  // Empties the script's text so that the check below sees this step alone.
  Widgets();
  items.clear();
  menu.Update(40);
  menu.Draw();
  EXPECT_EQ(items, (coretest::Journal{"update OK 40", "update Cancel 40", "draw OK 0 0",
                                      "draw Cancel 0 0"}));
  EXPECT_EQ(Widgets(), "main 40;");
  ASSERT_TRUE(Activate(other));  // no page script
  items.clear();
  menu.Update(50);
  EXPECT_EQ(items, (coretest::Journal{"update OK 50", "update Cancel 50"}));
  EXPECT_EQ(Widgets(), "");
}

TEST_F(MenuTest, PageStepSurvivesHandlersThatDeleteItemsOrThePage) {
  ASSERT_TRUE(Activate(main));
  // The cast holds because Build() makes nothing but JournalItem objects.
  auto* ok = static_cast<JournalItem*>(main->FindItemPtr("OK"));
  auto* cancel = main->FindItemPtr("Cancel");
  // OK's update deletes Cancel (a script's DestroyItem) and adds a new item to the table.
  ok->onUpdate = [&] {
    core->DeleteItem(cancel);
    auto* late = new JournalItem(items, "Late");
    core->AddItem(late);
    main->AddItem("Late", late);
    ok->onUpdate = nullptr;
  };
  items.clear();
  menu.Update(10);
  menu.Draw();
  // Cancel is deleted before its turn and so never updated, while Late, added during the same
  // step, is still reached by it.
  EXPECT_EQ(items, (coretest::Journal{"update OK 10", "delete Cancel", "update Late 10",
                                      "draw OK 0 0", "draw Late 0 0"}));
  // A deleted item leaves a null entry in its place instead of closing the gap, so the positions
  // of the others do not shift during the step.
  EXPECT_EQ(Names(main), (std::vector<std::string>{"OK", "-", "Late"}));
  // OK's update removes its own page.
  ok->onUpdate = [&] { menu.SupPage("Main"); };
  items.clear();
  menu.Update(20);
  EXPECT_EQ(items, (coretest::Journal{"update OK 20", "delete OK", "delete Late"}));
  EXPECT_EQ(menu.GetCurrentPage(), nullptr);
  EXPECT_EQ(menu.GetPageCount(), 1u);
  // With no current page, both calls must simply do nothing.
  menu.Update(30);
  menu.Draw();
}

TEST_F(MenuTest, ReleaseDeletesEveryPageAndRebuildLeavesThePageInactive) {
  ASSERT_TRUE(Activate(main));
  // Rebuild drops the items and deactivates the page but keeps its script; the items come back
  // only with the next activation.
  main->Rebuild();
  EXPECT_FALSE(main->IsActive());
  EXPECT_TRUE(main->GetItems().empty());
  EXPECT_NE(main->GetScriptHandle(), kNoScript);
  ASSERT_TRUE(Activate(main));
  EXPECT_EQ(Names(main), (std::vector<std::string>{"OK", "Cancel"}));
  items.clear();
  // Other was never activated and has no items, so the journal shows only Main's two. TearDown
  // calls Release again, so it must also work on an empty menu.
  menu.Release();
  EXPECT_EQ(menu.GetPageCount(), 0u);
  EXPECT_EQ(menu.GetCurrentPage(), nullptr);
  EXPECT_EQ(items, (coretest::Journal{"delete OK", "delete Cancel"}));
}

}  // namespace
}  // namespace uitest
