// Harnesses of readers that take a file name: the input written to one temporary file of the
// process, removed at exit.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzdriver {

inline char g_tempPath[] = "/tmp/ombra-fuzz-XXXXXX";  // plain storage: valid in the exit handler

inline void RemoveTempFile() { std::remove(g_tempPath); }

// Writes the input to the file and returns its path.
inline const char* WriteTempFile(const uint8_t* data, size_t size) {
  static bool created = false;
  if (!created) {
    int fd = mkstemp(g_tempPath);
    if (fd < 0) std::abort();
    close(fd);
    created = true;
    std::atexit(&RemoveTempFile);
  }
  FILE* f = std::fopen(g_tempPath, "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return g_tempPath;
}

inline char g_tempRoot[4096];  // plain storage: still valid when the exit handler runs

inline void RemoveTempRoot() {
  std::error_code ec;
  std::filesystem::remove_all(g_tempRoot, ec);
}

// One temporary data root of the process, made at the first call with the folder `inside`
// (relative, "/"-separated) and removed at exit. `tag` names it: "ombra-fuzz-TAG-XXXXXX".
inline const char* TempRoot(const char* tag, const char* inside) {
  if (!g_tempRoot[0]) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("ombra-fuzz-") + tag + "-XXXXXX"))
            .string();
    if (pattern.size() >= sizeof g_tempRoot || !mkdtemp(pattern.data())) std::abort();
    std::filesystem::create_directories(pattern + "/" + inside);
    pattern.copy(g_tempRoot, pattern.size());
    std::atexit(&RemoveTempRoot);
  }
  return g_tempRoot;
}

}  // namespace fuzzdriver
