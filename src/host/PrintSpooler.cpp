// Printing destinations: the default CUPS queue ("lpstat -d"), submission with "lp", and the
// user's folder that keeps documents when there is no printer. Commands run without a shell.
#include "host/PrintSpooler.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

// Finds the default print queue, submits files to it, and picks a folder and free file name for
// documents kept instead. The CPrintSpooler methods build argument lists for m_runner, by default
// RunCommand, which spawns the program and gathers its output and exit status for them to judge.
// NewOutputPath does not create the folder, so PrepareOutputFolder must have succeeded before a
// file is written there.
extern char** environ;

namespace host {
namespace {

// The caller's environment with the messages of the commands forced into the C locale, so that
// their output can be parsed.
std::vector<std::string> CommandEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    // An existing LC_ALL is dropped because a lookup usually takes the first of two equal names.
    // The new one overrides LANG and the other LC_ variables, so those may stay.
    if (std::strncmp(*e, "LC_ALL=", 7) == 0 || std::strncmp(*e, "LANGUAGE=", 9) == 0) continue;
    env.emplace_back(*e);
  }
  env.emplace_back("LC_ALL=C");
  return env;
}

// The result points into strings, which must outlive it unchanged. The closing null marks the end
// of the array for the spawn call.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::string DefaultOutputFolder() {
  const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
  if (documents && documents[0] == '/') return documents;
  const char* home = std::getenv("HOME");
  std::string base = (home && home[0]) ? home : ".";
  return base + "/ombra-prints";
}

std::string SafeFileName(const std::string& name) {
  std::string out;
  for (char c : name) {
    // Works byte by byte, so a two-byte UTF-8 letter becomes two underscores. Slashes and dots are
    // replaced too, which keeps the name a single path component.
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_';
    out += plain ? c : '_';
  }
  return out.empty() ? "document" : out;
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv) {
  CommandResult result;
  if (argv.empty() || argv[0].empty()) return result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);

  std::vector<std::string> args(argv);
  std::vector<std::string> env = CommandEnvironment();
  std::vector<char*> argPointers = Pointers(args);
  std::vector<char*> envPointers = Pointers(env);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argPointers.data(),
                             envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading: while it is open, read reports no end of
  // file and the loop would not finish.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return result;
  }

  char buffer[4096];
  for (;;) {
    ssize_t n = read(fds[0], buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // The output never grows past the limit, so this cannot wrap. With room at 0 the loop still
    // reads and discards, or the program would block on a full pipe.
    size_t room = kMaxCommandOutput - result.output.size();
    result.output.append(buffer, std::min(static_cast<size_t>(n), room));
  }
  close(fds[0]);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  // posix_spawnp reports a program that cannot be executed as exit status 127 of the child.
  result.started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
  // A program ended by a signal counts as started but has exit code -1, so DefaultPrinter and
  // Submit treat it as failed.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string ParseDefaultDestination(const std::string& lpstatOutput) {
  static const char kPrefix[] = "system default destination:";
  size_t start = 0;
  while (start < lpstatOutput.size()) {
    size_t end = lpstatOutput.find('\n', start);
    if (end == std::string::npos) end = lpstatOutput.size();
    std::string line = lpstatOutput.substr(start, end - start);
    // The -1 leaves out the terminating null. "system default destination: Office" gives "Office".
    if (line.compare(0, sizeof(kPrefix) - 1, kPrefix) == 0) {
      return Trim(line.substr(sizeof(kPrefix) - 1));
    }
    start = end + 1;
  }
  return {};
}

int IppPrintQuality(int quality) {
  switch (quality) {
    case -4:
      return 5;
    case -3:
      return 4;
    default:
      return 3;
  }
}

CPrintSpooler::CPrintSpooler() : m_runner(RunCommand), m_outputFolder(DefaultOutputFolder()) {}

std::string CPrintSpooler::DefaultPrinter() {
  CommandResult r = m_runner({"lpstat", "-d"});
  if (!r.started || r.exitCode != 0) return {};
  return ParseDefaultDestination(r.output);
}

bool CPrintSpooler::Submit(const std::string& printer, const std::string& file,
                           const std::string& title, const PrintSettings& settings,
                           std::string& output) {
  std::vector<std::string> argv = {
      "lp",
      "-d",
      printer,
      "-t",
      title,
      "-o",
      "print-quality=" + std::to_string(IppPrintQuality(settings.quality))};
  if (settings.monochrome) {
    argv.push_back("-o");
    argv.push_back("print-color-mode=monochrome");
  }
  argv.push_back(file);
  CommandResult r = m_runner(argv);
  output = Trim(r.output);
  return r.started && r.exitCode == 0;
}

bool CPrintSpooler::PrepareOutputFolder() {
  std::error_code error;
  // The return value is ignored because it is also false for a folder that already exists; the
  // check below decides, and rejects a plain file of that name.
  std::filesystem::create_directories(m_outputFolder, error);
  return std::filesystem::is_directory(m_outputFolder, error);
}

std::string CPrintSpooler::NewOutputPath(const std::string& documentName) {
  std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
  std::string base = m_outputFolder + "/" + SafeFileName(documentName) + "-" + stamp;
  std::string path = base + ".pdf";
  std::error_code error;
  // Numbering starts at 2: "Report 1" gives "Report_1-<stamp>.pdf", then "Report_1-<stamp>-2.pdf".
  // If the check itself fails, exists returns false and the loop ends.
  for (int n = 2; std::filesystem::exists(path, error); ++n) {
    path = base + "-" + std::to_string(n) + ".pdf";
  }
  return path;
}

}  // namespace host
