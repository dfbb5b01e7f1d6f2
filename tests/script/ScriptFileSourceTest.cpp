// Scripts read through the engine's file manager: archives, loose files and developer mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "authoring/BigFileWriter.h"
#include "authoring/InstallListWriter.h"
#include "core/files/FileManager.h"
#include "core/files/ScriptFileSource.h"
#include "host/CodePage.h"
#include "host/Paths.h"
#include "script/LuaDebugLink.h"
#include "script/Script.h"
#include "script/ScriptManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using Vorngen::CFileManager;
using Vorngen::CScriptFileSource;
using Vorngen::CScriptManager;
using Vorngen::IFileManagerOwner;
using Vorngen::ScriptHandle;
using Vorngen::ScriptValue;

// The owner answers the file manager, the Host below answers the script manager. SetUp gives both
// the same flag, since the two sides would otherwise look for a script in different places.
struct Owner : IFileManagerOwner {
  bool dev = false;
  bool IsDevelopmentMode() const override { return dev; }
  void SetGameVersion(int, int, int) override {}
};

// The debugger is linked to the socket when one is named.
struct Host : Vorngen::IScriptHost {
  bool dev = false;
  std::string socket;
  bool IsDevMode() override { return dev; }
  bool IsDebuggerEnabled() override { return !socket.empty(); }
  std::unique_ptr<Vorngen::ILuaDebugLink> CreateDebugLink() override {
    return std::make_unique<Vorngen::CSocketDebugLink>(socket);
  }
  void OnScriptEvent(ScriptHandle, const char*, const char*, void*, int32_t) override {}
};

// Answers every media request with false: a test has no disc to offer.
bool NoDisc(int, void*) { return false; }

class ScriptFileSourceTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The path cache belongs to no fixture, so it is emptied here and again in TearDown to keep
    // one test's temporary folder out of the next.
    host::FlushPathCache();
    owner.dev = host.dev = GetParam();
    files.SetOwner(&owner);
    files.SetRoot((dir.Path() / "root").string().c_str());
    files.SetMediaCallback(&NoDisc, nullptr);
  }
  // The room's script in the archive, the main one there too or loose; the developer-mode
  // copies of both.
  void MakeRoot(const std::string& global, const std::string& room, bool globalArchived) {
    authoring::CBigFileWriter archive;
    if (globalArchived) archive.AddFile("scp\\Global.scp", global);
    archive.AddFile("scp\\room.scp", room);
    dir.Write("root/CD1/cmn_cmn.bf", archive.Build());
    // The loose copies exist in both modes with the same text as the archived ones, so only the
    // name a script is loaded under tells which copy was read.
    dir.Write("root/cmn/cmn/Scp/Global.scp", global);
    dir.Write("root/cmn/cmn/Scp/room.scp", room);
    authoring::CInstallListWriter list;
    list.AddBigFile("cmn_cmn.bf", 0, true);
    // The entry has to agree with where the file was put above: 0 and true for the archive, 255
    // and false for the loose copy.
    list.AddFile("Scp\\Global.scp", globalArchived ? 0 : 255, globalArchived);
    list.AddFile("Scp\\Room.scp", 0, true);
    dir.Write("root/cmn/cmn/ins/install.ins", list.Text());
    // The list is asked for in another letter case than it was written in. A failed ASSERT leaves
    // only MakeRoot, not the calling test, which would then run without a source or host.
    ASSERT_TRUE(files.ReadInstallList("INS\\Install.ins"));
    manager.SetSource(&source);
    manager.SetHost(&host);
  }
  // Goes from user to used: the scripts end while their files can still be reached, and the file
  // manager is reset before the temporary folder goes.
  void TearDown() override {
    manager.Destroy();
    files.Reset();
    host::FlushPathCache();
  }

  // Members are destroyed in reverse order, so the folder goes last. The source is built on the
  // file manager and has to stay declared after it.
  testsupport::TempDir dir;
  Owner owner;
  Host host;
  CFileManager files;
  CScriptFileSource source{files};
  CScriptManager manager;
};

TEST_P(ScriptFileSourceTest, GlobalScriptAndScriptObjectsLoadThroughTheFileManager) {
  MakeRoot("gLoaded = 'global' ",  // no final line break
           "ROOM = { Update = function(ms) return ms end }\n", false);
  ASSERT_TRUE(manager.Create("Scp\\Global.scp"));
  ScriptValue v;
  ASSERT_TRUE(manager.GetValueWithName("gLoaded", &v));
  EXPECT_EQ(v.text, "global");
  ScriptHandle h = CScriptManager::NewScriptHandle();
  ASSERT_TRUE(manager.CreateScript(nullptr, h, "Scp\\Room.scp"));
  // Update returns its argument, so 3 gives true and 0 gives false: the result is the handler's
  // number, not whether it ran.
  EXPECT_TRUE(manager.ScriptUpdate(h, 3));
  EXPECT_FALSE(manager.ScriptUpdate(h, 0));
  testsupport::LogCapture log;
  EXPECT_FALSE(manager.CreateScript(nullptr, CScriptManager::NewScriptHandle(), "Scp\\None.scp"));
  EXPECT_TRUE(log.Contains("Erreur de chargement du script 'Scp\\None.scp'"));
}

INSTANTIATE_TEST_SUITE_P(ArchiveAndDeveloperMode, ScriptFileSourceTest, ::testing::Bool());

// The script debugger stops in a script by the name the game gives it, in any letter case and
// with either slash, whether the script is read from a big-file archive ("=SCP\GLOBAL.SCP") or,
// in developer mode, from its loose copy (its full path).
using ScriptDebuggerTest = ScriptFileSourceTest;

TEST_P(ScriptDebuggerTest, StopsInAScriptByTheNameTheGameGivesIt) {
  // A socket name is what turns the debugger on in Host, so it is set before Create.
  host.socket = (dir.Path() / "dbg.sock").string();
  MakeRoot(
      "gCount = 0\n"                // 1
      "gCount = gCount + 1\n"       // 2
      "gCount = gCount + 2\n",      // 3
      "ROOM = {}\n"                 // 1
      "function ROOM.Update(ms)\n"  // 2
      "  return ms\n"               // 3
      "end\n",                      // 4
      true);
  const std::string commands = dir.Write("commands.txt",
                                         "break scp/global.scp 2\n"
                                         "break SCP\\room.SCP 3\n"
                                         "wait\n"
                                         "print gCount\n"
                                         "continue\n"
                                         "wait\n"
                                         "print ms\n"
                                         "continue\n")
                                   .string();
  const char* bin = std::getenv("ENGINE_BIN_DIR");
  // The debugger client is a process of its own, because this one is halted at the breakpoints.
  // Its error output is joined to the rest and so counts in the exact comparison at the end.
  FILE* client = popen((std::string(bin ? bin : ".") + "/scriptdbg --socket " + host.socket +
                        " --timeout 30 < " + commands + " 2>&1")
                           .c_str(),
                       "r");
  ASSERT_NE(client, nullptr);
  char line[512];
  // Reading this line blocks until the client listens; a manager created earlier could find nobody
  // at the socket.
  ASSERT_NE(std::fgets(line, sizeof line, client), nullptr);
  EXPECT_EQ(std::string(line), "listening on " + host.socket + "\n");

  ASSERT_TRUE(manager.Create("scp\\Global.scp"));
  ScriptHandle h = CScriptManager::NewScriptHandle();
  ASSERT_TRUE(manager.CreateScript(nullptr, h, "Scp\\Room.scp"));
  EXPECT_TRUE(manager.ScriptUpdate(h, 3));
  ScriptValue count;
  ASSERT_TRUE(manager.GetValueWithName("gCount", &count));
  // 0 + 1 + 2: the main script ran to its end after the stop.
  EXPECT_EQ(count.number, 3.0f);
  manager.Destroy();  // says goodbye and closes the link
  // The loop below ends only when the client closes its output, so the link has to be closed
  // before it.
  std::string output;
  while (std::fgets(line, sizeof line, client)) output += line;
  EXPECT_EQ(pclose(client), 0) << output;

  // Archived, the scripts are named by their data names; loose, by their full paths.
  const std::string folder =
      GetParam() ? host::ToUpper1252(files.GetRoot()) + "CMN\\CMN\\" : std::string();
  const std::string global = folder + "SCP\\GLOBAL.SCP", room = folder + "SCP\\ROOM.SCP";
  // The room's file line is expected twice, and its code is entered twice: as a chunk in
  // CreateScript and through Update.
  EXPECT_EQ(output,
            "connected\n"
            "file " +
                global +
                "\n"
                "stopped " +
                global +
                ":2\n"
                "gCount = 0\n"
                "file " +
                room +
                "\n"
                "file " +
                room +
                "\n"
                "stopped " +
                room +
                ":3\n"
                "ms = 3\n"
                "bye\n");
}

INSTANTIATE_TEST_SUITE_P(ArchiveAndDeveloperMode, ScriptDebuggerTest, ::testing::Bool());

}  // namespace
