// Test helper: runs one of the build's command-line tools and collects what it prints.
#pragma once

#include <string>

namespace testsupport {

struct ToolRun {
  int status;          // exit status, -1 when the tool could not be run
  std::string output;  // standard output and standard error
};

// Runs ENGINE_BIN_DIR/tool with the arguments (a shell word list).
ToolRun RunTool(const std::string& tool, const std::string& arguments);

}  // namespace testsupport
