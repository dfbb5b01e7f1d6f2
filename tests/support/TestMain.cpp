// Test program entry: headless SDL drivers and the tools' folder unless the caller set them.
#include <gtest/gtest.h>

#include <cstdlib>

// Fontconfig 2.14 loses a few bytes while it parses its configuration files; not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Unlisted: a child forked after an earlier test loaded fontconfig would add the list to the
// standard error its test reads.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ENGINE_BIN_DIR", ENGINE_BIN_DIR_DEFAULT, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
