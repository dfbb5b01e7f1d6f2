// The scripted-object root: script creation at Init, single destruction, close requests and the
// design size taken from the core.
#include <gtest/gtest.h>

#include "CoreFakes.h"
#include "support/LogCapture.h"

namespace {

using namespace coretest;
using testsupport::LogCapture;

// Seeds the fake core's script files with three in-memory sources, so Init finds exactly those
// paths and reports another, such as missing.scp, as a failed load.
class ScriptedObject : public CoreTest {
 protected:
  ScriptedObject() {
    core->scriptFiles.files["scp\\Puzzle.scp"] = "PUZZLE = {}\n";
    core->scriptFiles.files["a.scp"] = "A = {}\n";
    core->scriptFiles.files["b.scp"] = "B = {}\n";
  }
  // Asks the script manager itself, so a destroyed script is proved gone there and not just
  // forgotten by the module.
  bool Filed(ScriptHandle handle) const {
    return core->GetScriptManager().FindScript(handle) != nullptr;
  }
};

TEST_F(ScriptedObject, InitWithoutScriptKeepsNoHandle) {
  FakeModule module(core->journal, "m");
  LogCapture log;
  EXPECT_TRUE(module.Init("Puzzle", "", 50.0f));
  EXPECT_EQ(module.GetScriptHandle(), kNoScript);
  EXPECT_EQ(module.GetTypeName(), "Puzzle");
  EXPECT_FLOAT_EQ(module.GetValue(), 50.0f);
  // No script was created, so Release has nothing to ask the manager for and the log must stay
  // empty.
  module.Release();
  EXPECT_EQ(log.Text(), "");
}

TEST_F(ScriptedObject, ScriptIsCreatedOnceAndDestroyedOnce) {
  // Declared outside the inner block so that it outlives the module and also catches what the
  // module's destructor logs.
  LogCapture log;
  ScriptHandle handle;
  {
    FakeModule module(core->journal, "m");
    ASSERT_TRUE(module.Init("Interface", "scp\\Puzzle.scp", 100.0f));
    handle = module.GetScriptHandle();
    EXPECT_NE(handle, kNoScript);
    EXPECT_TRUE(Filed(handle));
    EXPECT_EQ(module.GetScriptManager(), &core->GetScriptManager());
    module.RequestClose();
    module.Release();
    // Release also clears the close request made just before it, so a module set up again does not
    // start out closing.
    EXPECT_FALSE(module.IsCloseRequested());
    EXPECT_FALSE(Filed(handle));
    module.Release();
    EXPECT_EQ(module.GetScriptManager(), nullptr);
  }
  // Neither the second release nor the destructor asked for the script again.
  EXPECT_EQ(log.Text().find("Script introuvable"), std::string::npos) << log.Text();
}

TEST_F(ScriptedObject, HandlesAreNewForEachScript) {
  FakeModule a(core->journal, "a"), b(core->journal, "b");
  ASSERT_TRUE(a.Init("A", "a.scp", 1.0f));
  ASSERT_TRUE(b.Init("B", "b.scp", 1.0f));
  EXPECT_NE(a.GetScriptHandle(), b.GetScriptHandle());
  EXPECT_TRUE(Filed(a.GetScriptHandle()));
  EXPECT_TRUE(Filed(b.GetScriptHandle()));
}

TEST_F(ScriptedObject, MissingScriptIsReportedButTheObjectStaysUsable) {
  LogCapture log;
  FakeModule module(core->journal, "m");
  EXPECT_FALSE(module.Init("A", "missing.scp", 1.0f));
  EXPECT_TRUE(log.Contains("Erreur de chargement du script 'missing.scp'"));
  EXPECT_EQ(module.GetScriptFile(), "missing.scp");
  // After a failed load the test only requires that the handle finds no script; it does not
  // require kNoScript.
  EXPECT_FALSE(Filed(module.GetScriptHandle()));
  EXPECT_TRUE(module.Update(0));
}

TEST_F(ScriptedObject, DesignSizeFollowsTheGameResolution) {
  FakeModule module(core->journal, "m");
  // 640 is the width before Init. The core's size is changed before Init runs, and the module
  // reports the new size afterwards.
  EXPECT_EQ(module.GetDesignWidth(), 640);
  core->SetGameSize(1024, 768);
  module.Init("A", nullptr, 1.0f);
  EXPECT_EQ(module.GetDesignWidth(), 1024);
  EXPECT_EQ(module.GetDesignHeight(), 768);
}

TEST_F(ScriptedObject, InitKeepsTheStoredScriptFileWhenGivenNone) {
  FakeModule module(core->journal, "m");
  ASSERT_TRUE(module.Init("A", "a.scp", 1.0f));
  ScriptHandle first = module.GetScriptHandle();
  module.Release();
  // A null path means the stored one: Release kept "a.scp", so this Init loads it again, under a
  // new handle.
  ASSERT_TRUE(module.Init("A", nullptr, 1.0f));
  EXPECT_EQ(module.GetScriptFile(), "a.scp");
  EXPECT_NE(module.GetScriptHandle(), first);
  EXPECT_TRUE(Filed(module.GetScriptHandle()));
}

}  // namespace
