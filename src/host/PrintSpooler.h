// Printing destinations: the default CUPS queue ("lpstat -d"), submission with "lp", and the
// user's folder that keeps documents when there is no printer. Commands run without a shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

// Job settings in the printer-driver terms of the engine.
struct PrintSettings {
  int quality = -3;  // -4 high, -3 medium, -2 low, -1 lowest
  bool landscape = false;
  bool monochrome = false;
};

struct CommandResult {
  bool started = false;  // false: the program could not be run at all
  int exitCode = -1;     // exit status, or -1 when the program did not exit normally
  std::string output;    // standard output and standard error, cut after kMaxCommandOutput
};
constexpr size_t kMaxCommandOutput = 64 * 1024;

// Runs argv[0] (looked up in PATH) with the arguments as given, in the C locale, stdin empty.
CommandResult RunCommand(const std::vector<std::string>& argv);
using CommandRunner = std::function<CommandResult(const std::vector<std::string>& argv)>;

// The queue name in "lpstat -d" output; empty for "no system default destination".
std::string ParseDefaultDestination(const std::string& lpstatOutput);
// The IPP print-quality value (3 draft, 4 normal, 5 high) of a driver quality code.
int IppPrintQuality(int quality);

class CPrintSpooler {
 public:
  // Runs the system's commands; documents without a printer go to $XDG_DOCUMENTS_DIR, or to
  // ~/ombra-prints when that is not set.
  CPrintSpooler();

  void SetCommandRunner(CommandRunner runner) { m_runner = std::move(runner); }
  void SetOutputFolder(std::string folder) { m_outputFolder = std::move(folder); }
  const std::string& OutputFolder() const { return m_outputFolder; }

  // The default destination, or empty when there is none (or no CUPS client at all).
  std::string DefaultPrinter();
  // Submits a PDF file with "lp"; output receives what lp printed. True when lp accepted it.
  bool Submit(const std::string& printer, const std::string& file, const std::string& title,
              const PrintSettings& settings, std::string& output);
  // Creates the output folder when missing; false when it cannot be had.
  bool PrepareOutputFolder();
  // A path in the output folder that no file has yet: "<name>-<date>-<time>[-n].pdf".
  std::string NewOutputPath(const std::string& documentName);

 private:
  CommandRunner m_runner;
  std::string m_outputFolder;
};

}  // namespace host
