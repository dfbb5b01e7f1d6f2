// Test program entry: headless SDL drivers and the tools' folder unless the caller set them.
#include <gtest/gtest.h>

#include <cstdlib>

// Fontconfig 2.14 loses a few bytes while it parses its configuration files; not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Unlisted: a child forked after an earlier test loaded fontconfig would add the list to the
// standard error its test reads.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
// The runtime guesses the size of each dynamic TLS block (the GL driver's, loaded by dlopen) from
// the 16 bytes before it; a block that starts 16 bytes into a page makes it read a heap chunk's
// header as a range to scan, and the leak check at exit crashes. The blocks are heap chunks the
// thread's vector of TLS blocks points to, so the scan reaches them without the records.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ENGINE_BIN_DIR", ENGINE_BIN_DIR_DEFAULT, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
