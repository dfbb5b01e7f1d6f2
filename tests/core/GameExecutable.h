// The game's executable run as a player runs it: the built `ombra` placed in the test's
// executable folder (beside the configuration the test writes there), started as a process of
// its own with variables added to its environment and its stderr captured.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"
#include "support/WaitUntil.h"

namespace coretest {

using testsupport::WaitUntil;

using Environment = std::vector<std::pair<std::string, std::string>>;

// Links the built executable into folder (a copy where a link cannot be made); false when
// there is none to place.
inline bool PlaceGameExecutable(const std::filesystem::path& folder) {
  const char* bin = std::getenv("ENGINE_BIN_DIR");
  if (!bin) return false;
  const std::filesystem::path built = std::filesystem::path(bin) / "ombra";
  const std::filesystem::path placed = folder / "ombra";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::filesystem::remove(placed, error);
  std::filesystem::create_hard_link(built, placed, error);
  if (error) std::filesystem::copy_file(built, placed, error);
  return !error && std::filesystem::exists(placed);
}

// Starts folder/ombra; the sanitizers' leak report (the X and font libraries keep allocations
// to the end) is left out of its stderr.
inline std::unique_ptr<testsupport::ChildProcess> StartGameExecutable(
    const std::filesystem::path& folder, const Environment& environment = {}) {
  const std::string path = (folder / "ombra").string();
  return std::make_unique<testsupport::ChildProcess>([path, environment] {
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execl(path.c_str(), "ombra", static_cast<char*>(nullptr));
    _exit(127);
  });
}

}  // namespace coretest
