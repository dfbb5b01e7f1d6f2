// The game run in a child process as its executable runs it: the start-up callbacks on the
// test's folder, then the program entry, which ends the process; optionally "Scp\\Loop.scp"
// loaded after the game's init and sent an action notification, which the first frame delivers
// to its ActionNotify handler, and message boxes written to a file.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "Startup.h"
#include "engine/Core.h"
#include "host/MessageBox.h"
#include "platform/Application.h"
#include "platform/Quit.h"
#include "script/ScriptManager.h"

namespace coretest {

// Records the program's exit code in place of ending the process, while it lives.
class CExitRecorder {
 public:
  CExitRecorder() : m_previous(SetExitFunction(&Record)) { Code() = -1; }
  ~CExitRecorder() { SetExitFunction(m_previous); }
  CExitRecorder(const CExitRecorder&) = delete;
  CExitRecorder& operator=(const CExitRecorder&) = delete;
  int code() const { return Code(); }

 private:
  static int& Code() {
    static int code = -1;
    return code;
  }
  static void Record(int code) { Code() = code; }
  ExitFunction m_previous;
};

inline CAppCallbackPtr& GameInit() {
  static CAppCallbackPtr init;
  return init;
}

inline void InitThenNotifyLoop(CApplication* application) {
  using namespace Vorngen;
  GameInit().Invoke(application);
  CScriptManager& scripts = CCore::GetInstance()->GetScriptManager();
  const ScriptHandle handle = CScriptManager::NewScriptHandle();
  if (scripts.CreateScript(nullptr, handle, "Scp\\Loop.scp"))
    scripts.QueueActionNotify(handle, "Loop", "Go", nullptr, 0);
}

// Message boxes written to a file, one "title|text" line each.
class FileMessageBox : public host::IMessageBoxBackend {
 public:
  explicit FileMessageBox(std::string path) : m_path(std::move(path)) {}
  int Show(const std::string& title, const std::string& text, int, int answer) override {
    std::ofstream(m_path, std::ios::app) << title << "|" << text << "\n";
    return answer;
  }

 private:
  std::string m_path;
};

inline void RunGame(const std::string& exe, bool notifyLoop, const std::string& boxFile = {}) {
  using namespace Vorngen;
  SetExitFunction(nullptr);
  ResetQuitForTest();
  RegisterStartupCallbacks(exe);
  if (notifyLoop) {
    GameInit() = CApplication::GetInitCallback();
    CApplication::SetInitCallback(CAppCallbackPtr(&InitThenNotifyLoop));
  }
  static std::unique_ptr<FileMessageBox> box;
  if (!boxFile.empty()) {
    box = std::make_unique<FileMessageBox>(boxFile);
    host::SetMessageBoxBackend(box.get());
  }
  char name[] = "ombra";
  char* argv[] = {name, nullptr};
  ProgramEntry(1, argv);
}

}  // namespace coretest
