// The main of every tool: what escapes its body as an exception ends it with its message on
// standard error and status 1, never an abort.
#pragma once

namespace tools {

int GuardedMain(const char* tool, int argc, char** argv, int (*body)(int argc, char** argv));

}  // namespace tools
