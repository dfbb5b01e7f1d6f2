// Game control, input, numbers and configuration called from Lua on a headless core.
#include <gtest/gtest.h>

#include <fstream>

#include "ScriptApiFixture.h"
#include "core/files/FileManager.h"
#include "core/save/InputRecorder.h"
#include "core/save/SaveManager.h"
#include "display/InputState.h"
#include "host/Clock.h"
#include "host/Random.h"
#include "platform/Application.h"
#include "script/ScriptFunction.h"
#include "support/FakeClock.h"

namespace scriptapitest {
namespace {

// Holds -1 until the exit handler set in the game control test stores a code. It is a global
// because that handler is a lambda without captures.
int g_exitCode = -1;

// A Lua expression and the text Eval must give for it. Lua strings come back in single quotes, so
// '' is an empty string while nil is the missing value.
struct Case {
  const char* code;
  const char* result;
};

class ScriptApiGame : public ScriptApiTest {
 protected:
  // Runs the rows in order on one core, so a later row sees what an earlier one changed: the memo
  // variable rows below write a value and then read it back. EXPECT_EQ does not stop the loop, and
  // each failure prints its expression.
  void Expect(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.result) << c.code;
  }
};

// The replacement tonumber and tostring truncate toward zero and take one argument; the bit
// operations, version text, modes and the puzzle name without a module.
TEST_F(ScriptApiGame, NumbersTextsAndModes) {
  // A text that is no number, and nil, both give 0, and a value too large for an int gives the
  // lowest int. The bit rows work on 1100 and 1010: And keeps 1000, which is 8, and Or gives 1110,
  // which is 14.
  Expect({
      {"tonumber('3.9')", "3"},
      {"tonumber('-3.9')", "-3"},
      {"tonumber(nil)", "0"},
      {"tonumber(12.75)", "12"},
      {"tonumber('abc')", "0"},
      {"tonumber('1e30')", "-2147483648"},
      {"tostring(-2.5)", "'-2'"},
      {"tostring(7.9)", "'7'"},
      {"And(12, 10)", "8"},
      {"Or(12, 10)", "14"},
      {"GetPuzzle()", "''"},
      {"GetCurScript()", "-1"},
      {"IsDevMode()", "0"},
      {"IsDemoMode()", "0"},
      {"IsRenderHardware()", "0"},
      {"IsSequenceRunning()", "0"},
      {"SendCommandInterface('a', 'b')", "nil"},
      {"GetString(99999)", "''"},
  });
  EXPECT_EQ(Eval("GetTime()"), std::to_string(core->UpdateFrameTime()));
  Run("SetGameVersion(1, 2, 30)");
  EXPECT_EQ(Eval("GetGameVersion()"), "'1.2.30'");
  // Both queries answered 0 in the table above, so the change to 1 shows that they read the core's
  // flags at each call.
  core->SetHardware(true);
  core->SetDevMode(true);
  Expect({{"IsRenderHardware()", "1"}, {"IsDevMode()", "1"}});
  // rfind with position 0 returns 0 only when the text starts with the given prefix, so the rest
  // of the error message is left open. The two calls pass too few and too many arguments.
  EXPECT_EQ(Eval("tostring()").rfind("error: error in function 'tostring'.", 0), 0u);
  EXPECT_EQ(Eval("tonumber('1', 2)").rfind("error: error in function 'tonumber'.", 0), 0u);
}

// The core's Random never reaches n: when rand() gives its maximum, Random(1) is 0, not 1.
TEST_F(ScriptApiGame, RandomStaysBelowItsBoundAndSeedsRepeat) {
  // Looks for a seed whose first number is 32767, the greatest that rand() gives. Seeding with it
  // makes the next draw the extreme case.
  uint32_t seed = 0;
  while (host::CRandom(seed).Next() != 32767) ++seed;
  // With the maximum drawn, scaling by 32768 gives 99 for n = 100, while a remainder would give
  // 32767 % 100 = 67. A bound of 0 must answer 0.
  for (auto [n, expected] : {std::pair{1, "0"}, {100, "99"}, {0, "0"}}) {
    // Each draw moves the generator on, so it has to be seeded again for every bound.
    host::Srand(seed);
    EXPECT_EQ(Eval("Random(" + std::to_string(n) + ")"), expected) << n;
  }
  // Each text seeds before it draws, so the two runs agree whichever of them is evaluated first.
  EXPECT_EQ(Run("SeedRandom(77) return Random(1000), Random(1000), Random(1000)"),
            Run("SeedRandom(77) return Random(1000), Random(1000), Random(1000)"));
  EXPECT_EQ(Eval("SeedRandom(5)"), "5");

  // The clock must not move between the script's reading of it and the test's own, or the two
  // seeds would differ.
  testsupport::FakeClock clock(123'456'000'000ull);
  // -1 asks for a seed from the clock, and the answer is the seed that was taken, not the -1
  // passed in.
  EXPECT_EQ(Eval("SeedRandom(-1)"), std::to_string(host::TimeGetTime()));
  // These two draws follow the clock seed. Seeding by hand with the same time must repeat them,
  // which shows that the returned seed is the one in use.
  const std::vector<std::string> first = Run("return Random(1000), Random(1000)");
  host::Srand(host::TimeGetTime());
  EXPECT_EQ(Run("return Random(1000), Random(1000)"), first);
}

TEST_F(ScriptApiGame, GameControlReachesTheCoreAndRefusesNil) {
  core->commandResult = "done";
  EXPECT_EQ(Eval("SendCommand('Open', 'door')"), "'done'");
  EXPECT_TRUE(Logged("command Open door"));
  // Emptied so that the check after the nil calls proves that neither of them reached the core.
  core->journal.clear();
  EXPECT_EQ(Eval("SendCommand(nil, 'door')"), "nil");
  EXPECT_EQ(Eval("StartPuzzle(nil)"), "0");
  EXPECT_TRUE(core->journal.empty());

  EXPECT_EQ(Eval("StartPuzzle('Safe')"), "0");
  EXPECT_EQ(Eval("StopPuzzle()"), "0");
  EXPECT_EQ(Eval("StopPuzzleIm()"), "0");
  Run("ExitGame()");
  // Compares the whole journal, so the four calls must reach the core once each and in this order.
  // StopPuzzle and StopPuzzleIm leave different entries.
  EXPECT_EQ(core->journal, (coretest::Journal{"create module Safe", "close module",
                                              "close active module", "exit game"}));
  g_exitCode = -1;
  // The handler only stores the code, so the test goes on after the quit. The previous one is kept
  // and put back for later tests.
  ExitFunction previous = SetExitFunction([](int code) { g_exitCode = code; });
  // The qualified name calls the base class version directly; the script call above went to the
  // test core, which only wrote "exit game" in its journal.
  core->CCore::ExitGame();  // without a window the core quits at once
  SetExitFunction(previous);
  EXPECT_EQ(g_exitCode, 0);
  Run("PausePuzzle()");
  EXPECT_TRUE(core->IsModuleHeld());
  Run("ResumePuzzle()");
  EXPECT_FALSE(core->IsModuleHeld());

  coretest::FakeModule module(core->journal, "Safe");
  // The module is built as "Safe" but initialized as "SafeScreen", and GetPuzzle must answer the
  // second name.
  module.Init("SafeScreen", nullptr, 0);
  core->SetActiveModule(&module);
  EXPECT_EQ(Eval("GetPuzzle()"), "'SafeScreen'");
  coretest::FakeInterface ui(core->journal, "ui");
  core->SetInterfaces(&ui, nullptr);
  EXPECT_EQ(Eval("GetCurScript()"), std::to_string(ui.GetScriptHandle()));
  // The module and the interface are locals of this test while the core belongs to the fixture, so
  // the core must drop both pointers before they are destroyed.
  core->SetActiveModule(nullptr);
  core->SetInterfaces(nullptr, nullptr);
}

TEST_F(ScriptApiGame, ExecuteScriptLoadsAndInitializesAFile) {
  // ExtraRan is set inside Initialize and not at the top level, so reading 1 shows that the
  // function was called and the file not merely loaded.
  core->scriptFiles.files["Scp\\Extra.scp"] =
      "EXTRA = {}\nfunction EXTRA.Initialize() ExtraRan = 1 end\n";
  // The path is unescaped twice, by C++ and then by Lua: four backslashes here become the single
  // one in the key of the file table.
  EXPECT_EQ(Eval("ExecuteScript('Scp\\\\Extra.scp')"), "0");
  EXPECT_EQ(Eval("ExtraRan"), "1");
  EXPECT_EQ(Eval("ExecuteScript('Scp\\\\Missing.scp')"), "-1");
  EXPECT_EQ(Eval("ExecuteScript(nil)"), "-1");
}

TEST_F(ScriptApiGame, DataRootPaths) {
  // The files are real ones in the fixture's directory. Their mixed case, Cmn and Here.txt, lets
  // the rows below ask in upper and lower case and with either slash.
  std::filesystem::create_directories(dir.Path() / "Data" / "Cmn");
  std::ofstream(dir.Path() / "Data" / "Cmn" / "Here.txt") << "x";
  core->GetFileManager().SetRoot((dir.Path() / "Data").string().c_str());
  const std::string root = (dir.Path() / "Data").string() + "\\";
  // No a.scp was created, so the path is built without asking whether the file exists.
  EXPECT_EQ(Eval("BuildCmnPath('a.scp')"), "'" + root + "CMN\\CMN\\a.scp'");
  // A directory does not count as a file, so 'Cmn' alone answers 0 although it is there.
  Expect({
      {"IsFileExist('CMN\\\\HERE.TXT')", "1"},
      {"IsFileExist('cmn/here.txt')", "1"},
      {"IsFileExist('Cmn')", "0"},
      {"IsFileExist('Cmn\\\\Gone.txt')", "0"},
      {"IsFileExist(nil)", "0"},
      {"BuildCmnPath(nil)", "nil"},
  });
}

TEST_F(ScriptApiGame, MouseAndInputState) {
  // An odd size gives a whole middle pixel: 800 / 2 = 400 and 600 / 2 = 300, and halving 801 and
  // 601 as integers gives the same.
  core->SetGameSize(801, 601);
  EXPECT_EQ(Eval("SetMousePos(12, 34)"), "0");
  EXPECT_EQ(InputState.mouseX, 12);
  EXPECT_EQ(InputState.mouseY, 34);
  EXPECT_EQ(Eval("CenterMouse()"), "0");
  EXPECT_EQ(InputState.mouseX, 400);
  EXPECT_EQ(InputState.mouseY, 300);
  // Moved away from the centre first, or the next check would pass on the values left by the
  // script's call.
  InputState.mouseX = InputState.mouseY = 0;
  CScriptFunction::CenterMouse();  // the core's own call after a video
  EXPECT_EQ(InputState.mouseX, 400);
  InputState.mouseX = InputState.mouseY = 0;

  // Two buttons are held because ClearInputEvent releases button 0 alone; button 1 stays down
  // until the test clears it.
  core->SetButtonDown(0, true);
  core->SetButtonDown(1, true);
  Run("ClearInputEvent()");
  EXPECT_FALSE(core->ButtonDown(0));
  EXPECT_TRUE(core->ButtonDown(1));
  core->ClearButtonDown(1);
  Run("ResetFocus()");
  EXPECT_TRUE(core->FocusResetRequest());
  core->SetFocusResetRequest(false);

  // With a recorder in place, a nil name must not start a sequence. The recorder is a local, so it
  // is taken out of the core at the end.
  CInputRecorder recorder;
  core->SetInputRecorder(&recorder);
  Run("PlaySequence(nil)");
  EXPECT_EQ(Eval("IsSequenceRunning()"), "0");
  core->SetInputRecorder(nullptr);
}

// GfxEngineUpdate needs all five arguments; it writes four options and asks for a new display.
TEST_F(ScriptApiGame, GfxEngineUpdateAndMemoVariables) {
  // The missing fifth argument raises the error before any work is done, hence no display request
  // in the log of calls.
  EXPECT_EQ(Eval("GfxEngineUpdate(1, 0, 1, 2)")
                .rfind("error: error in function 'GfxEngineUpdate'.\n     argument #5", 0),
            0u);
  EXPECT_FALSE(Logged("recreate window"));
  EXPECT_EQ(Eval("GfxEngineUpdate(1, 0, 1, 2, 99)"), "1");
  EXPECT_TRUE(Logged("recreate window"));
  // The first four rows read back 1, 0, 1, 2 in the order they were passed. Door is written
  // without a section and found under OPTION, so that is the section SetMemoVar uses.
  Expect({
      {"GetMemoVar('bUseHardware')", "'1'"},
      {"GetMemoVar('bUse32BitsSprites')", "'0'"},
      {"GetMemoVar('bUse32BitsScreen')", "'1'"},
      {"GetMemoVar('bScreenResolution')", "'2'"},
      {"SetMemoVar('Door', 'open')", "0"},
      {"GetMemoVar('Door')", "'open'"},
      {"SetMemoVar('Empty', '')", "0"},
      {"SetSectionMemoVar('GAME', 'Level', '3')", "0"},
      {"GetSectionMemoVar('GAME', 'Level')", "'3'"},
      {"GetSectionMemoVar('OPTION', 'Door')", "'open'"},
      {"SetMemoVar(nil, 'x')", "-1"},
      {"SetSectionMemoVar('GAME', 'Level', nil)", "-1"},
  });
  // Cleared so that the messages looked for below can only come from the reads that follow.
  // Storing an empty text succeeds, but reading it counts as an error and gives nil.
  log.Clear();
  EXPECT_EQ(Eval("GetMemoVar('Empty')"), "nil");
  EXPECT_TRUE(
      log.Contains("Empty\nErreur ( CScriptFunction \\ GetMemoVar ) : Erreur lecture variable "
                   "mémo !\n"));
  EXPECT_EQ(Eval("GetSectionMemoVar('GAME', 'Missing')"), "nil");
  EXPECT_TRUE(log.Contains("Missing\nErreur ( CScriptFunction \\ GetSectionMemoVar )"));
  EXPECT_EQ(Eval("GetMemoVar(nil)"), "nil");
}

// A main interface whose reload answers as the test says.
class ReloadInterface : public coretest::FakeInterface {
 public:
  using FakeInterface::FakeInterface;
  // Counts the calls, so the test can tell a reload that failed from one that was never asked for.
  bool Reload() override {
    ++reloads;
    return reloadResult;
  }
  bool reloadResult = true;
  int reloads = 0;
};

// Reload of the main interface, save entries cleared, main script run again, then the game's
// hook; the first failing step ends it with the steps before it done.
TEST_F(ScriptApiGame, ReInitGameStopsAtTheFirstFailingStep) {
  EXPECT_EQ(Eval("ReInitGame()"), "-1");  // no main interface
  ReloadInterface ui(core->journal, "ui");
  core->SetInterfaces(&ui, &ui);
  CSaveManager saves;
  core->SetSaveManager(&saves);
  // The first two fields set up a run of ReInitGame; the others tell what it must answer and which
  // steps must have been done.
  struct Step {
    bool reload;
    const char* mainScript;
    const char* result;
    bool entriesCleared;
    bool scriptRan;
  };
  // The first row has a good script that must not run, because the reload fails. The second has an
  // unclosed table, so the script fails after the entries are cleared. Only the third gets to the
  // end.
  const Step steps[] = {
      {false, "Global = {}\nreran = 1\n", "-1", false, false},
      {true, "Global = {\n", "-1", true, false},
      {true, "Global = {}\nreran = 1\n", "0", true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.mainScript);
    ui.reloadResult = s.reload;
    ui.reloads = 0;
    core->journal.clear();
    // Added in each round, so that an empty list afterwards can only come from ReInitGame.
    saves.AddEntry("kept", 1);
    EXPECT_FALSE(saves.Entries().empty());
    core->scriptFiles.files["Scp\\Global.scp"] = s.mainScript;
    // Put back to 0, as a value left by an earlier run would hide a script that did not run.
    Run("reran = 0");
    EXPECT_EQ(Eval("ReInitGame()"), s.result);
    EXPECT_EQ(ui.reloads, 1);
    EXPECT_EQ(saves.Entries().empty(), s.entriesCleared);
    EXPECT_EQ(Eval("reran"), s.scriptRan ? "1" : "0");
    EXPECT_EQ(Logged("reinit game"), s.scriptRan);
  }
  // The save manager and the interface die with this test, so the core lets go of them first.
  core->SetSaveManager(nullptr);
  core->SetInterfaces(nullptr, nullptr);
}

}  // namespace
}  // namespace scriptapitest
