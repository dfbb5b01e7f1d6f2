// Opening and reading the tools' input files.
#include "common/ToolInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {

namespace {

// Opens and reads input files through POSIX calls and refuses what cannot be used with one line on
// standard error. Open turns folders away for both public entry points. CheckInputFile closes the
// descriptor at once, while the two ReadInputFile forms share the ReadAll template. Refuse returns
// false so that a caller can return its result.
bool Refuse(const char* tool, const std::string& path, const char* reason) {
  std::fprintf(stderr, "%s: %s: %s\n", tool, path.c_str(), reason);
  return false;
}

// An open descriptor of a file that is not a folder; -1 once refused.
int Open(const char* tool, const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Refuse(tool, path, errno == EISDIR ? "is a folder" : std::strerror(errno));
    return -1;
  }
  struct stat info;
  // A folder opens for reading without an error, so it has to be recognised by its mode.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    Refuse(tool, path, S_ISDIR(info.st_mode) ? "is a folder" : std::strerror(error));
    return -1;
  }
  return fd;
}

template <class Bytes>
bool ReadAll(const char* tool, const std::string& path, Bytes& bytes, size_t maxBytes) {
  bytes.clear();
  const int fd = Open(tool, path);
  if (fd < 0) return false;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A signal interrupted the read before any data came; it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return Refuse(tool, path, error == EISDIR ? "is a folder" : std::strerror(error));
    }
    if (n == 0) break;
    // Tested on the bytes that arrive, before they are added, so the container never grows past
    // the limit; a file of exactly maxBytes passes.
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      ::close(fd);
      const std::string why = "larger than " + std::to_string(maxBytes) + " bytes";
      return Refuse(tool, path, why.c_str());
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return true;
}

}  // namespace

bool CheckInputFile(const char* tool, const std::string& path) {
  const int fd = Open(tool, path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool ReadInputFile(const char* tool, const std::string& path, std::string& bytes, size_t maxBytes) {
  return ReadAll(tool, path, bytes, maxBytes);
}

bool ReadInputFile(const char* tool, const std::string& path, std::vector<uint8_t>& bytes,
                   size_t maxBytes) {
  return ReadAll(tool, path, bytes, maxBytes);
}

}  // namespace tools
