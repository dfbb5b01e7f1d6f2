// An exclusive lock on a file, held by one process at a time: taken without waiting, released
// when the object goes, and by the kernel when the process ends in any way, so a lock left by a
// crash never stands in the way.
#pragma once

#include <string>

namespace host {

class CFileLock {
 public:
  enum class Result { Taken, Held, Failed };

  CFileLock() = default;
  ~CFileLock() { Release(); }
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;

  // Creates the file when missing and takes its lock. Taken: the file then holds this process's
  // id. Held: another process has it, and holderPid (when given) its id as the file tells it
  // (0 when unknown). Failed: the file cannot be opened or locked, with the reason in error.
  Result Take(const std::string& path, long* holderPid = nullptr, std::string* error = nullptr);
  void Release();
  bool IsTaken() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace host
