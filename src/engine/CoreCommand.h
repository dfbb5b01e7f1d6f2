// Deferred core command: a type and its string arguments, queued during a frame and performed at
// the start of the next frame step. The run-module command carries its module as a typed pointer.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/ScriptedObject.h"

namespace Vorngen {

enum CoreCommandType {
  kCommandRunModule = 0,
  kCommandCloseModule = 1,
  kCommandPlayVideo = 2,
  kCommandStopVideo = 3,
  kCommandLoadLevel = 4,
  kCommandSetCurLevel = 5,
  kCommandDestroyLevel = 6,
  kCommandDestroyAllLevels = 7,
  kCommandRecreateWindow = 8,
};

class CCoreCommand {
 public:
  // Each argument is copied; a null argument is kept as an empty string.
  CCoreCommand(int type, std::initializer_list<const char*> args = {}) : m_type(type) {
    m_args.reserve(args.size());
    for (const char* a : args) m_args.emplace_back(a ? a : "");
  }
  // A run-module command owns its module until the command runs.
  static CCoreCommand RunModule(CScriptedObject* module) {
    CCoreCommand c(kCommandRunModule);
    c.m_module.reset(module);
    return c;
  }
  virtual ~CCoreCommand() = default;
  CCoreCommand(CCoreCommand&&) = default;
  CCoreCommand& operator=(CCoreCommand&&) = default;

  int GetType() const { return m_type; }
  const std::vector<std::string>& GetArgs() const { return m_args; }
  // The argument at i, or an empty string when there are fewer.
  const std::string& Arg(size_t i) const {
    static const std::string empty;
    return i < m_args.size() ? m_args[i] : empty;
  }
  CScriptedObject* GetModule() const { return m_module.get(); }
  CScriptedObject* TakeModule() { return m_module.release(); }

 private:
  int m_type;
  std::vector<std::string> m_args;
  std::unique_ptr<CScriptedObject> m_module;
};

}  // namespace Vorngen
