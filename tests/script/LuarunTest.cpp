// luarun: runs 4.0 script files outside the engine and reports failures by its exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace {

struct RunResult {
  int status;
  std::string output;
};

RunResult RunLuarun(const std::string& arguments) {
  const char* bin = std::getenv("ENGINE_BIN_DIR");
  std::string command = std::string(bin ? bin : ".") + "/luarun " + arguments + " 2>&1";
  RunResult r{-1, {}};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(Luarun, RunsFilesInOrderAndPrintsWhatTheyPrint) {
  testsupport::TempDir dir;
  auto first = dir.Write("first.lua", "greeting = 'hello'\n");
  auto second = dir.Write("second.lua",
                          "local n = 2\n"
                          "f = function() return %n * 21 end\n"
                          "print(greeting, f(), getn({1, 2, n = 5}))\n");
  RunResult r = RunLuarun(first.string() + " " + second.string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "hello\t42\t5\n");
}

TEST(Luarun, ExitsNonZeroOnErrors) {
  testsupport::TempDir dir;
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
  EXPECT_EQ(RunLuarun((dir.Path() / "missing.lua").string()).status, 1);
}

TEST(Luarun, ExitEndsWithTheScriptsStatus) {
  testsupport::TempDir dir;
  auto path = dir.Write("exit.lua",
                        "print('before')\ncall(function() exit(3) end, {}, 'x')\nprint('after')\n");
  auto next = dir.Write("next.lua", "print('next file')\n");
  RunResult r = RunLuarun(path.string() + " " + next.string());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.output, "before\n");
}

}  // namespace
