// The remote script debugger server: breakpoints, stepping and variables of the running scripts.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "script/LuaDebugLink.h"

struct lua_State;
struct lua_Debug;

namespace Vorngen {

class CLuaDebugServer {
 public:
  explicit CLuaDebugServer(std::unique_ptr<ILuaDebugLink> link);
  ~CLuaDebugServer();
  CLuaDebugServer(const CLuaDebugServer&) = delete;
  CLuaDebugServer& operator=(const CLuaDebugServer&) = delete;

  // Finds the client (asking to retry when there is none) and opens the link.
  void Connect(lua_State* L);
  void Disconnect();
  bool IsConnected() const { return m_connected; }

  // One message to the client when connected.
  void Send(uint32_t command, uint32_t size, const void* data);
  // Sends and waits for the acknowledgement; without a link, tells the user so instead.
  void SendAndWait(uint32_t command, uint32_t size, const void* data);
  // Serves the client's messages until it acknowledges or more than kReplyTimeoutMs pass.
  void WaitReply();
  // Serves the client's messages until it says how to go on (or the link closes).
  void WaitResume();
  // Handles one message of the client. Records whose size or texts do not fit are refused.
  void OnCopyData(uint32_t command, const uint8_t* data, uint32_t size);

  // Before an engine call into a script: installs the hooks and names the file about to run, a
  // disk path or the name its chunk runs under ("@PATH", "=NAME").
  void SetCurrentFile(const char* path);
  // After the call: removes the hooks.
  void ClearHooks();

  // The upper-cased full path of a file name, at most 259 characters.
  static std::string FullPath(const char* path);
  // The name a chunk runs under, as the client is told it: the full path of a file read from
  // the disk ("@PATH"), the upper-cased data name of one read through the archives ("=NAME");
  // empty for a chunk of text that is no file.
  static std::string ScriptName(const char* source);
  // A file name as breakpoints compare it: upper case, backslashes, no "." folders.
  static std::string ComparableName(std::string_view name);
  // Whether a breakpoint's file names the script: the same name, or the script's last folders
  // and file ("SCP\GLOBAL.SCP" for "/ROOT/CMN/CMN/SCP\GLOBAL.SCP"); both comparable names.
  static bool NamesScript(std::string_view breakpoint, std::string_view script);

  static constexpr uint32_t kReplyTimeoutMs = 2000;

 private:
  static void Hook(lua_State* L, lua_Debug* ar);
  void CallHook(lua_State* L, lua_Debug* ar);
  void LineHook(lua_State* L, lua_Debug* ar);
  bool Pump(int timeoutMs);
  void ConnectionLost();
  void AnswerVariable(uint32_t command, const uint8_t* request);
  bool Assign(const char* name, const char* expression);
  void EncodeTop(uint8_t* reply);
  bool PushLocal(const char* name, int* index);

  std::map<std::string, std::map<int32_t, int32_t>> m_breakpoints;  // by comparable name
  std::string m_source;  // the chunk the last line ran in, and its names
  std::string m_sourceName, m_sourceCompared;
  bool m_connected = false;
  lua_State* m_L = nullptr;
  bool m_replyEvent = false;
  bool m_resumeEvent = false;
  bool m_breakNext = false;
  bool m_breakInCallee = false;
  bool m_breakAfterReturn = false;
  std::deque<bool> m_calls;
  std::unique_ptr<ILuaDebugLink> m_link;
};

// The program's debugger server, null unless the script manager made one.
CLuaDebugServer* GetLuaDebugServer();
void SetLuaDebugServer(CLuaDebugServer* server);

}  // namespace Vorngen
