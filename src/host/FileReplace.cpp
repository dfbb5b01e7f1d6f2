// Whole-file replacement through a synced temporary file and a rename.
#include "host/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryMark = ".part";
constexpr size_t kUniqueLength = 6;  // the characters mkstemp puts in place of XXXXXX

bool Fail(std::string* reason, int error) {
  if (reason) *reason = std::strerror(error);
  return false;
}

// A renamed file's new folder entry reaches the disk only when the folder itself is synced.
int SyncFolder(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return error;
}

// Writes bytes to fd whole and flushes them to the disk; 0 or the error.
int WriteAndSync(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return fsync(fd) == 0 ? 0 : errno;
}

// name is stem followed by exactly kUniqueLength letters or digits.
bool IsUniqueSuffixOf(std::string_view name, std::string_view stem) {
  if (name.size() != stem.size() + kUniqueLength || !name.starts_with(stem)) return false;
  for (const char c : name.substr(stem.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsStale(std::string_view name, std::initializer_list<std::string_view> legacyNames) {
  const size_t tail = kTemporaryMark.size() + kUniqueLength;
  if (name.size() > tail && IsUniqueSuffixOf(name.substr(name.size() - tail), kTemporaryMark))
    return true;
  for (const std::string_view legacy : legacyNames)
    if (IsUniqueSuffixOf(name, std::string(legacy) + ".")) return true;
  return false;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* reason) {
  std::string temporary = path + std::string(kTemporaryMark) + "XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Fail(reason, errno);
  struct stat existing;
  fchmod(fd, stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644);
  int error = WriteAndSync(fd, bytes);
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return Fail(reason, error);
  }
  error = SyncFolder(path);
  return error == 0 || Fail(reason, error);
}

std::vector<std::string> RemoveStaleReplaceFiles(
    const std::string& folder, std::initializer_list<std::string_view> legacyNames) {
  std::vector<std::string> removed;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind;
    if (!it->is_regular_file(kind) || !IsStale(it->path().filename().string(), legacyNames))
      continue;
    std::error_code gone;
    if (fs::remove(it->path(), gone)) removed.push_back(it->path().string());
  }
  return removed;
}

}  // namespace host
