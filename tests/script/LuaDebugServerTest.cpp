// The debugger server: breakpoints, stepping, variable requests and refused records.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Lua40TestState.h"
#include "host/MessageBox.h"
#include "script/LuaDebugRecords.h"
#include "script/LuaDebugServer.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using namespace Vorngen;

// Plays both ends of the debugger protocol in memory: the fixture connects the server through a
// FakeClient link, hands it breakpoint records through OnCopyData and runs a small script in a Lua
// 4.0 state. At a stop the client notes the line in stops and queues the replies planned in
// onStop, which the server then takes through Receive. Everything the server sends is kept in
// fromServer for the checks. Breakpoints and plans have to be in place before the script runs. The
// last two tests build their own server, for a client that cannot be opened and for one that never
// answers.
struct Message {
  uint32_t command;
  std::vector<uint8_t> data;
};

// The record is zero-filled, so a path shorter than it ends in a zero byte. A size below
// kDebugLocationSize leaves the line number out, because writing it could pass the end of the
// vector; the refused-record test uses this to build a record of 100 bytes.
std::vector<uint8_t> Location(const std::string& path, int32_t line,
                              size_t size = kDebugLocationSize) {
  std::vector<uint8_t> r(size, 0);
  std::memcpy(r.data(), path.data(), std::min(path.size(), size));
  if (size >= kDebugLocationSize) DebugPutInt(r.data(), kDebugLineOffset, line);
  return r;
}

// The name is cut at the width of its field, so a name of exactly kDebugNameField characters
// leaves no terminator there. The expression is not cut: the caller must keep it within what
// follows kDebugValueOffset.
std::vector<uint8_t> Variable(const std::string& name, const std::string& expression = "") {
  std::vector<uint8_t> r(kDebugVariableSize, 0);
  std::memcpy(r.data() + kDebugNameOffset, name.data(), std::min(name.size(), kDebugNameField));
  std::memcpy(r.data() + kDebugValueOffset, expression.data(), expression.size());
  return r;
}

// The client side, played in the test: it acknowledges what needs it, and at each stop sends the
// messages the test planned for that stop (run when nothing was planned).
class FakeClient : public ILuaDebugLink {
 public:
  // The clock is kept by reference and must outlive the client.
  explicit FakeClient(testsupport::FakeClock& clock) : m_clock(clock) {}
  bool Open() override { return openable; }
  bool Send(uint32_t command, const void* data, uint32_t size) override {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The bytes are copied because the tests read them long after the server's buffer may have
    // changed.
    fromServer.push_back({command, std::vector<uint8_t>(p, p + size)});
    // The acknowledgement goes to the back of the queue. When a stop has planned several variable
    // requests, the acknowledgement of the first answer therefore comes out behind the requests
    // still waiting.
    if (command == kDebugToClientHello || command == kDebugToClientFile ||
        command == kDebugToClientBye || command == kDebugToClientVariable)
      toServer.push_back({kDebugAck, {}});
    if (command == kDebugToClientStopped) {
      stops.push_back(std::to_string(DebugGetInt(p, kDebugLineOffset)));
      // An absent or empty plan resumes the script. A plan with messages gets no run added, so it
      // must itself end the stop, with a run, a step or a lost connection.
      if (onStop.empty() || onStop.front().empty()) toServer.push_back({kDebugRun, {}});
      if (!onStop.empty()) {
        for (auto& m : onStop.front()) toServer.push_back(m);
        // Each plan serves one stop: with the plans {step over} and {}, the first stop steps and
        // the second runs on.
        onStop.pop_front();
      }
    }
    return true;
  }
  Wait Receive(uint32_t& command, std::vector<uint8_t>& data, int timeoutMs) override {
    if (toServer.empty()) {
      // A negative timeout means waiting without limit. With an empty queue that wait could not
      // end in a single-threaded test, so the link reports itself closed.
      if (timeoutMs < 0) return Wait::Closed;  // nothing more will come
      // The fake clock jumps by the whole timeout, so a waiting loop reaches its deadline without
      // real time passing.
      m_clock.Advance(static_cast<uint32_t>(timeoutMs));
      return Wait::Timeout;
    }
    command = toServer.front().command;
    data = toServer.front().data;
    toServer.pop_front();
    return Wait::Message;
  }
  void Close() override { closed = true; }

  // The variable answers (command 6) received so far: "type:value".
  std::vector<std::string> Answers() const {
    std::vector<std::string> out;
    for (const auto& m : fromServer) {
      if (m.command != kDebugToClientVariable) continue;
      int32_t type = DebugGetInt(m.data.data(), kDebugTypeOffset);
      int32_t len = DebugGetInt(m.data.data(), kDebugLengthOffset);
      const uint8_t* v = m.data.data() + kDebugValueOffset;
      std::string value;
      // A number travels as a four-byte float and is copied out bytewise, since the record gives
      // no alignment. The cast drops any fraction, so 40.0 reads as "4:40".
      if (type == kDebugTypeNumber) {
        float f;
        std::memcpy(&f, v, 4);
        value = std::to_string(static_cast<int>(f));
      } else if (type == kDebugTypeString) {
        // The text's extent comes from the length field, not from a terminator.
        value = std::string(reinterpret_cast<const char*>(v), static_cast<size_t>(len));
        // A long text is shown by its length alone, which keeps the expected list readable: 4096
        // characters become "5:4096 bytes".
        if (value.size() > 12) value = std::to_string(len) + " bytes";
      }
      out.push_back(std::to_string(type) + ":" + value);
    }
    return out;
  }

  // Set to false before Connect, this makes the link refuse to open.
  bool openable = true;
  bool closed = false;
  std::deque<Message> toServer;
  std::vector<Message> fromServer;
  // One list of messages per stop, used from the front.
  std::deque<std::vector<Message>> onStop;
  std::vector<std::string> stops;

 private:
  testsupport::FakeClock& m_clock;
};

// The tests set breakpoints by these line numbers, so adding or moving a line changes what they
// expect. Undisturbed, a goes from 1 to 2 and RESULT ends as 2.
const char* const kScript =
    "function Callee()\n"   // 1
    "  local inside = 1\n"  // 2
    "  return inside\n"     // 3
    "end\n"                 // 4
    "local a = 1\n"         // 5
    "Callee()\n"            // 6
    "a = a + 1\n"           // 7
    "RESULT = a\n";         // 8

class LuaDebugServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.Write("debugged.lua", kScript).string();
    // Breakpoints and the file announcement are compared with the server's own form of the path,
    // not with the one the temporary directory gives.
    fullPath = CLuaDebugServer::FullPath(path.c_str());
    auto link = std::make_unique<FakeClient>(clock);
    // The raw pointer is taken before the link moves into the server; it stays valid only as long
    // as the server lives.
    client = link.get();
    server = std::make_unique<CLuaDebugServer>(std::move(link));
    server->Connect(lua.L);
    ASSERT_TRUE(server->IsConnected());
  }

  // Runs the file as an engine call does: current file, the run, the hooks removed.
  void RunScript() {
    server->SetCurrentFile(path.c_str());
    DoLua40File(lua.L, path.c_str());
    server->ClearHooks();
  }
  void Breakpoint(uint32_t command, int line) {
    auto r = Location(fullPath, line);
    server->OnCopyData(command, r.data(), static_cast<uint32_t>(r.size()));
  }

  // Members are destroyed in reverse order, so the server goes first, while the Lua state it hooks
  // and the clock its link uses still exist. Keep it last.
  testsupport::FakeClock clock;
  testsupport::TempDir dir;
  scripttest::Lua40State lua;
  std::string path, fullPath;
  FakeClient* client = nullptr;
  std::unique_ptr<CLuaDebugServer> server;
};

TEST_F(LuaDebugServerTest, ABreakpointAddedTwiceAndRemovedOnceStillStops) {
  Breakpoint(kDebugAddBreakpoint, 7);
  Breakpoint(kDebugAddBreakpoint, 7);
  Breakpoint(kDebugAddBreakpoint, 8);
  Breakpoint(kDebugRemoveBreakpoint, 7);
  Breakpoint(kDebugRemoveBreakpoint, 3);  // not present: ignored
  RunScript();
  EXPECT_EQ(client->stops, (std::vector<std::string>{"7", "8"}));

  Breakpoint(kDebugRemoveBreakpoint, 7);
  client->stops.clear();
  RunScript();
  EXPECT_EQ(client->stops, (std::vector<std::string>{"8"}));
  EXPECT_EQ(lua.Global("RESULT"), "2");

  // The same text read from an archive under that name stops there too; a chunk of text that is
  // no file never does.
  client->stops.clear();
  server->SetCurrentFile(path.c_str());
  DoLua40Buffer(lua.L, kScript, std::strlen(kScript), ("=" + fullPath).c_str());
  DoLua40Buffer(lua.L, kScript, std::strlen(kScript), "RESULT = a");
  server->ClearHooks();
  EXPECT_EQ(client->stops, (std::vector<std::string>{"8"}));

  // The file about to run is announced first, as its upper-cased full path.
  ASSERT_GE(client->fromServer.size(), 2u);
  // Entry 0 was sent while connecting in SetUp, so the announcement of the file is entry 1.
  EXPECT_EQ(client->fromServer[1].command, kDebugToClientFile);
  EXPECT_STREQ(reinterpret_cast<const char*>(client->fromServer[1].data.data()), fullPath.c_str());
}

// A breakpoint names its script as the game does, in any letter case and with either slash: the
// whole name, or the script's last folders and file; a chunk of text that is no file never stops.
TEST_F(LuaDebugServerTest, ABreakpointNamesTheScriptAsTheGameGivesIt) {
  // A leading = or @ marks the chunk name as a file, which is why the last row, without one, does
  // not stop. Names match by whole folders from the end: "obal.scp" is only part of a file name,
  // and "other/scp/global.scp" asks for a folder the chunk does not have. Doubled slashes and "."
  // parts are ignored.
  const struct {
    const char* breakpoint;
    const char* chunk;
    bool stops;
  } cases[] = {
      {"scp/global.scp", "=Scp\\Global.scp", true},
      {"SCP\\GLOBAL.SCP", "=scp\\global.scp", true},
      {"Global.scp", "=Scp\\Global.scp", true},
      {"scp//./global.scp", "=Scp\\Global.scp", true},
      {"scp/global.scp", "@/data/root/CMN\\CMN\\SCP\\GLOBAL.SCP", true},
      {"/data/root/cmn/cmn/scp/global.scp", "@/data/root/CMN\\CMN\\SCP\\GLOBAL.SCP", true},
      {"obal.scp", "=Scp\\Global.scp", false},
      {"other/scp/global.scp", "=Scp\\Global.scp", false},
      {"/scp/global.scp", "=Scp\\Global.scp", false},
      {"scp/room.scp", "=Scp\\Global.scp", false},
      {"scp/global.scp", "Scp\\Global.scp", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.breakpoint) + " in " + c.chunk);
    auto r = Location(c.breakpoint, 8);
    server->OnCopyData(kDebugAddBreakpoint, r.data(), static_cast<uint32_t>(r.size()));
    // Stops of the previous row would otherwise be counted for this one.
    client->stops.clear();
    server->SetCurrentFile(c.chunk);
    DoLua40Buffer(lua.L, kScript, std::strlen(kScript), c.chunk);
    server->ClearHooks();
    EXPECT_EQ(client->stops, c.stops ? std::vector<std::string>{"8"} : std::vector<std::string>{});
    // The breakpoint is removed before the next row, or an earlier spelling could cause the stop
    // that the new one is tested for.
    server->OnCopyData(kDebugRemoveBreakpoint, r.data(), static_cast<uint32_t>(r.size()));
  }
  // Stopped, the client is told the script's name as the game gives it.
  auto r = Location("scp/global.scp", 8);
  server->OnCopyData(kDebugAddBreakpoint, r.data(), static_cast<uint32_t>(r.size()));
  // Cleared so that the list holds just what this run sends: the file, then the stop.
  client->fromServer.clear();
  server->SetCurrentFile("=Scp\\Global.scp");
  DoLua40Buffer(lua.L, kScript, std::strlen(kScript), "=Scp\\Global.scp");
  server->ClearHooks();
  std::vector<std::string> names;
  for (const Message& m : client->fromServer)
    names.push_back(std::to_string(m.command) + " " + reinterpret_cast<const char*>(m.data.data()));
  EXPECT_EQ(names,
            (std::vector<std::string>{std::to_string(kDebugToClientFile) + " SCP\\GLOBAL.SCP",
                                      std::to_string(kDebugToClientStopped) + " SCP\\GLOBAL.SCP"}));
}

TEST_F(LuaDebugServerTest, StepOverStaysInTheFunctionAndStepIntoEntersTheCallee) {
  Breakpoint(kDebugAddBreakpoint, 6);
  client->onStop = {{{kDebugStepOver, {}}}, {}};
  RunScript();
  EXPECT_EQ(client->stops, (std::vector<std::string>{"6", "7"}));

  // Run from inside the callee: returning from it does not stop again.
  client->stops.clear();
  client->onStop = {{{kDebugStepInto, {}}}, {}};
  RunScript();
  EXPECT_EQ(client->stops, (std::vector<std::string>{"6", "2"}));
}

TEST_F(LuaDebugServerTest, VariablesAreReadAndAssignedWhileStopped) {
  // These globals are set before the stop so that the requests can find them; LONG is made longer
  // than the 4096 characters an answer carries.
  lua.Run("ROOM = { door = 'open' } LONG = strrep('x', 5000) GREETING = 'hi'");
  Breakpoint(kDebugAddBreakpoint, 7);
  client->onStop = {{
      {kDebugReadVariable, Variable("a")},
      {kDebugReadVariable, Variable("ROOM.door")},
      {kDebugReadVariable, Variable("ROOM.door.ignored")},
      {kDebugReadVariable, Variable("LONG")},
      {kDebugReadVariable, Variable("GREETING.len")},
      {kDebugAssignVariable, Variable("a", "40")},
      {kDebugAssignVariable, Variable("SCORE", "GREETING .. '!'")},
      {kDebugRun, {}},
  }};
  RunScript();
  // A further name after ROOM.door changes nothing, and a field asked of a string gives type 6
  // with no value. An assignment answers with the new value, so GREETING .. '!' comes back as
  // "hi!".
  const std::vector<std::string> expected = {"4:1", "5:open", "5:open", "5:4096 bytes",
                                             "6:",  "4:40",   "5:hi!"};
  EXPECT_EQ(client->Answers(), expected);
  EXPECT_EQ(lua.Global("RESULT"), "41") << "the local itself was assigned";
  EXPECT_EQ(lua.Global("SCORE"), "hi!");
  // Each answer is followed by the same record again.
  int again = 0;
  for (const auto& m : client->fromServer) again += m.command == kDebugToClientRecordAgain;
  // Five reads and two assignments make seven; the run has no answer.
  EXPECT_EQ(again, 7);
}

TEST_F(LuaDebugServerTest, MalformedRecordsAreRefusedWithoutAnAnswer) {
  testsupport::LogCapture log;
  // Filled with a letter to the last byte, so the path has no terminator inside the record.
  std::vector<uint8_t> unterminatedPath(kDebugLocationSize, 'A');
  std::vector<uint8_t> unterminatedName = Variable(std::string(kDebugNameField, 'n'));
  // One character above the longest name accepted, unlike the row before, which fills the whole
  // field.
  std::vector<uint8_t> longName = Variable(std::string(kDebugNameMax + 1, 'n'));
  std::vector<uint8_t> unterminatedExpression = Variable("x", std::string(kDebugValueField, '1'));
  const struct {
    uint32_t command;
    std::vector<uint8_t> data;
  } cases[] = {
      {kDebugAddBreakpoint, Location(fullPath, 7, 100)},
      {kDebugAddBreakpoint, Location(fullPath, 7, kDebugLocationSize + 4)},
      {kDebugAddBreakpoint, unterminatedPath},
      {kDebugReadVariable, std::vector<uint8_t>(kDebugVariableSize - 1, 0)},
      {kDebugReadVariable, unterminatedName},
      {kDebugReadVariable, longName},
      {kDebugAssignVariable, unterminatedExpression},
      {kDebugAssignVariable, Variable("x", "1 + " + std::string(300, '1'))},
  };
  // Connecting has already sent messages, so the count is compared with this one and not with
  // zero.
  size_t sent = client->fromServer.size();
  for (const auto& c : cases)
    server->OnCopyData(c.command, c.data.data(), static_cast<uint32_t>(c.data.size()));
  EXPECT_EQ(client->fromServer.size(), sent);
  EXPECT_TRUE(log.Contains("OnCopyData ) : enregistrement refusé (commande 3, 100 octets)"));
  EXPECT_TRUE(log.Contains("OnCopyData ) : affectation trop longue"));
  // The first three rows ask for a breakpoint in this very file or in a path without an end;
  // running the file shows that none was stored.
  RunScript();
  EXPECT_TRUE(client->stops.empty()) << "no breakpoint came from a refused record";
  EXPECT_EQ(lua.Global("x"), "nil");
}

TEST_F(LuaDebugServerTest, ALostClientEndsTheStopAndTheHooks) {
  Breakpoint(kDebugAddBreakpoint, 6);
  Breakpoint(kDebugAddBreakpoint, 7);
  client->onStop = {{{kDebugConnectionLost, {}}}};
  RunScript();
  EXPECT_EQ(client->stops, (std::vector<std::string>{"6"}));
  EXPECT_FALSE(server->IsConnected());
  EXPECT_TRUE(client->closed);
  EXPECT_EQ(lua.Global("RESULT"), "2");
}

TEST(LuaDebugServer, WithoutAClientTheGameRunsAndIsToldAtShutdown) {
  // Stands in for the message box so that no window opens; it notes each box as "title: text" and
  // answers cancel.
  struct Recorder : host::IMessageBoxBackend {
    int Show(const std::string& title, const std::string& text, int, int) override {
      shown.push_back(title + ": " + text);
      return host::IDCANCEL;
    }
    std::vector<std::string> shown;
  } boxes;
  // The recorder is a local object, so the former backend is put back before it goes out of scope.
  host::IMessageBoxBackend* previous = host::SetMessageBoxBackend(&boxes);
  testsupport::FakeClock clock;
  auto link = std::make_unique<FakeClient>(clock);
  link->openable = false;
  FakeClient* client = link.get();
  CLuaDebugServer server(std::move(link));
  scripttest::Lua40State lua;
  server.Connect(lua.L);
  EXPECT_FALSE(server.IsConnected());
  server.SetCurrentFile("x.lua");
  // Without a connection this shows the second box, and nothing reaches the link.
  server.SendAndWait(kDebugToClientBye, 0, nullptr);
  EXPECT_TRUE(client->fromServer.empty());
  EXPECT_EQ(boxes.shown,
            (std::vector<std::string>{"Lua Debugger Server: Lua Debugger client cannot be found.",
                                      "Lua Debugger Server: no Lua Debugger client connection."}));
  host::SetMessageBoxBackend(previous);
}

TEST(LuaDebugServer, AClientThatNeverAnswersIsWaitedForTwoSeconds) {
  testsupport::FakeClock clock;
  struct Silent : ILuaDebugLink {
    explicit Silent(testsupport::FakeClock& c) : clock(c) {}
    bool Open() override { return true; }
    bool Send(uint32_t, const void*, uint32_t) override { return true; }
    Wait Receive(uint32_t&, std::vector<uint8_t>&, int timeoutMs) override {
      // Each wait uses about a quarter of its timeout plus one, so the clock moves even for a
      // timeout of zero. A timeout of 2000 moves it by 501 ms, so the server has to wait several
      // times before its limit.
      clock.Advance(timeoutMs < 0 ? 1 : 1 + static_cast<uint32_t>(timeoutMs) / 4);
      return Wait::Timeout;
    }
    void Close() override {}
    testsupport::FakeClock& clock;
  };
  scripttest::Lua40State lua;  // outlives the server, which unhooks it when destroyed
  CLuaDebugServer server(std::make_unique<Silent>(clock));
  uint32_t start = host::TimeGetTime();
  server.Connect(lua.L);
  uint32_t waited = host::TimeGetTime() - start;
  EXPECT_GT(waited, CLuaDebugServer::kReplyTimeoutMs);
  // The margin of 600 ms leaves room for the last wait to overrun the limit.
  EXPECT_LT(waited, CLuaDebugServer::kReplyTimeoutMs + 600);
  // A client that opened but did not reply still counts as connected.
  EXPECT_TRUE(server.IsConnected());
}

}  // namespace
