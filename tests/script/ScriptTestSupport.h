// Test helpers for the script manager: scripts in memory, a recording host, a RECORD function.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "host/CodePage.h"
#include "script/ScriptManager.h"

namespace scripttest {

// Files by name, found without regard to case as the file manager does.
class MemorySource : public Vorngen::IScriptSource {
 public:
  void Add(const std::string& name, const std::string& bytes) {
    files[host::ToUpper1252(name)] = bytes;
  }
  bool ReadFile(const char* name, std::string& bytes) override {
    reads.push_back(name);
    auto it = files.find(host::ToUpper1252(name));
    if (it == files.end()) return false;
    bytes = it->second;
    return true;
  }
  bool ReadDiskFile(const char* path, std::string& bytes) override {
    diskReads.push_back(path);
    auto it = disk.find(path);
    if (it == disk.end()) return false;
    bytes = it->second;
    return true;
  }
  std::string RootPath() override { return root; }

  std::map<std::string, std::string> files;
  std::map<std::string, std::string> disk;
  std::string root = "D:\\GAME\\";
  std::vector<std::string> reads, diskReads;
};

class RecordingHost : public Vorngen::IScriptHost {
 public:
  bool IsDevMode() override { return devMode; }
  bool IsDebuggerEnabled() override { return debugger; }
  void OnScriptEvent(Vorngen::ScriptHandle handle, const char* name, const char* event, void*,
                     int32_t value) override {
    events.push_back(std::to_string(handle) + " " + name + " " + event + " " +
                     std::to_string(value));
  }
  bool devMode = false;
  bool debugger = false;
  std::vector<std::string> events;
};

// Registers RECORD(text) in the manager's state: each call appends the text to records.
inline void RegisterRecord(Vorngen::CScriptManager& manager, std::vector<std::string>& records) {
  lua_State* L = manager.GetLuaState();
  lua_pushlightuserdata(L, &records);
  lua_pushcclosure(
      L,
      [](lua_State* L) -> int {
        auto* out = static_cast<std::vector<std::string>*>(lua_touserdata(L, lua_upvalueindex(1)));
        const char* text = lua_tostring(L, 1);
        out->push_back(text ? text : "(nil)");
        return 0;
      },
      1);
  lua_setglobal(L, "RECORD");
}

// Registers a global C function NAME() that runs the call (which may call into the manager); the
// list keeps the calls alive.
inline void RegisterCall(Vorngen::CScriptManager& manager, std::list<std::function<void()>>& calls,
                         const char* name, std::function<void()> call) {
  calls.push_back(std::move(call));
  lua_State* L = manager.GetLuaState();
  lua_pushlightuserdata(L, &calls.back());
  lua_pushcclosure(
      L,
      [](lua_State* L) -> int {
        (*static_cast<std::function<void()>*>(lua_touserdata(L, lua_upvalueindex(1))))();
        return 0;
      },
      1);
  lua_setglobal(L, name);
}

}  // namespace scripttest
