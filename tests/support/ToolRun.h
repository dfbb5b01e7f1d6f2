// Test helper: runs one of the command-line tools of the build and collects what it prints.
#pragma once

#include <string>

namespace testsupport {

struct ToolRun {
  int status;          // the exit status; -1 when the tool could not run or was killed
  std::string output;  // standard output and standard error, as they came
};

// Runs ENGINE_BIN_DIR/tool with the arguments (a shell command line, so they may redirect
// standard input); prefix goes before the command: variables ("NAME=VALUE") or "cd DIR &&".
ToolRun RunTool(const std::string& tool, const std::string& arguments,
                const std::string& prefix = std::string());

// The same, with standard output and standard error apart.
struct ToolStreams {
  int status;       // as ToolRun's
  std::string out;  // standard output
  std::string err;  // standard error
};
ToolStreams RunToolStreams(const std::string& tool, const std::string& arguments,
                           const std::string& prefix = std::string());

}  // namespace testsupport
