// File locks through flock on a descriptor of our own (not inherited by programs started later).
#include "host/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {
namespace {

long ReadPid(int fd) {
  char text[32] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  return std::strtol(text, nullptr, 10);
}

}  // namespace

CFileLock::Result CFileLock::Take(const std::string& path, long* holderPid, std::string* error) {
  Release();
  if (holderPid) *holderPid = 0;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return Result::Failed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int cause = errno;
    if (cause == EWOULDBLOCK && holderPid) *holderPid = ReadPid(fd);
    close(fd);
    if (cause == EWOULDBLOCK) return Result::Held;
    if (error) *error = std::strerror(cause);
    return Result::Failed;
  }
  const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The id is only for the message of a refused start: the lock holds without it.
  }
  m_fd = fd;
  return Result::Taken;
}

void CFileLock::Release() {
  if (m_fd < 0) return;
  close(m_fd);  // releases the lock
  m_fd = -1;
}

}  // namespace host
