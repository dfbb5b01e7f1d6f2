// An engine core that reads level files outside the game: game files served from a folder,
// every scene script a table with only an empty UnInitialize, the world's item loaders
// registered. It is the single core instance while it lives. For the level tool, the fuzz
// harness and the benchmarks.
#pragma once

#include <memory>
#include <string>

#include "authoring/LooseGameFiles.h"
#include "engine/Core.h"
#include "script/ScriptManager.h"

namespace Vorngen {
class CLevel;
}

namespace authoring {

class CStandaloneWorld {
 public:
  // The folder holds the configuration (none is needed) and the served files.
  explicit CStandaloneWorld(const std::string& folder);
  ~CStandaloneWorld();
  CStandaloneWorld(const CStandaloneWorld&) = delete;
  CStandaloneWorld& operator=(const CStandaloneWorld&) = delete;

  bool AddFile(const std::string& name, const std::string& bytes) {
    return m_files->Add(name, bytes);
  }
  // The level read from that game file; null when the reader refuses it.
  std::unique_ptr<Vorngen::CLevel> Read(const std::string& name);
  Vorngen::CCore& Core() { return *m_core; }

 private:
  class CEmptyScripts : public Vorngen::IScriptSource {
   public:
    bool ReadFile(const char* name, std::string& bytes) override;
    bool ReadDiskFile(const char* path, std::string& bytes) override {
      return ReadFile(path, bytes);
    }
    std::string RootPath() override { return std::string(); }
  };

  CEmptyScripts m_scripts;
  Vorngen::CCore* m_core;
  std::unique_ptr<CLooseGameFiles> m_files;
};

}  // namespace authoring
