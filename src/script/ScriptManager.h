// The script manager: the single Lua state, the loaded scripts by handle, dispatch and the queue.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace Vorngen {

class CScript;
class CLuaDebugServer;
class ILuaDebugLink;

using ScriptHandle = int32_t;
inline constexpr ScriptHandle kNoScript = -1;

// A queued action notification; it owns copies of its texts, kept in place when they are short
// (a queue that is flushed every frame then allocates nothing).
struct CActionNotify {
  CActionNotify(ScriptHandle handle, const char* name, const char* event, void* data,
                int32_t value);
  const char* Name() const { return Texts(); }
  const char* Event() const { return Texts() + m_eventAt; }
  size_t NameLength() const { return m_eventAt - 1; }
  size_t EventLength() const { return m_eventLength; }

  ScriptHandle handle;
  void* data;
  int32_t value;

 private:
  const char* Texts() const { return m_spill.empty() ? m_texts : m_spill.c_str(); }

  size_t m_eventAt;  // the name, a zero, the event and a zero are stored one after the other
  size_t m_eventLength;
  std::string m_spill;  // the texts when they do not fit in place
  char m_texts[64];
};

// Where scripts are read from: the engine's file manager.
class IScriptSource {
 public:
  virtual ~IScriptSource() = default;
  // Reads a whole game file by its data name (archives or loose files, opened "rb").
  virtual bool ReadFile(const char* name, std::string& bytes) = 0;
  // Developer mode: reads the file at a disk path built from RootPath().
  virtual bool ReadDiskFile(const char* path, std::string& bytes) = 0;
  // The file manager's root path; it ends with a backslash.
  virtual std::string RootPath() = 0;
};

// What the engine core gives the script manager.
class IScriptHost {
 public:
  virtual ~IScriptHost() = default;
  virtual bool IsDevMode() = 0;          // DEVMODE: scripts from the disk folders
  virtual bool IsDebuggerEnabled() = 0;  // DEBUGGER: start the debugger server
  // Sees every delivered action notification before the script does.
  virtual void OnScriptEvent(ScriptHandle handle, const char* name, const char* event, void* data,
                             int32_t value) = 0;
  // The link to the debugger client; the default is the local socket.
  virtual std::unique_ptr<ILuaDebugLink> CreateDebugLink();
  // Queue the reading of a level file and the switch to a loaded level; a host without levels
  // refuses the first and ignores the second.
  virtual bool LoadLevel(const char* /*file*/) { return false; }
  virtual void SetCurLevel(const char* /*level*/, const char* /*decor*/, const char* /*scene*/,
                           const char* /*view*/) {}
  // Put the mouse at the centre of the game screen; ask the program to quit.
  virtual void CenterMouse() {}
  virtual void ExitGame() {}
};

// A global read by name: kind 0 nil, 1 number, 2 string.
struct ScriptValue {
  int kind = 0;
  float number = 0.0f;
  std::string text;
};

class CScriptManager {
 public:
  CScriptManager();
  ~CScriptManager();
  CScriptManager(const CScriptManager&) = delete;
  CScriptManager& operator=(const CScriptManager&) = delete;

  // Borrowed; they must outlive the manager's use of them. Without a source no file opens.
  void SetSource(IScriptSource* source) { m_source = source; }
  void SetHost(IScriptHost* host) { m_host = host; }
  IScriptSource* GetSource() const { return m_source; }
  IScriptHost* GetHost() const { return m_host; }

  bool Create(const char* file);
  bool ReInit();
  void Destroy();

  void SetRootPath(const char* path);
  const std::string& GetRootPath() const { return m_rootPath; }
  lua_State* GetLuaState() const { return m_L; }
  const std::string& GetMainScript() const { return m_mainScript; }
  // Why the main script's last run failed: the script's error, or that the file was not read.
  const std::string& GetMainScriptError() const { return m_mainScriptError; }

  static ScriptHandle NewScriptHandle();
  bool CreateScript(void* owner, ScriptHandle handle, const char* file);
  bool DestroyScript(ScriptHandle handle);
  CScript* FindScript(ScriptHandle handle) const;
  int DoString(const char* text);

  bool InitializeScript(ScriptHandle handle);
  bool UnInitializeScript(ScriptHandle handle);
  bool ScriptUpdate(ScriptHandle handle, uint32_t ms);
  bool ZoneClicNotifyScript(ScriptHandle handle, const char* zone, bool over, bool clicked);
  void SoundNotifyScript(ScriptHandle handle, const char* sound, bool looped, bool ended,
                         uint8_t category);
  void SpriteAnimNotifyScript(ScriptHandle handle, const char* sprite, const char* animation,
                              bool a, bool b, bool c);
  void SpriteNotifyScript(ScriptHandle handle, const char* sprite, bool over, bool clicked);
  bool ActionNotifyScript(ScriptHandle handle, const char* name, const char* event, void* data,
                          int32_t value);
  // itemName is the name of the cell's item, null when the cell has none.
  void WidgetNotifyScript(ScriptHandle handle, const char* cell, const char* event,
                          const char* itemName, const char* argument);

  // Calls a field function of a script's table, or a global function, with arguments built from
  // format: 'd' double, 'f' float (passed as double), 'i' int, 's' text; other letters are skipped.
  // True when the function returns a number other than 0.
  bool Notify(ScriptHandle handle, const char* function, const char* format, ...);
  bool Notify(const char* function, const char* format, ...);

  // kind 0 nil (value unused), 1 number (value: const float*), 2 string (value: const char*
  // const*).
  bool SetValueWithName(const char* name, int kind, const void* value);
  // Copies the global into value; a table, function or userdata leaves value untouched.
  bool GetValueWithName(const char* name, ScriptValue* value);

  // The game script's functions that store script arrays in an open save file.
  bool LoadGlobalArray(void* file);
  bool SaveGlobalArray(void* file, const char* name);

  void QueueActionNotify(ScriptHandle handle, const char* name, const char* event, void* data,
                         int32_t value);
  // Delivers the queue oldest first, also what is queued meanwhile, up to kMaxFlushedNotifies
  // records; the rest waits for the next flush.
  void FlushActionNotifies();
  size_t QueuedActionNotifies() const { return m_queue.size() + m_incoming.size(); }
  static constexpr size_t kMaxFlushedNotifies = 4096;

  // Runs a loaded chunk or a function under the reporting handler, counting the nesting.
  int Call(int nargs, int nresults);
  // The same for a caller that pushed the reporting handler (PushMessageHandler) below the
  // function at handlerIndex; the handler stays on the stack.
  int CallUnder(int handlerIndex, int nargs, int nresults);
  void PushMessageHandler();
  // Pushes a text of that length as a Lua string (null: nil). The last short texts pushed stay in
  // the registry, so that a text sent again (a notification's name or event) is pushed without
  // being hashed again.
  void PushText(const char* text, size_t length);
  // Runs a chunk of source (Initialize and UnInitialize chunks, the script files).
  int RunBuffer(const char* data, size_t size, const char* chunkName,
                std::string* message = nullptr);
  bool IsRunning() const { return m_depth > 0; }

 private:
  bool RunMainScript(bool creating);
  bool NotifyCall(int base, const char* path, const char* message, const char* subject,
                  const char* format, va_list args);
  void ReleaseRetired();
  // messageHandler: the stack index of the reporting handler, 0 to push one for the call.
  bool DeliverActionNotify(ScriptHandle handle, const char* name, size_t nameLength,
                           const char* event, size_t eventLength, void* data, int32_t value,
                           int messageHandler);

  std::string m_rootPath;
  std::map<ScriptHandle, std::unique_ptr<CScript>> m_scripts;
  std::vector<std::unique_ptr<CScript>> m_retired;  // destroyed while one of their calls ran
  lua_State* m_L = nullptr;
  int m_messageHandlerRef = 0;  // the reporting handler in m_L's registry
  struct KeptText {
    std::string text;
    int ref = -2;  // LUA_NOREF while empty
  };
  static constexpr size_t kKeptTextLength = 64;  // longer texts are pushed as they come
  std::array<KeptText, 4> m_keptTexts;           // in m_L's registry, replaced in turn
  size_t m_nextKeptText = 0;
  std::vector<CActionNotify> m_queue;     // kept allocated between flushes
  std::vector<CActionNotify> m_incoming;  // queued while a flush delivers m_queue
  std::string m_mainScript;
  std::string m_mainScriptError;
  std::unique_ptr<CLuaDebugServer> m_debugger;
  IScriptSource* m_source = nullptr;
  IScriptHost* m_host = nullptr;
  int m_depth = 0;
  bool m_flushing = false;
};

}  // namespace Vorngen
