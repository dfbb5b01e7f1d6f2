// scriptdbg and luarun --debug: a breakpoint, a step over and a variable across two processes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace {

// With ENGINE_BIN_DIR unset the tools are looked up in the current directory, so Bin("luarun")
// gives "./luarun".
std::string Bin(const char* tool) {
  const char* dir = std::getenv("ENGINE_BIN_DIR");
  return std::string(dir ? dir : ".") + "/" + tool;
}

// The debugger client runs as a child with its commands already in a file, and luarun then runs
// the script to its end against the same socket. The test checks both sides: what the client
// printed and what the script printed.
TEST(Scriptdbg, StopsStepsAndReadsVariablesOfARunningScript) {
  testsupport::TempDir dir;
  std::string script = dir.Write("game.lua",
                                 "function Callee()\n"
                                 "  local inside = 1\n"
                                 "  return inside\n"
                                 "end\n"
                                 "local a = 1\n"
                                 "Callee()\n"
                                 "a = a + 1\n"
                                 "print('result', a)\n")
                           .string();
  std::string commands = dir.Write("commands.txt", "break " + script +
                                                       " 6\n"
                                                       "wait\n"
                                                       "print a\n"
                                                       "next\n"
                                                       "wait\n"
                                                       "set a 10\n"
                                                       "continue\n")
                             .string();
  std::string socket = (dir.Path() / "dbg.sock").string();
  FILE* client = popen(
      (Bin("scriptdbg") + " --socket " + socket + " --timeout 30 < " + commands + " 2>&1").c_str(),
      "r");
  ASSERT_NE(client, nullptr);
  char line[512];
  // This read blocks until the client reports its socket, which keeps luarun from starting before
  // there is anything to connect to.
  ASSERT_NE(std::fgets(line, sizeof line, client), nullptr);
  EXPECT_EQ(std::string(line), "listening on " + socket + "\n");

  std::string run = Bin("luarun") + " --debug=" + socket + " " + script + " > " +
                    (dir.Path() / "run.txt").string() + " 2>&1";
  // The call returns only when the script has ended; the client's further lines wait in the pipe
  // for the loop below.
  EXPECT_EQ(std::system(run.c_str()), 0);
  std::string output;
  while (std::fgets(line, sizeof line, client)) output += line;
  // The pipe is read to its end before it is closed, so the client is not cut off while still
  // writing, and its exit status can be checked.
  EXPECT_EQ(pclose(client), 0);

  // The debugger reports script paths in upper case. The cast to unsigned char is needed because
  // toupper is undefined for negative char values.
  std::string upper;
  for (char c : script) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(output,
            "connected\n"
            "file " +
                upper +
                "\n"
                "stopped " +
                upper +
                ":6\n"
                "a = 1\n"
                "stopped " +
                upper +
                ":7\n"
                "a = 10\n"
                "bye\n");
  // The value set by the debugger reached the running script: 10 + 1, with the tab that print puts
  // between its arguments.
  EXPECT_EQ(dir.Read("run.txt"), "result\t11\n");
}

TEST(Scriptdbg, UsageListsEveryCommandAndBadTimeoutsAreRefused) {
  testsupport::ToolRun help = testsupport::RunTool("scriptdbg", "--help");
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"break FILE LINE", "delete FILE LINE", "step", "next", "continue",
                              "wait", "print NAME", "set NAME EXPR", "quit"})
    EXPECT_NE(help.output.find(command), std::string::npos) << command << " in " << help.output;
  // The quotes in the command let the empty text arrive as an argument of its own, and input from
  // /dev/null leaves the tool no commands to read.
  for (const char* timeout : {"abc", "5s", "-1", "", "99999999999"}) {
    testsupport::ToolRun r =
        testsupport::RunTool("scriptdbg", std::string("--timeout '") + timeout + "' < /dev/null");
    EXPECT_EQ(r.status, 2) << timeout << ": " << r.output;
    EXPECT_NE(r.output.find("--timeout"), std::string::npos) << r.output;
    // A bad value must be refused before the socket is opened, so the listening line may not
    // appear.
    EXPECT_EQ(r.output.find("listening"), std::string::npos) << r.output;
  }
}

}  // namespace
