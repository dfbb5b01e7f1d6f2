// Running the build's tools from tests.
#include "support/ToolRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

// Runs the command line with standard error sent where `errors` says.
ToolRun Run(const std::string& tool, const std::string& arguments, const std::string& prefix,
            const std::string& errors) {
  const char* bin = std::getenv("ENGINE_BIN_DIR");
  if (!bin) return {-1, "ENGINE_BIN_DIR not set"};
  // The shell splits this line, so prefix and arguments may hold several words, assignments or
  // redirections. With errors as "&1" it ends in "2>&1".
  std::string command = prefix + " " + bin + "/" + tool + " " + arguments + " 2>" + errors;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  ToolRun run{-1, {}};
  char chunk[512];
  while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) run.output.append(chunk, n);
  int status = pclose(pipe);
  // An exit with 3 gives 3; a shell ended by a signal keeps the -1 set above.
  if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace

ToolRun RunTool(const std::string& tool, const std::string& arguments, const std::string& prefix) {
  return Run(tool, arguments, prefix, "&1");
}

ToolStreams RunToolStreams(const std::string& tool, const std::string& arguments,
                           const std::string& prefix) {
  // A writable array, because mkstemp fills in the X characters.
  char errors[] = "/tmp/ombra-tool-stderr-XXXXXX";
  const int fd = mkstemp(errors);
  if (fd < 0) return {-1, "", "mkstemp failed"};
  // Just the name is needed: the shell opens the file again for the redirection.
  close(fd);
  const ToolRun run = Run(tool, arguments, prefix, errors);
  // Run has waited for the command in pclose, so the file is complete by now.
  std::ifstream in(errors, std::ios::binary);
  std::ostringstream err;
  err << in.rdbuf();
  std::remove(errors);
  return {run.status, run.output, err.str()};
}

}  // namespace testsupport
