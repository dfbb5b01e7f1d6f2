// Program entry of the game: registers the start-up callbacks and runs the application shell.
#include "Startup.h"
#include "platform/Application.h"

namespace {
struct StartupCallbacks {
  StartupCallbacks() { Vorngen::RegisterStartupCallbacks(); }
} g_startupCallbacks;
}  // namespace

int main(int argc, char** argv) { return ProgramEntry(argc, argv); }
