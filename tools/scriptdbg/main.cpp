// scriptdbg: the debugger client. It listens for the engine (or luarun --debug), then reads
// commands, one a line, from standard input:
//   break FILE LINE     add a breakpoint         delete FILE LINE   remove one
//                       (FILE: the script's name as the game gives it, in any letter case
//                       and with either slash, or its path)
//   step                step into                next               step over
//   continue            run                      wait               wait for the next stop
//   print NAME          read a variable          set NAME EXPR      assign it
//   quit                tell the engine the client is gone, and leave
// and prints what the engine reports: "connected", "file PATH", "stopped PATH:LINE",
// "NAME = VALUE" and "bye".
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/ToolArgs.h"
#include "common/ToolMain.h"
#include "host/LocalSocket.h"
#include "script/LuaDebugLink.h"
#include "script/LuaDebugRecords.h"
#include "script/LuaDebugServer.h"

namespace {

using namespace Vorngen;

class CClient {
 public:
  CClient(host::CLocalSocket socket, int timeoutMs)
      : m_socket(std::move(socket)), m_timeout(timeoutMs) {}

  // Serves the engine's messages until a stop (or the link's end); false on the timeout.
  bool WaitForStop() {
    m_stopped = false;
    auto start = std::chrono::steady_clock::now();
    while (!m_stopped && m_socket.IsOpen()) {
      int left = -1;
      if (m_timeout >= 0) {
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
        if (spent > m_timeout) return false;
        left = static_cast<int>(m_timeout - spent);
      }
      Serve(left);
    }
    return true;
  }

  // Handles at most one message of the engine; false when none came.
  bool Serve(int timeoutMs) {
    uint32_t command;
    std::vector<uint8_t> data;
    if (m_socket.ReceiveMessage(command, data, timeoutMs, kDebugMaxMessage) !=
        host::CLocalSocket::Wait::Message)
      return false;
    switch (command) {
      case kDebugToClientHello:
        Print("connected");
        Ack();
        break;
      case kDebugToClientBye:
        Print("bye");
        Ack();
        break;
      case kDebugToClientFile:
        Print("file " + Text(data.data(), data.size()));
        Ack();
        break;
      case kDebugToClientStopped:
        if (data.size() == kDebugLocationSize) {
          Print("stopped " + Text(data.data(), kDebugPathField) + ":" +
                std::to_string(DebugGetInt(data.data(), kDebugLineOffset)));
          m_stopped = true;
        }
        break;
      case kDebugToClientVariable:
        if (data.size() == kDebugVariableSize) Print(Describe(data.data()));
        Ack();
        break;
      default:
        break;  // 1: the same record again
    }
    return true;
  }

  bool Execute(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word.empty() || word[0] == '#') return true;
    if (word == "break" || word == "delete") {
      std::string file;
      int32_t number = 0;
      in >> file >> number;
      // The script as the game names it ("scp/global.scp" stops in Scp\Global.scp, archived
      // or loose); a path from the folder the client runs in ("./x.lua") made whole.
      uint8_t record[kDebugLocationSize] = {};
      std::string path = file.rfind('.', 0) == 0 ? CLuaDebugServer::FullPath(file.c_str()) : file;
      path.resize(std::min(path.size(), kDebugPathField - 1));
      std::memcpy(record, path.data(), path.size());
      DebugPutInt(record, kDebugLineOffset, number);
      m_socket.SendMessage(word == "break" ? kDebugAddBreakpoint : kDebugRemoveBreakpoint, record,
                           sizeof record);
    } else if (word == "step" || word == "next" || word == "continue") {
      uint32_t command = word == "step"   ? kDebugStepInto
                         : word == "next" ? kDebugStepOver
                                          : kDebugRun;
      m_socket.SendMessage(command, nullptr, 0);
    } else if (word == "print" || word == "set") {
      std::string name, expression;
      in >> name;
      std::getline(in >> std::ws, expression);
      if (name.size() > kDebugNameMax || expression.size() >= kDebugValueField) {
        Print("too long");
        return true;
      }
      std::vector<uint8_t> record(kDebugVariableSize, 0);
      std::memcpy(record.data() + kDebugNameOffset, name.data(), name.size());
      std::memcpy(record.data() + kDebugValueOffset, expression.data(), expression.size());
      m_socket.SendMessage(word == "print" ? kDebugReadVariable : kDebugAssignVariable,
                           record.data(), kDebugVariableSize);
      WaitForAnswer();
    } else if (word == "wait") {
      if (!WaitForStop()) {
        Print("timeout");
        return false;
      }
    } else if (word == "quit") {
      m_socket.SendMessage(kDebugConnectionLost, nullptr, 0);
      m_socket.Close();
      return false;
    } else {
      Print("unknown command: " + word);
    }
    return true;
  }

  // Serves messages until the engine has closed the link.
  void Drain() {
    while (m_socket.IsOpen()) Serve(m_timeout);
  }

  bool IsOpen() const { return m_socket.IsOpen(); }
  int Descriptor() const { return m_socket.Descriptor(); }

 private:
  void WaitForAnswer() {
    size_t before = m_printed;
    for (int i = 0; i < 64 && m_socket.IsOpen() && m_printed == before; ++i) Serve(m_timeout);
  }
  void Ack() { m_socket.SendMessage(kDebugAck, nullptr, 0); }
  void Print(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    ++m_printed;
  }
  static std::string Text(const uint8_t* p, size_t size) {
    size_t n = 0;
    while (n < size && p[n]) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
  }
  static std::string Describe(const uint8_t* r) {
    std::string name = Text(r + kDebugNameOffset, kDebugNameField);
    int32_t type = DebugGetInt(r, kDebugTypeOffset);
    int32_t len = DebugGetInt(r, kDebugLengthOffset);
    const uint8_t* v = r + kDebugValueOffset;
    if (type == kDebugTypeNumber) {
      float f;
      std::memcpy(&f, v, 4);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.7g", f);
      return name + " = " + buf;
    }
    if (type == kDebugTypeString && len >= 0 && static_cast<size_t>(len) <= kDebugValueField)
      return name + " = \"" +
             std::string(reinterpret_cast<const char*>(v), static_cast<size_t>(len)) + "\"";
    if (type == kDebugTypeNil) return name + " = nil";
    if (type == kDebugTypeUserdata) return name + " = userdata";
    return name + " = (table or function)";
  }

  host::CLocalSocket m_socket;
  int m_timeout;
  bool m_stopped = false;
  size_t m_printed = 0;
};

const char kUsage[] =
    "usage: scriptdbg [--socket PATH] [--timeout SECONDS] < commands\n"
    "commands, one a line: break FILE LINE, delete FILE LINE, step, next, continue,\n"
    "wait (for the next stop), print NAME, set NAME EXPR, quit (tell the engine the\n"
    "client is gone, and leave); FILE is the script's name as the game gives it\n"
    "(scp/global.scp for Scp\\Global.scp, archived or loose) or its path\n";

// A whole number of seconds, as milliseconds that fit an int; false otherwise.
bool ParseTimeout(const char* text, int& milliseconds) {
  char* end = nullptr;
  errno = 0;
  long seconds = std::strtol(text, &end, 10);
  if (end == text || *end || errno || seconds < 0 || seconds > INT_MAX / 1000) return false;
  milliseconds = static_cast<int>(seconds) * 1000;
  return true;
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("scriptdbg", kUsage);
  if (!args.Parse(
          argc, argv,
          {{"--socket", tools::OptionSpec::kValue}, {"--timeout", tools::OptionSpec::kValue}}))
    return args.Status();
  if (!args.Operands().empty())
    return args.Bad("takes no operand: commands come on standard input");
  const std::string path =
      args.Value("--socket") ? *args.Value("--socket") : CSocketDebugLink::DefaultPath();
  int timeoutMs = -1;
  if (const std::string* timeout = args.Value("--timeout")) {
    if (!ParseTimeout(timeout->c_str(), timeoutMs)) {
      std::fprintf(stderr, "scriptdbg: --timeout takes a whole number of seconds, not '%s'\n",
                   timeout->c_str());
      return 2;
    }
  }
  host::CLocalSocket listener;
  if (path.empty() || !listener.Listen(path)) {
    std::fprintf(stderr, "scriptdbg: cannot listen on %s\n", path.c_str());
    return 1;
  }
  std::printf("listening on %s\n", path.c_str());
  std::fflush(stdout);
  host::CLocalSocket connection;
  if (!listener.Accept(connection, timeoutMs)) {
    std::fprintf(stderr, "scriptdbg: no engine connected\n");
    return 1;
  }
  listener.Close();
  CClient client(std::move(connection), timeoutMs);
  // Commands and the engine's messages are served as they come: the engine waits for an
  // acknowledgement before each call into a script.
  std::string pending;
  bool input = true;
  while (client.IsOpen()) {
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos || (!input && !pending.empty())) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end == std::string::npos ? pending.size() : end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!client.Execute(line)) return client.IsOpen() ? 1 : 0;
    }
    if (!input) break;
    pollfd fds[2] = {{0, POLLIN, 0}, {client.Descriptor(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents) {  // commands first: breakpoints go out before the file is acknowledged
      char buf[4096];
      ssize_t n = read(0, buf, sizeof buf);
      if (n <= 0)
        input = false;
      else
        pending.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (fds[1].revents)
      while (client.Serve(0)) {
      }
  }
  client.Drain();
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("scriptdbg", argc, argv, Run); }
