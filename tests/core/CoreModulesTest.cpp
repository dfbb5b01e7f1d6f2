// The module stack: running, holding and closing screen modules, and what the core saves and
// restores around them.
#include <gtest/gtest.h>

#include <algorithm>

#include "CoreFakes.h"
#include "display/InputState.h"
#include "support/TempDir.h"

namespace {

using namespace coretest;
using testsupport::TempDir;

// Opens, holds and closes fake screen modules and follows what the core puts aside and brings
// back: the module below, its interface, the cursor, the menu flag, the centred view and the
// level. RunModule and CloseModule are requests that the next frame carries out, so each is
// followed by a frame before its effect is checked. The active module is kept apart from the
// stack, which holds what lies beneath it.
class CoreModules : public CoreTest {
 protected:
  CoreModules() {
    main = new FakeInterface(core->journal, "main");
    // One interface is passed for both arguments, so it is also the one that must be current again
    // once the last module has closed.
    core->SetInterfaces(main, main);
  }

  FakeInterface* main;
};

TEST_F(CoreModules, RunModuleCarriesTheModuleItself) {
  auto* module = new FakeModule(core->journal, "A");
  core->RunModule(module);
  EXPECT_EQ(core->GetActiveModule(), nullptr);
  Frame();
  EXPECT_EQ(core->GetActiveModule(), module);
  EXPECT_TRUE(core->IsModuleRunning());
  // A first module has no other module beneath it, so nothing is stacked, although a module is
  // running.
  EXPECT_TRUE(core->GetModuleStack().empty());
}

TEST_F(CoreModules, NestedModulesCloseBackToWhatOpenedThem) {
  auto* a = new FakeModule(core->journal, "A", true, true);
  auto* b = new FakeModule(core->journal, "B", true, true);
  b->restoresInterface = false;  // the core alone puts A's interface back
  core->RunModule(a);
  Frame();
  EXPECT_EQ(core->GetCurInterface(), a->GetInterface());
  core->RunModule(b);
  Frame();
  EXPECT_EQ(core->GetActiveModule(), b);
  EXPECT_EQ(core->GetCurInterface(), b->GetInterface());
  // Opening B over A pushes two entries, the module and then its interface. Closing B takes both
  // off again, which is why the stack is empty later while A still runs.
  ASSERT_EQ(core->GetModuleStack().size(), 2u);
  EXPECT_EQ(core->GetModuleStack()[0], a);
  EXPECT_EQ(core->GetModuleStack()[1], a->GetInterface());

  core->CloseModule();
  // CloseModule just marks the module. B is still alive here and can be asked; after the next
  // frame the pointer must not be used.
  EXPECT_TRUE(b->IsCloseRequested());
  Frame();
  const Journal& j = core->journal;
  auto deleted = std::find(j.begin(), j.end(), "delete B");
  ASSERT_NE(deleted, j.end());
  EXPECT_EQ(core->GetActiveModule(), a);
  EXPECT_EQ(core->GetCurInterface(), a->GetInterface());
  // The search starts at the deletion of B, so an entry written when A first opened cannot satisfy
  // it.
  EXPECT_NE(std::find(deleted, j.end(), "showcursor A-ui 1"), j.end())
      << "the restored interface is told the input state";
  EXPECT_TRUE(core->GetModuleStack().empty());
  EXPECT_TRUE(core->IsModuleRunning());

  core->CloseModule();
  Frame();
  EXPECT_TRUE(Logged("delete A"));
  EXPECT_EQ(core->GetActiveModule(), nullptr);
  EXPECT_FALSE(core->IsModuleRunning());
  EXPECT_EQ(core->GetCurInterface(), main);
  // The level step runs again and draws the main interface.
  Frame();
  EXPECT_TRUE(Logged("draw main"));
}

// The second frame starts with the module already active. The main interface is expected to be
// drawn as well as the module.
TEST_F(CoreModules, RunningModuleReplacesTheLevelStep) {
  core->RunModule(new FakeModule(core->journal, "A"));
  Frame();
  Frame();
  EXPECT_TRUE(Logged("update A"));
  EXPECT_TRUE(Logged("draw A"));
  EXPECT_TRUE(Logged("draw main"));
}

// Holding the module stops its updates, saves the level's state and deletes the level, in that
// order of dependence: the state has to be taken while the level exists. The saved flag lasts
// until the following frame, and the module resumes after UnholdModule.
TEST_F(CoreModules, HeldModuleLetsTheLevelRunAndRebuildFromItsSavedState) {
  auto* saves = new RecordingSaveManager(core->journal);
  core->SetSaveManager(saves);
  core->levelNames["a.lvl"] = "A";
  core->LoadLevel("a.lvl");
  core->SetCurLevel("A", "D", "S", "");
  Frame();
  core->RunModule(new FakeModule(core->journal, "M"));
  Frame();
  core->HoldModule();
  Frame();
  EXPECT_FALSE(Logged("update M"));
  EXPECT_TRUE(Logged("save warp A"));
  EXPECT_TRUE(Logged("delete A"));
  EXPECT_EQ(core->GetLevelCount(), 0u);
  EXPECT_TRUE(core->IsWarpStateSaved());
  Frame();  // the main loop asks the scripts to rebuild the level
  EXPECT_FALSE(core->IsWarpStateSaved());
  core->UnholdModule();
  Frame();
  EXPECT_TRUE(Logged("update M"));
}

TEST_F(CoreModules, RunningAModuleResetsCursorAndMenuState) {
  core->SetMenuUp(true);
  core->ForceCursor(true);
  core->RunModule(new FakeModule(core->journal, "A"));
  Frame();
  EXPECT_FALSE(core->IsMenuUp());
  EXPECT_FALSE(core->IsForcedCursor());
  EXPECT_TRUE(core->IsCursorReleased());
}

// The centred view is switched off while the module is open and must return without a new
// CenterView call, so the core has to remember it.
TEST_F(CoreModules, ClosingRestoresTheCentredViewAndClearsTheButtons) {
  core->SetCenterMouseOption(true);
  core->CenterView(true);
  core->RunModule(new FakeModule(core->journal, "A"));
  Frame();
  EXPECT_FALSE(core->IsCenteredView());
  // The left and middle buttons are held as the frame that closes the module starts.
  InputState.buttons = 0b101;
  // Bits 0 and 2 of the mask match the indexes given to ButtonDown below. Clearing them keeps a
  // press made in the module from acting on the game behind it.
  core->CloseModule();
  Frame();
  // InputState outlives this test's core, so the held buttons are released for the tests that
  // follow.
  InputState.buttons = 0;
  EXPECT_TRUE(core->IsCenteredView());
  EXPECT_FALSE(core->ButtonDown(0));
  EXPECT_FALSE(core->ButtonDown(2));
}

TEST_F(CoreModules, RootModuleWithoutSetUpIsClosedAtOnce) {
  struct Bare : FakeModule {
    explicit Bare(Journal& j) : FakeModule(j, "bare") {}
    // Calls the base class directly and so skips what FakeModule::Create does. The core then
    // deletes the module in the same frame that opened it.
    bool Create() override { return CScriptedObject::Create(); }
  };
  core->RunModule(new Bare(core->journal));
  Frame();
  EXPECT_TRUE(Logged("delete bare"));
  EXPECT_EQ(core->GetActiveModule(), nullptr);
}

// No fixture is used, because the core has to be destroyed inside the test. At that point A lies
// beneath B, B is active and the third module is still waiting in the queue, so each kind of
// ownership is covered.
TEST(CoreModuleLifetime, ShutdownClosesModulesAndFreesQueuedOnes) {
  Journal journal;
  TempDir dir;
  {
    auto* core = new TestCore(dir.Path().string());
    CoreInstance instance(core);
    core->RunModule(new FakeModule(journal, "A"));
    core->RunFrame();
    core->RunModule(new FakeModule(journal, "B"));
    core->RunFrame();
    core->RunModule(new FakeModule(journal, "queued"));
  }
  // The journal is declared outside the core's scope and can still be read. A count of exactly 1
  // rules out both a leak and a double delete.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "delete A"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "delete B"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "delete queued"), 1);
}

}  // namespace
