#include "platform/DebugLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DebugOutput.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

std::vector<std::string> g_pieces;
void CollectPiece(const char* text) { g_pieces.emplace_back(text); }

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
  host::SetDebugSink([](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &captured);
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
  testsupport::LogCapture log;
  LogMessage("%s", "");
  EXPECT_EQ(log.Text(), "\n");
  log.Clear();
  LogMessage("%s", static_cast<const char*>(""));
  log.Clear();
  LogMessage("Erreur( CScene \\ AddItem ):Pointeur d'item invalide !\n");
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
  EXPECT_EQ(log.Text().size(), 65535u + 1u);
}

TEST(DebugStream, PassesWholeLinesAndSplitsLongOnes) {
  DebugOutputScope scope;
  DebugStream << "partial" << std::flush;
  EXPECT_TRUE(g_pieces.empty());
  DebugStream << " line\n";
  ASSERT_EQ(g_pieces.size(), 1u);
  EXPECT_EQ(g_pieces[0], "partial line\n");
  g_pieces.clear();
  DebugStream << std::string(2500, 'a') << '\n';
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
  EXPECT_EQ(g_pieces[0], "value 42");
  EXPECT_EQ(g_pieces[1].size(), 511u);
}

}  // namespace
