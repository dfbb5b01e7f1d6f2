// The tools' command line: options among the operands in any order, "--name=value", "--", and
// the words a bad command line is refused with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "support/TempDir.h"

namespace {

using tools::CToolArgs;
using tools::OptionSpec;

// One parse flattened into plain values, so the tests can compare it after the CToolArgs is gone.
struct Parsed {
  bool goOn;
  int status;
  std::vector<std::string> operands;
  std::vector<std::string> items;  // "--name=value", "--name" or the operand, in order
  std::string out, err;
};

Parsed Parse(std::vector<std::string> words) {
  // The parser gets the program name as its first word, as main does.
  words.insert(words.begin(), "tool");
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change from here on; that is why the
  // program name went in first.
  for (std::string& w : words) argv.push_back(w.data());
  CToolArgs args("tool", "usage: tool [--flag] [--value V] [--maybe[=V]] FILE...\n");
  // Capturing starts just before the parse and ends right after it, so out and err hold what Parse
  // itself printed.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Parsed p;
  p.goOn = args.Parse(static_cast<int>(argv.size()), argv.data(),
                      {{"--flag"},
                       {"--value", OptionSpec::kValue},
                       {"--maybe", OptionSpec::kOptionalValue},
                       {"-o", OptionSpec::kValue}});
  p.out = testing::internal::GetCapturedStdout();
  p.err = testing::internal::GetCapturedStderr();
  p.status = args.Status();
  p.operands = args.Operands();
  // hasValue keeps an empty value apart from none: "--value=" becomes "--value=", while a bare
  // "--maybe" stays "--maybe". A value given as the next word is joined with "=", so "-o" "out"
  // becomes "-o=out".
  for (const tools::Argument& a : args.Items())
    p.items.push_back(a.option.empty() ? a.value : a.option + (a.hasValue ? "=" + a.value : ""));
  return p;
}

TEST(ToolArgs, OptionsComeBeforeOrAfterOperandsWithTheirValueApartOrAfterAnEqualsSign) {
  // Each row pairs the words typed with the items expected, in the order typed.
  const struct {
    std::vector<std::string> words;
    std::vector<std::string> items;
  } cases[] = {
      {{"--flag", "a", "--value", "v", "b"}, {"--flag", "a", "--value=v", "b"}},
      {{"a", "b", "--value=v", "--flag"}, {"a", "b", "--value=v", "--flag"}},
      {{"--value=", "a"}, {"--value=", "a"}},
      {{"--value", "-3,4", "a"}, {"--value=-3,4", "a"}},  // a value may start with a dash
      {{"--value=x=y"}, {"--value=x=y"}},
      {{"--maybe", "a", "--maybe=s"}, {"--maybe", "a", "--maybe=s"}},  // never takes the next word
      {{"-o", "out", "-"}, {"-o=out", "-"}},                           // "-" is an operand
      {{"a", "--", "--flag", "-x"}, {"a", "--flag", "-x"}},            // "--" ends the options
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const Parsed p = Parse(c.words);
    EXPECT_TRUE(p.goOn);
    EXPECT_EQ(p.items, c.items);
    // Joined, so one comparison shows that neither stream got any text.
    EXPECT_EQ(p.out + p.err, "");
  }
  // Operands leaves out the options and their values: "v" belongs to --value and is missing here.
  EXPECT_EQ(Parse({"--flag", "a", "--value", "v", "b"}).operands,
            (std::vector<std::string>{"a", "b"}));
}

TEST(ToolArgs, HelpPrintsTheUsageOnStandardOutputAndABadCommandLineIsNamedOnStandardError) {
  // The unknown option after --help is not reported: help wins and the status is 0.
  const Parsed help = Parse({"a", "--help", "--bogus"});
  EXPECT_FALSE(help.goOn);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, "usage: tool [--flag] [--value V] [--maybe[=V]] FILE...\n");
  EXPECT_EQ(help.err, "");
  const struct {
    std::vector<std::string> words;
    const char* message;
  } bad[] = {
      {{"a", "--bogus"}, "tool: unknown option --bogus\n"},
      {{"--bogus=1"}, "tool: unknown option --bogus\n"},
      {{"-x"}, "tool: unknown option -x\n"},
      {{"a", "--value"}, "tool: --value needs a value\n"},
      {{"--flag=yes"}, "tool: --flag takes no value\n"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.message);
    const Parsed p = Parse(c.words);
    EXPECT_FALSE(p.goOn);
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.out, "");
    // rfind from position 0 matches only at the start, so the message must come first; the usage
    // text may follow it.
    EXPECT_EQ(p.err.rfind(c.message, 0), 0u) << p.err;
    EXPECT_NE(p.err.find("usage: tool"), std::string::npos) << p.err;
  }
}

TEST(ToolArgs, NumbersAndChoicesNameTheOptionTheRangeAndTheValue) {
  std::vector<std::string> words = {"tool", "--value=12x"};
  // The argument count is given as 2 and the array has no null pointer at its end, so the parser
  // has to go by the count.
  std::vector<char*> argv = {words[0].data(), words[1].data()};
  CToolArgs args("tool", "usage\n");
  ASSERT_TRUE(args.Parse(2, argv.data(), {{"--value", OptionSpec::kValue}, {"--other"}}));
  // A value that no failed call may overwrite; it is checked again after the calls.
  int number = 7;
  testing::internal::CaptureStderr();
  // The parse accepted "12x" as text; it is refused only when read as a number.
  EXPECT_FALSE(args.Number("--value", 0, 100, number));
  std::string choice = "a";
  EXPECT_FALSE(args.Choice("--value", {"a", "b"}, choice));
  // The 7 lies outside 0 to 1 and the call still succeeds: the range applies to a value that was
  // given, not to the default.
  EXPECT_TRUE(args.Number("--other", 0, 1, number));  // absent: left as it is
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tool: --value takes a whole number from 0 to 100, not '12x'\n"
            "tool: --value takes one of a, b, not '12x'\n");
  EXPECT_EQ(number, 7);
  EXPECT_EQ(choice, "a");
  // Refused are an empty text, a space on either side, hexadecimal and a number too large for a
  // long.
  for (const char* text : {"", " 5", "5 ", "0x10", "99999999999999999999"}) {
    long v = 0;
    EXPECT_FALSE(tools::ParseWholeNumber(text, v)) << text;
  }
  long v = 0;
  EXPECT_TRUE(tools::ParseWholeNumber("-42", v));
  EXPECT_EQ(v, -42);
  // The case of the letters does not matter, but a name must stand before the extension and the
  // extension must come last.
  EXPECT_TRUE(tools::HasExtension("OUT.PNG", ".png"));
  EXPECT_FALSE(tools::HasExtension(".png", ".png"));
  EXPECT_FALSE(tools::HasExtension("out.png.bmp", ".png"));
}

TEST(ToolInput, AFolderOrAFileThatDoesNotOpenIsRefusedWithItsNameAndTheReason) {
  testsupport::TempDir dir;
  // The explicit length keeps the zero byte and what follows it: the file has 7 bytes, where a
  // plain literal would stop after 3.
  const std::string file = dir.Write("f.bin", std::string("abc\0def", 7)).string();
  std::string bytes;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(tools::ReadInputFile("tool", file, bytes));
  EXPECT_EQ(bytes, std::string("abc\0def", 7));
  EXPECT_TRUE(tools::CheckInputFile("tool", file));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::string folder = dir.Path().string(), missing = folder + "/none";
  const struct {
    bool read;  // ReadInputFile, or CheckInputFile
    std::string path;
    // Used by the ReadInputFile rows alone, so the others give 0. The last row sets 6, one below
    // the file's 7 bytes, to reach the size message.
    size_t limit;
    std::string message;
  } cases[] = {
      {true, folder, tools::kMaxInputBytes, "tool: " + folder + ": is a folder\n"},
      {false, folder, 0, "tool: " + folder + ": is a folder\n"},
      {true, missing, tools::kMaxInputBytes, "tool: " + missing + ": No such file or directory\n"},
      {false, missing, 0, "tool: " + missing + ": No such file or directory\n"},
      {true, file, 6, "tool: " + file + ": larger than 6 bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    testing::internal::CaptureStderr();
    // A byte vector here, where the call above read into a string, so both kinds of buffer are
    // covered.
    std::vector<uint8_t> read;
    EXPECT_FALSE(c.read ? tools::ReadInputFile("tool", c.path, read, c.limit)
                        : tools::CheckInputFile("tool", c.path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
}

}  // namespace
