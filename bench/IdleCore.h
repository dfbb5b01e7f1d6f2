// The core of the frame-step benchmarks: the null subsystems, a current level whose decor has
// nothing to update, an interface, and presentation skipped. Shared by the benchmark programs.
#pragma once

#include <filesystem>
#include <string>

#include "engine/Core.h"
#include "ui/Interface.h"
#include "world/Decor.h"
#include "world/Level.h"

namespace benchcore {

using namespace Vorngen;

// An empty folder for the core's configuration, removed at the end.
struct BenchFolder {
  explicit BenchFolder(const char* name = "vorngen_bench_core")
      : path(std::filesystem::temp_directory_path() / name) {
    std::filesystem::create_directories(path);
  }
  ~BenchFolder() { std::filesystem::remove_all(path); }
  std::string Path() const { return path.string(); }
  std::filesystem::path path;
};

class BenchLevel : public CLevel {
 public:
  BenchLevel() : CLevel("bench", "bench.lvl") {}
  CDecor* GetCurDecorPtr() override { return &m_decor; }

 private:
  // A decor without scenes, whose update has nothing to do.
  struct Decor : CDecor {
    Decor() { Init(nullptr, "decor"); }
    void Update(int32_t) override {}
  } m_decor;
};

class BenchCore : public CCore {
 public:
  explicit BenchCore(const std::string& folder) : CCore(folder) {
    m_appActive = true;
    m_levels["bench"] = new BenchLevel();
    m_curLevel = m_levels.find("bench");
    m_curLevelValid = true;
    m_curInterface = m_mainInterface = new CInterface(1024, 768);
    AllocTabCursor();
    // Presentation is not part of the step being measured.
    m_flipsToSkip = 1 << 30;
  }
  using CCore::RunFrame;

 protected:
  bool ReadLevel(const char*, std::string& name, CLevel*& level) override {
    name = "bench";
    level = new BenchLevel();
    return true;
  }
};

}  // namespace benchcore
