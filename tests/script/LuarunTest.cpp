// luarun: runs 4.0 script files outside the engine and reports failures by its exit status.
#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace {

using RunResult = testsupport::ToolRun;

// Runs the luarun tool on script files written to a temporary directory and compares its exit
// status and printed output with what the 4.0 language should give. RunLuarun passes one argument
// string, in which several files are separated by spaces. Status 0 means success, 1 a failed
// script, 2 a call without files, and a script that calls exit chooses its own.
RunResult RunLuarun(const std::string& arguments) {
  return testsupport::RunTool("luarun", arguments);
}

TEST(Luarun, HelpPrintsTheUsageAndSucceeds) {
  RunResult r = RunLuarun("--help");
  EXPECT_EQ(r.status, 0);
  // Searching backwards from position 0 can only match at the start, so this checks that the
  // output begins with the usage line.
  EXPECT_EQ(r.output.rfind("usage: luarun [--debug[=SOCKET]] FILE...\n", 0), 0u) << r.output;
  EXPECT_EQ(RunLuarun("").status, 2);
}

TEST(Luarun, RunsFilesInOrderAndPrintsWhatTheyPrint) {
  testsupport::TempDir dir;
  auto first = dir.Write("first.lua", "greeting = 'hello'\n");
  // The global greeting comes from the first file, so both must share one state. %n is a 4.0
  // upvalue, giving 2 * 21 = 42, and getn takes the field n, 5, over the two elements.
  auto second = dir.Write("second.lua",
                          "local n = 2\n"
                          "f = function() return %n * 21 end\n"
                          "print(greeting, f(), getn({1, 2; n = 5}))\n");
  RunResult r = RunLuarun(first.string() + " " + second.string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "hello\t42\t5\n");
}

// The engine replaces tonumber and tostring in its own script state only.
TEST(Luarun, KeepsTheLanguagesTonumberAndTostring) {
  testsupport::TempDir dir;
  auto path =
      dir.Write("numbers.lua", "print(tonumber('3.9'), tostring(-2.5), tonumber('ff', 16))\n");
  RunResult r = RunLuarun(path.string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "3.9\t-2.5\t255\n");
}

TEST(Luarun, PrintsWhatLua40Prints) {
  testsupport::TempDir dir;
  // The first print runs before the tag method is set, so it shows plain powers: 9, and 2^(3^2) =
  // 512. From then on v^2 calls the function for 'pow', which joins its operands into "4pow2". The
  // hook reports that call as well, with no name, between the call and the return of sq.
  auto path = dir.Write("mends.lua",
                        "function hook(e) local i = getinfo(2, 'Snl') "
                        "print(e, i.name, i.short_src, i.currentline) end\n"
                        "function sq(v) return v^2 end\n"
                        "print(sq\n(3), 2^3^2)\n"
                        "settagmethod(tag(1), 'pow', function(a, b, e) return a .. e .. b end)\n"
                        "setcallhook(hook)\n"
                        "x = sq(4)\n"
                        "setcallhook(nil)\n"
                        "print(x)\n");
  std::string name = path.string();
  // A long path is shortened to its last 47 characters behind three dots, so the expected text
  // depends on how long the temporary directory's name is.
  std::string file =
      name.size() > 47 ? "file `..." + name.substr(name.size() - 47) + "'" : "file `" + name + "'";
  RunResult r = RunLuarun(name);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            "9\t512\n"
            "call\tsq\t" +
                file +
                "\t-1\n"
                "call\tnil\t" +
                file +
                "\t-1\n"
                "return\tnil\t" +
                file +
                "\t-1\n"
                "return\tsq\t" +
                file +
                "\t-1\n"
                "call\tsetcallhook\tC\t-1\n"
                "4pow2\n");
}

TEST(Luarun, ExitsNonZeroOnErrors) {
  testsupport::TempDir dir;
  // One row fails while running, one while parsing, and one is refused because it starts as a
  // precompiled chunk does. In the first row the text printed before the error may appear, but
  // nothing after it.
  const struct {
    const char* name;
    std::string content;
    const char* message;
  } cases[] = {
      {"runtime.lua", "print('before')\nerror('stopped here')\nprint('after')\n", "stopped here"},
      {"syntax.lua", "x = = 1\n", "syntax.lua:1:"},
      {"compiled.lua", std::string("\x1bLua\x40", 5), "precompiled chunk refused"},
  };
  for (const auto& c : cases) {
    auto path = dir.Write(c.name, c.content);
    RunResult r = RunLuarun(path.string());
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
    EXPECT_EQ(r.output.find("after"), std::string::npos) << c.name;
  }
  // A file that cannot be found counts as a failed script, not as wrong usage.
  EXPECT_EQ(RunLuarun((dir.Path() / "missing.lua").string()).status, 1);
}

TEST(Luarun, ExitEndsWithTheScriptsStatus) {
  testsupport::TempDir dir;
  // The call in 'x' mode would catch an error raised inside it, but exit must pass through it:
  // neither the rest of this file nor the next file runs.
  auto path = dir.Write("exit.lua",
                        "print('before')\ncall(function() exit(3) end, {}, 'x')\nprint('after')\n");
  auto next = dir.Write("next.lua", "print('next file')\n");
  RunResult r = RunLuarun(path.string() + " " + next.string());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.output, "before\n");
}

}  // namespace
