// The guard around a tool's main.
#include "common/ToolMain.h"

#include <cstdio>
#include <exception>
#include <new>

namespace tools {

// Runs the tool's body and passes its status on, or turns an exception into a message and status
// 1; bad_alloc is caught before std::exception, its base, to get its own wording.
int GuardedMain(const char* tool, int argc, char** argv, int (*body)(int argc, char** argv)) {
  try {
    return body(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", tool);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", tool, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: stopped by an unexpected error\n", tool);
  }
  return 1;
}

}  // namespace tools
