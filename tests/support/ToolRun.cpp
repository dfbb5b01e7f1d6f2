// Test helper: runs a tool of the build through the shell.
#include "support/ToolRun.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

ToolRun RunTool(const std::string& tool, const std::string& arguments) {
  const char* bin = std::getenv("ENGINE_BIN_DIR");
  if (!bin) return {-1, "ENGINE_BIN_DIR not set"};
  const std::string command = std::string(bin) + "/" + tool + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen"};
  std::string out;
  char chunk[256];
  while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace testsupport
