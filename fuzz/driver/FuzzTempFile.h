// Harnesses of readers that take a file name: the input written to one temporary file of the
// process, removed at exit.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

}  // namespace fuzzdriver
