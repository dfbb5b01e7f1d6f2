// Printing destinations: default queue, submission argument vectors, commands without a shell,
// output file names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/PrintSpooler.h"
#include "support/TempDir.h"

namespace {

// Records every argument vector and answers with a fixed result.
struct RecordingRunner {
  std::vector<std::vector<std::string>> calls;
  host::CommandResult answer{true, 0, ""};
  host::CommandRunner Runner() {
    // The function keeps a pointer to this object, which therefore has to outlive its use by the
    // spooler. The answer is read at the time of the call, so a test can change it without
    // installing the runner again.
    return [this](const std::vector<std::string>& argv) {
      calls.push_back(argv);
      return answer;
    };
  }
};

TEST(PrintSpooler, ParsesTheDefaultDestination) {
  // The name is what follows the colon on the matching line, without trailing blanks and wherever
  // that line stands in the output. A queue instance such as "pdf/draft" keeps its slash. The
  // message that there is no default gives an empty name.
  struct Case {
    const char* output;
    const char* printer;
  } cases[] = {
      {"system default destination: Office\n", "Office"},
      {"system default destination: pdf/draft \n", "pdf/draft"},
      {"lpstat: warning\nsystem default destination: Bureau_2\n", "Bureau_2"},
      {"no system default destination\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::ParseDefaultDestination(c.output), c.printer) << c.output;
  }
}

TEST(PrintSpooler, DefaultPrinterAsksLpstat) {
  RecordingRunner runner;
  host::CPrintSpooler spooler;
  spooler.SetCommandRunner(runner.Runner());
  runner.answer = {true, 0, "system default destination: Office\n"};
  EXPECT_EQ(spooler.DefaultPrinter(), "Office");
  ASSERT_EQ(runner.calls.size(), 1u);
  EXPECT_EQ(runner.calls[0], (std::vector<std::string>{"lpstat", "-d"}));

  runner.answer = {false, -1, ""};  // no CUPS client installed
  EXPECT_EQ(spooler.DefaultPrinter(), "");
  // The exit code counts before the text: even a well-formed answer is ignored when the command
  // failed.
  runner.answer = {true, 1, "system default destination: Office\n"};  // lpstat failed
  EXPECT_EQ(spooler.DefaultPrinter(), "");
}

TEST(PrintSpooler, SubmitPassesOneArgumentVector) {
  // Quality -4 maps to 5, -3 to 4, and both -2 and -1 to 3. The third setting adds the monochrome
  // option after the quality.
  struct Case {
    host::PrintSettings settings;
    std::vector<std::string> options;
  } cases[] = {
      {{-4, false, false}, {"-o", "print-quality=5"}},
      {{-3, false, false}, {"-o", "print-quality=4"}},
      {{-2, false, false}, {"-o", "print-quality=3"}},
      {{-1, false, true}, {"-o", "print-quality=3", "-o", "print-color-mode=monochrome"}},
  };
  for (const Case& c : cases) {
    RecordingRunner runner;
    runner.answer = {true, 0, "request id is Office-7 (1 file(s))\n"};
    host::CPrintSpooler spooler;
    spooler.SetCommandRunner(runner.Runner());
    std::string output;
    // The blank and the semicolon in the file name must arrive within a single argument, placed
    // after the options. The message comes back without its final line break.
    ASSERT_TRUE(spooler.Submit("Office", "/tmp/a b;c.pdf", "PrintCard", c.settings, output));
    EXPECT_EQ(output, "request id is Office-7 (1 file(s))");
    std::vector<std::string> want = {"lp", "-d", "Office", "-t", "PrintCard"};
    want.insert(want.end(), c.options.begin(), c.options.end());
    want.push_back("/tmp/a b;c.pdf");
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0], want);
  }
  RecordingRunner refusing;
  refusing.answer = {true, 1, "lp: The printer or class does not exist.\n"};
  host::CPrintSpooler spooler;
  spooler.SetCommandRunner(refusing.Runner());
  std::string output;
  // A refusal returns false but still fills in the output, which is where the caller finds the
  // reason.
  EXPECT_FALSE(spooler.Submit("Gone", "/tmp/x.pdf", "PrintCard", {}, output));
  EXPECT_EQ(output, "lp: The printer or class does not exist.");
}

TEST(RunCommand, RunsTheProgramWithoutAShell) {
  // The first element is the program, looked up by name, and the rest reach it unchanged. A shell
  // would have split at the semicolon and replaced $HOME and the backquoted command.
  host::CommandResult r = host::RunCommand({"printf", "%s|%s|%s", "a b; c", "$HOME", "`id`"});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "a b; c|$HOME|`id`");
  // A program that ran and failed gives its exit code, while one that could not be found, or an
  // empty vector, is reported as not started.
  EXPECT_EQ(host::RunCommand({"false"}).exitCode, 1);
  EXPECT_FALSE(host::RunCommand({"no-such-program-for-printing"}).started);
  EXPECT_FALSE(host::RunCommand({}).started);
  // The commands' messages are parsed, so they run in the C locale.
  EXPECT_EQ(host::RunCommand({"printenv", "LC_ALL"}).output, "C\n");
}

TEST(PrintSpooler, OutputPathsNeverReuseAFile) {
  testsupport::TempDir dir;
  host::CPrintSpooler spooler;
  spooler.SetOutputFolder((dir.Path() / "prints" / "deep").string());
  // Both missing levels, "prints" and "deep", are created by this one call.
  ASSERT_TRUE(spooler.PrepareOutputFolder());
  std::string first = spooler.NewOutputPath("Print Card/..");
  EXPECT_EQ(std::filesystem::path(first).parent_path(), dir.Path() / "prints" / "deep");
  std::string name = std::filesystem::path(first).filename().string();
  // The blank, the slash and the two dots each become an underscore, so "Print Card/.." turns into
  // "Print_Card___" and adds no folder to the path. A dash and a further part follow.
  EXPECT_EQ(name.rfind("Print_Card___-", 0), 0u) << name;
  EXPECT_EQ(std::filesystem::path(first).extension(), ".pdf");
  // NewOutputPath just picks a free name and creates nothing. The test has to create the first
  // file itself before the second call is obliged to differ.
  std::ofstream(first) << "taken";
  std::string second = spooler.NewOutputPath("Print Card/..");
  EXPECT_NE(second, first);
  EXPECT_FALSE(std::filesystem::exists(second));

  spooler.SetOutputFolder((dir.Path() / "file").string());
  std::ofstream(dir.Path() / "file") << "not a folder";
  EXPECT_FALSE(spooler.PrepareOutputFolder());
}

}  // namespace
