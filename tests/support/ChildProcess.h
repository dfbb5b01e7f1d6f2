// Test helper: a forked copy of the test program that runs one function, with its stderr
// captured, for behaviour that ends the process (exit statuses, signals, static destruction).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace testsupport {

class ChildProcess {
 public:
  // Forks; the child runs body with stderr going to this object, then ends with status 0 when
  // body returns.
  explicit ChildProcess(const std::function<void()>& body);
  ~ChildProcess();  // a child still running is killed
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads the child's stderr until text appears (true), or the child closes it or timeoutMs
  // passes (false).
  bool WaitForErrors(std::string_view text, int timeoutMs = 20000);
  void Signal(int signal);
  // Waits for the end, killing the child after timeoutMs; returns the exit status, or 128 plus
  // the signal that ended it, as a shell shows it.
  int Wait(int timeoutMs = 30000);
  // Everything the child wrote on stderr so far.
  const std::string& Errors() const { return m_errors; }

 private:
  bool ReadSome(int timeoutMs);
  pid_t m_pid = -1;
  int m_pipe = -1;
  int m_status = -1;
  std::string m_errors;
};

}  // namespace testsupport
