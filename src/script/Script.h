// One loaded script file: its global table, its handler flags, and the calls of its handlers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;

namespace Vorngen {

class CScriptManager;

// The handlers a script's table may define, in the order of the handler flags.
enum class ScriptNotifyKind : uint8_t {
  ZoneClicNotify,
  SoundNotify,
  SpriteAnimNotify,
  SpriteNotify,
  ActionNotify,
  WidgetNotify,
};
inline constexpr int kScriptNotifyKinds = 6;
// The handlers a call can look up: the notifications, then Update.
inline constexpr int kScriptUpdateHandler = kScriptNotifyKinds;
inline constexpr int kScriptHandlers = kScriptNotifyKinds + 1;

class CScript {
 public:
  explicit CScript(CScriptManager& manager);
  virtual ~CScript();
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;

  bool Create(void* owner, const char* file, const char* rootPath);
  bool Initialize();
  bool UnInitialize();
  bool Update(uint32_t ms);
  bool ZoneClicNotify(const char* zone, bool over, bool clicked);
  void SoundNotify(const char* sound, bool looped, bool ended, uint8_t category);
  void SpriteAnimNotify(const char* sprite, const char* animation, bool a, bool b, bool c);
  void SpriteNotify(const char* sprite, bool over, bool clicked);
  bool ActionNotify(const char* name, const char* event, void* data, int32_t value);
  // The same with the texts' lengths known (null texts reach the handler as nil), under the
  // reporting handler at that stack index (0: it is pushed for this call).
  bool ActionNotify(const char* name, size_t nameLength, const char* event, size_t eventLength,
                    void* data, int32_t value, int messageHandler);
  // itemName is the name of the cell's item, null when there is none.
  void WidgetNotify(const char* cell, const char* event, const char* itemName,
                    const char* argument);
  // Runs UnInitialize and forgets the handlers and the table name.
  void Release();

  void* GetOwner() const { return m_owner; }
  // The owner's serial number in the live-object registry when the script was made (0 for an
  // owner not listed there).
  uint64_t GetOwnerSerial() const { return m_ownerSerial; }
  const std::string& GetTableName() const { return m_tableName; }
  const std::string& GetPath() const { return m_path; }
  // The name its file ran under: "@" and the disk path in developer mode, "=" and the upper-cased
  // data name otherwise.
  const std::string& GetChunkName() const { return m_chunkName; }
  bool HasHandler(ScriptNotifyKind kind) const { return m_handlers[static_cast<int>(kind)]; }
  // True while one of its handlers runs (it may then be destroyed only later).
  bool IsRunning() const { return m_running > 0; }
  // Marks a call into the script made by someone else (the manager's Notify).
  void BeginCall() { ++m_running; }
  void EndCall() { --m_running; }

  // The table name of a file name: its upper-cased last part without the extension.
  static std::string TableNameOf(const std::string& upperFile);

 private:
  // Pushes the reporting handler (unless the caller has one on the stack), the script's table
  // and the handler of that index from it; false, leaving the stack as it was, when the table or
  // the function is missing. With the arguments pushed, CallHandler runs the handler with the
  // stack top as it was before the push (base), under the reporting handler at index
  // messageHandler or else the one pushed at base + 1; the caller then puts the stack back to
  // base.
  bool PushHandler(int handler, bool messageHandler = true);
  bool PushHandler(ScriptNotifyKind kind) { return PushHandler(static_cast<int>(kind)); }
  bool CallHandler(int base, int nargs, int nresults, int messageHandler = 0);
  // The table name and the handler names kept in the registry: a call pushes them without
  // hashing them again.
  void KeepNames(lua_State* L);
  void ForgetNames();
  bool RunChunk(const char* handler);
  void NotifyDebugger();
  void ClearDebugger();

  CScriptManager& m_manager;
  std::string m_tableName;
  std::string m_path;
  std::string m_chunkName;
  bool m_handlers[kScriptNotifyKinds] = {};
  int m_tableRef;                      // LUA_NOREF while none is kept
  int m_handlerRefs[kScriptHandlers];  // likewise
  void* m_owner = nullptr;
  uint64_t m_ownerSerial = 0;
  int m_running = 0;
  bool m_released = false;
};

}  // namespace Vorngen
