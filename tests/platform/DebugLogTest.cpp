/*
 * Checks the log with its banner and file, the debug stream and the bounded debug print. Log
 * messages go to the debugger sink, which LogCapture reads, and to a file when one was started.
 * The stream and DebugPrint instead go through a replaceable output function, which the tests
 * point at a list of pieces. Sink, flag reader, output function and log file are process-wide, so
 * tests restore them or turn file logging off again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DebugOutput.h"
#include "platform/DebugLog.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// One element for each call of the output function, so a test can see where a text was cut and not
// just what it said.
std::vector<std::string> g_pieces;
void CollectPiece(const char* text) { g_pieces.emplace_back(text); }

// Restores the previous function in its destructor, which also runs when an ASSERT leaves the test
// early.
struct DebugOutputScope {
  DebugOutputScope() {
    g_pieces.clear();
    previous = SetDebugOutput(&CollectPiece);
  }
  ~DebugOutputScope() { SetDebugOutput(previous); }
  DebugOutputFn previous;
};

TEST(DebugLog, SilentWithoutLogFlag) {
  testsupport::TempDir dir;
  std::string captured;
  // A lambda without captures converts to the plain function pointer the sink takes, so the string
  // to fill travels through the user pointer.
  host::SetDebugSink([](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &captured);
  // Without a flag reader logging is off. The start still reports success, but it must not create
  // the file.
  LogFlagReader old = SetLogFlagReader(nullptr);
  std::string path = (dir.Path() / "report.log").string();
  EXPECT_TRUE(StartDebugLog(path.c_str(), true, true));
  LogMessage("hello %d", 1);
  SetLogFlagReader(old);
  host::SetDebugSink(nullptr, nullptr);
  EXPECT_TRUE(captured.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(DebugLog, MessagesGetOneNewlineAndEmptyFormatsNothing) {
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  std::string path = (dir.Path() / "report.log").string();
  ASSERT_TRUE(StartDebugLog(path.c_str(), true, true));
  log.Clear();
  // Read after the start, so the comparison below shows that the two empty formats added nothing
  // after the banner.
  const std::string banner = dir.Read("report.log");
  const std::string empty;
  LogMessage(empty.c_str());  // an empty format, not an empty message
  LogMessage(nullptr);
  EXPECT_EQ(log.Text(), "");
  EXPECT_EQ(dir.Read("report.log"), banner);
  // A null path ends file logging, and the banner of this start goes only to the sink.
  StartDebugLog(nullptr, true, true);
  LogMessage("%s", "");  // an empty message still ends its line
  EXPECT_EQ(log.Text(), "\n");
  log.Clear();
  LogMessage("Erreur( CScene \\ AddItem ):Pointeur d'item invalide !\n");
  // A message that already ends its line gets no second newline.
  EXPECT_EQ(log.Text(), "Erreur( CScene \\ AddItem ):Pointeur d'item invalide !\n");
  log.Clear();
  LogMessage("no newline %d", 7);
  EXPECT_EQ(log.Text(), "no newline 7\n");
}

TEST(DebugLog, BannerAndFileAppend) {
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  std::string path = (dir.Path() / "report.log").string();
  dir.Write("report.log", "old contents\n");
  ASSERT_TRUE(StartDebugLog(path.c_str(), true, true));
  LogMessage("line %s", "one");
  std::string file = dir.Read("report.log");
  // Starting a log replaces an existing file; messages after that are appended behind the banner.
  EXPECT_EQ(file.find("old contents"), std::string::npos);
  EXPECT_EQ(file.rfind("//=========================================//\n", 0), 0u);
  EXPECT_NE(file.find("Ombra"), std::string::npos);
  EXPECT_NE(file.find("// Debugging : "), std::string::npos);
  EXPECT_NE(file.find("line one\n"), std::string::npos);
  StartDebugLog(nullptr, true, true);  // file logging off again for other tests
}

TEST(DebugLog, LongMessageIsCutNotOverrun) {
  testsupport::LogCapture log;
  std::string big(100000, 'x');
  LogMessage("%s", big.c_str());
  // The text is cut to 65535 characters, and the newline is still added after the cut.
  EXPECT_EQ(log.Text().size(), 65535u + 1u);
}

TEST(DebugStream, PassesWholeLinesAndSplitsLongOnes) {
  DebugOutputScope scope;
  DebugStream << "partial" << std::flush;
  // Even an explicit flush holds back an unfinished line; the newline is what sends it.
  EXPECT_TRUE(g_pieces.empty());
  DebugStream << " line\n";
  ASSERT_EQ(g_pieces.size(), 1u);
  EXPECT_EQ(g_pieces[0], "partial line\n");
  g_pieces.clear();
  DebugStream << std::string(2500, 'a') << '\n';
  // 2500 letters and the newline make 2501 characters, sent as 1023, 1023 and 455.
  ASSERT_EQ(g_pieces.size(), 3u);
  EXPECT_EQ(g_pieces[0].size(), 1023u);
  EXPECT_EQ(g_pieces[1].size(), 1023u);
  EXPECT_EQ(g_pieces[2].size(), 455u);
  EXPECT_EQ(g_pieces[2].back(), '\n');
}

TEST(DebugPrint, GoesToInstalledFunctionAndIsBounded) {
  DebugOutputScope scope;
  DebugPrint("value %d", 42);
  DebugPrint("%s", std::string(2000, 'b').c_str());
  ASSERT_EQ(g_pieces.size(), 2u);
  // Unlike LogMessage, DebugPrint adds no newline, and it cuts its text at 511 characters.
  EXPECT_EQ(g_pieces[0], "value 42");
  EXPECT_EQ(g_pieces[1].size(), 511u);
}

}  // namespace

namespace {

TEST(DebugLog, BannerLinesAndDateForm) {
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  std::string path = (dir.Path() / "report.log").string();
  ASSERT_TRUE(StartDebugLog(path.c_str(), true, true));
  std::string file = dir.Read("report.log");
  StartDebugLog(nullptr, true, true);
  EXPECT_EQ(file, log.Text());  // the banner reached both the file and the debugger
  std::vector<std::string> lines;
  size_t start = 0;
  // Collects only lines that end in a newline, so an unfinished last line would be missing from
  // the count.
  for (size_t nl; (nl = file.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(file.substr(start, nl - start));
  ASSERT_EQ(lines.size(), 5u);
  // Two slashes, 41 equals signs and two slashes make 45 characters, the width the title line must
  // also have.
  const std::string rule = "//" + std::string(41, '=') + "//";
  EXPECT_EQ(lines[0], rule);
  EXPECT_EQ(lines[1].size(), 45u);
  EXPECT_EQ(lines[1].rfind("// ", 0), 0u);
  EXPECT_NE(lines[1].find("Ombra"), std::string::npos);
  EXPECT_EQ(lines[1].substr(42), "=//");
  EXPECT_EQ(lines[2], rule);
  // "// Debugging : Mon Mar 06 10:15:00 2006"
  char day[4], month[4];
  int dd, hh, mm, ss, year;
  ASSERT_EQ(std::sscanf(lines[3].c_str(), "// Debugging : %3s %3s %2d %2d:%2d:%2d %4d", day, month,
                        &dd, &hh, &mm, &ss, &year),
            7)
      << lines[3];
  // The scan would also accept numbers without their leading zero, so the length is compared with
  // a sample date to prove the fixed width.
  EXPECT_EQ(lines[3].size(), std::string("// Debugging : Mon Mar 06 10:15:00 2006").size());
  EXPECT_EQ(lines[4], rule);
}

TEST(DebugLog, SecondStartMovesToTheNewFileAndLongPathsAreKept) {
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  std::string first = (dir.Path() / "first.log").string();
  // The part below the temporary directory alone has 252 characters; the assertion makes sure that
  // the full path passes 259, where the classic Windows path limit lies.
  std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + "report.log";
  std::string second = dir.Write(deep, "stale\n").string();
  ASSERT_GT(second.size(), 259u);
  StartDebugLog(first.c_str(), true, true);
  LogMessage("one");
  // Starts the second log without ending the first, so the switch itself must stop writing to the
  // old file.
  StartDebugLog(second.c_str(), true, true);
  LogMessage("two");
  StartDebugLog(nullptr, true, true);
  LogMessage("three");
  EXPECT_NE(dir.Read("first.log").find("one\n"), std::string::npos);
  EXPECT_EQ(dir.Read("first.log").find("two"), std::string::npos);
  std::string text = dir.Read(deep);
  EXPECT_EQ(text.find("stale"), std::string::npos);
  EXPECT_EQ(text.rfind("//=", 0), 0u);
  EXPECT_NE(text.find("two\n"), std::string::npos);
  EXPECT_EQ(text.find("three"), std::string::npos);
  EXPECT_TRUE(log.Contains("three\n"));  // the debugger copy still goes out
}

TEST(DebugLog, MessagesBypassTheDebuggerOutputFunction) {
  DebugOutputScope scope;
  testsupport::LogCapture log;
  LogMessage("to the debugger %d", 1);
  // The replaceable function sees nothing of a log message, so code that installs its own can't
  // lose or catch log lines.
  EXPECT_TRUE(g_pieces.empty());
  EXPECT_EQ(log.Text(), "to the debugger 1\n");
}

}  // namespace
