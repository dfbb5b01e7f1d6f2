// demoroot: writes the data root the engine starts on from the sample game's sources, as the game
// ships it (big-file archives) or with --loose as loose files (the developer's root), and the
// engine configuration beside the game executable (naming the root by its absolute path), and on
// request sample files for dbtool and savetool.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "authoring/CoreRootWriter.h"
#include "authoring/DemoMovieWriter.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: demoroot DATA_ROOT EXE_FOLDER [--demo FOLDER] [--loose] [--keep-config] "
                 "[--samples FOLDER] [--movie] [KEY=VALUE...]\n");
    return 2;
  }
  // The engine reads the root from its configuration wherever it is started.
  std::error_code ec;
  std::string root = std::filesystem::absolute(argv[1], ec).lexically_normal().string();
  if (ec) {
    std::fprintf(stderr, "demoroot: %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  if (!root.empty() && root.back() != '/') root += '/';
  std::map<std::string, std::string> options;
  bool keepConfig = false;
  std::string samples;
  std::string demo = authoring::DemoSourceFolder();
  bool movie = false;
  authoring::DemoRootLayout layout = authoring::DemoRootLayout::Shipped;
  for (int i = 3; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--movie") {  // the demo movie and its subtitles, played at start
      movie = true;
      continue;
    }
    if (option == "--loose") {  // loose files in place of the archives
      layout = authoring::DemoRootLayout::Loose;
      continue;
    }
    if (option == "--keep-config") {  // leave a configuration the player or the engine wrote
      keepConfig = true;
      continue;
    }
    if (option == "--demo" && i + 1 < argc) {  // the sample game's sources
      demo = argv[++i];
      continue;
    }
    if (option == "--samples" && i + 1 < argc) {
      samples = argv[++i];
      continue;
    }
    size_t eq = option.find('=');
    if (eq == std::string::npos || eq == 0) {
      std::fprintf(stderr, "demoroot: option '%s' is not KEY=VALUE\n", argv[i]);
      return 2;
    }
    options[option.substr(0, eq)] = option.substr(eq + 1);
  }
  std::string error;
  bool writeConfig =
      !keepConfig || !std::filesystem::exists(std::filesystem::path(argv[2]) / "config.ini");
  if (!authoring::WriteCoreDataRoot(root, &error, demo, layout) ||
      (movie && !authoring::WriteDemoMovie(root, &error, demo)) ||
      (writeConfig && !authoring::WriteEngineConfig(argv[2], root, options, &error)) ||
      (!samples.empty() && !authoring::WriteToolSamples(samples, &error))) {
    std::fprintf(stderr, "demoroot: %s\n", error.c_str());
    return 1;
  }
  std::printf("data root %s, configuration %s/config.ini\n", root.c_str(), argv[2]);
  if (!samples.empty())
    std::printf("samples %s/scene.db (dbtool dump), %s/Save.001 (savetool dump)\n", samples.c_str(),
                samples.c_str());
  return 0;
}
