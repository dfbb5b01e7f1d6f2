// Running the build's tools from tests.
#include "support/ToolRun.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

ToolRun RunTool(const std::string& tool, const std::string& arguments, const std::string& prefix) {
  const char* bin = std::getenv("ENGINE_BIN_DIR");
  if (!bin) return {-1, "ENGINE_BIN_DIR not set"};
  std::string command = prefix + " " + bin + "/" + tool + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  ToolRun run{-1, {}};
  char chunk[512];
  while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) run.output.append(chunk, n);
  int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace testsupport
