// The remote script debugger server: hooks, breakpoints, stepping and variable requests.
#include "script/LuaDebugServer.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "host/Clock.h"
#include "host/CodePage.h"
#include "host/MessageBox.h"
#include "platform/DebugLog.h"
#include "script/Lua40.h"
#include "script/LuaDebugRecords.h"

namespace Vorngen {
namespace {

// Stops a running script at breakpoints and steps, and answers a remote client while it is
// stopped. Connect opens the link and greets the client; SetCurrentFile then installs Hook, which
// finds the server through the registry and passes events to CallHook and LineHook. At a stop,
// WaitResume pumps messages into OnCopyData until a step or run command arrives. The three break
// flags and m_calls carry the stepping state from those commands to the hooks. Sending or waiting
// can end in ConnectionLost, which clears m_L, so code that runs after either must not rely on it.
const char kServerKey = 0;
CLuaDebugServer* g_server = nullptr;
const char* const kCaption = "Lua Debugger Server";
constexpr size_t kStatementMax = 255;

void Refuse(uint32_t command, uint32_t size) {
  LogMessage(
      "Erreur ( CLuaDebugServer \\ OnCopyData ) : enregistrement refusé (commande %u, %u "
      "octets) !\n",
      command, size);
}

}  // namespace

CLuaDebugServer* GetLuaDebugServer() { return g_server; }
void SetLuaDebugServer(CLuaDebugServer* server) { g_server = server; }

CLuaDebugServer::CLuaDebugServer(std::unique_ptr<ILuaDebugLink> link) : m_link(std::move(link)) {}

// Disconnect removes the hook and the registry pointer, which would otherwise refer to a dead
// server. It calls into m_L, so the Lua state must still be open here.
CLuaDebugServer::~CLuaDebugServer() {
  if (m_connected) Disconnect();
  if (g_server == this) g_server = nullptr;
}

// A path counts as absolute when it starts with a slash or backslash or has a colon second, as in
// C:. Others get the current folder in front, or stay relative when that cannot be read. The cut
// to 259 characters leaves room for the terminator in the 260-byte field.
std::string CLuaDebugServer::FullPath(const char* path) {
  std::string p = path ? path : "";
  bool absolute = !p.empty() && (p[0] == '/' || p[0] == '\\' || (p.size() > 1 && p[1] == ':'));
  if (!absolute) {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!ec) p = cwd.string() + "/" + p;
  }
  p = host::ToUpper1252(p);
  if (p.size() > kDebugPathField - 1) p.resize(kDebugPathField - 1);
  return p;
}

// A source starting with @ is a file and gets its full path; one starting with = is a plain name
// and is only upper-cased. Other sources, such as script text, give an empty name, and LineHook
// does not stop in them.
std::string CLuaDebugServer::ScriptName(const char* source) {
  if (!source || (source[0] != '@' && source[0] != '=')) return std::string();
  if (source[0] == '@') return FullPath(source + 1);
  std::string name = host::ToUpper1252(source + 1);
  if (name.size() > kDebugPathField - 1) name.resize(kDebugPathField - 1);
  return name;
}

// Lets paths written differently compare equal: ./scripts//a.lua and Scripts\a.lua both become
// SCRIPTS\A.LUA. Parent folders written as .. are kept as they are.
std::string CLuaDebugServer::ComparableName(std::string_view name) {
  std::string out = host::ToUpper1252(std::string(name));
  std::replace(out.begin(), out.end(), '/', '\\');
  // Empty and "." folders name nothing; an absolute path keeps its root.
  std::string clean = !out.empty() && out[0] == '\\' ? "\\" : "";
  for (size_t start = 0; start < out.size();) {
    size_t end = out.find('\\', start);
    if (end == std::string::npos) end = out.size();
    const std::string_view part(out.data() + start, end - start);
    if (!part.empty() && part != ".") {
      if (!clean.empty() && clean.back() != '\\') clean += '\\';
      clean += part;
    }
    start = end + 1;
  }
  return clean;
}

// Both names must come from ComparableName. A relative breakpoint matches the tail of the script's
// path, but only at a folder boundary: A.LUA matches C:\GAME\A.LUA but not C:\GAME\DATA.LUA, where
// the character before the tail is T.
bool CLuaDebugServer::NamesScript(std::string_view breakpoint, std::string_view script) {
  if (breakpoint.empty() || breakpoint.size() > script.size()) return false;
  if (breakpoint == script) return true;
  const size_t at = script.size() - breakpoint.size();
  return breakpoint.front() != '\\' && script.substr(at) == breakpoint && script[at - 1] == '\\';
}

void CLuaDebugServer::Connect(lua_State* L) {
  while (!m_link->Open()) {
    int answer = host::ShowMessageBox(kCaption, "Lua Debugger client cannot be found.",
                                      host::MB_OKCANCEL, host::IDCANCEL);
    if (answer != host::IDOK) return;  // given up: the server stays, not connected
  }
  // Must be set before the greeting, as SendAndWait refuses to send while not connected.
  m_connected = true;
  m_L = L;
  m_replyEvent = false;
  m_resumeEvent = false;
  uint32_t self = static_cast<uint32_t>(getpid());
  SendAndWait(kDebugToClientHello, sizeof self, &self);
}

// The hook and registry entry go first, while m_L is still set. Clearing m_connected ends the
// loops in WaitReply and WaitResume, so a stopped script runs on. The breakpoints are kept.
void CLuaDebugServer::Disconnect() {
  if (m_L) {
    SetLua40HostHook(m_L, nullptr, 0);
    lua_pushlightuserdata(m_L, const_cast<char*>(&kServerKey));
    lua_pushnil(m_L);
    lua_rawset(m_L, LUA_REGISTRYINDEX);
  }
  m_connected = false;
  m_L = nullptr;
  m_replyEvent = m_resumeEvent = false;
  m_breakNext = m_breakInCallee = m_breakAfterReturn = false;
  m_calls.clear();
  m_link->Close();
}

void CLuaDebugServer::ConnectionLost() {
  if (!m_connected) return;
  Disconnect();
  host::ShowMessageBox(kCaption, "Lua Debugger client connection lost.", host::MB_OK, host::IDOK);
}

void CLuaDebugServer::Send(uint32_t command, uint32_t size, const void* data) {
  if (!m_connected) return;
  if (!m_link->Send(command, data, size)) ConnectionLost();
}

void CLuaDebugServer::SendAndWait(uint32_t command, uint32_t size, const void* data) {
  if (!m_connected) {
    host::ShowMessageBox(kCaption, "no Lua Debugger client connection.", host::MB_OK, host::IDOK);
    return;
  }
  // Cleared before sending, so that a late acknowledgement of an earlier message is not taken for
  // this one.
  m_replyEvent = false;
  Send(command, size, data);
  WaitReply();
}

bool CLuaDebugServer::Pump(int timeoutMs) {
  uint32_t command = 0;
  std::vector<uint8_t> data;
  switch (m_link->Receive(command, data, timeoutMs)) {
    case ILuaDebugLink::Wait::Message:
      OnCopyData(command, data.data(), static_cast<uint32_t>(data.size()));
      return true;
    case ILuaDebugLink::Wait::Timeout:
      return false;
    case ILuaDebugLink::Wait::Closed:
      ConnectionLost();
      return false;
  }
  return false;
}

// Other messages are served while waiting but do not extend the limit, which runs from the start.
// The unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 it gives 32.
// When time runs out the wait just ends and the connection stays.
void CLuaDebugServer::WaitReply() {
  uint32_t start = host::TimeGetTime();
  while (m_connected && !m_replyEvent) {
    uint32_t elapsed = host::TimeGetTime() - start;
    if (elapsed > kReplyTimeoutMs) break;
    Pump(static_cast<int>(kReplyTimeoutMs - elapsed + 1));
  }
}

// Has no time limit; a step or run command or the loss of the connection ends it.
void CLuaDebugServer::WaitResume() {
  m_resumeEvent = false;
  while (m_connected && !m_resumeEvent) Pump(-1);
}

void CLuaDebugServer::OnCopyData(uint32_t command, const uint8_t* data, uint32_t size) {
  switch (command) {
    case kDebugAck:
      m_replyEvent = true;
      break;
    case kDebugConnectionLost:
      ConnectionLost();
      break;
    case kDebugAddBreakpoint:
    case kDebugRemoveBreakpoint: {
      if (size != kDebugLocationSize || DebugFieldLength(data, kDebugPathField) < 0) {
        Refuse(command, size);
        return;
      }
      std::string path = ComparableName(reinterpret_cast<const char*>(data));
      int32_t line = DebugGetInt(data, kDebugLineOffset);
      if (command == kDebugAddBreakpoint) {
        // A new entry starts at zero, so this counts requests: a breakpoint added twice on a line
        // needs two removals before it goes.
        ++m_breakpoints[path][line];
        return;
      }
      auto file = m_breakpoints.find(path);
      if (file == m_breakpoints.end()) return;
      auto at = file->second.find(line);
      if (at == file->second.end()) return;
      if (--at->second <= 0) file->second.erase(at);
      if (file->second.empty()) m_breakpoints.erase(file);
      break;
    }
    case kDebugReadVariable:
    case kDebugAssignVariable: {
      long nameLength = size == kDebugVariableSize
                            ? DebugFieldLength(data + kDebugNameOffset, kDebugNameField)
                            : -1;
      // The field has 268 bytes but a name may use only 255, so a terminated name of 260
      // characters is refused too.
      bool ok = nameLength >= 0 && static_cast<size_t>(nameLength) <= kDebugNameMax;
      if (ok && command == kDebugAssignVariable)
        ok = DebugFieldLength(data + kDebugValueOffset, kDebugValueField) >= 0;
      if (!ok) {
        Refuse(command, size);
        return;
      }
      if (m_L) AnswerVariable(command, data);
      break;
    }
    // The next line stops, unless a call comes first: CallHook then clears m_breakNext and pushes
    // true on m_calls. The lines of the called function run through, and its return pops that true
    // and sets m_breakNext again, so the stop comes back in the caller.
    case kDebugStepOver:
      m_breakNext = true;
      m_breakInCallee = false;
      m_breakAfterReturn = true;
      m_resumeEvent = true;
      break;
    case kDebugStepInto:
      // With m_breakInCallee set, CallHook leaves m_breakNext on at a call, so the first line
      // inside the called function stops.
      m_breakNext = m_breakInCallee = m_breakAfterReturn = true;
      m_resumeEvent = true;
      break;
    case kDebugRun:
      m_breakNext = m_breakInCallee = m_breakAfterReturn = false;
      // The entries are overwritten, not removed, because each pending return still pops one.
      std::fill(m_calls.begin(), m_calls.end(), false);  // no stop when the stepped calls return
      m_resumeEvent = true;
      break;
    default:
      break;  // 4 and unknown commands
  }
}

void CLuaDebugServer::SetCurrentFile(const char* path) {
  if (!m_connected) return;
  lua_pushlightuserdata(m_L, const_cast<char*>(&kServerKey));
  lua_pushlightuserdata(m_L, this);
  lua_rawset(m_L, LUA_REGISTRYINDEX);
  SetLua40HostHook(m_L, &CLuaDebugServer::Hook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE);
  const bool named = path && (path[0] == '@' || path[0] == '=');
  std::string full = named ? ScriptName(path) : FullPath(path);
  // While this waits for the acknowledgement, the client can already send breakpoints, which are
  // then in place before the script's first line.
  SendAndWait(kDebugToClientFile, static_cast<uint32_t>(full.size() + 1), full.c_str());
}

void CLuaDebugServer::ClearHooks() {
  if (!m_connected) return;
  SetLua40HostHook(m_L, nullptr, 0);
  m_calls.clear();  // frames left by an error never report their return
}

void CLuaDebugServer::Hook(lua_State* L, lua_Debug* ar) {
  lua_pushlightuserdata(L, const_cast<char*>(&kServerKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* self = static_cast<CLuaDebugServer*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (!self || !self->m_connected) return;
  try {  // nothing may leave a hook but a Lua error
    if (ar->event == LUA_HOOKLINE)
      self->LineHook(L, ar);
    else
      self->CallHook(L, ar);
  } catch (...) {
    LogMessage("Erreur ( CLuaDebugServer \\ Hook ) : exception !\n");
  }
}

void CLuaDebugServer::CallHook(lua_State* L, lua_Debug* ar) {
  if (lua_getinfo(L, "Sn", ar)) {
    if (ar->event == LUA_HOOKCALL) {
      m_calls.push_back(m_breakAfterReturn);
      // Each call saves whether its return should stop, and the return takes that answer back. A
      // return with m_calls empty belongs to a function entered before the hook was set and leaves
      // m_breakNext alone.
      m_breakNext = m_breakInCallee;
    } else if (!m_calls.empty()) {
      m_breakNext = m_calls.back();
      m_calls.pop_back();
    }
  }
  // Both flags apply to the first call or return after a step only; calls nested deeper push
  // false.
  m_breakInCallee = false;
  m_breakAfterReturn = false;
}

void CLuaDebugServer::LineHook(lua_State* L, lua_Debug* ar) {
  int32_t line = ar->currentline;
  if (!lua_getinfo(L, "S", ar)) return;
  uint8_t record[kDebugLocationSize] = {};
  {
    if (!ar->source) return;
    if (m_source != ar->source) {  // names worked out once for each chunk the lines run in
      m_source = ar->source;
      m_sourceName = ScriptName(ar->source);
      m_sourceCompared = ComparableName(m_sourceName);
    }
    // A pending step is not used up here: m_breakNext stays set for the next line that has a name.
    if (m_sourceName.empty()) return;
    if (!m_breakNext)
      for (const auto& [file, lines] : m_breakpoints)
        if (lines.count(line) && NamesScript(file, m_sourceCompared)) m_breakNext = true;
    if (m_breakNext) std::memcpy(record, m_sourceName.data(), m_sourceName.size());
  }
  if (!m_breakNext) return;
  DebugPutInt(record, kDebugLineOffset, line);
  // Cleared before the wait, because the client's step command sets these flags again during
  // WaitResume; clearing them afterwards would lose the step.
  m_breakNext = m_breakInCallee = m_breakAfterReturn = false;
  Send(kDebugToClientStopped, kDebugLocationSize, record);
  WaitResume();  // the script stays stopped here while the client's requests are served
}

// Searches the function at level 0, the one the hook stopped. On true its value is left on the
// stack for the caller to remove; on false the stack is as before.
bool CLuaDebugServer::PushLocal(const char* name, int* index) {
  lua_Debug ar;
  if (!lua_getstack(m_L, 0, &ar)) return false;
  for (int i = 1;; ++i) {
    const char* local = lua_getlocal(m_L, &ar, i);
    if (!local) return false;
    if (std::strcmp(local, name) == 0) {
      *index = i;
      return true;
    }
    lua_pop(m_L, 1);
  }
}

bool CLuaDebugServer::Assign(const char* name, const char* expression) {
  std::string statement = std::string(name) + " = " + expression;
  // The limit covers the whole statement: for a variable named x, the name and the equals sign
  // with its spaces take 4 characters, leaving 251 for the expression.
  if (statement.size() > kStatementMax) {
    LogMessage(
        "Erreur ( CLuaDebugServer \\ OnCopyData ) : affectation trop longue (%u "
        "caractères) !\n",
        static_cast<unsigned>(statement.size()));
    return false;
  }
  int local = 0;
  if (PushLocal(name, &local)) {  // a local of the stopped function: set it, not a global
    lua_pop(m_L, 1);
    std::string chunk = std::string("return ") + expression;
    if (LoadLua40Buffer(m_L, chunk.data(), chunk.size(), statement.c_str()) != 0 ||
        CallLua40(m_L, 0, 1) != 0) {
      lua_pop(m_L, 1);
      return false;
    }
    lua_Debug ar;
    if (!lua_getstack(m_L, 0, &ar)) {
      lua_pop(m_L, 1);
      return false;
    }
    lua_setlocal(m_L, &ar, local);
    return true;
  }
  return DoLua40String(m_L, statement.c_str()) == 0;
}

void CLuaDebugServer::EncodeTop(uint8_t* reply) {
  lua_State* L = m_L;
  int type = lua_type(L, -1);
  if (type == LUA_TBOOLEAN) type = lua_toboolean(L, -1) ? LUA_TNUMBER : LUA_TNIL;
  switch (type) {
    case LUA_TNUMBER: {
      // lua_tonumber gives 0 for a boolean, so true needs its own value of 1.
      float f = static_cast<float>(lua_isboolean(L, -1) ? 1.0 : lua_tonumber(L, -1));
      DebugPutInt(reply, kDebugTypeOffset, kDebugTypeNumber);
      DebugPutInt(reply, kDebugLengthOffset, 4);
      std::memcpy(reply + kDebugValueOffset, &f, 4);
      break;
    }
    case LUA_TSTRING: {
      size_t len = 0;
      const char* s = lua_tolstring(L, -1, &len);
      // A string of 4096 bytes or more fills the field and gets no terminator, so the client has
      // to go by the length. For abc the length is 3 and the zero lands at offset 279.
      size_t n = std::min(len, kDebugValueField);
      DebugPutInt(reply, kDebugTypeOffset, kDebugTypeString);
      DebugPutInt(reply, kDebugLengthOffset, static_cast<int32_t>(n));
      std::memcpy(reply + kDebugValueOffset, s, n);
      if (n < kDebugValueField) reply[kDebugValueOffset + n] = 0;
      break;
    }
    case LUA_TNIL:
      DebugPutInt(reply, kDebugTypeOffset, kDebugTypeNil);
      DebugPutInt(reply, kDebugLengthOffset, 0);
      break;
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA: {
      // The low half of the address, for display only.
      uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)));
      DebugPutInt(reply, kDebugTypeOffset, kDebugTypeUserdata);
      DebugPutInt(reply, kDebugLengthOffset, 4);
      std::memcpy(reply + kDebugValueOffset, &address, 4);
      break;
    }
    default:
      break;  // tables and functions: the request's bytes stay
  }
}

void CLuaDebugServer::AnswerVariable(uint32_t command, const uint8_t* request) {
  const char* name = reinterpret_cast<const char*>(request + kDebugNameOffset);
  if (command == kDebugAssignVariable &&
      !Assign(name, reinterpret_cast<const char*>(request + kDebugValueOffset)))
    return;  // a failed assignment is answered with nothing
  // Starting from the request keeps the name in the answer. After an assignment the variable is
  // read again below, so the client sees the value that was really stored.
  std::vector<uint8_t> reply(request, request + kDebugVariableSize);
  int top = lua_gettop(m_L);
  int local = 0;
  if (!PushLocal(name, &local)) {
    // A global, or a field of a global table ("table.field"; a third part is ignored).
    const char* dot = std::strchr(name, '.');
    std::string first = dot ? std::string(name, dot) : std::string(name);
    lua_pushlstring(m_L, first.data(), first.size());
    // Raw reads keep tag methods for globals and tables from running while the script is stopped.
    lua_rawget(m_L, LUA_GLOBALSINDEX);
    if (dot) {
      const char* second = dot + 1;
      const char* end = std::strchr(second, '.');
      size_t len = end ? static_cast<size_t>(end - second) : std::strlen(second);
      if (lua_istable(m_L, -1)) {
        lua_pushlstring(m_L, second, len);
        lua_rawget(m_L, -2);
      } else {
        lua_pushnil(m_L);  // not a table: nothing to read (never an error in the stopped script)
      }
    }
  }
  EncodeTop(reply.data());
  // The stack is restored before sending, because the wait may serve another request on the same
  // state, or lose the connection and clear m_L.
  lua_settop(m_L, top);
  SendAndWait(kDebugToClientVariable, kDebugVariableSize, reply.data());
  Send(kDebugToClientRecordAgain, kDebugVariableSize, reply.data());
}

}  // namespace Vorngen
