// Fuzz harness: the debugger server's handling of the client's commands and records.
// fuzz-libs: script
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "driver/FuzzSeeds.h"
#include "host/MessageBox.h"
#include "script/Lua40.h"
#include "script/LuaDebugRecords.h"
#include "script/LuaDebugServer.h"

namespace {

using namespace Vorngen;

// A client that acknowledges at once, so that no wait of the server lasts.
class CEchoLink : public ILuaDebugLink {
 public:
  bool Open() override { return true; }
  // Each command sent earns one acknowledgement, except the two excluded here, which add none.
  bool Send(uint32_t command, const void*, uint32_t) override {
    if (command != kDebugToClientStopped && command != kDebugToClientRecordAgain) m_acks++;
    return true;
  }
  // Spends one earned acknowledgement without waiting. After two counted sends, three calls give
  // Message, Message, Closed, so a server that expects more replies than it earned is cut off
  // instead of hanging.
  Wait Receive(uint32_t& command, std::vector<uint8_t>& data, int) override {
    if (m_acks == 0) return Wait::Closed;
    --m_acks;
    command = kDebugAck;
    data.clear();
    return Wait::Message;
  }
  void Close() override {}

 private:
  int m_acks = 0;
};

// Assignments run script text from the input: loops are cut short.
void CountHook(lua_State* L, lua_Debug*) { luaL_error(L, "too long"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static host::CHeadlessMessageBox boxes;
  host::SetMessageBoxBackend(&boxes);
  lua_State* L = luaL_newstate();
  OpenLua40Libraries(L);
  // Record text can run as script, so globals that start programs, touch files or end the process
  // are set to nil, after the libraries are opened and before any input runs.
  for (const char* name : {"execute", "remove", "rename", "exit", "openfile", "writeto", "appendto",
                           "readfrom", "dofile", "tmpname", "setlocale", "_ALERT"}) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  // The seeds name these globals; the 5000 characters of NAME give the server a long value to
  // report.
  DoLua40String(L, "ROOM = { door = 'open' } NAME = strrep('n', 5000) COUNT = 3");
  lua_sethook(L, CountHook, LUA_MASKCOUNT, 20000);
  CLuaDebugServer server(std::make_unique<CEchoLink>());
  server.Connect(L);
  // Records: a command byte, a 16-bit size, then that many bytes (cut at the input's end).
  size_t at = 0;
  while (at + 3 <= size && server.IsConnected()) {
    uint32_t command = data[at] % 12;
    size_t n = static_cast<size_t>(data[at + 1]) | static_cast<size_t>(data[at + 2]) << 8;
    at += 3;
    // The loop condition keeps the position within the input, so the subtraction cannot wrap. A
    // size field of 300 with 10 bytes left gives a record of 10.
    if (n > size - at) n = size - at;
    std::vector<uint8_t> record(data + at, data + at + n);
    at += n;
    server.OnCopyData(command, record.data(), static_cast<uint32_t>(record.size()));
  }
  // The server was connected with this state and its destructor runs after lua_close, so it must
  // let go here.
  server.Disconnect();
  lua_close(L);
  return 0;
}

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  // Writes the layout the harness parses: a record of 300 bytes gets the size bytes 0x2C, 0x01.
  auto add = [&seeds](uint32_t command, std::vector<uint8_t> record) {
    std::vector<uint8_t> s = {static_cast<uint8_t>(command),
                              static_cast<uint8_t>(record.size() & 0xFF),
                              static_cast<uint8_t>(record.size() >> 8)};
    s.insert(s.end(), record.begin(), record.end());
    seeds.push_back(s);
  };
  std::vector<uint8_t> location(kDebugLocationSize, 0);
  // Copies 18 characters without a terminator; the zero-filled record supplies it.
  std::memcpy(location.data(), "/GAME/SCP/ROOM.SCP", 18);
  DebugPutInt(location.data(), kDebugLineOffset, 12);
  add(kDebugAddBreakpoint, location);
  add(kDebugRemoveBreakpoint, location);
  for (const char* name : {"ROOM.door", "NAME", "COUNT", "ROOM.door.x"}) {
    std::vector<uint8_t> variable(kDebugVariableSize, 0);
    std::memcpy(variable.data() + kDebugNameOffset, name, std::strlen(name));
    add(kDebugReadVariable, variable);
    // The record was passed by value, so the buffer can be extended into the assignment.
    std::memcpy(variable.data() + kDebugValueOffset, "COUNT + 1", 9);
    add(kDebugAssignVariable, variable);
  }
  add(kDebugStepOver, {});
}
