// Forked test children with captured stderr.
#include "support/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// Runs a function in a forked child and gathers its stderr through a pipe. WaitForErrors and Wait
// both read through ReadSome, which closes the pipe at its end. m_status stays negative until Wait
// has reaped the child; Signal and the destructor check it so as not to signal a process id that
// may be reused. Time left is cut off at 0 because poll takes a negative timeout as endless.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::function<void()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // Empties the stdio buffers first; otherwise the child would inherit pending output and write it
  // a second time.
  std::fflush(nullptr);
  m_pid = fork();
  if (m_pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    body();
    // Unlike _exit, this runs the static destructors and atexit handlers.
    std::exit(0);
  }
  // While the parent held this write end, its reads would never see the end of the stream.
  close(fds[1]);
  m_pipe = fds[0];
  if (m_pid < 0) {
    close(m_pipe);
    m_pipe = -1;
  }
}

ChildProcess::~ChildProcess() {
  if (m_pid > 0 && m_status < 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (m_pipe >= 0) close(m_pipe);
}

bool ChildProcess::ReadSome(int timeoutMs) {
  if (m_pipe < 0) return false;
  pollfd p{m_pipe, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  ssize_t n = read(m_pipe, buffer, sizeof buffer);
  if (n <= 0) {
    close(m_pipe);
    m_pipe = -1;
    return false;
  }
  m_errors.append(buffer, static_cast<size_t>(n));
  return true;
}

bool ChildProcess::WaitForErrors(std::string_view text, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (m_errors.find(text) == std::string::npos) {
    if (!ReadSome(MillisecondsLeft(deadline))) return m_errors.find(text) != std::string::npos;
  }
  return true;
}

void ChildProcess::Signal(int signal) {
  if (m_pid > 0 && m_status < 0) kill(m_pid, signal);
}

int ChildProcess::Wait(int timeoutMs) {
  if (m_pid <= 0) return -1;
  if (m_status >= 0) return m_status;
  // Drains the pipe before waitpid, since a child blocked on a full pipe would never end.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (m_pipe >= 0 && MillisecondsLeft(deadline) > 0) ReadSome(MillisecondsLeft(deadline));
  if (m_pipe >= 0) kill(m_pid, SIGKILL);  // still writing, or hanging with its stderr open
  int raw = 0;
  if (waitpid(m_pid, &raw, 0) != m_pid) return -1;
  // A child killed by SIGKILL (9) gives 137.
  m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  return m_status;
}

}  // namespace testsupport
