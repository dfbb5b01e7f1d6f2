// Scripts read through the engine's file manager: archives, loose files and developer mode.
#include <gtest/gtest.h>

#include <string>

#include "authoring/BigFileWriter.h"
#include "authoring/InstallListWriter.h"
#include "core/files/FileManager.h"
#include "core/files/ScriptFileSource.h"
#include "host/Paths.h"
#include "script/Script.h"
#include "script/ScriptManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using Vorngen::CScriptManager;
using Vorngen::ScriptHandle;
using Vorngen::ScriptValue;

struct Owner : IFileManagerOwner {
  bool dev = false;
  bool IsDevelopmentMode() const override { return dev; }
  void SetGameVersion(int, int, int) override {}
};

struct Host : Vorngen::IScriptHost {
  bool dev = false;
  bool IsDevMode() override { return dev; }
  bool IsDebuggerEnabled() override { return false; }
  void OnScriptEvent(ScriptHandle, const char*, const char*, void*, int32_t) override {}
};

bool NoDisc(int, void*) { return false; }

class ScriptFileSourceTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    host::FlushPathCache();
    owner.dev = host.dev = GetParam();
    files.SetOwner(&owner);
    files.SetRoot((dir.Path() / "root").string().c_str());
    files.SetMediaCallback(&NoDisc, nullptr);
    const std::string global = "gLoaded = 'global' ";  // no final line break
    const std::string room = "ROOM = { Update = function(ms) return ms end }\n";
    authoring::CBigFileWriter archive;
    archive.AddFile("scp\\room.scp", room);
    dir.Write("root/CD1/cmn_cmn.bf", archive.Build());
    dir.Write("root/cmn/cmn/Scp/Global.scp", global);
    dir.Write("root/cmn/cmn/Scp/room.scp", room);  // the developer-mode copy
    authoring::CInstallListWriter list;
    list.AddBigFile("cmn_cmn.bf", 0, true);
    list.AddFile("Scp\\Global.scp", 255, false);
    list.AddFile("Scp\\Room.scp", 0, true);
    dir.Write("root/cmn/cmn/ins/install.ins", list.Text());
    ASSERT_TRUE(files.ReadInstallList("INS\\Install.ins"));
    manager.SetSource(&source);
    manager.SetHost(&host);
  }
  void TearDown() override {
    manager.Destroy();
    files.Reset();
    host::FlushPathCache();
  }

  testsupport::TempDir dir;
  Owner owner;
  Host host;
  CFileManager files;
  CScriptFileSource source{files};
  CScriptManager manager;
};

TEST_P(ScriptFileSourceTest, GlobalScriptAndScriptObjectsLoadThroughTheFileManager) {
  ASSERT_TRUE(manager.Create("Scp\\Global.scp"));
  ScriptValue v;
  ASSERT_TRUE(manager.GetValueWithName("gLoaded", &v));
  EXPECT_EQ(v.text, "global");
  ScriptHandle h = CScriptManager::NewScriptHandle();
  ASSERT_TRUE(manager.CreateScript(nullptr, h, "Scp\\Room.scp"));
  EXPECT_TRUE(manager.ScriptUpdate(h, 3));
  EXPECT_FALSE(manager.ScriptUpdate(h, 0));
  testsupport::LogCapture log;
  EXPECT_FALSE(manager.CreateScript(nullptr, CScriptManager::NewScriptHandle(), "Scp\\None.scp"));
  EXPECT_TRUE(log.Contains("Erreur de chargement du script 'Scp\\None.scp'"));
}

INSTANTIATE_TEST_SUITE_P(ArchiveAndDeveloperMode, ScriptFileSourceTest, ::testing::Bool());

}  // namespace
