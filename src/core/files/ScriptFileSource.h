// The script manager's source of script files: the engine's file manager.
#pragma once

#include <string>

#include "core/files/FileManager.h"
#include "script/ScriptManager.h"

namespace Vorngen {

class CScriptFileSource : public IScriptSource {
 public:
  explicit CScriptFileSource(CFileManager& files) : m_files(files) {}

  // Opens the name through the file manager ("rb") and reads it whole.
  bool ReadFile(const char* name, std::string& bytes) override;
  // Reads a developer-mode path: the file manager's root followed by a data name.
  bool ReadDiskFile(const char* path, std::string& bytes) override;
  std::string RootPath() override { return m_files.GetRoot(); }

  // No script is bigger; a bigger file is refused before it fills memory.
  static constexpr size_t kMaxScriptBytes = 16u << 20;

 private:
  CFileManager& m_files;
};

}  // namespace Vorngen
